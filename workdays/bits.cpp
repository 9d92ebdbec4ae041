// bits.cpp - the processor's bit-deposit instruction, where it is fast.
#include "bits.h"

#if defined(__x86_64__) && defined(__GNUC__) && __has_include(<sys/platform/x86.h>)
// The C library's header is C: its inline functions answer _Bool, which
// clang's C++ does not know (g++ takes it).
#ifdef __clang__
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#ifdef __clang__
#undef _Bool
#endif
#define DAYCOUNT_GLIBC_CPU_FEATURES 1
#endif

namespace daycount::workdays {

namespace detail {

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("bmi2")]] [[gnu::noinline]] int select_by_deposit(std::uint64_t x, unsigned r) {
    return __builtin_ctzll(__builtin_ia32_pdep_di(1ULL << r, x));
}

// Asked once, at the start of every program: so it asks the processor as
// little as it can, for in a virtual machine each CPUID instruction costs a
// trip to the hypervisor (some 5 us).  The C library has asked already at
// its own start, and keeps the answers (BMI2, the family); only the vendor
// is asked again.
bool deposit_is_fast() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
#ifdef DAYCOUNT_GLIBC_CPU_FEATURES
    if (!CPU_FEATURE_ACTIVE(BMI2)) return false;
    const unsigned signature = __x86_get_cpuid_feature_leaf(CPUID_INDEX_1)->cpuid_array[0];  // CPUID 1: EAX
#else
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("bmi2")) return false;
    __asm__("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(1), "c"(0));
    const unsigned signature = eax;
#endif
    __asm__("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(0), "c"(0));  // the vendor, in EBX EDX ECX
    const bool intel = ebx == 0x756e6547 && edx == 0x49656e69 && ecx == 0x6c65746e;  // "GenuineIntel"
    const bool amd = ebx == 0x68747541 && edx == 0x69746e65 && ecx == 0x444d4163;    // "AuthenticAMD"
    if (intel) return true;
    if (!amd) return false;
    const unsigned family =
        ((signature >> 8) & 0xF) + ((signature >> 20) & 0xFF);  // base family 0xF plus the extended one
    return family >= 0x19;                                      // Zen 3 and later
}
#else
bool deposit_is_fast() { return false; }
#endif

}  // namespace detail

bool workdays_bit_deposit = detail::deposit_is_fast();

}  // namespace daycount::workdays

// bits.cpp - the processor's bit-deposit instruction, where it is fast.
#include "bits.h"

namespace workdays_detail {

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("bmi2")]] [[gnu::noinline]] int select_by_deposit(std::uint64_t x, unsigned r) {
    return __builtin_ctzll(__builtin_ia32_pdep_di(1ULL << r, x));
}

bool deposit_is_fast() {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("bmi2")) return false;
    if (__builtin_cpu_is("intel")) return true;
    if (!__builtin_cpu_is("amd")) return false;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __asm__("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(1), "c"(0));
    const unsigned family = ((eax >> 8) & 0xF) + ((eax >> 20) & 0xFF);  // base family 0xF plus the extended one
    return family >= 0x19;                                              // Zen 3 and later
}
#else
bool deposit_is_fast() { return false; }
#endif

}  // namespace workdays_detail

bool workdays_bit_deposit = workdays_detail::deposit_is_fast();

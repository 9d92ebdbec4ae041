// bits.h - the bit tricks of the day count: counting the set bits of a
// word, and finding its r-th set bit.
//
// Owns one program-wide setting, workdays_bit_deposit (workdays.h), decided
// at start from the processor.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace daycount::workdays {

namespace detail {

// Set bits of x.  Without the processor's popcount instruction in the
// target (x86-64 before -mpopcnt), std::popcount calls a library routine
// that costs more than this whole sum: the bits counted in pairs, nibbles
// and bytes, and the bytes summed by one multiplication.
[[gnu::always_inline]] inline int bit_count(std::uint64_t x) {
#if defined(__POPCNT__) || !(defined(__x86_64__) || defined(__i386__))
    return __builtin_popcountll(x);
#else
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
#endif
}

// Position [0:7] of the r-th set bit in a byte, 0-based; 8 when none.
constexpr std::array<std::array<std::uint8_t, 8>, 256> make_byte_select() {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int b = 0; b < 256; ++b) {
        int r = 0;
        for (auto& slot : table[b]) slot = 8;
        for (int i = 0; i < 8; ++i)
            if ((b >> i) & 1) table[b][r++] = static_cast<std::uint8_t>(i);
    }
    return table;
}
inline constexpr auto BYTE_SELECT = make_byte_select();

#if defined(__x86_64__) && defined(__GNUC__)
// The r-th set bit of x by the processor's bit-deposit instruction, which
// picks it in a few cycles where it is fast (Intel processors that have it,
// AMD from Zen 3 on); elsewhere (AMD before Zen 3 microcodes it, at up to 300
// cycles) the bytes are counted instead.
int select_by_deposit(std::uint64_t x, unsigned r);
#endif

// Whether this processor deposits bits fast (the start value of
// workdays_bit_deposit).
bool deposit_is_fast();

}  // namespace detail

extern bool workdays_bit_deposit;

namespace detail {

// Position of the r-th (0-based) set bit of x; x has more than r set bits.
[[gnu::always_inline]] inline int select_in_word(std::uint64_t x, unsigned r) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (workdays_bit_deposit) [[likely]]
        return select_by_deposit(x, r);
#endif
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
    // Set bits per byte, then per byte the set bits up to and including it.
    std::uint64_t s = x - ((x >> 1) & 0x5555555555555555ULL);
    s = (s & 0x3333333333333333ULL) + ((s >> 2) & 0x3333333333333333ULL);
    s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    const std::uint64_t upto = s * ONES;  // each byte at most 64: no carries
    // High bit of each byte whose running count exceeds r (no borrows: every
    // byte is at least 0x80 before the subtraction, r + 1 at most 64).
    const std::uint64_t above = ((upto | HIGHS) - (r + 1) * ONES) & HIGHS;
    const int byte = std::countr_zero(above) >> 3;
    const unsigned before = byte == 0 ? 0 : static_cast<unsigned>((upto >> (8 * byte - 8)) & 0xFF);
    return 8 * byte + BYTE_SELECT[(x >> (8 * byte)) & 0xFF][r - before];
}

// Bits of the days before position `bits` of a word.
inline std::uint64_t low_bits(int bits) { return bits >= 64 ? ~0ULL : (1ULL << bits) - 1; }

}  // namespace detail

}  // namespace daycount::workdays

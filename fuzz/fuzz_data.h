// fuzz_data.h - typed values taken from a fuzzer's input, and the check that
// turns a wrong answer into a crash that the fuzzer reports.
//
// The same target sources are built twice: as libFuzzer programs (the fuzz
// preset) and, in the normal build, as replay tests that run every committed
// input of fuzz/corpus/<target>/ through them (tests/faults).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The bytes of one input, read front to back.  Reading past the end gives
// zeros, so every input is a complete case.
struct FuzzBytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

inline FuzzBytes fuzz_bytes(const std::uint8_t* data, std::size_t size) { return {data, size, 0}; }

inline bool fuzz_empty(const FuzzBytes& in) { return in.pos >= in.size; }

inline std::uint8_t take_u8(FuzzBytes& in) { return fuzz_empty(in) ? 0 : in.data[in.pos++]; }

inline std::uint16_t take_u16(FuzzBytes& in) {
    const unsigned lo = take_u8(in);
    return static_cast<std::uint16_t>(lo | (unsigned{take_u8(in)} << 8));
}

inline std::int16_t take_i16(FuzzBytes& in) { return static_cast<std::int16_t>(take_u16(in)); }

inline std::uint32_t take_u32(FuzzBytes& in) {
    const std::uint32_t lo = take_u16(in);
    return lo | (std::uint32_t{take_u16(in)} << 16);
}

inline std::int32_t take_i32(FuzzBytes& in) { return static_cast<std::int32_t>(take_u32(in)); }

// A value in [lo, hi], from two bytes.
inline int take_in(FuzzBytes& in, int lo, int hi) {
    return lo + static_cast<int>(take_u16(in) % static_cast<unsigned>(hi - lo + 1));
}

// A failed check prints what was wrong and aborts, which libFuzzer reports as
// a crash (with the input saved) and the replay test as a dead test program.
#define FUZZ_CHECK(cond, ...)                                         \
    do {                                                              \
        if (!(cond)) {                                                \
            std::fprintf(stderr, "FUZZ_CHECK failed: %s\n  ", #cond); \
            std::fprintf(stderr, __VA_ARGS__);                        \
            std::fputc('\n', stderr);                                 \
            std::abort();                                             \
        }                                                             \
    } while (0)

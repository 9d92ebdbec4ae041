// span_simd.cpp - the moves of the tables read eight dates at a time with
// AVX2's gathers, where the processor has them (span_kernels.h).
#include "span_kernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define DAYCOUNT_MARKETS_GATHERS 1
#endif

namespace daycount::markets {

#if DAYCOUNT_MARKETS_GATHERS

namespace {

// The eight moves of places `at` (each below t.days, or t.days itself: the
// padding, FAR_MOVE), sign-extended; `far` set in each lane of a far move.
[[gnu::target("avx2")]] inline __m256i gather_moves(const std::int8_t* moves, __m256i at, __m256i& far) {
    // Four bytes read at each place, the move in the lowest (the table has
    // three bytes of padding past its last place).
    __m256i m = _mm256_i32gather_epi32(reinterpret_cast<const int*>(moves), at, 1);
    m = _mm256_srai_epi32(_mm256_slli_epi32(m, 24), 24);
    far = _mm256_or_si256(far, _mm256_cmpeq_epi32(m, _mm256_set1_epi32(MarketCalendar::FAR_MOVE)));
    return m;
}

// The places of the days reached (`reached` - first, each unsigned), where
// the days themselves (`day` - first) lie inside the tables too; t.days
// (the padding) elsewhere.
[[gnu::target("avx2")]] inline __m256i places(__m256i day_at, __m256i reached_at, __m256i days) {
    const __m256i last = _mm256_sub_epi32(days, _mm256_set1_epi32(1));
    const __m256i day_in = _mm256_cmpeq_epi32(_mm256_max_epu32(day_at, last), last);  // day_at <= last
    const __m256i reached_in = _mm256_cmpeq_epi32(_mm256_max_epu32(reached_at, last), last);
    return _mm256_blendv_epi8(days, reached_at, _mm256_and_si256(day_in, reached_in));
}

[[gnu::target("avx2")]] std::size_t gather_days(const MarketTables& t, const std::int8_t* moves, const Days* in,
                                                Days shift, Days* out, std::size_t n) {
    const __m256i first = _mm256_set1_epi32(t.first), days = _mm256_set1_epi32(static_cast<int>(t.days));
    const __m256i step = _mm256_set1_epi32(shift);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 8));
        const __m256i r0 = _mm256_add_epi32(d0, step), r1 = _mm256_add_epi32(d1, step);
        __m256i far = _mm256_setzero_si256();
        const __m256i m0 =
            gather_moves(moves, places(_mm256_sub_epi32(d0, first), _mm256_sub_epi32(r0, first), days), far);
        const __m256i m1 =
            gather_moves(moves, places(_mm256_sub_epi32(d1, first), _mm256_sub_epi32(r1, first), days), far);
        if (!_mm256_testz_si256(far, far)) break;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_add_epi32(r0, m0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), _mm256_add_epi32(r1, m1));
    }
    return i;
}

// Four 64-bit day numbers as 32-bit places of the tables (t.days where
// they lie outside), in the low half.
[[gnu::target("avx2")]] inline __m128i wide_places(__m256i d, __m256i first, __m256i shift, __m256i days64) {
    const __m256i sign = _mm256_set1_epi64x(INT64_MIN);
    const __m256i bound = _mm256_xor_si256(days64, sign);
    const __m256i day_at = _mm256_sub_epi64(d, first), reached_at = _mm256_add_epi64(day_at, shift);
    // Unsigned at < days, as signed with the sign bits turned.
    const __m256i in = _mm256_and_si256(_mm256_cmpgt_epi64(bound, _mm256_xor_si256(day_at, sign)),
                                        _mm256_cmpgt_epi64(bound, _mm256_xor_si256(reached_at, sign)));
    const __m256i at = _mm256_blendv_epi8(days64, reached_at, in);
    // The low 32 bits of each lane, in order.
    const __m256i packed = _mm256_permutevar8x32_epi32(at, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
    return _mm256_castsi256_si128(packed);
}

// Four answers: the days plus the shift, plus their moves.
[[gnu::target("avx2")]] inline void put_wide(std::int64_t* out, __m256i d, __m256i shift, __m128i moves) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_add_epi64(_mm256_add_epi64(d, shift), _mm256_cvtepi32_epi64(moves)));
}

[[gnu::target("avx2")]] std::size_t gather_wide(const MarketTables& t, const std::int8_t* moves, const std::int64_t* in,
                                                std::int64_t shift, std::int64_t* out, std::size_t n) {
    const __m256i first = _mm256_set1_epi64x(t.first), days64 = _mm256_set1_epi64x(t.days);
    const __m256i step = _mm256_set1_epi64x(shift);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        // (Named, not an array: an array's lanes go through the stack.)
        const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 4));
        const __m256i d2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 8));
        const __m256i d3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 12));
        const __m256i at0 =
            _mm256_set_m128i(wide_places(d1, first, step, days64), wide_places(d0, first, step, days64));
        const __m256i at1 =
            _mm256_set_m128i(wide_places(d3, first, step, days64), wide_places(d2, first, step, days64));
        __m256i far = _mm256_setzero_si256();
        const __m256i m0 = gather_moves(moves, at0, far);
        const __m256i m1 = gather_moves(moves, at1, far);
        if (!_mm256_testz_si256(far, far)) break;
        put_wide(out + i, d0, step, _mm256_castsi256_si128(m0));
        put_wide(out + i + 4, d1, step, _mm256_extracti128_si256(m0, 1));
        put_wide(out + i + 8, d2, step, _mm256_castsi256_si128(m1));
        put_wide(out + i + 12, d3, step, _mm256_extracti128_si256(m1, 1));
    }
    return i;
}

}  // namespace

bool markets_gathers = __builtin_cpu_supports("avx2");

std::size_t gathered_moves(const MarketTables& t, const std::int8_t* moves, const Days* in, Days shift, Days* out,
                           std::size_t n) {
    return markets_gathers && moves != nullptr && t.days != 0 ? gather_days(t, moves, in, shift, out, n) : 0;
}

std::size_t gathered_moves(const MarketTables& t, const std::int8_t* moves, const std::int64_t* in, std::int64_t shift,
                           std::int64_t* out, std::size_t n) {
    return markets_gathers && moves != nullptr && t.days != 0 ? gather_wide(t, moves, in, shift, out, n) : 0;
}

#else

bool markets_gathers = false;

std::size_t gathered_moves(const MarketTables&, const std::int8_t*, const Days*, Days, Days*, std::size_t) { return 0; }
std::size_t gathered_moves(const MarketTables&, const std::int8_t*, const std::int64_t*, std::int64_t, std::int64_t*,
                           std::size_t) {
    return 0;
}

#endif

}  // namespace daycount::markets

// holiday_index.h - the holiday index of the day count, and its queries.
//
// A calendar's working days are its weekdays (the days of the week that are
// no weekend day) less the weekdays on which a holiday is observed.  The
// weekdays before a day are arithmetic; so the index keeps only the
// holidays, some ten a year: the weekday ordinals of the weekday holidays
// (weekdays before them, from the calendar's first day), in buckets of 256
// ordinals, as where each bucket starts in the list and a byte per holiday.
// The working days before a day are its weekday ordinal less the holidays
// before it: one bucket read, its bytes compared at once.  Back from the
// ordinal r of a working day to its day: a select table gives the bucket
// in which working day 128 * j lies; r lies in that bucket or the next,
// and in its bucket, working day r is weekday r + k, where k counts the
// bucket's holidays i (from 0) whose byte less i is at most r.  A second
// list holds the weekend days with a holiday, by their weekend ordinals,
// for check_day.  For a calendar of ten holidays a year over 1583-9999 the
// counts read some 150 KB, so that several calendars stay in the core's own
// cache, and a query costs a hundred-odd instructions.
//
// The queries here (inline: they are the hot path of every count) do not
// branch on what is as good as random in a batch (whether a day works, the
// sign of a between); they branch only on the rare (a holiday where a
// landing or check_day falls, a bucket of more than 16 holidays), which
// holiday_index.cpp answers out of line.
//
// The index is built from the observed holidays of every year
// (year_count.h), the same ones every other answer comes from.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "calendar_rules.h"
#include "joint_calendars.h"
#include "week.h"

namespace daycount::workdays {

using namespace engine;

enum class CountStatus : std::uint8_t {
    OK,
    START_OUTSIDE,   // a date given lies outside the calendar's years
    RESULT_OUTSIDE,  // the answer would lie outside the calendar's years
};

// Where a calendar-day count that ends on a day off lands.
enum class Land : std::uint8_t {
    ANY,     // where it ends
    AFTER,   // the first working day on or after that day
    BEFORE,  // the last working day on or before that day
};

enum class DayKind : std::uint8_t { WORKING, WEEKEND, HOLIDAY };

struct DayResult {
    CountStatus status;
    Days day;  // the answer when status is OK
};

struct CountResult {
    CountStatus status;
    std::int64_t count;  // the answer when status is OK
};

// What stands between the names of two holidays observed on one day: a
// name may hold a comma ("Birthday of Martin Luther King, Jr.").
constexpr std::string_view HOLIDAY_NAME_SEPARATOR = HOLIDAY_NAMES_SEPARATOR;

struct DayCheck {
    CountStatus status;  // OK or START_OUTSIDE
    DayKind kind;
    std::string holidays;  // HOLIDAY: the names of the holidays observed that day, in rule order, each once,
                           // HOLIDAY_NAME_SEPARATOR between
};

namespace detail {

struct YearCounts;

// The index's lists: ascending numbers below a limit (a number may repeat),
// in buckets of 256 numbers; per bucket where its numbers start in the
// list, per number its low byte.  A bucket of at most PROBE_WIDTH numbers
// (of a calendar with fewer than 16 holidays in some 256 weekdays) is
// compared in one go.
constexpr int BUCKET_SHIFT = 8;
constexpr std::uint32_t PROBE_WIDTH = 16;
// The select table samples every 128th working day.
constexpr int SELECT_SHIFT = 7;
// Its 16-bit bucket numbers reach every bucket of a range without weekends.
static_assert((CIVIL_LAST_DAY - CIVIL_FIRST_DAY + 1) / (1 << BUCKET_SHIFT) + 4 < 65536);

struct NumberSet {
    const std::uint32_t* start =
        nullptr;                        // start[b]: the numbers below 256 * b; up to the limit's bucket and three more
    const std::uint8_t* low = nullptr;  // the numbers' low bytes, then PROBE_WIDTH bytes of padding
    std::vector<std::uint32_t> starts;  // what they point to
    std::vector<std::uint8_t> lows;
};

// The whole index of one calendar.
struct HolidayIndex {
    Days first_day = 0, last_day = 0;  // the calendar's
    WeekdayMask weekend = 0;
    int weekdays_per_week = 0;                  // [0:7]
    std::uint32_t total = 0;                    // working days of the whole range
    std::uint32_t weekdays = 0;                 // weekdays of the whole range
    std::uint32_t weekdays_first = 0;           // weekdays from WEEK_BASE to the first day
    std::uint32_t weekdays_from_first[7] = {};  // weekdays before weekday w of a week, less weekdays_first, modulo 2^32
    std::uint64_t week_magic = 0;               // (q * week_magic) >> 40 is q / weekdays_per_week
    std::uint8_t nth_weekday[7] = {};           // the day of the week (from Sunday) of the k-th weekday of a week
    // [0]: the weekday ordinals of the weekdays with a holiday; [1]: the
    // weekend ordinals of the weekend days with a holiday.
    NumberSet holiday_lists[2];
    // select_bucket[c]: the last bucket of holiday_lists[0] whose first
    // weekday is no later than working day 128 * c.
    std::vector<std::uint16_t> select_bucket;
    std::vector<std::uint32_t> holiday_names[2];  // per entry of holiday_lists: index in names
    std::vector<std::string> names;               // the rules' names, then the joined names of shared days
};

// Builds the index of the calendar that `years` counts for, from the
// observed holidays of each of its years.
void holiday_index_build(YearCounts& years, HolidayIndex& out);

// A dense index of a stretch of a calendar's days, for counts asked very
// often over a few decades (the calculators' years): the working days
// before each day of the stretch (before[i]: among days first .. first + i
// - 1) and the day of each working day by its ordinal (nth[k], less first),
// so that every count is two table reads.  Two bytes a day and two a
// working day, in tables its owner keeps; built from the same observed
// holidays as the index.
// Longest stretch: every count of working days fits two bytes.
constexpr std::uint32_t DENSE_MOST_DAYS = 65535;

// Fills the dense index of days first..last (inside the calendar, at most
// DENSE_MOST_DAYS of them) into before (days + 1 entries) and nth (days
// entries); the working days of the stretch.
std::uint32_t dense_index_build(YearCounts& years, Days first, Days last, std::uint16_t* before, std::uint16_t* nth);

// ---------------------------------------------------------------- the lists

// A number looked for in a list: how many are below it, and whether it is
// there (then the first of it is number `less` of the list).
struct Probe {
    std::uint32_t less;
    bool equal;
};

// The numbers of a bucket of more than PROBE_WIDTH (out of line: rare).
Probe probe_long(const NumberSet& s, std::uint32_t lo, std::uint32_t n, std::uint8_t key);

#if defined(__SSE2__)
// The 16 bytes from a bucket's first, those past its n numbers masked off.
[[gnu::always_inline]] inline Probe probe_bytes(__m128i bytes, std::uint32_t lo, std::uint32_t n, std::uint8_t key) {
    const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
    const unsigned in_bucket = (1u << n) - 1;
    // A byte is below the key when the key less it (saturating) is not zero.
    const auto not_below =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(keys, bytes), _mm_setzero_si128())));
    const auto equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, keys)));
    // The bytes of the bucket rise: those below the key come first, and
    // when all are, the next bucket's may follow.
    const auto below = static_cast<std::uint32_t>(__builtin_ctz(not_below | 0x10000u));
    return {lo + std::min(below, n), (equal & in_bucket) != 0};
}

[[gnu::always_inline]] inline __m128i bytes_at(const NumberSet& s, std::uint32_t lo) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.low + lo));
}
#endif

// The bucket of x in a list: where its numbers start, how many they are.
struct Bucket {
    std::uint32_t lo, n;
};

[[gnu::always_inline]] inline Bucket bucket_of(const NumberSet& s, std::uint32_t x) {
    const std::uint32_t lo = s.start[x >> BUCKET_SHIFT];
    return {lo, s.start[(x >> BUCKET_SHIFT) + 1] - lo};
}

// The numbers of the list below x, and whether x is one of them.
[[gnu::always_inline]] inline Probe probe(const NumberSet& s, std::uint32_t x) {
    const auto [lo, n] = bucket_of(s, x);
    const auto key = static_cast<std::uint8_t>(x);
    if (n > PROBE_WIDTH) [[unlikely]]
        return probe_long(s, lo, n, key);
#if defined(__SSE2__)
    return probe_bytes(bytes_at(s, lo), lo, n, key);
#else
    return probe_long(s, lo, n, key);
#endif
}

// Whether x is in the list.
[[gnu::always_inline]] inline bool holds(const NumberSet& s, std::uint32_t x) {
    const auto [lo, n] = bucket_of(s, x);
    const auto key = static_cast<std::uint8_t>(x);
    if (n > PROBE_WIDTH) [[unlikely]]
        return probe_long(s, lo, n, key).equal;
#if defined(__SSE2__)
    const auto equal = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes_at(s, lo), _mm_set1_epi8(static_cast<char>(key)))));
    return (equal & ((1u << n) - 1)) != 0;
#else
    return probe_long(s, lo, n, key).equal;
#endif
}

// ---------------------------------------------------------------- days and ordinals

// Where a day [first_day : last_day + 1] lies among the calendar's weekdays.
struct Place {
    std::uint32_t weekday;  // weekdays before it, from the first day
    std::uint32_t weekend;  // weekend days before it, from the first day
    bool weekend_day;
};

[[gnu::always_inline]] inline Place place(const HolidayIndex& d, Days day) {
    const auto off = static_cast<std::uint32_t>(day - WEEK_BASE);
    // off / 7 in one multiplication: exact for off below 2^32 / 3.
    const auto week = static_cast<std::uint32_t>((off * 613566757ULL) >> 32);
    const std::uint32_t in_week = off - 7 * week;
    const std::uint32_t weekday = week * d.weekdays_per_week + d.weekdays_from_first[in_week];
    return {weekday, static_cast<std::uint32_t>(day - d.first_day) - weekday, ((d.weekend >> in_week) & 1) != 0};
}

// The day of weekday ordinal p (below the weekdays of the range).
[[gnu::always_inline]] inline Days weekday_day(const HolidayIndex& d, std::uint32_t p) {
    const std::uint64_t q = static_cast<std::uint64_t>(p) + d.weekdays_first;
    const std::uint64_t week = (q * d.week_magic) >> 40;
    return WEEK_BASE + static_cast<Days>(7 * week) +
           d.nth_weekday[q - week * static_cast<std::uint64_t>(d.weekdays_per_week)];
}

// Working days before a day [first_day : last_day + 1].
[[gnu::always_inline]] inline std::uint32_t rank(const HolidayIndex& d, Days day) {
    const std::uint32_t weekday = place(d, day).weekday;
    return weekday - probe(d.holiday_lists[0], weekday).less;
}

// Working days before the first weekday of bucket b of the holidays.
[[gnu::always_inline]] inline std::uint32_t bucket_rank(const NumberSet& h, std::uint32_t b) {
    return (b << BUCKET_SHIFT) - h.start[b];
}

// The weekday of working day `in` [0:255] of a bucket of more than
// PROBE_WIDTH holidays (out of line: rare).
std::uint32_t in_bucket_long(const NumberSet& h, std::uint32_t lo, std::uint32_t n, std::uint32_t in);

// The weekday of working day `in` [0:255] of a bucket of n holidays: in
// plus the holidays j (from 0) at or before it, those whose byte less j is
// at most in.
[[gnu::always_inline]] inline std::uint32_t in_bucket(const NumberSet& h, std::uint32_t lo, std::uint32_t n,
                                                      std::uint32_t in) {
    if (n > PROBE_WIDTH) [[unlikely]]
        return in_bucket_long(h, lo, n, in);
#if defined(__SSE2__)
    // The bytes rise by at least one a lane: less the lane, they still rise
    // and none wraps below zero.
    const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i less_lane = _mm_sub_epi8(bytes_at(h, lo), lanes);
    const auto above = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_subs_epu8(less_lane, _mm_set1_epi8(static_cast<char>(in))), _mm_setzero_si128())));
    const unsigned valid = (1u << n) - 1;
    return in + static_cast<std::uint32_t>(__builtin_ctz(~above | ~valid));
#else
    return in_bucket_long(h, lo, n, in);
#endif
}

// The day of working day number `ordinal` (from 0; below total): its
// bucket of holidays is the sampled one or the next (a bucket of 256
// weekdays holds at least 128 working days) but after crowded buckets.
[[gnu::always_inline]] inline Days select(const HolidayIndex& d, std::uint32_t ordinal) {
    const NumberSet& h = d.holiday_lists[0];
    std::uint32_t b = d.select_bucket[ordinal >> SELECT_SHIFT];
    const std::uint32_t next = bucket_rank(h, b + 1);
    if (bucket_rank(h, b + 2) <= ordinal) [[unlikely]] {
        while (bucket_rank(h, b + 1) <= ordinal) ++b;
    } else {
        b += next <= ordinal;
    }
    const std::uint32_t lo = h.start[b];
    const std::uint32_t weekday = in_bucket(h, lo, h.start[b + 1] - lo, ordinal - bucket_rank(h, b));
    return weekday_day(d, (b << BUCKET_SHIFT) + weekday);
}

// ---------------------------------------------------------------- the queries

// add_working_days on the index, n != 0: the result's ordinal is the
// working days up to the start, plus n, less one going forward and less
// the start itself going back.
[[gnu::always_inline]] inline DayResult index_add_working(const HolidayIndex& d, Days start, std::int64_t n) {
    const Place at = place(d, start);
    const Probe h = probe(d.holiday_lists[0], at.weekday);
    const std::int64_t works = !at.weekend_day & !h.equal;
    const std::int64_t upto = static_cast<std::int64_t>(at.weekday) - h.less + works;  // working days <= start
    const std::int64_t ordinal = upto + n - (works | static_cast<std::int64_t>(n > 0));
    if (ordinal < 0 || ordinal >= d.total) return {CountStatus::RESULT_OUTSIDE, 0};
    return {CountStatus::OK, select(d, static_cast<std::uint32_t>(ordinal))};
}

// The first working day from weekday `weekday` on, which is a holiday
// (out of line: rare).
DayResult land_after_holiday(const HolidayIndex& d, std::uint32_t weekday);
// The last working day up to weekday `weekday`, which is a holiday.
DayResult land_before_holiday(const HolidayIndex& d, std::uint32_t weekday);

// add_calendar_days' landing on the index, land AFTER or BEFORE: the first
// weekday from the day on (or the last up to it), unless a holiday is
// observed on it; then the count.
[[gnu::always_inline]] inline DayResult index_land(const HolidayIndex& d, Days day, Land land) {
    if (land == Land::AFTER) {
        const std::uint32_t weekday = place(d, day).weekday;  // of the day, or of the next weekday
        if (weekday >= d.weekdays) return {CountStatus::RESULT_OUTSIDE, 0};
        if (holds(d.holiday_lists[0], weekday)) [[unlikely]]
            return land_after_holiday(d, weekday);
        return {CountStatus::OK, weekday_day(d, weekday)};
    }
    const std::uint32_t after = place(d, day + 1).weekday;  // weekdays up to the day
    if (after == 0) return {CountStatus::RESULT_OUTSIDE, 0};
    if (holds(d.holiday_lists[0], after - 1)) [[unlikely]]
        return land_before_holiday(d, after - 1);
    return {CountStatus::OK, weekday_day(d, after - 1)};
}

// working_days_between on the index, from != to: to > from, the days after
// from up to to; else from to up to before from.  No branch: the sign is as
// good as random.
[[gnu::always_inline]] inline std::int64_t index_between(const HolidayIndex& d, Days from, Days to) {
    const Days after = to > from;
    return static_cast<std::int64_t>(rank(d, to + after)) - rank(d, from + after);
}

// The names of the holidays of a day that has some: x in list `list` (out
// of line: rare).
DayCheck holiday_check(const HolidayIndex& d, std::uint32_t list, std::uint32_t x);

// check_day on the index: one list or the other, no branch on which (as
// good as random); holidays, a few days a year, branch off.
[[gnu::always_inline]] inline DayCheck index_check(const HolidayIndex& d, Days day) {
    const Place at = place(d, day);
    const std::uint32_t list = at.weekend_day;
    const std::uint32_t x = at.weekday ^ ((at.weekday ^ at.weekend) & (0u - list));
    if (!holds(d.holiday_lists[list], x)) [[likely]] {
        static_assert(static_cast<int>(DayKind::WORKING) == 0 && static_cast<int>(DayKind::WEEKEND) == 1);
        return {CountStatus::OK, static_cast<DayKind>(list), {}};
    }
    return holiday_check(d, list, x);
}

}  // namespace detail

}  // namespace daycount::workdays

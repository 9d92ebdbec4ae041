// market_calendar.h - one calendar's days as market dates use them: a date
// moved by a convention, the months and their last working days, and
// months added to a date.
//
// A MarketCalendar stands on a calendar's day count (day_count.h) and
// answers every date of the calendar's years from it.  Built
// (market_calendar_build), it also keeps tables over a window of years
// (WINDOW_FIRST_YEAR .. WINDOW_LAST_YEAR by default) that answer a date of
// the window in a few table reads: per convention, the move of each day
// (adjusted less day, one byte, made by the rules of conventions.h over the
// count's answers); per day its month; per month its first day and its last
// working day.  A date outside the window, or a move too long for a byte
// (a run of more than 127 days off), is answered by the count, with the
// same rules: the tables are a copy of what the rules say, never a rule of
// their own (tests compare the two over every day of a window).  The
// tables of a 200-year window hold under 500 KB and take a few milliseconds
// to make: for batches, spans and schedules, not for a single question.
//
// State: the tables are the MarketCalendar's; the day count is its
// caller's and must outlive it.  Before market_calendar_build the queries
// change the count (it answers a year at a time): one thread at a time.
// Once built, every query only reads, and threads may share it.
//
// Results: a status and the day, as the day count gives them: a date given
// outside the calendar's years is START_OUTSIDE, an answer outside them
// RESULT_OUTSIDE, never wrapped or clamped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "conventions.h"
#include "day_count.h"

namespace daycount::markets {

// The window market_calendar_build makes tables for when not told.
inline constexpr int WINDOW_FIRST_YEAR = 1950;
inline constexpr int WINDOW_LAST_YEAR = 2149;
// The widest window: its months are counted in 16 bits.
inline constexpr int WINDOW_MOST_YEARS = 5000;

// A day that does not exist: no working day within the calendar's years.
inline constexpr Days NO_DAY = std::numeric_limits<Days>::min();

struct MarketCalendar {
    DayCount* count = nullptr;
    Days first_day = 0, last_day = 0;  // the calendar's years

    // The window: the days window_first .. window_first + window_days - 1,
    // whole years from window_first_year on; none (0 days) until built.
    Days window_first = 0;
    std::uint32_t window_days = 0;
    int window_first_year = 0;
    // moves[c][i]: the day window_first + i moved by convention c, less
    // that day; FAR_MOVE where the count answers (a move beyond a byte, or
    // an answer outside the years).  No table for UNADJUSTED.
    static constexpr std::int8_t FAR_MOVE = std::numeric_limits<std::int8_t>::min();
    std::array<std::vector<std::int8_t>, CONVENTION_COUNT> moves;
    // month_of_16[k]: the months of the 16 days from window_first + 16 k,
    // counted from the window's first month (0): 16 days lie in one month or
    // two (no month is shorter), so an entry is the first day's month m
    // times 32 plus the place [1:15] of the first day of month m + 1 among
    // the 16, or 16 when they all lie in month m (window_month).  A table of
    // 18 KB for 200 years, where one entry a day would not stay in the
    // first-level cache.
    std::vector<std::uint32_t> month_of_16;
    // month_first[s]: the first day of month s of the window, and one entry
    // more: the day after the window.
    std::vector<Days> month_first;
    // month_last_working[s]: the last working day on or before the last day
    // of month s (in an earlier month when month s has none), NO_DAY when
    // the calendar has none that early.
    std::vector<Days> month_last_working;

    MarketCalendar() = default;
    explicit MarketCalendar(DayCount& day_count)
        : count(&day_count), first_day(count_first_day(day_count)), last_day(count_last_day(day_count)) {}
};

// The month of the window's day window_first + at (at < window_days).
inline std::uint32_t window_month(const MarketCalendar& cal, std::uint32_t at) {
    const std::uint32_t e = cal.month_of_16[at >> 4];
    return (e >> 5) + ((at & 15) >= (e & 31));
}

// Builds the count's whole index and the tables over the years first_year
// .. last_year (clipped to the calendar's; at most WINDOW_MOST_YEARS of
// them; no tables when none are left).  Builds them anew when called again.
void market_calendar_build(MarketCalendar& cal, int first_year = WINDOW_FIRST_YEAR, int last_year = WINDOW_LAST_YEAR);

// Whether a day lies in the calendar's years.
inline bool market_inside(const MarketCalendar& cal, Days day) {
    return static_cast<std::uint32_t>(day) - static_cast<std::uint32_t>(cal.first_day) <=
           static_cast<std::uint32_t>(cal.last_day) - static_cast<std::uint32_t>(cal.first_day);
}

// ---------------------------------------------------------------- one date

// `day` moved by convention c from the count, the rules of conventions.h
// (what adjust answers outside the tables).
DayResult adjust_by_count(MarketCalendar& cal, Days day, Convention c);

// `day` moved by convention c.
inline DayResult adjust(MarketCalendar& cal, Days day, Convention c) {
    const auto i = static_cast<std::uint32_t>(day - cal.window_first);
    if (i < cal.window_days && c != Convention::UNADJUSTED) [[likely]] {
        const std::int8_t move = cal.moves[static_cast<int>(c)][i];
        if (move != MarketCalendar::FAR_MOVE) [[likely]]
            return {CountStatus::OK, day + move};
    }
    return adjust_by_count(cal, day, c);
}

// The last working day on or before the last day of `day`'s month (in an
// earlier month when that month has none): QuantLib's Calendar::endOfMonth.
// RESULT_OUTSIDE when the calendar has none that early.
DayResult last_working_day_of_month(MarketCalendar& cal, Days day);

// Whether `day` (inside the years) lies on or after the last working day of
// its month: no working day follows it in its month (QuantLib's
// Calendar::isEndOfMonth; a Saturday the 31st is one).
bool is_end_of_month(MarketCalendar& cal, Days day);

// `day` plus `months` calendar months, on the same day of the month or, in a
// shorter month, on its last day (January 31 plus one month is February 28
// or 29); NO_DAY past the years 1583 .. 9999.  No calendar is asked: the
// tables only answer it faster inside the window.
Days add_months(const MarketCalendar& cal, Days day, std::int64_t months);

// The first and the last day of `day`'s month (the calendar's days off do
// not count).
Days month_first_day(Days day);
Days month_last_day(Days day);

// ---------------------------------------------------------------- the tables as values

// A built calendar's tables as plain values, for the loops of many dates:
// a loop that writes Days could write over a MarketCalendar's fields as far
// as the compiler knows, and would read them again after each store; a
// copy in its own variables it keeps in registers.
struct MarketTables {
    Days first = 0;
    std::uint32_t days = 0;  // 0: no tables
    const std::int8_t* moves[CONVENTION_COUNT] = {};
    const std::uint32_t* month_of_16 = nullptr;
    const Days* month_first = nullptr;         // months + 1 entries
    const Days* month_last_working = nullptr;  // months entries
    std::uint32_t months = 0;
};

inline MarketTables market_tables(const MarketCalendar& cal) {
    MarketTables t;
    if (cal.window_days == 0) return t;
    t.first = cal.window_first;
    t.days = cal.window_days;
    for (int c = 0; c < CONVENTION_COUNT; ++c) t.moves[c] = cal.moves[c].data();
    t.month_of_16 = cal.month_of_16.data();
    t.month_first = cal.month_first.data();
    t.month_last_working = cal.month_last_working.data();
    t.months = static_cast<std::uint32_t>(cal.month_last_working.size());
    return t;
}

// The place of `day` in the tables, or a number >= t.days outside them.
[[gnu::always_inline]] inline std::uint32_t table_place(const MarketTables& t, Days day) {
    return static_cast<std::uint32_t>(day) - static_cast<std::uint32_t>(t.first);
}

// The month of the day at place `at` < t.days (window_month).
[[gnu::always_inline]] inline std::uint32_t table_month(const MarketTables& t, std::uint32_t at) {
    const std::uint32_t e = t.month_of_16[at >> 4];
    return (e >> 5) + ((at & 15) >= (e & 31));
}

// adjust from the tables: true with the answer when they hold it
// (convention c not UNADJUSTED, the day inside the window, its move in a
// byte); false where the count must answer.
[[gnu::always_inline]] inline bool table_adjust(const MarketTables& t, const std::int8_t* moves, Days day, Days& out) {
    const std::uint32_t at = table_place(t, day);
    if (at >= t.days) [[unlikely]]
        return false;
    const std::int8_t move = moves[at];
    out = day + move;
    return move != MarketCalendar::FAR_MOVE;
}

// ---------------------------------------------------------------- many dates

// Where a span call stopped: OK with index = the span's length, else the
// status of the first date that failed and its place; the answers before
// it are written, the rest of the output is left as it was.
struct SpanResult {
    CountStatus status;
    std::size_t index;
};

// out[i] = adjust(days[i], c); `out` as long as `days` (the caller checks).
SpanResult adjust(MarketCalendar& cal, std::span<const Days> days, Convention c, std::span<Days> out);

}  // namespace daycount::markets

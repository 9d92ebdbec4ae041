// months.h - the days of a span a month at a time, as bits: the library's
// own header, for its listings (Calendar::working_days, days_off) and for
// daycalc's (internal::month_days, daycount_internal.h).
//
// The days off come from the holidays of each year, the ones the whole
// index is built from (workday_year_holidays, which changes the count's
// memos: run it under with_years), laid over the weekend a month at a
// time, so that a listing of every day of the years costs a few
// nanoseconds a day and needs no index.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "state.h"
#include "workdays.h"

namespace daycount {
inline namespace v2 {
namespace detail {

// Runs month(first, all, working, holidays, end) for the part of each
// month that lies in a..b (inside the calendar, a <= b): `all` a bit for
// each of its days from `first` (bit 0), `working` those that are working
// days, and holidays..end the holidays observed on its days, by day and
// then by rule.
template <class Month>
void for_each_month(WorkdayIndex& index, Days a, Days b, Month&& month) {
    // runs[w], bit i (i < 57, of which a month needs 31): the day i days
    // after a day of weekday w is no weekend day.  From the week's working
    // days repeated along a word: bit i of `weeks` is weekday i % 7's.
    const std::uint64_t week = ~static_cast<std::uint64_t>(index.calendar->weekend) & 0x7f;
    std::uint64_t weeks = 0;
    for (int i = 0; i < 64; i += 7) weeks |= week << i;
    std::uint64_t runs[7];
    for (int w = 0; w < 7; ++w) runs[w] = weeks >> w;
    std::vector<engine::RuleHoliday> holidays;
    const int last_year = engine::civil_from_days(b).year;
    for (int year = engine::civil_from_days(a).year; year <= last_year; ++year) {
        workdays::workday_year_holidays(index, year, holidays);
        Days start = std::max(a, engine::days_from_civil(year, 1, 1));
        const Days end = std::min(b, engine::days_from_civil(year, 12, 31));
        std::size_t h = 0;
        while (h < holidays.size() && holidays[h].day < start) ++h;
        // The months from the one that holds `start`, on without a date
        // conversion: each one's first day from the last one's, and the
        // weekday of its first day from the last one's first.
        const engine::CivilDate c = engine::civil_from_days(start);
        const bool leap = engine::gregorian_leap(year);
        int weekday = engine::weekday_of_day(start);
        Days month_first = start - (c.day - 1);
        const engine::RuleHoliday* const holiday_end = holidays.data() + holidays.size();
        const engine::RuleHoliday* next = holidays.data() + h;
        for (int mon = c.month; start <= end; ++mon) {
            const int length = engine::MONTH_LENGTHS[mon - 1] + (mon == 2 && leap);
            const Days m = start;
            const Days last = std::min<Days>(end, month_first + length - 1);
            const std::uint64_t all = (std::uint64_t{2} << (last - m)) - 1;
            std::uint64_t holiday = 0;
            const engine::RuleHoliday* const first = next;
            for (; next != holiday_end && next->day <= last; ++next) holiday |= std::uint64_t{1} << (next->day - m);
            month(m, all, runs[weekday] & all & ~holiday, first, next);
            weekday += last - m + 1;               // [1:37]
            weekday -= 7 * ((weekday * 37) >> 8);  // % 7, exact below 38
            month_first += length;
            start = last + 1;
        }
    }
}

}  // namespace detail
}  // namespace v2
}  // namespace daycount

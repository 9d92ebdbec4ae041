// week.h - a calendar's week: which days of it are weekdays (no weekend
// day), and the weekdays before a day, as arithmetic.
//
// Owns no state.
#pragma once

#include <cstdint>

#include "calendar_rules.h"

namespace daycount::workdays {

using namespace engine;

namespace detail {

// A day before every calendar's first day, on a Sunday, for weekday counts.
inline constexpr Days WEEK_BASE = CIVIL_FIRST_DAY - 7 - weekday_of_day(CIVIL_FIRST_DAY - 7);
static_assert(weekday_of_day(WEEK_BASE) == 0);
static_assert(static_cast<std::int64_t>(CIVIL_LAST_DAY) + 1 - WEEK_BASE < (1LL << 32) / 3);

struct WeekShape {
    WeekdayMask weekend = 0;
    // pattern[w]: the weekday bits of 64 days from a day of weekday w.
    std::uint64_t pattern[7] = {};
    int weekdays_per_week = 0;    // [0:7] days that are no weekend day
    int weekdays_before[8] = {};  // among the first k days of the week from Sunday
};

inline WeekShape week_shape(WeekdayMask weekend) {
    WeekShape w;
    w.weekend = weekend & ALL_WEEKDAYS;
    for (int day = 0; day < 7; ++day) {
        w.weekdays_before[day + 1] = w.weekdays_before[day] + !((w.weekend >> day) & 1);
        std::uint64_t bits = 0;
        for (int i = 0; i < 64; ++i)
            if (!((w.weekend >> ((day + i) % 7)) & 1)) bits |= 1ULL << i;
        w.pattern[day] = bits;
    }
    w.weekdays_per_week = w.weekdays_before[7];
    return w;
}

// Days of [WEEK_BASE, day) that are no weekend day.
inline std::int64_t weekdays_before(const WeekShape& w, Days day) {
    const std::int64_t off = static_cast<std::int64_t>(day) - WEEK_BASE;
    return off / 7 * w.weekdays_per_week + w.weekdays_before[off % 7];
}

inline bool is_weekend(const WeekShape& w, Days day) { return (w.weekend >> weekday_of_day(day)) & 1; }

// Weekdays from `first` to `last` (none when first > last).
inline int weekdays_between(const WeekShape& w, Days first, Days last) {
    return static_cast<int>(weekdays_before(w, last + 1) - weekdays_before(w, first));
}

// A day fed to the year functions: first day of `year`.
inline Days year_first_day(int year) { return days_from_civil(year, 1, 1); }

}  // namespace detail

}  // namespace daycount::workdays

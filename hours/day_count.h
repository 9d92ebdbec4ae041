// day_count.h - what working time takes from the day count: which days are
// working days, and the days a calendar covers.
//
// The one place in hours/ that names the engine's and the day count's own
// types and functions (engine/calendar.h, workdays/workdays.h): every
// other file of the folder uses the names below, so that when those move
// or change, this file alone follows (but for a day's openings, the
// calendar model's own, which opening_hours.h names).
//
// Owns no state.
#pragma once

#include <cstdint>
#include <vector>

#include "workdays.h"

namespace daycount::hours {

// A day: days since 1970-01-01, negative before (the engine's).
using Days = engine::Days;
// A calendar's rules: weekend days, years, holidays (the engine's).
using DayRules = engine::CalendarRules;
// The day count of one calendar, over its rules (workdays.h); it must
// outlive what counts with it.
using DayCount = workdays::WorkdayIndex;

// The first and the last day of the calendar's years.
inline Days first_day(const DayCount& count) { return count.first_day; }
inline Days last_day(const DayCount& count) { return count.last_day; }

// Whether `day`, a day of the calendar's years, is a working day: no weekend
// day, no holiday observed on it.
inline bool is_working_day(DayCount& count, Days day) {
    return workdays::check_day(count, day).kind == workdays::DayKind::WORKING;
}

// Which days of first..last (days of the calendar's years) are working
// days: out[i] for day first + i.  A year's holidays at a time, without
// building the day count's whole index.
void working_days(DayCount& count, Days first, Days last, std::vector<std::uint8_t>& out);

// The calendar's weekend days as bits, bit w for weekday w (0 = Sunday).
inline std::uint8_t weekend_days(const DayCount& count) { return count.calendar->weekend; }

// The weekday of a day, 0 = Sunday.
inline int weekday_of(Days day) { return engine::weekday_of_day(day); }

}  // namespace daycount::hours

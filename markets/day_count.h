// day_count.h - what the market dates take from the layers below: civil
// dates (engine/civil.h) and one calendar's day count (workdays/workdays.h).
//
// This is the one file of markets/ that names them: every other file of
// the folder sees only the names declared here, in daycount::markets.  A
// change of name or namespace below is a change of this file alone.
//
// The primitives every convention, period and schedule is made of: whether
// a day lies in the calendar's years, the first working day on or after a
// day, the last one on or before it, and working days added to a day.  A
// result outside the calendar's years is never wrapped or clamped: it is a
// status, as the day count gives it.
//
// Owns no state; the day count is its caller's (a DayCount answers a year
// at a time until its whole index is built, and those answers change it:
// one thread at a time until count_build).
#pragma once

#include <cstdint>
#include <string>

#include "civil.h"
#include "workdays.h"

namespace daycount::markets {

// ---------------------------------------------------------------- civil dates

using Days = engine::Days;  // days since 1970-01-01
using CivilDate = engine::CivilDate;
using engine::civil_from_days;
using engine::days_from_civil;
using engine::days_in_month;
inline constexpr Days FIRST_DAY = engine::CIVIL_FIRST_DAY;  // 1583-01-01
inline constexpr Days LAST_DAY = engine::CIVIL_LAST_DAY;    // 9999-12-31
inline constexpr int FIRST_YEAR = engine::CIVIL_FIRST_YEAR;
inline constexpr int LAST_YEAR = engine::CIVIL_LAST_YEAR;

// ---------------------------------------------------------------- one calendar's day count

using DayCount = workdays::WorkdayIndex;
using CountStatus = workdays::CountStatus;  // OK, START_OUTSIDE, RESULT_OUTSIDE
using DayResult = workdays::DayResult;      // {status, day}

inline Days count_first_day(const DayCount& count) { return count.first_day; }
inline Days count_last_day(const DayCount& count) { return count.last_day; }
inline int count_first_year(const DayCount& count) { return count.calendar->first_year; }
inline int count_last_year(const DayCount& count) { return count.calendar->last_year; }
inline const std::string& count_calendar_name(const DayCount& count) { return count.calendar->name; }
// "outside the years of calendar 'NAME' (FIRST-LAST)", as every message of a count says it.
inline std::string count_outside_years(const DayCount& count) { return engine::outside_years(*count.calendar); }

// Builds the count's whole index (once): every query after it only reads.
inline void count_build(DayCount& count) { workdays::workday_index_build(count); }

// The first working day on or after `day`.
inline DayResult next_or_same(DayCount& count, Days day) {
    return workdays::add_calendar_days(count, day, 0, workdays::Land::AFTER);
}

// The last working day on or before `day`.
inline DayResult previous_or_same(DayCount& count, Days day) {
    return workdays::add_calendar_days(count, day, 0, workdays::Land::BEFORE);
}

// n working days from `day` (n = 0: `day` itself, working day or not).
inline DayResult add_working(DayCount& count, Days day, std::int64_t n) {
    return workdays::add_working_days(count, day, n);
}

}  // namespace daycount::markets

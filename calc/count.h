// count.h - the calculators' day count: moving a date by calendar or working
// days, and the two checks the calculator makes before counting.
//
// count_days is the wide day count (workdays/workdays.h) over the
// calculators' calendars as the engine's lookup sees them
// (count_calendar): the calendar in force (active_holidays, or none while
// holidays_in_force is 0), its rules applied from 1970, nothing before
// 1970 a holiday, over every day a CalTime holds.  Instants no day of that
// count holds (no midnight, a result past the ends of CalTime) are
// counted by the rule's steps, count_days_by_steps, which always gives the
// same answers and is what the tests hold count_days to.
//
// Program-wide state: the count of each built-in calendar (count_index),
// made by the first count in it (some 30 us) and constant afterwards;
// count_reset forgets them.  count_days_by_steps may leave the active table
// rebuilt for other years, as is_holiday does; count_days never touches it.
#pragma once

#include <cstdint>

#include "holidays.h"
#include "workdays.h"

namespace daycount::calc {

using namespace engine;
using namespace workdays;

// Option bits of one count.  Only bits 0-3 are read; the rest may hold anything.
using CountFlags = std::uint16_t;
constexpr CountFlags CF_PLUS = 1;             // towards later dates ("+"); clear: earlier ("-")
constexpr CountFlags CF_COUNT_DAYS_OFF = 2;   // every calendar day counts; clear: working days only
constexpr CountFlags CF_LAND_ON_DAY_OFF = 4;  // the result may be a day off (read with bit 1 set)
constexpr CountFlags CF_LAND_AFTER = 8;       // a day-off result moves later; clear: earlier
                                              // (read with bit 1 set and bit 2 clear)

// Working days by weekday, 0 = Sunday: Monday to Friday are non-zero.
extern const std::uint8_t workday[7];

// The midnight `count` days from `start` (a midnight) in the direction and
// mode of `flags`.  A backward count can end before 1970: the result is then
// negative and no date of the calculator.
CalTime count_days(CalTime start, std::int16_t count, CountFlags flags);

// count_days answered by the wide count: true and the result in `result`
// when start is a midnight and the result lies inside the days a CalTime
// holds; false otherwise (count_days then steps).  Reads which calendar is
// in force, never a holiday table.
bool count_days_indexed(CalTime start, std::int16_t count, CountFlags flags, CalTime& result);

// The same count done the plain way, one calendar day at a time, asking
// is_holiday about each day stepped onto (working days) or landed on
// (calendar days).  count_days always answers as this does.
CalTime count_days_by_steps(CalTime start, std::int16_t count, CountFlags flags);

// The days the wide count covers for the calculators: every midnight a
// CalTime holds, 1901-12-14 to 2038-01-19.
constexpr Days COUNT_FIRST_DAY = -24855;
constexpr Days COUNT_LAST_DAY = 24855;

// Built-in calendar `id` as count_days counts with it: its rules from 1970
// (to 2038, the last year a CalTime reaches), over the years 1901 to 2038.
CalendarRules count_calendar(CalendarId id);

// The calendar that count_days consults now: the one *active_holidays
// holds, or NONE while holidays_in_force is 0.
CalendarId calendar_in_force();

// The wide count of count_calendar(id), built on first use.
WorkdayIndex& count_index(CalendarId id);

// Forgets the counts of the calendars (as at program start); the next count
// makes them again.
void count_reset();

// The start dates the calculator accepts: 1973-01-01 to 2034-12-31.
constexpr std::uint16_t FIRST_START_YEAR = 1973;
constexpr std::uint16_t LAST_START_YEAR = 2034;

// The range rule: a start lies at least count + RANGE_MARGIN_DAYS days after
// 1970-01-01; from a start after LONG_COUNT_LAST_YEAR, counts above
// LONG_COUNT_LIMIT are refused.
constexpr std::int16_t RANGE_MARGIN_DAYS = 350;
constexpr std::int16_t LONG_COUNT_LAST_YEAR = 2033;
constexpr std::int16_t LONG_COUNT_LIMIT = 500;

// 1 when month/day/year is a date the calculator accepts (FIRST_START_YEAR-01-01
// to LAST_START_YEAR-12-31), else 0.
std::int16_t valid_date(std::int16_t month, std::int16_t day, std::int16_t year);

// Whether a count may be carried out from `start` (the midnight of the date
// typed, whose year is `year`).
bool operation_in_range(CalTime start, std::int16_t count, std::int16_t year);

}  // namespace daycount::calc

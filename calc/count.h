// count.h - the day-count engine: moving a date by calendar or working
// days, and the two checks the calculator makes before counting.
//
// Owns no state; count_days consults active_holidays through is_holiday,
// which may leave that table rebuilt for other years.
#pragma once

#include <cstdint>

#include "holidays.h"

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

// The same count done the plain way, one calendar day at a time, asking
// is_holiday about each day stepped onto (working days) or landed on
// (calendar days).  count_days must always answer as this does.
CalTime count_days_by_steps(CalTime start, std::int16_t count, CountFlags flags);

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

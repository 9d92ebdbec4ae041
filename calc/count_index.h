// count_index.h - the day-count index: count_days in constant time.
//
// For each holiday calendar (none, federal, California) the index holds,
// over every day from 1969-01-01 to 2038-01-19, the number of working days
// before that day and the day of each working day by its ordinal.  A count
// of working days is then two table reads, and so is a count of calendar
// days that must not land on a day off.  About 86 KB a calendar; smaller
// layouts (a word a week and a select table) cost more dependent reads and
// measured slower, on a single count and on a mixed workload alike.
// The answers are those of the stepping rule (count_days_by_steps) with
// the engine's holiday answers.
//
// Program-wide state: the one CountIndex below, zero at start; each
// calendar's part is filled by the first count in that calendar (about
// 0.1 ms for a calendar with holidays; bench/ measures it).  It never changes afterwards, so it needs no
// reset: count_index_reset exists so that tests and benchmarks can repeat
// the build.
#pragma once

#include <cstdint>

#include "count.h"

// The index holds one part per calendar of the engine (calendars.h), in
// CalendarId order; CalendarId::NONE stands for holidays_in_force 0.

// The days covered, as days since 1970-01-01: 1969-01-01 to 2038-01-19,
// the last midnight that a CalTime holds.  Every result that the calculator
// can reach (November 1969 to early 2038) lies inside.
constexpr std::int32_t INDEX_FIRST_DAY = -365;
constexpr std::int32_t INDEX_LAST_DAY = 24855;
constexpr std::int32_t INDEX_DAYS = INDEX_LAST_DAY - INDEX_FIRST_DAY + 1;  // 25221
// At most 5 working days in any 7 consecutive days.
constexpr std::int32_t INDEX_MAX_WORKING_DAYS = (INDEX_DAYS / 7 + 1) * 5;

struct CalendarIndex {
    // before[i]: working days among the index days 0 .. i-1 (day i is
    // INDEX_FIRST_DAY + i); before[INDEX_DAYS] is the total.
    std::uint16_t before[INDEX_DAYS + 1];
    // nth[k]: the index day of working day number k (from 0).
    std::uint16_t nth[INDEX_MAX_WORKING_DAYS];
    std::uint16_t working_days;  // the total, before[INDEX_DAYS]
};

struct CountIndex {
    CalendarIndex calendars[CALENDAR_COUNT];  // by CalendarId
    bool built[CALENDAR_COUNT];
};

extern CountIndex count_index;

// Fills every calendar of count_index not yet built, from the engine's
// table builder run on a table of its own; the calculator's tables and the
// holiday state are left as they were (the one DayParts is overwritten, as
// by any conversion).
void count_index_build();

// Forgets the index (zero, as at program start); the next count rebuilds it.
void count_index_reset();

// The calendar that count_days consults now: the one *active_holidays
// holds, or NONE while holidays_in_force is 0.
CalendarId calendar_in_force();

// 1 when the day of the midnight t is a day off (a weekend day or a
// holiday) in calendar cal, 0 when it is a working day, -1 when t is no
// midnight inside the index.  Builds the index when needed.
int index_day_off(CalendarId cal, CalTime t);

// count_days answered from the index: true and the result in `result` when
// start is a midnight inside the index and the stepping rule's result lies
// inside it too; false otherwise (the caller then steps).  Never rebuilds
// or scans a holiday table (it reads only which calendar the active table
// holds): since is_holiday's answers do not depend on the years a table
// covered before, skipping the rebuilds that stepping would do changes no
// later answer.
bool count_days_indexed(CalTime start, std::int16_t count, CountFlags flags, CalTime& result);

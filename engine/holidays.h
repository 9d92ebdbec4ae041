// holidays.h - the holiday engine.
//
// Calendar time (CalTime, a signed 32-bit count of seconds since
// 1970-01-01 00:00:00 UTC), the weekday rules, the federal and California
// holiday calendars kept as four-year tables, and the holiday lookup that
// rebuilds a table whenever a day leaves its years.
//
// Program-wide state owned here (all of it zero at start, see engine_reset,
// but for the calendar that ca_holidays holds): the one DayParts that
// caltime_parts fills, fed_holidays, ca_holidays, active_holidays and
// holidays_in_force.  The calendars' rules are constant data
// (builtin_calendars.h).
//
// Results follow one convention: checks answer 1 (true) or 0 (false), the
// builders answer 1.  Every conversion is UTC without daylight saving.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>

#include "builtin_calendars.h"

namespace daycount::engine {

// ---------------------------------------------------------------- calendar time

using CalTime = std::int32_t;  // seconds since 1970-01-01 00:00:00 UTC; [0, INT32_MAX]

constexpr CalTime SECONDS_PER_DAY = 86400;

struct DateRec {
    std::int16_t year;  // the full year: 1990, not 90
    std::int8_t day;    // day of the month [1:31]
    std::int8_t month;  // [1:12], 1 = January (one more than DayParts::month)
};

struct ClockRec {             // a time of day; always midnight in this system
    std::uint8_t minutes;     // [0:59]
    std::uint8_t hours;       // [0:23]
    std::uint8_t hundredths;  // [0:99], ignored by date_to_caltime
    std::uint8_t seconds;     // [0:59]
};

struct DayParts {           // a CalTime broken down
    std::int16_t second;    // [0:59]
    std::int16_t minute;    // [0:59]
    std::int16_t hour;      // [0:23]
    std::int16_t day;       // day of the month [1:31]
    std::int16_t month;     // [0:11], 0 = January (one less than DateRec::month)
    std::int16_t year;      // years since 1900: 1990 gives 90
    std::int16_t weekday;   // [0:6], 0 = Sunday
    std::int16_t year_day;  // days since January 1 [0:365]
    std::int16_t dst;       // always 0
};

// The CalTime of a date and time of day.  No field is range-checked: day
// counts on linearly (day 0 is the last day of the month before, February 29
// of a common year is March 1).  Arithmetic wraps modulo 2^32 outside the
// CalTime domain instead of overflowing.
CalTime date_to_caltime(const DateRec& date, const ClockRec& clock);

// Breaks t down into the program's one DayParts and returns it.  The result
// is valid only until the next call, from any caller.  Negative instants
// break down by the same rules, counted backwards from 1970.
DayParts& caltime_parts(CalTime t);

// Day of the month [1:31] of the n-th `weekday` (0 = Sunday) of `month`
// [1:12] in `year`; any negative n asks for the last one.  weekday must be
// in [0:6].
std::int16_t nth_weekday(std::int16_t weekday, std::int16_t month, std::int16_t n, std::int16_t year);

// Puts "TZ=GMT0" into the environment, so that every C library time
// conversion of the program is UTC, and remembers the zone the user had
// before (the TZ value, or the system zone when TZ was unset) for
// get_today.  A TZ naming something other than a regular file counts as
// UTC, unread.
void enter_gmt_zone();

// Works out the user's zone (enter_gmt_zone first, if it has not run) as
// its UTC offsets from a day before the real time to more than a year
// ahead, so that get_today need not switch TZ again.  Call it before the
// terminal is taken: TZ may name a file that reads from it.
void remember_user_zone();

// Fills `today` with the user's calendar date: the local date by the
// offsets remember_user_zone recorded (recorded now if they were not; the
// current zone when enter_gmt_zone never ran).  Only an engine clock beyond
// them has the zone read again.
void get_today(DateRec& today);

// The clock that get_today and the lister read, in whole seconds.  Tests
// may point it elsewhere; engine_reset puts the real clock back.
extern std::time_t (*engine_clock)();

// 7 and 12 names of exactly 9 characters plus a NUL, at a stride of 10
// bytes; weekday names centred (odd blank on the right), month names
// right-aligned.  Indexed by DayParts::weekday and DayParts::month.
extern const char day_names[7][10];
extern const char month_names[12][10];

// ---------------------------------------------------------------- holiday tables

constexpr int HOLIDAY_SLOTS = 80;
constexpr int HOLIDAY_NAME_SIZE = 25;
constexpr int TABLE_YEARS = 4;
constexpr std::int16_t LAST_FIRST_YEAR = 2034;  // a table never starts later

struct HolidayTable {
    CalTime times[HOLIDAY_SLOTS];                  // observed midnights, year-major; 0 after the entries
    char names[HOLIDAY_SLOTS][HOLIDAY_NAME_SIZE];  // NUL-terminated, same slot as times
    std::int16_t first_year;                       // first of the four years covered
    std::int16_t last_year;                        // first_year + 3
    CalendarId calendar;                           // the calendar it holds; a zeroed table holds FEDERAL
};

// A slot whose rule gives no day in its year (outside the rule's years, no
// fifth weekday): an instant that is no midnight, so no lookup matches it.
constexpr CalTime NO_HOLIDAY_TIME = -1;

// Holidays a year in each calendar (the rows of its rules, builtin_calendars.h).
constexpr int FEDERAL_HOLIDAYS_PER_YEAR = 11;
constexpr int CALIFORNIA_HOLIDAYS_PER_YEAR = 12;

// The slots one year of a calendar's rules takes in a table: one a rule, a
// rule of a run of days one for each day.
constexpr int table_slots_per_year(std::span<const HolidayRule> rules) {
    int slots = 0;
    for (const HolidayRule& rule : rules) slots += rule.days;
    return slots;
}

// Fill `table` with the holidays of calendar `id` for the four years from
// `year` (lowered to LAST_FIRST_YEAR when later): year-major, the rules in
// their order within a year (with c rules of one day each, rule j of
// year + k in slot k * c + j), each slot its observed day as the rule
// evaluator gives it (calendar_rules.h), NO_HOLIDAY_TIME when the rule gives none
// that year; the table then holds `id`.  Return 1.
std::int16_t build_holiday_table(CalendarId id, std::int16_t year, HolidayTable& table);

// The same for any calendar whose rules fit the table (TABLE_YEARS times
// its rules at most HOLIDAY_SLOTS); `table.calendar` is left as it is.
void fill_holiday_table(const CalendarRules& cal, std::int16_t year, HolidayTable& table);

// Whether the tables can hold a built-in calendar: four years of its rules
// in the slots, every name in a name field.  Checked at compile time for
// every calendar of CALENDARS (holidays.cpp).
constexpr bool calendar_fits_the_tables(const BuiltinCalendar& table) {
    if (TABLE_YEARS * table_slots_per_year(table.rules) > HOLIDAY_SLOTS) return false;
    for (const HolidayRule& rule : table.rules)
        if (rule.name.size() >= HOLIDAY_NAME_SIZE) return false;
    return true;
}

// The same for the federal (California) calendar.
std::int16_t build_federal_holidays(std::int16_t year, HolidayTable& table);
std::int16_t build_california_holidays(std::int16_t year, HolidayTable& table);

// 1 when the day of t is an observed holiday of the calendar the table holds, else 0;
// always 0 while holidays_in_force is 0.  Rebuilds the table for t's year
// when t lies outside its years.  The answer never depends on the years the
// table covered before the call.
std::int16_t is_holiday(CalTime t, HolidayTable& table);

// The calculator's holiday state.
extern HolidayTable fed_holidays;
extern HolidayTable ca_holidays;        // holds CALIFORNIA from the start, before any build
extern HolidayTable* active_holidays;   // &fed_holidays or &ca_holidays
extern std::int16_t holidays_in_force;  // 1: the active table's holidays are days off

// Makes calendar `id` the one the lookup consults, with its table as it
// stands: FEDERAL in fed_holidays, CALIFORNIA in ca_holidays, holidays in
// force; NONE turns holidays off (active_holidays names fed_holidays).
// Two stores: benchmarks switch between tables built before with it.
inline void select_calendar(CalendarId id) {
    holidays_in_force = id != CalendarId::NONE;
    active_holidays = id == CalendarId::CALIFORNIA ? &ca_holidays : &fed_holidays;
}

// Puts calendar `id` in force as the calculators' start-up does:
// select_calendar, and its table built for the four years from
// `table_year` (unless it holds them already; NONE builds none).
inline void put_calendar_in_force(CalendarId id, std::int16_t table_year) {
    select_calendar(id);
    const HolidayTable& table = *active_holidays;
    // One branch, no branch on which calendar it is.  (A year after
    // LAST_FIRST_YEAR builds again each time: only start-ups ask for one.)
    if ((id != CalendarId::NONE) & ((table.calendar != id) | (table.first_year != table_year))) [[unlikely]]
        build_holiday_table(id, table_year, *active_holidays);
}

// Zero every piece of program-wide engine state, as at program start: the
// DayParts, both tables, the holiday flag, the clock and the zone that
// enter_gmt_zone remembered.
void engine_reset();

}  // namespace daycount::engine

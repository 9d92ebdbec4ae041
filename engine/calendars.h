// calendars.h - the calendars the suite knows, and their holiday rules as data.
//
// A calendar is named here once (CalendarId) and is one table of rule rows
// (the built-in calendars, below).  The four-year tables of the calculators and the lister
// (holidays.h) build from these rows; daycalc counts with the same rows over
// every Gregorian year from 1583 to 9999, and with calendars read from files,
// which are rule rows of the same shape (WorkCalendar).
//
// Owns no program-wide state: everything here is constant.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "civil.h"

// How a rule gives its date in a year.
enum class RuleKind : std::uint8_t {
    FIXED_DATE,   // month and day
    NTH_WEEKDAY,  // the nth weekday of a month (nth -1: the last)
    EASTER,       // offset days from Western Easter Sunday
    ONE_DAY,      // one date only: year, month, day
};

// Where a holiday that falls on a weekend day is observed.
enum class Observe : std::uint8_t {
    NONE,      // where it falls
    NEAREST,   // the nearer of NEXT and PREVIOUS; the later one on a tie
    NEXT,      // the next day that is no weekend day
    PREVIOUS,  // the previous day that is no weekend day
};

constexpr int RULE_FIRST_YEAR = CIVIL_FIRST_YEAR;
constexpr int RULE_LAST_YEAR = CIVIL_LAST_YEAR;
// The largest offset a rule may have, in days either way: a holiday stays
// within the year before, its own year and the year after.
constexpr int RULE_MAX_OFFSET = 180;

// One holiday.  Fields a kind does not use stay 0.
struct HolidayRule {
    std::string_view name;  // at most HOLIDAY_NAME_SIZE - 1 (24) bytes in a built-in calendar
    RuleKind kind = RuleKind::FIXED_DATE;
    std::int8_t month = 0;    // [1:12] FIXED_DATE, NTH_WEEKDAY, ONE_DAY
    std::int8_t day = 0;      // [1:31] FIXED_DATE, ONE_DAY
    std::int8_t weekday = 0;  // [0:6] NTH_WEEKDAY, 0 = Sunday
    std::int8_t nth = 0;      // NTH_WEEKDAY: [1:5], or -1 for the last; a month without a 5th has none
    std::int16_t offset = 0;  // [-RULE_MAX_OFFSET:RULE_MAX_OFFSET] days added to the rule's date
                              // (EASTER: days from Easter Sunday)
    Observe observe = Observe::NONE;
    std::int16_t from = RULE_FIRST_YEAR;  // first year the rule applies
    std::int16_t to = RULE_LAST_YEAR;     // last year the rule applies
    std::int16_t year = 0;                // ONE_DAY: its year (from and to are that year too)
    bool federal = false;                 // in a calendar other than the federal one: a federal holiday too
};

// Weekdays as bits: bit w stands for weekday w, 0 = Sunday.
using WeekdayMask = std::uint8_t;
constexpr WeekdayMask SATURDAY_SUNDAY = 0b1000001;
constexpr WeekdayMask ALL_WEEKDAYS = 0b1111111;

// ---------------------------------------------------------------- the built-in calendars
//
// Adding one: a name at the end of CalendarId (and CALENDAR_COUNT one more), a
// rules table below and its row in CALENDARS, here in this file.

// The built-in calendars.  FEDERAL is 0, so a HolidayTable that was never
// built (all zero) holds the federal calendar.
enum class CalendarId : std::uint8_t {
    FEDERAL = 0,     // the federal holidays of the calculators: 11 a year
    CALIFORNIA = 1,  // the California holidays: 12 a year
    NONE = 2,        // no holidays: only weekends are days off
};
constexpr int CALENDAR_COUNT = 3;

// One built-in calendar.
struct CalendarInfo {
    CalendarId id;
    const char* name;         // its name on daycalc's command line, lower case: "fed", "ca", "none"
    const char* description;  // one line
    WeekdayMask weekend;
    std::span<const HolidayRule> rules;  // in table order (the slot order of a HolidayTable's year)
    const char* notes;  // where its rules come from: lines of at most 70 bytes, for a calendar file's comments
};

// Weekday numbers of the rules.
namespace wd {
constexpr std::int8_t SUNDAY = 0, MONDAY = 1, TUESDAY = 2, WEDNESDAY = 3, THURSDAY = 4, FRIDAY = 5, SATURDAY = 6;
}  // namespace wd
constexpr std::int8_t NTH_LAST = -1;  // nth: the last one of the month

// The federal holidays.  New Years, July 4th and Christmas stay where they
// fall, weekends included; Veterans Day on a weekend moves to the Monday after.
inline constexpr HolidayRule FEDERAL_RULES[] = {
    {.name = "New Years", .month = 1, .day = 1},
    {.name = "M.L. King Birthday", .kind = RuleKind::NTH_WEEKDAY, .month = 1, .weekday = wd::MONDAY, .nth = 3},
    {.name = "Washington Birthday", .kind = RuleKind::NTH_WEEKDAY, .month = 2, .weekday = wd::MONDAY, .nth = 3},
    {.name = "Memorial Day", .kind = RuleKind::NTH_WEEKDAY, .month = 5, .weekday = wd::MONDAY, .nth = NTH_LAST},
    {.name = "July 4th", .month = 7, .day = 4},
    {.name = "Labor Day", .kind = RuleKind::NTH_WEEKDAY, .month = 9, .weekday = wd::MONDAY, .nth = 1},
    {.name = "Columbus Day", .kind = RuleKind::NTH_WEEKDAY, .month = 10, .weekday = wd::MONDAY, .nth = 2},
    {.name = "Veterans Day", .month = 11, .day = 11, .observe = Observe::NEXT},
    {.name = "Thanksgiving", .kind = RuleKind::NTH_WEEKDAY, .month = 11, .weekday = wd::THURSDAY, .nth = 4},
    // The fourth Friday, not Thanksgiving + 1: six days before it when November 1 is a Friday.
    {.name = "Day After Thanksgiving", .kind = RuleKind::NTH_WEEKDAY, .month = 11, .weekday = wd::FRIDAY, .nth = 4},
    {.name = "Christmas", .month = 12, .day = 25},
};

// The California holidays: every fixed date moves off a weekend to the
// nearer weekday (a Saturday New Years to Friday, December 31).
inline constexpr HolidayRule CALIFORNIA_RULES[] = {
    {.name = "New Years", .month = 1, .day = 1, .observe = Observe::NEAREST, .federal = true},
    {.name = "M.L. King Birthday", .kind = RuleKind::NTH_WEEKDAY, .month = 1, .weekday = wd::MONDAY, .nth = 3,
     .federal = true},
    {.name = "Lincoln Day", .month = 2, .day = 12, .observe = Observe::NEAREST},
    {.name = "Washington Birthday", .kind = RuleKind::NTH_WEEKDAY, .month = 2, .weekday = wd::MONDAY, .nth = 3,
     .federal = true},
    {.name = "Memorial Day", .kind = RuleKind::NTH_WEEKDAY, .month = 5, .weekday = wd::MONDAY, .nth = NTH_LAST,
     .federal = true},
    {.name = "July 4th", .month = 7, .day = 4, .observe = Observe::NEAREST, .federal = true},
    {.name = "Labor Day", .kind = RuleKind::NTH_WEEKDAY, .month = 9, .weekday = wd::MONDAY, .nth = 1, .federal = true},
    {.name = "Columbus Day", .kind = RuleKind::NTH_WEEKDAY, .month = 10, .weekday = wd::MONDAY, .nth = 2,
     .federal = true},
    {.name = "Veterans Day", .month = 11, .day = 11, .observe = Observe::NEAREST, .federal = true},
    {.name = "Thanksgiving", .kind = RuleKind::NTH_WEEKDAY, .month = 11, .weekday = wd::THURSDAY, .nth = 4,
     .federal = true},
    {.name = "Day After Thanksgiving", .kind = RuleKind::NTH_WEEKDAY, .month = 11, .weekday = wd::FRIDAY, .nth = 4,
     .federal = true},
    {.name = "Christmas", .month = 12, .day = 25, .observe = Observe::NEAREST, .federal = true},
};

// In CalendarId order.
inline constexpr CalendarInfo CALENDARS[CALENDAR_COUNT] = {
    {CalendarId::FEDERAL, "fed", "US federal holidays of the calculators (11 a year)", SATURDAY_SUNDAY,
     FEDERAL_RULES,
     "The federal holidays of the calculators, in every year from 1583 to\n"
     "9999.  New Years, July 4th and Christmas stay where they fall,\n"
     "weekends included; Veterans Day on a weekend moves to the Monday\n"
     "after.  The Day After Thanksgiving is the fourth Friday of November,\n"
     "not Thanksgiving + 1: six days before it when November 1 is a Friday."},
    {CalendarId::CALIFORNIA, "ca", "California state holidays of the calculators (12 a year)", SATURDAY_SUNDAY,
     CALIFORNIA_RULES,
     "The California holidays of the calculators, in every year from 1583\n"
     "to 9999: the federal ones and Lincoln Day.  Every fixed date moves off\n"
     "a weekend to the nearer weekday (a Saturday New Years to Friday,\n"
     "December 31 of the year before)."},
    {CalendarId::NONE, "none", "No holidays: only Saturdays and Sundays are off", SATURDAY_SUNDAY, {},
     "No holidays: only Saturdays and Sundays are off."},
};

// The rules of a built-in calendar.
constexpr const CalendarInfo& calendar_info(CalendarId id) { return CALENDARS[static_cast<int>(id)]; }

// The built-in calendar called `name` in any letter case; false when none is.
bool calendar_by_name(std::string_view name, CalendarId& id);

// The day on which a holiday falling on `day` is observed, with `weekend`
// days off (never all seven).
Days observed_day(Days day, Observe observe, WeekdayMask weekend);

// The day the rule gives in `year` before it is observed (offset added);
// false when it gives none that year (outside from..to, no 5th weekday, or
// a February 29 rule in a common year).
bool rule_day(const HolidayRule& rule, int year, Days& day);

// ---------------------------------------------------------------- calendars for daycalc

// A calendar as daycalc counts with it: a built-in one or one read from a
// file.  Move-only: the rules' names may point into `names`.
struct WorkCalendar {
    std::string name;         // "fed", or the file's name
    std::string description;  // one line
    std::string origin;       // "built in", or the file it was read from
    WeekdayMask weekend = SATURDAY_SUNDAY;
    int first_year = RULE_FIRST_YEAR;  // the years it covers [1583:9999]
    int last_year = RULE_LAST_YEAR;
    std::vector<HolidayRule> rules;
    std::deque<std::string> names;  // storage for rule names read from a file

    WorkCalendar() = default;
    WorkCalendar(WorkCalendar&&) = default;
    WorkCalendar& operator=(WorkCalendar&&) = default;
    WorkCalendar(const WorkCalendar&) = delete;
    WorkCalendar& operator=(const WorkCalendar&) = delete;
};

// A built-in calendar as a WorkCalendar covering 1583 to 9999.
WorkCalendar builtin_calendar(CalendarId id);

// The first and the last day the calendar covers.
inline Days calendar_first_day(const WorkCalendar& cal) { return days_from_civil(cal.first_year, 1, 1); }
inline Days calendar_last_day(const WorkCalendar& cal) { return days_from_civil(cal.last_year, 12, 31); }

struct ObservedHoliday {
    Days day;               // the day it is observed
    std::string_view name;  // the rule's name
    int rule;               // index of the rule in WorkCalendar::rules
};

// The holidays observed on days of `year` (a rule of the year before or after
// may be observed in it), ordered by day, then by rule.  A rule applies to
// the years from..to that the calendar covers; an observed day outside the
// calendar's years is left out.  Appends to `out`.
void observed_holidays(const WorkCalendar& cal, int year, std::vector<ObservedHoliday>& out);

// builtin_calendars.h - the calendars built into the programs, as data.
//
// Each built-in calendar is a row of CALENDARS below: its name, description,
// weekend, years and a table of rule rows.  builtin_calendar() gives it as
// the one calendar value (calendar_rules.h) that every program asks: hlist and the
// calculators' four-year tables (holidays.h) hold FEDERAL and CALIFORNIA,
// daycalc's --cal names any of them.
//
// Owns no program-wide state but the calendar values themselves, made from
// the tables on first use and constant afterwards.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "calendar_rules.h"

namespace daycount::engine {

// ---------------------------------------------------------------- the built-in calendars
//
// Adding one: a name at the end of CalendarId (and CALENDAR_COUNT one more), a
// rules table below and its row in CALENDARS, here in this file; the
// compiler then checks that the calculators' four-year tables can hold it
// (builtin_calendars.cpp).

// The built-in calendars.  FEDERAL is 0, so a HolidayTable that was never
// built (all zero) holds the federal calendar.
enum class CalendarId : std::uint8_t {
    FEDERAL = 0,     // the federal holidays of the calculators: 11 a year
    CALIFORNIA = 1,  // the California holidays: 12 a year
    NONE = 2,        // no holidays: only weekends are days off
};
constexpr int CALENDAR_COUNT = 3;

// The table of one built-in calendar.
struct BuiltinCalendar {
    CalendarId id;
    const char* name;         // its name on daycalc's command line, lower case: "fed", "ca", "none"
    const char* description;  // one line
    WeekdayMask weekend;
    std::span<const HolidayRule> rules;  // in table order (the slot order of a HolidayTable's year)
    const char* notes;  // where its rules come from: lines of at most 70 bytes, for a calendar file's comments
    int first_year = RULE_FIRST_YEAR;
    int last_year = RULE_LAST_YEAR;
};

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
    {.name = "M.L. King Birthday",
     .kind = RuleKind::NTH_WEEKDAY,
     .month = 1,
     .weekday = wd::MONDAY,
     .nth = 3,
     .federal = true},
    {.name = "Lincoln Day", .month = 2, .day = 12, .observe = Observe::NEAREST},
    {.name = "Washington Birthday",
     .kind = RuleKind::NTH_WEEKDAY,
     .month = 2,
     .weekday = wd::MONDAY,
     .nth = 3,
     .federal = true},
    {.name = "Memorial Day",
     .kind = RuleKind::NTH_WEEKDAY,
     .month = 5,
     .weekday = wd::MONDAY,
     .nth = NTH_LAST,
     .federal = true},
    {.name = "July 4th", .month = 7, .day = 4, .observe = Observe::NEAREST, .federal = true},
    {.name = "Labor Day", .kind = RuleKind::NTH_WEEKDAY, .month = 9, .weekday = wd::MONDAY, .nth = 1, .federal = true},
    {.name = "Columbus Day",
     .kind = RuleKind::NTH_WEEKDAY,
     .month = 10,
     .weekday = wd::MONDAY,
     .nth = 2,
     .federal = true},
    {.name = "Veterans Day", .month = 11, .day = 11, .observe = Observe::NEAREST, .federal = true},
    {.name = "Thanksgiving",
     .kind = RuleKind::NTH_WEEKDAY,
     .month = 11,
     .weekday = wd::THURSDAY,
     .nth = 4,
     .federal = true},
    {.name = "Day After Thanksgiving",
     .kind = RuleKind::NTH_WEEKDAY,
     .month = 11,
     .weekday = wd::FRIDAY,
     .nth = 4,
     .federal = true},
    {.name = "Christmas", .month = 12, .day = 25, .observe = Observe::NEAREST, .federal = true},
};

// In CalendarId order.
inline constexpr BuiltinCalendar CALENDARS[CALENDAR_COUNT] = {
    {CalendarId::FEDERAL, "fed", "US federal holidays of the calculators (11 a year)", SATURDAY_SUNDAY, FEDERAL_RULES,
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
    {CalendarId::NONE,
     "none",
     "The calculators' calendar without holidays: only Saturdays and Sundays are off",
     SATURDAY_SUNDAY,
     {},
     "No holidays: only Saturdays and Sundays are off."},
};

// The built-in calendar `id` as a calendar value (origin "built in").
const CalendarRules& builtin_calendar(CalendarId id);

// The built-in calendar called `name` in any letter case; false when none is.
bool calendar_by_name(std::string_view name, CalendarId& id);

}  // namespace daycount::engine

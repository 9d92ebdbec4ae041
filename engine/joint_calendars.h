// joint_calendars.h - calendars joined into one that is open only where
// each of them is (nyse+uk: a trade between New York and London settles on
// a day open in both), and the names its listings give its days off.
//
// A joint calendar is a CalendarRules with parts (calendar_rules.h): the
// union of the parts' days off.  Its weekend is every part's weekend days
// together; each part's holidays are observed off that part's own weekend,
// and a substitute day (NEXT_FREE) looks only at the holidays of its own
// part: each part gives the days it gives alone, and the joint calendar
// takes them all.  (QuantLib's JointCalendar with JoinHolidays answers the
// same.)  Its years are those all its parts cover.
//
// Its listings name each holiday with the calendars it comes from:
// "Christmas Day (nyse, uk)" for one that both observe on one day,
// "Spring bank holiday (uk)"; an ad hoc day off (--holidays) by its name
// alone.  A weekend day that is not every part's: "weekend (uk)".
//
// Owns no state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calendar_rules.h"

namespace daycount::engine {

// The calendars `parts` (at least one) joined: open only where every one of
// them is.  A joint part brings its own parts; a part that adds no day off
// is left out (the same calendar given twice, or one without holidays whose
// weekend the others have: x+x and x+none are x), and a single part left is
// the result as it is.  Otherwise the result is named by its parts' names
// joined by '+' ("nyse+uk"); each part's rules are kept within that part's
// years, and the years are those every part covers.  It carries no working
// hours (CalendarRules::hours) of its parts: their zones and sessions may
// differ, and no one of them is the joint calendar's (a file that extends
// the list gives its own).  False with a message
// for parts without a year in common, for parts whose weekends together
// leave no day of the week open, and for more than CALENDAR_PARTS_MOST
// parts.
bool join_calendars(const std::vector<const CalendarRules*>& parts, CalendarRules& out, std::string& error);

// What stands between the names of two holidays observed on one day (a
// name may hold a comma: "Birthday of Martin Luther King, Jr.").
constexpr std::string_view HOLIDAY_NAMES_SEPARATOR = "; ";

// The names of the holidays first..end (observed on one day), as a day's
// listing gives them: each name once, in the order given, separated by
// HOLIDAY_NAMES_SEPARATOR; in a joint calendar each followed by the parts
// that observe it that day: "Christmas Day (nyse, uk); Boxing Day (uk)".
std::string holiday_day_names(const CalendarRules& cal, const RuleHoliday* first, const RuleHoliday* end);

// What a weekend day of the calendar is called: "weekend", or in a joint
// calendar where not every part has that weekday off, "weekend (uk)" with
// the parts that have.
std::string weekend_name(const CalendarRules& cal, Days day);

// A holiday as a listing of the calendar's holidays gives it.
struct LabelledHoliday {
    Days day;          // the day it is observed
    std::string name;  // the rule's name; in a joint calendar with its parts: "Christmas Day (nyse, uk)"
    int rule;          // index in CalendarRules::rules (of the first part, when several give it)
    Days own;          // the day it falls on (day when it is observed where it falls)
};

// The holidays observed on the days of `year`, as observed_holidays gives
// them (by day, then by rule), named as listings name them: in a joint
// calendar, the holidays of one name that several parts observe on one
// day, falling on one day, are one, named with all of those parts.
// Appends to `out`.
void labelled_holidays(const CalendarRules& cal, int year, std::vector<LabelledHoliday>& out);

}  // namespace daycount::engine

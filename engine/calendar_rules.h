// calendar_rules.h - the one calendar model: a calendar as one value, its holiday
// rules as data, and the one rule evaluator.
//
// A CalendarRules is a name, a description, its weekend days, the years it is in
// force and rule rows (HolidayRule).  The built-in calendars
// (builtin_calendars.h) and the calendar files daycalc reads both produce
// one; every program asks it: hlist and the calculators' four-year tables
// (holidays.h), the wide day count (workdays/) and daycalc.
//
// The evaluator is the only code that knows what a rule means: rule_day
// gives the day a rule names in a year, observed_day moves a day off a
// weekend, rule_year_holidays and observed_holidays give a calendar's
// observed holidays by rule year and by calendar year.  A new rule kind
// touches this file (and calendar_rules.cpp) and the file reader, nothing else.
//
// Owns no program-wide state.  Nothing here fails: a rule that gives no day
// in a year (outside its years, no fifth weekday, February 29 of a common
// year) simply gives none.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "civil.h"
#include "openings.h"

namespace daycount::engine {

// How a rule gives its date in a year.
enum class RuleKind : std::uint8_t {
    FIXED_DATE,   // month and day
    NTH_WEEKDAY,  // the nth weekday of a month (nth -1: the last)
    EASTER,       // offset days from Western Easter Sunday
    ONE_DAY,      // one date only: year, month, day
};

// Where a holiday that falls on a weekend day is observed.
enum class Observe : std::uint8_t {
    NONE,       // where it falls
    NEAREST,    // the nearer of NEXT and PREVIOUS; the later one on a tie
    NEXT,       // the next day that is no weekend day
    PREVIOUS,   // the previous day that is no weekend day
    NEXT_FREE,  // a substitute day: the next day that is no weekend day and
                // holds no other holiday of the calendar (rule_year_holidays)
    BY_DAY,     // by the weekend day it falls on: HolidayRule::by_weekday
};

constexpr int RULE_FIRST_YEAR = CIVIL_FIRST_YEAR;
constexpr int RULE_LAST_YEAR = CIVIL_LAST_YEAR;
// The largest offset a rule may have, in days either way: a holiday stays
// within the year before, its own year and the year after.
constexpr int RULE_MAX_OFFSET = 180;
// The longest run of days one rule gives.
constexpr int RULE_MAX_DAYS = 366;
// How far after its own day a substitute day is looked for (NEXT_FREE);
// a holiday with none that near stays where it falls.
constexpr int SUBSTITUTE_REACH = 366;

// One holiday rule.  Fields a kind does not use stay 0.
struct HolidayRule {
    std::string_view name;  // lives as long as the rule's calendar (CalendarRules::names)
    RuleKind kind = RuleKind::FIXED_DATE;
    std::int8_t month = 0;    // [1:12] FIXED_DATE, NTH_WEEKDAY, ONE_DAY
    std::int8_t day = 0;      // [1:31] FIXED_DATE, ONE_DAY
    std::int8_t weekday = 0;  // [0:6] NTH_WEEKDAY, 0 = Sunday
    std::int8_t nth = 0;      // NTH_WEEKDAY: [1:5], or -1 for the last; a month without a 5th has none
    std::int16_t offset = 0;  // [-RULE_MAX_OFFSET:RULE_MAX_OFFSET] days added to the rule's date
                              // (EASTER: days from Easter Sunday)
    Observe observe = Observe::NONE;
    // BY_DAY: by_weekday[w] for a holiday falling on weekday w (0 = Sunday)
    // of the weekend: NONE, NEXT, PREVIOUS or NEXT_FREE; a weekday that is no
    // weekend day of the calendar never applies.
    std::array<Observe, 7> by_weekday{};
    std::int16_t days = 1;                // [1:RULE_MAX_DAYS] FIXED_DATE, ONE_DAY: a run of days off from its date
                                          // (observe NONE when more than 1)
    std::int16_t from = RULE_FIRST_YEAR;  // first year the rule applies
    std::int16_t to = RULE_LAST_YEAR;     // last year the rule applies
    std::int16_t year = 0;                // ONE_DAY: its year (from and to are that year too)
    bool federal = false;                 // in a calendar other than the federal one: a federal holiday too
                                          // (hlist lists the two calendars side by side by it)
    // An ad hoc day off laid over the calendar (daycalc --holidays), not one
    // of its own: no removal takes it out, and no substitute day makes way
    // for it (a substitute may fall on it).
    bool extra = false;
    // In a joint calendar (CalendarRules::parts): the part the rule comes
    // from, an index of `parts`; 0 in a calendar of one part.
    std::uint8_t part = 0;

    friend bool operator==(const HolidayRule&, const HolidayRule&) = default;
};

// Weekdays as bits: bit w stands for weekday w, 0 = Sunday.
using WeekdayMask = std::uint8_t;
constexpr WeekdayMask SATURDAY_SUNDAY = 0b1000001;
constexpr WeekdayMask ALL_WEEKDAYS = 0b1111111;

// Weekday numbers of the rules.
namespace wd {
constexpr std::int8_t SUNDAY = 0, MONDAY = 1, TUESDAY = 2, WEDNESDAY = 3, THURSDAY = 4, FRIDAY = 5, SATURDAY = 6;
}  // namespace wd
constexpr std::int8_t NTH_LAST = -1;  // nth: the last one of the month

// A holiday taken out of a calendar: whatever its rules observe on `day`
// (only the holidays called `name`, when a name is given; in a joint
// calendar, only those of the parts it names).
struct Removal {
    Days day;
    std::string name;  // "": every holiday observed that day
    // In a joint calendar: the parts whose holidays it takes out, bit p for
    // CalendarRules::parts[p]; 0: those of every part.
    std::uint32_t parts = 0;

    friend bool operator==(const Removal&, const Removal&) = default;
};

// A rule that gives days other openings than their weekday's (a short day,
// such as an exchange's early close) instead of a day off: the days its
// date gives, observed as it says, as a holiday rule's.  A day it gives
// that is a day off stays off.
struct ShortDayRule {
    std::string name;
    HolidayRule rule;      // its date (rule.name is empty: the name is `name`)
    DayOpenings openings;  // normalized; none: a working day open no time

    friend bool operator==(const ShortDayRule&, const ShortDayRule&) = default;
};

// The working hours a calendar may carry (working time counts with them,
// hours/): the openings of its working days as its file gives them, its
// short days and its time zone.  Openings count on working days alone.
struct CalendarHours {
    std::string zone;                    // an IANA name ("America/New_York"); "" for none
    std::uint32_t zone_line = 0;         // the line of the calendar file that names it, for messages (not compared)
    std::optional<DayOpenings> working;  // every working day's: `working = [...]`
    std::array<std::optional<DayOpenings>, 7> days;  // by weekday (0 = Sunday), in place of `working`
    std::vector<ShortDayRule> short_days;            // in the order of the rules (a base's first);
                                                     // of two for one day, the later counts

    friend bool operator==(const CalendarHours& a, const CalendarHours& b) {
        return a.zone == b.zone && a.working == b.working && a.days == b.days && a.short_days == b.short_days;
    }
};

// Whether the calendar has opening hours: `working` or a weekday's given.
bool has_opening_hours(const CalendarHours& hours);

// The openings of a working day on weekday `weekday` (0 = Sunday): its
// own, else `working`'s, else none.
const DayOpenings& weekday_openings(const CalendarHours& hours, int weekday);

// One of the calendars a joint calendar is made of (CalendarRules::parts):
// its name, which the listings give beside its holidays' names, and its
// weekend, off which its own holidays are observed.
struct CalendarPart {
    std::string name;
    WeekdayMask weekend = SATURDAY_SUNDAY;

    friend bool operator==(const CalendarPart&, const CalendarPart&) = default;
};

// The most parts a joint calendar has (Removal::parts has a bit for each).
constexpr std::size_t CALENDAR_PARTS_MOST = 32;

// A calendar.  Its rules' names point into `names` (one string a rule, in
// rule order) or at text that never goes away (the built-in tables); copies
// and moves keep them valid.  Add rules with calendar_add_rule.
//
// A joint calendar (joint_calendars.h: nyse+uk) is open only where each of
// its parts is: its weekend is every part's weekend days together, and its
// rules are all the parts' rules, each marked with its part
// (HolidayRule::part), observed off its own part's weekend; a substitute
// day (NEXT_FREE) makes way only for the holidays of its own part.
struct CalendarRules {
    std::string name;         // "fed", or the file's name for it
    std::string description;  // one line
    std::string origin;       // "built in", or the file it was read from
    WeekdayMask weekend = SATURDAY_SUNDAY;
    int first_year = RULE_FIRST_YEAR;  // the years it is in force [1583:9999]: no day outside is counted
    int last_year = RULE_LAST_YEAR;
    std::vector<HolidayRule> rules;   // in the order of its table or file
    std::deque<std::string> names;    // names[i]: the storage of rules[i].name
    std::vector<Removal> removals;    // applied after every rule is placed, ordered by day
    CalendarHours hours;              // its working hours, when it has them (has_opening_hours)
    std::vector<CalendarPart> parts;  // a joint calendar's parts; empty for a calendar of one part

    CalendarRules() = default;
    CalendarRules(CalendarRules&&) = default;
    CalendarRules& operator=(CalendarRules&&) = default;
    CalendarRules(const CalendarRules& other);
    CalendarRules& operator=(const CalendarRules& other);
};

// Appends `rule` to the calendar with its name copied into the calendar.
void calendar_add_rule(CalendarRules& cal, const HolidayRule& rule);

// Appends an ad hoc day off (a ONE_DAY rule marked `extra`) called `name`
// on `day`, a day of the calendar's years.
void calendar_add_extra_day(CalendarRules& cal, Days day, std::string_view name);

// Whether two calendars are the same calendar: name, description, weekend,
// years, every rule (its name's text, not where it is kept), every
// removal, every part and its working hours; the origin does not count.
bool same_calendar(const CalendarRules& a, const CalendarRules& b);

// The weekend off which `rule` of `cal` is observed: its part's in a joint
// calendar, else the calendar's.
inline WeekdayMask rule_weekend(const CalendarRules& cal, const HolidayRule& rule) {
    return cal.parts.empty() ? cal.weekend : cal.parts[rule.part].weekend;
}

// Makes `weekend` the calendar's weekend, and that of each of its parts: its
// holidays are then all observed off it (an ad hoc weekend, --weekend).
void calendar_set_weekend(CalendarRules& cal, WeekdayMask weekend);

// The first and the last day the calendar covers.
inline Days calendar_first_day(const CalendarRules& cal) { return days_from_civil(cal.first_year, 1, 1); }
inline Days calendar_last_day(const CalendarRules& cal) { return days_from_civil(cal.last_year, 12, 31); }

// "outside the years of calendar 'NAME' (FIRST-LAST)": why a date or a year
// is refused, in every message of a count that says so (the library's,
// library/messages.cpp, and the market dates').
std::string outside_years(const CalendarRules& cal);

// ---------------------------------------------------------------- the evaluator

// The day the rule gives in rule year `year` before it is observed (offset
// added); false when it gives none that year (outside from..to, no 5th
// weekday, or a February 29 rule in a common year).
bool rule_day(const HolidayRule& rule, int year, Days& day);

// The day on which a holiday falling on `day` is observed, with `weekend`
// days off (never all seven).
Days observed_day(Days day, Observe observe, WeekdayMask weekend);

// Whether the days a rule gives can lie in the year before (after) the year
// it is given for: its date, offset and observing can carry it across
// January 1 (December 31).  A cheap test on the rule alone, true when unsure.
// No day lies further back than the year before (an offset reaches half a
// year); forward, a run of days or a substitute day from late in the year
// after can reach into the year after that (rule_may_reach_two_years_after),
// and no further.
bool rule_may_reach_year_before(const HolidayRule& rule);
bool rule_may_reach_year_after(const HolidayRule& rule);
bool rule_may_reach_two_years_after(const HolidayRule& rule);

// A holiday a rule gives, observed.
struct RuleHoliday {
    Days day;  // the day it is observed
    int rule;  // index in CalendarRules::rules
    Days own;  // the day it falls on, before it is observed (day when it stays)
};

// Whether one rule's days depend on the others' (a substitute day,
// NEXT_FREE, looks for a day no other holiday of its part takes).
bool calendar_couples_rules(const CalendarRules& cal);

// The days each rule gives in the rule years asked for last, before any
// substitute day is placed, kept by the caller for one calendar: asked for
// rule years one after another (as a count over many years asks), a
// calendar whose rules take substitute days evaluates each rule year's
// rules once instead of once for each of the four rule years around it
// that a substitute looks at.
struct RuleYearMemo {
    struct Given {
        Days day;  // where it is observed, or (to_place) the weekend day it falls on
        int rule;
        bool to_place;  // waits for a substitute day (NEXT_FREE)
        Days own;       // where it falls
    };
    struct Year {
        int year = 0;
        bool known = false;
        std::vector<Given> given;  // in rule order
    };
    const CalendarRules* cal = nullptr;  // the calendar they are of
    std::array<Year, 8> years;           // rule year y in years[y % 8]
};

// The holidays the rules give for rule year `year` (which may be observed
// in the year before or after), in rule order (a run of days in day order):
// a rule that gives none that year is left out, and so is a holiday that a
// removal takes out.  With `select`, only the holidays of rules r with
// select[r] set are given.  Appends to `out`.  A rule year outside the
// calendar's years gives none.  With `memo`, the days of the rule years
// around are taken from it and kept in it (the same holidays, sooner).
//
// How: every rule's days are placed where they fall or are observed
// (observed_day), but for those that fall on a weekend day and move to a
// substitute day (NEXT_FREE): those then take, in the order of the rule
// years and then of the rules, the first later day that is no weekend day
// and on which no holiday of the rule years around theirs falls, is
// observed or has taken its substitute (the substitutes of the year before
// theirs counted, not those of earlier years); in a joint calendar, no
// holiday of their own part.  The removals come last: a day they free is
// not offered to a substitute.
void rule_year_holidays(const CalendarRules& cal, int year, std::vector<RuleHoliday>& out,
                        const std::vector<std::uint8_t>* select = nullptr, RuleYearMemo* memo = nullptr);

struct ObservedHoliday {
    Days day;               // the day it is observed
    std::string_view name;  // the rule's name
    int rule;               // index of the rule in CalendarRules::rules
    Days own;               // the day it falls on (day when it is observed where it falls)
};

// The holidays observed on days of `year` (a rule of the year before or after
// may be observed in it), ordered by day, then by rule.  An observed day
// outside the calendar's years is left out.  Appends to `out`.
void observed_holidays(const CalendarRules& cal, int year, std::vector<ObservedHoliday>& out);

// The same for the days first..last (first <= last): the holidays observed
// on them, each rule year evaluated once, ordered by day, then by rule.
void observed_holidays_between(const CalendarRules& cal, Days first, Days last, std::vector<ObservedHoliday>& out);

}  // namespace daycount::engine

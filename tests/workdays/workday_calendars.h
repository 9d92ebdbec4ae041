// workday_calendars.h - the calendars the wide day count is tested on: the
// built-in ones and hand-made ones that reach the corners of the rules
// (other weekends, Easter rules, rules with from/to, holidays observed into
// the year before or after, several holidays on one day, short ranges).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "builtin_calendars.h"

using namespace daycount::engine;

namespace workdays_test {

constexpr WeekdayMask FRIDAY_SATURDAY = 0b1100000;
constexpr WeekdayMask SUNDAY_ONLY = 0b0000001;
constexpr WeekdayMask ALL_BUT_WEDNESDAY = 0b1110111;

inline HolidayRule fixed(const char* name, int month, int day, Observe observe = Observe::NONE) {
    HolidayRule r;
    r.name = name;
    r.kind = RuleKind::FIXED_DATE;
    r.month = static_cast<std::int8_t>(month);
    r.day = static_cast<std::int8_t>(day);
    r.observe = observe;
    return r;
}

inline HolidayRule nth(const char* name, int month, int weekday, int n, Observe observe = Observe::NONE) {
    HolidayRule r;
    r.name = name;
    r.kind = RuleKind::NTH_WEEKDAY;
    r.month = static_cast<std::int8_t>(month);
    r.weekday = static_cast<std::int8_t>(weekday);
    r.nth = static_cast<std::int8_t>(n);
    r.observe = observe;
    return r;
}

inline HolidayRule easter(const char* name, int offset, Observe observe = Observe::NONE) {
    HolidayRule r;
    r.name = name;
    r.kind = RuleKind::EASTER;
    r.offset = static_cast<std::int16_t>(offset);
    r.observe = observe;
    return r;
}

inline HolidayRule one_day(const char* name, int year, int month, int day) {
    HolidayRule r = fixed(name, month, day);
    r.kind = RuleKind::ONE_DAY;
    r.year = r.from = r.to = static_cast<std::int16_t>(year);
    return r;
}

inline HolidayRule years(HolidayRule r, int from, int to) {
    r.from = static_cast<std::int16_t>(from);
    r.to = static_cast<std::int16_t>(to);
    return r;
}

inline HolidayRule offset(HolidayRule r, int days) {
    r.offset = static_cast<std::int16_t>(days);
    return r;
}

inline CalendarRules custom(const char* name, WeekdayMask weekend, int first_year, int last_year,
                            std::vector<HolidayRule> rules) {
    CalendarRules cal;
    cal.name = name;
    cal.weekend = weekend;
    cal.first_year = first_year;
    cal.last_year = last_year;
    cal.rules = std::move(rules);
    return cal;
}

// A whole-range calendar as a file might give it: a Friday and Saturday
// weekend, Easter rules, a rule in force for some years only, holidays
// that move into the year before and after, and days with several
// holidays (one name given twice, one name the start of another).
inline CalendarRules gulf_calendar() {
    return custom("gulf", FRIDAY_SATURDAY, CIVIL_FIRST_YEAR, CIVIL_LAST_YEAR,
                  {
                      fixed("New Year", 1, 1, Observe::NEAREST),
                      easter("Good Friday", -2, Observe::NEXT),
                      easter("Easter Monday", 1),
                      years(fixed("Founding Day", 3, 22, Observe::PREVIOUS), 1900, 2100),
                      nth("Harvest", 10, 0, 5),
                      fixed("Labour Day", 5, 1),
                      fixed("Bank Holiday Monday", 5, 1),
                      fixed("Bank Holiday", 5, 1),
                      fixed("Shared", 12, 30, Observe::NEXT),
                      fixed("Other", 12, 30, Observe::NEXT),
                      fixed("Shared", 12, 30),
                      fixed("Year End", 12, 31, Observe::NEXT),
                      one_day("Jubilee", 2000, 6, 15),
                      easter("Autumn Feast", -170, Observe::NEAREST),
                      offset(fixed("Late Spring", 1, 1), 175),
                      // From the next year's spring, past its leap day.
                      offset(nth("Spring Eve", 3, 2, -1, Observe::NEAREST), -170),
                  });
}

// Sundays off only, 1900-2100: a Sunday holiday is observed on Monday
// (nearest, a tie goes later), where it can meet the next day's holiday.
inline CalendarRules sunday_calendar() {
    return custom("sunday", SUNDAY_ONLY, 1900, 2100,
                  {
                      fixed("Liberation", 1, 1, Observe::NEAREST),
                      nth("Last Monday", 5, 1, -1),
                      fixed("Christmas", 12, 25, Observe::NEXT),
                      fixed("Boxing Day", 12, 26, Observe::NEXT),
                      easter("Easter", 0, Observe::NEXT),
                      fixed("Eve", 12, 31, Observe::PREVIOUS),
                      easter("Spring Fair", -100),
                  });
}

// Only Wednesdays worked, 2000-2003: few working days, a short range, and
// holidays that take some of them.
inline CalendarRules wednesday_calendar() {
    return custom("wednesday", ALL_BUT_WEDNESDAY, 2000, 2003,
                  {
                      nth("First Wednesday", 1, 3, 1),
                      nth("Fifth Wednesday", 3, 3, 5),
                      fixed("Midyear", 7, 1, Observe::NEAREST),
                      easter("Ash Wednesday", -46),
                  });
}

// No weekend at all, 1583-1700: only holidays are days off.
inline CalendarRules every_day_calendar() {
    return custom("every-day", 0, 1583, 1700,
                  {
                      fixed("New Year", 1, 1, Observe::NEXT),
                      easter("Easter", 0),
                      years(nth("Fourth Thursday", 11, 4, 4), 1600, 1650),
                  });
}

// More rules than a 64-bit set holds, 1990-2060: nearly every day of
// January to March off, so that some 384-day stretches hold few working
// days, and holidays on top of one another.
inline CalendarRules crowded_calendar() {
    static const std::deque<std::string> names = [] {
        std::deque<std::string> n;
        for (int i = 0; i < 80; ++i) n.push_back("Day " + std::to_string(i));
        return n;
    }();
    std::vector<HolidayRule> rules;
    for (int i = 0; i < 80; ++i) {
        const Observe observe = i % 3 == 0 ? Observe::NONE : i % 3 == 1 ? Observe::NEXT : Observe::NEAREST;
        rules.push_back(fixed(names[static_cast<std::size_t>(i)].c_str(), 1 + i / 28, 1 + i % 28, observe));
    }
    rules.push_back(years(nth("Late", 12, 5, -1, Observe::NEXT), 2000, 2040));
    return custom("crowded", SATURDAY_SUNDAY, 1990, 2060, std::move(rules));
}

// No weekend and a holiday on every day from January 1 to September 30,
// 2000-2012: runs of 273 days off, so that some stretches of 256 days hold
// no working day and others fewer than 128.  (Too many holidays for the
// stepping reference to be quick: tested against the working days listed
// from observed_holidays instead.)
inline CalendarRules packed_calendar() {
    static const std::deque<std::string> names = [] {
        std::deque<std::string> n;
        for (int m = 1; m <= 9; ++m)
            for (int d = 1; d <= days_in_month(2001, m); ++d) n.push_back(std::to_string(m) + "/" + std::to_string(d));
        return n;
    }();
    std::vector<HolidayRule> rules;
    std::size_t i = 0;
    for (int m = 1; m <= 9; ++m)
        for (int d = 1; d <= days_in_month(2001, m); ++d) rules.push_back(fixed(names[i++].c_str(), m, d));
    rules.push_back(fixed("Leap Day", 2, 29));
    return custom("packed", 0, 2000, 2012, std::move(rules));
}

inline HolidayRule observe_by_day(HolidayRule r, Observe saturday, Observe sunday) {
    r.observe = Observe::BY_DAY;
    r.by_weekday[wd::SATURDAY] = saturday;
    r.by_weekday[wd::SUNDAY] = sunday;
    return r;
}

inline HolidayRule run(HolidayRule r, int days) {
    r.days = static_cast<std::int16_t>(days);
    return r;
}

// Substitute days and the other ways of observing, 1950-2100: Christmas
// and Boxing Day take the free days after a weekend in turn, a New Year
// that moves into the year before is met by the one before's substitute,
// a Saturday holiday that is never made up and a Sunday one that is, a
// shutdown of eight days, removed days and a day moved in one year.
inline CalendarRules substitute_calendar() {
    CalendarRules cal = custom("substitutes", SATURDAY_SUNDAY, 1950, 2100,
                               {
                                   fixed("New Year", 1, 1, Observe::NEXT_FREE),
                                   easter("Good Friday", -2),
                                   easter("Easter Monday", 1),
                                   observe_by_day(fixed("Founders", 7, 4), Observe::NONE, Observe::NEXT),
                                   observe_by_day(fixed("Harvest", 9, 30), Observe::PREVIOUS, Observe::NEXT_FREE),
                                   fixed("Eve", 12, 31, Observe::NEXT_FREE),
                                   fixed("Christmas", 12, 25, Observe::NEXT_FREE),
                                   fixed("Boxing Day", 12, 26, Observe::NEXT_FREE),
                                   years(run(fixed("Shutdown", 12, 24), 8), 2000, 2010),
                                   one_day("Jubilee", 2002, 6, 3),
                                   run(one_day("Storm", 2012, 10, 29), 2),
                               });
    cal.removals = {{days_from_civil(1977, 1, 3), ""},             // a substitute New Year taken back
                    {days_from_civil(2002, 5, 27), ""},            // nothing that day: a weekday in May
                    {days_from_civil(2005, 12, 27), "Christmas"},  // one of two holidays that day
                    {days_from_civil(2012, 10, 30), ""}};          // the second day of a run
    return cal;
}

// Substitute days among rules of fixed dates and nth weekdays alone,
// 1583-9999, whose years repeat by kind (the weekday of January 1 and the
// leap years around): a Friday and Saturday weekend, a crowded end of the
// year whose substitutes move into the next, one on December 31 + 180
// that can reach two years on, rules in force for some years only, and
// one by weekend day.
inline CalendarRules periodic_substitute_calendar() {
    return custom("periodic-substitutes", FRIDAY_SATURDAY, CIVIL_FIRST_YEAR, CIVIL_LAST_YEAR,
                  {
                      fixed("New Year", 1, 1, Observe::NEXT_FREE),
                      nth("Spring", 3, 5, -1, Observe::NEXT_FREE),
                      years(fixed("Founding", 9, 26, Observe::NEXT_FREE), 1900, 2100),
                      observe_by_day(fixed("Harvest", 10, 3), Observe::NEXT_FREE, Observe::PREVIOUS),
                      fixed("Christmas", 12, 25, Observe::NEXT_FREE),
                      fixed("Boxing Day", 12, 26, Observe::NEXT_FREE),
                      fixed("Eve", 12, 30, Observe::NEXT_FREE),
                      fixed("Last", 12, 31, Observe::NEXT_FREE),
                      years(run(fixed("Winter", 12, 27), 6), 1990, 2030),
                      offset(fixed("Midyear", 12, 31, Observe::NEXT_FREE), 180),
                      years(nth("Fourth Friday", 11, 5, 4), 2020, 2020),
                  });
}

// Substitute days among rules whose days do not repeat by kind of year
// (Easter, one day), without removals, 1900-2100: Good Friday on the
// Friday and Saturday weekend always takes a substitute, and so may the
// others.
inline CalendarRules easter_substitute_calendar() {
    HolidayRule jubilee = one_day("Jubilee", 2002, 6, 7);
    jubilee.observe = Observe::NEXT_FREE;
    return custom("easter-substitutes", FRIDAY_SATURDAY, 1900, 2100,
                  {
                      fixed("New Year", 1, 1, Observe::NEXT_FREE),
                      easter("Good Friday", -2, Observe::NEXT_FREE),
                      easter("Easter Sunday", 0, Observe::NEXT_FREE),
                      jubilee,
                      fixed("Christmas", 12, 25, Observe::NEXT_FREE),
                      fixed("Boxing Day", 12, 26, Observe::NEXT_FREE),
                  });
}

// Runs of days that reach two years on, 1980-2040: December 31 + 1 for 366
// days in one year, a one-day rule of December 31 + 180 for 366 days, a
// run of 200 days from late June in some years; a day two rule years share,
// more holidays a year than a handful (each day's names in rule order), and
// a removal, so that no year repeats another.
inline CalendarRules far_run_calendar() {
    static const std::deque<std::string> names = [] {
        std::deque<std::string> n;
        for (int i = 0; i < 40; ++i) n.push_back("Filler " + std::to_string(i));
        return n;
    }();
    std::vector<HolidayRule> rules = {
        offset(fixed("Next Year's Eve", 1, 1), -1),  // rule 0, observed on December 31 of the year before
        years(run(offset(fixed("Closed", 12, 31), 1), 366), 2025, 2025),
        run(offset(one_day("Closure", 2025, 12, 31), 180), 366),
        years(run(fixed("Summer On", 6, 20), 200), 1990, 1992),
        fixed("Old Year's Eve", 12, 31),
    };
    for (int i = 0; i < 40; ++i)
        rules.push_back(fixed(names[static_cast<std::size_t>(i)].c_str(), 1 + i % 12, 2 + i % 27));
    CalendarRules cal = custom("far-runs", SATURDAY_SUNDAY, 1980, 2040, std::move(rules));
    cal.removals = {{days_from_civil(2026, 12, 24), ""}};
    return cal;
}

// A named calendar of the test tables.
struct NamedCalendar {
    std::string name;
    std::shared_ptr<CalendarRules> cal;
};

inline std::vector<NamedCalendar> all_calendars() {
    auto own = [](CalendarRules c) { return std::make_shared<CalendarRules>(std::move(c)); };
    return {
        {"fed", own(builtin_calendar(CalendarId::FEDERAL))},
        {"ca", own(builtin_calendar(CalendarId::CALIFORNIA))},
        {"none", own(builtin_calendar(CalendarId::NONE))},
        {"gulf", own(gulf_calendar())},
        {"sunday", own(sunday_calendar())},
        {"wednesday", own(wednesday_calendar())},
        {"every_day", own(every_day_calendar())},
        {"crowded", own(crowded_calendar())},
        {"substitutes", own(substitute_calendar())},
        {"periodic_substitutes", own(periodic_substitute_calendar())},
        {"easter_substitutes", own(easter_substitute_calendar())},
        {"far_runs", own(far_run_calendar())},
    };
}

}  // namespace workdays_test

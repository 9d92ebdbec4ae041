// calendars_test.cpp - the calendars' rules over every Gregorian year:
// Easter Sunday against an independent list, the nth-weekday rules where a
// month has no such day, where holidays on a weekend are observed (odd
// weekends included), and the built-in calendars against the calculators'
// four-year tables for every year they cover.
#include "builtin_calendars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "holidays.h"

#include <memory>

using namespace daycount::engine;

namespace {

struct Ymd {
    int year, month, day;
};

// Western Easter Sunday, computed once by another implementation of the
// computus (python3's dateutil.easter) for a spread of years: the earliest
// (March 22) and latest (April 25) dates, century years and the range's ends.
constexpr Ymd EASTERS[] = {
    {1583, 4, 10}, {1584, 4, 1},  {1600, 4, 2},  {1666, 4, 25}, {1700, 4, 11}, {1730, 4, 9},  {1761, 3, 22},
    {1814, 4, 10}, {1818, 3, 22}, {1886, 4, 25}, {1900, 4, 15}, {1943, 4, 25}, {1954, 4, 18}, {1961, 4, 2},
    {1970, 3, 29}, {1981, 4, 19}, {2000, 4, 23}, {2008, 3, 23}, {2011, 4, 24}, {2019, 4, 21}, {2024, 3, 31},
    {2025, 4, 20}, {2038, 4, 25}, {2049, 4, 18}, {2076, 4, 19}, {2100, 3, 28}, {2247, 3, 28}, {2262, 4, 6},
    {2285, 3, 22}, {2400, 4, 16}, {2424, 4, 21}, {3000, 4, 13}, {3025, 4, 10}, {3508, 4, 12}, {3554, 4, 11},
    {3871, 4, 23}, {4200, 4, 20}, {4372, 4, 9},  {4435, 4, 1},  {4701, 3, 31}, {4900, 4, 25}, {5000, 3, 30},
    {6000, 4, 23}, {7777, 4, 6},  {7956, 4, 8},  {8000, 4, 2},  {8114, 4, 1},  {8512, 4, 17}, {8977, 4, 6},
    {9166, 4, 24}, {9332, 4, 13}, {9402, 3, 28}, {9528, 4, 15}, {9834, 4, 20}, {9869, 3, 28}, {9920, 3, 28},
    {9948, 4, 18}, {9979, 4, 8},  {9998, 4, 5},  {9999, 3, 28},
};

TEST(Easter, MatchesAnIndependentList) {
    for (const Ymd& e : EASTERS) {
        EXPECT_EQ(easter_sunday(e.year), days_from_civil(e.year, e.month, e.day)) << e.year;
        EXPECT_EQ(weekday_of_day(easter_sunday(e.year)), 0) << e.year;
    }
}

// Every year: a Sunday between March 22 and April 25.
TEST(Easter, AlwaysASundayInItsWindow) {
    for (int year = CIVIL_FIRST_YEAR; year <= CIVIL_LAST_YEAR; ++year) {
        const Days e = easter_sunday(year);
        ASSERT_EQ(weekday_of_day(e), 0) << year;
        ASSERT_GE(e, days_from_civil(year, 3, 22)) << year;
        ASSERT_LE(e, days_from_civil(year, 4, 25)) << year;
    }
}

HolidayRule nth_rule(int month, int weekday, int nth) {
    HolidayRule r;
    r.name = "nth";
    r.kind = RuleKind::NTH_WEEKDAY;
    r.month = static_cast<std::int8_t>(month);
    r.weekday = static_cast<std::int8_t>(weekday);
    r.nth = static_cast<std::int8_t>(nth);
    return r;
}

TEST(RuleDay, NthWeekdayWithAndWithoutAFifth) {
    struct Case {
        int year, month, weekday, nth;
        bool given;
        Ymd want;
    } const cases[] = {
        {2024, 2, 4, 5, true, {2024, 2, 29}},     // February 2024 has five Thursdays
        {2023, 2, 4, 5, false, {}},               // and February 2023 four
        {2024, 9, 1, 5, true, {2024, 9, 30}},     // five Mondays
        {2024, 10, 1, 5, false, {}},              // four
        {2024, 9, 1, -1, true, {2024, 9, 30}},    // the last Monday is the fifth
        {2024, 10, 1, -1, true, {2024, 10, 28}},  // or the fourth
        {2021, 2, 1, 4, true, {2021, 2, 22}},     // 28 days from a Monday: four of each
        {2021, 2, 0, -1, true, {2021, 2, 28}},
        {1583, 1, 6, 1, true, {1583, 1, 1}},      // the range's first day, a Saturday
        {9999, 12, 5, -1, true, {9999, 12, 31}},  // and its last, a Friday
    };
    for (const Case& c : cases) {
        Days got = 0;
        ASSERT_EQ(rule_day(nth_rule(c.month, c.weekday, c.nth), c.year, got), c.given)
            << c.year << "-" << c.month << " weekday " << c.weekday << " nth " << c.nth;
        if (c.given) {
            EXPECT_EQ(got, days_from_civil(c.want.year, c.want.month, c.want.day)) << c.year;
        }
    }
}

TEST(RuleDay, YearsOffsetsAndOneDay) {
    HolidayRule r;
    r.kind = RuleKind::FIXED_DATE;
    r.month = 3;
    r.day = 1;
    r.from = 1900;
    r.to = 1999;
    r.offset = -1;  // the day before March 1: February 28 or 29
    Days got = 0;
    EXPECT_FALSE(rule_day(r, 1899, got));
    EXPECT_FALSE(rule_day(r, 2000, got));
    ASSERT_TRUE(rule_day(r, 1996, got));
    EXPECT_EQ(got, days_from_civil(1996, 2, 29));
    ASSERT_TRUE(rule_day(r, 1900, got));  // no leap day in 1900
    EXPECT_EQ(got, days_from_civil(1900, 2, 28));

    HolidayRule once;
    once.kind = RuleKind::ONE_DAY;
    once.year = once.from = once.to = 2000;
    once.month = 6;
    once.day = 15;
    EXPECT_FALSE(rule_day(once, 2001, got));
    ASSERT_TRUE(rule_day(once, 2000, got));
    EXPECT_EQ(got, days_from_civil(2000, 6, 15));

    HolidayRule good_friday;
    good_friday.kind = RuleKind::EASTER;
    good_friday.offset = -2;
    ASSERT_TRUE(rule_day(good_friday, 2024, got));
    EXPECT_EQ(got, days_from_civil(2024, 3, 29));
}

constexpr WeekdayMask SUNDAY_ONLY = 0b0000001;
constexpr WeekdayMask FRIDAY_SATURDAY = 0b1100000;

// 2024-06-07 is a Friday; June 8 a Saturday, June 9 a Sunday.
TEST(ObservedDay, WeekendsAndRules) {
    struct Case {
        const char* what;
        Ymd day;
        Observe observe;
        WeekdayMask weekend;
        Ymd want;
    } const cases[] = {
        {"Saturday, nearest: Friday", {2024, 6, 8}, Observe::NEAREST, SATURDAY_SUNDAY, {2024, 6, 7}},
        {"Sunday, nearest: Monday", {2024, 6, 9}, Observe::NEAREST, SATURDAY_SUNDAY, {2024, 6, 10}},
        {"Saturday, next: Monday", {2024, 6, 8}, Observe::NEXT, SATURDAY_SUNDAY, {2024, 6, 10}},
        {"Sunday, previous: Friday", {2024, 6, 9}, Observe::PREVIOUS, SATURDAY_SUNDAY, {2024, 6, 7}},
        {"Saturday, kept", {2024, 6, 8}, Observe::NONE, SATURDAY_SUNDAY, {2024, 6, 8}},
        {"a weekday stays", {2024, 6, 7}, Observe::NEAREST, SATURDAY_SUNDAY, {2024, 6, 7}},
        // Sundays off only: Saturday and Monday are as near; the later wins.
        {"Sunday alone off, nearest tie: Monday", {2024, 6, 9}, Observe::NEAREST, SUNDAY_ONLY, {2024, 6, 10}},
        {"Sunday alone off, previous: Saturday", {2024, 6, 9}, Observe::PREVIOUS, SUNDAY_ONLY, {2024, 6, 8}},
        {"Saturday is no weekend day then", {2024, 6, 8}, Observe::NEXT, SUNDAY_ONLY, {2024, 6, 8}},
        // Friday and Saturday off: Friday is nearer Thursday, Saturday nearer Sunday.
        {"Friday off, nearest: Thursday", {2024, 6, 7}, Observe::NEAREST, FRIDAY_SATURDAY, {2024, 6, 6}},
        {"Saturday off, nearest: Sunday", {2024, 6, 8}, Observe::NEAREST, FRIDAY_SATURDAY, {2024, 6, 9}},
        {"Friday off, next: Sunday", {2024, 6, 7}, Observe::NEXT, FRIDAY_SATURDAY, {2024, 6, 9}},
        {"Saturday off, previous: Thursday", {2024, 6, 8}, Observe::PREVIOUS, FRIDAY_SATURDAY, {2024, 6, 6}},
        {"Sunday works then", {2024, 6, 9}, Observe::NEAREST, FRIDAY_SATURDAY, {2024, 6, 9}},
        // Across a year's end: Saturday January 1, 2022.
        {"New Years on Saturday, nearest: December 31",
         {2022, 1, 1},
         Observe::NEAREST,
         SATURDAY_SUNDAY,
         {2021, 12, 31}},
        // Three days off in a row (Friday to Sunday): the middle one is a tie.
        {"Saturday of three, nearest tie: Monday", {2024, 6, 8}, Observe::NEAREST, 0b1100001, {2024, 6, 10}},
        {"Sunday of three, nearest: Monday", {2024, 6, 9}, Observe::NEAREST, 0b1100001, {2024, 6, 10}},
        {"Friday of three, nearest: Thursday", {2024, 6, 7}, Observe::NEAREST, 0b1100001, {2024, 6, 6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(observed_day(days_from_civil(c.day.year, c.day.month, c.day.day), c.observe, c.weekend),
                  days_from_civil(c.want.year, c.want.month, c.want.day))
            << c.what;
    }
}

// The built-in calendars give, for every year 1970-2037, the holidays of the
// calculators' four-year tables: each table's entries, gathered by the year
// they are observed in, over tables starting every year 1970-2034.
TEST(BuiltinCalendars, EqualTheFourYearTables) {
    struct Which {
        CalendarId id;
        int per_year;
        std::int16_t (*build)(std::int16_t, HolidayTable&);
    } const calendars[] = {
        {CalendarId::FEDERAL, FEDERAL_HOLIDAYS_PER_YEAR, build_federal_holidays},
        {CalendarId::CALIFORNIA, CALIFORNIA_HOLIDAYS_PER_YEAR, build_california_holidays},
    };
    using Entry = std::pair<Days, std::string>;
    for (const Which& w : calendars) {
        std::vector<Entry> tables;
        auto table = std::make_unique<HolidayTable>();
        for (int first = 1970; first <= LAST_FIRST_YEAR; ++first) {
            *table = HolidayTable{};
            w.build(static_cast<std::int16_t>(first), *table);
            for (int slot = 0; slot < TABLE_YEARS * w.per_year; ++slot)
                tables.emplace_back(static_cast<Days>(table->times[slot] / SECONDS_PER_DAY), table->names[slot]);
        }
        std::sort(tables.begin(), tables.end());
        tables.erase(std::unique(tables.begin(), tables.end()), tables.end());

        const CalendarRules cal = builtin_calendar(w.id);
        for (int year = 1970; year <= 2037; ++year) {
            std::vector<Entry> want;
            for (const Entry& e : tables)
                if (civil_from_days(e.first).year == year) want.push_back(e);
            std::vector<ObservedHoliday> observed;
            observed_holidays(cal, year, observed);
            std::vector<Entry> got;
            for (const ObservedHoliday& h : observed) got.emplace_back(h.day, std::string(h.name));
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, want) << cal.name << " " << year;
        }
    }
}

// observed_holidays keeps to the calendar's years: nothing from a rule of a
// year outside them, nothing observed on a day outside them.
TEST(ObservedHolidays, StayInsideTheCalendarsYears) {
    CalendarRules cal = builtin_calendar(CalendarId::CALIFORNIA);
    cal.first_year = 2022;  // New Years 2022, a Saturday, is observed on Friday, December 31, 2021
    cal.last_year = 2027;   // New Years 2028 is a Saturday too: observed on December 31, 2027
    std::vector<ObservedHoliday> got;
    observed_holidays(cal, 2022, got);
    ASSERT_FALSE(got.empty());
    EXPECT_GE(got.front().day, days_from_civil(2022, 1, 1));
    EXPECT_NE(got.front().name, "New Years");
    got.clear();
    observed_holidays(cal, 2027, got);
    ASSERT_FALSE(got.empty());
    EXPECT_LT(got.back().day, days_from_civil(2027, 12, 31));  // New Years 2028 lies beyond last_year
    got.clear();
    cal.last_year = 2028;
    observed_holidays(cal, 2027, got);
    EXPECT_EQ(got.back().day, days_from_civil(2027, 12, 31));
    EXPECT_EQ(got.back().name, "New Years");
}

// ---------------------------------------------------------------- every rule kind in the tables

// A calendar with Good Friday (Easter - 2) and Boxing Day from 2000: the
// calculators' tables hold what the rule evaluator gives, slot by slot
// (a rule with no day that year holds no holiday); we used to fill them
// by a second evaluator that knew only fixed dates and nth weekdays, and
// got Good Friday 1990 as 1989-12-31 and a Boxing Day in 1990.
TEST(HolidayTables, HoldWhatTheEvaluatorGives) {
    CalendarRules cal;
    cal.name = "test";
    HolidayRule good_friday;
    good_friday.name = "Good Friday";
    good_friday.kind = RuleKind::EASTER;
    good_friday.offset = -2;
    HolidayRule boxing_day;
    boxing_day.name = "Boxing Day";
    boxing_day.month = 12;
    boxing_day.day = 26;
    boxing_day.observe = Observe::NEXT;
    boxing_day.from = 2000;
    calendar_add_rule(cal, good_friday);
    calendar_add_rule(cal, boxing_day);
    auto table = std::make_unique<HolidayTable>();
    for (int first : {1990, 1998, 2021}) {
        fill_holiday_table(cal, static_cast<std::int16_t>(first), *table);
        for (int k = 0; k < TABLE_YEARS; ++k) {
            std::vector<RuleHoliday> want;
            rule_year_holidays(cal, first + k, want);
            for (int j = 0; j < 2; ++j) {
                const int slot = k * 2 + j;
                CalTime expected = NO_HOLIDAY_TIME;
                for (const RuleHoliday& h : want)
                    if (h.rule == j) expected = h.day * SECONDS_PER_DAY;
                EXPECT_EQ(table->times[slot], expected) << first + k << " slot " << slot;
                EXPECT_STREQ(table->names[slot], j == 0 ? "Good Friday" : "Boxing Day");
            }
        }
    }
    fill_holiday_table(cal, 1990, *table);
    EXPECT_EQ(table->times[0], days_from_civil(1990, 4, 13) * SECONDS_PER_DAY);
    EXPECT_EQ(table->times[1], NO_HOLIDAY_TIME);  // no Boxing Day before 2000
    fill_holiday_table(cal, 2021, *table);
    EXPECT_EQ(table->times[1], days_from_civil(2021, 12, 27) * SECONDS_PER_DAY);  // a Sunday: Monday
}

// ---------------------------------------------------------------- the calendar value

// A copy of a calendar read from text keeps its names when the original
// goes, and is the same calendar; any difference in a rule makes another.
TEST(CalendarValue, CopiesOwnTheirNames) {
    auto original = std::make_unique<CalendarRules>();
    original->name = "office";
    for (int i = 0; i < 40; ++i) {  // enough to move the rules' storage as it grows
        std::string name = "Holiday number " + std::to_string(i) + " of the office";
        HolidayRule rule;
        rule.name = name;
        rule.month = static_cast<std::int8_t>(1 + i % 12);
        rule.day = static_cast<std::int8_t>(1 + i);
        calendar_add_rule(*original, rule);
    }
    original->removals = {{days_from_civil(2026, 5, 1), "Holiday number 4 of the office"}};
    const CalendarRules copy = *original;
    CalendarRules assigned;
    assigned = *original;
    EXPECT_EQ(copy.removals, original->removals);  // we used to lose them in a copy
    EXPECT_EQ(assigned.removals, original->removals);
    EXPECT_TRUE(same_calendar(copy, *original));
    original.reset();
    for (const CalendarRules* cal : {&copy, static_cast<const CalendarRules*>(&assigned)})
        for (std::size_t i = 0; i < cal->rules.size(); ++i)
            EXPECT_EQ(cal->rules[i].name, "Holiday number " + std::to_string(i) + " of the office");
    CalendarRules other = copy;
    EXPECT_TRUE(same_calendar(other, copy));
    other.rules[7].observe = Observe::NEXT;
    EXPECT_FALSE(same_calendar(other, copy));
    other = copy;
    other.weekend = 0;
    EXPECT_FALSE(same_calendar(other, copy));
    const CalendarRules& fed = builtin_calendar(CalendarId::FEDERAL);
    const CalendarRules fed_copy = fed;
    EXPECT_TRUE(same_calendar(fed, fed_copy));
    EXPECT_EQ(fed_copy.rules[0].name, "New Years");
}

// What rule_may_reach_year_before/after say of a rule holds for every year
// and weekend: a rule whose observed day ever falls in the year before (or
// after) its own is said to reach it.  And the test is tight where it
// matters to the lookup: fixed dates that stay where they fall never do.
TEST(RuleReach, NeverMissesAYearAcross) {
    std::vector<HolidayRule> rules;
    for (Observe observe : {Observe::NONE, Observe::NEAREST, Observe::NEXT, Observe::PREVIOUS}) {
        for (const auto& [month, day] : {std::pair{1, 1}, {1, 2}, {1, 4}, {1, 7}, {12, 25}, {12, 28}, {12, 31}}) {
            HolidayRule r;
            r.month = static_cast<std::int8_t>(month);
            r.day = static_cast<std::int8_t>(day);
            r.observe = observe;
            rules.push_back(r);
        }
        for (int nth : {1, -1}) {
            HolidayRule r = nth_rule(nth == 1 ? 1 : 12, 0, nth);
            r.observe = observe;
            rules.push_back(r);
        }
        for (int offset : {-100, 0, 180}) {
            HolidayRule r;
            r.kind = RuleKind::EASTER;
            r.offset = static_cast<std::int16_t>(offset);
            r.observe = observe;
            rules.push_back(r);
        }
    }
    for (WeekdayMask weekend : {SATURDAY_SUNDAY, FRIDAY_SATURDAY, SUNDAY_ONLY, WeekdayMask{0b0111111}}) {
        for (const HolidayRule& rule : rules) {
            const bool before = rule_may_reach_year_before(rule), after = rule_may_reach_year_after(rule);
            for (int year = 1990; year <= 2030; ++year) {
                Days raw = 0;
                if (!rule_day(rule, year, raw)) continue;
                const int observed_year = civil_from_days(observed_day(raw, rule.observe, weekend)).year;
                if (observed_year < year) {
                    EXPECT_TRUE(before) << int(rule.month) << "/" << int(rule.day);
                }
                if (observed_year > year) {
                    EXPECT_TRUE(after) << int(rule.month) << "/" << int(rule.day);
                }
            }
        }
    }
    HolidayRule christmas;
    christmas.month = 12;
    christmas.day = 25;
    EXPECT_FALSE(rule_may_reach_year_after(christmas));
    christmas.observe = Observe::NEAREST;
    EXPECT_FALSE(rule_may_reach_year_after(christmas));
    HolidayRule new_year;
    new_year.month = 1;
    new_year.day = 1;
    EXPECT_FALSE(rule_may_reach_year_before(new_year));
    new_year.observe = Observe::NEAREST;
    EXPECT_TRUE(rule_may_reach_year_before(new_year));
}

// ---------------------------------------------------------------- substitutes, runs, removals

HolidayRule fixed_rule(const char* name, int month, int day, Observe observe = Observe::NONE) {
    HolidayRule r;
    r.name = name;
    r.month = static_cast<std::int8_t>(month);
    r.day = static_cast<std::int8_t>(day);
    r.observe = observe;
    return r;
}

// The days of `cal` observed in `year` as "MM-DD name" strings, by day.
std::vector<std::string> year_listing(const CalendarRules& cal, int year) {
    std::vector<ObservedHoliday> got;
    observed_holidays(cal, year, got);
    std::vector<std::string> out;
    for (const ObservedHoliday& h : got) {
        const CivilDate d = civil_from_days(h.day);
        char text[80];
        std::snprintf(text, sizeof text, "%02d-%02d %.*s", d.month, d.day, static_cast<int>(h.name.size()),
                      h.name.data());
        out.emplace_back(text);
    }
    return out;
}

CalendarRules substitutes() {
    CalendarRules cal;
    cal.name = "bank";
    calendar_add_rule(cal, fixed_rule("New Year", 1, 1, Observe::NEXT_FREE));
    calendar_add_rule(cal, fixed_rule("Christmas", 12, 25, Observe::NEXT_FREE));
    calendar_add_rule(cal, fixed_rule("Boxing Day", 12, 26, Observe::NEXT_FREE));
    return cal;
}

// Christmas and Boxing Day on a weekend take the next free days in the
// order of the rules; a holiday on a working day keeps its day first.
TEST(Substitutes, TakeTheNextFreeDaysInTurn) {
    const CalendarRules cal = substitutes();
    struct Case {
        int year;
        std::vector<std::string> want;
    } const cases[] = {
        // Saturday and Sunday: Monday and Tuesday.
        {2021, {"01-01 New Year", "12-27 Christmas", "12-28 Boxing Day"}},
        // Sunday and Monday: Boxing Day keeps Monday, Christmas goes to Tuesday.
        {2022, {"01-03 New Year", "12-26 Boxing Day", "12-27 Christmas"}},
        // Friday and Saturday: Boxing Day to Monday.
        {2020, {"01-01 New Year", "12-25 Christmas", "12-28 Boxing Day"}},
        // New Year on a Sunday: Monday.
        {2017, {"01-02 New Year", "12-25 Christmas", "12-26 Boxing Day"}},
    };
    for (const Case& c : cases) EXPECT_EQ(year_listing(cal, c.year), c.want) << c.year;
}

// A substitute is not offered a day that another year's holidays hold:
// December 31 on a Saturday moves to Monday, January 2, and the New Year of
// the Sunday after to Tuesday (the substitutes of the year before come first).
TEST(Substitutes, AcrossTheYearsEnd) {
    CalendarRules cal = substitutes();
    calendar_add_rule(cal, fixed_rule("Eve", 12, 31, Observe::NEXT_FREE));
    EXPECT_EQ(year_listing(cal, 2023),
              (std::vector<std::string>{"01-02 Eve", "01-03 New Year", "12-25 Christmas", "12-26 Boxing Day"}));
    std::vector<RuleHoliday> given;
    rule_year_holidays(cal, 2022, given);  // the rules of 2022: Eve is observed in 2023
    EXPECT_EQ(given.back().day, days_from_civil(2023, 1, 2));
}

// Observing by weekend day: never on a Saturday, a Sunday to Monday; a
// named day that is no weekend day of the calendar never applies.
TEST(ObserveByDay, SaturdayKeptSundayMoved) {
    HolidayRule rule = fixed_rule("Independence", 7, 4);
    rule.observe = Observe::BY_DAY;
    rule.by_weekday[wd::SATURDAY] = Observe::NONE;
    rule.by_weekday[wd::SUNDAY] = Observe::NEXT;
    rule.by_weekday[wd::FRIDAY] = Observe::PREVIOUS;
    CalendarRules cal;
    calendar_add_rule(cal, rule);
    EXPECT_EQ(year_listing(cal, 2020), std::vector<std::string>{"07-04 Independence"});  // a Saturday
    EXPECT_EQ(year_listing(cal, 2021), std::vector<std::string>{"07-05 Independence"});  // a Sunday
    EXPECT_EQ(year_listing(cal, 2025), std::vector<std::string>{"07-04 Independence"});  // a Friday: no weekend day
    cal.weekend = 0b1100000;  // Friday and Saturday off: Friday now applies, Sunday does not
    EXPECT_EQ(year_listing(cal, 2025), std::vector<std::string>{"07-03 Independence"});
    EXPECT_EQ(year_listing(cal, 2021), std::vector<std::string>{"07-04 Independence"});
}

// A run of days from its date, on weekends too; a removal takes out a day
// of it, every holiday of a day, or one of them by name; a day freed so is
// not offered to a substitute.
TEST(RunsAndRemovals, DaysOffAndDaysTakenBack) {
    CalendarRules cal;
    HolidayRule shutdown = fixed_rule("Shutdown", 12, 24);
    shutdown.days = 8;
    calendar_add_rule(cal, shutdown);
    calendar_add_rule(cal, fixed_rule("Boxing Day", 12, 26));
    calendar_add_rule(cal, fixed_rule("Christmas", 12, 25, Observe::NEXT_FREE));
    // 2022: every day from the 24th to the 31st is the shutdown's; Christmas
    // 2021, a Saturday, found its free day past the shutdown of 2021, on
    // Monday, January 3 (Christmas 2022 finds its own in 2023).
    EXPECT_EQ(year_listing(cal, 2022),
              (std::vector<std::string>{"01-03 Christmas", "12-24 Shutdown", "12-25 Shutdown", "12-26 Shutdown",
                                        "12-26 Boxing Day", "12-27 Shutdown", "12-28 Shutdown", "12-29 Shutdown",
                                        "12-30 Shutdown", "12-31 Shutdown"}));
    cal.removals = {{days_from_civil(2022, 12, 26), "Boxing Day"}, {days_from_civil(2022, 12, 30), ""}};
    const std::vector<std::string> after = year_listing(cal, 2022);
    EXPECT_EQ(std::count(after.begin(), after.end(), "12-26 Shutdown"), 1);
    EXPECT_EQ(std::count(after.begin(), after.end(), "12-26 Boxing Day"), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), "12-30 Shutdown"), 0);
    // Without the shutdown: Christmas 2022 (a Sunday) goes to Tuesday the
    // 27th past Boxing Day; Boxing Day taken out does not give it Monday.
    cal.rules.erase(cal.rules.begin());
    cal.names.erase(cal.names.begin());
    cal.removals = {{days_from_civil(2022, 12, 26), ""}};
    EXPECT_EQ(year_listing(cal, 2022), std::vector<std::string>{"12-27 Christmas"});
}

// An ad hoc day off lies over the calendar: on the day a substitute would
// take it still goes there (Christmas 2021, a Saturday, to Monday the 27th
// beside the office's closing), and no removal of the day takes it out.
TEST(ExtraDays, NeitherMoveSubstitutesNorAreRemoved) {
    CalendarRules cal = substitutes();
    calendar_add_extra_day(cal, days_from_civil(2021, 12, 27), "Office closed");
    calendar_add_extra_day(cal, days_from_civil(2021, 12, 31), "Office closed");
    cal.removals = {{days_from_civil(2021, 12, 27), "Office closed"}, {days_from_civil(2021, 12, 31), ""}};
    EXPECT_EQ(year_listing(cal, 2021),
              (std::vector<std::string>{"01-01 New Year", "12-27 Christmas", "12-27 Office closed", "12-28 Boxing Day",
                                        "12-31 Office closed"}));
    // The same days as the file's own one-day holidays: Christmas makes way,
    // and the removals take them out.
    CalendarRules own = substitutes();
    for (const Days day : {days_from_civil(2021, 12, 27), days_from_civil(2021, 12, 31)}) {
        HolidayRule rule;
        rule.name = "Office closed";
        rule.kind = RuleKind::ONE_DAY;
        rule.year = rule.from = rule.to = 2021;
        rule.month = 12;
        rule.day = static_cast<std::int8_t>(civil_from_days(day).day);
        calendar_add_rule(own, rule);
    }
    own.removals = cal.removals;
    EXPECT_EQ(year_listing(own, 2021),
              (std::vector<std::string>{"01-01 New Year", "12-28 Christmas", "12-29 Boxing Day"}));
}

// The holidays of a span of days are those of its years, cut to the span:
// across the years' ends, with holidays observed in the year before theirs.
TEST(ObservedHolidays, OfASpanAreThoseOfItsYears) {
    CalendarRules cal = substitutes();
    calendar_add_rule(cal, fixed_rule("Eve", 12, 31, Observe::NEXT_FREE));
    const CalendarRules ca = builtin_calendar(CalendarId::CALIFORNIA);
    for (const CalendarRules* c : {static_cast<const CalendarRules*>(&cal), &ca}) {
        std::vector<ObservedHoliday> years;
        for (int y = 2019; y <= 2024; ++y) observed_holidays(*c, y, years);
        const struct {
            Days first, last;
        } spans[] = {{days_from_civil(2019, 1, 1), days_from_civil(2024, 12, 31)},
                     {days_from_civil(2021, 12, 31), days_from_civil(2023, 1, 3)},
                     {days_from_civil(2022, 12, 31), days_from_civil(2022, 12, 31)}};
        for (const auto& span : spans) {
            std::vector<ObservedHoliday> got, want;
            observed_holidays_between(*c, span.first, span.last, got);
            for (const ObservedHoliday& h : years)
                if (h.day >= span.first && h.day <= span.last) want.push_back(h);
            ASSERT_EQ(got.size(), want.size()) << c->name << " " << span.first;
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].day, want[i].day);
                EXPECT_EQ(got[i].rule, want[i].rule);
                EXPECT_EQ(got[i].own, want[i].own);
            }
        }
    }
}

// ---------------------------------------------------------------- two years on

// A run of days from late in a year can last into the year after the
// next, and so can a substitute day that finds no free day for a year; no
// day of a rule lies further back than the year before or further on.
TEST(RuleReach, TwoYearsOnAndNoFurther) {
    // December 31, 2025 + 1, a run of 366 days: 2026-01-01 .. 2027-01-01.
    CalendarRules run;
    HolidayRule closed = fixed_rule("Closed", 12, 31);
    closed.offset = 1;
    closed.days = 366;
    closed.from = closed.to = 2025;
    calendar_add_rule(run, closed);
    EXPECT_TRUE(rule_may_reach_two_years_after(closed));
    EXPECT_EQ(year_listing(run, 2027), std::vector<std::string>{"01-01 Closed"});
    std::vector<ObservedHoliday> span;
    observed_holidays_between(run, days_from_civil(2026, 12, 31), days_from_civil(2027, 1, 2), span);
    ASSERT_EQ(span.size(), 2u);
    EXPECT_EQ(span.back().day, days_from_civil(2027, 1, 1));
    EXPECT_EQ(span.back().own, days_from_civil(2027, 1, 1));

    // 2025-12-31 + 180, 366 days: 2026-06-29 .. 2027-06-29.
    CalendarRules one;
    HolidayRule date = fixed_rule("Closed", 12, 31);
    date.kind = RuleKind::ONE_DAY;
    date.year = date.from = date.to = 2025;
    date.offset = 180;
    date.days = 366;
    calendar_add_rule(one, date);
    std::vector<ObservedHoliday> year;
    observed_holidays(one, 2027, year);
    ASSERT_EQ(year.size(), 180u);
    EXPECT_EQ(year.back().day, days_from_civil(2027, 6, 29));

    // A substitute that finds every day of the next year taken: New Year's
    // Eve 2022, a Saturday, to Monday, January 1, 2024.
    CalendarRules full;
    calendar_add_rule(full, fixed_rule("Eve", 12, 31, Observe::NEXT_FREE));
    HolidayRule year_2023 = fixed_rule("Closed", 1, 1);
    year_2023.days = 365;
    year_2023.from = year_2023.to = 2023;
    calendar_add_rule(full, year_2023);
    EXPECT_TRUE(rule_may_reach_two_years_after(full.rules[0]));
    EXPECT_EQ(year_listing(full, 2024), (std::vector<std::string>{"01-01 Eve", "01-02 Eve", "12-31 Eve"}));

    // Rules that stay within the year after, and the farthest a rule can go:
    // December 31 + 180, a run of 366 days, or a substitute 366 days on.
    HolidayRule mid_december = fixed_rule("Mid-December", 12, 20, Observe::NEXT_FREE);
    EXPECT_FALSE(rule_may_reach_two_years_after(mid_december));
    HolidayRule late = fixed_rule("Late", 6, 30);
    late.days = 366;
    EXPECT_FALSE(rule_may_reach_two_years_after(late));
    for (const int days : {1, 366}) {
        HolidayRule farthest = fixed_rule("Far", 12, 31, days == 1 ? Observe::NEXT_FREE : Observe::NONE);
        farthest.offset = RULE_MAX_OFFSET;
        farthest.days = static_cast<std::int16_t>(days);
        EXPECT_TRUE(rule_may_reach_two_years_after(farthest));
        for (int year = 1996; year <= 2004; ++year) {
            Days first = 0;
            ASSERT_TRUE(rule_day(farthest, year, first));
            const Days reach = first + (days - 1) + (days == 1 ? SUBSTITUTE_REACH : 0);
            EXPECT_LT(civil_from_days(reach).year, year + 3) << year;
        }
    }
    HolidayRule earliest = fixed_rule("Early", 1, 1, Observe::PREVIOUS);
    earliest.offset = -RULE_MAX_OFFSET;
    Days first = 0;
    ASSERT_TRUE(rule_day(earliest, 2001, first));
    EXPECT_EQ(civil_from_days(first - 6).year, 2000);
}

// ---------------------------------------------------------------- substitutes, the plain way

// rule_year_holidays as the rule reads, the plain way: every day the rule
// years around `year` give is taken (but what waits for a substitute, and
// extra days), then each substitute of the year before and of the year,
// in rule order, walks day by day to the first that is no weekend day and
// not taken, within SUBSTITUTE_REACH, and takes it.
std::vector<RuleHoliday> plain_rule_year(const CalendarRules& cal, int year) {
    struct Given {
        Days day;
        int rule;
        bool to_place;
        Days own;
    };
    const auto give = [&](int y) {
        std::vector<Given> out;
        if (y < cal.first_year || y > cal.last_year) return out;
        for (std::size_t r = 0; r < cal.rules.size(); ++r) {
            const HolidayRule& rule = cal.rules[r];
            Days first = 0;
            if (!rule_day(rule, y, first)) continue;
            for (Days d = first; d < first + rule.days; ++d) {
                const bool weekend = (cal.weekend >> weekday_of_day(d)) & 1;
                Observe way = weekend ? rule.observe : Observe::NONE;
                if (way == Observe::BY_DAY) way = rule.by_weekday[static_cast<std::size_t>(weekday_of_day(d))];
                if (way == Observe::NEXT_FREE)
                    out.push_back({d, static_cast<int>(r), true, d});
                else
                    out.push_back({observed_day(d, way, cal.weekend), static_cast<int>(r), false, d});
            }
        }
        return out;
    };
    std::vector<Given> before = give(year - 1), given = give(year);
    std::set<Days> taken;
    for (const std::vector<Given>& list : {give(year - 2), before, given, give(year + 1)})
        for (const Given& g : list)
            if (!g.to_place && !cal.rules[static_cast<std::size_t>(g.rule)].extra) taken.insert(g.day);
    for (std::vector<Given>* list : {&before, &given})
        for (Given& g : *list) {
            if (!g.to_place) continue;
            Days day = g.day + 1;
            while (day <= g.day + SUBSTITUTE_REACH && (((cal.weekend >> weekday_of_day(day)) & 1) || taken.count(day)))
                ++day;
            if (day > g.day + SUBSTITUTE_REACH) day = g.day;
            g.day = day;
            taken.insert(day);
        }
    std::vector<RuleHoliday> out;
    if (year < cal.first_year || year > cal.last_year) return out;
    for (const Given& g : given) {
        bool gone = false;
        for (const Removal& r : cal.removals)
            gone |= !cal.rules[static_cast<std::size_t>(g.rule)].extra && r.day == g.day &&
                    (r.name.empty() || r.name == cal.rules[static_cast<std::size_t>(g.rule)].name);
        if (!gone) out.push_back({g.day, g.rule, g.own});
    }
    return out;
}

// Calendars of many substitute days at random (crowded years, short and
// odd weekends, runs, removals, extra days): the evaluator places them as
// the plain way does, with its memo of the rule years around or without,
// over years asked one after another, backwards and at random.
TEST(Substitutes, AsThePlainWayPlacesThem) {
    std::mt19937 rng(20270104);
    const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const Observe ways[] = {Observe::NONE,    Observe::NEXT_FREE, Observe::NEXT_FREE,
                            Observe::NEAREST, Observe::PREVIOUS,  Observe::BY_DAY};
    const WeekdayMask weekends[] = {SATURDAY_SUNDAY, FRIDAY_SATURDAY, SUNDAY_ONLY, WeekdayMask{0b0111111}};
    for (int round = 0; round < 24; ++round) {
        CalendarRules cal;
        cal.weekend = weekends[round % 4];
        cal.first_year = 1998;
        cal.last_year = 2010;
        const int rules = uniform(1, round < 12 ? 12 : 200);
        for (int i = 0; i < rules; ++i) {
            HolidayRule rule = fixed_rule(i % 3 == 0   ? "A"
                                          : i % 3 == 1 ? "B"
                                                       : "C",
                                          uniform(1, 12), uniform(1, 28), ways[uniform(0, 5)]);
            if (rule.observe == Observe::BY_DAY)
                for (Observe& way : rule.by_weekday) way = ways[uniform(0, 4)];
            if (uniform(0, 5) == 0) rule.offset = static_cast<std::int16_t>(uniform(-RULE_MAX_OFFSET, RULE_MAX_OFFSET));
            if (uniform(0, 9) == 0) {
                rule.observe = Observe::NONE;
                rule.days = static_cast<std::int16_t>(uniform(2, round % 5 == 0 ? 366 : 20));
            }
            if (uniform(0, 4) == 0) {
                rule.from = static_cast<std::int16_t>(uniform(1998, 2010));
                rule.to = static_cast<std::int16_t>(uniform(rule.from, 2010));
            }
            calendar_add_rule(cal, rule);
        }
        for (int i = uniform(0, 3); i > 0; --i)
            calendar_add_extra_day(cal, days_from_civil(uniform(1998, 2010), uniform(1, 12), uniform(1, 28)), "X");
        for (int i = uniform(0, 4); i > 0; --i)
            cal.removals.push_back(
                {days_from_civil(uniform(1998, 2010), uniform(1, 12), uniform(1, 28)), i % 2 ? "" : "A"});
        std::sort(cal.removals.begin(), cal.removals.end(),
                  [](const Removal& a, const Removal& b) { return a.day < b.day; });
        std::vector<int> order;
        for (int y = 1997; y <= 2011; ++y) order.push_back(y);
        for (int pass = 0; pass < 3; ++pass) {
            if (pass == 1) std::reverse(order.begin(), order.end());
            if (pass == 2) std::shuffle(order.begin(), order.end(), rng);
            RuleYearMemo memo;
            for (const int year : order) {
                const std::vector<RuleHoliday> want = plain_rule_year(cal, year);
                std::vector<RuleHoliday> alone, remembered;
                rule_year_holidays(cal, year, alone);
                rule_year_holidays(cal, year, remembered, nullptr, &memo);
                for (const std::vector<RuleHoliday>* got : {&alone, &remembered}) {
                    ASSERT_EQ(got->size(), want.size()) << "round " << round << " year " << year;
                    for (std::size_t i = 0; i < want.size(); ++i) {
                        ASSERT_EQ((*got)[i].day, want[i].day) << "round " << round << " year " << year << " #" << i;
                        ASSERT_EQ((*got)[i].rule, want[i].rule) << "round " << round << " year " << year;
                        ASSERT_EQ((*got)[i].own, want[i].own) << "round " << round << " year " << year;
                    }
                }
            }
        }
    }
}

}  // namespace

// calendars_test.cpp - the calendars' rules over every Gregorian year:
// Easter Sunday against an independent list, the nth-weekday rules where a
// month has no such day, where holidays on a weekend are observed (odd
// weekends included), and the built-in calendars against the calculators'
// four-year tables for every year they cover.
#include "builtin_calendars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "holidays.h"

namespace {

struct Ymd {
    int year, month, day;
};

// Western Easter Sunday, computed once by another implementation of the
// computus (python3's dateutil.easter) for a spread of years: the earliest
// (March 22) and latest (April 25) dates, century years and the range's ends.
constexpr Ymd EASTERS[] = {
    {1583, 4, 10}, {1584, 4, 1},  {1600, 4, 2},  {1666, 4, 25}, {1700, 4, 11}, {1730, 4, 9},
    {1761, 3, 22}, {1814, 4, 10}, {1818, 3, 22}, {1886, 4, 25}, {1900, 4, 15}, {1943, 4, 25},
    {1954, 4, 18}, {1961, 4, 2},  {1970, 3, 29}, {1981, 4, 19}, {2000, 4, 23}, {2008, 3, 23},
    {2011, 4, 24}, {2019, 4, 21}, {2024, 3, 31}, {2025, 4, 20}, {2038, 4, 25}, {2049, 4, 18},
    {2076, 4, 19}, {2100, 3, 28}, {2247, 3, 28}, {2262, 4, 6},  {2285, 3, 22}, {2400, 4, 16},
    {2424, 4, 21}, {3000, 4, 13}, {3025, 4, 10}, {3508, 4, 12}, {3554, 4, 11}, {3871, 4, 23},
    {4200, 4, 20}, {4372, 4, 9},  {4435, 4, 1},  {4701, 3, 31}, {4900, 4, 25}, {5000, 3, 30},
    {6000, 4, 23}, {7777, 4, 6},  {7956, 4, 8},  {8000, 4, 2},  {8114, 4, 1},  {8512, 4, 17},
    {8977, 4, 6},  {9166, 4, 24}, {9332, 4, 13}, {9402, 3, 28}, {9528, 4, 15}, {9834, 4, 20},
    {9869, 3, 28}, {9920, 3, 28}, {9948, 4, 18}, {9979, 4, 8},  {9998, 4, 5},  {9999, 3, 28},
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
        {"New Years on Saturday, nearest: December 31", {2022, 1, 1}, Observe::NEAREST, SATURDAY_SUNDAY,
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

        const Calendar cal = builtin_calendar(w.id);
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
    Calendar cal = builtin_calendar(CalendarId::CALIFORNIA);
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

}  // namespace

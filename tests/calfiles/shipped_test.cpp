// The shipped calendar files as the build lays them out: fed, ca and none,
// written by daycalc, give the days off of their built-in calendars in every
// year; us gives the observed federal holidays listed by hand below.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "calendar_file.h"
#include "test_files.h"
#include "workdays.h"

namespace {

std::string shipped_path(const std::string& name) { return std::string(BUILD_CALENDARS_DIR) + "/" + name + ".toml"; }

Calendar shipped(const std::string& name) {
    Calendar cal;
    std::string error;
    EXPECT_TRUE(load_calendar_file(shipped_path(name), cal, error)) << error;
    return cal;
}

// The holidays observed in a year, as (day, name).
std::vector<std::pair<Days, std::string>> observed(const Calendar& cal, int year) {
    std::vector<ObservedHoliday> list;
    observed_holidays(cal, year, list);
    std::vector<std::pair<Days, std::string>> out;
    for (const ObservedHoliday& h : list) out.emplace_back(h.day, std::string(h.name));
    return out;
}

// Every built-in calendar has its file (DAYCOUNT_BUILTIN_CALENDARS in
// daycalc/CMakeLists.txt names them for the build), with the same weekend,
// the same years, and the same holidays on the same days under the same
// names in every year: so every day is the same kind of day.
TEST(ShippedCalendars, EachFileEqualsItsBuiltIn) {
    for (int i = 0; i < CALENDAR_COUNT; ++i) {
        const CalendarId id = static_cast<CalendarId>(i);
        const std::string name = CALENDARS[static_cast<int>(id)].name;
        SCOPED_TRACE(name);
        // Written by daycalc, saying so.
        EXPECT_EQ(read_file(shipped_path(name))
                      .rfind("# Written by `daycalc calendars --show " + name + "`.\n# The rules of daycalc's built-in",
                             0),
                  0u);
        const Calendar file = shipped(name);
        const Calendar builtin = builtin_calendar(id);
        EXPECT_EQ(file.name, builtin.name);
        EXPECT_EQ(file.description, builtin.description);
        EXPECT_EQ(file.weekend, builtin.weekend);
        EXPECT_EQ(file.first_year, builtin.first_year);
        EXPECT_EQ(file.last_year, builtin.last_year);
        for (int year = RULE_FIRST_YEAR; year <= RULE_LAST_YEAR; ++year)
            ASSERT_EQ(observed(file, year), observed(builtin, year)) << "year " << year;
    }
}

// The same, day by day through the day count, over the years where the rules
// of fed and ca move holidays the most (a weekend before and after every
// fixed date, at both ends of the range and in the calculators' years).
TEST(ShippedCalendars, DayKindsMatchTheBuiltIns) {
    for (const auto& [name, id] : {std::pair{"fed", CalendarId::FEDERAL}, std::pair{"ca", CalendarId::CALIFORNIA}}) {
        SCOPED_TRACE(name);
        const Calendar file = shipped(name);
        const Calendar builtin = builtin_calendar(id);
        WorkdayIndex from_file(file), built_in(builtin);
        for (const auto& [first, last] : {std::pair{1583, 1590}, std::pair{2020, 2029}, std::pair{9992, 9999}}) {
            for (Days d = days_from_civil(first, 1, 1); d <= days_from_civil(last, 12, 31); ++d) {
                const DayCheck a = check_day(from_file, d), b = check_day(built_in, d);
                ASSERT_EQ(a.status, b.status) << d;
                ASSERT_EQ(a.kind, b.kind) << d;
                ASSERT_EQ(a.holidays, b.holidays) << d;
            }
        }
    }
}

// ------------------------------------------------------------ us

struct Listing {
    int year;
    std::vector<std::pair<const char*, const char*>> holidays;  // observed date, name
};

// Written out from the rules: a Saturday holiday is taken on the Friday
// before, a Sunday one on the Monday after.
const Listing US_LISTINGS[] = {
    {1975,
     {{"1975-01-01", "New Year's Day"},  // no Martin Luther King, Jr. Day before 1986
      {"1975-02-17", "Washington's Birthday"},
      {"1975-05-26", "Memorial Day"},
      {"1975-07-04", "Independence Day"},
      {"1975-09-01", "Labor Day"},
      {"1975-10-13", "Columbus Day"},
      {"1975-10-27", "Veterans Day"},  // the fourth Monday of October until 1977
      {"1975-11-27", "Thanksgiving Day"},
      {"1975-12-25", "Christmas Day"}}},
    {1986,
     {{"1986-01-01", "New Year's Day"},
      {"1986-01-20", "Birthday of Martin Luther King, Jr."},
      {"1986-02-17", "Washington's Birthday"},
      {"1986-05-26", "Memorial Day"},
      {"1986-07-04", "Independence Day"},
      {"1986-09-01", "Labor Day"},
      {"1986-10-13", "Columbus Day"},
      {"1986-11-11", "Veterans Day"},
      {"1986-11-27", "Thanksgiving Day"},
      {"1986-12-25", "Christmas Day"}}},
    {2021,
     {{"2021-01-01", "New Year's Day"},
      {"2021-01-18", "Birthday of Martin Luther King, Jr."},
      {"2021-02-15", "Washington's Birthday"},
      {"2021-05-31", "Memorial Day"},
      {"2021-06-18", "Juneteenth National Independence Day"},  // its first year; June 19 a Saturday
      {"2021-07-05", "Independence Day"},
      {"2021-09-06", "Labor Day"},
      {"2021-10-11", "Columbus Day"},
      {"2021-11-11", "Veterans Day"},
      {"2021-11-25", "Thanksgiving Day"},
      {"2021-12-24", "Christmas Day"},
      {"2021-12-31", "New Year's Day"}}},  // 2022's, on a Saturday
    {2022,
     {{"2022-01-17", "Birthday of Martin Luther King, Jr."},  // New Year's Day taken in 2021
      {"2022-02-21", "Washington's Birthday"},
      {"2022-05-30", "Memorial Day"},
      {"2022-06-20", "Juneteenth National Independence Day"},
      {"2022-07-04", "Independence Day"},
      {"2022-09-05", "Labor Day"},
      {"2022-10-10", "Columbus Day"},
      {"2022-11-11", "Veterans Day"},
      {"2022-11-24", "Thanksgiving Day"},
      {"2022-12-26", "Christmas Day"}}},
    {2027,
     {{"2027-01-01", "New Year's Day"},
      {"2027-01-18", "Birthday of Martin Luther King, Jr."},
      {"2027-02-15", "Washington's Birthday"},
      {"2027-05-31", "Memorial Day"},
      {"2027-06-18", "Juneteenth National Independence Day"},
      {"2027-07-05", "Independence Day"},
      {"2027-09-06", "Labor Day"},
      {"2027-10-11", "Columbus Day"},
      {"2027-11-11", "Veterans Day"},
      {"2027-11-25", "Thanksgiving Day"},
      {"2027-12-24", "Christmas Day"},
      {"2027-12-31", "New Year's Day"}}},
};

Days parse_day(const char* iso) {  // YYYY-MM-DD
    const std::string s = iso;
    return days_from_civil(std::stoi(s.substr(0, 4)), std::stoi(s.substr(5, 2)), std::stoi(s.substr(8, 2)));
}

TEST(ShippedUs, ObservedDatesOfWholeYears) {
    const Calendar us = shipped("us");
    for (const Listing& listing : US_LISTINGS) {
        SCOPED_TRACE(listing.year);
        std::vector<std::pair<Days, std::string>> want;
        for (const auto& [date, name] : listing.holidays) want.emplace_back(parse_day(date), name);
        EXPECT_EQ(observed(us, listing.year), want);
    }
}

// Veterans Day moves from October back to November 11 in 1978.
TEST(ShippedUs, VeteransDayMovesBackIn1978) {
    const Calendar us = shipped("us");
    const std::pair<int, const char*> cases[] = {
        {1971, "1971-10-25"},
        {1977, "1977-10-24"},
        {1978, "1978-11-10"},  // November 11 a Saturday
        {1979, "1979-11-12"},  // a Sunday
    };
    for (const auto& [year, date] : cases) {
        std::vector<Days> days;
        for (const auto& [day, name] : observed(us, year))
            if (name == "Veterans Day") days.push_back(day);
        EXPECT_EQ(days, std::vector<Days>{parse_day(date)}) << year;
    }
}

TEST(ShippedUs, CoversFrom1971) {
    const Calendar us = shipped("us");
    EXPECT_EQ(us.first_year, 1971);
    EXPECT_EQ(us.last_year, 9999);
    WorkdayIndex index(us);
    EXPECT_EQ(check_day(index, days_from_civil(1970, 12, 31)).status, CountStatus::START_OUTSIDE);
    EXPECT_EQ(check_day(index, days_from_civil(1971, 1, 1)).kind, DayKind::HOLIDAY);
    EXPECT_EQ(add_working_days(index, days_from_civil(1971, 1, 4), -1).status, CountStatus::RESULT_OUTSIDE);
}

// Christmas 2027 is a Saturday: us takes Friday the 24th off, fed does not.
TEST(ShippedUs, CountsAroundChristmas2027) {
    const Calendar us = shipped("us");
    const Calendar fed = builtin_calendar(CalendarId::FEDERAL);
    WorkdayIndex us_index(us), fed_index(fed);
    const Days start = days_from_civil(2027, 12, 20);
    EXPECT_EQ(add_working_days(us_index, start, 5).day, days_from_civil(2027, 12, 28));
    EXPECT_EQ(add_working_days(fed_index, start, 5).day, days_from_civil(2027, 12, 27));
    const DayCheck eve = check_day(us_index, days_from_civil(2027, 12, 24));
    EXPECT_EQ(eve.kind, DayKind::HOLIDAY);
    EXPECT_EQ(eve.holidays, "Christmas Day");
}

}  // namespace

// The shipped calendar files as the build lays them out: fed, ca and none,
// written by daycalc, give the days off of their built-in calendars in every
// year; us gives the observed federal holidays listed by hand below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "calendar_file.h"
#include "shipped_tables.h"
#include "test_files.h"
#include "workdays.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calendars;

namespace {

std::string shipped_path(const std::string& name) { return std::string(BUILD_CALENDARS_DIR) + "/" + name + ".toml"; }

CalendarRules shipped(const std::string& name) {
    CalendarRules cal;
    std::string error;
    EXPECT_TRUE(load_calendar_file(shipped_path(name), cal, error)) << error;
    return cal;
}

// The holidays observed in a year, as (day, name).
std::vector<std::pair<Days, std::string>> observed(const CalendarRules& cal, int year) {
    std::vector<ObservedHoliday> list;
    observed_holidays(cal, year, list);
    std::vector<std::pair<Days, std::string>> out;
    for (const ObservedHoliday& h : list) out.emplace_back(h.day, std::string(h.name));
    return out;
}

// Each hand-written shipped file is compiled in as the reader reads it: its
// exact text gives the same calendar unread, with the file as its origin;
// the same file edited by a byte is read again.
TEST(ShippedCalendars, CompiledInAsTheReaderReadsThem) {
    TempDir dir("shipped-tables");
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SHIPPED_CALENDARS_DIR)) {
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        ++files;
        const std::string text = read_file(path);
        const auto known = std::find_if(SHIPPED_CALENDAR_FILES.begin(), SHIPPED_CALENDAR_FILES.end(),
                                        [&](const KnownCalendarFile& k) { return k.text == text; });
        ASSERT_NE(known, SHIPPED_CALENDAR_FILES.end());
        CalendarRules read, found;
        std::string error;
        ASSERT_TRUE(parse_calendar_file(text, path, read, error)) << error;
        EXPECT_TRUE(same_calendar(known->calendar(), read));
        ASSERT_TRUE(load_calendar_file(path, found, error, nullptr, SHIPPED_CALENDAR_FILES)) << error;
        EXPECT_TRUE(same_calendar(found, read));
        EXPECT_EQ(found.origin, path);
        const std::string edited = dir.file(entry.path().filename().string());
        std::string changed = text;
        const std::string key = "\ndescription = \"";
        changed.insert(changed.find(key) + key.size(), "Edited: ");
        std::ofstream(edited, std::ios::binary) << changed;
        ASSERT_TRUE(load_calendar_file(edited, found, error, nullptr, SHIPPED_CALENDAR_FILES)) << error;
        EXPECT_EQ(found.description, "Edited: " + read.description);
    }
    EXPECT_EQ(files, SHIPPED_CALENDAR_FILES.size());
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
        EXPECT_EQ(
            read_file(shipped_path(name))
                .rfind("# Written by `daycalc calendars --show " + name + "`.\n# The rules of daycalc's built-in", 0),
            0u);
        const CalendarRules file = shipped(name);
        const CalendarRules builtin = builtin_calendar(id);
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
        const CalendarRules file = shipped(name);
        const CalendarRules builtin = builtin_calendar(id);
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
    const CalendarRules us = shipped("us");
    for (const Listing& listing : US_LISTINGS) {
        SCOPED_TRACE(listing.year);
        std::vector<std::pair<Days, std::string>> want;
        for (const auto& [date, name] : listing.holidays) want.emplace_back(parse_day(date), name);
        EXPECT_EQ(observed(us, listing.year), want);
    }
}

// Veterans Day moves from October back to November 11 in 1978.
TEST(ShippedUs, VeteransDayMovesBackIn1978) {
    const CalendarRules us = shipped("us");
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
    const CalendarRules us = shipped("us");
    EXPECT_EQ(us.first_year, 1971);
    EXPECT_EQ(us.last_year, 9999);
    WorkdayIndex index(us);
    EXPECT_EQ(check_day(index, days_from_civil(1970, 12, 31)).status, CountStatus::START_OUTSIDE);
    EXPECT_EQ(check_day(index, days_from_civil(1971, 1, 1)).kind, DayKind::HOLIDAY);
    EXPECT_EQ(add_working_days(index, days_from_civil(1971, 1, 4), -1).status, CountStatus::RESULT_OUTSIDE);
}

// Christmas 2027 is a Saturday: us takes Friday the 24th off, fed does not.
TEST(ShippedUs, CountsAroundChristmas2027) {
    const CalendarRules us = shipped("us");
    const CalendarRules fed = builtin_calendar(CalendarId::FEDERAL);
    WorkdayIndex us_index(us), fed_index(fed);
    const Days start = days_from_civil(2027, 12, 20);
    EXPECT_EQ(add_working_days(us_index, start, 5).day, days_from_civil(2027, 12, 28));
    EXPECT_EQ(add_working_days(fed_index, start, 5).day, days_from_civil(2027, 12, 27));
    const DayCheck eve = check_day(us_index, days_from_civil(2027, 12, 24));
    EXPECT_EQ(eve.kind, DayKind::HOLIDAY);
    EXPECT_EQ(eve.holidays, "Christmas Day");
}

}  // namespace

// ------------------------------------------------------------ nyse, uk, target against a peer

namespace against_a_peer {

// A peer's listing (tests/calfiles/golden/, made by make_listings.py with
// QuantLib 1.29): every weekday that it calls a holiday, one YYYY-MM-DD a line.
std::vector<Days> golden(const std::string& name) {
    std::vector<Days> days;
    const std::string text = read_file(std::string(GOLDEN_DIR) + "/" + name + ".txt");
    for (std::size_t pos = 0; pos + 10 <= text.size();) {
        const std::size_t end = text.find('\n', pos);
        const std::string line = text.substr(pos, end - pos);
        days.push_back(
            days_from_civil(std::stoi(line.substr(0, 4)), std::stoi(line.substr(5, 2)), std::stoi(line.substr(8, 2))));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return days;
}

std::string date_of(Days d) {
    const CivilDate c = civil_from_days(d);
    char text[40];  // room for any int, as the compiler counts
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

// Where the shipped calendar and the peer differ, each day explained: the
// shipped calendar is right on every one (the sources are in its comments).
struct Difference {
    const char* day;
    bool ours_off;  // the shipped calendar has the day off, the peer not
    const char* why;
};

struct Peer {
    const char* calendar;
    int first_year;
    std::vector<Difference> differences;
};

const Peer PEERS[] = {
    {"nyse", 1990, {{"2025-01-09", true, "closed for the national day of mourning for President Carter"}}},
    {"uk", 1978, {{"1981-07-29", true, "the royal wedding, a bank holiday by proclamation"}}},
    {"target", 1999, {}},
};

// Every weekday of the calendar's years to 2100 is off exactly when the
// peer says so, but for the days listed above.
TEST(ShippedMarkets, EveryWeekdayAsThePeerSaysButTheDaysExplained) {
    for (const Peer& peer : PEERS) {
        SCOPED_TRACE(peer.calendar);
        const CalendarRules cal = shipped(peer.calendar);
        EXPECT_EQ(cal.first_year, peer.first_year);
        std::vector<Days> want = golden(peer.calendar);
        ASSERT_GT(want.size(), 400u);
        for (const Difference& d : peer.differences) {
            const Days day = days_from_civil(std::stoi(std::string(d.day, 4)), std::stoi(std::string(d.day + 5, 2)),
                                             std::stoi(std::string(d.day + 8, 2)));
            if (d.ours_off)
                want.insert(std::upper_bound(want.begin(), want.end(), day), day);
            else
                want.erase(std::find(want.begin(), want.end(), day));
        }
        WorkdayIndex index(cal);
        workday_index_build(index);
        std::vector<Days> got;
        for (Days d = days_from_civil(peer.first_year, 1, 1); d <= days_from_civil(2100, 12, 31); ++d) {
            const int w = weekday_of_day(d);
            if (w != 0 && w != 6 && check_day(index, d).kind == DayKind::HOLIDAY) got.push_back(d);
        }
        std::vector<Days> extra, missing;
        std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
        std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
        for (Days d : extra) ADD_FAILURE() << "off here, not in the listing: " << date_of(d);
        for (Days d : missing) ADD_FAILURE() << "in the listing, not off here: " << date_of(d);
    }
}

// The rules that are easy to get wrong, day by day.
TEST(ShippedMarkets, WorkedDays) {
    struct Case {
        const char* calendar;
        const char* day;
        const char* answer;  // the holidays' names, "weekend" or "working day"
    } const cases[] = {
        // NYSE Rule 7.2: New Year's Day on a Saturday closes no Friday (the
        // year's end); on a Sunday the Monday.
        {"nyse", "2021-12-31", "working day"},
        {"nyse", "2023-01-02", "New Year's Day"},
        {"nyse", "2021-12-24", "Christmas Day"},  // Christmas on a Saturday: the Friday
        {"nyse", "2001-09-13", "Closed after the attacks of September 11"},
        {"nyse", "1997-01-20", "working day"},  // no Martin Luther King, Jr. Day before 1998
        {"nyse", "2021-06-18", "working day"},  // no Juneteenth before 2022
        // England and Wales: substitute days in turn, moved days, one-off days.
        {"uk", "2021-12-27", "Christmas Day"},
        {"uk", "2021-12-28", "Boxing Day"},
        {"uk", "2022-12-27", "Christmas Day"},  // after Boxing Day on Monday
        {"uk", "2012-05-28", "working day"},    // the Spring bank holiday moved to June 4
        {"uk", "2012-06-04", "Spring bank holiday"},
        {"uk", "2022-09-19", "State Funeral of Queen Elizabeth II"},
        // TARGET: no Easter closing in 1999, the millennium's last day closed.
        {"target", "1999-04-02", "working day"},
        {"target", "1999-12-31", "Year 2000 changeover"},
        {"target", "2000-05-01", "Labour Day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.calendar) + " " + c.day);
        const CalendarRules cal = shipped(c.calendar);
        WorkdayIndex index(cal);
        const Days day = days_from_civil(std::stoi(std::string(c.day, 4)), std::stoi(std::string(c.day + 5, 2)),
                                         std::stoi(std::string(c.day + 8, 2)));
        const DayCheck check = check_day(index, day);
        ASSERT_EQ(check.status, CountStatus::OK);
        const std::string got = check.kind == DayKind::WORKING   ? "working day"
                                : check.kind == DayKind::WEEKEND ? "weekend"
                                                                 : check.holidays;
        EXPECT_EQ(got, c.answer);
    }
}

// Written out with --show's writer, each loads back to the same calendar.
TEST(ShippedMarkets, WrittenOutLoadBackTheSame) {
    for (const char* name : {"nyse", "uk", "target", "us"}) {
        SCOPED_TRACE(name);
        const CalendarRules cal = shipped(name);
        std::string text;
        write_calendar_file(cal, "", text);
        CalendarRules back;
        std::string error;
        ASSERT_TRUE(parse_calendar_file(text, "back.toml", back, error)) << error;
        EXPECT_TRUE(same_calendar(back, cal)) << text;
    }
}

}  // namespace against_a_peer

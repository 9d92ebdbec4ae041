// steps_test.cpp - count_days over the wide day count against the
// stepping rule.
//
// The stepping rule (count_days_by_steps) is the reference: every answer
// of the wide count must equal it.  The comparisons run over every start the
// calculator accepts, over the results it can reach before 1970 and in
// 2038, and over counts and flag words it never passes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "count.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calc;

// Test parameters name their calendar (beside CalendarId, where the test
// framework looks for it).
namespace daycount::engine {
void PrintTo(CalendarId cal, std::ostream* os) {
    *os << (cal == CalendarId::NONE ? "none" : cal == CalendarId::FEDERAL ? "federal" : "California");
}
}  // namespace daycount::engine

namespace {

constexpr CountFlags CAL = CF_COUNT_DAYS_OFF, ON_OFF = CF_LAND_ON_DAY_OFF, AFTER = CF_LAND_AFTER;

CalTime midnight(int year, int month, int day) {
    return date_to_caltime(
        DateRec{static_cast<std::int16_t>(year), static_cast<std::int8_t>(day), static_cast<std::int8_t>(month)},
        ClockRec{});
}

std::string show(CalTime t) {
    char text[64];
    const DayParts& p = caltime_parts(t);
    std::snprintf(text, sizeof text, "%d (%04d-%02d-%02d)", t, p.year + 1900, p.month + 1, p.day);
    return text;
}

const char* name_of(CalendarId cal) {
    return cal == CalendarId::NONE ? "none" : cal == CalendarId::FEDERAL ? "federal" : "California";
}

// The calculator's holiday state after its start-up, the table built for
// table_year.
void use_calendar(CalendarId cal, int table_year = 2026) {
    engine_reset();
    put_calendar_in_force(cal, static_cast<std::int16_t>(table_year));
}

// 1 when the count calls day `day` of the calendar a day off.
int count_day_off(CalendarId cal, Days day) { return check_day(count_index(cal), day).kind != DayKind::WORKING; }

// The year of a start, as the calculator's range check takes it.
std::int16_t year_of(CalTime t) { return static_cast<std::int16_t>(caltime_parts(t).year + 1900); }

// One comparison: the index, when it answers, gives the stepping result
// `expected`; within the calculator's reach it must answer.  Returns false
// on a mismatch so that loops can stop after the first few.
bool agrees(CalTime start, std::int16_t count, CountFlags flags, CalTime expected, CalendarId cal) {
    CalTime got = 0;
    const bool answered = count_days_indexed(start, count, flags, got);
    const bool reachable = count >= 0 && count <= 999 && start % SECONDS_PER_DAY == 0 &&
                           start >= midnight(1973, 1, 1) && start <= midnight(2034, 12, 31) &&
                           operation_in_range(start, count, year_of(start));
    if (reachable) {
        EXPECT_TRUE(answered) << name_of(cal) << " from " << show(start) << ", count " << count << ", flags " << flags
                              << ": the index stepped";
    }
    if (answered) {
        EXPECT_EQ(show(got), show(expected))
            << name_of(cal) << " from " << show(start) << ", count " << count << ", flags " << flags;
    }
    const bool ok = (!reachable || answered) && (!answered || got == expected);
    CalTime public_result = count_days(start, count, flags);
    EXPECT_EQ(show(public_result), show(expected))
        << "count_days, " << name_of(cal) << " from " << show(start) << ", count " << count << ", flags " << flags;
    return ok && public_result == expected;
}

// ---------------------------------------------------------------- the day list

// Every day of the count is a day off exactly when the stepping rule sees
// one: a weekend day or a day the engine's lookup calls a holiday.
TEST(CountIndex, DaysOffAreTheLookupsAnswers) {
    for (CalendarId cal : {CalendarId::NONE, CalendarId::FEDERAL, CalendarId::CALIFORNIA}) {
        use_calendar(cal);
        int mismatches = 0;
        for (Days day = COUNT_FIRST_DAY; day <= COUNT_LAST_DAY && mismatches < 5; ++day) {
            const CalTime t = day * SECONDS_PER_DAY;
            const int w = ((day + 4) % 7 + 7) % 7;
            const int expected = workday[w] == 0 || is_holiday(t, *active_holidays) != 0;
            if (count_day_off(cal, day) != expected) {
                ++mismatches;
                ADD_FAILURE() << name_of(cal) << ": " << show(t) << " day off " << expected;
            }
        }
    }
}

// Built-in rules that give a day before 1970 for 1970 would be days off
// that the lookup never sees: the count starts its rules in 1970 on the
// understanding that none does.
TEST(CountIndex, NoRuleOf1970IsObservedBefore1970) {
    for (CalendarId cal : {CalendarId::FEDERAL, CalendarId::CALIFORNIA}) {
        std::vector<RuleHoliday> given;
        rule_year_holidays(builtin_calendar(cal), 1970, given);
        for (const RuleHoliday& h : given) EXPECT_GE(h.day, 0) << name_of(cal) << " rule " << h.rule;
    }
}

// The calendar of a table is the one it was built with; a table never built
// is the California one only when it is ca_holidays, as for is_holiday.
TEST(CountIndex, CalendarInForce) {
    static HolidayTable other;
    struct Case {
        const char* what;
        HolidayTable* table;
        int build;  // 0 none, 1 federal, 2 California
        std::int16_t in_force;
        CalendarId expected;
    } const cases[] = {
        {"no holidays", &ca_holidays, 2, 0, CalendarId::NONE},
        {"federal table", &fed_holidays, 1, 1, CalendarId::FEDERAL},
        {"California table", &ca_holidays, 2, 1, CalendarId::CALIFORNIA},
        {"ca_holidays never built", &ca_holidays, 0, 1, CalendarId::CALIFORNIA},
        {"fed_holidays never built", &fed_holidays, 0, 1, CalendarId::FEDERAL},
        {"another table, California rules", &other, 2, 1, CalendarId::CALIFORNIA},
        {"another table, never built", &other, 0, 1, CalendarId::FEDERAL},
        {"fed_holidays with California rules", &fed_holidays, 2, 1, CalendarId::CALIFORNIA},
        {"flag 2 is in force too", &fed_holidays, 1, 2, CalendarId::FEDERAL},
    };
    for (const Case& c : cases) {
        engine_reset();
        other = HolidayTable{};
        if (c.build == 1) build_federal_holidays(1990, *c.table);
        if (c.build == 2) build_california_holidays(1990, *c.table);
        active_holidays = c.table;
        holidays_in_force = c.in_force;
        EXPECT_EQ(calendar_in_force(), c.expected) << c.what;
        // Lincoln Day 1990 (Monday February 12) tells the calendars apart.
        const CalTime friday = midnight(1990, 2, 9);
        EXPECT_TRUE(agrees(friday, 1, CF_PLUS, count_days_by_steps(friday, 1, CF_PLUS), c.expected)) << c.what;
    }
}

// The count reads no holiday table: a count leaves both tables as they were.
TEST(CountIndex, CountsLeaveTheTablesAlone) {
    use_calendar(CalendarId::CALIFORNIA, 1990);
    const HolidayTable before = ca_holidays;
    CalTime got = 0;
    ASSERT_TRUE(count_days_indexed(midnight(2030, 6, 3), 999, CF_PLUS, got));
    ASSERT_TRUE(count_days_indexed(midnight(1975, 6, 3), 700, 0, got));
    EXPECT_EQ(std::memcmp(&before, &ca_holidays, sizeof before), 0);
}

// A fresh count gives the same answers (nothing depends on what the
// calculator's tables held when it was made) and leaves the holiday state
// as it was.
TEST(CountIndex, RebuildIsIdentical) {
    const std::int16_t counts[] = {1, 22, 999};
    std::vector<CalTime> first;
    const auto answers = [&](std::vector<CalTime>& out) {
        for (CalendarId cal : {CalendarId::NONE, CalendarId::FEDERAL, CalendarId::CALIFORNIA}) {
            engine_reset();
            put_calendar_in_force(cal, 2026);
            for (CalTime start = midnight(1973, 1, 1); start <= midnight(2034, 12, 31); start += 7 * SECONDS_PER_DAY)
                for (std::int16_t count : counts)
                    for (CountFlags flags : {CountFlags{CF_PLUS}, CountFlags{CF_PLUS | CF_COUNT_DAYS_OFF}})
                        out.push_back(count_days(start, count, flags));
        }
    };
    answers(first);
    use_calendar(CalendarId::FEDERAL, 2034);
    holidays_in_force = 0;
    const HolidayTable fed_before = fed_holidays;
    count_reset();
    for (CalendarId cal : {CalendarId::NONE, CalendarId::FEDERAL, CalendarId::CALIFORNIA}) count_index(cal);
    EXPECT_EQ(holidays_in_force, 0);
    EXPECT_EQ(std::memcmp(&fed_before, &fed_holidays, sizeof fed_before), 0);
    count_reset();
    std::vector<CalTime> again;
    answers(again);
    EXPECT_EQ(first, again);
}

// ---------------------------------------------------------------- every start

// Counts from every start of 1973-01-01 to 2034-12-31.  The working-day
// counts are the costly part of the stepping rule (about 0.2 us a day
// stepped onto), so each case covers one calendar, one direction and a
// block of years, and ctest runs the cases side by side.
//
// In the working-day mode the stepping rule reads neither landing bit; the
// rule is asked with both bits clear and the index with all four settings
// of them (the random sample below asks the rule about every flag word).
const CountFlags landings[] = {0, ON_OFF, AFTER, ON_OFF | AFTER};
const std::int16_t spread[] = {0, 1, 2, 3, 4, 5, 7, 10, 22, 100, 250, 500, 746, 747, 999};

using EveryStartParam = std::tuple<CalendarId, bool /* forwards */, int /* first year */>;
constexpr int YEARS_PER_CASE = 8;

class EveryStart : public ::testing::TestWithParam<EveryStartParam> {};

TEST_P(EveryStart, MatchesTheSteppingRule) {
    const auto [cal, forwards, first_year] = GetParam();
    const int last_year = std::min(first_year + YEARS_PER_CASE - 1, 2034);
    const CountFlags dir = forwards ? CF_PLUS : 0;
    use_calendar(cal);
    int failures = 0;
    const CalTime end = midnight(last_year, 12, 31);
    for (CalTime start = midnight(first_year, 1, 1); start <= end && failures < 10; start += SECONDS_PER_DAY) {
        for (std::int16_t count : spread) {
            // Working days: one stepping answer for the four landing settings.
            const CalTime stepped = count_days_by_steps(start, count, dir);
            for (CountFlags landing : landings) failures += !agrees(start, count, dir | landing, stepped, cal);
            // Calendar days: the rule itself for every landing setting.
            for (CountFlags landing : landings) {
                const CountFlags flags = dir | CAL | landing;
                failures += !agrees(start, count, flags, count_days_by_steps(start, count, flags), cal);
            }
        }
    }
}

std::string every_start_name(const ::testing::TestParamInfo<EveryStartParam>& info) {
    const auto [cal, forwards, first_year] = info.param;
    const char* names[] = {"Federal", "California", "None"};  // by CalendarId
    return std::string(names[static_cast<int>(cal)]) + (forwards ? "Forwards" : "Backwards") +
           std::to_string(first_year);
}

INSTANTIATE_TEST_SUITE_P(AllStarts, EveryStart,
                         ::testing::Combine(::testing::Values(CalendarId::NONE, CalendarId::FEDERAL,
                                                              CalendarId::CALIFORNIA),
                                            ::testing::Bool(), ::testing::Range(1973, 2035, YEARS_PER_CASE)),
                         every_start_name);

// ---------------------------------------------------------------- random sample

// Random counts 0-999 from random accepted starts, every flag word (the
// bits above 3 included), the three calendars, and the tables left where
// the previous count took them.  Fixed seeds, one per shard.
class RandomSample : public ::testing::TestWithParam<int> {};

TEST_P(RandomSample, MatchesTheSteppingRule) {
    std::mt19937 rng(20261222u + static_cast<unsigned>(GetParam()));
    const std::int32_t first = midnight(1973, 1, 1) / SECONDS_PER_DAY;
    const std::int32_t last = midnight(2034, 12, 31) / SECONDS_PER_DAY;
    std::uniform_int_distribution<std::int32_t> day(first, last);
    std::uniform_int_distribution<int> count(0, 999), flags(0, 0xFFFF), calendar(0, 2), table_year(1970, 2034);
    for (CalendarId cal : {CalendarId::NONE, CalendarId::FEDERAL, CalendarId::CALIFORNIA}) {
        use_calendar(cal, table_year(rng));
        int failures = 0;
        for (int i = 0; i < 8000 && failures < 10; ++i) {
            const CalTime start = day(rng) * SECONDS_PER_DAY;
            const auto n = static_cast<std::int16_t>(count(rng));
            const auto f = static_cast<CountFlags>(flags(rng));
            failures += !agrees(start, n, f, count_days_by_steps(start, n, f), cal);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomSample, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "Seed" + std::to_string(info.param); });

// ---------------------------------------------------------------- the edges

// 999 working days back from the earliest start the range check lets
// through end in November 1969 (no holidays) or before; the index answers
// with the negative instant the rule gives.
TEST(CountIndex, ResultsBefore1970) {
    for (CalendarId cal : {CalendarId::NONE, CalendarId::FEDERAL, CalendarId::CALIFORNIA}) {
        use_calendar(cal);
        for (CalTime start = midnight(1973, 9, 1); start <= midnight(1973, 9, 30); start += SECONDS_PER_DAY) {
            for (std::int16_t count : {747, 800, 900, 999}) {
                for (int flags = 0; flags < 16; ++flags) {
                    const auto f = static_cast<CountFlags>(flags);
                    agrees(start, count, f, count_days_by_steps(start, count, f), cal);
                }
            }
        }
        CalTime got = 0;
        ASSERT_TRUE(count_days_indexed(midnight(1973, 9, 11), 999, 0, got));
        EXPECT_LT(got, 0) << name_of(cal);
        EXPECT_GE(got, midnight(1969, 9, 1)) << name_of(cal);
    }
    use_calendar(CalendarId::NONE);
    CalTime got = 0;
    ASSERT_TRUE(count_days_indexed(midnight(1973, 9, 11), 999, 0, got));
    EXPECT_EQ(show(got), show(midnight(1969, 11, 12)));
}

// Counts the calculator never passes (negative, above 999, the ends of
// int16), starts outside the index and starts that are no midnight: the
// index answers only where the rule's result lies inside it, and
// count_days then steps, so both always agree.
TEST(CountIndex, AnyCountAndStart) {
    const std::int16_t counts[] = {-32768, -32767, -1000, -1, 0, 1, 1000, 4000, 12345, 32767};
    const CalTime starts[] = {
        midnight(1973, 1, 1),   midnight(1990, 6, 2),        midnight(2034, 12, 31),
        midnight(2038, 1, 19),  midnight(1969, 1, 1),        0,
        -SECONDS_PER_DAY * 500, midnight(1990, 6, 1) + 3600, 2147483647,
        -2147483647 - 1,
    };
    for (CalendarId cal : {CalendarId::NONE, CalendarId::FEDERAL, CalendarId::CALIFORNIA}) {
        use_calendar(cal);
        for (CalTime start : starts)
            for (std::int16_t count : counts)
                for (int flags = 0; flags < 16; ++flags) {
                    const auto f = static_cast<CountFlags>(flags);
                    agrees(start, count, f, count_days_by_steps(start, count, f), cal);
                }
    }
}

// Working-day counts of 0 or less return the start, whatever it is.
TEST(CountIndex, NonPositiveWorkingCountsKeepTheStart) {
    use_calendar(CalendarId::FEDERAL);
    const CalTime christmas = midnight(1990, 12, 25);
    for (std::int16_t count : {0, -1, -999}) {
        CalTime got = 0;
        ASSERT_TRUE(count_days_indexed(christmas, count, CF_PLUS, got));
        EXPECT_EQ(got, christmas);
    }
}

}  // namespace

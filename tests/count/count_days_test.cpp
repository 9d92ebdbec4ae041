// The day-count engine: worked scenarios, every option combination, table
// rebuilds inside a count, the ends of the CalTime domain, and a cross-check
// against a day list built apart from the lookup.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "count_fixture.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calc;

namespace {

using namespace count_test;

constexpr CountFlags WORK_FWD = CF_PLUS;
constexpr CountFlags WORK_BACK = 0;
constexpr CountFlags CAL = CF_COUNT_DAYS_OFF;
constexpr CountFlags ON = CF_LAND_ON_DAY_OFF;
constexpr CountFlags AFTER = CF_LAND_AFTER;

// The bits above the four option bits carry no meaning: every case also
// runs with these patterns or-ed in.
constexpr CountFlags JUNK[] = {0x0000, 0xFFF0, 0x5A50, 0x0010};

struct Scenario {
    const char* what;
    CalendarId calendar;
    int table_year;  // the year the active table was built for
    Date start;
    int count;
    CountFlags flags;
    Date expected;
};

void check(const Scenario& s) {
    for (CountFlags junk : JUNK) {
        use_calendar(s.calendar, s.table_year);
        const CountFlags flags = static_cast<CountFlags>(s.flags | junk);
        const CalTime got = count_days(midnight(s.start), static_cast<std::int16_t>(s.count), flags);
        EXPECT_EQ(show(got), show(midnight(s.expected)))
            << s.what << " [" << name_of(s.calendar) << ", count " << s.count << ", flags 0x" << std::hex << flags
            << std::dec << "]";
    }
}

// 1990-06-01 is a Friday; no calendar in force.
const Scenario weekend_scenarios[] = {
    {"working +1 from a Friday", CalendarId::NONE, 1990, {1990, 6, 1}, 1, WORK_FWD, {1990, 6, 4}},
    {"working -1 from a Monday", CalendarId::NONE, 1990, {1990, 6, 4}, 1, WORK_BACK, {1990, 6, 1}},
    {"working +5 is a week", CalendarId::NONE, 1990, {1990, 6, 4}, 5, WORK_FWD, {1990, 6, 11}},
    {"working -10 is two weeks", CalendarId::NONE, 1990, {1990, 6, 15}, 10, WORK_BACK, {1990, 6, 1}},
    {"working +1 from a Saturday", CalendarId::NONE, 1990, {1990, 6, 2}, 1, WORK_FWD, {1990, 6, 4}},
    {"working -1 from a Saturday", CalendarId::NONE, 1990, {1990, 6, 2}, 1, WORK_BACK, {1990, 6, 1}},
    {"working +1 from a Sunday", CalendarId::NONE, 1990, {1990, 6, 3}, 1, WORK_FWD, {1990, 6, 4}},
    {"working -1 from a Sunday", CalendarId::NONE, 1990, {1990, 6, 3}, 1, WORK_BACK, {1990, 6, 1}},
    {"working 0 from a Saturday is the start", CalendarId::NONE, 1990, {1990, 6, 2}, 0, WORK_FWD, {1990, 6, 2}},
    {"working 0 backwards from a Sunday", CalendarId::NONE, 1990, {1990, 6, 3}, 0, WORK_BACK, {1990, 6, 3}},
    {"working mode ignores the landing bits", CalendarId::NONE, 1990, {1990, 6, 2}, 0, WORK_FWD | AFTER, {1990, 6, 2}},
    {"a negative working count is the start", CalendarId::NONE, 1990, {1990, 6, 2}, -3, WORK_FWD, {1990, 6, 2}},
    {"calendar +1 onto a Saturday, kept", CalendarId::NONE, 1990, {1990, 6, 1}, 1, CF_PLUS | CAL | ON, {1990, 6, 2}},
    {"calendar +1 onto a Saturday, moved after",
     CalendarId::NONE,
     1990,
     {1990, 6, 1},
     1,
     CF_PLUS | CAL | AFTER,
     {1990, 6, 4}},
    {"calendar +1 onto a Saturday, moved before", CalendarId::NONE, 1990, {1990, 6, 1}, 1, CF_PLUS | CAL, {1990, 6, 1}},
    {"calendar -1 onto a Saturday, moved after", CalendarId::NONE, 1990, {1990, 6, 3}, 1, CAL | AFTER, {1990, 6, 4}},
    {"calendar -1 onto a Saturday, moved before", CalendarId::NONE, 1990, {1990, 6, 3}, 1, CAL, {1990, 6, 1}},
    {"calendar -1 onto a Sunday, moved after", CalendarId::NONE, 1990, {1990, 6, 4}, 1, CAL | AFTER, {1990, 6, 4}},
    {"calendar 0 from a Saturday, moved after",
     CalendarId::NONE,
     1990,
     {1990, 6, 2},
     0,
     CF_PLUS | CAL | AFTER,
     {1990, 6, 4}},
    {"calendar 0 from a Saturday, moved before", CalendarId::NONE, 1990, {1990, 6, 2}, 0, CAL, {1990, 6, 1}},
    {"calendar 0 from a Saturday, kept", CalendarId::NONE, 1990, {1990, 6, 2}, 0, CAL | ON | AFTER, {1990, 6, 2}},
    {"calendar 0 from a working day stays", CalendarId::NONE, 1990, {1990, 6, 5}, 0, CAL | AFTER, {1990, 6, 5}},
    {"calendar +30 from a Friday, onto a Sunday",
     CalendarId::NONE,
     1990,
     {1990, 6, 1},
     30,
     CF_PLUS | CAL | AFTER,
     {1990, 7, 2}},
    {"calendar -3 with a negative count goes forwards",
     CalendarId::NONE,
     1990,
     {1990, 6, 1},
     -3,
     CAL | ON,
     {1990, 6, 4}},
};

TEST(CountDays, WeekendsWithoutHolidays) {
    for (const Scenario& s : weekend_scenarios) check(s);
}

// Tuesday 1990-12-25 is Christmas in both calendars; Thanksgiving 1990 is
// Thursday November 22 and the day after it Friday November 23.
const Scenario holiday_scenarios[] = {
    {"working +1 over Christmas", CalendarId::FEDERAL, 1990, {1990, 12, 24}, 1, WORK_FWD, {1990, 12, 26}},
    {"working -1 over Christmas", CalendarId::CALIFORNIA, 1990, {1990, 12, 26}, 1, WORK_BACK, {1990, 12, 24}},
    {"working +1 from Christmas", CalendarId::FEDERAL, 1990, {1990, 12, 25}, 1, WORK_FWD, {1990, 12, 26}},
    {"working -1 from Christmas", CalendarId::FEDERAL, 1990, {1990, 12, 25}, 1, WORK_BACK, {1990, 12, 24}},
    {"working 0 from Christmas is Christmas", CalendarId::FEDERAL, 1990, {1990, 12, 25}, 0, WORK_FWD, {1990, 12, 25}},
    {"calendar +1 onto Christmas, moved after",
     CalendarId::FEDERAL,
     1990,
     {1990, 12, 24},
     1,
     CF_PLUS | CAL | AFTER,
     {1990, 12, 26}},
    {"calendar +1 onto Christmas, moved before",
     CalendarId::FEDERAL,
     1990,
     {1990, 12, 24},
     1,
     CF_PLUS | CAL,
     {1990, 12, 24}},
    {"calendar +1 onto Christmas, kept",
     CalendarId::CALIFORNIA,
     1990,
     {1990, 12, 24},
     1,
     CF_PLUS | CAL | ON,
     {1990, 12, 25}},
    {"calendar 0 from Christmas, moved after",
     CalendarId::CALIFORNIA,
     1990,
     {1990, 12, 25},
     0,
     CAL | AFTER,
     {1990, 12, 26}},
    {"calendar 0 from Christmas, moved before", CalendarId::CALIFORNIA, 1990, {1990, 12, 25}, 0, CAL, {1990, 12, 24}},
    {"calendar onto Thanksgiving, after passes the long weekend",
     CalendarId::FEDERAL,
     1990,
     {1990, 11, 20},
     2,
     CF_PLUS | CAL | AFTER,
     {1990, 11, 26}},
    {"calendar onto the day after Thanksgiving, before passes Thanksgiving",
     CalendarId::FEDERAL,
     1990,
     {1990, 11, 30},
     7,
     CAL,
     {1990, 11, 21}},
    {"working +1 over the Thanksgiving weekend",
     CalendarId::CALIFORNIA,
     1990,
     {1990, 11, 21},
     1,
     WORK_FWD,
     {1990, 11, 26}},
    {"no calendar: Christmas is a working day", CalendarId::NONE, 1990, {1990, 12, 24}, 1, WORK_FWD, {1990, 12, 25}},

    // A holiday on a weekend costs no working day and is not shifted.
    {"federal July 4th 2020 on a Saturday", CalendarId::FEDERAL, 2020, {2020, 7, 2}, 2, WORK_FWD, {2020, 7, 6}},
    {"California observes it on Friday July 3", CalendarId::CALIFORNIA, 2020, {2020, 7, 2}, 1, WORK_FWD, {2020, 7, 6}},
    {"federal Christmas 2021 on a Saturday", CalendarId::FEDERAL, 2020, {2021, 12, 23}, 1, WORK_FWD, {2021, 12, 24}},
    {"California observes it on Friday December 24",
     CalendarId::CALIFORNIA,
     2020,
     {2021, 12, 23},
     1,
     WORK_FWD,
     {2021, 12, 27}},

    // The calendars part ways.
    {"federal Veterans Day 1989 moves to Monday Nov 13",
     CalendarId::FEDERAL,
     1989,
     {1989, 11, 10},
     1,
     WORK_FWD,
     {1989, 11, 14}},
    {"California Veterans Day 1989 moves to Friday Nov 10",
     CalendarId::CALIFORNIA,
     1989,
     {1989, 11, 9},
     1,
     WORK_FWD,
     {1989, 11, 13}},
    {"California Lincoln Day 1990, Monday Feb 12",
     CalendarId::CALIFORNIA,
     1990,
     {1990, 2, 9},
     1,
     WORK_FWD,
     {1990, 2, 13}},
    {"no Lincoln Day in the federal calendar", CalendarId::FEDERAL, 1990, {1990, 2, 9}, 1, WORK_FWD, {1990, 2, 12}},
    {"day after Thanksgiving 2024 is the fourth Friday, Nov 22",
     CalendarId::FEDERAL,
     2024,
     {2024, 11, 21},
     1,
     WORK_FWD,
     {2024, 11, 25}},
    {"Friday Nov 29 2024 after Thanksgiving is a working day",
     CalendarId::CALIFORNIA,
     2024,
     {2024, 11, 27},
     1,
     WORK_FWD,
     {2024, 11, 29}},
};

TEST(CountDays, HolidaysOfBothCalendars) {
    for (const Scenario& s : holiday_scenarios) check(s);
}

// Wednesday 1990-12-26, three days either way under the federal calendar:
// forwards lands on Saturday 12-29, backwards on Sunday 12-23, and the
// working-day count passes Christmas going back.
TEST(CountDays, EveryFlagCombination) {
    const Date start{1990, 12, 26};
    const Date expected[16] = {
        /* 0  back, working        */ {1990, 12, 20},
        /* 1  fwd,  working        */ {1990, 12, 31},
        /* 2  back, calendar, before */ {1990, 12, 21},
        /* 3  fwd,  calendar, before */ {1990, 12, 28},
        /* 4  back, working        */ {1990, 12, 20},
        /* 5  fwd,  working        */ {1990, 12, 31},
        /* 6  back, calendar, kept */ {1990, 12, 23},
        /* 7  fwd,  calendar, kept */ {1990, 12, 29},
        /* 8  back, working        */ {1990, 12, 20},
        /* 9  fwd,  working        */ {1990, 12, 31},
        /* 10 back, calendar, after  */ {1990, 12, 24},
        /* 11 fwd,  calendar, after  */ {1990, 12, 31},
        /* 12 back, working        */ {1990, 12, 20},
        /* 13 fwd,  working        */ {1990, 12, 31},
        /* 14 back, calendar, kept */ {1990, 12, 23},
        /* 15 fwd,  calendar, kept */ {1990, 12, 29},
    };
    for (int flags = 0; flags < 16; ++flags)
        check({"Wed 1990-12-26, 3 days", CalendarId::FEDERAL, 1990, start, 3, static_cast<CountFlags>(flags),
               expected[flags]});
}

// Counts that leave the four years of the active table: the lookup
// rebuilds it and the holidays of the new years count at once.
const Scenario crossing_scenarios[] = {
    {"back into 1989 over New Years 1990 and Christmas 1989",
     CalendarId::FEDERAL,
     1990,
     {1990, 1, 5},
     8,
     WORK_BACK,
     {1989, 12, 22}},
    {"forwards into 1994, federal New Years on a Saturday",
     CalendarId::FEDERAL,
     1990,
     {1993, 12, 29},
     5,
     WORK_FWD,
     {1994, 1, 5}},
    {"forwards into 1994, California New Years on Friday Dec 31",
     CalendarId::CALIFORNIA,
     1990,
     {1993, 12, 29},
     5,
     WORK_FWD,
     {1994, 1, 6}},
    {"a table far in the future, a count in the 1970s",
     CalendarId::CALIFORNIA,
     2030,
     {1975, 12, 24},
     2,
     WORK_FWD,
     {1975, 12, 29}},
    {"landing in a year outside the table",
     CalendarId::FEDERAL,
     1990,
     {1995, 12, 20},
     5,
     CF_PLUS | CAL | AFTER,
     {1995, 12, 26}},
    {"forwards into 2038: New Years 2038 is a day off",
     CalendarId::FEDERAL,
     2034,
     {2037, 12, 29},
     5,
     WORK_FWD,
     {2038, 1, 6}},
    {"M.L. King Birthday 2038", CalendarId::CALIFORNIA, 2034, {2038, 1, 15}, 1, WORK_FWD, {2038, 1, 19}},
};

TEST(CountDays, CountsCrossingIntoOtherYears) {
    for (const Scenario& s : crossing_scenarios) check(s);
}

// In the landing loop a weekend day is a day off without asking the table,
// so landing on Saturday 1994-01-01 and moving back to Friday 1993-12-31
// never makes a table for 1990-1993 leave its years.  (The stepping rule
// itself: count_days answers from its index and leaves the table alone.)
TEST(CountDays, LandingAsksTheTableOnlyAboutWorkingDays) {
    use_calendar(CalendarId::FEDERAL, 1990);
    const CalTime got = count_days_by_steps(midnight({1993, 12, 30}), 2, CF_PLUS | CAL);
    EXPECT_EQ(show(got), show(midnight({1993, 12, 31})));
    EXPECT_EQ(fed_holidays.first_year, 1990) << "the Saturday was put to is_holiday";

    // Landing after: Saturday and Sunday pass unasked, Monday 1994-01-03 is
    // the first day the table hears of.
    use_calendar(CalendarId::FEDERAL, 1990);
    EXPECT_EQ(show(count_days_by_steps(midnight({1993, 12, 31}), 1, CF_PLUS | CAL | AFTER)),
              show(midnight({1994, 1, 3})));
    EXPECT_EQ(fed_holidays.first_year, 1994);
}

// The table is left where the count took it; the next count still sees
// every holiday, whichever years the table covers when it starts.
TEST(CountDays, ResultsDoNotDependOnTheTableLeftBehind) {
    const Date starts[] = {{1990, 12, 24}, {2021, 12, 30}, {1977, 11, 23}, {2033, 12, 23}};
    for (CalendarId cal : {CalendarId::FEDERAL, CalendarId::CALIFORNIA}) {
        for (const Date& s : starts) {
            for (int table_year : {1970, 1990, s.year - 4, s.year, s.year + 1, 2034}) {
                use_calendar(cal, table_year);
                const CalTime fwd = count_days(midnight(s), 10, CF_PLUS);
                const CalTime back = count_days(midnight(s), 10, 0);
                use_calendar(cal, s.year);
                EXPECT_EQ(show(fwd), show(count_days(midnight(s), 10, CF_PLUS)))
                    << name_of(cal) << " from " << show(midnight(s)) << ", table " << table_year;
                EXPECT_EQ(show(back), show(count_days(midnight(s), 10, 0)))
                    << name_of(cal) << " from " << show(midnight(s)) << ", table " << table_year;
            }
        }
    }
}

// The longest backward count the range check lets through reaches
// November 1969 without holidays, September with them; the result is that
// negative instant.
TEST(CountDays, BackwardCountEndingBefore1970) {
    for (CalendarId cal : {CalendarId::NONE, CalendarId::FEDERAL, CalendarId::CALIFORNIA}) {
        use_calendar(cal, 1973);
        const CalTime start = midnight({1973, 9, 11});
        ASSERT_TRUE(operation_in_range(start, 999, 1973));
        const CalTime got = count_days(start, 999, 0);
        EXPECT_LT(got, 0) << name_of(cal);
        EXPECT_EQ(got % SECONDS_PER_DAY, 0) << name_of(cal);
        const DayParts& p = caltime_parts(got);
        EXPECT_EQ(p.year, 69) << name_of(cal) << ": " << show(got);
        EXPECT_EQ(p.month, cal == CalendarId::NONE ? 10 : 8) << name_of(cal) << ": " << show(got);
        bool ok = false;
        EXPECT_EQ(show(got), show(DayList(cal).count(start, 999, 0, ok))) << name_of(cal);
    }
    // No holidays at all: 999 working days are 199 weeks and 4 days, and
    // four working days back from a Tuesday is the Wednesday before.
    use_calendar(CalendarId::NONE);
    EXPECT_EQ(show(count_days(midnight({1973, 9, 11}), 999, 0)),
              show(midnight({1973, 9, 5}) - 199 * 7 * SECONDS_PER_DAY));
}

// Arguments far outside what the calculator passes: the arithmetic wraps
// as 32-bit arithmetic does, and the loops still end.
TEST(CountDays, ExtremeArgumentsWrapInsteadOfOverflowing) {
    use_calendar(CalendarId::NONE);
    const CalTime start = midnight({2000, 1, 1});
    auto wrap = [](std::int64_t t) { return static_cast<CalTime>(static_cast<std::uint32_t>(t)); };

    // Every day counted and kept: a plain jump of count days.
    EXPECT_EQ(count_days(start, 32767, CF_PLUS | CAL | ON), wrap(start + 32767LL * 86400));
    EXPECT_EQ(count_days(start, 32767, CAL | ON), wrap(start - 32767LL * 86400));
    // -32768 negated is -32768 again in 16 bits: both directions jump back.
    EXPECT_EQ(count_days(start, -32768, CAL | ON), wrap(start - 32768LL * 86400));
    EXPECT_EQ(count_days(start, -32768, CF_PLUS | CAL | ON), wrap(start - 32768LL * 86400));

    // A wrapped landing still moves to the next working day.
    const CalTime landed = count_days(start, 32767, CF_PLUS | CAL | AFTER);
    const int w = oracle_weekday(floor_div(landed, SECONDS_PER_DAY));
    EXPECT_TRUE(w >= 1 && w <= 5) << show(landed);

    // Working days through the wrap below -2^31: the weekday is carried
    // from the start, not read from the (no longer midnight) instants.
    const CalTime early = midnight({1973, 1, 1});  // a Monday
    int carried = 1;
    std::int64_t steps = 0;
    for (int n = 0; n < 32767;) {
        ++steps;
        carried = (carried + 6) % 7;
        if (carried >= 1 && carried <= 5) ++n;
    }
    EXPECT_EQ(count_days(early, 32767, 0), wrap(early - steps * 86400));

    // With a calendar in force the lookups of wrapped instants end as well.
    use_calendar(CalendarId::CALIFORNIA, 1973);
    const CalTime far = count_days(early, 32767, 0);
    EXPECT_EQ(far, count_days_by_steps(early, 32767, 0));
}

// A brute-force cross-check: random starts, counts and flags within what the
// calculator accepts, each compared with a walk over the day list.  The
// active table is never reset between counts, as in a calculator session.
TEST(CountDays, AgreesWithAWalkOverTheDayList) {
    std::mt19937 random(19731);
    const std::int64_t first = oracle_days(1973, 1, 1);
    const std::int64_t last = oracle_days(2034, 12, 31);
    std::uniform_int_distribution<std::int64_t> any_start(first, last);
    std::uniform_int_distribution<int> any_count(0, 999);
    std::uniform_int_distribution<int> any_flags(0, 0xFFFF);

    for (CalendarId cal : {CalendarId::NONE, CalendarId::FEDERAL, CalendarId::CALIFORNIA}) {
        const DayList list(cal);
        use_calendar(cal, 2026);
        int compared = 0;
        while (compared < 1000) {
            std::int64_t day = any_start(random);
            // Now and then a start at the edges of the accepted years.
            if (compared % 25 == 0) day = (compared / 25) % 2 ? last - (compared % 7) : first + compared;
            const CalTime start = static_cast<CalTime>(day * SECONDS_PER_DAY);
            const auto count = static_cast<std::int16_t>(any_count(random));
            const auto flags = static_cast<CountFlags>(any_flags(random));
            const auto year = static_cast<std::int16_t>(caltime_parts(start).year + 1900);
            if (!operation_in_range(start, count, year)) continue;
            ++compared;
            bool ok = false;
            const CalTime expected = list.count(start, count, flags, ok);
            ASSERT_TRUE(ok) << "the walk left the day list from " << show(start);
            const CalTime got = count_days(start, count, flags);
            ASSERT_EQ(show(got), show(expected))
                << name_of(cal) << " from " << show(start) << ", count " << count << ", flags 0x" << std::hex << flags;
            ASSERT_EQ(got, count_days_by_steps(start, count, flags));
        }
    }
}

// The longest counts at both ends of the accepted range, every calendar.
TEST(CountDays, LongestCountsAgreeWithTheDayList) {
    struct Edge {
        Date start;
        int count;
        CountFlags flags;
    };
    const Edge edges[] = {
        {{2033, 12, 31}, 999, CF_PLUS},  // ends in January 2038
        {{2034, 12, 31}, 500, CF_PLUS}, {{2034, 12, 31}, 500, CF_PLUS | CAL | AFTER},
        {{1973, 9, 11}, 999, 0},        {{1973, 9, 11}, 999, CAL | AFTER},
        {{1973, 1, 1}, 746, 0},         {{1973, 1, 1}, 746, CAL},
    };
    for (CalendarId cal : {CalendarId::NONE, CalendarId::FEDERAL, CalendarId::CALIFORNIA}) {
        const DayList list(cal);
        for (const Edge& e : edges) {
            use_calendar(cal, e.start.year);
            const CalTime start = midnight(e.start);
            bool ok = false;
            const CalTime expected = list.count(start, e.count, e.flags, ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(show(count_days(start, static_cast<std::int16_t>(e.count), e.flags)), show(expected))
                << name_of(cal) << " from " << show(start) << ", count " << e.count << ", flags " << e.flags;
        }
    }
}

}  // namespace

// The calculator's two checks before a count: the date typed, and whether
// the count may run from it.
#include <gtest/gtest.h>

#include <cstdint>

#include "count_fixture.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calc;

namespace {

using namespace count_test;

struct DateCase {
    int month, day, year;
    int expected;
};

const DateCase date_cases[] = {
    // The accepted years and their ends.
    {1, 1, 1973, 1},
    {12, 31, 1972, 0},
    {12, 31, 2034, 1},
    {1, 1, 2035, 0},
    {6, 15, 1900, 0},
    // February.
    {2, 29, 1976, 1},
    {2, 29, 1977, 0},
    {2, 29, 2000, 1},
    {2, 29, 2032, 1},
    {2, 29, 2034, 0},
    {2, 28, 1973, 1},
    {2, 30, 1976, 0},
    {2, 30, 2000, 0},
    {2, 31, 1980, 0},
    // The 30-day months and their neighbours.
    {4, 31, 1990, 0},
    {6, 31, 1990, 0},
    {9, 31, 1990, 0},
    {11, 31, 1990, 0},
    {4, 30, 1990, 1},
    {1, 31, 1990, 1},
    {3, 31, 1990, 1},
    {5, 31, 1990, 1},
    {7, 31, 1990, 1},
    {8, 31, 1990, 1},
    {10, 31, 1990, 1},
    {12, 31, 1990, 1},
    // Fields out of range.
    {0, 10, 1990, 0},
    {13, 10, 1990, 0},
    {12, 0, 1990, 0},
    {12, 32, 1990, 0},
    {0, 0, 0, 0},
    // Negative fields compare as large unsigned values.
    {-1, 10, 1990, 0},
    {6, -1, 1990, 0},
    {6, 10, -1, 0},
    {-32768, -32768, -32768, 0},
    {2, 29, -2000, 0},
};

TEST(ValidDate, TableOfDates) {
    for (const DateCase& c : date_cases)
        EXPECT_EQ(valid_date(static_cast<std::int16_t>(c.month), static_cast<std::int16_t>(c.day),
                             static_cast<std::int16_t>(c.year)),
                  c.expected)
            << c.month << "/" << c.day << "/" << c.year;
}

// Every day from 1972 to 2035 accepted exactly when it is a real date of
// 1973-2034: the month lengths come from the civil calendar.
TEST(ValidDate, AcceptsExactlyTheRealDatesOf1973To2034) {
    for (int year = 1972; year <= 2035; ++year) {
        for (int month = 0; month <= 13; ++month) {
            for (int day = 0; day <= 32; ++day) {
                bool real = month >= 1 && month <= 12 && day >= 1 &&
                            oracle_days(year, month, 1) + day - 1 <
                                (month == 12 ? oracle_days(year + 1, 1, 1) : oracle_days(year, month + 1, 1));
                int expected = real && year >= 1973 && year <= 2034;
                ASSERT_EQ(valid_date(static_cast<std::int16_t>(month), static_cast<std::int16_t>(day),
                                     static_cast<std::int16_t>(year)),
                          expected)
                    << month << "/" << day << "/" << year;
            }
        }
    }
}

struct RangeCase {
    const char* what;
    CalTime start;
    int count;
    int year;
    bool expected;
};

TEST(OperationInRange, TableOfStartsAndCounts) {
    const CalTime jan1_1973 = midnight({1973, 1, 1});    // 1096 days after 1970-01-01
    const CalTime sep11_1973 = midnight({1973, 9, 11});  // 1349 days: the limit of 999
    const RangeCase cases[] = {
        {"limit equals the start", jan1_1973, 746, 1973, true},
        {"limit a day after the start", jan1_1973, 747, 1973, false},
        {"limit one second after the start", jan1_1973 - 1, 746, 1973, false},
        {"999 from its own limit", sep11_1973, 999, 1973, true},
        {"999 a day before its limit", sep11_1973 - SECONDS_PER_DAY, 999, 1973, false},
        {"998 a day before the 999 limit", sep11_1973 - SECONDS_PER_DAY, 998, 1973, true},
        {"count 0 from the first accepted date", jan1_1973, 0, 1973, true},
        {"count 0 from the last accepted date", midnight({2034, 12, 31}), 0, 2034, true},
        {"2034 with 500", midnight({2034, 1, 1}), 500, 2034, true},
        {"2034 with 501", midnight({2034, 1, 1}), 501, 2034, false},
        {"end of 2034 with 501", midnight({2034, 12, 31}), 501, 2034, false},
        {"end of 2033 with 999", midnight({2033, 12, 31}), 999, 2033, true},
        {"2033 with 999", midnight({2033, 6, 1}), 999, 2033, true},
        // The year is the one typed, not the start's own.
        {"a 2034 start typed as 2033", midnight({2034, 6, 1}), 999, 2033, true},
        {"a 1990 start typed as 2034", midnight({1990, 6, 1}), 501, 2034, false},
        // Outside what the calculator passes: signed 32-bit arithmetic.
        {"limit 0 for count -350", 0, -350, 1990, true},
        {"negative start, count -350", -1, -350, 1990, false},
        {"limit wraps negative for count 32767", 0, 32767, 1990, true},
        {"a negative year never counts as after 2033", midnight({1990, 6, 1}), 999, -1, true},
        {"a negative count never counts as more than 500", midnight({2034, 6, 1}), -1, 2034, true},
    };
    for (const RangeCase& c : cases)
        EXPECT_EQ(operation_in_range(c.start, static_cast<std::int16_t>(c.count), static_cast<std::int16_t>(c.year)),
                  c.expected)
            << c.what;
}

}  // namespace

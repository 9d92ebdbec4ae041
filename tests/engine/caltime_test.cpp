// Calendar time: the two conversions, nth_weekday, the name tables and
// get_today.  The C library's timegm/gmtime_r (always UTC) is the oracle for
// the conversions; std::chrono's calendar is the oracle for nth_weekday.
#include "holidays.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

using namespace daycount::engine;

namespace {

constexpr ClockRec MIDNIGHT{};
constexpr int LAST_DAY = 24855;  // 2038-01-19, the day of the largest CalTime

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override { engine_reset(); }
    void TearDown() override { engine_reset(); }
};

std::tm utc_parts(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

DateRec date(int year, int month, int day) {
    return DateRec{static_cast<std::int16_t>(year), static_cast<std::int8_t>(day), static_cast<std::int8_t>(month)};
}

// ------------------------------------------------------------ whole domain

// Every midnight of the domain, both directions, against the C library.
TEST_F(CalendarTest, EveryMidnightMatchesTheCLibrary) {
    for (int d = 0; d <= LAST_DAY; ++d) {
        const CalTime t = d * SECONDS_PER_DAY;
        const std::tm want = utc_parts(t);
        SCOPED_TRACE("day " + std::to_string(d));

        ASSERT_EQ(date_to_caltime(date(want.tm_year + 1900, want.tm_mon + 1, want.tm_mday), MIDNIGHT), t);
        const DayParts& p = caltime_parts(t);
        ASSERT_EQ(p.year, want.tm_year);
        ASSERT_EQ(p.month, want.tm_mon);
        ASSERT_EQ(p.day, want.tm_mday);
        ASSERT_EQ(p.weekday, want.tm_wday);
        ASSERT_EQ(p.year_day, want.tm_yday);
        ASSERT_EQ(p.hour, 0);
        ASSERT_EQ(p.minute, 0);
        ASSERT_EQ(p.second, 0);
        ASSERT_EQ(p.dst, 0);
    }
}

// Times of day within the day, on a spread of days, both directions.
TEST_F(CalendarTest, TimesOfDayMatchTheCLibrary) {
    for (int d = 0; d <= LAST_DAY; d += 97) {
        for (int secs : {1, 59, 60, 3599, 3600, 45296, 86399}) {
            const CalTime t = d * SECONDS_PER_DAY + secs;
            if (d == LAST_DAY && secs > 11647) continue;  // past 03:14:07
            const std::tm want = utc_parts(t);
            SCOPED_TRACE(std::to_string(t));
            const ClockRec clock{static_cast<std::uint8_t>(want.tm_min), static_cast<std::uint8_t>(want.tm_hour), 99,
                                 static_cast<std::uint8_t>(want.tm_sec)};
            ASSERT_EQ(date_to_caltime(date(want.tm_year + 1900, want.tm_mon + 1, want.tm_mday), clock),
                      t);  // hundredths are ignored
            const DayParts& p = caltime_parts(t);
            ASSERT_EQ(p.hour, want.tm_hour);
            ASSERT_EQ(p.minute, want.tm_min);
            ASSERT_EQ(p.second, want.tm_sec);
            ASSERT_EQ(p.day, want.tm_mday);
            ASSERT_EQ(p.weekday, want.tm_wday);
        }
    }
}

TEST_F(CalendarTest, LargestCalTimeIsTuesday2038January19) {
    const DayParts& p = caltime_parts(INT32_MAX);
    EXPECT_EQ(p.weekday, 2);
    EXPECT_EQ(p.year, 138);
    EXPECT_EQ(p.month, 0);
    EXPECT_EQ(p.day, 19);
    EXPECT_EQ(p.year_day, 18);
    EXPECT_EQ(p.hour, 3);
    EXPECT_EQ(p.minute, 14);
    EXPECT_EQ(p.second, 7);
    EXPECT_EQ(date_to_caltime(date(2038, 1, 19), ClockRec{14, 3, 0, 7}), INT32_MAX);
}

// ------------------------------------------------------------ worked cases

TEST_F(CalendarTest, WorkedConversions) {
    struct Case {
        const char* what;
        DateRec date;
        CalTime want;
    };
    const Case cases[] = {
        {"1970-01-01", date(1970, 1, 1), 0},
        {"1990-01-01", date(1990, 1, 1), 631152000},
        {"2000-02-29", date(2000, 2, 29), 951782400},
        {"2037-12-31", date(2037, 12, 31), 2145830400},
        {"1990-02-29 is March 1", date(1990, 2, 29), date_to_caltime(date(1990, 3, 1), MIDNIGHT)},
        {"2000-02-30 is March 1", date(2000, 2, 30), date_to_caltime(date(2000, 3, 1), MIDNIGHT)},
        {"day 0 of March 1990", date(1990, 3, 0), date_to_caltime(date(1990, 2, 28), MIDNIGHT)},
        {"day 32 of January 1990", date(1990, 1, 32), date_to_caltime(date(1990, 2, 1), MIDNIGHT)},
        {"day 0 of January 1971", date(1971, 1, 0), date_to_caltime(date(1970, 12, 31), MIDNIGHT)},
    };
    for (const Case& c : cases) EXPECT_EQ(date_to_caltime(c.date, MIDNIGHT), c.want) << c.what;
}

TEST_F(CalendarTest, InstantZeroIsThursday1970January1) {
    const DayParts& p = caltime_parts(0);
    EXPECT_EQ(p.weekday, 4);
    EXPECT_EQ(p.day, 1);
    EXPECT_EQ(p.month, 0);
    EXPECT_EQ(p.year, 70);
    EXPECT_EQ(p.year_day, 0);
}

TEST_F(CalendarTest, FebruaryHas29DaysOnlyInLeapYears) {
    const DayParts& leap = caltime_parts(date_to_caltime(date(2000, 2, 29), MIDNIGHT));
    EXPECT_EQ(leap.month, 1);
    EXPECT_EQ(leap.day, 29);
    EXPECT_EQ(leap.year_day, 59);
    const DayParts& common = caltime_parts(date_to_caltime(date(1990, 2, 29), MIDNIGHT));
    EXPECT_EQ(common.month, 2);
    EXPECT_EQ(common.day, 1);
}

// The one DayParts is shared: a second call overwrites what the first gave.
TEST_F(CalendarTest, CaltimePartsReturnsTheOneSharedRecord) {
    DayParts& a = caltime_parts(0);
    DayParts& b = caltime_parts(631152000);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.year, 90);
}

// ------------------------------------------------------------ nth_weekday

TEST_F(CalendarTest, NthWeekdayWorkedCases) {
    struct Case {
        int weekday, month, n, year, want;
    };
    const Case cases[] = {
        {1, 5, -1, 1990, 28},   // last Monday of May 1990
        {1, 9, 1, 1990, 3},     // first Monday of September 1990
        {5, 12, -1, 1999, 31},  // last Friday of 1999: searched back from 2000-01-01
        {4, 11, 4, 2024, 28},   // fourth Thursday of November 2024
        {5, 11, 4, 2024, 22},   // fourth Friday of November 2024
        {1, 5, -5, 1990, 28},   // any negative n is the last
        {1, 1, 3, 1990, 15},    // third Monday of January 1990
        {1, 2, 3, 1990, 19},    // third Monday of February 1990
        {1, 10, 2, 1990, 8},    // second Monday of October 1990
        {4, 1, 1, 1970, 1},     // the first day of the domain is a Thursday
        {1, 12, -1, 2037, 28},  // last Monday of the last whole year
        {1, 1, 3, 2038, 18},    // third Monday of January 2038, inside the domain
    };
    for (const Case& c : cases)
        EXPECT_EQ(nth_weekday(static_cast<std::int16_t>(c.weekday), static_cast<std::int16_t>(c.month),
                              static_cast<std::int16_t>(c.n), static_cast<std::int16_t>(c.year)),
                  c.want)
            << "weekday " << c.weekday << " month " << c.month << " n " << c.n << " year " << c.year;
}

// Every month 1970-2037, every weekday, n = 1..4 and last, against std::chrono.
TEST_F(CalendarTest, NthWeekdayEveryMonthMatchesChrono) {
    using namespace std::chrono;
    for (int y = 1970; y <= 2037; ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            for (unsigned wd = 0; wd < 7; ++wd) {
                const auto ym = year{y} / month{m};
                for (unsigned n = 1; n <= 4; ++n) {
                    const auto want = year_month_day{ym / weekday{wd}[n]}.day();
                    const auto got = nth_weekday(static_cast<std::int16_t>(wd), static_cast<std::int16_t>(m),
                                                 static_cast<std::int16_t>(n), static_cast<std::int16_t>(y));
                    ASSERT_EQ(got, static_cast<int>(unsigned{want}))
                        << y << "-" << m << " weekday " << wd << " n " << n;
                    ASSERT_GE(got, static_cast<int>(7 * (n - 1) + 1));
                    ASSERT_LE(got, static_cast<int>(7 * n));
                }
                const auto last = year_month_day{ym / weekday{wd}[std::chrono::last]}.day();
                ASSERT_EQ(nth_weekday(static_cast<std::int16_t>(wd), static_cast<std::int16_t>(m), -1,
                                      static_cast<std::int16_t>(y)),
                          static_cast<int>(unsigned{last}))
                    << y << "-" << m << " weekday " << wd << " last";
            }
        }
    }
}

// ------------------------------------------------------------ name tables

TEST_F(CalendarTest, NameTablesAreNineCharactersAtAStrideOfTen) {
    const char* days[7] = {" Sunday  ", " Monday  ", " Tuesday ", "Wednesday", "Thursday ", " Friday  ", "Saturday "};
    const char* months[12] = {"  January", " February", "    March", "    April", "      May", "     June",
                              "     July", "   August", "September", "  October", " November", " December"};
    const char* day_bytes = &day_names[0][0];
    const char* month_bytes = &month_names[0][0];
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(std::string(day_bytes + 10 * i, 10), std::string(days[i], 10)) << "day " << i;
        EXPECT_EQ(std::strlen(day_names[i]), 9u) << "day " << i;
    }
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(std::string(month_bytes + 10 * i, 10), std::string(months[i], 10)) << "month " << i;
        EXPECT_EQ(std::strlen(month_names[i]), 9u) << "month " << i;
    }
}

// ------------------------------------------------------------ get_today

class TodayTest : public CalendarTest {
protected:
    void SetUp() override {
        CalendarTest::SetUp();
        const char* tz = std::getenv("TZ");
        had_tz_ = tz != nullptr;
        saved_tz_ = tz ? tz : "";
    }
    void TearDown() override {
        if (had_tz_)
            setenv("TZ", saved_tz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        CalendarTest::TearDown();
    }

    static inline std::time_t fixed_now = 0;
    static std::time_t fixed_clock() { return fixed_now; }

private:
    bool had_tz_ = false;
    std::string saved_tz_;
};

// The user's calendar date, not the UTC one, even after the program has
// switched itself to GMT; and the switch to GMT survives the reading.
TEST_F(TodayTest, ReadsTheUsersLocalDateAndStaysInGmt) {
    struct Case {
        const char* zone;
        CalTime now;
        DateRec want;
    };
    const CalTime dec31_noon = date_to_caltime(date(2021, 12, 31), ClockRec{0, 12, 0, 0});
    const CalTime jan1_0600 = date_to_caltime(date(2022, 1, 1), ClockRec{0, 6, 0, 0});
    const Case cases[] = {
        {"XYZ-14", dec31_noon, date(2022, 1, 1)},   // 14 hours east: already the next day
        {"ABC+12", jan1_0600, date(2021, 12, 31)},  // 12 hours west: still the day before
        {"GMT0", dec31_noon, date(2021, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        engine_reset();
        setenv("TZ", c.zone, 1);
        tzset();
        fixed_now = c.now;
        engine_clock = fixed_clock;
        enter_gmt_zone();
        ASSERT_STREQ(std::getenv("TZ"), "GMT0");

        DateRec today{};
        get_today(today);
        EXPECT_EQ(today.year, c.want.year);
        EXPECT_EQ(today.month, c.want.month);
        EXPECT_EQ(today.day, c.want.day);
        EXPECT_STREQ(std::getenv("TZ"), "GMT0");
        // conversions after the reading are still UTC
        std::time_t t = c.now;
        std::tm local{};
        localtime_r(&t, &local);
        EXPECT_EQ(local.tm_hour, caltime_parts(c.now).hour);
    }
}

// A second enter_gmt_zone must not mistake GMT0 for the user's zone.
TEST_F(TodayTest, EnteringGmtTwiceKeepsTheUsersZone) {
    setenv("TZ", "XYZ-14", 1);
    tzset();
    fixed_now = date_to_caltime(date(2021, 12, 31), ClockRec{0, 12, 0, 0});
    engine_clock = fixed_clock;
    enter_gmt_zone();
    enter_gmt_zone();
    DateRec today{};
    get_today(today);
    EXPECT_EQ(today.year, 2022);
    EXPECT_EQ(today.month, 1);
    EXPECT_EQ(today.day, 1);
}

}  // namespace

namespace {

// The zone is worked out once: daylight-saving changes up to a year later
// still move the date, and TZ is never switched again (a later change of TZ
// goes unnoticed).  The C library, in the same zone, is the oracle.
TEST_F(TodayTest, FollowsTheUsersDaylightSavingWithoutReadingTheZoneAgain) {
    const char* zone = "EST5EDT,M3.2.0,M11.1.0";  // UTC-5, and UTC-4 from March to November
    setenv("TZ", zone, 1);
    tzset();
    const std::time_t start = std::time(nullptr);
    fixed_now = start;
    engine_clock = fixed_clock;
    remember_user_zone();
    setenv("TZ", "XYZ-14", 1);
    std::vector<std::pair<std::time_t, DateRec>> seen;
    // Every 7 days and 1 hour, so that each hour of the day comes round.
    for (std::time_t t = start; t < start + 380LL * 86400; t += 7 * 86400 + 3600) {
        fixed_now = t;
        DateRec today{};
        get_today(today);
        seen.emplace_back(t, today);
    }
    EXPECT_STREQ(std::getenv("TZ"), "XYZ-14");
    setenv("TZ", zone, 1);
    tzset();
    for (const auto& [t, today] : seen) {
        std::tm local{};
        localtime_r(&t, &local);
        SCOPED_TRACE(std::asctime(&local));
        EXPECT_EQ(today.year, local.tm_year + 1900);
        EXPECT_EQ(today.month, local.tm_mon + 1);
        EXPECT_EQ(today.day, local.tm_mday);
    }
}

// A zone "file" that is a terminal or a FIFO is not read (the read could
// block); the zone is UTC, as the C library makes of a file without a zone.
TEST_F(TodayTest, AZoneFileThatIsNoRegularFileIsUtcUnread) {
    for (const char* zone : {":/dev/null", "/dev/zero", ":/nonexistent/zone"}) {
        SCOPED_TRACE(zone);
        engine_reset();
        setenv("TZ", zone, 1);
        fixed_now = date_to_caltime(date(2021, 12, 31), ClockRec{0, 23, 0, 0});
        engine_clock = fixed_clock;
        enter_gmt_zone();
        DateRec today{};
        get_today(today);
        EXPECT_EQ(today.year, 2021);
        EXPECT_EQ(today.month, 12);
        EXPECT_EQ(today.day, 31);
    }
}

}  // namespace

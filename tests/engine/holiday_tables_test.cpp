// The two holiday calendars: golden lists, an independent oracle for every
// year, the weekend property, and the lookup with its rebuilds.
#include "holidays.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace daycount::engine;

namespace {

using namespace std::chrono;

constexpr ClockRec MIDNIGHT{};
constexpr int LAST_DAY = 24855;  // 2038-01-19, the day of the largest CalTime

enum class Cal { FED, CA };

const char* cal_name(Cal cal) { return cal == Cal::FED ? "federal" : "California"; }
int per_year(Cal cal) { return cal == Cal::FED ? FEDERAL_HOLIDAYS_PER_YEAR : CALIFORNIA_HOLIDAYS_PER_YEAR; }

void build(Cal cal, int first_year, HolidayTable& table) {
    const auto y = static_cast<std::int16_t>(first_year);
    ASSERT_EQ(cal == Cal::FED ? build_federal_holidays(y, table) : build_california_holidays(y, table), 1);
}

CalTime midnight(int y, int m, int d) {
    return static_cast<CalTime>(
        sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}}.time_since_epoch().count() *
        SECONDS_PER_DAY);
}

std::string ymd_of(CalTime t) {
    const year_month_day ymd{sys_days{days{t / SECONDS_PER_DAY}}};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int{ymd.year()}, unsigned{ymd.month()}, unsigned{ymd.day()});
    return buf;
}

int weekday_of(CalTime t) { return static_cast<int>(weekday{sys_days{days{t / SECONDS_PER_DAY}}}.c_encoding()); }

// One of the program's two tables as at program start: all zero, but for the
// calendar it holds.
void as_at_start(HolidayTable& table) {
    const CalendarId cal = &table == &ca_holidays ? CalendarId::CALIFORNIA : CalendarId::FEDERAL;
    std::memset(&table, 0, sizeof table);
    table.calendar = cal;
}

class HolidayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_reset();
        holidays_in_force = 1;
    }
    void TearDown() override { engine_reset(); }
};

// ------------------------------------------------------------ golden lists

struct Golden {
    const char* name;
    int month, day, weekday;
};

// 1990: January 1 and February 12 are Mondays, November 11 a Sunday.
const Golden FEDERAL_1990[] = {
    {"New Years", 1, 1, 1},
    {"M.L. King Birthday", 1, 15, 1},
    {"Washington Birthday", 2, 19, 1},
    {"Memorial Day", 5, 28, 1},
    {"July 4th", 7, 4, 3},
    {"Labor Day", 9, 3, 1},
    {"Columbus Day", 10, 8, 1},
    {"Veterans Day", 11, 12, 1},
    {"Thanksgiving", 11, 22, 4},
    {"Day After Thanksgiving", 11, 23, 5},
    {"Christmas", 12, 25, 2},
};
const Golden CALIFORNIA_1990[] = {
    {"New Years", 1, 1, 1},
    {"M.L. King Birthday", 1, 15, 1},
    {"Lincoln Day", 2, 12, 1},
    {"Washington Birthday", 2, 19, 1},
    {"Memorial Day", 5, 28, 1},
    {"July 4th", 7, 4, 3},
    {"Labor Day", 9, 3, 1},
    {"Columbus Day", 10, 8, 1},
    {"Veterans Day", 11, 12, 1},
    {"Thanksgiving", 11, 22, 4},
    {"Day After Thanksgiving", 11, 23, 5},
    {"Christmas", 12, 25, 2},
};

TEST_F(HolidayTest, Golden1990BothCalendars) {
    for (Cal cal : {Cal::FED, Cal::CA}) {
        SCOPED_TRACE(cal_name(cal));
        HolidayTable table{};
        build(cal, 1990, table);
        const Golden* golden = cal == Cal::FED ? FEDERAL_1990 : CALIFORNIA_1990;
        for (int j = 0; j < per_year(cal); ++j) {
            const Golden& g = golden[j];
            EXPECT_STREQ(table.names[j], g.name) << "slot " << j;
            EXPECT_EQ(ymd_of(table.times[j]), ymd_of(midnight(1990, g.month, g.day))) << "slot " << j << " " << g.name;
            EXPECT_EQ(weekday_of(table.times[j]), g.weekday) << "slot " << j << " " << g.name;
        }
        EXPECT_EQ(table.first_year, 1990);
        EXPECT_EQ(table.last_year, 1993);
    }
}

// The weekend rules and the fourth-Friday rule, one row per observed case.
TEST_F(HolidayTest, ObservanceCases) {
    struct Case {
        const char* what;
        Cal cal;
        int first_year, slot;
        const char* name;
        const char* want;  // observed date
    };
    const Case cases[] = {
        {"Veterans Day 1989, a Saturday", Cal::FED, 1989, 7, "Veterans Day", "1989-11-13"},
        {"Veterans Day 1989, a Saturday", Cal::CA, 1989, 8, "Veterans Day", "1989-11-10"},
        {"Veterans Day 1990, a Sunday", Cal::FED, 1990, 7, "Veterans Day", "1990-11-12"},
        {"Veterans Day 1990, a Sunday", Cal::CA, 1990, 8, "Veterans Day", "1990-11-12"},
        {"Christmas 2021, a Saturday", Cal::FED, 2021, 10, "Christmas", "2021-12-25"},
        {"Christmas 2021, a Saturday", Cal::CA, 2021, 11, "Christmas", "2021-12-24"},
        {"Christmas 2022, a Sunday", Cal::CA, 2022, 11, "Christmas", "2022-12-26"},
        {"July 4th 2020, a Saturday", Cal::FED, 2020, 4, "July 4th", "2020-07-04"},
        {"July 4th 2020, a Saturday", Cal::CA, 2020, 5, "July 4th", "2020-07-03"},
        {"July 4th 2021, a Sunday", Cal::CA, 2021, 5, "July 4th", "2021-07-05"},
        {"Lincoln Day 1994, a Saturday", Cal::CA, 1994, 2, "Lincoln Day", "1994-02-11"},
        {"Lincoln Day 1995, a Sunday", Cal::CA, 1995, 2, "Lincoln Day", "1995-02-13"},
        {"Lincoln Day 1995 in a 1994 table", Cal::CA, 1994, 12 + 2, "Lincoln Day", "1995-02-13"},
        {"New Years 2022, a Saturday", Cal::FED, 2022, 0, "New Years", "2022-01-01"},
        {"New Years 2022 in its own slot", Cal::CA, 2022, 0, "New Years", "2021-12-31"},
        {"New Years 2022 in a 2019 table", Cal::CA, 2019, 3 * 12, "New Years", "2021-12-31"},
        {"New Years 2023, a Sunday", Cal::CA, 2023, 0, "New Years", "2023-01-02"},
        {"Thanksgiving 2024", Cal::FED, 2024, 8, "Thanksgiving", "2024-11-28"},
        {"Day After Thanksgiving 2024, the fourth Friday", Cal::FED, 2024, 9, "Day After Thanksgiving", "2024-11-22"},
        {"Thanksgiving 2024", Cal::CA, 2024, 9, "Thanksgiving", "2024-11-28"},
        {"Day After Thanksgiving 2024, the fourth Friday", Cal::CA, 2024, 10, "Day After Thanksgiving", "2024-11-22"},
        {"Christmas 2037 ends a table built for 2040", Cal::FED, 2040, 43, "Christmas", "2037-12-25"},
        {"Christmas 2037 ends a table built for 2040", Cal::CA, 2040, 47, "Christmas", "2037-12-25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + cal_name(c.cal));
        HolidayTable table{};
        build(c.cal, c.first_year, table);
        EXPECT_STREQ(table.names[c.slot], c.name) << "slot " << c.slot;
        EXPECT_EQ(ymd_of(table.times[c.slot]), c.want) << "slot " << c.slot;
    }
}

TEST_F(HolidayTest, ALateFirstYearGivesTheTableFor2034) {
    for (Cal cal : {Cal::FED, Cal::CA}) {
        HolidayTable want{};
        build(cal, 2034, want);
        for (int y : {2035, 2037, 2038, 2040, SHRT_MAX}) {
            SCOPED_TRACE(std::string(cal_name(cal)) + " " + std::to_string(y));
            HolidayTable table{};
            build(cal, y, table);
            EXPECT_EQ(table.first_year, 2034);
            EXPECT_EQ(table.last_year, 2037);
            EXPECT_EQ(std::memcmp(table.times, want.times, sizeof want.times), 0);
            EXPECT_EQ(std::memcmp(table.names, want.names, sizeof want.names), 0);
            EXPECT_EQ(weekday_of(table.times[4 * per_year(cal) - 1]), 5);  // Friday 2037-12-25
        }
    }
}

// ------------------------------------------------------------ every year

// The rules written again with std::chrono: the observed midnight of holiday
// j of `cal` in year y.
CalTime oracle(Cal cal, int j, int y) {
    const year yy{y};
    auto nth = [&](unsigned m, unsigned wd, unsigned n) { return sys_days{yy / month{m} / weekday{wd}[n]}; };
    auto last = [&](unsigned m, unsigned wd) { return sys_days{yy / month{m} / weekday{wd}[std::chrono::last]}; };
    auto fixed = [&](unsigned m, unsigned d, int sat, int sun) {
        sys_days t{yy / month{m} / day{d}};
        const weekday wd{t};
        if (wd == Saturday) t += days{sat};
        if (wd == Sunday) t += days{sun};
        return t;
    };
    if (cal == Cal::CA) {
        if (j == 2) return static_cast<CalTime>(fixed(2, 12, -1, 1).time_since_epoch().count() * SECONDS_PER_DAY);
        if (j > 2) --j;  // the rest follow the federal order
    }
    const bool ca = cal == Cal::CA;
    sys_days t;
    switch (j) {
        case 0: t = ca ? fixed(1, 1, -1, 1) : fixed(1, 1, 0, 0); break;
        case 1: t = nth(1, 1, 3); break;
        case 2: t = nth(2, 1, 3); break;
        case 3: t = last(5, 1); break;
        case 4: t = ca ? fixed(7, 4, -1, 1) : fixed(7, 4, 0, 0); break;
        case 5: t = nth(9, 1, 1); break;
        case 6: t = nth(10, 1, 2); break;
        case 7: t = ca ? fixed(11, 11, -1, 1) : fixed(11, 11, 2, 1); break;
        case 8: t = nth(11, 4, 4); break;
        case 9: t = nth(11, 5, 4); break;
        default: t = ca ? fixed(12, 25, -1, 1) : fixed(12, 25, 0, 0); break;
    }
    return static_cast<CalTime>(t.time_since_epoch().count() * SECONDS_PER_DAY);
}

TEST_F(HolidayTest, EveryTableMatchesTheRulesWrittenAgain) {
    for (Cal cal : {Cal::FED, Cal::CA}) {
        const int c = per_year(cal);
        for (int first = 1970; first <= 2034; ++first) {
            HolidayTable table{};
            build(cal, first, table);
            ASSERT_EQ(table.first_year, first);
            ASSERT_EQ(table.last_year, first + 3);
            for (int k = 0; k < TABLE_YEARS; ++k)
                for (int j = 0; j < c; ++j) {
                    const int slot = k * c + j;
                    ASSERT_EQ(ymd_of(table.times[slot]), ymd_of(oracle(cal, j, first + k)))
                        << cal_name(cal) << " table " << first << " slot " << slot << " " << table.names[slot];
                    ASSERT_STREQ(table.names[slot], (cal == Cal::FED ? FEDERAL_1990 : CALIFORNIA_1990)[j].name);
                }
            for (int slot = 4 * c; slot < HOLIDAY_SLOTS; ++slot) {  // the end mark and after
                ASSERT_EQ(table.times[slot], 0) << cal_name(cal) << " table " << first << " slot " << slot;
                ASSERT_EQ(table.names[slot][0], '\0');
            }
        }
    }
}

// Only the three federal fixed dates stay on a weekend; a wrong sign in any
// shift shows up here as a Saturday or Sunday.
TEST_F(HolidayTest, EveryEntryIsAWeekdayExceptTheFederalFixedDates) {
    for (Cal cal : {Cal::FED, Cal::CA}) {
        const int c = per_year(cal);
        int weekend_entries = 0;
        for (int first = 1970; first <= 2034; ++first) {
            HolidayTable table{};
            build(cal, first, table);
            for (int slot = 0; slot < 4 * c; ++slot) {
                const int wd = weekday_of(table.times[slot]);
                if (wd != 0 && wd != 6) continue;
                const std::string name = table.names[slot];
                ASSERT_TRUE(cal == Cal::FED && (name == "New Years" || name == "July 4th" || name == "Christmas"))
                    << cal_name(cal) << " " << name << " on " << ymd_of(table.times[slot]);
                ++weekend_entries;
            }
        }
        if (cal == Cal::FED) {
            EXPECT_GT(weekend_entries, 0);  // the federal dates do stay put
        }
    }
}

// ------------------------------------------------------------ the lookup

TEST_F(HolidayTest, LookupScenarios) {
    struct Case {
        const char* what;
        Cal cal;
        int built;  // first year of the table before the lookup; 0: never built
        CalTime t;
        int want, first_after;
    };
    const CalTime hour = 3600;
    const Case cases[] = {
        {"inside the table", Cal::FED, 1990, midnight(1990, 12, 25), 1, 1990},
        {"an ordinary day", Cal::FED, 1990, midnight(1990, 12, 26), 0, 1990},
        {"Christmas 1990 at 13:00", Cal::FED, 1990, midnight(1990, 12, 25) + 13 * hour, 1, 1990},
        {"the last second of Christmas", Cal::CA, 1990, midnight(1990, 12, 26) - 1, 1, 1990},
        {"the last year of the table", Cal::FED, 1990, midnight(1993, 12, 25), 1, 1990},
        {"forward into a new year", Cal::FED, 1990, midnight(1994, 1, 1), 1, 1994},
        {"forward, not a holiday", Cal::FED, 1990, midnight(1994, 1, 3), 0, 1994},
        {"backward into an earlier year", Cal::FED, 1990, midnight(1989, 12, 25), 1, 1989},
        {"backward, not a holiday", Cal::CA, 1990, midnight(1989, 12, 31), 0, 1989},
        {"far forward", Cal::CA, 1970, midnight(2030, 11, 22), 1, 2030},
        {"far backward", Cal::CA, 2034, midnight(1975, 2, 12), 1, 1975},  // Lincoln Day, a Wednesday
        {"a table never built", Cal::CA, 0, midnight(1994, 2, 11), 1, 1994},
        {"1970 at instant 0", Cal::FED, 1970, 0, 1, 1970},
        {"1970 at instant 0", Cal::CA, 1970, 0, 1, 1970},
        {"Christmas 1970", Cal::FED, 1970, midnight(1970, 12, 25), 1, 1970},
        {"Christmas 1970", Cal::CA, 1970, midnight(1970, 12, 25), 1, 1970},
        {"a day before 1970", Cal::FED, 1990, -SECONDS_PER_DAY, 0, 1970},
        {"a day before 1970, table for 1970", Cal::CA, 1970, -7 * SECONDS_PER_DAY, 0, 1970},
        {"the largest negative instant", Cal::FED, 1990, INT32_MIN, 0, 1970},
        // We used to cut the last second of 1969 back to instant 0, New Years 1970.
        {"the last second of 1969", Cal::FED, 1970, -1, 0, 1970},
        {"the last second of 1969", Cal::CA, 1990, -1, 0, 1970},
        {"2038", Cal::FED, 2000, midnight(2038, 1, 5), 0, 2034},
        {"2038", Cal::CA, 2034, midnight(2038, 1, 12), 0, 2034},
        {"the largest CalTime", Cal::CA, 1990, INT32_MAX, 0, 2034},
        {"California New Years 2022, table 2019-2022", Cal::CA, 2019, midnight(2021, 12, 31), 1, 2019},
        {"California New Years 2022, table 2021-2024", Cal::CA, 2021, midnight(2021, 12, 31), 1, 2021},
        {"California New Years 2022, table 2022-2025", Cal::CA, 2022, midnight(2021, 12, 31), 1, 2021},
        {"California New Years 2022, table 2018-2021", Cal::CA, 2018, midnight(2021, 12, 31), 1, 2018},
        {"federal 2021-12-31, table 2018-2021", Cal::FED, 2018, midnight(2021, 12, 31), 0, 2018},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + cal_name(c.cal));
        HolidayTable& table = c.cal == Cal::FED ? fed_holidays : ca_holidays;
        as_at_start(table);
        if (c.built) build(c.cal, c.built, table);
        EXPECT_EQ(is_holiday(c.t, table), c.want);
        EXPECT_EQ(table.first_year, c.first_after);
        EXPECT_EQ(table.last_year, c.first_after + 3);
    }
}

// A table outside the two program-wide ones rebuilds with the calendar it
// was built from (the lister's tables are its own).
TEST_F(HolidayTest, ATableRebuildsWithItsOwnCalendar) {
    HolidayTable table{};
    build(Cal::CA, 1990, table);
    EXPECT_EQ(is_holiday(midnight(1994, 2, 11), table), 1);  // Lincoln Day 1994 moved to Friday
    EXPECT_EQ(table.first_year, 1994);
    EXPECT_STREQ(table.names[2], "Lincoln Day");
}

TEST_F(HolidayTest, HolidaysOffAnswersZeroAndLeavesTheTableUntouched) {
    holidays_in_force = 0;
    for (int built : {0, 1990}) {
        HolidayTable& table = ca_holidays;
        as_at_start(table);
        if (built) build(Cal::CA, built, table);
        HolidayTable before;
        std::memcpy(&before, &table, sizeof table);
        for (CalTime t : {midnight(1990, 12, 25), midnight(2010, 12, 24), CalTime{0}, CalTime{-1}, INT32_MAX})
            EXPECT_EQ(is_holiday(t, table), 0) << ymd_of(t < 0 ? 0 : t);
        EXPECT_EQ(std::memcmp(&before, &table, sizeof table), 0) << "built " << built;
    }
}

// ------------------------------------------------------------ against brute force

// Every observed holiday midnight of a calendar, from freshly built tables,
// plus the two holidays of 2038 that fall inside the CalTime domain.
std::set<CalTime> all_holidays(Cal cal) {
    std::set<CalTime> all;
    for (int first = 1970; first <= 2034; ++first) {
        HolidayTable table{};
        build(cal, first, table);
        for (int slot = 0; slot < 4 * per_year(cal); ++slot) all.insert(table.times[slot]);
    }
    all.insert(midnight(2038, 1, 1));   // New Years, a Friday
    all.insert(midnight(2038, 1, 18));  // M.L. King Birthday, the third Monday
    return all;
}

// The answer never depends on the years the table covered before.  We used to
// miss a California New Years moved back to December 31 of the table's last
// year (Friday 2021-12-31 with a table for 2018-2021).
TEST_F(HolidayTest, EveryDayAgreesWithBruteForceWhateverTheTableCoveredBefore) {
    const int starts[] = {0, 1970, 1973, 1985, 2000, 2018, 2021, 2022, 2034};
    for (Cal cal : {Cal::FED, Cal::CA}) {
        const std::set<CalTime> holidays = all_holidays(cal);
        HolidayTable& table = cal == Cal::FED ? fed_holidays : ca_holidays;
        std::vector<HolidayTable> start_tables(std::size(starts));
        for (std::size_t i = 0; i < std::size(starts); ++i) {
            as_at_start(table);
            start_tables[i] = table;
            if (starts[i]) build(cal, starts[i], start_tables[i]);
        }
        for (int d = 0; d <= LAST_DAY; ++d) {
            const CalTime t = d * SECONDS_PER_DAY;
            const int want = holidays.count(t) ? 1 : 0;
            for (std::size_t i = 0; i < std::size(starts); ++i) {
                std::memcpy(&table, &start_tables[i], sizeof table);
                const CalTime noon = d == LAST_DAY ? t : t + 12 * 3600;
                ASSERT_EQ(is_holiday(noon, table), want)
                    << cal_name(cal) << " " << ymd_of(t) << " table from " << starts[i];
            }
        }
    }
}

// Each December 31 against every table a lookup could start from.
TEST_F(HolidayTest, EveryDecember31AgreesWithBruteForceFromEveryTable) {
    for (Cal cal : {Cal::FED, Cal::CA}) {
        const std::set<CalTime> holidays = all_holidays(cal);
        HolidayTable& table = cal == Cal::FED ? fed_holidays : ca_holidays;
        for (int y = 1970; y <= 2037; ++y) {
            const CalTime t = midnight(y, 12, 31);
            for (int first = 1970; first <= 2034; ++first) {
                build(cal, first, table);
                ASSERT_EQ(is_holiday(t, table), holidays.count(t) ? 1 : 0)
                    << cal_name(cal) << " " << y << "-12-31 table from " << first;
            }
        }
    }
}

// Day by day forward and then backward through one table, as a long count does.
TEST_F(HolidayTest, WalksForwardAndBackwardAgreeWithBruteForce) {
    for (Cal cal : {Cal::FED, Cal::CA}) {
        const std::set<CalTime> holidays = all_holidays(cal);
        HolidayTable& table = cal == Cal::FED ? fed_holidays : ca_holidays;
        as_at_start(table);
        for (int d = 0; d <= LAST_DAY; ++d)
            ASSERT_EQ(is_holiday(d * SECONDS_PER_DAY, table), holidays.count(d * SECONDS_PER_DAY) ? 1 : 0)
                << cal_name(cal) << " forward " << ymd_of(d * SECONDS_PER_DAY);
        for (int d = LAST_DAY; d >= 0; --d)
            ASSERT_EQ(is_holiday(d * SECONDS_PER_DAY, table), holidays.count(d * SECONDS_PER_DAY) ? 1 : 0)
                << cal_name(cal) << " backward " << ymd_of(d * SECONDS_PER_DAY);
    }
}

// 2038 lies outside every table, yet its first two holidays are holidays.
TEST_F(HolidayTest, The2038HolidaysInsideTheDomainAreFound) {
    for (Cal cal : {Cal::FED, Cal::CA}) {
        HolidayTable& table = cal == Cal::FED ? fed_holidays : ca_holidays;
        for (int first : {1990, 2034}) {
            for (int d = 1; d <= 19; ++d) {
                const CalTime t = midnight(2038, 1, d);
                build(cal, first, table);
                const int want = d == 1 || d == 18 ? 1 : 0;
                EXPECT_EQ(is_holiday(t, table), want) << cal_name(cal) << " 2038-01-" << d << " from " << first;
                EXPECT_EQ(table.first_year, 2034);
                EXPECT_EQ(table.last_year, 2037);
                if (d < 19) {
                    EXPECT_EQ(is_holiday(t + SECONDS_PER_DAY - 1, table), want);  // 23:59:59
                }
            }
            EXPECT_EQ(weekday_of(midnight(2038, 1, 1)), 5);
            EXPECT_EQ(weekday_of(midnight(2038, 1, 18)), 1);
        }
    }
}

}  // namespace

// ------------------------------------------------------------ the rule data

// Each calendar's rows fill one year of its table: as many as the table's
// holidays a year, names that fit a slot, and in California one row (Lincoln
// Day) that is not federal, the lister's row of its own.
TEST_F(HolidayTest, RuleRowsFitTheTables) {
    const struct {
        CalendarId id;
        int per_year;
        int california_only;
    } cases[] = {{CalendarId::FEDERAL, FEDERAL_HOLIDAYS_PER_YEAR, 0},
                 {CalendarId::CALIFORNIA, CALIFORNIA_HOLIDAYS_PER_YEAR, 1},
                 {CalendarId::NONE, 0, 0}};
    for (const auto& c : cases) {
        const BuiltinCalendar& info = CALENDARS[static_cast<int>(c.id)];
        SCOPED_TRACE(info.name);
        EXPECT_EQ(info.id, c.id);
        ASSERT_EQ(static_cast<int>(info.rules.size()), c.per_year);
        EXPECT_LE(c.per_year * TABLE_YEARS, HOLIDAY_SLOTS);
        int not_federal = 0;
        for (const HolidayRule& rule : info.rules) {
            EXPECT_LT(rule.name.size(), static_cast<std::size_t>(HOLIDAY_NAME_SIZE)) << rule.name;
            if (c.id == CalendarId::CALIFORNIA && !rule.federal) ++not_federal;
        }
        EXPECT_EQ(not_federal, c.california_only);
        CalendarId found;
        ASSERT_TRUE(calendar_by_name(info.name, found));
        EXPECT_EQ(found, c.id);
    }
    CalendarId found;
    EXPECT_TRUE(calendar_by_name("Ca", found));
    EXPECT_EQ(found, CalendarId::CALIFORNIA);
    EXPECT_FALSE(calendar_by_name("cal", found));
}

// workdays_test.cpp - the wide day count against the stepping reference.
//
// Every answer of the index must be the reference's (the *_by_steps
// functions), whether the index answers without being built (a year at a
// time, as a single query does), fresh for one query, or built whole; over
// every start of some whole years, including the ends of each calendar's
// range, and over a large random sample of the whole range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "bits.h"
#include "workday_calendars.h"
#include "workdays.h"

using namespace daycount::engine;
using namespace daycount::workdays;

namespace daycount::workdays {
bool operator==(const CountResult& a, const CountResult& b) { return a.status == b.status && a.count == b.count; }
}  // namespace daycount::workdays

namespace {

using namespace workdays_test;

enum class Mode { WORKING, CAL_ANY, CAL_AFTER, CAL_BEFORE, BETWEEN, CHECK };
constexpr Mode COUNT_MODES[] = {Mode::WORKING, Mode::CAL_ANY, Mode::CAL_AFTER, Mode::CAL_BEFORE, Mode::BETWEEN};

const char* mode_name(Mode m) {
    switch (m) {
        case Mode::WORKING: return "working";
        case Mode::CAL_ANY: return "calendar/any";
        case Mode::CAL_AFTER: return "calendar/after";
        case Mode::CAL_BEFORE: return "calendar/before";
        case Mode::BETWEEN: return "between";
        case Mode::CHECK: return "check";
    }
    return "?";
}

std::string show_day(std::int64_t d) {
    if (d < CIVIL_FIRST_DAY || d > CIVIL_LAST_DAY) return "day " + std::to_string(d);
    const CivilDate c = civil_from_days(static_cast<Days>(d));
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d (day %lld)", c.year, c.month, c.day, static_cast<long long>(d));
    return text;
}

// One answer of any query, in one shape.
struct Answer {
    CountStatus status;
    std::int64_t value;  // the day or the count; 0 unless OK
    DayKind kind;        // CHECK only
    std::string names;   // CHECK only
    bool operator==(const Answer&) const = default;
};

void PrintTo(const Answer& a, std::ostream* os) {
    static const char* const statuses[] = {"OK", "START_OUTSIDE", "RESULT_OUTSIDE"};
    static const char* const kinds[] = {"WORKING", "WEEKEND", "HOLIDAY"};
    *os << statuses[static_cast<int>(a.status)] << " " << a.value << " " << kinds[static_cast<int>(a.kind)] << " \""
        << a.names << "\"";
}

Answer of(DayResult r) { return {r.status, r.status == CountStatus::OK ? r.day : 0, DayKind::WORKING, {}}; }
Answer of(CountResult r) { return {r.status, r.status == CountStatus::OK ? r.count : 0, DayKind::WORKING, {}}; }
Answer of(const DayCheck& c) {
    return {c.status, 0, c.status == CountStatus::OK ? c.kind : DayKind::WORKING, c.holidays};
}

Land land_of(Mode m) { return m == Mode::CAL_AFTER ? Land::AFTER : m == Mode::CAL_BEFORE ? Land::BEFORE : Land::ANY; }

// BETWEEN runs from start to start + n.
Answer by_steps(const CalendarRules& cal, Mode m, Days start, std::int64_t n) {
    switch (m) {
        case Mode::WORKING: return of(add_working_days_by_steps(cal, start, n));
        case Mode::BETWEEN: return of(working_days_between_by_steps(cal, start, static_cast<Days>(start + n)));
        case Mode::CHECK: return of(check_day_by_steps(cal, start));
        default: return of(add_calendar_days_by_steps(cal, start, n, land_of(m)));
    }
}

Answer fast(WorkdayIndex& index, Mode m, Days start, std::int64_t n) {
    switch (m) {
        case Mode::WORKING: return of(add_working_days(index, start, n));
        case Mode::BETWEEN: return of(working_days_between(index, start, static_cast<Days>(start + n)));
        case Mode::CHECK: return of(check_day(index, start));
        default: return of(add_calendar_days(index, start, n, land_of(m)));
    }
}

WorkdayIndex lazy_index(const CalendarRules& cal) {
    WorkdayIndex index(cal);
    index.build_on_demand = false;
    return index;
}

// The calendars by name, for the test names.
class WorkdaysTest : public ::testing::TestWithParam<int> {
protected:
    static const NamedCalendar& named(int i) {
        static const std::vector<NamedCalendar> calendars = all_calendars();
        return calendars[static_cast<std::size_t>(i)];
    }
    const CalendarRules& cal() const { return *named(GetParam()).cal; }

    void SetUp() override {
        lazy = lazy_index(cal());
        built = WorkdayIndex(cal());
        workday_index_build(built);
        ASSERT_TRUE(workday_index_built(built));
    }

    // The reference's answer, and the same from the lazy index, the built
    // one and (when `fresh`) a new index asked only this.
    void expect_same(Mode m, Days start, std::int64_t n, bool fresh) {
        const Answer want = by_steps(cal(), m, start, n);
        const auto where = [&] {
            return std::string(mode_name(m)) + " from " + show_day(start) + " n " + std::to_string(n) +
                   (want.status == CountStatus::OK && m != Mode::BETWEEN && m != Mode::CHECK
                        ? " want " + show_day(want.value)
                        : "");
        };
        ASSERT_EQ(fast(lazy, m, start, n), want) << "lazy: " << where();
        ASSERT_EQ(fast(built, m, start, n), want) << "built: " << where();
        if (fresh) {
            WorkdayIndex once = lazy_index(cal());
            ASSERT_EQ(fast(once, m, start, n), want) << "fresh: " << where();
        }
    }

    WorkdayIndex lazy, built;
};

std::string calendar_name(const ::testing::TestParamInfo<int>& info) {
    return all_calendars()[static_cast<std::size_t>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Calendars, WorkdaysTest, ::testing::Range(0, static_cast<int>(all_calendars().size())),
                         calendar_name);

// Every start of a few whole years (where the calendar has them) and of the
// first two and last two years of its range, each count both ways and every
// mode; the ends of the range give results outside it.
TEST_P(WorkdaysTest, EveryStartOfWholeYears) {
    std::vector<int> years = {1583, 2000, 2099, 2100, 2101, 9998, 9999};
    years.insert(years.end(), {cal().first_year, cal().first_year + 1, cal().last_year - 1, cal().last_year});
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    const std::int64_t counts[] = {0, 1, -1, 2, -2, 5, -5, 23, -23, 260, -260, 1400, -1400};
    int asked = 0;
    for (int year : years) {
        if (year < cal().first_year || year > cal().last_year) continue;
        for (Days d = days_from_civil(year, 1, 1); d <= days_from_civil(year, 12, 31); ++d) {
            ASSERT_NO_FATAL_FAILURE(expect_same(Mode::CHECK, d, 0, d % 97 == 0));
            for (std::int64_t n : counts)
                for (Mode m : COUNT_MODES) ASSERT_NO_FATAL_FAILURE(expect_same(m, d, n, ++asked % 211 == 0));
        }
    }
}

// Starts uniform over the range and a little beyond it, a tenth of them
// near its ends; counts mostly short, some long, a few up to 100,000 and
// some past any range; every tenth query also on a fresh index.  Every
// other query counts the bytes of a word, where the processor's bit deposit
// would otherwise find the working day in it.
TEST_P(WorkdaysTest, RandomSampleOverTheRange) {
    const bool deposit = workdays_bit_deposit;
    std::mt19937_64 rng(20261224u + static_cast<unsigned>(GetParam()));
    const Days first = calendar_first_day(cal()), last = calendar_last_day(cal());
    auto uniform = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    WorkdayIndex on_demand(cal());  // builds itself along the way
    for (int i = 0; i < 40000; ++i) {
        Days start;
        if (uniform(0, 9) == 0)
            start = static_cast<Days>(uniform(0, 1) ? uniform(first - 3, first + 400) : uniform(last - 400, last + 3));
        else
            start = static_cast<Days>(uniform(first - 30, last + 30));
        const int size = static_cast<int>(uniform(0, 999));
        std::int64_t n = size < 600   ? uniform(-64, 64)
                         : size < 900 ? uniform(-3000, 3000)
                         : size < 993 ? uniform(-30000, 30000)
                         : size < 998 ? uniform(-100000, 100000)
                                      : (uniform(0, 1) ? 1 : -1) * uniform(3'000'000, 4'000'000);
        const Mode m = i % 6 == 5 ? Mode::CHECK : COUNT_MODES[i % 5];
        workdays_bit_deposit = deposit && i % 2 == 0;
        // A count past any range is refused before any step: the reference
        // stays quick.  BETWEEN needs an end of 32 bits.
        if (m == Mode::BETWEEN && (n > 4'000'000 || n < -4'000'000)) n /= 2;
        ASSERT_NO_FATAL_FAILURE(expect_same(m, start, n, i % 10 == 0));
        ASSERT_EQ(fast(on_demand, m, start, n), by_steps(cal(), m, start, n))
            << "on demand: " << mode_name(m) << " from " << show_day(start) << " n " << n;
    }
    workdays_bit_deposit = deposit;
    if (cal().last_year - cal().first_year > 100) {
        EXPECT_TRUE(workday_index_built(on_demand));
    }
}

// The processor asked as the compiler's own run-time asks it (vendor,
// BMI2, family): the same answer as the start value, which reads what the
// C library kept.
#if defined(__x86_64__) && defined(__GNUC__)
TEST(BitDeposit, FastWhereTheProcessorSaysSo) {
    __builtin_cpu_init();
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __asm__("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(1), "c"(0));
    const unsigned family = ((eax >> 8) & 0xF) + ((eax >> 20) & 0xFF);
    const bool fast =
        __builtin_cpu_supports("bmi2") && (__builtin_cpu_is("intel") || (__builtin_cpu_is("amd") && family >= 0x19));
    EXPECT_EQ(detail::deposit_is_fast(), fast);
}
#endif

// ---------------------------------------------------------------- worked cases

Days day(int y, int m, int d) { return days_from_civil(y, m, d); }

// The names of a day's holidays: in rule order, each name once, a name that
// begins another name still given.
TEST(WorkdaysNames, SharedDaysAndNames) {
    const CalendarRules gulf = gulf_calendar();
    struct Case {
        Days day;
        DayKind kind;
        const char* names;
    } const cases[] = {
        {day(2021, 5, 1), DayKind::HOLIDAY, "Labour Day; Bank Holiday Monday; Bank Holiday"},  // Saturday
        {day(2019, 12, 30), DayKind::HOLIDAY, "Shared; Other"},                                // Monday
        {day(2022, 12, 30), DayKind::HOLIDAY, "Shared"},  // Friday: the other two move on
        {day(2022, 12, 31), DayKind::WEEKEND, ""},
        {day(2023, 1, 1), DayKind::HOLIDAY, "New Year; Shared; Other; Year End"},  // Sunday
        {day(2000, 6, 15), DayKind::HOLIDAY, "Jubilee"},
        {day(2001, 6, 14), DayKind::WORKING, ""},
        {day(2022, 12, 29), DayKind::WORKING, ""},
    };
    WorkdayIndex lazy = lazy_index(gulf), built(gulf);
    workday_index_build(built);
    for (const Case& c : cases) {
        for (WorkdayIndex* index : {&lazy, &built}) {
            const DayCheck got = check_day(*index, c.day);
            EXPECT_EQ(got.status, CountStatus::OK) << show_day(c.day);
            EXPECT_EQ(got.kind, c.kind) << show_day(c.day);
            EXPECT_EQ(got.holidays, c.names) << show_day(c.day);
        }
        const DayCheck steps = check_day_by_steps(gulf, c.day);
        EXPECT_EQ(steps.kind, c.kind) << show_day(c.day);
        EXPECT_EQ(steps.holidays, c.names) << show_day(c.day);
    }
}

// A calendar without a single working day: no count of working days ends,
// no landing finds a day, the count between is always 0.
TEST(WorkdaysEdges, CalendarWithoutWorkingDays) {
    const CalendarRules closed = custom("closed", ALL_WEEKDAYS, 2000, 2001, {fixed("Day", 3, 1)});
    for (bool build : {false, true}) {
        WorkdayIndex index = lazy_index(closed);
        if (build) workday_index_build(index);
        const Days mid = day(2000, 6, 1);
        EXPECT_EQ(add_working_days(index, mid, 1).status, CountStatus::RESULT_OUTSIDE);
        EXPECT_EQ(add_working_days(index, mid, -1).status, CountStatus::RESULT_OUTSIDE);
        EXPECT_EQ(add_working_days(index, mid, 0).day, mid);
        EXPECT_EQ(add_calendar_days(index, mid, 3, Land::AFTER).status, CountStatus::RESULT_OUTSIDE);
        EXPECT_EQ(add_calendar_days(index, mid, 3, Land::ANY).day, mid + 3);
        EXPECT_EQ(working_days_between(index, day(2000, 1, 1), day(2001, 12, 31)).count, 0);
        EXPECT_EQ(check_day(index, day(2000, 3, 1)).kind, DayKind::HOLIDAY);
        EXPECT_EQ(check_day(index, day(2000, 3, 2)).kind, DayKind::WEEKEND);
        for (Mode m : COUNT_MODES)
            for (std::int64_t n : {1, -1, 400, -400})
                EXPECT_EQ(fast(index, m, mid, n), by_steps(closed, m, mid, n)) << mode_name(m) << " " << n;
    }
}

// Long runs of holidays: every answer of the built index against the
// working days listed from the calendar's observed holidays; counts from a
// sample of working days to every fifth, and every day's check and
// landings.
TEST(WorkdaysEdges, LongRunsOfHolidays) {
    const CalendarRules cal = packed_calendar();
    std::vector<Days> working;
    std::vector<ObservedHoliday> observed;
    for (int year = cal.first_year; year <= cal.last_year; ++year) {
        observed.clear();
        observed_holidays(cal, year, observed);
        for (Days d = day(year, 1, 1); d <= day(year, 12, 31); ++d)
            if (std::none_of(observed.begin(), observed.end(), [d](const ObservedHoliday& h) { return h.day == d; }))
                working.push_back(d);
    }
    ASSERT_GT(working.size(), 1000u);
    WorkdayIndex index(cal);
    workday_index_build(index);
    const auto count = static_cast<std::int64_t>(working.size());
    for (std::int64_t i = 0; i < count; i += 7) {
        for (std::int64_t j = 0; j < count; j += 5) {
            if (i == j) continue;
            ASSERT_EQ(add_working_days(index, working[i], j - i).day, working[j])
                << show_day(working[i]) << " " << j - i;
            ASSERT_EQ(working_days_between(index, working[i], working[j]).count, j - i) << show_day(working[i]);
        }
        ASSERT_EQ(add_working_days(index, working[i], count - i).status, CountStatus::RESULT_OUTSIDE);
        ASSERT_EQ(add_working_days(index, working[i], -i - 1).status, CountStatus::RESULT_OUTSIDE);
    }
    for (Days d = calendar_first_day(cal); d <= calendar_last_day(cal); ++d) {
        const auto next = std::lower_bound(working.begin(), working.end(), d);
        const bool works = next != working.end() && *next == d;
        ASSERT_EQ(check_day(index, d).kind, works ? DayKind::WORKING : DayKind::HOLIDAY) << show_day(d);
        const DayResult after = add_calendar_days(index, d, 0, Land::AFTER);
        if (next == working.end())
            ASSERT_EQ(after.status, CountStatus::RESULT_OUTSIDE) << show_day(d);
        else
            ASSERT_EQ(after.day, *next) << show_day(d);
        const DayResult before = add_calendar_days(index, d, 0, Land::BEFORE);
        const auto last = std::upper_bound(working.begin(), working.end(), d);
        if (last == working.begin())
            ASSERT_EQ(before.status, CountStatus::RESULT_OUTSIDE) << show_day(d);
        else
            ASSERT_EQ(before.day, *(last - 1)) << show_day(d);
    }
}

// A year of a hundred and more holidays, several on a day and runs over
// one another (a calendar text can give thousands): the lazy and the built
// index answer as the reference, each day's names in rule order.
TEST(WorkdaysEdges, MoreThanAHundredHolidaysAYear) {
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) names.push_back("H" + std::to_string(i));
    std::vector<HolidayRule> rules;
    for (int i = 0; i < 120; ++i) {
        HolidayRule r = fixed(names[static_cast<std::size_t>(i)].c_str(), 1 + i % 12, 1 + (i * 7) % 28,
                              i % 3 == 0 ? Observe::NEXT_FREE : Observe::NONE);
        if (i % 10 == 1) {
            r.days = static_cast<std::int16_t>(2 + i % 9);
            r.observe = Observe::NONE;
        }
        rules.push_back(r);
    }
    const CalendarRules many = custom("many", 0b1000001, 2000, 2002, rules);
    WorkdayIndex lazy = lazy_index(many), built(many);
    workday_index_build(built);
    // Every day's check; the counts from every fifth day (the reference
    // steps through every rule a day).
    for (Days d = day(2000, 1, 1); d <= day(2002, 12, 31); ++d) {
        const Answer want = by_steps(many, Mode::CHECK, d, 0);
        ASSERT_EQ(fast(lazy, Mode::CHECK, d, 0), want) << show_day(d);
        ASSERT_EQ(fast(built, Mode::CHECK, d, 0), want) << show_day(d);
        if ((d - day(2000, 1, 1)) % 5 != 0) continue;
        for (Mode m : COUNT_MODES)
            for (std::int64_t n : {1, -3, 20})
                ASSERT_EQ(fast(built, m, d, n), by_steps(many, m, d, n)) << mode_name(m) << " " << show_day(d);
    }
    // The ten rules of January 1 (every twelfth), on a Monday.
    EXPECT_EQ(check_day(built, day(2001, 1, 1)).holidays, "H0; H12; H24; H36; H48; H60; H72; H84; H96; H108");
}

// The statuses at and beyond the ends of the whole range.
TEST(WorkdaysEdges, EndsOfTheWholeRange) {
    const CalendarRules fed = builtin_calendar(CalendarId::FEDERAL);
    WorkdayIndex index(fed);
    EXPECT_EQ(add_working_days(index, CIVIL_LAST_DAY, 1).status, CountStatus::RESULT_OUTSIDE);
    EXPECT_EQ(add_working_days(index, CIVIL_FIRST_DAY, -1).status, CountStatus::RESULT_OUTSIDE);
    EXPECT_EQ(add_working_days(index, CIVIL_LAST_DAY + 1, 0).status, CountStatus::START_OUTSIDE);
    EXPECT_EQ(add_calendar_days(index, CIVIL_FIRST_DAY - 1, 5, Land::ANY).status, CountStatus::START_OUTSIDE);
    EXPECT_EQ(add_calendar_days(index, CIVIL_LAST_DAY, 1, Land::ANY).status, CountStatus::RESULT_OUTSIDE);
    EXPECT_EQ(add_calendar_days(index, CIVIL_FIRST_DAY, INT64_MAX, Land::ANY).status, CountStatus::RESULT_OUTSIDE);
    EXPECT_EQ(add_working_days(index, CIVIL_FIRST_DAY, INT64_MIN).status, CountStatus::RESULT_OUTSIDE);
    EXPECT_EQ(working_days_between(index, CIVIL_FIRST_DAY, CIVIL_LAST_DAY + 1).status, CountStatus::START_OUTSIDE);
    EXPECT_EQ(check_day(index, CIVIL_FIRST_DAY - 1).status, CountStatus::START_OUTSIDE);
    // 9999-12-31 is a Friday; 1583-01-01 a Saturday, New Years besides.
    EXPECT_EQ(add_calendar_days(index, CIVIL_LAST_DAY - 10, 10, Land::AFTER).day, CIVIL_LAST_DAY);
    EXPECT_EQ(add_calendar_days(index, CIVIL_FIRST_DAY + 5, -5, Land::BEFORE).status, CountStatus::RESULT_OUTSIDE);
    EXPECT_EQ(add_calendar_days(index, CIVIL_FIRST_DAY + 5, -5, Land::AFTER).day, CIVIL_FIRST_DAY + 2);
    // The whole range, both ways.
    const CountResult all = working_days_between(index, CIVIL_FIRST_DAY, CIVIL_LAST_DAY);
    ASSERT_EQ(all.status, CountStatus::OK);
    // Backwards the count takes the first day and leaves the last: a Saturday
    // in, a working Friday out.
    EXPECT_EQ(working_days_between(index, CIVIL_LAST_DAY, CIVIL_FIRST_DAY).count, -(all.count - 1));
    EXPECT_EQ(add_working_days(index, CIVIL_FIRST_DAY, all.count).day, CIVIL_LAST_DAY);
    EXPECT_EQ(add_working_days(index, CIVIL_FIRST_DAY, all.count + 1).status, CountStatus::RESULT_OUTSIDE);
    EXPECT_EQ(all, working_days_between_by_steps(fed, CIVIL_FIRST_DAY, CIVIL_LAST_DAY));
}

}  // namespace

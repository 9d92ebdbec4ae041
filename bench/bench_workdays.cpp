// bench_workdays.cpp - the wide day count: a mixed workload over the whole
// range once the index is built, the cost of a single query on a fresh
// index, the build itself, and count_days' mixed workload in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "workdays.h"
#include "workload.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calc;

namespace {

enum Mode : std::uint8_t { WORKING, CAL_ANY, CAL_AFTER, CAL_BEFORE, BETWEEN, CHECK, MODES };

constexpr int CALENDARS = 4;  // fed, ca, none, and a calendar as a file gives it

// The calendar a file might give: Friday and Saturday off, Easter rules, a
// rule in force for some years only, a holiday that moves into the next year.
CalendarRules file_like_calendar() {
    CalendarRules cal;
    cal.name = "file-like";
    cal.weekend = 0b1100000;
    auto rule = [](const char* name, RuleKind kind, int month, int day, Observe observe) {
        HolidayRule r;
        r.name = name;
        r.kind = kind;
        r.month = static_cast<std::int8_t>(month);
        r.day = static_cast<std::int8_t>(day);
        r.observe = observe;
        return r;
    };
    cal.rules.push_back(rule("New Year", RuleKind::FIXED_DATE, 1, 1, Observe::NEAREST));
    HolidayRule good_friday = rule("Good Friday", RuleKind::EASTER, 0, 0, Observe::NEXT);
    good_friday.offset = -2;
    cal.rules.push_back(good_friday);
    HolidayRule easter_monday = rule("Easter Monday", RuleKind::EASTER, 0, 0, Observe::NONE);
    easter_monday.offset = 1;
    cal.rules.push_back(easter_monday);
    HolidayRule founding = rule("Founding Day", RuleKind::FIXED_DATE, 3, 22, Observe::PREVIOUS);
    founding.from = 1900;
    founding.to = 2100;
    cal.rules.push_back(founding);
    HolidayRule harvest = rule("Harvest", RuleKind::NTH_WEEKDAY, 10, 0, Observe::NONE);
    harvest.weekday = 0;
    harvest.nth = 5;
    cal.rules.push_back(harvest);
    cal.rules.push_back(rule("Year End", RuleKind::FIXED_DATE, 12, 31, Observe::NEXT));
    return cal;
}

struct Calendars {
    std::array<CalendarRules, CALENDARS> cals;
    Calendars()
        : cals{builtin_calendar(CalendarId::FEDERAL), builtin_calendar(CalendarId::CALIFORNIA),
               builtin_calendar(CalendarId::NONE), file_like_calendar()} {}
};

const Calendars& calendars() {
    static const Calendars c;
    return c;
}

// One built index per calendar, built before any measurement.
std::array<WorkdayIndex, CALENDARS>& built_indexes() {
    static std::array<WorkdayIndex, CALENDARS> indexes = [] {
        std::array<WorkdayIndex, CALENDARS> made;
        for (int c = 0; c < CALENDARS; ++c) {
            made[c] = WorkdayIndex(calendars().cals[c]);
            workday_index_build(made[c]);
        }
        return made;
    }();
    return indexes;
}

struct Query {
    Days start;
    std::int32_t n;  // the count; BETWEEN: the other day minus start
    Mode mode;
    std::uint8_t calendar;
};

constexpr std::size_t QUERIES = 1'000'000;
constexpr std::uint64_t SEED = 20261224;

// Starts uniform over 1583-9999, counts uniform -100,000 .. 100,000, modes
// and calendars uniform (or the ones given).  Some counts end outside the
// range: those are answered (RESULT_OUTSIDE) like any other.
std::vector<Query> workload(int only_mode = -1, int only_calendar = -1, Days first = CIVIL_FIRST_DAY,
                            Days last = CIVIL_LAST_DAY, std::int32_t longest = 100000) {
    std::mt19937_64 rng(SEED);
    std::uniform_int_distribution<Days> start(first, last);
    std::uniform_int_distribution<std::int32_t> count(-longest, longest);
    std::uniform_int_distribution<int> mode(0, MODES - 1), cal(0, CALENDARS - 1);
    std::vector<Query> queries(QUERIES);
    for (Query& q : queries) {
        q.start = start(rng);
        q.n = count(rng);
        q.mode = static_cast<Mode>(only_mode >= 0 ? only_mode : mode(rng));
        q.calendar = static_cast<std::uint8_t>(only_calendar >= 0 ? only_calendar : cal(rng));
    }
    return queries;
}

// The answer folded into one number, so that nothing is optimised away.
// One jump on the mode, as a caller's dispatch would be.
inline std::int64_t run(WorkdayIndex& index, const Query& q) {
    switch (q.mode) {
        case WORKING: return add_working_days(index, q.start, q.n).day;
        case CAL_ANY: return add_calendar_days(index, q.start, q.n, Land::ANY).day;
        case CAL_AFTER: return add_calendar_days(index, q.start, q.n, Land::AFTER).day;
        case CAL_BEFORE: return add_calendar_days(index, q.start, q.n, Land::BEFORE).day;
        case BETWEEN: return working_days_between(index, q.start, q.start + q.n).count;
        case CHECK: return static_cast<std::int64_t>(check_day(index, q.start).kind);
        case MODES: break;
    }
    __builtin_unreachable();
}

// One query per iteration, walking the list round.
void run_queries(benchmark::State& state, const std::vector<Query>& queries) {
    auto& indexes = built_indexes();
    const Query* const first = queries.data();
    const Query* const end = first + queries.size();
    const Query* q = first;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run(indexes[q->calendar], *q));
        if (++q == end) q = first;
    }
    state.SetItemsProcessed(state.iterations());
}

// Every mode, every calendar.
void BM_workdays_mixed(benchmark::State& state) {
    static const std::vector<Query> queries = workload();
    run_queries(state, queries);
}
BENCHMARK(BM_workdays_mixed)->MinTime(1.0);

// The same queries in runs of one mode, as batches of one command give
// them: the mixed list less the caller's jumps between modes.
void BM_workdays_mixed_in_runs(benchmark::State& state) {
    static const std::vector<Query> queries = [] {
        std::vector<Query> q = workload();
        std::stable_sort(q.begin(), q.end(), [](const Query& a, const Query& b) { return a.mode < b.mode; });
        return q;
    }();
    run_queries(state, queries);
}
BENCHMARK(BM_workdays_mixed_in_runs)->MinTime(1.0);

const char* const MODE_NAMES[MODES] = {"working",         "calendar_any", "calendar_after",
                                       "calendar_before", "between",      "check"};
const char* const CALENDAR_NAMES[CALENDARS] = {"fed", "ca", "none", "file_like"};

// One mode, every calendar.
void BM_workdays_mode(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const std::vector<Query> queries = workload(mode);
    state.SetLabel(MODE_NAMES[mode]);
    run_queries(state, queries);
}
BENCHMARK(BM_workdays_mode)->DenseRange(0, MODES - 1)->MinTime(0.5);

// One mode over one year with counts up to 100: everything in cache, the
// cost of the arithmetic alone.
void BM_workdays_mode_cached(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const std::vector<Query> queries =
        workload(mode, -1, days_from_civil(2000, 1, 1), days_from_civil(2000, 12, 31), 100);
    state.SetLabel(MODE_NAMES[mode]);
    run_queries(state, queries);
}
BENCHMARK(BM_workdays_mode_cached)->DenseRange(0, MODES - 1)->MinTime(0.5);

// Every mode, one calendar.
void BM_workdays_calendar(benchmark::State& state) {
    const int cal = static_cast<int>(state.range(0));
    const std::vector<Query> queries = workload(-1, cal);
    state.SetLabel(CALENDAR_NAMES[cal]);
    run_queries(state, queries);
}
BENCHMARK(BM_workdays_calendar)->DenseRange(0, CALENDARS - 1)->MinTime(0.5);

// A fresh index and one query, as a single run of daycalc: range(0) the
// calendar, range(1) the count (working days, and the working days between
// the start and the day that many calendar days on).
void BM_workdays_one_query(benchmark::State& state) {
    const CalendarRules& cal = calendars().cals[static_cast<std::size_t>(state.range(0))];
    const auto n = static_cast<std::int32_t>(state.range(1));
    const bool between = state.range(2) != 0;
    const Days start = days_from_civil(2024, 6, 3);
    for (auto _ : state) {
        WorkdayIndex index(cal);
        if (between)
            benchmark::DoNotOptimize(working_days_between(index, start, start + n).count);
        else
            benchmark::DoNotOptimize(add_working_days(index, start, n).day);
    }
    state.SetLabel(std::string(CALENDAR_NAMES[state.range(0)]) + (between ? " between" : " working"));
}
BENCHMARK(BM_workdays_one_query)
    ->ArgsProduct({{0, 1, 2, 3}, {10, -10, 100000, -100000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The whole index of one calendar.
void BM_workdays_build(benchmark::State& state) {
    const CalendarRules& cal = calendars().cals[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        WorkdayIndex index(cal);
        workday_index_build(index);
        benchmark::DoNotOptimize(index.built.get());
    }
    state.SetLabel(CALENDAR_NAMES[state.range(0)]);
}
BENCHMARK(BM_workdays_build)->DenseRange(0, CALENDARS - 1)->Unit(benchmark::kMillisecond);

// The stepping reference on the first queries of the mixed list.
void BM_workdays_by_steps_mixed(benchmark::State& state) {
    static const std::vector<Query> queries = workload();
    std::size_t i = 0;
    for (auto _ : state) {
        const Query& q = queries[i];
        const CalendarRules& cal = calendars().cals[q.calendar];
        switch (q.mode) {
            case WORKING: benchmark::DoNotOptimize(add_working_days_by_steps(cal, q.start, q.n).day); break;
            case BETWEEN:
                benchmark::DoNotOptimize(working_days_between_by_steps(cal, q.start, q.start + q.n).count);
                break;
            case CHECK: benchmark::DoNotOptimize(check_day_by_steps(cal, q.start).kind); break;
            default:
                benchmark::DoNotOptimize(add_calendar_days_by_steps(cal, q.start, q.n,
                                                                    q.mode == CAL_ANY     ? Land::ANY
                                                                    : q.mode == CAL_AFTER ? Land::AFTER
                                                                                          : Land::BEFORE)
                                             .day);
        }
        if (++i == queries.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_workdays_by_steps_mixed)->MinTime(1.0)->Unit(benchmark::kMicrosecond);

// count_days' mixed workload (bench_count_days runs the same), for the
// figures side by side.
void BM_count_days_mixed(benchmark::State& state) {
    static const std::vector<daycount::bench::Query> queries = daycount::bench::mixed_workload();
    daycount::bench::prepare_engine();
    std::size_t i = 0;
    for (auto _ : state) {
        const daycount::bench::Query& q = queries[i];
        daycount::bench::use_calendar(q.calendar);
        benchmark::DoNotOptimize(count_days(q.start, q.count, q.flags));
        if (++i == queries.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_count_days_mixed)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();

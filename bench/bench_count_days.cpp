// bench_count_days.cpp - count_days: the longest counts the calculator
// runs, a mixed workload, and the stepping rule on the same work.
#include <benchmark/benchmark.h>

#include "workload.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calc;

namespace {

using daycount::bench::Query;

const std::vector<Query>& workload() {
    static const std::vector<Query> queries = daycount::bench::mixed_workload();
    return queries;
}

// The queries that a plain business-day offset expresses exactly (counts
// of working days, 1 or more): the peer comparison runs these.
const std::vector<Query>& working_day_workload() {
    static const std::vector<Query> queries = [] {
        std::vector<Query> picked;
        for (const Query& q : workload())
            if (!(q.flags & CF_COUNT_DAYS_OFF) && q.count > 0) picked.push_back(q);
        return picked;
    }();
    return queries;
}

// The worst case: 999 California working days forwards.
void BM_count_days_worst(benchmark::State& state, int year, int month, int day) {
    daycount::bench::prepare_engine();
    daycount::bench::use_calendar(CalendarId::CALIFORNIA);
    const CalTime start = daycount::bench::midnight(year, month, day);
    for (auto _ : state) {
        CalTime s = start;
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(count_days(s, 999, CF_PLUS));
    }
}
BENCHMARK_CAPTURE(BM_count_days_worst, ca_plus999_from_2033_12_30, 2033, 12, 30);
BENCHMARK_CAPTURE(BM_count_days_worst, ca_plus999_from_1990_01_01, 1990, 1, 1);

void BM_count_days_by_steps_worst(benchmark::State& state, int year, int month, int day) {
    daycount::bench::prepare_engine();
    daycount::bench::use_calendar(CalendarId::CALIFORNIA);
    const CalTime start = daycount::bench::midnight(year, month, day);
    for (auto _ : state) benchmark::DoNotOptimize(count_days_by_steps(start, 999, CF_PLUS));
}
BENCHMARK_CAPTURE(BM_count_days_by_steps_worst, ca_plus999_from_2033_12_30, 2033, 12, 30)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_count_days_by_steps_worst, ca_plus999_from_1990_01_01, 1990, 1, 1)->Unit(benchmark::kMicrosecond);

// One query per iteration, walking the list round; the calendar of each
// query is put in force first, as two stores.  The time per iteration is
// the time per query.
template <CalTime (*count)(CalTime, std::int16_t, CountFlags)>
void run_queries(benchmark::State& state, const std::vector<Query>& queries) {
    daycount::bench::prepare_engine();
    std::size_t i = 0;
    for (auto _ : state) {
        const Query& q = queries[i];
        daycount::bench::use_calendar(q.calendar);
        benchmark::DoNotOptimize(count(q.start, q.count, q.flags));
        if (++i == queries.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["queries_in_list"] = static_cast<double>(queries.size());
}

void BM_count_days_mixed(benchmark::State& state) { run_queries<count_days>(state, workload()); }
BENCHMARK(BM_count_days_mixed)->MinTime(1.0);

// The stepping rule takes tens of microseconds a query: in its run time it
// gets through the first ten thousand or so queries of the same list.
void BM_count_days_by_steps_mixed(benchmark::State& state) { run_queries<count_days_by_steps>(state, workload()); }
BENCHMARK(BM_count_days_by_steps_mixed)->MinTime(2.0)->Unit(benchmark::kMicrosecond);

void BM_count_days_working_days_only(benchmark::State& state) {
    run_queries<count_days>(state, working_day_workload());
}
BENCHMARK(BM_count_days_working_days_only)->MinTime(1.0);

// What the first count of a run pays for making the count of its calendar
// (the calculator counts in one calendar only), and making all three.
void BM_count_index_build(benchmark::State& state) {
    daycount::bench::prepare_engine();
    const auto cal = static_cast<CalendarId>(state.range(0));
    daycount::bench::use_calendar(cal);
    const CalTime start = daycount::bench::midnight(1990, 1, 1);
    for (auto _ : state) {
        count_reset();
        benchmark::DoNotOptimize(count_days(start, 1, CF_PLUS));
    }
}
BENCHMARK(BM_count_index_build)
    ->Arg(int(CalendarId::NONE))
    ->Arg(int(CalendarId::FEDERAL))
    ->Arg(int(CalendarId::CALIFORNIA))
    ->Unit(benchmark::kMicrosecond);

void BM_count_index_build_all(benchmark::State& state) {
    daycount::bench::prepare_engine();
    for (auto _ : state) {
        count_reset();
        for (CalendarId cal : {CalendarId::NONE, CalendarId::FEDERAL, CalendarId::CALIFORNIA})
            benchmark::DoNotOptimize(&count_index(cal));
    }
}
BENCHMARK(BM_count_index_build_all)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

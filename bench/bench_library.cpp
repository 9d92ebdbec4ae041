// bench_library.cpp - the library's calls: the span forms over a million
// dates beside the engine's own count on the same dates (the per-query
// figures, after one build of the index), the day-number forms over the
// same dates as int64 columns, a single date at a time on a
// built calendar, and what a one-shot program pays: making a calendar and
// asking it one question.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "daycount/daycount.h"
#include "state.h"

namespace {

using namespace std::chrono;
// The engine's count, beside the library's.
using daycount::engine::Days;
using daycount::workdays::add_working_days;
using daycount::workdays::DayResult;
using daycount::workdays::WorkdayIndex;
using daycount::workdays::working_days_between;

constexpr std::size_t SIZE = 1 << 20;

// As bench_workdays' modes: counts uniform over -100,000 .. 100,000
// working days, the end dates of between that many calendar days on; the
// starts uniform over 1990-9590, from where every count stays inside the
// years (a span call stops at a count that leaves them).  A fixed seed.
struct Workload {
    std::vector<sys_days> starts, ends, days_out;
    std::vector<std::int64_t> counts, counts_out;
    std::unique_ptr<bool[]> flags{new bool[SIZE]};
    Workload() : starts(SIZE), ends(SIZE), days_out(SIZE), counts(SIZE), counts_out(SIZE) {
        std::mt19937_64 rng(42);
        const auto first = sys_days{1990y / 1 / 1}.time_since_epoch().count();
        const auto last = sys_days{9590y / 12 / 31}.time_since_epoch().count();
        std::uniform_int_distribution<std::int64_t> day(first, last), count(-100'000, 100'000);
        for (std::size_t i = 0; i < SIZE; ++i) {
            starts[i] = sys_days{days{day(rng)}};
            counts[i] = count(rng);
            ends[i] = starts[i] + days{counts[i]};
        }
    }
};

Workload& workload() {
    static Workload w;
    return w;
}

const daycount::Calendar& ca() {
    static const daycount::Calendar cal = daycount::Calendar::named("ca");
    return cal;
}

void BM_SpanAdd(benchmark::State& state) {
    Workload& w = workload();
    for (auto _ : state) ca().add(w.starts, w.counts, w.days_out);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SIZE));
}
BENCHMARK(BM_SpanAdd)->Unit(benchmark::kMillisecond);

// The engine's count (workdays.h) in a plain loop over the same dates and
// counts, on the same calendar: what the span form adds to it.
void BM_EngineLoopAdd(benchmark::State& state) {
    Workload& w = workload();
    ca().add(w.starts, w.counts, w.days_out);  // built
    WorkdayIndex& index = daycount::detail::state_of(ca()).index;
    for (auto _ : state) {
        for (std::size_t i = 0; i < SIZE; ++i) {
            const DayResult r =
                add_working_days(index, static_cast<Days>(w.starts[i].time_since_epoch().count()), w.counts[i]);
            w.days_out[i] = sys_days{days{r.day}};
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SIZE));
}
BENCHMARK(BM_EngineLoopAdd)->Unit(benchmark::kMillisecond);

void BM_EngineLoopBetween(benchmark::State& state) {
    Workload& w = workload();
    ca().add(w.starts, w.counts, w.days_out);  // built
    WorkdayIndex& index = daycount::detail::state_of(ca()).index;
    for (auto _ : state) {
        for (std::size_t i = 0; i < SIZE; ++i)
            w.counts_out[i] = working_days_between(index, static_cast<Days>(w.starts[i].time_since_epoch().count()),
                                                   static_cast<Days>(w.ends[i].time_since_epoch().count()))
                                  .count;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SIZE));
}
BENCHMARK(BM_EngineLoopBetween)->Unit(benchmark::kMillisecond);

void BM_SpanAddCalendarDaysLandAfter(benchmark::State& state) {
    Workload& w = workload();
    for (auto _ : state) ca().add_calendar_days(w.starts, w.counts, daycount::Land::AFTER, w.days_out);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SIZE));
}
BENCHMARK(BM_SpanAddCalendarDaysLandAfter)->Unit(benchmark::kMillisecond);

void BM_SpanBetween(benchmark::State& state) {
    Workload& w = workload();
    for (auto _ : state) ca().between(w.starts, w.ends, w.counts_out);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SIZE));
}
BENCHMARK(BM_SpanBetween)->Unit(benchmark::kMillisecond);

void BM_SpanBetweenInclusive(benchmark::State& state) {
    Workload& w = workload();
    for (auto _ : state) ca().between_inclusive(w.starts, w.ends, w.counts_out);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SIZE));
}
BENCHMARK(BM_SpanBetweenInclusive)->Unit(benchmark::kMillisecond);

void BM_SpanIsWorkingDay(benchmark::State& state) {
    Workload& w = workload();
    for (auto _ : state) ca().is_working_day(w.starts, std::span<bool>(w.flags.get(), SIZE));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SIZE));
}
BENCHMARK(BM_SpanIsWorkingDay)->Unit(benchmark::kMillisecond);

// The day-number forms over the same dates as int64 columns (the Python
// module's calls): a column of counts, and one count broadcast (stride 0).
struct Numbers {
    std::vector<std::int64_t> starts, ends, out;
    Numbers() {
        const Workload& w = workload();
        for (std::size_t i = 0; i < SIZE; ++i) {
            starts.push_back(w.starts[i].time_since_epoch().count());
            ends.push_back(w.ends[i].time_since_epoch().count());
        }
        out.resize(SIZE);
    }
};

Numbers& numbers() {
    static Numbers n;
    return n;
}

void BM_DayNumbersAdd(benchmark::State& state) {
    Numbers& d = numbers();
    const Workload& w = workload();
    for (auto _ : state)
        if (ca().try_add(SIZE, {d.starts.data()}, {w.counts.data()}, {d.out.data()})) state.SkipWithError("a fault");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SIZE));
}
BENCHMARK(BM_DayNumbersAdd)->Unit(benchmark::kMillisecond);

void BM_DayNumbersAddBroadcast(benchmark::State& state) {
    Numbers& d = numbers();
    const std::int64_t n = 250;
    for (auto _ : state)
        if (ca().try_add(SIZE, {d.starts.data()}, {&n, 0}, {d.out.data()})) state.SkipWithError("a fault");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SIZE));
}
BENCHMARK(BM_DayNumbersAddBroadcast)->Unit(benchmark::kMillisecond);

void BM_DayNumbersBetween(benchmark::State& state) {
    Numbers& d = numbers();
    for (auto _ : state)
        if (ca().try_between(SIZE, {d.starts.data()}, {d.ends.data()}, {d.out.data()})) state.SkipWithError("a fault");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SIZE));
}
BENCHMARK(BM_DayNumbersBetween)->Unit(benchmark::kMillisecond);

void BM_DayNumbersIsWorkingDay(benchmark::State& state) {
    Numbers& d = numbers();
    std::unique_ptr<bool[]> flags(new bool[SIZE]);
    for (auto _ : state)
        if (ca().try_is_working_day(SIZE, {d.starts.data()}, {flags.get()})) state.SkipWithError("a fault");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * SIZE));
}
BENCHMARK(BM_DayNumbersIsWorkingDay)->Unit(benchmark::kMillisecond);

// One date a call, on a calendar whose index is built: the call and its
// checks around the same count.
void BM_SingleAddBuilt(benchmark::State& state) {
    Workload& w = workload();
    ca().add(w.starts, w.counts, w.days_out);  // built
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ca().add(w.starts[i], w.counts[i]));
        i = (i + 1) & (SIZE - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SingleAddBuilt);

// A one-shot program: the built-in calendar made and asked one question,
// answered a year at a time (the index is not built).
void BM_OneShotBuiltIn(benchmark::State& state) {
    for (auto _ : state) {
        const daycount::Calendar fed = daycount::Calendar::named("fed");
        benchmark::DoNotOptimize(fed.add(2027y / 12 / 23, 10));
    }
}
BENCHMARK(BM_OneShotBuiltIn)->Unit(benchmark::kMicrosecond);

// The same with the shipped calendar file us.toml read and checked.
void BM_OneShotFile(benchmark::State& state) {
    const std::string path = std::string(SHIPPED_CALENDARS_DIR) + "/us.toml";
    for (auto _ : state) {
        const daycount::Calendar us = daycount::Calendar::from_file(path);
        benchmark::DoNotOptimize(us.add(2027y / 12 / 23, 10));
    }
}
BENCHMARK(BM_OneShotFile)->Unit(benchmark::kMicrosecond);

// The whole index of a calendar, as the first span call builds it.
void BM_FirstSpanBuildsTheIndex(benchmark::State& state) {
    Workload& w = workload();
    for (auto _ : state) {
        const daycount::Calendar cal = daycount::Calendar::named("ca");
        cal.add(std::span(w.starts).first(64), std::span(w.counts).first(64), std::span(w.days_out).first(64));
    }
}
BENCHMARK(BM_FirstSpanBuildsTheIndex)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

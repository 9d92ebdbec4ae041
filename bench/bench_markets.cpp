// bench_markets.cpp - market dates on nyse: a date moved by each
// convention and a period added, in span form over 65,536 dates (the
// per-query figures) and one at a time; a 40-year quarterly schedule; the
// tables' build.  When QuantLib is found, its C++ does the same work in the
// same run (bench_markets_quantlib.cpp, each answer compared with ours
// before it is timed), and the run ends with how many times faster ours is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "calendar_source.h"
#include "daycount/markets.h"
#include "markets_workload.h"

namespace markets_bench {

const std::vector<Days>& dates() {
    static const std::vector<Days> d = [] {
        std::mt19937_64 rng(42);
        std::uniform_int_distribution<Days> day(days_from_civil(1991, 1, 1), days_from_civil(2100, 12, 31));
        std::vector<Days> out(SPAN);
        for (Days& x : out) x = day(rng);
        return out;
    }();
    return d;
}

namespace {

struct Nyse {
    daycount::engine::CalendarRules calendar;
    DayCount count;
    MarketCalendar market;
    Nyse() {
        if (!daycount::calendars::shipped_calendar("nyse", calendar)) std::abort();
        count = DayCount(calendar);
        market = MarketCalendar(count);
        market_calendar_build(market);
    }
};

}  // namespace

MarketCalendar& nyse() {
    static Nyse n;
    return n.market;
}

const std::vector<ScheduleCase>& schedule_cases() {
    static const std::vector<ScheduleCase> cases = [] {
        std::vector<ScheduleCase> out = {{"forward_modified_following", {}}, {"backward_eom", {}}};
        for (int i = 0; i < 64; ++i) {
            ScheduleRequest rq;
            rq.from = days_from_civil(2001, 3, 15) + 3 * i;
            rq.to = days_from_civil(2041, 3, 15) + 3 * i;
            rq.every = {3, TimeUnit::MONTHS};
            rq.convention = Convention::MODIFIED_FOLLOWING;
            out[0].requests.push_back(rq);
            rq.direction = Direction::BACKWARD;
            rq.end_of_month = true;
            rq.to = days_from_civil(2041, 3, 31) - (i % 4);
            out[1].requests.push_back(rq);
        }
        return out;
    }();
    return cases;
}

namespace {

void BM_AdjustSpan(benchmark::State& state, Convention c) {
    MarketCalendar& cal = nyse();
    const std::vector<Days>& in = dates();
    std::vector<Days> out(in.size());
    for (auto _ : state) {
        const SpanResult r = adjust(cal, in, c, out);
        if (r.status != CountStatus::OK) state.SkipWithError("a date outside the years");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// One date at a time, answers summed: what a caller that asks in a loop of
// its own pays.
void BM_AdjustOne(benchmark::State& state, Convention c) {
    MarketCalendar& cal = nyse();
    const std::vector<Days>& in = dates();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const Days d : in) sum += adjust(cal, d, c).day;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void BM_AddPeriodSpan(benchmark::State& state, const PeriodCase* p) {
    MarketCalendar& cal = nyse();
    const std::vector<Days>& in = dates();
    std::vector<Days> out(in.size());
    for (auto _ : state) {
        const SpanResult r = add_period(cal, in, p->period, p->convention, p->end_of_month, out);
        if (r.status != CountStatus::OK) state.SkipWithError("a date outside the years");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void BM_Schedule(benchmark::State& state, const ScheduleCase* c) {
    MarketCalendar& cal = nyse();
    std::vector<ScheduleDate> out;
    ScheduleFault fault;
    std::size_t i = 0, dates_made = 0;
    for (auto _ : state) {
        const ScheduleRequest& rq = c->requests[i++ % c->requests.size()];
        if (make_schedule(cal, rq, out, fault) != ScheduleStatus::OK) state.SkipWithError(fault.reason.c_str());
        dates_made += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["dates"] = static_cast<double>(dates_made) / static_cast<double>(state.iterations());
}

// A schedule into a new vector each time (make_schedule's plain form).
void BM_ScheduleFresh(benchmark::State& state, const ScheduleCase* c) {
    MarketCalendar& cal = nyse();
    std::size_t i = 0;
    for (auto _ : state) {
        ScheduleResult r = make_schedule(cal, c->requests[i++ % c->requests.size()]);
        benchmark::DoNotOptimize(r.dates.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// The library's span forms (daycount/markets.h) on the same dates as
// std::chrono::sys_days, nyse and the joint nyse+uk: their time beside the
// layer's is the conversion of the days to and from the library's type.
const std::vector<std::chrono::sys_days>& library_dates() {
    static const std::vector<std::chrono::sys_days> d = [] {
        std::vector<std::chrono::sys_days> out;
        for (const Days x : dates()) out.push_back(std::chrono::sys_days{std::chrono::days{x}});
        return out;
    }();
    return d;
}

void BM_LibraryAdjustSpan(benchmark::State& state, const char* calendar, Convention c) {
    const daycount::Calendar cal = daycount::Calendar::shipped(calendar);
    const std::vector<std::chrono::sys_days>& in = library_dates();
    std::vector<std::chrono::sys_days> out(in.size());
    daycount::adjust(cal, in, static_cast<daycount::Convention>(c), out);  // the tables, made once
    for (std::size_t i = 0; i < in.size(); i += 97)
        if (out[i] != daycount::adjust(cal, in[i], static_cast<daycount::Convention>(c)))
            return state.SkipWithError("a span answer differs from one date's");
    for (auto _ : state) {
        daycount::adjust(cal, in, static_cast<daycount::Convention>(c), out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void BM_LibraryAddPeriodSpan(benchmark::State& state, const PeriodCase* p) {
    const daycount::Calendar cal = daycount::Calendar::shipped("nyse");
    const std::vector<std::chrono::sys_days>& in = library_dates();
    std::vector<std::chrono::sys_days> out(in.size());
    const daycount::Period period{p->period.count, static_cast<daycount::TimeUnit>(p->period.unit)};
    const auto c = static_cast<daycount::Convention>(p->convention);
    daycount::add_period(cal, in, period, c, p->end_of_month, out);
    for (std::size_t i = 0; i < in.size(); i += 97)
        if (out[i] != daycount::add_period(cal, in[i], period, c, p->end_of_month))
            return state.SkipWithError("a span answer differs from one date's");
    for (auto _ : state) {
        daycount::add_period(cal, in, period, c, p->end_of_month, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void BM_BuildTables(benchmark::State& state) {
    MarketCalendar& built = nyse();
    MarketCalendar cal(*built.count);
    for (auto _ : state) {
        market_calendar_build(cal);
        benchmark::DoNotOptimize(cal.moves[0].data());
    }
}

// Prints the runs as the console does, and keeps each one's time per item
// (of repetitions, the median).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns_per_item;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (run.error_occurred || it == run.counters.end() || it->second.value <= 0) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            ns_per_item[run.benchmark_name()] = 1e9 / it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace
}  // namespace markets_bench

int main(int argc, char** argv) {
    using namespace markets_bench;
    for (const ConventionInfo& c : CONVENTIONS)
        benchmark::RegisterBenchmark(
            (std::string("markets/adjust/") + CONVENTION_SHORT[static_cast<int>(c.convention)]).c_str(), BM_AdjustSpan,
            c.convention);
    for (const Convention c : {Convention::FOLLOWING, Convention::MODIFIED_FOLLOWING})
        benchmark::RegisterBenchmark(
            (std::string("markets/adjust_one/") + CONVENTION_SHORT[static_cast<int>(c)]).c_str(), BM_AdjustOne, c);
    for (const PeriodCase& p : PERIOD_CASES)
        benchmark::RegisterBenchmark((std::string("markets/add_period/") + p.name).c_str(), BM_AddPeriodSpan, &p);
    for (const ScheduleCase& c : schedule_cases()) {
        benchmark::RegisterBenchmark((std::string("markets/schedule_40y_3m/") + c.name).c_str(), BM_Schedule, &c)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("markets/schedule_40y_3m_fresh/") + c.name).c_str(), BM_ScheduleFresh,
                                     &c)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("markets/build_tables", BM_BuildTables)->Unit(benchmark::kMillisecond);
    for (const Convention c : {Convention::FOLLOWING, Convention::MODIFIED_FOLLOWING}) {
        const std::string name = CONVENTION_SHORT[static_cast<int>(c)];
        benchmark::RegisterBenchmark(("library/adjust/" + name).c_str(), BM_LibraryAdjustSpan, "nyse", c);
        benchmark::RegisterBenchmark(("library/adjust_nyse+uk/" + name).c_str(), BM_LibraryAdjustSpan, "nyse+uk", c);
    }
    for (const PeriodCase& p : PERIOD_CASES)
        benchmark::RegisterBenchmark((std::string("library/add_period/") + p.name).c_str(), BM_LibraryAddPeriodSpan,
                                     &p);
#ifdef DAYCOUNT_BENCH_QUANTLIB
    register_quantlib();
#endif
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool heading = false;
    for (const auto& [name, ns] : reporter.ns_per_item) {
        if (name.rfind("quantlib/", 0) != 0) continue;
        const auto ours = reporter.ns_per_item.find("markets/" + name.substr(9));
        if (ours == reporter.ns_per_item.end()) continue;
        if (!heading) std::printf("\n%-58s %12s %12s %9s\n", "same work", "ours ns", "QuantLib ns", "times");
        heading = true;
        std::printf("%-58s %12.2f %12.1f %9.0f\n", name.substr(9).c_str(), ours->second, ns, ns / ours->second);
    }
    benchmark::Shutdown();
    return 0;
}

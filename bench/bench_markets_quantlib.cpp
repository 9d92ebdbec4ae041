// bench_markets_quantlib.cpp - QuantLib's C++ on bench_markets' work: the
// same dates adjusted, the same periods added (Calendar::advance) and the
// same schedules made, over a BespokeCalendar given nyse's days off, so
// that both sides answer over one calendar.  Every answer is compared with
// ours before a benchmark is timed; one that differs skips it with an error.
// QuantLib's dates are made before the timing: only its calendar's work is
// timed.
#include <benchmark/benchmark.h>

#include <ql/time/calendars/bespokecalendar.hpp>
#include <ql/time/schedule.hpp>

#include <string>
#include <vector>

#include "markets_workload.h"

namespace markets_bench {

namespace {

namespace ql = QuantLib;

// QuantLib's serial numbers count from 1899-12-30.
constexpr ql::Date::serial_type SERIAL_1970 = 25569;

ql::Date ql_date(Days d) { return ql::Date(static_cast<ql::Date::serial_type>(d) + SERIAL_1970); }
Days our_day(const ql::Date& d) { return static_cast<Days>(d.serialNumber() - SERIAL_1970); }

ql::BusinessDayConvention ql_convention(Convention c) {
    switch (c) {
        case Convention::FOLLOWING: return ql::Following;
        case Convention::MODIFIED_FOLLOWING: return ql::ModifiedFollowing;
        case Convention::PRECEDING: return ql::Preceding;
        case Convention::MODIFIED_PRECEDING: return ql::ModifiedPreceding;
        case Convention::NEAREST: return ql::Nearest;
        case Convention::UNADJUSTED: return ql::Unadjusted;
        case Convention::HALF_MONTH_MODIFIED_FOLLOWING: return ql::HalfMonthModifiedFollowing;
    }
    return ql::Unadjusted;
}

ql::Period ql_period(Period p) {
    static const ql::TimeUnit units[] = {ql::Days, ql::Weeks, ql::Months, ql::Years};
    return ql::Period(p.count, units[static_cast<int>(p.unit)]);
}

// nyse's days off as QuantLib's calendar: Saturday and Sunday, and every
// other day off of 1990-2199 as a holiday.
const ql::Calendar& ql_nyse() {
    static const ql::Calendar cal = [] {
        ql::BespokeCalendar b("nyse");
        b.addWeekend(ql::Saturday);
        b.addWeekend(ql::Sunday);
        MarketCalendar& ours = nyse();
        for (Days d = days_from_civil(1990, 1, 1); d <= days_from_civil(2199, 12, 31); ++d) {
            const DayResult r = next_or_same(*ours.count, d);
            const int weekday = (d % 7 + 11) % 7;  // 0 = Sunday
            if (r.day != d && weekday != 0 && weekday != 6) b.addHoliday(ql_date(d));
        }
        return ql::Calendar(b);
    }();
    return cal;
}

const std::vector<ql::Date>& ql_dates() {
    static const std::vector<ql::Date> d = [] {
        std::vector<ql::Date> out;
        for (const Days x : dates()) out.push_back(ql_date(x));
        return out;
    }();
    return d;
}

// The index of the first answer that differs from ours, or -1.
template <class Ours>
long first_difference(const std::vector<ql::Date>& theirs, Ours ours) {
    for (std::size_t i = 0; i < theirs.size(); ++i)
        if (our_day(theirs[i]) != ours(i)) return static_cast<long>(i);
    return -1;
}

void BM_QlAdjust(benchmark::State& state, Convention c) {
    const ql::Calendar& cal = ql_nyse();
    const std::vector<ql::Date>& in = ql_dates();
    std::vector<ql::Date> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = cal.adjust(in[i], ql_convention(c));
    const long at = first_difference(out, [&](std::size_t i) { return adjust(nyse(), dates()[i], c).day; });
    if (at >= 0) {
        state.SkipWithError(("differs from ours at date " + std::to_string(at)).c_str());
        return;
    }
    const ql::BusinessDayConvention qc = ql_convention(c);
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = cal.adjust(in[i], qc);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void BM_QlAdvance(benchmark::State& state, const PeriodCase* p) {
    const ql::Calendar& cal = ql_nyse();
    const std::vector<ql::Date>& in = ql_dates();
    std::vector<ql::Date> out(in.size());
    const ql::Period period = ql_period(p->period);
    const ql::BusinessDayConvention qc = ql_convention(p->convention);
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = cal.advance(in[i], period, qc, p->end_of_month);
    const long at = first_difference(out, [&](std::size_t i) {
        return add_period(nyse(), dates()[i], p->period, p->convention, p->end_of_month).day;
    });
    if (at >= 0) {
        state.SkipWithError(("differs from ours at date " + std::to_string(at)).c_str());
        return;
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = cal.advance(in[i], period, qc, p->end_of_month);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

ql::Schedule ql_schedule(const ScheduleRequest& rq) {
    return ql::Schedule(
        ql_date(rq.from), ql_date(rq.to), ql_period(rq.every), ql_nyse(), ql_convention(rq.convention),
        ql_convention(rq.end_convention.value_or(rq.convention)),
        rq.direction == Direction::BACKWARD ? ql::DateGeneration::Backward : ql::DateGeneration::Forward,
        rq.end_of_month);
}

void BM_QlSchedule(benchmark::State& state, const ScheduleCase* c) {
    for (const ScheduleRequest& rq : c->requests) {
        const ql::Schedule theirs = ql_schedule(rq);
        const ScheduleResult ours = make_schedule(nyse(), rq);
        bool same = ours.dates.size() == theirs.size();
        for (std::size_t i = 0; same && i < theirs.size(); ++i)
            same = our_day(theirs.date(i)) == ours.dates[i].date &&
                   (i == 0 || theirs.isRegular(i) == (ours.dates[i].kind == PeriodKind::REGULAR));
        if (!same) {
            state.SkipWithError("a schedule differs from ours");
            return;
        }
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const ql::Schedule s = ql_schedule(c->requests[i++ % c->requests.size()]);
        benchmark::DoNotOptimize(s.size());
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

void register_quantlib() {
    for (const ConventionInfo& c : CONVENTIONS)
        benchmark::RegisterBenchmark(
            (std::string("quantlib/adjust/") + CONVENTION_SHORT[static_cast<int>(c.convention)]).c_str(), BM_QlAdjust,
            c.convention)
            ->Unit(benchmark::kMillisecond);
    for (const PeriodCase& p : PERIOD_CASES)
        benchmark::RegisterBenchmark((std::string("quantlib/add_period/") + p.name).c_str(), BM_QlAdvance, &p)
            ->Unit(benchmark::kMillisecond);
    for (const ScheduleCase& c : schedule_cases())
        benchmark::RegisterBenchmark((std::string("quantlib/schedule_40y_3m/") + c.name).c_str(), BM_QlSchedule, &c)
            ->Unit(benchmark::kMicrosecond);
}

}  // namespace markets_bench

// bench_engine.cpp - the holiday engine: lookup, both builders and the two
// conversions.
#include <benchmark/benchmark.h>

#include "holidays.h"

using namespace daycount::engine;

namespace {

constexpr CalTime JAN_1_1990 = 631152000;
constexpr CalTime JAN_1_1993 = 725846400;

// A lookup of a day inside the table's first three years: one conversion
// and a scan.  Days walk round 1990-1992.
void BM_is_holiday(benchmark::State& state) {
    engine_reset();
    holidays_in_force = 1;
    build_california_holidays(1990, ca_holidays);
    int day = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(is_holiday(JAN_1_1990 + day * SECONDS_PER_DAY, ca_holidays));
        if (++day == 3 * 365) day = 0;
    }
}
BENCHMARK(BM_is_holiday);

// A day of the table's last year also checks the holidays of the year
// after (a New Years moved back to December 31).
void BM_is_holiday_last_year(benchmark::State& state) {
    engine_reset();
    holidays_in_force = 1;
    build_california_holidays(1990, ca_holidays);
    int day = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(is_holiday(JAN_1_1993 + day * SECONDS_PER_DAY, ca_holidays));
        if (++day == 365) day = 0;
    }
}
BENCHMARK(BM_is_holiday_last_year);

// Every lookup leaves the table's years and rebuilds it.
void BM_is_holiday_rebuilding(benchmark::State& state) {
    engine_reset();
    holidays_in_force = 1;
    build_california_holidays(1990, ca_holidays);
    bool early = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(is_holiday(early ? JAN_1_1990 : 1104537600 /* 2005 */, ca_holidays));
        early = !early;
    }
}
BENCHMARK(BM_is_holiday_rebuilding);

void BM_build_federal_holidays(benchmark::State& state) {
    static HolidayTable table;
    std::int16_t year = 1970;
    for (auto _ : state) {
        benchmark::DoNotOptimize(build_federal_holidays(year, table));
        if (++year > LAST_FIRST_YEAR) year = 1970;
    }
}
BENCHMARK(BM_build_federal_holidays);

void BM_build_california_holidays(benchmark::State& state) {
    static HolidayTable table;
    std::int16_t year = 1970;
    for (auto _ : state) {
        benchmark::DoNotOptimize(build_california_holidays(year, table));
        if (++year > LAST_FIRST_YEAR) year = 1970;
    }
}
BENCHMARK(BM_build_california_holidays);

void BM_caltime_parts(benchmark::State& state) {
    CalTime t = JAN_1_1990;
    for (auto _ : state) {
        benchmark::DoNotOptimize(caltime_parts(t).weekday);
        constexpr CalTime step = 7919 * SECONDS_PER_DAY / 7;  // wanders over days and times of day
        t = t > 2147483647 - step ? JAN_1_1990 : t + step;
    }
}
BENCHMARK(BM_caltime_parts);

void BM_date_to_caltime(benchmark::State& state) {
    DateRec date{1973, 1, 1};
    const ClockRec midnight{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(date_to_caltime(date, midnight));
        date.day = static_cast<std::int8_t>(date.day % 28 + 1);
        date.month = static_cast<std::int8_t>(date.month % 12 + 1);
        date.year = static_cast<std::int16_t>(date.year == 2034 ? 1973 : date.year + 1);
    }
}
BENCHMARK(BM_date_to_caltime);

}  // namespace

BENCHMARK_MAIN();

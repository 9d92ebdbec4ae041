// markets_workload.h - the work of bench_markets, shared by our side and
// QuantLib's: the dates, the periods and the schedules, on nyse with its
// market calendar built.  A fixed seed.
#pragma once

#include <string>
#include <vector>

#include "market_calendar.h"
#include "periods.h"
#include "schedule.h"

namespace markets_bench {

using namespace daycount::markets;

// The conventions in benchmark names, in the order of CONVENTIONS.
inline const char* const CONVENTION_SHORT[] = {
    "following",  "modified_following",           "preceding", "modified_preceding", "nearest",
    "unadjusted", "half_month_modified_following"};

// How many dates a span call takes.
constexpr std::size_t SPAN = 1 << 16;

// Dates uniform over 1991-2100, where every answer of either side lies
// inside nyse's years.
const std::vector<Days>& dates();

// nyse's market calendar, its tables built over the default window.
MarketCalendar& nyse();

struct PeriodCase {
    const char* name;
    Period period;
    Convention convention;
    bool end_of_month;
};
inline const PeriodCase PERIOD_CASES[] = {
    {"3m_modified_following_eom", {3, TimeUnit::MONTHS}, Convention::MODIFIED_FOLLOWING, true},
    {"3m_modified_following", {3, TimeUnit::MONTHS}, Convention::MODIFIED_FOLLOWING, false},
    {"1y_following", {1, TimeUnit::YEARS}, Convention::FOLLOWING, false},
    {"2w_following", {2, TimeUnit::WEEKS}, Convention::FOLLOWING, false},
};

struct ScheduleCase {
    const char* name;
    std::vector<ScheduleRequest> requests;  // 40 years, every 3m, each from another start
};
// Forward modified-following, and backward with the end-of-month rule.
const std::vector<ScheduleCase>& schedule_cases();

// QuantLib's side (bench_markets_quantlib.cpp), when it is built: registers
// its benchmarks, each named as ours with "quantlib/" for "markets/".
void register_quantlib();

}  // namespace markets_bench

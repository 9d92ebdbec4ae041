// workload.h - the mixed count workload shared by the benchmarks and the
// export for the peer comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "count.h"

namespace daycount::bench {

using namespace engine;
using namespace calc;

struct Query {
    CalTime start;       // a midnight of 1973-01-01 .. 2034-12-31
    std::int16_t count;  // 0 .. 999
    CountFlags flags;    // 0 .. 15
    CalendarId calendar;
};

constexpr std::size_t MIXED_QUERIES = 1'000'000;
constexpr std::uint64_t MIXED_SEED = 20261222;

// Starts uniform over the accepted dates, counts uniform 0-999, flags
// uniform 0-15, the three calendars uniform; a query that the range check
// refuses is drawn again.  The same seed gives the same list everywhere.
std::vector<Query> mixed_workload(std::size_t n = MIXED_QUERIES, std::uint64_t seed = MIXED_SEED);

// Both holiday tables built (for today's year, as the calculator builds
// the one it uses) and the counts of the calendars made, so that no
// measurement pays for either.
void prepare_engine();

// Puts the calendar in force between counts: its table was built by
// prepare_engine (put_calendar_in_force), so this is the engine's two stores.
inline void use_calendar(CalendarId cal) { select_calendar(cal); }

// The midnight of a date.
CalTime midnight(int year, int month, int day);

}  // namespace daycount::bench

// workload.cpp - the mixed count workload.
#include "workload.h"

#include <random>

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calc;

namespace daycount::bench {

CalTime midnight(int year, int month, int day) {
    return date_to_caltime(
        DateRec{static_cast<std::int16_t>(year), static_cast<std::int8_t>(day), static_cast<std::int8_t>(month)},
        ClockRec{});
}

std::vector<Query> mixed_workload(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const std::int32_t first = midnight(1973, 1, 1) / SECONDS_PER_DAY;
    const std::int32_t last = midnight(2034, 12, 31) / SECONDS_PER_DAY;
    std::uniform_int_distribution<std::int32_t> day(first, last);
    std::uniform_int_distribution<int> count(0, 999), flags(0, 15), calendar(0, CALENDAR_COUNT - 1);
    std::vector<Query> queries;
    queries.reserve(n);
    while (queries.size() < n) {
        Query q;
        q.start = day(rng) * SECONDS_PER_DAY;
        q.count = static_cast<std::int16_t>(count(rng));
        q.flags = static_cast<CountFlags>(flags(rng));
        q.calendar = static_cast<CalendarId>(calendar(rng));
        const auto year = static_cast<std::int16_t>(caltime_parts(q.start).year + 1900);
        if (operation_in_range(q.start, q.count, year)) queries.push_back(q);
    }
    return queries;
}

void prepare_engine() {
    DateRec today{};
    get_today(today);
    for (CalendarId cal : {CalendarId::NONE, CalendarId::FEDERAL, CalendarId::CALIFORNIA}) {
        put_calendar_in_force(cal, today.year);
        count_index(cal);
    }
}

}  // namespace daycount::bench

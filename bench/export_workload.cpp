// export_workload - writes the mixed count workload, our answers to it and
// the holiday lists of both calendars, for the peer comparison
// (numpy_peer.py).
//
//   export_workload DIR
//
// DIR/queries.i32: one row of five little-endian int32 per query: start
// day, count, flags, calendar (0 none, 1 federal, 2 California), result day
// (days since 1970-01-01; count_days' answer).
// DIR/holidays_federal.i32, DIR/holidays_california.i32: every day from
// 1969-01-01 to 2038-01-19 that the engine's lookup calls a holiday.
#include <cstdio>
#include <string>
#include <vector>

#include "workload.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calc;

namespace {

bool write_file(const std::string& path, const std::vector<std::int32_t>& values) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(values.data(), sizeof(std::int32_t), values.size(), f) == values.size();
    return std::fclose(f) == 0 && ok;
}

std::vector<std::int32_t> holiday_days(CalendarId cal) {
    daycount::bench::use_calendar(cal);
    std::vector<std::int32_t> days;
    // The days the calculators reach: November 1969 to early 2038.
    for (std::int32_t day = days_from_civil(1969, 1, 1); day <= COUNT_LAST_DAY; ++day)
        if (is_holiday(day * SECONDS_PER_DAY, *active_holidays)) days.push_back(day);
    return days;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: export_workload DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    daycount::bench::prepare_engine();
    std::vector<std::int32_t> rows;
    const std::vector<daycount::bench::Query> queries = daycount::bench::mixed_workload();
    rows.reserve(queries.size() * 5);
    for (const daycount::bench::Query& q : queries) {
        daycount::bench::use_calendar(q.calendar);
        const CalTime result = count_days(q.start, q.count, q.flags);
        rows.insert(rows.end(), {q.start / SECONDS_PER_DAY, q.count, q.flags, static_cast<std::int32_t>(q.calendar),
                                 result / SECONDS_PER_DAY});
    }
    if (!write_file(dir + "/queries.i32", rows) ||
        !write_file(dir + "/holidays_federal.i32", holiday_days(CalendarId::FEDERAL)) ||
        !write_file(dir + "/holidays_california.i32", holiday_days(CalendarId::CALIFORNIA))) {
        std::perror(dir.c_str());
        return 1;
    }
    std::printf("%zu queries\n", queries.size());
    return 0;
}

// working_time.cpp - a day's openings as instants, and the schedule of a
// span of days.
#include "working_time.h"

#include <algorithm>

namespace daycount::hours {

namespace {

using std::chrono::seconds;

CivilTime midnight_of(Days day) { return CivilTime{std::chrono::days{day}}; }

}  // namespace

Instant day_start(const Zone& zone, Days day) { return opening_instant(zone, midnight_of(day)); }

Days civil_day(const Zone& zone, Instant t) {
    return static_cast<Days>(std::chrono::floor<std::chrono::days>(zone.at(t).civil).time_since_epoch().count());
}

void day_intervals(const OpeningHours& hours, const Zone& zone, Days day, std::vector<Interval>& out) {
    const CivilTime midnight = midnight_of(day);
    for (const Opening& o : openings_of(hours, day)) {
        const Instant begin = opening_instant(zone, midnight + seconds{o.begin});
        const Instant end = opening_instant(zone, midnight + seconds{o.end});
        if (end > begin) out.push_back({begin, end});
    }
}

HoursStatus schedule_of_days(HoursIndex& index, Days first, Days last, std::vector<DaySchedule>& out) {
    if (first < index.first_day || first > index.last_day || last < index.first_day || last > index.last_day)
        return HoursStatus::START_OUTSIDE;
    if (last < first) return HoursStatus::RESULT_OUTSIDE;
    const Instant lo{seconds{index.first_instant}}, hi{seconds{index.end_instant}};
    std::vector<Interval> intervals;
    for (Days day = first; day <= last; ++day) {
        DaySchedule schedule{day, is_working_day(*index.days, day), false, {}};
        if (schedule.working) {
            const auto& shorts = index.hours->short_days;
            schedule.short_day = std::binary_search(shorts.begin(), shorts.end(), ShortDay{day, 0},
                                                    [](const ShortDay& a, const ShortDay& b) { return a.day < b.day; });
            intervals.clear();
            day_intervals(*index.hours, index.zone, day, intervals);
            for (Interval i : intervals) {
                i.begin = std::max(i.begin, lo);
                i.end = std::min(i.end, hi);
                if (i.end <= i.begin) continue;
                if (!schedule.openings.empty() && i.begin <= schedule.openings.back().end)
                    schedule.openings.back().end = std::max(schedule.openings.back().end, i.end);
                else
                    schedule.openings.push_back(i);
            }
        }
        out.push_back(std::move(schedule));
    }
    return HoursStatus::OK;
}

}  // namespace daycount::hours

// by_steps.cpp - working time the plain way: the openings of every working
// day of the days a question spans, as instants, joined where they overlap,
// walked one after the other.  The reference that the index
// (hours_index.cpp) is tested and measured against: it shares with it only
// the definition of a day's openings (day_intervals).
#include <algorithm>

#include "working_time.h"

namespace daycount::hours {

namespace {

using std::chrono::seconds;

struct Years {
    Instant first, end;  // [first, end)
    Days first_day, last_day;
};

Years years_of(const Zone& zone, DayCount& days) {
    return {day_start(zone, first_day(days)), day_start(zone, last_day(days) + 1), first_day(days), last_day(days)};
}

bool inside(const Years& y, Instant t) { return t >= y.first && t < y.end; }

// The working time of the working days first..last (cut to the years),
// joined where intervals overlap or touch.  A day's openings lie between its
// midnight and the midnight two days on, so the time from the start of day
// first + 1 up to the start of day last + 1 is whole here.
std::vector<Interval> runs_of(const OpeningHours& hours, const Zone& zone, DayCount& days, const Years& y, Days first,
                              Days last) {
    first = std::max(first, y.first_day);
    last = std::min(last, y.last_day);
    std::vector<Interval> all;
    for (Days day = first; day <= last; ++day)
        if (is_working_day(days, day)) day_intervals(hours, zone, day, all);
    for (Interval& i : all) {
        i.begin = std::max(i.begin, y.first);
        i.end = std::min(i.end, y.end);
    }
    std::sort(all.begin(), all.end(), [](const Interval& a, const Interval& b) { return a.begin < b.begin; });
    std::vector<Interval> runs;
    for (const Interval& i : all) {
        if (i.end <= i.begin) continue;
        if (!runs.empty() && i.begin <= runs.back().end)
            runs.back().end = std::max(runs.back().end, i.end);
        else
            runs.push_back(i);
    }
    return runs;
}

}  // namespace

std::vector<Interval> working_intervals_by_steps(const OpeningHours& hours, const Zone& zone, DayCount& days,
                                                 Days first, Days last) {
    return runs_of(hours, zone, days, years_of(zone, days), first, last);
}

DurationResult working_time_between_by_steps(const OpeningHours& hours, const Zone& zone, DayCount& days, Instant from,
                                             Instant to) {
    const Years y = years_of(zone, days);
    if (!inside(y, from) || !inside(y, to)) return {HoursStatus::START_OUTSIDE, {}};
    const Instant lo = std::min(from, to), hi = std::max(from, to);
    seconds total{0};
    for (const Interval& r : runs_of(hours, zone, days, y, civil_day(zone, lo) - 2, civil_day(zone, hi))) {
        const Instant b = std::max(r.begin, lo), e = std::min(r.end, hi);
        if (e > b) total += e - b;
    }
    return {HoursStatus::OK, to >= from ? total : -total};
}

InstantResult add_working_time_by_steps(const OpeningHours& hours, const Zone& zone, DayCount& days, Instant t,
                                        seconds d) {
    const Years y = years_of(zone, days);
    if (!inside(y, t)) return {HoursStatus::START_OUTSIDE, {}};
    if (d == seconds{0}) return {HoursStatus::OK, t};
    if (d > y.end - y.first || -d > y.end - y.first) return {HoursStatus::RESULT_OUTSIDE, {}};
    const Days day = civil_day(zone, t);
    for (Days n = 8;; n *= 2) {
        seconds left = d > seconds{0} ? d : -d;
        if (d > seconds{0}) {
            // Forward from t over the days up to day + n: the days after
            // them start no opening before the start of day + n + 1.
            const bool last_window = day + n >= y.last_day;
            const Instant trust = last_window ? y.end : day_start(zone, day + n + 1);
            for (const Interval& r : runs_of(hours, zone, days, y, day - 2, day + n)) {
                const Instant b = std::max(r.begin, t), e = std::min(r.end, trust);
                if (e <= b) continue;
                if (left <= e - b) {
                    const Instant u = b + left;
                    return u < y.end ? InstantResult{HoursStatus::OK, u}
                                     : InstantResult{HoursStatus::RESULT_OUTSIDE, {}};
                }
                left -= e - b;
            }
            if (last_window) return {HoursStatus::RESULT_OUTSIDE, {}};
        } else {
            // Back from t over the days from day - n: the days before them
            // end every opening by the start of day - n + 1.
            const bool first_window = day - n <= y.first_day;
            const Instant trust = first_window ? y.first : day_start(zone, day - n + 1);
            const std::vector<Interval> runs = runs_of(hours, zone, days, y, day - n, day + 1);
            for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
                const Instant b = std::max(r->begin, trust), e = std::min(r->end, t);
                if (e <= b) continue;
                if (left <= e - b) return {HoursStatus::OK, e - left};
                left -= e - b;
            }
            if (first_window) return {HoursStatus::RESULT_OUTSIDE, {}};
        }
    }
}

OpenResult is_open_by_steps(const OpeningHours& hours, const Zone& zone, DayCount& days, Instant t) {
    const Years y = years_of(zone, days);
    if (!inside(y, t)) return {HoursStatus::START_OUTSIDE, false};
    const Days day = civil_day(zone, t);
    for (const Interval& r : runs_of(hours, zone, days, y, day - 2, day))
        if (t >= r.begin && t < r.end) return {HoursStatus::OK, true};
    return {HoursStatus::OK, false};
}

namespace {

// The run t lies in, or the first after it, whole: found over ever longer
// windows of days.  False when none lies in the years.
bool run_from(const OpeningHours& hours, const Zone& zone, DayCount& days, const Years& y, Instant t, Interval& out) {
    const Days day = civil_day(zone, t);
    for (Days n = 8;; n *= 2) {
        const bool last_window = day + n >= y.last_day;
        const Instant trust = last_window ? y.end : day_start(zone, day + n + 1);
        for (const Interval& r : runs_of(hours, zone, days, y, day - 2, day + n)) {
            if (r.end <= t) continue;
            if (r.end < trust || last_window) {
                out = r;
                return true;
            }
            break;  // it may go on past the window
        }
        if (last_window) return false;
    }
}

}  // namespace

InstantResult next_open_by_steps(const OpeningHours& hours, const Zone& zone, DayCount& days, Instant t) {
    const Years y = years_of(zone, days);
    if (!inside(y, t)) return {HoursStatus::START_OUTSIDE, {}};
    Interval r;
    if (!run_from(hours, zone, days, y, t, r)) return {HoursStatus::RESULT_OUTSIDE, {}};
    return {HoursStatus::OK, std::max(r.begin, t)};
}

InstantResult next_close_by_steps(const OpeningHours& hours, const Zone& zone, DayCount& days, Instant t) {
    const Years y = years_of(zone, days);
    if (!inside(y, t)) return {HoursStatus::START_OUTSIDE, {}};
    Interval r;
    if (!run_from(hours, zone, days, y, t, r) || r.end >= y.end) return {HoursStatus::RESULT_OUTSIDE, {}};
    return {HoursStatus::OK, r.end};
}

}  // namespace daycount::hours

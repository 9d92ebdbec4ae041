// opening_hours.cpp - the records of opening hours.
#include "opening_hours.h"

#include <algorithm>

namespace daycount::hours {

std::int64_t wall_seconds(const DayOpenings& openings) {
    // In order of their starts: only the part past the ends before counts.
    std::int64_t total = 0;
    DaySeconds reached = 0;
    for (const Opening& o : openings) {
        const DaySeconds from = std::max(o.begin, reached);
        if (o.end > from) total += o.end - from;
        reached = std::max(reached, o.end);
    }
    return total;
}

OpeningHours same_every_day(DayOpenings openings) {
    normalize_openings(openings);
    OpeningHours hours;
    hours.weekdays.fill(openings);
    return hours;
}

void set_short_day(OpeningHours& hours, Days day, DayOpenings openings) {
    normalize_openings(openings);
    auto same = std::find(hours.short_hours.begin(), hours.short_hours.end(), openings);
    const auto index = static_cast<std::uint32_t>(same - hours.short_hours.begin());
    if (same == hours.short_hours.end()) hours.short_hours.push_back(std::move(openings));
    auto at = std::lower_bound(hours.short_days.begin(), hours.short_days.end(), day,
                               [](const ShortDay& s, Days d) { return s.day < d; });
    if (at != hours.short_days.end() && at->day == day)
        at->hours = index;
    else
        hours.short_days.insert(at, ShortDay{day, index});
}

const DayOpenings& openings_of(const OpeningHours& hours, Days day) {
    if (!hours.short_days.empty()) {
        auto at = std::lower_bound(hours.short_days.begin(), hours.short_days.end(), day,
                                   [](const ShortDay& s, Days d) { return s.day < d; });
        if (at != hours.short_days.end() && at->day == day) return hours.short_hours[at->hours];
    }
    return hours.weekdays[static_cast<std::size_t>(weekday_of(day))];
}

bool may_open(const OpeningHours& hours, std::uint8_t weekend) {
    for (int w = 0; w < 7; ++w)
        if (!((weekend >> w) & 1) && !hours.weekdays[static_cast<std::size_t>(w)].empty()) return true;
    for (const ShortDay& s : hours.short_days)
        if (!hours.short_hours[s.hours].empty() && !((weekend >> weekday_of(s.day)) & 1)) return true;
    return false;
}

}  // namespace daycount::hours

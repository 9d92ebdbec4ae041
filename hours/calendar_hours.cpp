// calendar_hours.cpp - a calendar's own working hours, its short-day rules
// evaluated into days by the engine's rule evaluator.  (Besides
// day_count.h, the one file of hours/ that reads the engine's calendar.)
#include "calendar_hours.h"

#include <algorithm>

#include "calendar_rules.h"

namespace daycount::hours {

bool has_own_hours(const DayRules& rules) { return engine::has_opening_hours(rules.hours); }

OpeningHours own_opening_hours(const DayRules& rules) {
    OpeningHours out;
    out.zone = rules.hours.zone;
    for (int w = 0; w < 7; ++w)
        out.weekdays[static_cast<std::size_t>(w)] = engine::weekday_openings(rules.hours, w);
    const auto& shorts = rules.hours.short_days;
    if (shorts.empty()) return out;

    // The short-day rules after the calendar's own, only theirs given: so
    // a substitute day makes way for every holiday of the calendar.
    engine::CalendarRules all = rules;
    all.removals.clear();
    all.hours = {};
    const std::size_t first_short = all.rules.size();
    for (const engine::ShortDayRule& s : shorts) engine::calendar_add_rule(all, s.rule);
    std::vector<std::uint8_t> select(all.rules.size(), 0);
    std::fill(select.begin() + static_cast<std::ptrdiff_t>(first_short), select.end(), 1);

    const Days first = engine::calendar_first_day(all), last = engine::calendar_last_day(all);
    std::vector<engine::RuleHoliday> given, days;
    for (int year = all.first_year; year <= all.last_year; ++year) {
        given.clear();
        engine::rule_year_holidays(all, year, given, &select);
        for (const engine::RuleHoliday& h : given)
            if (h.day >= first && h.day <= last) days.push_back(h);
    }
    // By day, the later rule last: it counts.
    std::sort(days.begin(), days.end(), [](const engine::RuleHoliday& a, const engine::RuleHoliday& b) {
        return a.day != b.day ? a.day < b.day : a.rule < b.rule;
    });
    // Each rule's openings once in short_hours (a rule's openings are
    // normalized already), then the days in order, one each.
    std::vector<std::uint32_t> hours_of(shorts.size());
    for (std::size_t r = 0; r < shorts.size(); ++r) {
        const auto same = std::find(out.short_hours.begin(), out.short_hours.end(), shorts[r].openings);
        hours_of[r] = static_cast<std::uint32_t>(same - out.short_hours.begin());
        if (same == out.short_hours.end()) out.short_hours.push_back(shorts[r].openings);
    }
    out.short_days.reserve(days.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (i + 1 < days.size() && days[i + 1].day == days[i].day) continue;
        out.short_days.push_back({days[i].day, hours_of[static_cast<std::size_t>(days[i].rule) - first_short]});
    }
    return out;
}

OpeningHours given_opening_hours(const DayRules& rules, const DayOpenings& openings) {
    OpeningHours out = same_every_day(openings);
    out.zone = rules.hours.zone;
    return out;
}

}  // namespace daycount::hours

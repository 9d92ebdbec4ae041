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
    for (int w = 0; w < 7; ++w) out.weekdays[static_cast<std::size_t>(w)] = engine::weekday_openings(rules.hours, w);
    const auto& shorts = rules.hours.short_days;
    if (shorts.empty()) return out;

    std::vector<engine::RuleHoliday> days;
    const Days first = engine::calendar_first_day(rules), last = engine::calendar_last_day(rules);
    bool substitutes = false;
    for (const engine::ShortDayRule& s : shorts) {
        substitutes |= s.rule.observe == engine::Observe::NEXT_FREE;
        if (s.rule.observe == engine::Observe::BY_DAY)
            for (const engine::Observe way : s.rule.by_weekday) substitutes |= way == engine::Observe::NEXT_FREE;
    }
    if (substitutes) {
        // A substitute day makes way for every holiday of the calendar: the
        // short-day rules after the calendar's own, only theirs given.
        engine::CalendarRules all = rules;
        all.removals.clear();
        all.hours = {};
        const std::size_t first_short = all.rules.size();
        for (const engine::ShortDayRule& s : shorts) engine::calendar_add_rule(all, s.rule);
        std::vector<std::uint8_t> select(all.rules.size(), 0);
        std::fill(select.begin() + static_cast<std::ptrdiff_t>(first_short), select.end(), 1);
        std::vector<engine::RuleHoliday> given;
        for (int year = all.first_year; year <= all.last_year; ++year) {
            given.clear();
            engine::rule_year_holidays(all, year, given, &select);
            for (engine::RuleHoliday h : given) {
                h.rule -= static_cast<int>(first_short);
                if (h.day >= first && h.day <= last) days.push_back(h);
            }
        }
    } else {
        // Each rule's days alone, as the evaluator gives them (rule_day, then
        // observed_day off the weekend by the rule's way), a year at a time.
        // The Gregorian calendar repeats every 400 years, weekdays too
        // (146,097 days, whole weeks): a rule of a date or of a weekday of a
        // month gives in year y + 400 its days of year y, 146,097 days on.
        // So their first 400 years are worked out, and then copied.
        constexpr int CYCLE_YEARS = 400;
        constexpr Days CYCLE_DAYS = 146097;
        const auto rule_days = [&](std::size_t r, int year, std::vector<engine::RuleHoliday>& out) {
            const engine::HolidayRule& rule = shorts[r].rule;
            Days from;
            if (!engine::rule_day(rule, year, from)) return;
            for (Days day = from; day < from + rule.days; ++day) {
                engine::Observe way = engine::Observe::NONE;
                if ((rules.weekend >> weekday_of(day)) & 1)
                    way = rule.observe == engine::Observe::BY_DAY
                              ? rule.by_weekday[static_cast<std::size_t>(weekday_of(day))]
                              : rule.observe;
                out.push_back({engine::observed_day(day, way, rules.weekend), static_cast<int>(r), day});
            }
        };
        // By rule that repeats: its days of each year of its first cycle.
        std::vector<std::vector<std::vector<engine::RuleHoliday>>> cycle(shorts.size());
        std::vector<int> cycle_from(shorts.size(), 0);
        for (std::size_t r = 0; r < shorts.size(); ++r) {
            const engine::HolidayRule& rule = shorts[r].rule;
            if (rule.kind != engine::RuleKind::FIXED_DATE && rule.kind != engine::RuleKind::NTH_WEEKDAY) continue;
            cycle_from[r] = std::max<int>(rule.from, rules.first_year);
            cycle[r].resize(CYCLE_YEARS);
            for (int k = 0; k < CYCLE_YEARS; ++k)
                rule_days(r, cycle_from[r] + k, cycle[r][static_cast<std::size_t>(k)]);
        }
        days.reserve(shorts.size() * static_cast<std::size_t>(rules.last_year - rules.first_year + 1));
        for (int year = rules.first_year; year <= rules.last_year; ++year) {
            const std::size_t year_start = days.size();
            for (std::size_t r = 0; r < shorts.size(); ++r) {
                const engine::HolidayRule& rule = shorts[r].rule;
                if (year < rule.from || year > rule.to) continue;
                if (cycle[r].empty()) {
                    rule_days(r, year, days);
                    continue;
                }
                const int k = year - cycle_from[r];
                const Days shift = CYCLE_DAYS * (k / CYCLE_YEARS);
                for (engine::RuleHoliday h : cycle[r][static_cast<std::size_t>(k % CYCLE_YEARS)]) {
                    h.day += shift;
                    h.own += shift;
                    days.push_back(h);
                }
            }
            // The year's few in order (by day, then rule), the years' among each other below.
            for (std::size_t i = year_start + 1; i < days.size(); ++i)
                for (std::size_t j = i;
                     j > year_start && (days[j].day < days[j - 1].day ||
                                        (days[j].day == days[j - 1].day && days[j].rule < days[j - 1].rule));
                     --j)
                    std::swap(days[j], days[j - 1]);
        }
        std::erase_if(days, [&](const engine::RuleHoliday& h) { return h.day < first || h.day > last; });
    }
    // By day, the later rule last: it counts.
    const auto by_day = [](const engine::RuleHoliday& a, const engine::RuleHoliday& b) {
        return a.day != b.day ? a.day < b.day : a.rule < b.rule;
    };
    if (!std::is_sorted(days.begin(), days.end(), by_day)) std::sort(days.begin(), days.end(), by_day);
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
        out.short_days.push_back({days[i].day, hours_of[static_cast<std::size_t>(days[i].rule)]});
    }
    return out;
}

OpeningHours given_opening_hours(const DayRules& rules, const DayOpenings& openings) {
    OpeningHours out = same_every_day(openings);
    out.zone = rules.hours.zone;
    return out;
}

}  // namespace daycount::hours

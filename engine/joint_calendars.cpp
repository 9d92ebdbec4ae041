// joint_calendars.cpp - calendars joined, and the names of a joint
// calendar's days off.
#include "joint_calendars.h"

#include <algorithm>
#include <unordered_map>

namespace daycount::engine {

namespace {

// Whether calendar `c` adds no day off to `others` joined with it: no
// holiday, no weekend day they lack, and years that hold theirs.
bool adds_nothing(const CalendarRules& c, const std::vector<const CalendarRules*>& others) {
    if (!c.rules.empty() || !c.removals.empty() || others.empty()) return false;
    WeekdayMask weekend = 0;
    int first = RULE_FIRST_YEAR, last = RULE_LAST_YEAR;
    for (const CalendarRules* o : others) {
        weekend = static_cast<WeekdayMask>(weekend | o->weekend);
        first = std::max(first, o->first_year);
        last = std::min(last, o->last_year);
    }
    return (c.weekend & ~weekend) == 0 && c.first_year <= first && c.last_year >= last;
}

std::string years_text(const CalendarRules& c) {
    return "'" + c.name + "' (" + std::to_string(c.first_year) + "-" + std::to_string(c.last_year) + ")";
}

// "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

// " (a, b)": the names of the parts, each once, in the order given.
std::string parts_note(const std::vector<std::string_view>& parts) {
    std::string out = " (";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ", ";
        out += parts[i];
    }
    return out + ")";
}

void add_once(std::vector<std::string_view>& list, std::string_view name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

}  // namespace

bool join_calendars(const std::vector<const CalendarRules*>& given, CalendarRules& out, std::string& error) {
    // The same calendar twice is once; a calendar that adds nothing goes.
    std::vector<const CalendarRules*> parts;
    for (const CalendarRules* c : given)
        if (std::none_of(parts.begin(), parts.end(), [&](const CalendarRules* p) { return same_calendar(*p, *c); }))
            parts.push_back(c);
    for (std::size_t i = 0; i < parts.size() && parts.size() > 1;) {
        std::vector<const CalendarRules*> others = parts;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
        if (adds_nothing(*parts[i], others))
            parts = std::move(others);
        else
            ++i;
    }
    if (parts.empty()) {
        error = "no calendar to join";
        return false;
    }
    if (parts.size() == 1) {
        out = *parts.front();
        return true;
    }

    CalendarRules joint;
    std::vector<std::string> names, origins;
    for (const CalendarRules* c : parts) {
        names.push_back(c->name);
        if (std::find(origins.begin(), origins.end(), c->origin) == origins.end()) origins.push_back(c->origin);
        joint.first_year = std::max(joint.first_year, c->first_year);
        joint.last_year = std::min(joint.last_year, c->last_year);
    }
    for (std::size_t i = 0; i < names.size(); ++i) joint.name += (i > 0 ? "+" : "") + names[i];
    joint.description =
        "Open where " + std::string(names.size() == 2 ? "both " : "all of ") + listed(names) + " are open";
    for (std::size_t i = 0; i < origins.size(); ++i) joint.origin += (i > 0 ? ", " : "") + origins[i];
    if (joint.first_year > joint.last_year) {
        std::string which;
        for (std::size_t i = 0; i < parts.size(); ++i) which += (i > 0 ? ", " : "") + years_text(*parts[i]);
        error = "the calendars " + which + " have no year in common";
        return false;
    }

    joint.weekend = 0;
    for (const CalendarRules* c : parts) {
        const std::size_t base = joint.parts.size();
        if (c->parts.empty())
            joint.parts.push_back({c->name, c->weekend});
        else
            joint.parts.insert(joint.parts.end(), c->parts.begin(), c->parts.end());
        if (joint.parts.size() > CALENDAR_PARTS_MOST) {
            error = "more than " + std::to_string(CALENDAR_PARTS_MOST) + " calendars joined";
            return false;
        }
        const std::size_t count = joint.parts.size() - base;
        joint.weekend = static_cast<WeekdayMask>(joint.weekend | c->weekend);
        // Each rule within its own calendar's years, where alone it gives days.
        for (HolidayRule rule : c->rules) {
            rule.from = static_cast<std::int16_t>(std::max<int>(rule.from, c->first_year));
            rule.to = static_cast<std::int16_t>(std::min<int>(rule.to, c->last_year));
            if (rule.from > rule.to ||
                (rule.kind == RuleKind::ONE_DAY && (rule.year < rule.from || rule.year > rule.to)))
                continue;
            rule.part = static_cast<std::uint8_t>(base + (c->parts.empty() ? 0 : rule.part));
            calendar_add_rule(joint, rule);
        }
        // Each removal for the holidays of its own calendar's parts alone.
        const std::uint32_t all = static_cast<std::uint32_t>(((std::uint64_t{1} << count) - 1) << base);
        for (Removal removal : c->removals) {
            if (removal.day < calendar_first_day(*c) || removal.day > calendar_last_day(*c)) continue;
            removal.parts = removal.parts == 0 ? all : removal.parts << base;
            joint.removals.insert(std::upper_bound(joint.removals.begin(), joint.removals.end(), removal,
                                                   [](const Removal& a, const Removal& b) { return a.day < b.day; }),
                                  std::move(removal));
        }
    }
    // Parts of one name (a calendar joined again inside another) told apart:
    // uk, uk-2.
    for (std::size_t i = 1; i < joint.parts.size(); ++i) {
        const auto taken = [&](const std::string& name) {
            for (std::size_t j = 0; j < i; ++j)
                if (joint.parts[j].name == name) return true;
            return false;
        };
        if (!taken(joint.parts[i].name)) continue;
        std::string name;
        for (int k = 2; taken(name = joint.parts[i].name + "-" + std::to_string(k)); ++k) {}
        joint.parts[i].name = name;
    }
    if ((joint.weekend & ALL_WEEKDAYS) == ALL_WEEKDAYS) {
        error = "the weekends of " + listed(names) + " together leave no day of the week open";
        return false;
    }
    out = std::move(joint);
    return true;
}

std::string holiday_day_names(const CalendarRules& cal, const RuleHoliday* first, const RuleHoliday* end) {
    // Each name once, with the parts that observe it: a name looked for
    // among those before it, or (a day of thousands of holidays, as a
    // calendar of many rules has) in a table of them.
    constexpr std::ptrdiff_t FEW = 16;
    std::vector<std::string_view> named;
    std::vector<std::vector<std::string_view>> by;
    std::unordered_map<std::string_view, std::size_t> index;
    for (const RuleHoliday* h = first; h != end; ++h) {
        const HolidayRule& rule = cal.rules[static_cast<std::size_t>(h->rule)];
        std::size_t i = named.size();
        if (end - first <= FEW) {
            i = static_cast<std::size_t>(std::find(named.begin(), named.end(), rule.name) - named.begin());
        } else {
            i = index.emplace(rule.name, named.size()).first->second;
        }
        if (i == named.size()) {
            named.push_back(rule.name);
            by.emplace_back();
        }
        if (!cal.parts.empty() && !rule.extra) add_once(by[i], cal.parts[rule.part].name);
    }
    std::string joined;
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (i > 0) joined += HOLIDAY_NAMES_SEPARATOR;
        joined += named[i];
        if (!by[i].empty()) joined += parts_note(by[i]);
    }
    return joined;
}

std::string weekend_name(const CalendarRules& cal, Days day) {
    if (cal.parts.empty()) return "weekend";
    const int w = weekday_of_day(day);
    std::vector<std::string_view> off;
    for (const CalendarPart& part : cal.parts)
        if ((part.weekend >> w) & 1) add_once(off, part.name);
    const bool every = std::all_of(cal.parts.begin(), cal.parts.end(),
                                   [&](const CalendarPart& part) { return (part.weekend >> w) & 1; });
    return every || off.empty() ? "weekend" : "weekend" + parts_note(off);
}

void labelled_holidays(const CalendarRules& cal, int year, std::vector<LabelledHoliday>& out) {
    std::vector<ObservedHoliday> observed;
    observed_holidays(cal, year, observed);
    if (cal.parts.empty()) {
        for (const ObservedHoliday& h : observed) out.push_back({h.day, std::string(h.name), h.rule, h.own});
        return;
    }
    // A day at a time: its holidays of one name falling on one day are one.
    for (std::size_t i = 0; i < observed.size();) {
        std::size_t end = i;
        while (end < observed.size() && observed[end].day == observed[i].day) ++end;
        std::vector<bool> done(end - i, false);
        for (std::size_t a = i; a < end; ++a) {
            if (done[a - i]) continue;
            const ObservedHoliday& h = observed[a];
            std::vector<std::string_view> by;
            for (std::size_t b = a; b < end; ++b) {
                const ObservedHoliday& g = observed[b];
                if (done[b - i] || g.name != h.name || g.own != h.own) continue;
                done[b - i] = true;
                const HolidayRule& rule = cal.rules[static_cast<std::size_t>(g.rule)];
                if (!rule.extra) add_once(by, cal.parts[rule.part].name);
            }
            out.push_back(
                {h.day, by.empty() ? std::string(h.name) : std::string(h.name) + parts_note(by), h.rule, h.own});
        }
        i = end;
    }
}

}  // namespace daycount::engine

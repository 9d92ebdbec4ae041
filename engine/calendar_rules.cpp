// calendar_rules.cpp - the calendar value and the one rule evaluator.
#include "calendar_rules.h"

#include <algorithm>

namespace daycount::engine {

// ---------------------------------------------------------------- the value

namespace {

// Points every rule whose name is kept in `names` at the same string of
// `to` (names[i] belongs to rules[i]); names kept elsewhere stay as they are.
void rebind_names(const CalendarRules& from, CalendarRules& to) {
    for (std::size_t i = 0; i < to.rules.size() && i < from.names.size(); ++i)
        if (to.rules[i].name.data() == from.names[i].data()) to.rules[i].name = to.names[i];
}

}  // namespace

CalendarRules::CalendarRules(const CalendarRules& other)
    : name(other.name),
      description(other.description),
      origin(other.origin),
      weekend(other.weekend),
      first_year(other.first_year),
      last_year(other.last_year),
      rules(other.rules),
      names(other.names),
      removals(other.removals),
      hours(other.hours),
      parts(other.parts) {
    rebind_names(other, *this);
}

CalendarRules& CalendarRules::operator=(const CalendarRules& other) {
    if (this != &other) {
        CalendarRules copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void calendar_add_rule(CalendarRules& cal, const HolidayRule& rule) {
    // names stays in step with rules; a deque keeps its strings in place as it grows.
    cal.names.resize(cal.rules.size());
    cal.names.emplace_back(rule.name);
    cal.rules.push_back(rule);
    cal.rules.back().name = cal.names.back();
}

void calendar_add_extra_day(CalendarRules& cal, Days day, std::string_view name) {
    const CivilDate date = civil_from_days(day);
    HolidayRule rule;
    rule.name = name;
    rule.kind = RuleKind::ONE_DAY;
    rule.year = rule.from = rule.to = date.year;
    rule.month = date.month;
    rule.day = date.day;
    rule.extra = true;
    calendar_add_rule(cal, rule);
}

std::string outside_years(const CalendarRules& cal) {
    return "outside the years of calendar '" + cal.name + "' (" + std::to_string(cal.first_year) + "-" +
           std::to_string(cal.last_year) + ")";
}

bool same_calendar(const CalendarRules& a, const CalendarRules& b) {
    return a.name == b.name && a.description == b.description && a.weekend == b.weekend &&
           a.first_year == b.first_year && a.last_year == b.last_year && a.rules == b.rules &&
           a.removals == b.removals && a.hours == b.hours && a.parts == b.parts;
}

bool has_opening_hours(const CalendarHours& hours) {
    if (hours.working) return true;
    for (const auto& day : hours.days)
        if (day) return true;
    return false;
}

const DayOpenings& weekday_openings(const CalendarHours& hours, int weekday) {
    static const DayOpenings none;
    const auto& own = hours.days[static_cast<std::size_t>(weekday)];
    return own ? *own : hours.working ? *hours.working : none;
}

void calendar_set_weekend(CalendarRules& cal, WeekdayMask weekend) {
    cal.weekend = weekend;
    for (CalendarPart& part : cal.parts) part.weekend = weekend;
}

// ---------------------------------------------------------------- the evaluator

namespace {

bool is_weekend(Days day, WeekdayMask weekend) { return (weekend >> weekday_of_day(day)) & 1; }

// How far observing can move a holiday back and forward: past a weekend of
// at most six days, never the way its rule does not go; the nearer end of
// such a weekend is at most three days away.
constexpr int WEEKEND_REACH = 6;
constexpr int NEAREST_REACH = 3;

int reach_back(Observe observe) {
    return observe == Observe::PREVIOUS ? WEEKEND_REACH : observe == Observe::NEAREST ? NEAREST_REACH : 0;
}
int reach_forward(Observe observe) {
    return observe == Observe::NEXT        ? WEEKEND_REACH
           : observe == Observe::NEAREST   ? NEAREST_REACH
           : observe == Observe::NEXT_FREE ? WEEKEND_REACH + SUBSTITUTE_REACH
                                           : 0;
}

// The farthest a rule's way of observing moves its days back and forward.
int rule_reach_back(const HolidayRule& rule) {
    if (rule.observe != Observe::BY_DAY) return reach_back(rule.observe);
    int most = 0;
    for (const Observe way : rule.by_weekday) most = std::max(most, reach_back(way));
    return most;
}
int rule_reach_forward(const HolidayRule& rule) {
    if (rule.observe != Observe::BY_DAY) return reach_forward(rule.observe);
    int most = 0;
    for (const Observe way : rule.by_weekday) most = std::max(most, reach_forward(way));
    return most;
}

// Cumulative days before each month of a common year.
constexpr int DAYS_BEFORE_MONTH[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// The days of the year [0:365] on which the rule's raw day (before its
// offset) can fall, as [lo, hi]; false for a month no rule should hold.
bool raw_day_of_year(const HolidayRule& rule, int& lo, int& hi) {
    if (rule.kind != RuleKind::EASTER && (rule.month < 1 || rule.month > 12)) return false;
    switch (rule.kind) {
        case RuleKind::FIXED_DATE:
        case RuleKind::ONE_DAY:
            lo = DAYS_BEFORE_MONTH[rule.month - 1] + rule.day - 1;
            hi = lo + 1;  // a leap day before it
            break;
        case RuleKind::NTH_WEEKDAY:
            lo = rule.nth < 0 ? DAYS_BEFORE_MONTH[rule.month] - 7  // the last seven days
                              : DAYS_BEFORE_MONTH[rule.month - 1] + 7 * (rule.nth - 1);
            hi = lo + 7;
            break;
        case RuleKind::EASTER:
            lo = 80;   // March 22 of a common year
            hi = 115;  // April 25 of a leap year
            break;
    }
    return true;
}

}  // namespace

bool rule_may_reach_year_before(const HolidayRule& rule) {
    int lo = 0, hi = 0;
    return !raw_day_of_year(rule, lo, hi) || lo + rule.offset - rule_reach_back(rule) < 0;
}

bool rule_may_reach_year_after(const HolidayRule& rule) {
    int lo = 0, hi = 0;
    return !raw_day_of_year(rule, lo, hi) || hi + rule.offset + (rule.days - 1) + rule_reach_forward(rule) > 364;
}

bool rule_may_reach_two_years_after(const HolidayRule& rule) {
    int lo = 0, hi = 0;
    return !raw_day_of_year(rule, lo, hi) || hi + rule.offset + (rule.days - 1) + rule_reach_forward(rule) > 364 + 365;
}

bool rule_day(const HolidayRule& rule, int year, Days& day) {
    if (year < rule.from || year > rule.to) return false;
    switch (rule.kind) {
        case RuleKind::FIXED_DATE:
            if (rule.day > days_in_month(year, rule.month)) return false;  // February 29 in a common year
            day = days_from_civil(year, rule.month, rule.day);
            break;
        case RuleKind::NTH_WEEKDAY: {
            if (rule.nth < 0) {
                const Days last = days_from_civil(year, rule.month, days_in_month(year, rule.month));
                day = last - (weekday_of_day(last) - rule.weekday + 7) % 7;
            } else {
                const Days first = days_from_civil(year, rule.month, 1);
                day = first + (rule.weekday - weekday_of_day(first) + 7) % 7 + 7 * (rule.nth - 1);
                if (day - first >= days_in_month(year, rule.month)) return false;  // no 5th one
            }
            break;
        }
        case RuleKind::EASTER: day = easter_sunday(year); break;
        case RuleKind::ONE_DAY:
            if (year != rule.year) return false;
            day = days_from_civil(year, rule.month, rule.day);
            break;
    }
    day += rule.offset;
    return true;
}

Days observed_day(Days day, Observe observe, WeekdayMask weekend) {
    if (observe == Observe::NONE || observe == Observe::NEXT_FREE || observe == Observe::BY_DAY ||
        !is_weekend(day, weekend) || (weekend & ALL_WEEKDAYS) == ALL_WEEKDAYS)
        return day;
    Days next = day + 1;
    while (is_weekend(next, weekend)) ++next;
    Days previous = day - 1;
    while (is_weekend(previous, weekend)) --previous;
    switch (observe) {
        case Observe::NEXT: return next;
        case Observe::PREVIOUS: return previous;
        default: return next - day <= day - previous ? next : previous;  // a tie goes to the later day
    }
}

namespace {

// A day a rule gives in its rule year: where it is observed, or (to_place)
// the weekend day it falls on, waiting for its substitute day.
using Given = RuleYearMemo::Given;

// How the rule observes a holiday that falls on `day`.
Observe way_on(const HolidayRule& rule, Days day, WeekdayMask weekend) {
    if (!is_weekend(day, weekend)) return Observe::NONE;
    return rule.observe == Observe::BY_DAY ? rule.by_weekday[static_cast<std::size_t>(weekday_of_day(day))]
                                           : rule.observe;
}

// Calls each(day, rule, to_place, own) for the days the rules (those
// `select` leaves, when given) give for `year`, in rule order: each day
// where it is observed, or where it falls when it waits for a substitute
// (to_place), and where it falls (own).
template <typename Each>
void each_rule_day(const CalendarRules& cal, int year, const std::vector<std::uint8_t>* select, Each each) {
    if (year < cal.first_year || year > cal.last_year) return;
    for (std::size_t r = 0; r < cal.rules.size(); ++r) {
        if (select != nullptr && !(*select)[r]) continue;
        const HolidayRule& rule = cal.rules[r];
        Days first = 0;
        if (!rule_day(rule, year, first)) continue;
        const WeekdayMask weekend = rule_weekend(cal, rule);
        for (Days day = first; day < first + rule.days; ++day) {
            const Observe way = way_on(rule, day, weekend);
            if (way == Observe::NEXT_FREE)
                each(day, static_cast<int>(r), true, day);
            else
                each(observed_day(day, way, weekend), static_cast<int>(r), false, day);
        }
    }
}

void give_rule_year(const CalendarRules& cal, int year, std::vector<Given>& out,
                    const std::vector<std::uint8_t>* select) {
    each_rule_day(cal, year, select, [&](Days day, int rule, bool to_place, Days own) {
        out.push_back({day, rule, to_place, own});
    });
}

// The days a substitute may take: those of a stretch from `first` on that
// are no weekend day and that no holiday has taken, with the first free
// day from any day found in near constant time (each taken day points on
// to a later one, the path shortened as it is walked), so that thousands
// of substitutes in a year (a calendar of many rules) cost no more than
// thousands of holidays.
struct FreeDays {
    Days first = 0;
    std::vector<std::int32_t> next;  // next[i]: i when day first + i is free, else a later index to look at

    FreeDays(Days from, Days to, WeekdayMask weekend) : first(from), next(static_cast<std::size_t>(to - from + 2)) {
        for (std::size_t i = 0; i < next.size(); ++i)
            next[i] = static_cast<std::int32_t>(i) +
                      (i + 1 < next.size() && is_weekend(from + static_cast<Days>(i), weekend) ? 1 : 0);
    }
    // Day `day` (inside the stretch) taken.
    void take(Days day) {
        const auto i = static_cast<std::size_t>(day - first);
        if (i + 1 < next.size()) next[i] = static_cast<std::int32_t>(i + 1);
    }
    // The first free day on or after `day`; past the stretch's end, its end.
    Days free_from(Days day) {
        auto i = static_cast<std::int32_t>(day - first);
        while (next[static_cast<std::size_t>(i)] != i) {
            const std::int32_t on = next[static_cast<std::size_t>(i)];
            next[static_cast<std::size_t>(i)] = next[static_cast<std::size_t>(on)];  // halve the path
            i = on;
        }
        return first + i;
    }
};

// Gives each day of `given` that waits for a substitute (of the rules of
// part `part`) the first later day that is no weekend day and that `free`
// has free, which it then takes; one with none within SUBSTITUTE_REACH
// days stays where it falls.
void place_substitutes(const CalendarRules& cal, std::vector<Given>& given, FreeDays& free, std::size_t part) {
    for (Given& g : given) {
        if (!g.to_place || cal.rules[static_cast<std::size_t>(g.rule)].part != part) continue;
        const Days day = free.free_from(g.day + 1);
        if (day <= g.day + SUBSTITUTE_REACH) {
            g.day = day;
            free.take(day);
        }
        g.to_place = false;
    }
}

// Whether a removal takes out the holiday of `rule` observed on `day`.
bool removed(const CalendarRules& cal, Days day, int rule) {
    const HolidayRule& r = cal.rules[static_cast<std::size_t>(rule)];
    if (r.extra) return false;
    const auto at = std::lower_bound(cal.removals.begin(), cal.removals.end(), day,
                                     [](const Removal& x, Days d) { return x.day < d; });
    for (auto it = at; it != cal.removals.end() && it->day == day; ++it)
        if ((it->name.empty() || it->name == r.name) && (it->parts == 0 || ((it->parts >> r.part) & 1))) return true;
    return false;
}

}  // namespace

bool calendar_couples_rules(const CalendarRules& cal) {
    for (const HolidayRule& rule : cal.rules) {
        if (rule.observe == Observe::NEXT_FREE) return true;
        if (rule.observe == Observe::BY_DAY)
            for (const Observe way : rule.by_weekday)
                if (way == Observe::NEXT_FREE) return true;
    }
    return false;
}

namespace {

// The days the rules give in rule year `year`, unplaced: from the memo
// when it holds them, else given (and kept in it).
const std::vector<Given>& given_days(const CalendarRules& cal, int year, RuleYearMemo* memo,
                                     std::vector<Given>& scratch) {
    if (memo == nullptr) {
        scratch.clear();
        give_rule_year(cal, year, scratch, nullptr);
        return scratch;
    }
    if (memo->cal != &cal) {
        *memo = RuleYearMemo{};
        memo->cal = &cal;
    }
    RuleYearMemo::Year& kept = memo->years[static_cast<std::size_t>(year) % memo->years.size()];
    if (!kept.known || kept.year != year) {
        kept.given.clear();
        give_rule_year(cal, year, kept.given, nullptr);
        kept.year = year;
        kept.known = true;
    }
    return kept.given;
}

}  // namespace

void rule_year_holidays(const CalendarRules& cal, int year, std::vector<RuleHoliday>& out,
                        const std::vector<std::uint8_t>* select, RuleYearMemo* memo) {
    if (year < cal.first_year || year > cal.last_year) return;
    if (!calendar_couples_rules(cal)) {
        // Each rule on its own: straight into out.
        each_rule_day(cal, year, select, [&](Days day, int rule, bool, Days own) {
            if (cal.removals.empty() || !removed(cal, day, rule)) out.push_back({day, rule, own});
        });
        return;
    }
    // Every rule takes part: the days the rule years around this one give
    // are taken, then the year before places its substitutes, then this
    // year its own; a joint calendar's parts each place their own, among
    // their own.
    std::vector<Given> scratch[4];
    const std::vector<Given>* around[4];  // rule years year - 2 .. year + 1
    for (int k = 0; k < 4; ++k) around[k] = &given_days(cal, year - 2 + k, memo, scratch[k]);
    std::vector<Given> before = *around[1], given = *around[2];
    Days lo = 0, hi = 0;
    bool any = false;
    for (const std::vector<Given>* list : around)
        for (const Given& g : *list) {
            lo = any ? std::min(lo, g.day) : g.day;
            hi = any ? std::max(hi, g.day) : g.day;
            any = true;
        }
    if (!any) return;
    for (std::size_t part = 0; part < std::max<std::size_t>(1, cal.parts.size()); ++part) {
        const WeekdayMask weekend = cal.parts.empty() ? cal.weekend : cal.parts[part].weekend;
        FreeDays free(lo, hi + SUBSTITUTE_REACH + 1, weekend);
        for (const std::vector<Given>* list : around)
            for (const Given& g : *list) {
                const HolidayRule& rule = cal.rules[static_cast<std::size_t>(g.rule)];
                if (!g.to_place && !rule.extra && rule.part == part) free.take(g.day);
            }
        place_substitutes(cal, before, free, part);
        place_substitutes(cal, given, free, part);
    }
    for (const Given& g : given) {
        if (select != nullptr && !(*select)[static_cast<std::size_t>(g.rule)]) continue;
        if (cal.removals.empty() || !removed(cal, g.day, g.rule)) out.push_back({g.day, g.rule, g.own});
    }
}

void observed_holidays(const CalendarRules& cal, int year, std::vector<ObservedHoliday>& out) {
    observed_holidays_between(cal, days_from_civil(year, 1, 1), days_from_civil(year, 12, 31), out);
}

void observed_holidays_between(const CalendarRules& cal, Days first, Days last, std::vector<ObservedHoliday>& out) {
    const std::size_t begin = out.size();
    first = std::max(first, calendar_first_day(cal));
    last = std::min(last, calendar_last_day(cal));
    if (first > last) return;
    std::vector<RuleHoliday> given;
    // The rule years whose days can lie in first..last: from two years
    // before (a run or a substitute from late in the year) to one after,
    // those outside the span's years with the rules that reach it alone.
    const int first_year = civil_from_days(first).year, last_year = civil_from_days(last).year;
    std::vector<std::uint8_t> two_after(cal.rules.size()), after(cal.rules.size()), before(cal.rules.size());
    bool any[3] = {};
    for (std::size_t r = 0; r < cal.rules.size(); ++r) {
        any[0] |= two_after[r] = rule_may_reach_two_years_after(cal.rules[r]);
        any[1] |= after[r] = rule_may_reach_year_after(cal.rules[r]);
        any[2] |= before[r] = rule_may_reach_year_before(cal.rules[r]);
    }
    RuleYearMemo memo;
    for (int rule_year = first_year - 2; rule_year <= last_year + 1; ++rule_year) {
        const int edge = rule_year == first_year - 2   ? 0
                         : rule_year == first_year - 1 ? 1
                         : rule_year > last_year       ? 2
                                                       : -1;
        if (edge >= 0 && !any[edge]) continue;
        const std::vector<std::uint8_t>* select[3] = {&two_after, &after, &before};
        given.clear();
        rule_year_holidays(cal, rule_year, given, edge >= 0 ? select[edge] : nullptr, &memo);
        for (const RuleHoliday& h : given)
            if (h.day >= first && h.day <= last)
                out.push_back({h.day, cal.rules[static_cast<std::size_t>(h.rule)].name, h.rule, h.own});
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
              [](const ObservedHoliday& a, const ObservedHoliday& b) {
                  return a.day != b.day ? a.day < b.day : a.rule < b.rule;
              });
}

}  // namespace daycount::engine

// calendar.cpp - the calendar value and the one rule evaluator.
#include "calendar.h"

#include <algorithm>

// ---------------------------------------------------------------- the value

namespace {

// Points every rule whose name is kept in `names` at the same string of
// `to` (names[i] belongs to rules[i]); names kept elsewhere stay as they are.
void rebind_names(const Calendar& from, Calendar& to) {
    for (std::size_t i = 0; i < to.rules.size() && i < from.names.size(); ++i)
        if (to.rules[i].name.data() == from.names[i].data()) to.rules[i].name = to.names[i];
}

}  // namespace

Calendar::Calendar(const Calendar& other)
    : name(other.name),
      description(other.description),
      origin(other.origin),
      weekend(other.weekend),
      first_year(other.first_year),
      last_year(other.last_year),
      rules(other.rules),
      names(other.names) {
    rebind_names(other, *this);
}

Calendar& Calendar::operator=(const Calendar& other) {
    if (this != &other) {
        Calendar copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void calendar_add_rule(Calendar& cal, const HolidayRule& rule) {
    // names stays in step with rules; a deque keeps its strings in place as it grows.
    cal.names.resize(cal.rules.size());
    cal.names.emplace_back(rule.name);
    cal.rules.push_back(rule);
    cal.rules.back().name = cal.names.back();
}

bool same_calendar(const Calendar& a, const Calendar& b) {
    return a.name == b.name && a.description == b.description && a.weekend == b.weekend &&
           a.first_year == b.first_year && a.last_year == b.last_year && a.rules == b.rules;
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
    return observe == Observe::NEXT ? WEEKEND_REACH : observe == Observe::NEAREST ? NEAREST_REACH : 0;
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
            lo = rule.nth < 0 ? DAYS_BEFORE_MONTH[rule.month] - 7            // the last seven days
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
    return !raw_day_of_year(rule, lo, hi) || lo + rule.offset - reach_back(rule.observe) < 0;
}

bool rule_may_reach_year_after(const HolidayRule& rule) {
    int lo = 0, hi = 0;
    return !raw_day_of_year(rule, lo, hi) || hi + rule.offset + reach_forward(rule.observe) > 364;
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
        case RuleKind::EASTER:
            day = easter_sunday(year);
            break;
        case RuleKind::ONE_DAY:
            if (year != rule.year) return false;
            day = days_from_civil(year, rule.month, rule.day);
            break;
    }
    day += rule.offset;
    return true;
}

Days observed_day(Days day, Observe observe, WeekdayMask weekend) {
    if (observe == Observe::NONE || !is_weekend(day, weekend) || (weekend & ALL_WEEKDAYS) == ALL_WEEKDAYS)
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

void rule_year_holidays(const Calendar& cal, int year, std::vector<RuleHoliday>& out,
                        const std::vector<std::uint8_t>* select) {
    if (year < cal.first_year || year > cal.last_year) return;
    for (std::size_t r = 0; r < cal.rules.size(); ++r) {
        if (select != nullptr && !(*select)[r]) continue;
        const HolidayRule& rule = cal.rules[r];
        Days day = 0;
        if (!rule_day(rule, year, day)) continue;
        out.push_back({observed_day(day, rule.observe, cal.weekend), static_cast<int>(r)});
    }
}

void observed_holidays(const Calendar& cal, int year, std::vector<ObservedHoliday>& out) {
    const std::size_t begin = out.size();
    const Days first = std::max(days_from_civil(year, 1, 1), calendar_first_day(cal));
    const Days last = std::min(days_from_civil(year, 12, 31), calendar_last_day(cal));
    std::vector<RuleHoliday> given;
    for (int rule_year = year - 1; rule_year <= year + 1; ++rule_year) rule_year_holidays(cal, rule_year, given);
    for (const RuleHoliday& h : given)
        if (h.day >= first && h.day <= last)
            out.push_back({h.day, cal.rules[static_cast<std::size_t>(h.rule)].name, h.rule});
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
              [](const ObservedHoliday& a, const ObservedHoliday& b) {
                  return a.day != b.day ? a.day < b.day : a.rule < b.rule;
              });
}

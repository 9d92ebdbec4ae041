// calendars.cpp - the built-in calendars' rules, and their evaluation for
// any Gregorian year.
#include "calendars.h"

#include <algorithm>
#include <cctype>

namespace {

bool is_weekend(Days day, WeekdayMask weekend) { return (weekend >> weekday_of_day(day)) & 1; }

}  // namespace

bool calendar_by_name(std::string_view name, CalendarId& id) {
    for (const CalendarInfo& info : CALENDARS) {
        const std::string_view known = info.name;
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            })) {
            id = info.id;
            return true;
        }
    }
    return false;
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

WorkCalendar builtin_calendar(CalendarId id) {
    const CalendarInfo& info = calendar_info(id);
    WorkCalendar cal;
    cal.name = info.name;
    cal.description = info.description;
    cal.origin = "built in";
    cal.weekend = info.weekend;
    cal.rules.assign(info.rules.begin(), info.rules.end());
    return cal;
}

void observed_holidays(const WorkCalendar& cal, int year, std::vector<ObservedHoliday>& out) {
    const std::size_t begin = out.size();
    const Days first = std::max(days_from_civil(year, 1, 1), calendar_first_day(cal));
    const Days last = std::min(days_from_civil(year, 12, 31), calendar_last_day(cal));
    for (int rule_year = year - 1; rule_year <= year + 1; ++rule_year) {
        if (rule_year < cal.first_year || rule_year > cal.last_year) continue;
        for (std::size_t r = 0; r < cal.rules.size(); ++r) {
            const HolidayRule& rule = cal.rules[r];
            Days day = 0;
            if (!rule_day(rule, rule_year, day)) continue;
            day = observed_day(day, rule.observe, cal.weekend);
            if (day >= first && day <= last) out.push_back({day, rule.name, static_cast<int>(r)});
        }
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
              [](const ObservedHoliday& a, const ObservedHoliday& b) {
                  return a.day != b.day ? a.day < b.day : a.rule < b.rule;
              });
}

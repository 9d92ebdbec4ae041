// calendars.cpp - the built-in calendars' rules, and their evaluation for
// any Gregorian year.
#include "calendars.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::int8_t SUNDAY = 0, MONDAY = 1, THURSDAY = 4, FRIDAY = 5, SATURDAY = 6;
constexpr std::int8_t LAST = -1;

// The federal holidays.  New Years, July 4th and Christmas stay where they
// fall, weekends included; Veterans Day on a weekend moves to the Monday after.
constexpr HolidayRule FEDERAL_RULES[] = {
    {.name = "New Years", .month = 1, .day = 1},
    {.name = "M.L. King Birthday", .kind = RuleKind::NTH_WEEKDAY, .month = 1, .weekday = MONDAY, .nth = 3},
    {.name = "Washington Birthday", .kind = RuleKind::NTH_WEEKDAY, .month = 2, .weekday = MONDAY, .nth = 3},
    {.name = "Memorial Day", .kind = RuleKind::NTH_WEEKDAY, .month = 5, .weekday = MONDAY, .nth = LAST},
    {.name = "July 4th", .month = 7, .day = 4},
    {.name = "Labor Day", .kind = RuleKind::NTH_WEEKDAY, .month = 9, .weekday = MONDAY, .nth = 1},
    {.name = "Columbus Day", .kind = RuleKind::NTH_WEEKDAY, .month = 10, .weekday = MONDAY, .nth = 2},
    {.name = "Veterans Day", .month = 11, .day = 11, .observe = Observe::NEXT},
    {.name = "Thanksgiving", .kind = RuleKind::NTH_WEEKDAY, .month = 11, .weekday = THURSDAY, .nth = 4},
    // The fourth Friday, not Thanksgiving + 1: six days before it when November 1 is a Friday.
    {.name = "Day After Thanksgiving", .kind = RuleKind::NTH_WEEKDAY, .month = 11, .weekday = FRIDAY, .nth = 4},
    {.name = "Christmas", .month = 12, .day = 25},
};

// The California holidays: every fixed date moves off a weekend to the
// nearer weekday (a Saturday New Years to Friday, December 31).
constexpr HolidayRule CALIFORNIA_RULES[] = {
    {.name = "New Years", .month = 1, .day = 1, .observe = Observe::NEAREST, .federal = true},
    {.name = "M.L. King Birthday", .kind = RuleKind::NTH_WEEKDAY, .month = 1, .weekday = MONDAY, .nth = 3,
     .federal = true},
    {.name = "Lincoln Day", .month = 2, .day = 12, .observe = Observe::NEAREST},
    {.name = "Washington Birthday", .kind = RuleKind::NTH_WEEKDAY, .month = 2, .weekday = MONDAY, .nth = 3,
     .federal = true},
    {.name = "Memorial Day", .kind = RuleKind::NTH_WEEKDAY, .month = 5, .weekday = MONDAY, .nth = LAST,
     .federal = true},
    {.name = "July 4th", .month = 7, .day = 4, .observe = Observe::NEAREST, .federal = true},
    {.name = "Labor Day", .kind = RuleKind::NTH_WEEKDAY, .month = 9, .weekday = MONDAY, .nth = 1, .federal = true},
    {.name = "Columbus Day", .kind = RuleKind::NTH_WEEKDAY, .month = 10, .weekday = MONDAY, .nth = 2,
     .federal = true},
    {.name = "Veterans Day", .month = 11, .day = 11, .observe = Observe::NEAREST, .federal = true},
    {.name = "Thanksgiving", .kind = RuleKind::NTH_WEEKDAY, .month = 11, .weekday = THURSDAY, .nth = 4,
     .federal = true},
    {.name = "Day After Thanksgiving", .kind = RuleKind::NTH_WEEKDAY, .month = 11, .weekday = FRIDAY, .nth = 4,
     .federal = true},
    {.name = "Christmas", .month = 12, .day = 25, .observe = Observe::NEAREST, .federal = true},
};

// In CalendarId order.
constexpr CalendarInfo CALENDARS[CALENDAR_COUNT] = {
    {CalendarId::FEDERAL, "fed", "US federal holidays of the calculators (11 a year)", SATURDAY_SUNDAY,
     FEDERAL_RULES},
    {CalendarId::CALIFORNIA, "ca", "California state holidays of the calculators (12 a year)", SATURDAY_SUNDAY,
     CALIFORNIA_RULES},
    {CalendarId::NONE, "none", "No holidays: only Saturdays and Sundays are off", SATURDAY_SUNDAY, {}},
};

static_assert(SUNDAY == 0 && SATURDAY == 6);

bool is_weekend(Days day, WeekdayMask weekend) { return (weekend >> weekday_of_day(day)) & 1; }

}  // namespace

const CalendarInfo& calendar_info(CalendarId id) { return CALENDARS[static_cast<int>(id)]; }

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

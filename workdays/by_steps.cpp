// by_steps.cpp - the wide day count the plain way: one day at a
// time over the calendar's observed holidays.  The reference that the index
// (workdays.cpp) is tested and measured against.
#include "workdays.h"

#include <algorithm>
#include <unordered_map>

namespace daycount::workdays {

using namespace engine;

namespace {

// The observed holidays of a calendar, a year at a time, as they are asked for.
class HolidayOracle {
public:
    explicit HolidayOracle(const CalendarRules& cal)
        : cal_(cal), first_(calendar_first_day(cal)), last_day_(calendar_last_day(cal)) {}

    bool inside(std::int64_t day) const { return day >= first_ && day <= last_day_; }

    // The holidays observed on `day`, which lies inside the calendar.
    const std::vector<ObservedHoliday>& year_of(Days day) {
        // The year of the day before, as a step asks, without a lookup.
        if (last_ != nullptr && day >= last_first_ && day <= last_end_) return *last_;
        const int year = civil_from_days(day).year;
        auto found = years_.find(year);
        if (found == years_.end()) {
            std::vector<ObservedHoliday> list;
            observed_holidays(cal_, year, list);
            found = years_.emplace(year, std::move(list)).first;
        }
        last_ = &found->second;
        last_first_ = days_from_civil(year, 1, 1);
        last_end_ = days_from_civil(year, 12, 31);
        return found->second;
    }

    bool is_holiday(Days day) {
        for (const ObservedHoliday& h : year_of(day))
            if (h.day == day) return true;
        return false;
    }

    bool is_weekend(Days day) const { return (cal_.weekend >> weekday_of_day(day)) & 1; }

    // A working day: no weekend day, no holiday observed.
    bool is_working(Days day) { return !is_weekend(day) && !is_holiday(day); }

private:
    const CalendarRules& cal_;
    Days first_, last_day_;
    std::unordered_map<int, std::vector<ObservedHoliday>> years_;  // its elements stay in place as it grows
    const std::vector<ObservedHoliday>* last_ = nullptr;           // the year asked for last
    Days last_first_ = 0, last_end_ = -1;                          // and its first and last day
};

}  // namespace

DayResult add_working_days_by_steps(const CalendarRules& cal, Days start, std::int64_t n) {
    HolidayOracle oracle(cal);
    if (!oracle.inside(start)) return {CountStatus::START_OUTSIDE, 0};
    // Beyond any range a count can reach: no overflow below.
    if (n > CIVIL_LAST_DAY - CIVIL_FIRST_DAY || n < CIVIL_FIRST_DAY - CIVIL_LAST_DAY)
        return {CountStatus::RESULT_OUTSIDE, 0};
    const int step = n < 0 ? -1 : 1;
    std::int64_t left = n < 0 ? -n : n;
    std::int64_t t = start;
    while (left > 0) {
        t += step;
        if (!oracle.inside(t)) return {CountStatus::RESULT_OUTSIDE, 0};
        if (oracle.is_working(static_cast<Days>(t))) --left;
    }
    return {CountStatus::OK, static_cast<Days>(t)};
}

DayResult add_calendar_days_by_steps(const CalendarRules& cal, Days start, std::int64_t n, Land land) {
    HolidayOracle oracle(cal);
    if (!oracle.inside(start)) return {CountStatus::START_OUTSIDE, 0};
    // Beyond any range a count can reach: no overflow below.
    if (n > CIVIL_LAST_DAY - CIVIL_FIRST_DAY || n < CIVIL_FIRST_DAY - CIVIL_LAST_DAY)
        return {CountStatus::RESULT_OUTSIDE, 0};
    std::int64_t t = start + n;
    if (!oracle.inside(t)) return {CountStatus::RESULT_OUTSIDE, 0};
    if (land == Land::ANY) return {CountStatus::OK, static_cast<Days>(t)};
    const int step = land == Land::AFTER ? 1 : -1;
    while (!oracle.is_working(static_cast<Days>(t))) {
        t += step;
        if (!oracle.inside(t)) return {CountStatus::RESULT_OUTSIDE, 0};
    }
    return {CountStatus::OK, static_cast<Days>(t)};
}

CountResult working_days_between_by_steps(const CalendarRules& cal, Days from, Days to) {
    HolidayOracle oracle(cal);
    if (!oracle.inside(from) || !oracle.inside(to)) return {CountStatus::START_OUTSIDE, 0};
    std::int64_t count = 0;
    if (to >= from) {
        for (Days d = from + 1; d <= to; ++d) count += oracle.is_working(d);
        return {CountStatus::OK, count};
    }
    for (Days d = to; d < from; ++d) count += oracle.is_working(d);
    return {CountStatus::OK, -count};
}

DayCheck check_day_by_steps(const CalendarRules& cal, Days day) {
    HolidayOracle oracle(cal);
    if (!oracle.inside(day)) return {CountStatus::START_OUTSIDE, DayKind::WORKING, {}};
    DayCheck check{CountStatus::OK, DayKind::WORKING, {}};
    std::vector<RuleHoliday> that_day;
    for (const ObservedHoliday& h : oracle.year_of(day))
        if (h.day == day) that_day.push_back({h.day, h.rule, h.own});
    if (!that_day.empty()) {
        check.kind = DayKind::HOLIDAY;
        check.holidays = holiday_day_names(cal, that_day.data(), that_day.data() + that_day.size());
    }
    if (check.kind != DayKind::HOLIDAY && oracle.is_weekend(day)) check.kind = DayKind::WEEKEND;
    return check;
}

}  // namespace daycount::workdays

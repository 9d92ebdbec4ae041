// day_count.cpp - the working days of a run of days, from the day count.
#include "day_count.h"

namespace daycount::hours {

void working_days(DayCount& count, Days first, Days last, std::vector<std::uint8_t>& out) {
    out.assign(static_cast<std::size_t>(last - first + 1), 0);
    const std::uint8_t weekend = weekend_days(count);
    for (Days day = first; day <= last; ++day)
        out[static_cast<std::size_t>(day - first)] = !((weekend >> weekday_of(day)) & 1);
    std::vector<engine::RuleHoliday> holidays;
    for (int year = engine::civil_from_days(first).year; year <= engine::civil_from_days(last).year; ++year) {
        workdays::workday_year_holidays(count, year, holidays);
        for (const engine::RuleHoliday& h : holidays)
            if (h.day >= first && h.day <= last) out[static_cast<std::size_t>(h.day - first)] = 0;
    }
}

}  // namespace daycount::hours

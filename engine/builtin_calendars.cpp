// builtin_calendars.cpp - the built-in calendars as calendar values.
#include "builtin_calendars.h"

#include "ascii.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace daycount::engine {

const CalendarRules& builtin_calendar(CalendarId id) {
    // Made from the tables once, on first use; constant afterwards.
    static const auto values = [] {
        std::array<CalendarRules, CALENDAR_COUNT> all;
        for (const BuiltinCalendar& table : CALENDARS) {
            CalendarRules& cal = all[static_cast<std::size_t>(table.id)];
            cal.name = table.name;
            cal.description = table.description;
            cal.origin = "built in";
            cal.weekend = table.weekend;
            cal.first_year = table.first_year;
            cal.last_year = table.last_year;
            cal.rules.assign(table.rules.begin(), table.rules.end());  // names: the tables' own text
        }
        return all;
    }();
    return values[static_cast<std::size_t>(id)];
}

bool calendar_by_name(std::string_view name, CalendarId& id) {
    for (const BuiltinCalendar& table : CALENDARS) {
        if (equal_ignoring_case(table.name, name)) {
            id = table.id;
            return true;
        }
    }
    return false;
}

}  // namespace daycount::engine

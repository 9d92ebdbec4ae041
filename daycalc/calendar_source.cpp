// calendar_source.cpp - the built-in calendars by name.  (Calendar files
// come in with the calendar file loader.)
#include "calendar_source.h"

bool find_calendar(const std::string& name, WorkCalendar& out, std::string& error) {
    CalendarId id;
    if (calendar_by_name(name, id)) {
        out = builtin_calendar(id);
        return true;
    }
    std::string known;
    for (int i = 0; i < CALENDAR_COUNT; ++i) {
        if (i > 0) known += ", ";
        known += calendar_info(static_cast<CalendarId>(i)).name;
    }
    error = "unknown calendar '" + name + "' (known: " + known + ")";
    return false;
}

std::vector<CalendarListing> list_calendars() {
    std::vector<CalendarListing> all;
    for (int i = 0; i < CALENDAR_COUNT; ++i) {
        const CalendarInfo& info = calendar_info(static_cast<CalendarId>(i));
        all.push_back({info.name, info.description, RULE_FIRST_YEAR, RULE_LAST_YEAR, "built in"});
    }
    return all;
}

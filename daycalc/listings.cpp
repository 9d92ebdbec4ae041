// listings.cpp - the holidays and the calendars listed.
#include "listings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

#include "output.h"
#include "queries.h"

namespace daycount::daycalc {

bool holiday_years(const Calendar& cal, std::string_view year, std::optional<std::string_view> last_year, int& first,
                   int& last, std::string& error, std::string (*outside_note)(int year)) {
    const auto outside = [&](std::string_view field, std::string_view text, int y) {
        return internal::outside_message(cal, field, text) + (outside_note ? outside_note(y) : "");
    };
    std::string reason;
    if (!parse_year(year, first, reason)) {
        error = field_error("YEAR", year, reason);
        return false;
    }
    last = first;
    if (last_year && !parse_year(*last_year, last, reason)) {
        error = field_error("LAST_YEAR", *last_year, reason);
        return false;
    }
    const std::string_view last_text = last_year.value_or("");
    if (last < first) {
        error = internal::before_message("LAST_YEAR", last_text, "YEAR", std::to_string(first));
        return false;
    }
    if (first < cal.first_year()) {
        error = outside("YEAR", year, first);
        return false;
    }
    if (last > cal.last_year()) {
        error = outside("LAST_YEAR", last_text, last);
        return false;
    }
    return true;
}

void list_holidays(const Calendar& cal, int first, int last, HolidayFormat format, std::int64_t stamp,
                   std::string& out) {
    HolidayList list;
    list.calendar = cal.name();
    list.holidays = cal.holiday_listing(first, last);
    switch (format) {
        case HolidayFormat::TEXT: format_text(list, out); break;
        case HolidayFormat::CSV: format_csv(list, out); break;
        case HolidayFormat::JSON: format_json(list, out); break;
        case HolidayFormat::ICS: format_ics(list, stamp, out); break;
    }
}

void list_calendar_lines(const std::vector<internal::ListedCalendar>& calendars, std::string_view default_name,
                         std::string& out) {
    for (const internal::ListedCalendar& c : calendars) {
        if (!c.error.empty()) continue;
        std::string marks;
        if (equal_ignoring_case(c.name, default_name)) marks = "default";
        if (!c.shadows.empty()) marks += (marks.empty() ? "" : "; ") + std::string("shadows the shipped ") + c.shadows;
        out += c.name + '\t' + std::to_string(c.first_year) + '-' + std::to_string(c.last_year) + '\t' + c.description +
               '\t' + (c.origin == "built in" ? c.origin : shown_file_name(c.origin)) +
               (marks.empty() ? "" : " (" + marks + ")") + '\n';
    }
}

std::string shown_calendar_comment(std::string_view argument, const Calendar& cal) {
    std::string comment = "Written by `daycalc calendars --show " + std::string(argument) + "`.\n";
    if (const char* notes = internal::builtin_calendar_notes(argument))
        comment += "The rules of daycalc's built-in calendar " + cal.name() + ":\n\n" + notes;
    else
        comment += "The rules of the calendar file " + cal.origin() + ".";
    return comment;
}

int run_holidays(const Calendar& cal, std::string_view year, std::optional<std::string_view> last_year,
                 HolidayFormat format, std::string (*outside_note)(int year)) {
    int first = 0, last = 0;
    std::string error;
    if (!holiday_years(cal, year, last_year, first, last, error, outside_note)) {
        say_error(error);
        return 2;
    }
    std::int64_t stamp = 0;
    if (format == HolidayFormat::ICS &&
        !ics_stamp(std::getenv("SOURCE_DATE_EPOCH"), std::time(nullptr), stamp, error)) {
        say_error(error);
        return 2;
    }
    std::string text;
    list_holidays(cal, first, last, format, stamp, text);
    out_put(text);
    return out_finish(0);
}

int run_calendars() {
    const std::vector<internal::ListedCalendar> calendars = internal::list_calendars();
    const char* env = std::getenv("DAYCALC_CAL");
    std::string text;
    list_calendar_lines(calendars, env && *env ? env : daycount::DEFAULT_CALENDAR, text);
    out_put(text);
    // The files that do not load, each with its message, after the list.
    bool broken = false;
    out_flush();
    for (const internal::ListedCalendar& c : calendars) {
        if (c.error.empty()) continue;
        say_error(c.error);
        broken = true;
    }
    return out_finish(broken ? 1 : 0);
}

int run_show_calendar(const std::string& name) {
    std::optional<daycount::Calendar> found;
    try {
        found = daycount::Calendar::named(name);
    } catch (const daycount::Error& e) {
        say_error(e.message());
        return 2;
    }
    out_put(internal::calendar_file_text(*found, shown_calendar_comment(name, *found)));
    return out_finish(0);
}

}  // namespace daycount::daycalc

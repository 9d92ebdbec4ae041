// holiday_format.h - a list of observed holidays as text, CSV, JSON or an
// iCalendar (RFC 5545) file of all-day events.
//
// Owns no state: each function appends to a string.  The iCalendar events
// get UIDs made from the calendar's name, the date and the holiday's name,
// so the same holiday has the same UID in every export (and two rules that
// give one name on one day give one event), and a DTSTAMP of the given
// instant.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "daycount_internal.h"

namespace daycount::daycalc {

using namespace calendars;

enum class HolidayFormat : std::uint8_t { TEXT, CSV, JSON, ICS };

struct HolidayList {
    std::string calendar;                 // its name, for the iCalendar UIDs and the calendar's name
    std::vector<ListedHoliday> holidays;  // by observed day (Calendar::holiday_listing)
};

// Each format marks a holiday observed on another day than its own (the
// day its rule gives): text with a note, CSV and JSON with its own day as
// `actual`, iCalendar with a DESCRIPTION.

// "2026-01-01  Thu  New Years" lines; one observed elsewhere ends in
// "  (observed; falls on Sunday, 2027-07-04)".
void format_text(const HolidayList& list, std::string& out);
// A header "date,weekday,name,actual" and a row for each holiday, RFC 4180
// quoting, `actual` empty for a holiday observed on its own day; the names
// as csv_append_text writes them (no formulas).
void format_csv(const HolidayList& list, std::string& out);
// An array of {"date":..,"weekday":"Thursday","name":..,"actual":..}
// objects, one a line; "actual" is null for a holiday observed on its own day.
void format_json(const HolidayList& list, std::string& out);
// A VCALENDAR; `stamp` is the DTSTAMP, seconds since 1970-01-01 UTC in
// [0:ICS_STAMP_LAST].  A holiday observed elsewhere has the DESCRIPTION
// "Observed; falls on Sunday, 2027-07-04".
void format_ics(const HolidayList& list, std::int64_t stamp, std::string& out);

// The last DTSTAMP of four-digit years: 9999-12-31 23:59:59 UTC.
constexpr std::int64_t ICS_STAMP_LAST = 253402300799;

// The DTSTAMP of an export: the value of SOURCE_DATE_EPOCH (`fixed`, null
// when it is not set; an empty one counts as not set), which must be a
// whole number of seconds in [0:ICS_STAMP_LAST], written in decimal digits;
// else `now`, kept inside that range.  False with a message for a value
// that is none.
bool ics_stamp(const char* fixed, std::int64_t now, std::int64_t& out, std::string& error);

// `value` as a JSON string, quotes included.
void json_append_string(std::string& out, std::string_view value);
// `value` as iCalendar TEXT: backslash, semicolon, comma and line ends escaped.
void ics_append_text(std::string& out, std::string_view value);
// Appends a content line, folded so that no line holds more than 75 octets
// (a fold never splits a UTF-8 sequence), with CRLF line ends.
void ics_append_line(std::string& out, std::string_view line);

}  // namespace daycount::daycalc

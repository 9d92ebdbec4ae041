// listings.h - daycalc's listings: the holidays of a span of years in one
// of four formats (holidays), the calendars that --cal can name
// (calendars), and one calendar written as a calendar file (calendars
// --show).
//
// The years checked and the listings written are pure; the run_ functions
// write them to the program's output (output.h) and answer the exit
// status: 0, or 2 for years that cannot be listed or a failed write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "holiday_format.h"

namespace daycount::daycalc {

// The years YEAR to LAST_YEAR (YEAR alone when it is not given) as the
// calendar covers them, or false with a message naming the operand (and
// what `outside_note` adds for a year outside, as Query::outside_note).
bool holiday_years(const Calendar& cal, std::string_view year, std::optional<std::string_view> last_year, int& first,
                   int& last, std::string& error, std::string (*outside_note)(int year) = nullptr);

// The holidays observed in the years first to last, in `format`; `stamp`
// is the iCalendar DTSTAMP (seconds since 1970).
void list_holidays(const Calendar& cal, int first, int last, HolidayFormat format, std::int64_t stamp,
                   std::string& out);

// One line of NAME, FIRST-LAST, DESCRIPTION and ORIGIN, tab-separated, per
// calendar that loads; ORIGIN ("built in" or the file, shown as messages
// show file names, so that no control character of a folder's name
// reaches the terminal or breaks the line) followed, for some,
// by marks in parentheses: "default" for the calendar called
// `default_name` (in any letter case), "shadows the shipped NAME" for a
// file that takes a shipped calendar's name: "built in (default)".
void list_calendar_lines(const std::vector<internal::ListedCalendar>& calendars, std::string_view default_name,
                         std::string& out);

// The opening comment of `daycalc calendars --show ARGUMENT` for `cal`,
// found as that argument names it: the command, and where the rules come
// from (a built-in calendar's notes, or the calendar file).
std::string shown_calendar_comment(std::string_view argument, const Calendar& cal);

// `daycalc holidays`, with the calendar found.
int run_holidays(const Calendar& cal, std::string_view year, std::optional<std::string_view> last_year,
                 HolidayFormat format, std::string (*outside_note)(int year) = nullptr);

// `daycalc calendars`: the calendars that load on standard output, the one
// a command without --cal counts with (DAYCALC_CAL's, else us) marked, then
// each file that does not with its message on standard error (status 1).
int run_calendars();

// `daycalc calendars --show NAME`: the calendar that NAME names as --cal
// does (and refused as --cal refuses it), written as a calendar file.
int run_show_calendar(const std::string& name);

}  // namespace daycount::daycalc

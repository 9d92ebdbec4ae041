// days_off.h - the ad hoc days off of a count: a weekend that replaces the
// calendar's, and extra days off added to its holidays, as text.
//
// Both readers take what daycalc's --weekend and --holidays take, so that a
// program and daycalc read the same text the same way:
//
//   parse_weekend("fri,sat")       Friday and Saturday off
//   parse_weekend("Friday")        Friday alone
//   parse_weekend("none")          no weekend: every day works but holidays
//   parse_weekend("1111100")       numpy's weekmask, Monday first, 1 a working
//                                  day: Saturday and Sunday off
//   parse_weekend("intl:11")       a spreadsheet's WORKDAY.INTL weekend code:
//                                  Sunday alone
//   parse_weekend("intl:0000011")  its seven digits, Monday first, 1 a day
//                                  OFF (numpy's mask the other way round):
//                                  Saturday and Sunday off
//
//   # days-off.txt: one day a line, a name after a blank if wanted
//   2027-12-24 Office closed
//   2027-12-31
//
// Calendar::with_weekend and Calendar::with_extra_days (calendar.h) apply
// them.  Both readers throw daycount::Error with daycalc's message.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "daycount/export.h"

namespace daycount {
inline namespace v2 {

// The days of the week that are off: bit w for weekday w, 0 = Sunday ..
// 6 = Saturday (so 0b1000001 is Saturday and Sunday).  Never all seven.
struct Weekend {
    std::uint8_t days = 0b1000001;

    friend bool operator==(const Weekend&, const Weekend&) = default;
};

// `text` as a weekend: a comma list of day names or their first three
// letters in any letter case (blanks around each allowed; "fri,sat",
// "Saturday, Sunday"), `none`, seven digits from Monday to Sunday with 1
// for a working day and 0 for a day off (numpy's weekmask: "1111100"), or
// `intl:` (in any letter case) and the weekend argument of the spreadsheet
// functions WORKDAY.INTL and NETWORKDAYS.INTL, marked so that it is never
// taken for numpy's mask: exactly one of the codes
//
//   intl:1  Saturday, Sunday     intl:11  Sunday
//   intl:2  Sunday, Monday       intl:12  Monday
//   intl:3  Monday, Tuesday      intl:13  Tuesday
//   intl:4  Tuesday, Wednesday   intl:14  Wednesday
//   intl:5  Wednesday, Thursday  intl:15  Thursday
//   intl:6  Thursday, Friday     intl:16  Friday
//   intl:7  Friday, Saturday     intl:17  Saturday
//
// or seven digits from Monday to Sunday with 1 for a day OFF and 0 for a
// working day ("intl:0000011": Saturday and Sunday).
// Throws Error "FIELD 'TEXT': reason" for anything else and for a weekend
// of all seven days (daycalc names FIELD "--weekend").
DAYCOUNT_API Weekend parse_weekend(std::string_view text, std::string_view field = "weekend");

// The weekend as numpy's weekmask: seven digits from Monday, 1 a working
// day ("1111100"); parse_weekend reads it back.
DAYCOUNT_API std::string weekmask(Weekend weekend);

// An extra day off: a one-day holiday on `date`.
struct ExtraDay {
    std::chrono::sys_days date;
    std::string name;  // EXTRA_DAY_NAME when the list gave none

    friend bool operator==(const ExtraDay&, const ExtraDay&) = default;
};

// The name of an extra day off that was listed without one.
inline constexpr std::string_view EXTRA_DAY_NAME = "Day off";
// The longest name of an extra day off, in bytes (as a holiday's in a calendar file).
inline constexpr std::size_t EXTRA_DAY_NAME_MAX = 60;
// The largest list of extra days read from a file, in bytes.
inline constexpr std::size_t EXTRA_DAYS_FILE_MAX = 1 << 24;

// The extra days off in `text`, the content of the file `file` (named in
// messages): one a line, YYYY-MM-DD (a date of 1583-01-01 .. 9999-12-31),
// then optionally blanks and a name; blank lines and lines whose first
// character is '#' are skipped, and so is a UTF-8 byte order mark at the
// start; lines may end in CR LF.  In the order listed, repeats kept.
// Throws Error "FILE:LINE: reason" at the first faulty line.
DAYCOUNT_API std::vector<ExtraDay> parse_extra_days(std::string_view text, std::string_view file);

// The extra days off listed in the file at `path` (parse_extra_days).
// Throws Error "cannot read PATH: reason" when it cannot be read or is
// longer than EXTRA_DAYS_FILE_MAX, else as parse_extra_days.
DAYCOUNT_API std::vector<ExtraDay> read_extra_days(const std::string& path);

}  // namespace v2
}  // namespace daycount

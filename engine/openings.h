// openings.h - the opening hours of a day as the calendar model holds them,
// and their text: the openings a calendar file gives its working days
// (daycalc-calendar(5)), which working time (hours/) counts with; and the
// shape of the name of a calendar's time zone.
//
// An opening is an interval of local wall-clock time, half open: 09:00-17:00
// is open at 09:00 and at 16:59:59, closed at 17:00.  It belongs to the day
// it starts on; 00:00-24:00 is the whole day, and an opening whose end is
// before its start runs past midnight (22:00-06:00).  Openings of a day that
// overlap or touch are one.
//
//   text  09:00-17:00, 9:00-12:00,13:00-17:00, 22:00-06:00, 00:00-24:00,
//         09:30:15-16:00; written HH:MM-HH:MM, with :SS where the seconds
//         are not 0.
//
// Owns no state.  The readers answer true with the value, or false with a
// reason for the user that does not repeat the whole value (the caller
// names the operand and quotes it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace daycount::engine {

// Seconds since a local midnight.
using DaySeconds = std::int32_t;
inline constexpr DaySeconds DAY_SECONDS = 86400;

// One opening of a day: [begin, end), seconds since that day's midnight;
// begin [0, DAY_SECONDS), end (begin, begin + DAY_SECONDS].  An end past
// DAY_SECONDS runs past midnight: 22:00-06:00 is {79200, 108000}.
struct Opening {
    DaySeconds begin = 0;
    DaySeconds end = 0;

    friend bool operator==(const Opening&, const Opening&) = default;
};

// The openings of one day, by their starts, joined where they overlap or
// touch (normalize_openings makes them so) unless the one opening would hold
// a day or more but 00:00-24:00, which no opening's text could write:
// 00:00-24:00 and 22:00-06:00 stay two, and so do 12:00-03:00 and
// 19:00-12:00 (overlapping, and counted once all the same).
using DayOpenings = std::vector<Opening>;

// Sorts the openings and joins those that overlap or touch, as above.
void normalize_openings(DayOpenings& openings);

// One opening, "HH:MM-HH:MM" (an hour of one or two digits, seconds
// optional, blanks around the '-').  Refused: a time that is no time of
// day (25:00, 09:60), 24:00 as a start, and an opening that ends where it
// starts (09:00-09:00: empty or the whole day? 00:00-24:00 is the whole day).
bool parse_opening(std::string_view text, Opening& out, std::string& reason);

// A day's openings, one or more parse_opening forms joined by commas
// (blanks after a comma allowed), normalized.
bool parse_openings(std::string_view text, DayOpenings& out, std::string& reason);

// "09:00-17:00"; an opening past midnight as its time on the next day
// ("22:00-06:00"), one that ends at midnight "...-24:00".
std::string opening_text(const Opening& opening);
// The openings joined by ",", as parse_openings reads them; "" for none.
std::string openings_text(const DayOpenings& openings);

// Whether `name` has the shape of a zone name of the IANA time zone
// database ("America/New_York", "Etc/GMT+5", "UTC"): parts of letters,
// digits and "_+-." that do not start with '.', joined by single '/'s;
// neither a path ("/etc/localtime", "../x") nor empty.  Whether the
// database has it is for the zone's reader (hours/zone.h) to find.
bool zone_name_shape(std::string_view name);

}  // namespace daycount::engine

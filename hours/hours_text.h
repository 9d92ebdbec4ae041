// hours_text.h - working time's operands as text: openings, durations and
// time stamps, read and written.
//
//   openings     09:00-17:00, 9:00-12:00,13:00-17:00, 22:00-06:00 (past
//                midnight), 00:00-24:00 (the whole day), 09:30:15-16:00;
//                written HH:MM-HH:MM, with :SS where the seconds are not 0.
//   durations    8h, 90m, 1h30m, 45s, -2h, 1h30m15s (units in this order,
//                each once, in either letter case); written H:MM, with :SS
//                where the seconds are not 0: 8:00, 1:30, 0:00:45, -2:00.
//   time stamps  ISO 8601: 2027-01-08T16:00, 2027-01-08 16:00:30, with Z or
//                an offset (+01:00, +0100, +01), or without one: then a
//                civil time of the calendar's zone, its first occurrence
//                where the clocks show it twice; a date alone is its
//                midnight.  Written as the civil time in the calendar's
//                zone with that zone's offset then: 2027-01-08T17:00-05:00,
//                2027-01-08T17:00:30-05:00.
//
// Owns no state.  The readers answer true with the value, or false with a
// reason for the user that does not repeat the whole value (the caller
// names the operand and quotes it).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "opening_hours.h"
#include "zone.h"

namespace daycount::hours {

// ---------------------------------------------------------------- openings

// The calendar model's (engine/openings.h): one opening, a day's openings
// joined by commas, and both written.
using engine::opening_text;
using engine::openings_text;
using engine::parse_opening;
using engine::parse_openings;

// ---------------------------------------------------------------- durations

// The longest duration read: more time than any calendar's years hold.
inline constexpr std::int64_t DURATION_MOST_SECONDS = 1'000'000'000'000;

// [+|-] then hours, minutes and seconds, each a number and its unit (h, m,
// s), in that order, each at most once.  A bare number is refused, asking
// for a unit; so is a fraction (1.5h: write 1h30m).
bool parse_duration(std::string_view text, std::chrono::seconds& out, std::string& reason);

// H:MM, :SS added where the seconds are not 0; a sign in front when negative.
std::string duration_text(std::chrono::seconds d);

// ---------------------------------------------------------------- time stamps

// A time stamp as written: a civil time, and the offset from UTC it was
// written with, when it was.
struct TimeStamp {
    CivilTime civil;
    std::optional<std::chrono::seconds> offset;  // civil less absolute: -05:00 is -18000 s
};

// YYYY-MM-DD, then optionally T (or blanks) and HH:MM or HH:MM:SS, then
// optionally Z, +HH:MM, +HHMM or +HH (or '-'; +HH:MM:SS too, as an
// offset of seconds is written).  Refused: a date or time
// that does not exist on any calendar (2027-02-30, 24:00, 23:59:60), a
// fraction of a second, an offset of a day or more.
bool parse_time_stamp(std::string_view text, TimeStamp& out, std::string& reason);

// The instant a time stamp names: with its offset, or as a civil time of
// `zone` (instant_of: false for a civil time the clocks skip, the reason
// naming the gap).
bool time_stamp_instant(const TimeStamp& stamp, const Zone& zone, Instant& out, std::string& reason);

// Both: the instant `text` names, a time stamp without offset read in `zone`.
bool read_time_stamp(std::string_view text, const Zone& zone, Instant& out, std::string& reason);

// The most characters time_stamp_chars writes ("-32767-12-31T23:59:59+23:59:59").
inline constexpr std::size_t TIME_STAMP_MOST_CHARS = 32;

// `t` as the civil time of `zone` with the zone's offset then:
// 2027-01-08T17:00-05:00, seconds where they are not 0, an offset of
// seconds as +HH:MM:SS.  time_stamp_chars writes it at `out` (room for
// TIME_STAMP_MOST_CHARS) and gives its length.
std::size_t time_stamp_chars(Instant t, const Zone& zone, char* out);
// The same with the zone's offset at t given (zone_table.h finds it fast).
std::size_t time_stamp_chars(Instant t, std::chrono::seconds offset, char* out);
std::string time_stamp_text(Instant t, const Zone& zone);

}  // namespace daycount::hours

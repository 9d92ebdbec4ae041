// dates.h - the operands of daycalc's commands as text: dates, counts and
// years, read and written.
//
// Dates are YYYY-MM-DD, YYYY/MM/DD, MM/DD/YYYY, or `today`, `tomorrow`
// and `yesterday` in any letter case (from the caller's local date, passed
// in, so that reading stays pure); every date from 1583-01-01 to
// 9999-12-31.  A time of day may follow a date, after a T or blanks
// (2026-12-24T10:00, 2026-12-24 10:00:00.5+01:00): the date is the one
// written, whatever the time and its zone.  MM/DD/YY is refused, with a
// message that says how to save four-digit years: a century is never
// guessed.  A count is an optional sign and decimal digits.  In every
// number zeros in front are allowed and count for nothing: 0005 is 5, and
// 0002026-01-05 a date of 2026.
//
// Owns no state.  The readers answer true with the value, or false with a
// reason for the user that does not repeat the value (the caller says which
// field and value it was: field_error).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ascii.h"
#include "civil.h"

namespace daycount::calendars {

using namespace engine;

// The characters of a date written YYYY-MM-DD, without a terminating zero.
constexpr int DATE_TEXT_SIZE = 10;

// Whether `text` names a day by the day it is read on: today (offset 0),
// tomorrow (+1) or yesterday (-1), in any letter case.
bool relative_day(std::string_view text, int& offset);

// The day `text` names; `today` is the day that `today` names (asked for
// only when relative_day says so).
bool parse_date(std::string_view text, Days today, Days& out, std::string& reason);

// The count `text` writes: [+|-]digits, within +-COUNT_LIMIT.
bool parse_count(std::string_view text, std::int64_t& out, std::string& reason);

// A year [1583:9999], written in decimal digits.
bool parse_year(std::string_view text, int& out, std::string& reason);

// Counts beyond this many days cannot end inside the range of dates (its
// length is 3,074,245 days); larger ones are refused as they are read.
constexpr std::int64_t COUNT_LIMIT = 999'999'999;

// Writes day d as YYYY-MM-DD into out[0..9]; d must lie in [CIVIL_FIRST_DAY:CIVIL_LAST_DAY].
void format_date(Days d, char* out);
// Day d as YYYY-MM-DD, any day: a year beyond four digits or before 1 as
// it is (10000-01-01), and beyond the years -32767 .. 32767 "day D from
// 1970-01-01" (for a message about a day outside every calendar).
std::string date_text(std::int64_t d);

// "FIELD 'VALUE': REASON", the message for a value that cannot be used, the
// value quoted as quoted_input does (cut short, control characters escaped).
std::string field_error(std::string_view field, std::string_view value, std::string_view reason);

// ---------------------------------------------------------------- the common shape, fast

namespace detail {

using engine::DIGIT_PAIRS;

// Writes v [0:99] as two digits at out.
[[gnu::always_inline]] inline void two_digits(std::uint32_t v, char* out) {
    std::memcpy(out, DIGIT_PAIRS.pairs + 2 * v, 2);
}

// The day of year-month-day, for years from 1 on: days_from_civil (civil.h)
// in a few multiplications.
[[gnu::always_inline]] inline Days day_of(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
    const std::uint32_t y = year - (month <= 2);                      // years from March on
    const std::uint32_t march_month = month + (month <= 2 ? 9 : -3);  // [0:11], March first
    const std::uint32_t day_of_year = (153 * march_month + 2) / 5 + day - 1;
    const std::uint32_t days = 365 * y + y / 4 - y / 100 + y / 400 + day_of_year;
    return static_cast<Days>(days) - 719468;  // day 0: 0000-03-01
}

}  // namespace detail

// The day that the ten bytes p[0..9] write as YYYY-MM-DD, with four year
// digits and two of month and day, when it is a date of the range: what
// parse_date reads from that text, without its other forms.  False for any
// other bytes, which parse_date then reads or refuses.
[[gnu::always_inline]] inline bool plain_date(const char* p, Days& out) {
    std::uint64_t w;  // "YYYY-MM-", byte 0 lowest
    std::memcpy(&w, p, 8);
    const std::uint64_t x = w ^ 0x2D30302D30303030ULL;  // digits to 0..9, the dashes to 0
    const unsigned d0 = static_cast<unsigned char>(p[8]) - '0', d1 = static_cast<unsigned char>(p[9]) - '0';
    const bool digits = ((x | (x + 0x7676767676767676ULL)) & 0x8080808080808080ULL) == 0 &&
                        (x & 0xFF0000FF00000000ULL) == 0 && d0 <= 9 && d1 <= 9;
    if (!digits) return false;
    const auto b = [&](int i) { return static_cast<std::uint32_t>((x >> (8 * i)) & 0xFF); };
    const std::uint32_t year = b(0) * 1000 + b(1) * 100 + b(2) * 10 + b(3);
    const std::uint32_t month = b(5) * 10 + b(6);
    const std::uint32_t day = d0 * 10 + d1;
    if (year < CIVIL_FIRST_YEAR || month - 1 >= 12 || day - 1 >= 31) return false;
    if (day > 28 && day > static_cast<std::uint32_t>(days_in_month(static_cast<int>(year), static_cast<int>(month))))
        return false;
    out = detail::day_of(year, month, day);
    return true;
}

}  // namespace daycount::calendars

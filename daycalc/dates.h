// dates.h - the operands of daycalc's commands as text: dates, counts and
// years, read and written.
//
// Dates are YYYY-MM-DD, MM/DD/YYYY or `today` (the caller's local date,
// passed in, so that reading stays pure); every date from 1583-01-01 to
// 9999-12-31.  A count is an optional sign and decimal digits.  In every
// number zeros in front are allowed and count for nothing: 0005 is 5, and
// 0002026-01-05 a date of 2026.
//
// Owns no state.  The readers answer true with the value, or false with a
// reason for the user that does not repeat the value (the caller says which
// field and value it was: field_error).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "civil.h"

// The characters of a date written YYYY-MM-DD, without a terminating zero.
constexpr int DATE_TEXT_SIZE = 10;

// The day `text` names; `today` is the day that `today` names.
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
std::string date_text(Days d);

// "FIELD 'VALUE': REASON", the message for a value that cannot be used, the
// value quoted as quoted_input does (cut short, control characters escaped).
std::string field_error(std::string_view field, std::string_view value, std::string_view reason);

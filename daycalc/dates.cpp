// dates.cpp - reading and writing dates and counts.
#include "dates.h"

#include "message_text.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits read of a year: enough to tell 10000 from 9999.  A longer run is a
// value out of range, not an overflow.
constexpr int YEAR_DIGITS = 6;

// Reads a run of digits from text[pos]; false when there is none.  Zeros in
// front count for nothing, in every field (0005 is 5, 002026 the year 2026):
// of the digits after them, up to `most` are read, and a longer run is read
// whole and answered with `too_long` set.
bool digits(std::string_view text, std::size_t& pos, int most, std::int64_t& value, bool& too_long) {
    const std::size_t start = pos;
    value = 0;
    too_long = false;
    int read = 0;  // digits from the first one that is not a zero in front
    while (pos < text.size() && is_digit(text[pos])) {
        if (read > 0 || text[pos] != '0') {
            if (read < most)
                value = value * 10 + (text[pos] - '0');
            else
                too_long = true;
            ++read;
        }
        ++pos;
    }
    return pos > start;
}

const char* const MONTH_NAMES[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// The reason a year, month and day read from text are no date of the range, or "".
std::string date_reason(std::int64_t year, std::int64_t month, std::int64_t day) {
    if (year < CIVIL_FIRST_YEAR || year > CIVIL_LAST_YEAR)
        return "the year is outside " + std::to_string(CIVIL_FIRST_YEAR) + "-" + std::to_string(CIVIL_LAST_YEAR);
    if (month < 1 || month > 12) return "there is no month " + std::to_string(month);
    const int length = days_in_month(static_cast<int>(year), static_cast<int>(month));
    if (day < 1 || day > length)
        return std::string(MONTH_NAMES[month - 1]) + " " + std::to_string(year) + " has " + std::to_string(length) +
               " days";
    return "";
}

}  // namespace

bool parse_date(std::string_view text, Days today, Days& out, std::string& reason) {
    if (text.empty()) {
        reason = "empty, not a date";
        return false;
    }
    if (text == "today") {
        out = today;
        return true;
    }
    // Fields are read with a digit limit that keeps the arithmetic small.
    std::size_t pos = 0;
    std::int64_t a = 0, b = 0, c = 0;
    bool long_a = false, long_b = false, long_c = false;
    const char* const shape = "not a date (YYYY-MM-DD, MM/DD/YYYY or today)";
    if (!digits(text, pos, YEAR_DIGITS, a, long_a) || pos >= text.size() || (text[pos] != '-' && text[pos] != '/')) {
        reason = shape;
        return false;
    }
    const char sep = text[pos++];
    if (!digits(text, pos, 2, b, long_b) || pos >= text.size() || text[pos] != sep) {
        reason = shape;
        return false;
    }
    ++pos;
    if (!digits(text, pos, sep == '-' ? 2 : YEAR_DIGITS, c, long_c) || pos != text.size()) {
        reason = shape;
        return false;
    }
    std::int64_t year = a, month = b, day = c;
    bool long_year = long_a;
    if (sep == '/') {  // MM/DD/YYYY
        if (long_a) {
            reason = shape;
            return false;
        }
        year = c, month = a, day = b;
        long_year = long_c;
        if (a > 99) {
            reason = shape;
            return false;
        }
    }
    if (long_b || (sep == '-' && long_c)) {
        reason = shape;
        return false;
    }
    reason = long_year ? date_reason(0, month, day) : date_reason(year, month, day);
    if (!reason.empty()) return false;
    out = days_from_civil(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    return true;
}

bool parse_count(std::string_view text, std::int64_t& out, std::string& reason) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    constexpr int MOST_DIGITS = 18;  // below 2^63: no overflow while reading (zeros in front not counted)
    std::int64_t value = 0;
    bool too_long = false;
    if (!digits(text, pos, MOST_DIGITS, value, too_long) || pos != text.size()) {
        reason = text.empty() ? "empty, not a number" : "not a whole number of days";
        return false;
    }
    if (too_long || value > COUNT_LIMIT) {
        reason = "too large: at most " + std::to_string(COUNT_LIMIT) + " either way";
        return false;
    }
    out = negative ? -value : value;
    return true;
}

bool parse_year(std::string_view text, int& out, std::string& reason) {
    std::size_t pos = 0;
    std::int64_t value = 0;
    bool too_long = false;
    if (!digits(text, pos, YEAR_DIGITS, value, too_long) || pos != text.size()) {
        reason = text.empty() ? "empty, not a year" : "not a year";
        return false;
    }
    if (too_long || value < CIVIL_FIRST_YEAR || value > CIVIL_LAST_YEAR) {
        reason = "outside " + std::to_string(CIVIL_FIRST_YEAR) + "-" + std::to_string(CIVIL_LAST_YEAR);
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

void format_date(Days d, char* out) {
    const CivilDate date = civil_from_days(d);
    int y = date.year;  // [1583:9999]
    for (int i = 3; i >= 0; --i, y /= 10) out[i] = static_cast<char>('0' + y % 10);
    out[4] = '-';
    out[5] = static_cast<char>('0' + date.month / 10);
    out[6] = static_cast<char>('0' + date.month % 10);
    out[7] = '-';
    out[8] = static_cast<char>('0' + date.day / 10);
    out[9] = static_cast<char>('0' + date.day % 10);
}

std::string date_text(Days d) {
    std::string s(DATE_TEXT_SIZE, ' ');
    format_date(d, s.data());
    return s;
}

std::string field_error(std::string_view field, std::string_view value, std::string_view reason) {
    std::string s(field);
    s += ' ';
    s += quoted_input(value);
    s += ": ";
    s += reason;
    return s;
}

// dates.cpp - reading and writing dates and counts.
#include "dates.h"

#include <chrono>
#include <cstdio>

#include "ascii.h"
#include "message_text.h"

namespace daycount::calendars {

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

bool relative_day(std::string_view text, int& offset) {
    static constexpr struct {
        std::string_view word;
        int offset;
    } WORDS[] = {{"today", 0}, {"tomorrow", 1}, {"yesterday", -1}};
    for (const auto& w : WORDS) {
        if (equal_ignoring_case(text, w.word)) {
            offset = w.offset;
            return true;
        }
    }
    return false;
}

namespace {

const char* const DATE_SHAPE = "not a date (YYYY-MM-DD, YYYY/MM/DD, MM/DD/YYYY, today, tomorrow or yesterday)";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads exactly two digits at text[pos]: their value, or -1.
int two_digits(std::string_view text, std::size_t& pos) {
    if (text.size() - pos < 2 || !is_digit(text[pos]) || !is_digit(text[pos + 1])) return -1;
    const int value = (text[pos] - '0') * 10 + (text[pos + 1] - '0');
    pos += 2;
    return value;
}

// Whether text[pos..] is a time of day to the end: HH:MM, then :SS, then a
// fraction of a second (. or , and digits), then Z or an offset +hh:mm
// (or +hhmm, -hh:mm), each optional after the one before.
bool time_of_day(std::string_view text, std::size_t pos) {
    int hour = 0;
    const std::size_t h = pos;
    while (pos < text.size() && pos - h < 2 && is_digit(text[pos])) hour = hour * 10 + (text[pos++] - '0');
    if (pos == h || pos >= text.size() || text[pos++] != ':') return false;
    const int minute = two_digits(text, pos);
    if (hour > 23 || minute < 0 || minute > 59) return false;
    if (pos < text.size() && text[pos] == ':') {
        const int second = two_digits(text, ++pos);
        if (second < 0 || second > 60) return false;  // 60: a leap second
        if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
            const std::size_t f = ++pos;
            while (pos < text.size() && is_digit(text[pos])) ++pos;
            if (pos == f) return false;
        }
    }
    if (pos == text.size()) return true;
    if (text[pos] == 'Z' || text[pos] == 'z') return pos + 1 == text.size();
    if (text[pos] != '+' && text[pos] != '-') return false;
    const int zone_hours = two_digits(text, ++pos);
    if (pos < text.size() && text[pos] == ':') ++pos;
    const int zone_minutes = two_digits(text, pos);
    return zone_hours >= 0 && zone_hours <= 23 && zone_minutes >= 0 && zone_minutes <= 59 && pos == text.size();
}

}  // namespace

bool parse_date(std::string_view text, Days today, Days& out, std::string& reason) {
    if (text.size() == DATE_TEXT_SIZE && plain_date(text.data(), out)) return true;
    if (text.empty()) {
        reason = "empty, not a date";
        return false;
    }
    if (int offset = 0; relative_day(text, offset)) {
        const Days d = today + offset;
        if (d < CIVIL_FIRST_DAY || d > CIVIL_LAST_DAY) {
            reason = date_reason(0, 1, 1);
            return false;
        }
        out = d;
        return true;
    }
    // Fields are read with a digit limit that keeps the arithmetic small.
    std::size_t pos = 0;
    std::int64_t a = 0, b = 0, c = 0;
    bool long_a = false, long_b = false, long_c = false;
    if (!digits(text, pos, YEAR_DIGITS, a, long_a) || pos >= text.size() || (text[pos] != '-' && text[pos] != '/')) {
        reason = DATE_SHAPE;
        return false;
    }
    const char sep = text[pos++];
    const bool year_first = sep == '-' || long_a || a > 99;  // YYYY-MM-DD, YYYY/MM/DD; else MM/DD/YYYY
    if (!digits(text, pos, 2, b, long_b) || pos >= text.size() || text[pos] != sep) {
        reason = DATE_SHAPE;
        return false;
    }
    const std::size_t c_start = ++pos;
    if (!digits(text, pos, year_first ? 2 : YEAR_DIGITS, c, long_c)) {
        reason = DATE_SHAPE;
        return false;
    }
    const bool two_digit_year = !year_first && pos - c_start <= 2;
    // A time of day after a T or blanks; the date is the one written.
    if (pos < text.size()) {
        std::size_t time = pos;
        if (text[time] == 'T' || text[time] == 't') {
            ++time;
        } else {
            while (time < text.size() && is_blank(text[time])) ++time;
        }
        if (time == pos || time == text.size()) {
            reason = DATE_SHAPE;
            return false;
        }
        if (!two_digit_year && !time_of_day(text, time)) {
            reason = "not a time of day after the date (HH:MM, HH:MM:SS, a fraction of a second, Z or +hh:mm)";
            return false;
        }
    }
    if (two_digit_year) {
        reason =
            "the year has two digits: write all four (a spreadsheet saves them when the date cells are "
            "formatted as YYYY-MM-DD)";
        return false;
    }
    const std::int64_t year = year_first ? a : c, month = year_first ? b : a, day = year_first ? c : b;
    const bool long_year = year_first ? long_a : long_c;
    if (long_b || (year_first && long_c)) {
        reason = DATE_SHAPE;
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
    // Up to nine digits, the common case, in one go: no limit to pass.
    if (const std::size_t length = text.size() - pos; length >= 1 && length <= 9) {
        std::int64_t value = 0;
        bool all = true;
        for (std::size_t i = pos; i < text.size(); ++i) {
            all &= is_digit(text[i]);
            value = value * 10 + (text[i] - '0');
        }
        if (all) {
            out = negative ? -value : value;
            return true;
        }
    }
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
    // civil_from_days (civil.h) in a few multiplications: the day counted
    // from 0000-03-01, then its 400-year era, its year and day of that
    // year, and the month from March on.
    const auto z = static_cast<std::uint32_t>(d + 719468);  // d >= CIVIL_FIRST_DAY: no sign
    const std::uint32_t era = z / 146097;
    const std::uint32_t of_era = z - era * 146097;                                                        // [0:146096]
    const std::uint32_t year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;  // [0:399]
    const std::uint32_t of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);     // [0:365]
    const std::uint32_t march_month = (5 * of_year + 2) / 153;                                            // [0:11]
    const std::uint32_t day = of_year - (153 * march_month + 2) / 5 + 1;                                  // [1:31]
    const std::uint32_t month = march_month < 10 ? march_month + 3 : march_month - 9;                     // [1:12]
    const std::uint32_t year = year_of_era + era * 400 + (month <= 2);                                    // [1583:9999]
    using detail::two_digits;
    two_digits(year / 100, out);
    two_digits(year % 100, out + 2);
    out[4] = '-';
    two_digits(month, out + 5);
    out[7] = '-';
    two_digits(day, out + 8);
}

std::string date_text(std::int64_t d) {
    if (d >= CIVIL_FIRST_DAY && d <= CIVIL_LAST_DAY) {
        std::string s(DATE_TEXT_SIZE, ' ');
        format_date(static_cast<Days>(d), s.data());
        return s;
    }
    // year_month_day holds the years -32767 .. 32767.
    constexpr std::int64_t REACH = 11'000'000;
    if (d < -REACH || d > REACH) return "day " + std::to_string(d) + " from 1970-01-01";
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{d}}};
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int{ymd.year()}, unsigned{ymd.month()}, unsigned{ymd.day()});
    return text;
}

std::string field_error(std::string_view field, std::string_view value, std::string_view reason) {
    std::string s(field);
    s += ' ';
    s += quoted_input(value);
    s += ": ";
    s += reason;
    return s;
}

}  // namespace daycount::calendars

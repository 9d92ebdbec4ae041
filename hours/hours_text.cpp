// hours_text.cpp - openings, durations and time stamps as text.
#include "hours_text.h"

#include <cstdio>
#include <cstring>

#include "ascii.h"

namespace daycount::hours {

namespace {

using std::chrono::seconds;

using engine::fixed_digits;
using engine::is_blank;
using engine::is_digit;
using engine::trim_blanks;

}  // namespace

// ---------------------------------------------------------------- durations

bool parse_duration(std::string_view text, seconds& out, std::string& reason) {
    const std::string_view units = "hms";
    constexpr std::int64_t unit_seconds[] = {3600, 60, 1};
    text = trim_blanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        reason = "no duration: write one such as 8h, 90m, 1h30m or 45s";
        return false;
    }
    std::int64_t total = 0;
    std::size_t next_unit = 0;  // units before it are used up
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && is_digit(text[end])) ++end;
        if (end == at) {
            reason = "a duration is hours, minutes and seconds, such as 8h, 90m, 1h30m or 45s";
            return false;
        }
        if (end == text.size()) {
            reason = "a duration needs a unit: h, m or s, such as 8h, 90m or 45s";
            return false;
        }
        if (text[end] == '.' || text[end] == ',') {
            reason = "a duration counts whole hours, minutes and seconds: 1h30m, not 1.5h";
            return false;
        }
        char unit_char = text[end];
        if (unit_char >= 'A' && unit_char <= 'Z') unit_char = static_cast<char>(unit_char - 'A' + 'a');
        const std::size_t unit = units.find(unit_char);
        if (unit == std::string_view::npos) {
            reason = "a duration is hours, minutes and seconds, such as 8h, 90m, 1h30m or 45s";
            return false;
        }
        if (unit < next_unit) {
            reason = "a duration gives hours, minutes and seconds in that order, each once, such as 1h30m";
            return false;
        }
        if (end - at > 13) {
            reason = "too long a duration: no calendar's years hold that much time";
            return false;
        }
        std::int64_t n = 0;
        for (std::size_t i = at; i < end; ++i) n = n * 10 + (text[i] - '0');
        total += n * unit_seconds[unit];
        if (total > DURATION_MOST_SECONDS) {
            reason = "too long a duration: no calendar's years hold that much time";
            return false;
        }
        next_unit = unit + 1;
        at = end + 1;
    }
    out = seconds{negative ? -total : total};
    return true;
}

std::string duration_text(seconds d) {
    std::int64_t s = d.count();
    std::string out;
    if (s < 0) {
        out += '-';
        s = -s;
    }
    char text[48];
    if (s % 60 != 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>(s / 60 % 60));
    out += text;
    return out;
}

// ---------------------------------------------------------------- time stamps

namespace {

constexpr std::string_view STAMP_SHAPE = "write a time stamp such as 2027-01-08T16:00 or 2027-01-08 16:00:30-05:00";

bool date_exists(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1) return false;
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    return ymd.ok();
}

// The offset at text[at...]: Z, or a sign and HH, HHMM or HH:MM.
bool parse_offset(std::string_view text, seconds& out, std::string& reason) {
    if (text == "Z" || text == "z") {
        out = seconds{0};
        return true;
    }
    const bool sign_ok = !text.empty() && (text[0] == '+' || text[0] == '-');
    int hours = -1, minutes = 0, secs = 0;
    if (sign_ok) {
        if (text.size() == 3) {
            hours = fixed_digits(text, 1, 2);
        } else if (text.size() == 5) {
            hours = fixed_digits(text, 1, 2);
            minutes = fixed_digits(text, 3, 2);
        } else if (text.size() == 6 && text[3] == ':') {
            hours = fixed_digits(text, 1, 2);
            minutes = fixed_digits(text, 4, 2);
        } else if (text.size() == 9 && text[3] == ':' && text[6] == ':') {  // as an offset of seconds is written
            hours = fixed_digits(text, 1, 2);
            minutes = fixed_digits(text, 4, 2);
            secs = fixed_digits(text, 7, 2);
        }
    }
    if (hours < 0 || minutes < 0 || secs < 0) {
        reason = "an offset from UTC is Z, +HH:MM, +HHMM or +HH (or -): " + std::string(STAMP_SHAPE);
        return false;
    }
    if (hours > 23 || minutes > 59 || secs > 59) {
        reason = "an offset from UTC is less than a day: -23:59 to +23:59";
        return false;
    }
    const int s = hours * 3600 + minutes * 60 + secs;
    out = seconds{text[0] == '-' ? -s : s};
    return true;
}

}  // namespace

bool parse_time_stamp(std::string_view text, TimeStamp& out, std::string& reason) {
    text = trim_blanks(text);
    const int year = fixed_digits(text, 0, 4);
    const int month = text.size() > 4 && text[4] == '-' ? fixed_digits(text, 5, 2) : -1;
    const int day = text.size() > 7 && text[7] == '-' ? fixed_digits(text, 8, 2) : -1;
    if (year < 0 || month < 0 || day < 0) {
        reason = STAMP_SHAPE;
        return false;
    }
    if (!date_exists(year, month, day)) {
        reason = "no such date: " + std::string(text.substr(0, 10));
        return false;
    }
    TimeStamp stamp{civil(year, month, day), std::nullopt};
    std::size_t at = 10;
    if (at == text.size()) {
        out = stamp;
        return true;
    }
    // The time, after a T or blanks.
    if (text[at] == 'T' || text[at] == 't') {
        ++at;
    } else if (is_blank(text[at])) {
        while (at < text.size() && is_blank(text[at])) ++at;
    } else {
        reason = STAMP_SHAPE;
        return false;
    }
    const int hour = fixed_digits(text, at, 2);
    const int minute = text.size() > at + 2 && text[at + 2] == ':' ? fixed_digits(text, at + 3, 2) : -1;
    if (hour < 0 || minute < 0) {
        reason = STAMP_SHAPE;
        return false;
    }
    at += 5;
    int second = 0;
    if (at < text.size() && text[at] == ':') {
        second = fixed_digits(text, at + 1, 2);
        if (second < 0) {
            reason = STAMP_SHAPE;
            return false;
        }
        at += 3;
    }
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        reason = "fractions of a second are not counted: write whole seconds";
        return false;
    }
    if (hour > 23 || minute > 59 || second > 59) {
        reason = hour == 24     ? "24:00 is no time of a day: write the next day's 00:00"
                 : second == 60 ? "leap seconds are not counted: write 23:59:59 or the next minute"
                                : "no such time of day: times run from 00:00:00 to 23:59:59";
        return false;
    }
    stamp.civil += std::chrono::hours{hour} + std::chrono::minutes{minute} + seconds{second};
    if (at < text.size()) {
        seconds offset{0};
        if (!parse_offset(text.substr(at), offset, reason)) return false;
        stamp.offset = offset;
    }
    out = stamp;
    return true;
}

bool time_stamp_instant(const TimeStamp& stamp, const Zone& zone, Instant& out, std::string& reason) {
    if (stamp.offset) {
        out = Instant{stamp.civil.time_since_epoch() - *stamp.offset};
        return true;
    }
    return instant_of(zone, stamp.civil, out, reason);
}

bool read_time_stamp(std::string_view text, const Zone& zone, Instant& out, std::string& reason) {
    TimeStamp stamp;
    return parse_time_stamp(text, stamp, reason) && time_stamp_instant(stamp, zone, out, reason);
}

namespace {

void pair_at(char* out, std::uint32_t v) { std::memcpy(out, engine::DIGIT_PAIRS.pairs + 2 * v, 2); }

char* two_digits(char* out, int v) {
    out[0] = static_cast<char>('0' + v / 10);
    out[1] = static_cast<char>('0' + v % 10);
    return out + 2;
}

}  // namespace

std::size_t time_stamp_chars(Instant t, const Zone& zone, char* out) {
    return time_stamp_chars(t, zone.at(t).offset, out);
}

std::size_t time_stamp_chars(Instant t, std::chrono::seconds offset, char* out) {
    // The common case, a year of four digits and an offset of whole minutes,
    // in one go: what batches write.
    const std::int64_t civil_seconds = t.time_since_epoch().count() + offset.count();
    constexpr std::int64_t FIRST = -62167219200LL, END = 253402300800LL;  // 0000-01-01, 10000-01-01
    if (civil_seconds >= FIRST && civil_seconds < END && offset.count() % 60 == 0) [[likely]] {
        const auto days = static_cast<std::uint32_t>((civil_seconds - FIRST) / 86400);  // from 0000-01-01
        const auto sod = static_cast<std::uint32_t>(civil_seconds - FIRST - std::int64_t{days} * 86400);
        // civil_from_days in a few multiplications: the day counted from
        // 0000-03-01, its 400-year era, its year and day of that year, and
        // the month from March on.
        const std::uint32_t z = days - 60;  // 0000-01-01 is 60 days before 0000-03-01 (a leap year)
        const std::uint32_t era = days < 60 ? 0 : z / 146097;
        const std::uint32_t of_era = days < 60 ? 0 : z - era * 146097;
        const std::uint32_t year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
        const std::uint32_t of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
        const std::uint32_t march_month = (5 * of_year + 2) / 153;
        const std::uint32_t day = of_year - (153 * march_month + 2) / 5 + 1;
        const std::uint32_t month = march_month < 10 ? march_month + 3 : march_month - 9;
        const std::uint32_t year = year_of_era + era * 400 + (month <= 2);
        if (days >= 60) [[likely]] {
            char* p = out;
            pair_at(p, year / 100);
            pair_at(p + 2, year % 100);
            p[4] = '-';
            pair_at(p + 5, month);
            p[7] = '-';
            pair_at(p + 8, day);
            p[10] = 'T';
            pair_at(p + 11, sod / 3600);
            p[13] = ':';
            pair_at(p + 14, sod / 60 % 60);
            p += 16;
            if (sod % 60 != 0) {
                *p = ':';
                pair_at(p + 1, sod % 60);
                p += 3;
            }
            const auto off = static_cast<int>(offset.count());
            const auto a = static_cast<std::uint32_t>(off < 0 ? -off : off);
            p[0] = off < 0 ? '-' : '+';
            pair_at(p + 1, a / 3600);
            p[3] = ':';
            pair_at(p + 4, a / 60 % 60);
            return static_cast<std::size_t>(p + 6 - out);
        }
    }
    const CivilTime local{t.time_since_epoch() + offset};
    const auto day = std::chrono::floor<std::chrono::days>(local);
    const std::chrono::year_month_day ymd{day};
    const auto s = static_cast<int>((local - day).count());
    char* p = out;
    int year = int{ymd.year()};
    if (year < 0) {
        *p++ = '-';
        year = -year;
    }
    if (year > 9999) {
        char digits_of_year[8];
        int n = 0;
        while (year > 9999) {
            digits_of_year[n++] = static_cast<char>('0' + year % 10);
            year /= 10;
        }
        p = two_digits(p, year / 100);
        p = two_digits(p, year % 100);
        while (n > 0) *p++ = digits_of_year[--n];
    } else {
        p = two_digits(p, year / 100);
        p = two_digits(p, year % 100);
    }
    *p++ = '-';
    p = two_digits(p, static_cast<int>(unsigned{ymd.month()}));
    *p++ = '-';
    p = two_digits(p, static_cast<int>(unsigned{ymd.day()}));
    *p++ = 'T';
    p = two_digits(p, s / 3600);
    *p++ = ':';
    p = two_digits(p, s / 60 % 60);
    if (s % 60 != 0) {
        *p++ = ':';
        p = two_digits(p, s % 60);
    }
    const auto off = static_cast<int>(offset.count());
    const int a = off < 0 ? -off : off;
    *p++ = off < 0 ? '-' : '+';
    p = two_digits(p, a / 3600);
    *p++ = ':';
    p = two_digits(p, a / 60 % 60);
    if (a % 60 != 0) {
        *p++ = ':';
        p = two_digits(p, a % 60);
    }
    return static_cast<std::size_t>(p - out);
}

std::string time_stamp_text(Instant t, const Zone& zone) {
    char text[TIME_STAMP_MOST_CHARS + 1];
    return std::string(text, time_stamp_chars(t, zone, text));
}

}  // namespace daycount::hours

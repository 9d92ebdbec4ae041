// openings.cpp - the openings of a day, and their text.
#include "openings.h"

#include <algorithm>
#include <cstdio>

#include "ascii.h"

namespace daycount::engine {

namespace {

// A time of day "H:MM", "HH:MM" or with ":SS": seconds since midnight
// [0, DAY_SECONDS] (24:00 allowed here; the caller decides where).
bool parse_time_of_day(std::string_view text, DaySeconds& out, std::string& reason) {
    const std::string quoted = "'" + std::string(text) + "'";
    const std::size_t colon = text.find(':');
    if (text.empty() || colon == std::string_view::npos || colon == 0 || colon > 2) {
        reason = text.empty() ? "an opening is two times of day, such as 09:00-17:00"
                              : quoted + " is no time of day: write HH:MM, such as 09:00";
        return false;
    }
    const int hour = fixed_digits(text, 0, colon);
    const int minute = fixed_digits(text, colon + 1, 2);
    int second = 0;
    bool shape = hour >= 0 && minute >= 0;
    if (shape && text.size() != colon + 3) {
        second = text.size() == colon + 6 && text[colon + 3] == ':' ? fixed_digits(text, colon + 4, 2) : -1;
        shape = second >= 0;
    }
    if (!shape) {
        reason = quoted + " is no time of day: write HH:MM, such as 09:00";
        return false;
    }
    if (minute > 59 || second > 59 || hour > 24 || (hour == 24 && (minute != 0 || second != 0))) {
        reason = quoted + " is no time of day: times run from 00:00 to 24:00";
        return false;
    }
    out = hour * 3600 + minute * 60 + second;
    return true;
}

void append_time_of_day(std::string& out, DaySeconds s) {
    char text[16];
    if (s % 60 != 0)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%02d:%02d", s / 3600, s / 60 % 60);
    out += text;
}

}  // namespace

void normalize_openings(DayOpenings& openings) {
    std::sort(openings.begin(), openings.end(), [](const Opening& a, const Opening& b) {
        return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
    });
    std::size_t kept = 0;
    for (const Opening& o : openings) {
        // Joined unless the one opening would hold a day or more, but for
        // 00:00-24:00 (it could not be written as one: 12:00-12:00 is no
        // opening): then both stay, overlapping.
        const DaySeconds joined = kept > 0 ? std::max(openings[kept - 1].end, o.end) - openings[kept - 1].begin : 0;
        if (kept > 0 && o.begin <= openings[kept - 1].end &&
            (joined < DAY_SECONDS || (joined == DAY_SECONDS && openings[kept - 1].begin == 0))) {
            openings[kept - 1].end = std::max(openings[kept - 1].end, o.end);
            continue;
        }
        openings[kept++] = o;
    }
    openings.resize(kept);
}

bool parse_opening(std::string_view text, Opening& out, std::string& reason) {
    text = trim_blanks(text);
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        DaySeconds alone = 0;
        if (parse_time_of_day(text, alone, reason)) reason = "an opening is two times of day, such as 09:00-17:00";
        return false;
    }
    DaySeconds begin = 0, end = 0;
    if (!parse_time_of_day(trim_blanks(text.substr(0, dash)), begin, reason) ||
        !parse_time_of_day(trim_blanks(text.substr(dash + 1)), end, reason))
        return false;
    if (begin == DAY_SECONDS) {
        reason = "an opening starts before 24:00 (00:00 is the start of a day)";
        return false;
    }
    if (end == begin || (begin == 0 && end == 0)) {
        reason = "an opening ends where it starts: write 00:00-24:00 for the whole day";
        return false;
    }
    out = {begin, end > begin ? end : end + DAY_SECONDS};
    return true;
}

bool parse_openings(std::string_view text, DayOpenings& out, std::string& reason) {
    DayOpenings openings;
    if (trim_blanks(text).empty()) {
        reason = "no openings: write one or more such as 09:00-12:00,13:00-17:00";
        return false;
    }
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view part = trim_blanks(text.substr(0, comma));
        if (part.empty()) {
            reason = "an opening is missing between commas: write them such as 09:00-12:00,13:00-17:00";
            return false;
        }
        Opening o;
        if (!parse_opening(part, o, reason)) return false;
        openings.push_back(o);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    normalize_openings(openings);
    out = std::move(openings);
    return true;
}

std::string opening_text(const Opening& opening) {
    std::string out;
    append_time_of_day(out, opening.begin);
    out += '-';
    append_time_of_day(out, opening.end > DAY_SECONDS ? opening.end - DAY_SECONDS : opening.end);
    return out;
}

std::string openings_text(const DayOpenings& openings) {
    std::string out;
    for (const Opening& o : openings) {
        if (!out.empty()) out += ',';
        out += opening_text(o);
    }
    return out;
}

bool zone_name_shape(std::string_view name) {
    if (name.empty()) return false;
    bool part_start = true;
    for (const char c : name) {
        if (c == '/') {
            if (part_start) return false;  // empty part, or a leading '/'
            part_start = true;
            continue;
        }
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '+' || c == '-' || c == '.';
        if (!ok || (part_start && c == '.')) return false;
        part_start = false;
    }
    return !part_start;
}

}  // namespace daycount::engine

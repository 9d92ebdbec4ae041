// holiday_format.cpp - holiday lists in four formats.
#include "holiday_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "lines.h"

namespace daycount::daycalc {

namespace {

// The day a holiday is observed on, and the day its rule gives.
Days observed_day(const ListedHoliday& h) { return static_cast<Days>(h.date.time_since_epoch().count()); }
Days own_day(const ListedHoliday& h) {
    return h.actual ? static_cast<Days>(h.actual->time_since_epoch().count()) : observed_day(h);
}

std::string_view weekday_short(Days d) { return std::string_view(WEEKDAY_NAMES[weekday_of_day(d)], 3); }

// YYYYMMDD, the iCalendar DATE value; d in [CIVIL_FIRST_DAY:CIVIL_LAST_DAY].
std::string ics_date(Days d) {
    const CivilDate date = civil_from_days(d);
    char s[16];
    std::snprintf(s, sizeof s, "%04d%02d%02d", date.year, date.month, date.day);
    return s;
}

// "falls on Sunday, 2027-07-04": the own day of a holiday observed on another.
std::string falls_on(const ListedHoliday& h) {
    return std::string("falls on ") + WEEKDAY_NAMES[weekday_of_day(own_day(h))] + ", " + date_text(own_day(h));
}

// Whether list[i] is a holiday of the same name on the same day as one
// before it (two rules that give one day): one event stands for both,
// whose UID would be the same.  The list is ordered by day.
bool same_event_before(const std::vector<ListedHoliday>& list, std::size_t i) {
    for (std::size_t j = i; j > 0 && list[j - 1].date == list[i].date; --j)
        if (list[j - 1].name == list[i].name) return true;
    return false;
}

// 64-bit FNV-1a over the bytes, a stable digest for UIDs.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t h = 14695981039346656037ull) {
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;  // the 64-bit FNV prime
    }
    return h;
}

}  // namespace

void format_text(const HolidayList& list, std::string& out) {
    for (const ListedHoliday& h : list.holidays) {
        out += date_text(observed_day(h));
        out += "  ";
        out += weekday_short(observed_day(h));
        out += "  ";
        out += h.name;
        if (h.actual) out += "  (observed; " + falls_on(h) + ")";
        out += '\n';
    }
}

void format_csv(const HolidayList& list, std::string& out) {
    out += "date,weekday,name,actual\r\n";
    for (const ListedHoliday& h : list.holidays) {
        out += date_text(observed_day(h));
        out += ',';
        out += WEEKDAY_NAMES[weekday_of_day(observed_day(h))];
        out += ',';
        csv_append_text(out, h.name);
        out += ',';
        if (h.actual) out += date_text(own_day(h));
        out += "\r\n";
    }
}

void json_append_string(std::string& out, std::string_view value) {
    out += '"';
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char esc[8];
                    std::snprintf(esc, sizeof esc, "\\u%04x", c);
                    out += esc;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void format_json(const HolidayList& list, std::string& out) {
    out += '[';
    bool first = true;
    for (const ListedHoliday& h : list.holidays) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"date\":\"";
        out += date_text(observed_day(h));
        out += "\",\"weekday\":\"";
        out += WEEKDAY_NAMES[weekday_of_day(observed_day(h))];
        out += "\",\"name\":";
        json_append_string(out, h.name);
        out += h.actual ? ",\"actual\":\"" + date_text(own_day(h)) + "\"}" : std::string(",\"actual\":null}");
    }
    out += first ? "]\n" : "\n]\n";
}

void ics_append_text(std::string& out, std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\n' || c == '\r') {
            out += "\\n";
        } else {
            out += c;
        }
    }
}

void ics_append_line(std::string& out, std::string_view line) {
    constexpr std::size_t MOST = 75;  // octets of a content line, line end not counted (RFC 5545 3.1)
    std::size_t room = MOST;
    std::size_t i = 0;
    while (line.size() - i > room) {
        std::size_t cut = i + room;
        // Back up to the start of a UTF-8 sequence (continuation bytes are 10xxxxxx).
        while (cut > i && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        if (cut == i) cut = i + room;  // not UTF-8: cut where it fills
        out += line.substr(i, cut - i);
        out += "\r\n ";
        i = cut;
        room = MOST - 1;  // the leading space counts
    }
    out += line.substr(i);
    out += "\r\n";
}

bool ics_stamp(const char* fixed, std::int64_t now, std::int64_t& out, std::string& error) {
    if (!fixed || *fixed == '\0') {
        out = std::clamp<std::int64_t>(now, 0, ICS_STAMP_LAST);
        return true;
    }
    const std::string_view text(fixed);
    std::int64_t value = -1;
    const bool digits = text.find_first_not_of("0123456789") == std::string_view::npos;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!digits || fault != std::errc() || end != text.data() + text.size() || value > ICS_STAMP_LAST) {
        error = field_error(
            "SOURCE_DATE_EPOCH", text,
            "not a whole number of seconds from 0 to " + std::to_string(ICS_STAMP_LAST) + " (9999-12-31 23:59:59 UTC)");
        return false;
    }
    out = value;
    return true;
}

void format_ics(const HolidayList& list, std::int64_t stamp, std::string& out) {
    const Days stamp_day = static_cast<Days>(stamp >= 0 ? stamp / 86400 : (stamp - 86399) / 86400);
    const std::int64_t second_of_day = stamp - std::int64_t{stamp_day} * 86400;  // [0:86399]
    char clock[16];
    std::snprintf(clock, sizeof clock, "T%02d%02d%02dZ", static_cast<int>(second_of_day / 3600),
                  static_cast<int>(second_of_day / 60 % 60), static_cast<int>(second_of_day % 60));
    const std::string dtstamp = ics_date(stamp_day) + clock;

    ics_append_line(out, "BEGIN:VCALENDAR");
    ics_append_line(out, "VERSION:2.0");
    ics_append_line(out, "PRODID:-//daycount//daycalc " DAYCALC_VERSION "//EN");
    ics_append_line(out, "CALSCALE:GREGORIAN");
    ics_append_line(out, "METHOD:PUBLISH");
    std::string line = "X-WR-CALNAME:";
    ics_append_text(line, "Holidays (" + list.calendar + ")");
    ics_append_line(out, line);
    for (std::size_t i = 0; i < list.holidays.size(); ++i) {
        const ListedHoliday& h = list.holidays[i];
        if (same_event_before(list.holidays, i)) continue;
        const std::string date = ics_date(observed_day(h));
        std::uint64_t digest = fnv1a(list.calendar);
        digest = fnv1a(std::string_view("\0", 1), digest);
        digest = fnv1a(date, digest);
        digest = fnv1a(std::string_view("\0", 1), digest);
        digest = fnv1a(h.name, digest);
        char uid[80];
        std::snprintf(uid, sizeof uid, "UID:%s-%016llx@daycalc.daycount", date.c_str(),
                      static_cast<unsigned long long>(digest));
        ics_append_line(out, "BEGIN:VEVENT");
        ics_append_line(out, uid);
        ics_append_line(out, "DTSTAMP:" + dtstamp);
        ics_append_line(out, "DTSTART;VALUE=DATE:" + date);
        // The end is the next day; an event of the last day, 9999-12-31,
        // has none (a DATE start alone makes an event of one day, RFC 5545
        // 3.6.1), for the day after it has no year of four digits.
        if (observed_day(h) < CIVIL_LAST_DAY) ics_append_line(out, "DTEND;VALUE=DATE:" + ics_date(observed_day(h) + 1));
        line = "SUMMARY:";
        ics_append_text(line, h.name);
        ics_append_line(out, line);
        if (h.actual) {
            line = "DESCRIPTION:";
            ics_append_text(line, "Observed; " + falls_on(h));
            ics_append_line(out, line);
        }
        ics_append_line(out, "TRANSP:TRANSPARENT");
        ics_append_line(out, "END:VEVENT");
    }
    ics_append_line(out, "END:VCALENDAR");
}

}  // namespace daycount::daycalc

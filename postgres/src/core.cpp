// core.cpp - the day counts of the SQL functions over the library, and the
// backend's cache of calendars.
#include "core.h"

#include <cstdio>
#include <deque>
#include <list>

#include "plain_cpp.h"

namespace daycount::postgres {

namespace {

using std::chrono::sys_days;

// ---------------------------------------------------------------- the backend's calendars
//
// The one piece of state of the extension, per backend (a backend is one
// process with one thread): the shipped calendars asked for so far, by
// their name in lower case, never dropped, in a deque so that their
// addresses stay; and the calendars given as text, by their whole text,
// most recently used first, within CACHED_TEXTS and CACHED_TEXT_BYTES.
// Each keeps its calendar_version() once it has been computed.

// A calendar's working hours, by the openings and zone given ("" for the
// calendar's own).
struct HoursEntry {
    std::string openings;
    std::string zone;
    WorkingHours hours;
};

struct Entry {
    Calendar calendar;
    std::string version;          // "" until asked for
    std::list<HoursEntry> hours;  // most recently used first, at most CACHED_HOURS
};

struct ShippedEntry : Entry {
    std::string name;  // in lower case
};

struct TextEntry : Entry {
    std::string text;
};

struct Cache {
    std::deque<ShippedEntry> shipped;
    std::list<TextEntry> texts;
    std::size_t text_bytes = 0;
    std::uint64_t generation = 1;
    std::uint64_t hours_generation = 1;
};

Cache& cache() {
    static Cache the_cache;
    return the_cache;
}

// A name is at most this long (CALENDAR_NAME_MAX of the calendar files).
constexpr std::size_t NAME_MAX_BYTES = 60;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

const ShippedEntry& shipped_entry(std::string_view name) {
    Cache& c = cache();
    if (name.size() <= NAME_MAX_BYTES)
        for (const ShippedEntry& e : c.shipped)
            if (same_ignoring_case(e.name, name)) return e;
    Calendar cal = [&] {
        try {
            return Calendar::shipped(name);
        } catch (const Error& e) {
            throw Fault(SqlState::INVALID_PARAMETER_VALUE, e.message());
        }
    }();
    std::string key(name);
    for (char& ch : key) ch = lower(ch);
    c.shipped.push_back(ShippedEntry{{std::move(cal), {}, {}}, std::move(key)});
    return c.shipped.back();
}

const TextEntry& text_entry(std::string_view text) {
    Cache& c = cache();
    for (auto it = c.texts.begin(); it != c.texts.end(); ++it) {
        if (it->text != text) continue;
        if (it != c.texts.begin()) c.texts.splice(c.texts.begin(), c.texts, it);
        return c.texts.front();
    }
    if (text.size() > CALENDAR_TEXT_MAX)
        throw Fault(SqlState::INVALID_PARAMETER_VALUE,
                    "calendar: longer than " + std::to_string(CALENDAR_TEXT_MAX) + " bytes");
    Calendar cal = [&] {
        try {
            return Calendar::from_toml(text, "calendar");
        } catch (const Error& e) {
            throw Fault(SqlState::INVALID_PARAMETER_VALUE, e.message());
        }
    }();
    if (const std::int64_t most = cal.holidays_a_year_at_most(); most > TEXT_HOLIDAYS_A_YEAR_MAX)
        throw Fault(SqlState::INVALID_PARAMETER_VALUE, "calendar: its rules give up to " + std::to_string(most) +
                                                           " holidays a year; a calendar given as text gives at most " +
                                                           std::to_string(TEXT_HOLIDAYS_A_YEAR_MAX));
    c.texts.push_front(TextEntry{{std::move(cal), {}, {}}, std::string(text)});
    c.text_bytes += text.size();
    // The least recently used go, the new one stays whatever its size.
    while (c.texts.size() > 1 && (c.texts.size() > CACHED_TEXTS || c.text_bytes > CACHED_TEXT_BYTES)) {
        c.text_bytes -= c.texts.back().text.size();
        if (!c.texts.back().hours.empty()) ++c.hours_generation;
        c.texts.pop_back();
        ++c.generation;
    }
    return c.texts.front();
}

// The entry of a calendar of the cache.
Entry& entry_of(const Calendar* calendar) {
    Cache& c = cache();
    for (ShippedEntry& e : c.shipped)
        if (&e.calendar == calendar) return e;
    for (TextEntry& e : c.texts)
        if (&e.calendar == calendar) return e;
    throw std::logic_error("a calendar that is not in the cache");
}

// ---------------------------------------------------------------- the version's digest

// FNV-1a, 64 bits: enough to tell one calendar's data from another's.
struct Digest {
    std::uint64_t hash = 0xcbf29ce484222325u;

    void bytes(std::string_view s) {
        for (const char ch : s) {
            hash ^= static_cast<unsigned char>(ch);
            hash *= 0x100000001b3u;
        }
    }
    void number(std::int64_t n) {
        for (int i = 0; i < 8; ++i) {
            hash ^= static_cast<std::uint64_t>(n >> (8 * i)) & 0xffu;
            hash *= 0x100000001b3u;
        }
    }
};

std::string version_of(const Calendar& cal, InterruptCheck interrupted) {
    Digest d;
    d.number(cal.weekend().days);
    d.number(cal.first_year());
    d.number(cal.last_year());
    for (int year = cal.first_year(); year <= cal.last_year(); ++year) {
        if (interrupted()) throw Interrupted();
        for (const ListedHoliday& h : cal.holiday_listing(year, year)) {
            d.number(h.date.time_since_epoch().count());
            d.number(h.actual ? h.actual->time_since_epoch().count() : INT64_MIN);
            d.bytes(h.name);
            d.bytes(std::string_view("\0", 1));
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s:%016llx", DAYCOUNT_PG_VERSION_STRING, static_cast<unsigned long long>(d.hash));
    return text;
}

// ---------------------------------------------------------------- dates

// "FIELD 'infinity': outside the years of calendar 'NAME' (FIRST-LAST)",
// as the library words a date outside them.
[[noreturn]] void refuse_infinite(const Calendar& cal, std::string_view field, ServerDay day) {
    throw Fault(SqlState::DATETIME_FIELD_OVERFLOW,
                std::string(field) + " '" + (day == PLUS_INFINITY ? "infinity" : "-infinity") +
                    "': outside the years of calendar '" + cal.name() + "' (" + std::to_string(cal.first_year()) + "-" +
                    std::to_string(cal.last_year()) + ")");
}

inline void check_finite(const Calendar& cal, std::string_view field, ServerDay day) {
    if (day == PLUS_INFINITY || day == MINUS_INFINITY) [[unlikely]]
        refuse_infinite(cal, field, day);
}

// The same for an instant, named as the library names the instants of its
// working hours (T, T1, T2).
[[noreturn]] void refuse_infinite_time(const Calendar& cal, std::string_view field, ServerTime t) {
    refuse_infinite(cal, field, t == TIME_PLUS_INFINITY ? PLUS_INFINITY : MINUS_INFINITY);
}

// 2000-01-01 in seconds from 1970-01-01.
constexpr std::int64_t SERVER_EPOCH_SECONDS = SERVER_EPOCH * 86400;

// The second an instant lies in (the start of it: floor, also before 2000).
std::chrono::sys_seconds to_sys_seconds(const WorkingHours& h, std::string_view field, ServerTime t) {
    if (t == TIME_PLUS_INFINITY || t == TIME_MINUS_INFINITY) [[unlikely]]
        refuse_infinite_time(h.calendar(), field, t);
    const std::int64_t whole = t / MICROSECONDS - (t % MICROSECONDS < 0 ? 1 : 0);
    return std::chrono::sys_seconds{std::chrono::seconds{whole + SERVER_EPOCH_SECONDS}};
}

// An answer of the library's, inside the calendar's years (1583-9999 at
// most): it fits a TimestampTz.
ServerTime to_server_time(std::chrono::sys_seconds t) {
    return (t.time_since_epoch().count() - SERVER_EPOCH_SECONDS) * MICROSECONDS;
}

bool inside(const Calendar& cal, ServerDay day) {
    const sys_days d = to_sys(day);
    return d >= sys_days{std::chrono::year{cal.first_year()} / 1 / 1} &&
           d <= sys_days{std::chrono::year{cal.last_year()} / 12 / 31};
}

// Runs `count`, its library fault thrown as a Fault with `state`.
template <class Count>
decltype(auto) counted(SqlState state, Count&& count) {
    try {
        return count();
    } catch (const Error& e) {
        throw Fault(state, e.message());
    }
}

constexpr SqlState OUTSIDE = SqlState::DATETIME_FIELD_OVERFLOW;

// The SQLSTATE of a fault of a span first .. last: the library names a
// date outside the years first, and a reversed span only when both lie inside.
SqlState span_fault(const Calendar& cal, ServerDay first, ServerDay last) {
    return inside(cal, first) && inside(cal, last) && last < first ? SqlState::INVALID_PARAMETER_VALUE : OUTSIDE;
}

}  // namespace

// ---------------------------------------------------------------- calendars

CalendarRef calendar(std::string_view text) {
    if (text.find('=') == std::string_view::npos) return {&shipped_entry(text).calendar, 0};
    return {&text_entry(text).calendar, cache().generation};
}

std::uint64_t cache_generation() { return cache().generation; }

const WorkingHours& working_hours(const Calendar& cal, std::string_view openings, std::string_view zone) {
    Entry& e = entry_of(&cal);
    for (auto it = e.hours.begin(); it != e.hours.end(); ++it) {
        if (it->openings != openings || it->zone != zone) continue;
        if (it != e.hours.begin()) e.hours.splice(e.hours.begin(), e.hours, it);
        return e.hours.front().hours;
    }
    HoursOptions options;
    if (!openings.empty()) options.openings = std::string(openings);
    if (!zone.empty()) options.zone = std::string(zone);
    options.local_zone = false;
    options.openings_name = "hours";
    options.zone_name = "zone";
    WorkingHours made = [&] {
        try {
            return WorkingHours::of(e.calendar, options);
        } catch (const Error& error) {
            throw Fault(SqlState::INVALID_PARAMETER_VALUE, error.message());
        }
    }();
    e.hours.push_front(HoursEntry{std::string(openings), std::string(zone), std::move(made)});
    if (e.hours.size() > CACHED_HOURS) {
        e.hours.pop_back();
        ++cache().hours_generation;
    }
    return e.hours.front().hours;
}

std::uint64_t hours_generation() { return cache().hours_generation; }

std::string calendar_version(const CalendarRef& calendar, InterruptCheck interrupted) {
    Entry& e = entry_of(calendar.calendar);
    if (e.version.empty()) e.version = version_of(e.calendar, interrupted);
    return e.version;
}

std::vector<CalendarRow> shipped_calendars() {
    std::vector<CalendarRow> rows;
    for (const std::string& name : Calendar::shipped_names()) {
        const Calendar& cal = shipped_entry(name).calendar;
        rows.push_back({name, cal.description(), cal.first_year(), cal.last_year()});
    }
    return rows;
}

// ---------------------------------------------------------------- counts

Land land(std::string_view text) {
    if (same_ignoring_case(text, "any")) return Land::ANY;
    if (same_ignoring_case(text, "after")) return Land::AFTER;
    if (same_ignoring_case(text, "before")) return Land::BEFORE;
    std::string shown;
    for (const char ch : text.substr(0, NAME_MAX_BYTES)) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            shown += escaped;
        } else {
            shown += ch;
        }
    }
    if (text.size() > NAME_MAX_BYTES) shown += "...";
    throw Fault(SqlState::INVALID_PARAMETER_VALUE, "land '" + shown + "': not any, after or before");
}

ServerDay add_working_days(const Calendar& cal, ServerDay day, std::int64_t n) {
    check_finite(cal, "DATE", day);
    return counted(OUTSIDE, [&] { return to_server(cal.add(to_sys(day), n)); });
}

ServerDay add_calendar_days(const Calendar& cal, ServerDay day, std::int64_t n, Land how) {
    check_finite(cal, "DATE", day);
    return counted(OUTSIDE, [&] { return to_server(cal.add_calendar_days(to_sys(day), n, how)); });
}

std::int32_t working_days_between(const Calendar& cal, ServerDay date1, ServerDay date2, bool inclusive) {
    check_finite(cal, "DATE1", date1);
    check_finite(cal, "DATE2", date2);
    return counted(OUTSIDE, [&] {
        // At most the days of 1583-9999: an int32 holds them.
        return static_cast<std::int32_t>(inclusive ? cal.between_inclusive(to_sys(date1), to_sys(date2))
                                                   : cal.between(to_sys(date1), to_sys(date2)));
    });
}

bool is_working_day(const Calendar& cal, ServerDay day) {
    check_finite(cal, "DATE", day);
    return counted(OUTSIDE, [&] { return cal.is_working_day(to_sys(day)); });
}

void check_span(const Calendar& cal, ServerDay first, ServerDay last) {
    check_finite(cal, "FROM", first);
    check_finite(cal, "TO", last);
    if (inside(cal, first) && inside(cal, last) && first <= last) return;
    // The library's own check, before it lists a day.
    counted(span_fault(cal, first, last), [&] { return cal.working_days(to_sys(first), to_sys(last)); });
}

void check_years(const Calendar& cal, std::int32_t first_year, std::int32_t last_year) {
    if (first_year <= last_year && first_year >= cal.first_year() && last_year <= cal.last_year()) return;
    const SqlState state = last_year < first_year ? SqlState::INVALID_PARAMETER_VALUE : OUTSIDE;
    counted(state, [&] { return cal.holiday_listing(first_year, last_year); });
}

std::vector<ServerDay> working_days(const Calendar& cal, ServerDay first, ServerDay last) {
    check_finite(cal, "FROM", first);
    check_finite(cal, "TO", last);
    const std::vector<sys_days> days =
        counted(span_fault(cal, first, last), [&] { return cal.working_days(to_sys(first), to_sys(last)); });
    std::vector<ServerDay> out;
    out.reserve(days.size());
    for (const sys_days d : days) out.push_back(to_server(d));
    return out;
}

std::vector<NamedDay> days_off(const Calendar& cal, ServerDay first, ServerDay last) {
    check_finite(cal, "FROM", first);
    check_finite(cal, "TO", last);
    std::vector<Holiday> off =
        counted(span_fault(cal, first, last), [&] { return cal.days_off(to_sys(first), to_sys(last)); });
    std::vector<NamedDay> out;
    out.reserve(off.size());
    for (Holiday& h : off) out.push_back({to_server(h.date), std::move(h.name)});
    return out;
}

std::vector<NamedDay> holidays(const Calendar& cal, std::int32_t first_year, std::int32_t last_year) {
    const SqlState state = last_year < first_year ? SqlState::INVALID_PARAMETER_VALUE : OUTSIDE;
    std::vector<ListedHoliday> listed = counted(state, [&] { return cal.holiday_listing(first_year, last_year); });
    std::vector<NamedDay> out;
    out.reserve(listed.size());
    for (ListedHoliday& h : listed)
        out.push_back({to_server(h.date), std::move(h.name), h.actual ? to_server(*h.actual) : NO_DAY});
    return out;
}

// ---------------------------------------------------------------- working hours

std::chrono::seconds working_duration(const ServerInterval& d) {
    if (d.month != 0 || d.day != 0) [[unlikely]]
        throw Fault(SqlState::INVALID_PARAMETER_VALUE,
                    std::string("DURATION: an interval of ") + (d.month != 0 ? "months" : "days") +
                        " has no fixed length of working time: give hours, minutes and seconds, such as "
                        "interval '36 hours'");
    return std::chrono::seconds{d.time / MICROSECONDS};
}

ServerTime add_working_time(const WorkingHours& h, ServerTime t, std::chrono::seconds d) {
    const std::chrono::sys_seconds from = to_sys_seconds(h, "T", t);
    return counted(OUTSIDE, [&] { return to_server_time(h.add(from, d)); });
}

std::int64_t working_time_between(const WorkingHours& h, ServerTime t1, ServerTime t2) {
    const std::chrono::sys_seconds a = to_sys_seconds(h, "T1", t1);
    const std::chrono::sys_seconds b = to_sys_seconds(h, "T2", t2);
    return counted(OUTSIDE, [&] { return h.between(a, b).count() * MICROSECONDS; });
}

bool is_open(const WorkingHours& h, ServerTime t) {
    const std::chrono::sys_seconds at = to_sys_seconds(h, "T", t);
    return counted(OUTSIDE, [&] { return h.is_open(at); });
}

}  // namespace daycount::postgres

// hours_calendars.h - calendars with working time for the tests: a day
// calendar (a built-in one, with another weekend or fewer years), opening
// hours and a zone, kept together with the day count and the index that
// point at them.  The one place in tests/hours/ that names the engine's
// calendars.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "builtin_calendars.h"
#include "hours_text.h"
#include "working_time.h"

namespace hours_test {

using namespace daycount::hours;
using std::chrono::seconds;

// The day calendar `name` names: a built-in one (none, fed, ca).
inline DayRules day_rules(std::string_view name) {
    if (name == "fed") return daycount::engine::builtin_calendar(daycount::engine::CalendarId::FEDERAL);
    if (name == "ca") return daycount::engine::builtin_calendar(daycount::engine::CalendarId::CALIFORNIA);
    if (name == "none") return daycount::engine::builtin_calendar(daycount::engine::CalendarId::NONE);
    ADD_FAILURE() << "no day calendar " << name;
    return daycount::engine::builtin_calendar(daycount::engine::CalendarId::NONE);
}

inline void set_weekend(DayRules& rules, std::uint8_t weekend) { rules.weekend = weekend; }
inline void set_years(DayRules& rules, int first, int last) {
    rules.first_year = first;
    rules.last_year = last;
}

constexpr std::uint8_t SAT_SUN = 0b1000001, NO_WEEKEND = 0, SUN_ONLY = 0b0000001, SAT_ONLY = 0b1000000,
                       FRI_SAT = 0b1100000;

// A calendar whose working time is counted.  Held by pointer: the index
// points at the rules' count, the hours and the zone.
struct Counted {
    DayRules rules;
    std::unique_ptr<DayCount> count;
    OpeningHours hours;
    Zone zone;
    HoursIndex index;

    HoursIndex fresh_index() const { return HoursIndex(hours, zone, *count); }
};

inline std::unique_ptr<Counted> counted(DayRules rules, OpeningHours hours, std::string_view zone_name) {
    auto c = std::make_unique<Counted>();
    c->rules = std::move(rules);
    c->count = std::make_unique<DayCount>(c->rules);
    c->hours = std::move(hours);
    std::string reason;
    if (!load_zone(zone_name, c->zone, reason)) ADD_FAILURE() << "zone " << zone_name << ": " << reason;
    c->index = HoursIndex(c->hours, c->zone, *c->count);
    return c;
}

// Openings from text that must read.
inline DayOpenings openings(std::string_view text) {
    DayOpenings out;
    std::string reason;
    if (!parse_openings(text, out, reason)) ADD_FAILURE() << "openings '" << text << "': " << reason;
    return out;
}

// Mon-Fri (the day calendar's working days) `text` in `zone` on `days`.
inline std::unique_ptr<Counted> every_day(std::string_view days, std::string_view text, std::string_view zone,
                                          int weekend = -1) {
    DayRules rules = day_rules(days);
    if (weekend >= 0) set_weekend(rules, static_cast<std::uint8_t>(weekend));
    return counted(std::move(rules), same_every_day(openings(text)), zone);
}

// An instant from text that must read, in the calendar's zone when it has no offset.
inline Instant at(const Counted& c, std::string_view text) {
    Instant out;
    std::string reason;
    if (!read_time_stamp(text, c.zone, out, reason)) ADD_FAILURE() << "time stamp '" << text << "': " << reason;
    return out;
}

inline Days day_of(int y, int m, int d) {
    using namespace std::chrono;
    const sys_days day{year{y} / month{static_cast<unsigned>(m)} / static_cast<unsigned>(d)};
    return static_cast<Days>(day.time_since_epoch().count());
}

}  // namespace hours_test

// How gtest shows the answers: instants in UTC.
namespace daycount::hours {
inline const char* status_name(HoursStatus s) {
    return s == HoursStatus::OK ? "OK" : s == HoursStatus::START_OUTSIDE ? "START_OUTSIDE" : "RESULT_OUTSIDE";
}
inline void PrintTo(const InstantResult& r, std::ostream* os) {
    *os << status_name(r.status) << " " << time_stamp_text(r.at, Zone());
}
inline void PrintTo(const DurationResult& r, std::ostream* os) {
    *os << status_name(r.status) << " " << duration_text(r.working);
}
inline void PrintTo(const OpenResult& r, std::ostream* os) {
    *os << status_name(r.status) << (r.open ? " open" : " closed");
}
inline void PrintTo(const Interval& i, std::ostream* os) {
    *os << time_stamp_text(i.begin, Zone()) << "/" << time_stamp_text(i.end, Zone());
}
}  // namespace daycount::hours

// hours_state.h - what stands behind a daycount::WorkingHours: the
// calendar's opening hours as working time counts them, its zone, a day
// count of its own and the index of working time over them (hours/), and
// the lock that makes the index safe to share.
//
// The index grows as queries reach farther (hours/working_time.h), and
// queries that only read it (the try_ forms) need no more than a shared
// hold of `lock`; one that must grow it holds it alone.  The day count is
// the state's own, not the calendar's (library/state.h), so that growing
// the index takes no lock of the calendar's.  A state that no other thread
// can reach (daycalc's) may be counted on `index` directly, without the lock.
#pragma once

#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "calendar_rules.h"
#include "daycount/hours.h"
#include "workdays.h"
#include "working_time.h"

// (In the public headers' namespace, spelt out as state.h's.)
namespace daycount {
inline namespace v2 {
namespace detail {

struct HoursState {
    const engine::CalendarRules& calendar;  // the calendar's (it outlives the state: WorkingHours holds both)
    hours::OpeningHours opening_hours;
    hours::Zone zone;
    mutable workdays::WorkdayIndex days;  // over `calendar`
    mutable hours::HoursIndex index;      // over the three above
    mutable std::shared_mutex lock;

    HoursState(const engine::CalendarRules& cal, hours::OpeningHours hours, hours::Zone zone);
    HoursState(const HoursState&) = delete;
    HoursState& operator=(const HoursState&) = delete;
};

// The working hours of a calendar's state: its own (made once per state
// and kept with it) or the ones the options give.  Throws Error as
// WorkingHours::of does.
std::shared_ptr<const HoursState> hours_state(const CalendarState& cal, const HoursOptions& options);

// ---------------------------------------------------------------- messages
//
// daycalc's messages for the faults of working time.  Instants are written
// as time stamps of the zone.

// An instant as daycalc writes it, or "N seconds from 1970-01-01T00:00Z"
// for one that no time stamp of the years -9999 to 99999 shows.
std::string instant_text(const HoursState& s, std::int64_t t);
// "FIELD 'TEXT': outside the years of calendar 'NAME' (FIRST-LAST)"
std::string hours_outside_message(const HoursState& s, std::string_view field, std::string_view text);
// "the result of T + D lies outside the years of calendar ..."
std::string hours_result_outside_message(const HoursState& s, std::int64_t t, std::int64_t d);
// "the next opening (close) after T lies outside the years of calendar ..."
std::string next_outside_message(const HoursState& s, std::int64_t t, bool close);

}  // namespace detail
}  // namespace v2
}  // namespace daycount

// hours.h - working time on a calendar: the time it is open.
//
// A calendar may carry opening hours (its calendar file's [hours], zone
// and short days, daycalc-calendar(5)): intervals of local wall-clock time
// on its working days, in its time zone.  Working time is the real elapsed
// time that falls inside them, the intervals half open ([09:00, 17:00):
// 17:00 is closed); so a 09:00-17:00 day holds 8 hours on the day the
// clocks change, and a 00:00-24:00 day 23 or 25.  Holidays stay days: a
// day off has no openings.
//
// With Mon-Fri 09:00-17:00 in New York (Fri 2027-01-08):
//
//   daycount::WorkingHours h = daycount::WorkingHours::of(cal);
//   h.add(fri_16_00, 1h);                 // Fri 17:00: it ends at the close, not on Monday
//   h.add(fri_16_30, 1h);                 // Mon 09:30
//   h.add(mon_09_00, -1h);                // Fri 16:00
//   h.add(sat_10_00, 0h);                 // Sat 10:00: adding nothing, open or not
//   h.between(fri_16_00, mon_10_00);      // 2h; negative when the second comes first
//   h.is_open(fri_17_00);                 // false
//   h.next_open(fri_17_00);               // Mon 09:00 (an instant that is open is its own)
//   h.next_close(fri_12_00);              // Fri 17:00
//
// Precisely: for d > 0, add(t, d) is the earliest instant u >= t with
// exactly d of working time in [t, u); for d < 0 the latest u <= t with -d
// of working time in [u, t); add(t, 0) is t.  between(a, b) is the working
// time in [a, b), minus that of [b, a) when b < a.
//
// Instants are std::chrono::sys_seconds (seconds since 1970-01-01 UTC, as
// Unix counts them), durations std::chrono::seconds.  Every query refuses
// an instant outside the calendar's years, given or as an answer (from the
// first instant of its first day to the first instant after its last):
// it throws daycount::Error, the span forms with the element's place in
// Error::index(), and their elements before it answered.
//
// Speed: no query loops over days or hours; a query costs about what a
// short one does over any span, some 10-40 ns once the index over the
// instants asked about is built (it grows by whole years as queries reach
// farther).
//
// A WorkingHours is a value: copies are cheap and share one index, and
// every call is safe from many threads at once (queries that only read
// the index run side by side; one that must grow it waits for the others).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "daycount/calendar.h"
#include "daycount/error.h"
#include "daycount/export.h"

namespace daycount {
inline namespace v2 {

// One opening of a day as instants, [begin, end).
struct OpenInterval {
    std::chrono::sys_seconds begin;
    std::chrono::sys_seconds end;

    friend bool operator==(const OpenInterval&, const OpenInterval&) = default;
};

// A day's openings (WorkingHours::schedule).
struct DayHours {
    std::chrono::sys_days date;
    bool working;                        // a working day (a day off has no openings)
    bool short_day;                      // a working day with a short day's openings
    std::vector<OpenInterval> openings;  // in order, overlaps joined, cut to the calendar's years

    friend bool operator==(const DayHours&, const DayHours&) = default;
};

// Hours given for a calendar instead of its own, and the names that
// messages call them by (daycalc's options by default).
struct HoursOptions {
    // The openings of every working day ("09:00-12:00,13:00-17:00"; the
    // calendar's short days then count no more), or none: the calendar's own.
    std::optional<std::string> openings;
    // The zone (an IANA name, "America/New_York") for a calendar that names
    // none; one that names its own takes no other.  None: the calendar's,
    // else the local zone as date(1) finds it ($TZ, /etc/localtime).
    std::optional<std::string> zone;
    // Whether a calendar that names no zone, given none, counts in the
    // local zone; false refuses it instead, naming `zone_name` (for a
    // client whose answers must not depend on the machine's zone).
    bool local_zone = true;
    std::string openings_name = "--hours";
    std::string zone_name = "--zone";
};

class WorkingHours;

namespace detail {
struct HoursState;
// The state behind a WorkingHours (library/hours_state.h): the library's own.
const HoursState& hours_state_of(const WorkingHours& h) noexcept;
}  // namespace detail

class DAYCOUNT_API WorkingHours {
public:
    // ------------------------------------------------------------ making one

    // The working hours of `cal`: its own openings, short days and zone, or
    // those `options` give.  Throws Error for a calendar without opening
    // hours when none are given, for openings that do not read, for a zone
    // that does not load (the message says where zone names come from; a
    // calendar file's zone is named with its file and line) and for a zone
    // other than the calendar's own.
    static WorkingHours of(const Calendar& cal, const HoursOptions& options = {});

    const Calendar& calendar() const;
    // The zone's name ("America/New_York"; the local zone's as date finds it).
    const std::string& zone() const;
    // The openings of a working day on `weekday` (0 = Sunday), as text
    // ("09:30-16:00"; "" for none).
    std::string weekday_openings(int weekday) const;

    // ------------------------------------------------------------ one instant

    std::chrono::sys_seconds add(std::chrono::sys_seconds t, std::chrono::seconds d) const;
    std::chrono::seconds between(std::chrono::sys_seconds from, std::chrono::sys_seconds to) const;
    bool is_open(std::chrono::sys_seconds t) const;
    // t itself when it is open, else the start of the next opening.
    std::chrono::sys_seconds next_open(std::chrono::sys_seconds t) const;
    // The end of the opening t lies in, else of the next one: the first
    // instant after t from which it is closed.
    std::chrono::sys_seconds next_close(std::chrono::sys_seconds t) const;

    // Each day's openings from `from` to `to`, both included.  Throws Error
    // when either lies outside the calendar's years or to < from.
    std::vector<DayHours> schedule(std::chrono::sys_days from, std::chrono::sys_days to) const;

    // ------------------------------------------------------------ many instants
    //
    // The same element by element: out[i] is the answer for the i-th
    // elements of the inputs, which must be as long as `out`.  Throws Error
    // for spans of different lengths, and at the first element without an
    // answer with its place in Error::index(): the elements before it are
    // answered, the rest of `out` is left as it was.

    void add(std::span<const std::chrono::sys_seconds> t, std::span<const std::chrono::seconds> d,
             std::span<std::chrono::sys_seconds> out) const;
    void between(std::span<const std::chrono::sys_seconds> from, std::span<const std::chrono::sys_seconds> to,
                 std::span<std::chrono::seconds> out) const;
    void is_open(std::span<const std::chrono::sys_seconds> t, std::span<bool> out) const;
    void next_open(std::span<const std::chrono::sys_seconds> t, std::span<std::chrono::sys_seconds> out) const;
    void next_close(std::span<const std::chrono::sys_seconds> t, std::span<std::chrono::sys_seconds> out) const;

    // ------------------------------------------------------------ the zone's clock

    // The instant of wall-clock time `local` in the zone: its first
    // occurrence when the clocks show it twice.  Throws Error for a time
    // the clocks skip, naming the gap ("... the clocks go from
    // 2027-03-14T02:00 to 2027-03-14T03:00"); the span form with the
    // element's place.
    std::chrono::sys_seconds instant_of(std::chrono::local_seconds local) const;
    void instant_of(std::span<const std::chrono::local_seconds> local, std::span<std::chrono::sys_seconds> out) const;
    // The wall-clock time of an instant in the zone.
    std::chrono::local_seconds local_time(std::chrono::sys_seconds t) const;
    void local_time(std::span<const std::chrono::sys_seconds> t, std::span<std::chrono::local_seconds> out) const;

    // A time stamp as daycalc reads one (ISO 8601: 2027-01-08T16:00,
    // 2027-01-08 16:00:30, with Z or +hh:mm, or without an offset: a
    // wall-clock time of the zone).  Throws Error "FIELD 'TEXT': reason".
    std::chrono::sys_seconds read_time_stamp(std::string_view text, std::string_view field = "T") const;
    // An instant as daycalc writes one: the zone's wall-clock time and its
    // offset then, 2027-01-08T17:00-05:00 (seconds shown when not 0).
    std::string time_stamp(std::chrono::sys_seconds t) const;

private:
    friend const detail::HoursState& detail::hours_state_of(const WorkingHours& h) noexcept;

    WorkingHours(Calendar cal, std::shared_ptr<const detail::HoursState> state);
    Calendar calendar_;
    std::shared_ptr<const detail::HoursState> state_;
};

// A duration as daycalc reads one (8h, 90m, 1h30m, 45s, -2h; a bare
// number is refused, asking for a unit) and writes one (H:MM, :SS when the
// seconds are not 0).  read_duration throws Error "FIELD 'TEXT': reason".
DAYCOUNT_API std::chrono::seconds read_duration(std::string_view text, std::string_view field = "DURATION");
DAYCOUNT_API std::string duration_text(std::chrono::seconds d);

}  // namespace v2
}  // namespace daycount

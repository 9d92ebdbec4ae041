// zone.h - time zones: absolute time, civil time, and the zone between them.
//
// Three words, used the same way everywhere in hours/:
//
//   absolute time  an instant, the same the world over: Instant, seconds since
//                  1970-01-01 00:00 UTC (std::chrono::sys_seconds; leap
//                  seconds are not counted, as in every time stamp of Unix).
//   civil time     what a wall clock and a wall calendar show, with no zone:
//                  CivilTime (std::chrono::local_seconds, the same count as
//                  if the zone were UTC).  2027-03-14 02:30 is a civil time.
//   time zone      the rules that lead from one to the other: a Zone, loaded
//                  by its name in the IANA time zone database
//                  ("America/New_York").  The only way between the two.
//
// An instant has one civil time in a zone.  A civil time has one instant,
// or none (the clocks skip it: 2027-03-14 02:30 in New York, when they go
// from 02:00 to 03:00), or two (they show it twice: 2027-11-07 01:30, when
// they go back from 02:00 to 01:00).  Zone::at(CivilTime) says which, with
// the instants around the transition (the three kinds of cctz, whose API
// Abseil's time zone library has):
//
//   Zone ny;  load_zone("America/New_York", ny, reason);
//   ny.at(civil(2027, 1, 8, 16, 0, 0));    // UNIQUE:   pre = trans = post = 21:00Z
//   ny.at(civil(2027, 3, 14, 2, 30, 0));   // SKIPPED:  pre   = 07:30Z (read with EST's -5, past the gap)
//                                          //           trans = 07:00Z (the clocks jump: 03:00 EDT)
//                                          //           post  = 06:30Z (read with EDT's -4, before it)
//   ny.at(civil(2027, 11, 7, 1, 30, 0));   // REPEATED: pre   = 05:30Z (the first 01:30, EDT)
//                                          //           trans = 06:00Z (the clocks go back)
//                                          //           post  = 06:30Z (the second 01:30, EST)
//
// Reading a civil time as one instant (instant_of): UNIQUE and REPEATED give
// `pre`, the first occurrence; SKIPPED is an error that names the gap
// ("the clocks go from 2027-03-14T02:00 to 2027-03-14T03:00").  A skipped
// time is never moved silently (as a plain conversion would move it to
// `trans`), but for the ends of openings (opening_instant): an opening that
// starts, or ends, in a gap does so at the transition, the first instant
// after the gap.
//
// Zones come from Abseil's time zone library, which reads the IANA
// database's files (TZif) in $TZDIR, else in the system's zoneinfo
// (/usr/share/zoneinfo); a build without them (the WebAssembly module)
// carries the zones it has inside (zone_builtin.h, DAYCOUNT_BUILT_IN_ZONES).
// A name that does not load is an error, never UTC in its place.  Only
// zone.cpp and zone_builtin.cpp know of Abseil.
//
// State: none of ours.  A Zone is a handle on rules the library loads once
// per process and keeps: copies are cheap, and every call on one is safe
// from many threads at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace daycount::hours {

using Instant = std::chrono::sys_seconds;
using CivilTime = std::chrono::local_seconds;

// The civil time y-m-d h:m:s (fields as a wall clock shows them; no check).
constexpr CivilTime civil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    using namespace std::chrono;
    const local_days date{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                          std::chrono::day{static_cast<unsigned>(day)}};
    return date + std::chrono::hours{hour} + minutes{minute} + seconds{second};
}

enum class CivilKind : std::uint8_t {
    UNIQUE,    // one instant: pre == trans == post
    SKIPPED,   // none, the clocks jump over it: pre >= trans > post
    REPEATED,  // two, the clocks show it twice: pre < trans <= post
};

// What a civil time is in a zone.
struct CivilLookup {
    CivilKind kind;
    Instant pre;    // read with the offset in force before the transition
    Instant trans;  // the transition (UNIQUE: the instant itself)
    Instant post;   // read with the offset in force after it
};

// What an instant is in a zone.
struct InstantLookup {
    CivilTime civil;
    std::chrono::seconds offset;    // civil less absolute: -18000 for EST
    bool dst;                       // daylight saving time in force
    std::string_view abbreviation;  // "EST", "+0545"; lives as long as the process
};

// A change of the zone's offset: at `at` the clocks go from `before` (the
// civil time that would follow the last second before it) to `after`.
struct Transition {
    Instant at;
    CivilTime before;  // 2027-03-14 02:00 in New York
    CivilTime after;   // 2027-03-14 03:00
};

class Zone {
public:
    Zone();  // UTC

    // The name it was loaded by ("America/New_York"; "UTC").
    const std::string& name() const;

    InstantLookup at(Instant t) const;
    CivilLookup at(CivilTime c) const;

    // The first transition after `t` (strictly), none when the zone has no
    // more; the last one at or before `t`.
    std::optional<Transition> next_transition(Instant t) const;
    std::optional<Transition> previous_transition(Instant t) const;

    friend bool operator==(const Zone& a, const Zone& b);

    struct Rules;  // zone.cpp

private:
    std::shared_ptr<const Rules> rules_;
    friend bool load_zone(std::string_view name, Zone& out, std::string& reason);
    friend bool local_zone(Zone& out, std::string& reason);
};

// The zone called `name` in the IANA database: true with it in `out`, or
// false with a reason (which does not repeat the name) saying where zone
// names come from.  A name is the database's: parts of letters, digits and
// "_+-." joined by "/", neither a path ("/etc/localtime", "../x") nor
// empty.  "UTC" loads without the database.
bool load_zone(std::string_view name, Zone& out, std::string& reason);

// The local zone, as date(1) finds it: $TZ when it is set (a zone name,
// with or without a leading ':', or the path of a zone file; set and empty:
// UTC), else /etc/localtime (no such file: UTC, as the C library takes it).
// False with a reason when $TZ or /etc/localtime names a zone that does
// not load.  Its name is $TZ's (for a path into a zoneinfo folder, the
// zone's: "Europe/Berlin"), or the zone /etc/localtime links to, else
// "localtime".
bool local_zone(Zone& out, std::string& reason);

// ---------------------------------------------------------------- reading a civil time

// The instant of `c` in `zone`: its first occurrence when it occurs twice;
// false for a civil time the clocks skip, with a reason that names the gap:
// "it does not exist in America/New_York: the clocks go from
// 2027-03-14T02:00 to 2027-03-14T03:00".
bool instant_of(const Zone& zone, CivilTime c, Instant& out, std::string& reason);

// The instant at which an opening that starts or ends at civil time `c`
// does so: its first occurrence, or, in a gap, the transition.  Never
// decreasing: a later civil time never gives an earlier instant.
Instant opening_instant(const Zone& zone, CivilTime c);

// The names of the zones the build carries inside it, in order (the
// WebAssembly module's); none where zones come from the system's files.
std::vector<std::string_view> carried_zone_names();

}  // namespace daycount::hours

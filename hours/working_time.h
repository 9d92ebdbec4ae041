// working_time.h - working time: the time a calendar is open, counted
// exactly and at the speed of the day count.
//
// Three kinds of time (zone.h has the first two):
//
//   absolute time  an Instant, seconds since 1970-01-01 00:00 UTC.
//   civil time     a wall clock's time in the calendar's zone.
//   working time   real elapsed time that falls inside the openings of the
//                  calendar's working days (opening_hours.h): a duration,
//                  std::chrono::seconds.
//
// A working day's openings are civil times of its zone; each becomes an
// interval of absolute time [begin, end), half open, once, through the zone
// (opening_instant: the first occurrence of a civil time the clocks show
// twice; the transition for one they skip).  So on a day the clocks change,
// 09:00-17:00 still holds 8 hours, and 00:00-24:00 holds 23 or 25; a day
// the clocks skip whole (Pacific/Apia, 2011-12-30) holds none.  Openings of
// two days that overlap in time count once.
//
// The questions, with Mon-Fri 09:00-17:00 in New York on a calendar without
// holidays (Fri 2027-01-08; answers in trailing comments):
//
//   add_working_time(i, Fri 16:00, 1h);      // Fri 17:00: it ends at the close, not on Monday
//   add_working_time(i, Fri 16:30, 1h);      // Mon 09:30
//   add_working_time(i, Sat 10:00, 1h);      // Mon 10:00
//   add_working_time(i, Mon 08:00, 1h);      // Mon 10:00
//   add_working_time(i, Mon 09:00, -1h);     // Fri 16:00
//   add_working_time(i, Sat 10:00, 0h);      // Sat 10:00: adding nothing, open or not
//   working_time_between(i, Fri 16:00, Mon 10:00);  // 2h
//   working_time_between(i, Mon 10:00, Fri 16:00);  // -2h
//   working_time_between(i, Sat 10:00, Sun 10:00);  // 0h
//   is_open(i, Fri 17:00);                   // false: 17:00 is closed
//   next_open(i, Fri 17:00);                 // Mon 09:00 (an instant that is open is its own)
//   next_close(i, Fri 12:00);                // Fri 17:00
//
// With 09:00-12:00 and 13:00-17:00: add_working_time(i, Mon 11:00, 2h) is
// Mon 14:00.  On the federal calendar: add_working_time(i, Fri 2027-01-15
// 15:00, 8h) is Tue 2027-01-19 15:00 (Monday is Martin Luther King Day).
//
// Precisely: for d > 0, add(t, d) is the earliest instant u >= t with
// exactly d of working time in [t, u) (so it may be a close); for d < 0 the
// latest u <= t with -d of working time in [u, t) (so it may be an
// opening); add(t, 0) is t.  between(t1, t2) is the working time in
// [t1, t2), and minus that of [t2, t1) when t2 < t1.  So add(t, between(t,
// u)) = u whenever u >= t is a close or open but no opening's start (the
// first instant of an opening after closed time gives the close before it:
// the same working time, reached earlier), and whenever u < t is open.
//
// The calendar's years: from the first instant of its first day to the
// first instant after its last; an opening of the last day that runs past
// midnight is cut there.  An instant outside, given or as an answer, is
// refused (START_OUTSIDE, RESULT_OUTSIDE), never wrapped or clamped.
//
// Speed: no query loops over days or hours (next_close, over a run of
// whole days that touch, searches them in doubling steps).  The index (hours_index.h)
// holds, per day of a grid of days (the zone's usual midnights), the
// working time before it and the shape of its openings as seconds into it;
// an answer is one or two reads of it, a sampled table of its positions and
// a window of eight days.  It is built lazily over the stretch of days that
// queries reach, and grows by whole stretches as they reach farther.
//
// Decisions where the model leaves a choice:
//
//   - add(t, d) ends at a close when the working time runs out there
//     (Fri 16:00 + 1h is Fri 17:00), and add(t, -d) at an opening.
//   - An opening whose end is before its start runs past midnight and
//     belongs to the day it starts on: a day off's such opening does not
//     count into the next day, and one of the calendar's last day is cut
//     at the end of its years.
//   - Openings of one day that overlap or touch are one; openings of two
//     days that touch in time (00:00-24:00 on consecutive days) are one
//     to next_close, which gives the end of the whole run.
//   - A civil time the clocks show twice is its first occurrence, for an
//     opening and for a time stamp read; an opening's end the clocks skip
//     is the transition; a time stamp the clocks skip is refused naming
//     the gap.  An opening the clocks skip whole holds no time.
//   - A short day that falls on a day off stays off; of two short-day rules
//     for one day, the later in the file counts.  Hours given instead of
//     the calendar's own (--hours) replace its short days too.
//   - A calendar's own zone is the only one it counts in: another zone
//     given is refused (the same one named again is fine).  A calendar
//     without a zone counts in the one given, else the local zone.
//   - A file that extends another inherits its zone, [hours] and short
//     days; its own zone and [hours] replace the base's ([hours] whole),
//     its short days join the base's, and under a weekend of its own a
//     base's weekday openings on a new weekend day are dropped.
//   - A joint calendar (nyse+uk, joined(), an extends list of two or more)
//     takes none of its parts' hours: their zones and sessions may differ
//     and no one of them is the joint calendar's.  Working time on it needs
//     hours given, or a file that extends the parts with its own zone and
//     [hours]; its short days are the whole calendar's (no `part`).  A
//     calendar joined with itself, or with one that adds no day off, is
//     that calendar, its hours with it.
//   - Instants count whole seconds: a finer time counts from the start of
//     its second, a finer duration loses its fraction toward zero.
//
// State: an HoursIndex per calendar, owned by its caller: the opening hours,
// the day count and the zone it counts with must outlive it.  Queries may
// build more of it (so they take it by reference, as the day count's do);
// once cover_days has built the days a set of queries needs, they only
// read it, and threads may share it for those (try_add_working_time and
// try_working_time_between never build).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "day_count.h"
#include "opening_hours.h"
#include "zone.h"

namespace daycount::hours {

enum class HoursStatus : std::uint8_t {
    OK,
    START_OUTSIDE,   // an instant given lies outside the calendar's years
    RESULT_OUTSIDE,  // the answer would lie outside them (no opening, or no close, left inside)
};

struct InstantResult {
    HoursStatus status;
    Instant at;  // the answer when status is OK

    friend bool operator==(const InstantResult&, const InstantResult&) = default;
};

struct DurationResult {
    HoursStatus status;
    std::chrono::seconds working;  // the answer when status is OK

    friend bool operator==(const DurationResult&, const DurationResult&) = default;
};

struct OpenResult {
    HoursStatus status;  // OK or START_OUTSIDE
    bool open;

    friend bool operator==(const OpenResult&, const OpenResult&) = default;
};

// An interval of absolute time, [begin, end).
struct Interval {
    Instant begin;
    Instant end;

    friend bool operator==(const Interval&, const Interval&) = default;
};

namespace detail {
struct Stretch;
}

// The working time of one calendar.
struct HoursIndex {
    const OpeningHours* hours = nullptr;
    DayCount* days = nullptr;
    Zone zone;
    Days first_day = 0, last_day = 0;  // the calendar's
    std::int64_t first_instant = 0;    // its years: [first_instant, end_instant), seconds since 1970
    std::int64_t end_instant = 0;
    // Seconds added to an instant to count grid days: the zone's offset in
    // or near 2000, and room so that every day of the years counts from 0
    // up (hours_index.h).
    std::int64_t grid_offset = 0;
    std::int64_t usual_day_seconds = 1;        // the working time of a week by the wall clock, over 7 (at least 1)
    bool may_open = false;                     // whether any working day has openings (may_open)
    std::unique_ptr<detail::Stretch> stretch;  // the days built so far, null before the first query

    HoursIndex();
    HoursIndex(const OpeningHours& hours, const Zone& zone, DayCount& days);
    HoursIndex(HoursIndex&&) noexcept;
    HoursIndex& operator=(HoursIndex&&) noexcept;
    ~HoursIndex();
};

// Builds the index over the days first..last (clipped to the calendar's
// years) now, so that queries whose instants and answers lie in them only
// read it (a batch, or threads sharing the index).
void cover_days(HoursIndex& index, Days first, Days last);

// The days the index holds now ({0, -1} for none), and its size in bytes.
struct Coverage {
    Days first, last;
    std::size_t bytes;
};
Coverage index_coverage(const HoursIndex& index);

// ---------------------------------------------------------------- the questions

// The single queries (their hot path, hours_index.h, is inline).
inline InstantResult add_working_time(HoursIndex& index, Instant t, std::chrono::seconds d);
inline DurationResult working_time_between(HoursIndex& index, Instant from, Instant to);
// Whether t lies in an opening.
inline OpenResult is_open(HoursIndex& index, Instant t);
// t itself when it is open, else the start of the next opening.
InstantResult next_open(HoursIndex& index, Instant t);
// The end of the opening t lies in, else of the next one: the first
// instant after t from which it is closed (openings that touch, such as
// one day's 00:00-24:00 and the next's, are one).
InstantResult next_close(HoursIndex& index, Instant t);

// The same without building anything: true with the answer, false when
// the index cannot give it from what it holds, or the question has none.  They only read the index: a caller that
// shares one between threads asks these under a shared lock, and the queries above under an exclusive one when these
// say false.
inline bool try_add_working_time(const HoursIndex& index, Instant t, std::chrono::seconds d, Instant& out);
inline bool try_working_time_between(const HoursIndex& index, Instant from, Instant to, std::chrono::seconds& out);
inline bool try_is_open(const HoursIndex& index, Instant t, bool& out);

// The same for spans: out[i] is the answer for the i-th elements of the
// inputs, which are as long as `out`.  They stop at the first element that
// has no answer: `answered` is its place (the span's length when every one
// has one), `status` why; the rest of `out` is left as it was.
struct SpanResult {
    std::size_t answered;
    HoursStatus status;
};
SpanResult add_working_time(HoursIndex& index, std::span<const Instant> t, std::span<const std::chrono::seconds> d,
                            std::span<Instant> out);
SpanResult working_time_between(HoursIndex& index, std::span<const Instant> from, std::span<const Instant> to,
                                std::span<std::chrono::seconds> out);
SpanResult is_open(HoursIndex& index, std::span<const Instant> t, std::span<bool> out);

// ---------------------------------------------------------------- a schedule

// A day's openings as instants.
struct DaySchedule {
    Days day;
    bool working;                    // a working day (else its openings do not count: none are given)
    bool short_day;                  // a working day with its short day's openings
    std::vector<Interval> openings;  // in order, overlaps within the day joined, cut to the calendar's years
};

// The schedule of each day first..last, in order; START_OUTSIDE when either
// lies outside the calendar's years, RESULT_OUTSIDE when last < first.
HoursStatus schedule_of_days(HoursIndex& index, Days first, Days last, std::vector<DaySchedule>& out);

// The openings of `day` as instants in `zone`, whether it is a working day
// or not: each end through opening_instant (one past midnight on the next
// day); an opening the clocks skip whole is left out.  The definition that
// every answer above comes from.  Appends to `out`.
void day_intervals(const OpeningHours& hours, const Zone& zone, Days day, std::vector<Interval>& out);

// The first instant of `day` in `zone` (its midnight, or the transition
// when the clocks skip midnight).
Instant day_start(const Zone& zone, Days day);

// The day whose civil time `t` is in `zone`.
Days civil_day(const Zone& zone, Instant t);

// ---------------------------------------------------------------- the reference

// The same answers from the definition alone, a day at a time over the
// days the question spans (the openings of each working day, their
// overlaps joined), without the index.  Slow: for tests and benchmarks.
InstantResult add_working_time_by_steps(const OpeningHours& hours, const Zone& zone, DayCount& days, Instant t,
                                        std::chrono::seconds d);
DurationResult working_time_between_by_steps(const OpeningHours& hours, const Zone& zone, DayCount& days, Instant from,
                                             Instant to);
OpenResult is_open_by_steps(const OpeningHours& hours, const Zone& zone, DayCount& days, Instant t);
InstantResult next_open_by_steps(const OpeningHours& hours, const Zone& zone, DayCount& days, Instant t);
InstantResult next_close_by_steps(const OpeningHours& hours, const Zone& zone, DayCount& days, Instant t);

// The working time of the days first..last (clipped to the calendar's
// years) as instants, in order, overlaps joined: what a check of many
// answers at once steps through.
std::vector<Interval> working_intervals_by_steps(const OpeningHours& hours, const Zone& zone, DayCount& days,
                                                 Days first, Days last);

}  // namespace daycount::hours

#include "hours_index.h"

// workdays.h - the day count over every Gregorian year from 1583 to 9999:
// working days added to a date, calendar days with a landing rule, the
// working days between two dates, and what kind of day a date is.
//
// A working day is a day of the calendar's years that is no weekend day of
// the calendar and on which no holiday is observed.  The answers are those of
// the day-by-day stepping rules (the *_by_steps functions), which stay here
// as the reference that the fast path is tested against; inside the
// calculators' years they are the answers of count_days (count.h).
//
// State: a WorkdayIndex per calendar, owned by its caller.  It is cheap to
// set up (one query answers without building the whole index) and can be
// built over the calendar's whole range at once for a batch.
//
// Results: a status and the answer; a date outside the calendar's years, as
// start or as result, is never wrapped or clamped but refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calendars.h"

enum class CountStatus : std::uint8_t {
    OK,
    START_OUTSIDE,   // a date given lies outside the calendar's years
    RESULT_OUTSIDE,  // the answer would lie outside the calendar's years
};

// Where a calendar-day count that ends on a day off lands.
enum class Land : std::uint8_t {
    ANY,     // where it ends
    AFTER,   // the first working day on or after that day
    BEFORE,  // the last working day on or before that day
};

enum class DayKind : std::uint8_t { WORKING, WEEKEND, HOLIDAY };

struct DayResult {
    CountStatus status;
    Days day;  // the answer when status is OK
};

struct CountResult {
    CountStatus status;
    std::int64_t count;  // the answer when status is OK
};

struct DayCheck {
    CountStatus status;  // OK or START_OUTSIDE
    DayKind kind;
    std::string holidays;  // HOLIDAY: the names of the holidays observed that day, in rule order, ", " between
};

struct WorkdayIndexData;  // workdays.cpp

// The day count of one calendar.  The calendar must outlive it.
struct WorkdayIndex {
    const WorkCalendar* calendar = nullptr;
    Days first_day = 0;  // the calendar's first and last day
    Days last_day = 0;
    std::unique_ptr<WorkdayIndexData> data;  // built lazily, in parts or whole
    // Build the whole index by itself once the queries answered without it
    // have cost about half of what building it costs; false: only
    // workday_index_build builds it (tests of the answers without it).
    bool build_on_demand = true;

    WorkdayIndex();
    explicit WorkdayIndex(const WorkCalendar& cal);
    WorkdayIndex(WorkdayIndex&&) noexcept;
    WorkdayIndex& operator=(WorkdayIndex&&) noexcept;
    ~WorkdayIndex();
};

// Build the index over the calendar's whole range now (for a batch: every
// query after it runs at full speed).
void workday_index_build(WorkdayIndex& index);

// Whether the whole index is built (by workday_index_build or on demand).
bool workday_index_built(const WorkdayIndex& index);

// n working days from start: n > 0 the n-th working day after start, n < 0
// the -n-th before it; start itself is never counted and n = 0 gives start
// unchanged, working day or not.
DayResult add_working_days(WorkdayIndex& index, Days start, std::int64_t n);

// n calendar days from start; then, with Land::AFTER or BEFORE, a day off
// moves to the nearest working day that way, the day itself tested first,
// whatever the sign of n.
DayResult add_calendar_days(WorkdayIndex& index, Days start, std::int64_t n, Land land);

// to >= from: the working days after `from` up to and including `to`;
// to < from: minus the working days from `to` up to but not including `from`.
// So add_working_days(from, between(from, to)) is `to` whenever `to` is a
// working day.
CountResult working_days_between(WorkdayIndex& index, Days from, Days to);

// What kind of day `day` is; a holiday observed on a weekend day is a HOLIDAY.
DayCheck check_day(WorkdayIndex& index, Days day);

// Whether the queries answered before the whole index is built (a year at
// a time) find a working day's place in a word with the processor's
// bit-deposit instruction: true at start where that is fast
// (Intel processors that have it, AMD from Zen 3 on), false elsewhere, where
// the bytes of the word are counted instead.  Both give the same answers;
// tests set it to check the other way too.
extern bool workdays_bit_deposit;

// ---------------------------------------------------------------- the reference

// The same answers, one day at a time over the calendar's observed holidays
// (observed_holidays).  Slow: for tests and benchmarks.
DayResult add_working_days_by_steps(const WorkCalendar& cal, Days start, std::int64_t n);
DayResult add_calendar_days_by_steps(const WorkCalendar& cal, Days start, std::int64_t n, Land land);
CountResult working_days_between_by_steps(const WorkCalendar& cal, Days from, Days to);
DayCheck check_day_by_steps(const WorkCalendar& cal, Days day);

// workdays.h - the day count over every Gregorian year from 1583 to 9999:
// working days added to a date, calendar days with a landing rule, the
// working days between two dates, and what kind of day a date is.
//
// A working day is a day of the calendar's years that is no weekend day of
// the calendar and on which no holiday is observed (calendar_rules.h).  The
// answers are those of the day-by-day stepping rules (the *_by_steps
// functions, by_steps.cpp), the one reference that the fast paths are
// tested against; the calculators' count_days (calc/count.h) is these
// counts over the calculators' calendars.
//
// The folder in layers: bits.h (the bit tricks), week.h (weekdays as
// arithmetic), year_count.h (the count a year at a time, and each year's
// observed holidays), holiday_index.h (the index of the holidays and its
// inline queries), this header (the queries, whose hot path is inline here).
//
// State: a WorkdayIndex per calendar, owned by its caller.  It is cheap to
// set up (one query answers a year at a time without building the whole
// index) and can be built over the calendar's whole range at once for a
// batch; once built it is only read, so threads may share it.
//
// Results: a status and the answer; a date outside the calendar's years, as
// start or as result, is never wrapped or clamped but refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calendar_rules.h"
#include "holiday_index.h"
#include "stretch.h"

namespace daycount::workdays {

using namespace engine;

namespace detail {
struct YearCounts;
}

// The day count of one calendar.  The calendar must outlive it.
struct WorkdayIndex {
    const CalendarRules* calendar = nullptr;
    Days first_day = 0;  // the calendar's first and last day
    Days last_day = 0;
    std::unique_ptr<detail::HolidayIndex> built;  // the whole index, once built
    std::unique_ptr<detail::YearCounts> years;    // the count a year at a time, made on first use
    // Build the whole index by itself once the queries answered without it
    // have laid out about half as many years as it has; false: only
    // workday_index_build builds it (tests of the answers without it).
    bool build_on_demand = true;

    WorkdayIndex();
    explicit WorkdayIndex(const CalendarRules& cal);
    WorkdayIndex(WorkdayIndex&&) noexcept;
    WorkdayIndex& operator=(WorkdayIndex&&) noexcept;
    ~WorkdayIndex();
};

// Build the index over the calendar's whole range now (for a batch: every
// query after it runs at full speed).
void workday_index_build(WorkdayIndex& index);

// Whether the whole index is built (by workday_index_build or on demand).
inline bool workday_index_built(const WorkdayIndex& index) { return index.built != nullptr; }

// The queries in full, for what the inline paths below do not answer at
// once (the index not built, a date outside, a count of 0): workdays.cpp.
DayResult add_working_other(WorkdayIndex& index, Days start, std::int64_t n);
DayResult add_calendar_other(WorkdayIndex& index, Days start, std::int64_t n, Land land);
CountResult between_other(WorkdayIndex& index, Days from, Days to);
DayCheck check_other(WorkdayIndex& index, Days day);

namespace detail {

// Whether a count of n days from a day inside the calendar can stay inside.
[[gnu::always_inline]] inline bool count_in_reach(std::int64_t n) {
    constexpr std::uint64_t SPAN = CIVIL_LAST_DAY - CIVIL_FIRST_DAY;
    return static_cast<std::uint64_t>(n) + SPAN <= 2 * SPAN;
}

// Whether a day lies in the calendar's years: modulo 2^32, every day
// outside lies past the span.
[[gnu::always_inline]] inline bool inside(const WorkdayIndex& index, Days day) {
    return static_cast<std::uint32_t>(day) - static_cast<std::uint32_t>(index.first_day) <=
           static_cast<std::uint32_t>(index.last_day) - static_cast<std::uint32_t>(index.first_day);
}

}  // namespace detail

// n working days from start: n > 0 the n-th working day after start, n < 0
// the -n-th before it; start itself is never counted and n = 0 gives start
// unchanged, working day or not.
inline DayResult add_working_days(WorkdayIndex& index, Days start, std::int64_t n) {
    using namespace detail;
    const HolidayIndex* d = index.built.get();
    if (d != nullptr && inside(index, start) && count_in_reach(n) && n != 0) [[likely]]
        return index_add_working(*d, start, n);
    return add_working_other(index, start, n);
}

// n calendar days from start; then, with Land::AFTER or BEFORE, a day off
// moves to the nearest working day that way, the day itself tested first,
// whatever the sign of n.
inline DayResult add_calendar_days(WorkdayIndex& index, Days start, std::int64_t n, Land land) {
    using namespace detail;
    const HolidayIndex* d = index.built.get();
    if (d != nullptr && inside(index, start) && count_in_reach(n)) [[likely]] {
        const std::int64_t t = start + n;
        if (inside(index, static_cast<Days>(t))) [[likely]]  // t fits: start and n are in reach
            return land == Land::ANY ? DayResult{CountStatus::OK, static_cast<Days>(t)}
                                     : index_land(*d, static_cast<Days>(t), land);
    }
    return add_calendar_other(index, start, n, land);
}

// to >= from: the working days after `from` up to and including `to`;
// to < from: minus the working days from `to` up to but not including `from`.
// So add_working_days(from, between(from, to)) is `to` whenever `to` is a
// working day.
inline CountResult working_days_between(WorkdayIndex& index, Days from, Days to) {
    using namespace detail;
    const HolidayIndex* d = index.built.get();
    if (d != nullptr && inside(index, from) && inside(index, to)) [[likely]]
        return {CountStatus::OK, index_between(*d, from, to)};
    return between_other(index, from, to);
}

// What kind of day `day` is; a holiday observed on a weekend day is a HOLIDAY.
inline DayCheck check_day(WorkdayIndex& index, Days day) {
    using namespace detail;
    const HolidayIndex* d = index.built.get();
    if (d != nullptr && inside(index, day)) [[likely]]
        return index_check(*d, day);
    return check_other(index, day);
}

// The working days from `from` to `to` with both ends counted (a
// spreadsheet's NETWORKDAYS); negative when to < from: minus those from
// `to` to `from`.  1 for from == to on a working day, else 0.  The between
// from inclusive_start, or at the calendar's first day (its last, going
// back), where that day lies outside, the between from `from` and `from`
// itself.
inline CountResult working_days_inclusive(WorkdayIndex& index, Days from, Days to) {
    const std::int64_t start = inclusive_start(from, to);
    if (start >= index.first_day && start <= index.last_day) [[likely]]
        return working_days_between(index, static_cast<Days>(start), to);
    CountResult r = working_days_between(index, from, to);
    if (r.status == CountStatus::OK && check_day(index, from).kind == DayKind::WORKING) r.count += to >= from ? 1 : -1;
    return r;
}

// The holidays observed on the days of `year` (none for a year outside the
// calendar's), ordered by day, then by rule: the ones every count counts
// with, the days of the rules that repeat by kind of year kept from year
// to year, so that a listing of many years costs little a year.  Replaces
// the contents of `out`.
void workday_year_holidays(WorkdayIndex& index, int year, std::vector<RuleHoliday>& out);

// ---------------------------------------------------------------- a dense stretch

// The dense index of days first..last of the index's calendar (inside it,
// at most DENSE_MOST_DAYS), into the caller's tables `before` (days + 1
// entries: before[i], the working days among first .. first + i - 1) and
// `nth` (days entries: nth[k], the day of working day k less first): every
// count inside that stretch is then two table reads (stretch.h), for counts
// asked very often over a few decades.  Returns the stretch's working days.
using detail::DENSE_MOST_DAYS;
std::uint32_t workday_dense_build(WorkdayIndex& index, Days first, Days last, std::uint16_t* before,
                                  std::uint16_t* nth);

// Whether the queries answered a year at a time find a working day's place
// in a word with the processor's bit-deposit instruction: true at start
// where that is fast (Intel processors that have it, AMD from Zen 3 on),
// false elsewhere, where the bytes of the word are counted instead.  Both
// give the same answers; tests set it to check the other way too.
extern bool workdays_bit_deposit;

// ---------------------------------------------------------------- the reference

// The same answers, one day at a time over the calendar's observed holidays
// (observed_holidays).  Slow: for tests and benchmarks.
DayResult add_working_days_by_steps(const CalendarRules& cal, Days start, std::int64_t n);
DayResult add_calendar_days_by_steps(const CalendarRules& cal, Days start, std::int64_t n, Land land);
CountResult working_days_between_by_steps(const CalendarRules& cal, Days from, Days to);
DayCheck check_day_by_steps(const CalendarRules& cal, Days day);

}  // namespace daycount::workdays

// markets.h - dates as markets roll them: a date that falls on a day off
// moved by a business-day convention, periods of calendar time added with
// the end-of-month rule, the dates of a schedule of payments, and joint
// calendars, open only where each of their calendars is.
//
//   using namespace std::chrono_literals;
//   const daycount::Calendar nyse = daycount::Calendar::named("nyse");
//   adjust(nyse, 2023y / 6 / 10, daycount::Convention::NEAREST);          // 2023-06-09: a Saturday
//   add_period(nyse, 2023y / 1 / 31, daycount::period_named("1m"));       // 2023-02-28
//   add_period(nyse, 2023y / 4 / 28, {1, daycount::TimeUnit::MONTHS},
//              daycount::Convention::MODIFIED_FOLLOWING, true);            // 2023-05-31: end of month
//   schedule(nyse, {.from = 2023y / 3 / 15, .to = 2024y / 3 / 31, .every = {3, daycount::TimeUnit::MONTHS},
//                   .convention = daycount::Convention::MODIFIED_FOLLOWING});
//                 // 2023-03-15 2023-06-15 2023-09-15 2023-12-15 2024-03-15 2024-03-28
//   const daycount::Calendar both = daycount::Calendar::named("nyse+uk");   // or joined(nyse, uk)
//
// The rules are those of daycalc's adjust, add DATE PERIOD and schedule
// (daycalc(1)): QuantLib's (1.29), the reference the industry checks
// against, and where ours differ, ours are said there: a date or an answer
// outside the calendar's years is refused (QuantLib's calendars have no
// years), a schedule never lists a day twice.
//
// Joint calendars: Calendar::named and Calendar::shipped take calendars
// joined by '+' ("nyse+uk", "us+./office.toml"), and joined() joins
// calendars already made (with an ad hoc weekend or extra days off, or
// read from text).  A joint calendar's listings (holiday_listing, days_off)
// name each holiday with the calendars it comes from: "Christmas Day
// (nyse, uk)".
//
// Every function is safe from many threads at once.  A single date is
// answered from the calendar's day count; the span forms and schedule()
// build, once per calendar (shared by its copies), the whole index and
// tables over the years 1950-2149 (about 2 ms, under 500 KB), and then
// answer a date in about a nanosecond and a forty-year quarterly schedule
// in about a microsecond.  Faults throw daycount::Error with daycalc's
// message; the span forms at the first faulty element, with its place in
// Error::index() (elements before it answered, the rest of `out` as it was).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "daycount/calendar.h"
#include "daycount/day_numbers.h"
#include "daycount/error.h"
#include "daycount/export.h"

namespace daycount {
inline namespace v2 {

// ---------------------------------------------------------------- conventions

// How a date that falls on a day off moves to a working day (ISDA's and
// QuantLib's meanings).
enum class Convention : std::uint8_t {
    FOLLOWING,                      // the first working day on or after it
    MODIFIED_FOLLOWING,             // following, unless that leaves the month: then preceding
    PRECEDING,                      // the last working day on or before it
    MODIFIED_PRECEDING,             // preceding, unless that leaves the month: then following
    NEAREST,                        // the nearer working day; the later one on a tie (QuantLib's Nearest)
    UNADJUSTED,                     // the date itself
    HALF_MONTH_MODIFIED_FOLLOWING,  // modified following, and preceding where following crosses the 15th
};

// The convention `name` names: "following", "modified-following", ... in
// any letter case, with '_' or nothing for '-' ("ModifiedFollowing").
// Throws Error "FIELD 'NAME': no such convention; the conventions are ...".
DAYCOUNT_API Convention convention_named(std::string_view name, std::string_view field = "convention");
// Its name as convention_named takes it: "modified-following".
DAYCOUNT_API std::string convention_name(Convention convention);
// Every convention's name, in the order above.
DAYCOUNT_API std::vector<std::string> convention_names();
// Its rule in one sentence, as the help texts give it: "The first working
// day on or after the date."
DAYCOUNT_API std::string convention_rule(Convention convention);

// ---------------------------------------------------------------- periods

enum class TimeUnit : std::uint8_t { DAYS, WEEKS, MONTHS, YEARS };

// A period of calendar time: 10d, 2w, 3m, 1y; a negative count goes back.
struct Period {
    std::int32_t count = 0;
    TimeUnit unit = TimeUnit::DAYS;

    friend bool operator==(const Period&, const Period&) = default;
};

// The period `text` writes: an optional sign, digits and a unit letter d,
// w, m or y in either case ("3m", "-2w").  Throws Error "FIELD 'TEXT': ...".
DAYCOUNT_API Period period_named(std::string_view text, std::string_view field = "period");
// "3m", "-2w", "1y", "10d".
DAYCOUNT_API std::string period_text(Period period);

// ---------------------------------------------------------------- one date

// `day` moved by `convention`.  Throws Error for a day, or an answer,
// outside the calendar's years.
DAYCOUNT_API std::chrono::sys_days adjust(const Calendar& cal, std::chrono::sys_days day,
                                          Convention convention = Convention::FOLLOWING);

// `day` plus `period`, then moved by `convention`: days and weeks are that
// many calendar days; months and years land on the same day of the month,
// or the last day of a shorter one (January 31 plus 1m: February 28 or 29).
// With `end_of_month`, for months and years, a day on or after the last
// working day of its month gives the last working day of the month reached,
// whatever the convention.  A count of 0 gives the day moved by the
// convention.  Throws Error as adjust does.
DAYCOUNT_API std::chrono::sys_days add_period(const Calendar& cal, std::chrono::sys_days day, Period period,
                                              Convention convention = Convention::FOLLOWING, bool end_of_month = false);

// Whether `day` lies on or after the last working day of its month
// (QuantLib's isEndOfMonth: a Saturday the 31st does).
DAYCOUNT_API bool is_end_of_month(const Calendar& cal, std::chrono::sys_days day);
// The last working day on or before the last day of `day`'s month.
DAYCOUNT_API std::chrono::sys_days last_working_day_of_month(const Calendar& cal, std::chrono::sys_days day);

// ---------------------------------------------------------------- many dates

// out[i] = adjust(cal, days[i], convention); `out` as long as `days`.
DAYCOUNT_API void adjust(const Calendar& cal, std::span<const std::chrono::sys_days> days, Convention convention,
                         std::span<std::chrono::sys_days> out);
// out[i] = add_period(cal, days[i], period, convention, end_of_month).
DAYCOUNT_API void add_period(const Calendar& cal, std::span<const std::chrono::sys_days> days, Period period,
                             Convention convention, bool end_of_month, std::span<std::chrono::sys_days> out);
// out[i] = add_period(cal, days[i], {counts[i], unit}, convention, end_of_month).
DAYCOUNT_API void add_period(const Calendar& cal, std::span<const std::chrono::sys_days> days,
                             std::span<const std::int32_t> counts, TimeUnit unit, Convention convention,
                             bool end_of_month, std::span<std::chrono::sys_days> out);

// The same over day numbers (day_numbers.h), without a throw: strided
// columns (a stride of 0 broadcasts one element), MISSING_DAY in gives
// MISSING_DAY out, and the first faulty element's index and message (the
// words the throwing forms use) come back as a SpanFault, the elements
// before it answered.  A count beyond the years in days (more than
// 999,999,999) counts as 999,999,999; a unit that is no TimeUnit is a
// fault of its element.
//
//   const daycount::DayNumber days[] = {19388, daycount::MISSING_DAY};  // 2023-01-31, NaT
//   const std::int64_t one = 1;
//   const daycount::TimeUnit month = daycount::TimeUnit::MONTHS;
//   daycount::DayNumber out[2];
//   try_add_period(nyse, 2, {days}, {&one, 0}, {&month, 0}, daycount::Convention::FOLLOWING, false, {out});
//       // no fault; out: 19416 (2023-02-28), MISSING_DAY
DAYCOUNT_API SpanFault try_adjust(const Calendar& cal, std::size_t size, Strided<const DayNumber> days,
                                  Convention convention, Strided<DayNumber> out);
DAYCOUNT_API SpanFault try_add_period(const Calendar& cal, std::size_t size, Strided<const DayNumber> days,
                                      Strided<const std::int64_t> counts, Strided<const TimeUnit> units,
                                      Convention convention, bool end_of_month, Strided<DayNumber> out);

// ---------------------------------------------------------------- schedules

enum class Direction : std::uint8_t {
    FORWARD,   // stepping from `from`: a stub, if any, at the end
    BACKWARD,  // stepping back from `to`: a stub, if any, at the front
};

struct ScheduleRequest {
    std::chrono::sys_days from{};
    std::chrono::sys_days to{};
    Period every{3, TimeUnit::MONTHS};  // the step: a positive count
    Direction direction = Direction::FORWARD;
    std::optional<std::chrono::sys_days> first{};         // the first date after `from`: an irregular first period
    std::optional<std::chrono::sys_days> next_to_last{};  // the last date before `to`: an irregular last period
    Convention convention = Convention::FOLLOWING;        // for every date but `to`
    std::optional<Convention> end_convention{};           // for `to`; `convention` when not set
    bool end_of_month = false;                            // months and years: steps from a month's end stay on ends
};

// What the period that ends on a date of a schedule is.
enum class PeriodKind : std::uint8_t {
    START,    // the first date: no period ends on it
    REGULAR,  // one step long (unadjusted)
    STUB,     // shorter or longer
};

struct ScheduleDate {
    std::chrono::sys_days date;        // adjusted
    std::chrono::sys_days unadjusted;  // before adjustment
    PeriodKind kind;

    friend bool operator==(const ScheduleDate&, const ScheduleDate&) = default;
};

// The dates of the schedule `request` asks for, from `from`'s to `to`'s,
// as QuantLib's Schedule makes them (DateGeneration Forward or Backward),
// its surprises included (daycalc(1) lists them), but that no date is
// listed twice.  Throws Error naming the field at fault: "first
// '2023-01-01': must lie after FROM (2023-03-15) and before TO
// (2024-03-31)", "every '0m': not a step forward ...".
DAYCOUNT_API std::vector<ScheduleDate> schedule(const Calendar& cal, const ScheduleRequest& request);

// ---------------------------------------------------------------- joint calendars

// The calendars joined: open only where each of them is (QuantLib's
// JointCalendar with JoinHolidays).  Each keeps its own weekend for its
// holidays, its own substitute days, its own years for its rules; the
// joint calendar's years are those they all cover.  A calendar that adds
// nothing goes (x with x, or with none, is x); one left is that calendar.
// The result's definition() names its source ("nyse+uk") when each
// calendar is a plain named one, else none, like from_toml's: it travels as
// its toml().  Throws Error for no calendar, for calendars without a year in
// common, and for weekends that leave no day open.
DAYCOUNT_API Calendar joined(std::span<const Calendar> calendars);
DAYCOUNT_API Calendar joined(const Calendar& a, const Calendar& b);

}  // namespace v2
}  // namespace daycount

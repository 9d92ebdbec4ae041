// schedule.h - the dates of a schedule of payments: a regular step from one
// date to another, with stubs and the end-of-month rule, adjusted to the
// calendar's working days.
//
//   from 2023-03-15 to 2024-03-31 every 3m, forward, modified-following (nyse):
//     2023-03-15 2023-06-15 2023-09-15 2023-12-15 2024-03-15 2024-03-28
//     (the last period a stub of half a month: TO, March 31, is a Sunday
//     and the 29th Good Friday)
//   the same backward: 2023-03-15 2023-03-31 2023-06-30 2023-09-29 2023-12-29 2024-03-28
//     (steps back from TO: a short stub at the front)
//
// A schedule is made in two passes: its dates unadjusted, stepping from one
// end, then each adjusted to a working day.  Both passes are QuantLib's
// Schedule (1.29, DateGeneration Forward and Backward), the reference users
// compare with, including what surprises in it:
//
// Generation (unadjusted):
//   - Forward: FROM, then --first when given, then FROM (or --first) plus 1,
//     2, 3... steps (each counted from it, never from the date before, so
//     that a January 31 start gives February 28 and then March 31) up to
//     TO (or --next-to-last, which is then listed), then TO.  Backward: the
//     same from TO down to FROM, and --next-to-last and --first swap roles.
//   - A step's date is listed only when it adjusts to another day than the
//     date listed before it (with the convention); TO (forward) is listed
//     when it adjusts, with the end convention, to another day than the last
//     date listed, and FROM (backward) likewise with the convention.
//   - End of month (months and years only): a step from a date that is the
//     last day of its month lands on the last day of its month.
//   - Regular: a period of whole steps; the period to --first (forward) is
//     regular when --first is exactly one step after FROM, and the period
//     from --next-to-last (backward) likewise; every other stub is not.
// Adjustment:
//   - Without the end-of-month rule, or when the date the steps are counted
//     from (FROM or --first forward, TO or --next-to-last backward) is not on
//     or after its month's last working day: FROM and every inner date move
//     by the convention, TO by the end convention.
//   - With it: every inner date moves to the last working day of its month
//     (with the convention unadjusted: to the last day of its month).  FROM
//     and TO then move to the last working day of their months as well, both
//     of them, unless the end convention is unadjusted: then, forward, FROM
//     moves to the last day of its month and TO stays; backward, TO moves to
//     the last day of its month and FROM stays.  So with the end-of-month
//     rule and an end convention other than unadjusted, a FROM that is not
//     the end of its month moves to its month's last working day, and
//     forward a TO in the middle of a month moves to its end.  (When FROM
//     and TO would end on one day, both stay.)
//   - Last: when the date before TO now lies on or after TO, it goes and TO
//     stays (its period regular only when they were the same day); when the
//     date after FROM lies on or before FROM, it goes and FROM stays
//     (likewise).
// And one rule of ours: no date is listed twice.  Where the adjusted dates
// still hold one day twice (or out of order), the later of the two goes
// (the earlier when the later is TO), with the period that ended on it.
//
// Owns no state.  Bad requests are answered with a fault naming the field
// (ScheduleField) and its value, never an exception.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conventions.h"
#include "market_calendar.h"
#include "periods.h"

namespace daycount::markets {

enum class Direction : std::uint8_t {
    FORWARD,   // from FROM: a stub, if any, at the end
    BACKWARD,  // from TO: a stub, if any, at the front
};

struct ScheduleRequest {
    Days from = 0;
    Days to = 0;
    Period every{3, TimeUnit::MONTHS};  // the step; a positive count
    Direction direction = Direction::FORWARD;
    std::optional<Days> first{};                 // the first date after FROM: an irregular first period
    std::optional<Days> next_to_last{};          // the last date before TO: an irregular last period
    Convention convention = DEFAULT_CONVENTION;  // for every date but TO
    std::optional<Convention> end_convention{};  // for TO; the convention when not set
    bool end_of_month = false;                   // months and years only; ignored for days and weeks
};

// What the period that ends on a date is.
enum class PeriodKind : std::uint8_t {
    START,    // the schedule's first date: no period ends on it
    REGULAR,  // one step long (unadjusted)
    STUB,     // shorter or longer than a step: at FROM, TO, --first or --next-to-last
};

struct ScheduleDate {
    Days date;        // the adjusted date
    Days unadjusted;  // the date before adjustment (with the end-of-month rule: the last day of its month)
    PeriodKind kind;

    friend bool operator==(const ScheduleDate&, const ScheduleDate&) = default;
};

// The field of a request a fault lies in.
enum class ScheduleField : std::uint8_t { FROM, TO, EVERY, FIRST, NEXT_TO_LAST };

// The field's name in messages: "from", "to", "every", "first",
// "next-to-last" (daycalc's options are these with "--" in front).
std::string_view schedule_field_name(ScheduleField field);

enum class ScheduleStatus : std::uint8_t {
    OK,
    BAD_REQUEST,     // a step that is not positive, dates out of order, a schedule of a single date
    START_OUTSIDE,   // FROM, TO, --first or --next-to-last outside the calendar's years
    RESULT_OUTSIDE,  // a date of the schedule moved outside them
};

struct ScheduleFault {
    ScheduleField field = ScheduleField::FROM;
    std::string value;   // the field's value as the user wrote it: "2023-03-15", "0m"
    std::string reason;  // what is wrong, without the value: "must lie after FROM (2023-03-15) ..."
};

// The answer: OK and the dates, or the status and the fault (dates empty).
struct ScheduleResult {
    ScheduleStatus status = ScheduleStatus::OK;
    std::vector<ScheduleDate> dates;
    ScheduleFault fault;
};

// The schedule `request` asks for over `cal`.  Checks, in this order, each
// a BAD_REQUEST or START_OUTSIDE naming its field:
//   - every: a count of at least 1;
//   - from, to, first, next-to-last: inside the calendar's years;
//   - to: after FROM;
//   - first: after FROM and before TO;
//   - next-to-last: after FROM, after --first, and before TO;
//   - to: the schedule has two dates at least (FROM and TO do not fall on
//     one working day once adjusted).
ScheduleResult make_schedule(MarketCalendar& cal, const ScheduleRequest& request);

// The same into `out` (its capacity kept for the next one, for batches);
// the status, with the fault filled in when it is not OK.
ScheduleStatus make_schedule(MarketCalendar& cal, const ScheduleRequest& request, std::vector<ScheduleDate>& out,
                             ScheduleFault& fault);

}  // namespace daycount::markets

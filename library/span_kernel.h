// span_kernel.h - the loop of every count over many dates, and the counts
// of one element that it runs: the library's own header (no installed
// header includes it), for calendar.cpp and for the counts that come (a
// convention's adjustment, periods added, working time), each with its own
// element function over the same loop.
//
// A count over many dates is run_span(state, size, element): `element(index,
// i, fault)` answers element i on the calendar's count (WorkdayIndex&,
// reading its inputs first, then writing its answer) and returns true, or
// fills `fault` and returns false; the loop stops at the first false and
// answers that element's place and message (SpanFault), else no fault.  It
// builds the whole index first for BATCH_BUILDS_INDEX elements or more, and
// runs without the lock once the index is built (with_index, state.h).
// The throwing forms throw Error(fault.message, fault.index) on top of it;
// the forms that do not throw return it.
//
// An element function is a few lines over the counts below, which check the
// dates given and the result and say what is wrong as an ElementFault: a
// date outside the years, a result outside them, a missing date, or a
// fault of its own (KIND OTHER, for the rules of another count, with a
// function that words it from the fault's fields).  The record is a few
// numbers, made for nothing per element; its message is made once, for
// the element that stops the loop (fault_message, messages.cpp).  A new
// count over many dates, say an adjusted date:
//
//   std::string adjusted_outside(const CalendarRules& cal, const ElementFault& f) {
//       return "the adjusted date of " + calendars::date_text(f.day) + " lies " + engine::outside_years(cal);
//   }
//
//   SpanFault Calendar::try_adjust(std::size_t size, Strided<const DayNumber> days, Convention c,
//                                  Strided<DayNumber> out) const {
//       return detail::run_span(*state_, size, [&](WorkdayIndex& index, std::size_t i, ElementFault& f) {
//           const DayNumber d = days[i];
//           if (d == MISSING_DAY) return out[i] = MISSING_DAY, true;
//           if (!inside(index, d)) return f.outside("DATE", d);
//           const DayResult r = ...the count of d on index...;
//           if (r.status != CountStatus::OK) return f.other(adjusted_outside, "DATE", d);
//           out[i] = r.day;
//           return true;
//       });
//   }
//
// Columns are Strided (day_numbers.h): a stride of 0 broadcasts one
// element.  Day numbers are int64; MISSING_DAY passes through where a
// count gives a date for a date (add), and is a fault (KIND MISSING) where
// it gives something else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "daycount/day_numbers.h"
#include "state.h"

namespace daycount {
inline namespace v2 {
namespace detail {

using workdays::CountStatus;
using workdays::DayResult;

// What is wrong with one element, as little as says it: a record of
// numbers that is neither set up nor dropped (each setter fills what its
// kind reads); the message is made from it once (fault_message).
struct ElementFault {
    enum class Kind : std::uint8_t {
        OUTSIDE,         // FIELD 'DATE': outside the years of calendar ...
        RESULT_OUTSIDE,  // the result of DATE N lies outside the years ...
        MISSING,         // FIELD is NaT (not a time)
        OTHER,           // words(cal, fault): another count's own
    };
    Kind kind;
    const char* field;  // OUTSIDE, MISSING: "DATE", "DATE1", "DATE2", ... (a literal); OTHER: as it likes
    std::int64_t day;   // OUTSIDE: the date; RESULT_OUTSIDE: the start; OTHER: as it likes
    std::int64_t n;     // RESULT_OUTSIDE: the count; OTHER: as it likes
    std::string (*words)(const CalendarRules& cal, const ElementFault& fault);  // OTHER

    // Each says what is wrong and answers false, for `return f.outside(...)`.
    bool outside(const char* what, std::int64_t date) {
        kind = Kind::OUTSIDE, field = what, day = date;
        return false;
    }
    bool result_outside(std::int64_t start, std::int64_t count) {
        kind = Kind::RESULT_OUTSIDE, day = start, n = count;
        return false;
    }
    bool missing(const char* what) {
        kind = Kind::MISSING, field = what;
        return false;
    }
    bool other(std::string (*how)(const CalendarRules&, const ElementFault&), const char* what = "",
               std::int64_t date = 0, std::int64_t count = 0) {
        kind = Kind::OTHER, words = how, field = what, day = date, n = count;
        return false;
    }
};
static_assert(std::is_trivial_v<ElementFault>);

// The message of a fault (messages.cpp).
std::string fault_message(const CalendarRules& cal, const ElementFault& fault);

// Runs element(index, i, fault) for i = 0, 1, ... size - 1 on the state's
// count, up to the first that returns false.
template <class Element>
SpanFault run_span(const CalendarState& state, std::size_t size, Element&& element) {
    ElementFault fault;  // set by the element that fails
    std::size_t at = Error::NO_INDEX;
    with_index(
        state,
        [&](WorkdayIndex& index) {
            for (std::size_t i = 0; i < size; ++i) {
                if (!element(index, i, fault)) [[unlikely]] {
                    at = i;
                    break;
                }
            }
            return 0;
        },
        size);
    if (at == Error::NO_INDEX) return {};
    return {at, fault_message(state.calendar, fault)};  // fault: set by element `at`
}

// The same over one element, for the single forms: the fault's message
// when it is faulty.
template <class Element>
bool run_one(const CalendarState& state, ElementFault& fault, Element&& element) {
    return with_index(state, [&](WorkdayIndex& index) { return element(index, fault); });
}

// ---------------------------------------------------------------- the counts of one element
//
// Each checks its dates (MARKED: MISSING_DAY is a missing date, else a day
// like any other, outside the years), counts, and writes the answer to
// `out` last.

template <bool MARKED>
[[gnu::always_inline]] inline bool refuse(ElementFault& f, const char* field, std::int64_t day) {
    if (MARKED && day == MISSING_DAY) return f.missing(field);
    return f.outside(field, day);
}

// n working days from `start` (Calendar::add).
template <bool MARKED>
[[gnu::always_inline]] inline bool count_add(WorkdayIndex& index, std::int64_t start, std::int64_t n, std::int64_t& out,
                                             ElementFault& f) {
    if (!inside(index, start)) [[unlikely]]
        return refuse<MARKED>(f, "DATE", start);
    const DayResult r = workdays::add_working_days(index, static_cast<Days>(start), n);
    if (r.status != CountStatus::OK) [[unlikely]]
        return f.result_outside(start, n);
    out = r.day;
    return true;
}

// n calendar days from `start`, landing as `land` says (Calendar::add_calendar_days).
template <bool MARKED>
[[gnu::always_inline]] inline bool count_add_calendar_days(WorkdayIndex& index, std::int64_t start, std::int64_t n,
                                                           workdays::Land land, std::int64_t& out, ElementFault& f) {
    if (!inside(index, start)) [[unlikely]]
        return refuse<MARKED>(f, "DATE", start);
    const DayResult r = workdays::add_calendar_days(index, static_cast<Days>(start), n, land);
    if (r.status != CountStatus::OK) [[unlikely]]
        return f.result_outside(start, n);
    out = r.day;
    return true;
}

// The working days after `from` up to `to` (Calendar::between), or with
// both ends counted (between_inclusive, INCLUSIVE).
template <bool MARKED, bool INCLUSIVE>
[[gnu::always_inline]] inline bool count_between(WorkdayIndex& index, std::int64_t from, std::int64_t to,
                                                 std::int64_t& out, ElementFault& f) {
    if (!inside(index, from)) [[unlikely]]
        return refuse<MARKED>(f, "DATE1", from);
    if (!inside(index, to)) [[unlikely]]
        return refuse<MARKED>(f, "DATE2", to);
    const Days a = static_cast<Days>(from), b = static_cast<Days>(to);
    out = INCLUSIVE ? workdays::working_days_inclusive(index, a, b).count
                    : workdays::working_days_between(index, a, b).count;
    return true;
}

// Whether `day` is a working day (Calendar::is_working_day).
template <bool MARKED>
[[gnu::always_inline]] inline bool count_is_working_day(WorkdayIndex& index, std::int64_t day, bool& out,
                                                        ElementFault& f) {
    if (!inside(index, day)) [[unlikely]]
        return refuse<MARKED>(f, "DATE", day);
    out = workdays::check_day(index, static_cast<Days>(day)).kind == workdays::DayKind::WORKING;
    return true;
}

}  // namespace detail
}  // namespace v2
}  // namespace daycount

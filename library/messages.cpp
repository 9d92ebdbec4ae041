// messages.cpp - the words of every fault of a count, in one place: the
// library's errors, daycalc's messages and the Python module's are made
// here (state.h over the engine's calendar, daycount_internal.h over a
// Calendar for the clients).
#include <string>

#include "daycount_internal.h"
#include "market_state.h"
#include "span_kernel.h"

namespace daycount {
inline namespace v2 {

using calendars::date_text;
using calendars::field_error;

namespace detail {

std::string outside_message(const CalendarRules& cal, std::string_view field, std::int64_t day) {
    return field_error(field, date_text(day), engine::outside_years(cal));
}

std::string result_outside_message(const CalendarRules& cal, std::int64_t start, std::int64_t n) {
    return result_outside(cal, start, std::to_string(n));
}

// "the result of DATE WHAT lies outside the years ...": every count's
// answer beyond the years, WHAT the count ("3", "3m", "(following)").
std::string result_outside(const CalendarRules& cal, std::int64_t start, std::string_view what) {
    std::string text = "the result of " + date_text(start) + " ";
    text += what;
    return text + " lies " + engine::outside_years(cal);
}

std::string adjust_outside_message(const CalendarRules& cal, std::int64_t day, markets::Convention convention) {
    return result_outside(cal, day, "(" + std::string(markets::convention_name(convention)) + ")");
}

std::string period_outside_message(const CalendarRules& cal, std::int64_t day, markets::Period period) {
    return result_outside(cal, day, markets::period_text(period));
}

std::string schedule_fault_message(const markets::ScheduleFault& fault, const internal::ScheduleFieldNames& names) {
    std::string_view field;
    switch (fault.field) {
        case markets::ScheduleField::FROM: field = names.from; break;
        case markets::ScheduleField::TO: field = names.to; break;
        case markets::ScheduleField::EVERY: field = names.every; break;
        case markets::ScheduleField::FIRST: field = names.first; break;
        case markets::ScheduleField::NEXT_TO_LAST: field = names.next_to_last; break;
    }
    return field_error(field, fault.value, fault.reason);
}

std::string fault_message(const CalendarRules& cal, const ElementFault& fault) {
    switch (fault.kind) {
        case ElementFault::Kind::OUTSIDE: return outside_message(cal, fault.field, fault.day);
        case ElementFault::Kind::RESULT_OUTSIDE: return result_outside_message(cal, fault.day, fault.n);
        case ElementFault::Kind::MISSING: return internal::missing_message(fault.field);
        case ElementFault::Kind::OTHER: break;
    }
    return fault.words ? fault.words(cal, fault) : std::string();
}

}  // namespace detail

namespace internal {

using detail::state_of;

std::string outside_years(const Calendar& cal) { return engine::outside_years(state_of(cal).calendar); }

std::string outside_message(const Calendar& cal, std::string_view field, std::string_view value) {
    return field_error(field, value, outside_years(cal));
}

std::string result_outside_message(const Calendar& cal, std::int64_t start, std::int64_t n) {
    return detail::result_outside_message(state_of(cal).calendar, start, n);
}

std::string result_outside_message(const Calendar& cal, std::int64_t start, std::string_view what) {
    return detail::result_outside(state_of(cal).calendar, start, what);
}

std::string missing_message(std::string_view field) { return std::string(field) + " is NaT (not a time)"; }

std::string before_message(std::string_view field, std::string_view value, std::string_view other_field,
                           std::string_view other_value) {
    std::string reason = "before ";
    reason += other_field;
    reason += ' ';
    reason += other_value;
    return field_error(field, value, reason);
}

}  // namespace internal
}  // namespace v2
}  // namespace daycount

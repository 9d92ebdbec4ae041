// market_state.h - what stands behind the market dates of a calendar
// (daycount/markets.h): the market calendar (markets/market_calendar.h)
// over the calendar's day count, with its tables, and the words of its
// faults (messages.cpp, with every count's).  The library's own header:
// its clients reach these through markets.h and daycount_internal.h.
//
// The tables are made once per calendar state, by the first call that
// asks for them (the whole index is built first), and are only read
// afterwards: threads may share them.
#pragma once

#include <string>
#include <string_view>

#include "conventions.h"
#include "daycount_internal.h"
#include "market_calendar.h"
#include "periods.h"
#include "schedule.h"
#include "state.h"

// (In the public headers' namespace, as state.h's.)
namespace daycount {
inline namespace v2 {
namespace detail {

// The state's market calendar with its tables over the years 1950-2149,
// made on first use.
markets::MarketCalendar& market_tables(const CalendarState& state);

// The same once it is made, else null (a single question then answers
// from the count, without making it).
markets::MarketCalendar* market_tables_made(const CalendarState& state);

// "the result of DATE (CONVENTION) lies outside the years of calendar
// 'NAME' (FIRST-LAST)": an adjusted date outside the years.
std::string adjust_outside_message(const CalendarRules& cal, std::int64_t day, markets::Convention convention);
// "the result of DATE PERIOD lies outside ...".
std::string period_outside_message(const CalendarRules& cal, std::int64_t day, markets::Period period);

// "FIELD 'VALUE': reason" for a schedule's fault.
std::string schedule_fault_message(const markets::ScheduleFault& fault, const internal::ScheduleFieldNames& names);

}  // namespace detail
}  // namespace v2
}  // namespace daycount

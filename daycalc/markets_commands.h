// markets_commands.h - daycalc's market dates (the library's, markets.h,
// through daycount_internal.h): add with a period (3m) or a convention,
// adjust, and schedule.
//
// add and adjust answer through the one question path of queries.h (a
// single answer, batch lines, CSV rows): Query::market, when set, takes the
// questions market_question says are its own; the fast path of batches has
// loops of its own for them (market_batch.h).
//
// Owns no state; run_schedule writes to the program's output (output.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "holiday_format.h"
#include "queries.h"

namespace daycount::daycalc {

// What add and adjust answer market dates with.
struct MarketQuery {
    std::optional<Convention> convention;  // --convention
    bool end_of_month = false;             // --end-of-month
};

// Whether an N of add is meant as a period: a count and a letter (3m,
// -2w; 3x, whose unit internal::parse_period refuses).
bool period_operand(std::string_view n);

// Whether `text` is an N of add (a count of working days or calendar days,
// or a period); false with the message "FIELD 'TEXT': reason".
bool count_or_period(std::string_view field, std::string_view text, std::string& error);

// Whether the answer to operands (DATE, b) is market_answer's: adjust's
// always; add's for a period N, and with --convention for a calendar-day
// count and for a count of 0 (DATE moved by the convention).
bool market_question(const Query& q, std::string_view b);

// Answers it as queries.h's answer() does: the date appended to `out`, or
// false with the message in `error`.
bool market_answer(const Query& q, std::string_view a, std::string_view b, std::string& out, std::string& error);

// A schedule's dates as `daycalc schedule` writes them: TEXT one date a
// line; CSV "date,unadjusted" rows; JSON one object a line with "date",
// "unadjusted" and "period" ("start", "regular" or "stub").
void format_schedule(const std::vector<ScheduleDate>& dates, HolidayFormat format, std::string& out);

// `daycalc schedule FROM TO --every PERIOD ...` on the query's calendar,
// both operands and --every given; the exit status: 0, or 2 for operands
// or options that cannot be answered.
int run_schedule(const Query& q, const CommandLine& line);

}  // namespace daycount::daycalc

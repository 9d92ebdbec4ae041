// program.h - the daycalc program: its command line read, the calendar
// found, and the command run.
//
// Commands: add, between, days, check, holidays, calendars, hours (see daycalc(1)).
// The calendar is the one --cal names, else DAYCALC_CAL's, else us.  An
// operand `-` reads sets of operands from standard input, one a line, and
// answers each with one output line; --csv reads a CSV file there and writes
// it back with a result column.
//
// Exit statuses: 0 success (check: a working day), 1 check: a day off, or a
// batch with lines that could not be answered; 2 a usage error, an input
// that cannot be answered, or a failed write.
//
// Program-wide state: the output (output.h); for `today`, the local date
// read at its first use in a run; for a message of a day outside the
// default calendar, the calendars that could be named instead, read at its
// first use (program_reset forgets both).
#pragma once

#include "daycount_internal.h"

namespace daycount::daycalc {

using engine::Days;

// The whole program: parses argv and runs the command; the exit status.
// Reads standard input from fd `in`.
int run_daycalc(int argc, const char* const* argv, int in = 0);

// The user's local date, read once a run.
Days local_today();

// Forget the local date read for `today` and the calendars read for messages.
void program_reset();

}  // namespace daycount::daycalc

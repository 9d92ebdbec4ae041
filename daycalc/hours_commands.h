// hours_commands.h - `daycalc hours`: working time on the calendar, from
// operands as text to the answers as text, one at a time, in batches and
// in CSV files (through the same input and output as the day commands:
// input.h, lines.h, output.h).
//
//   hours add T DURATION      the instant DURATION of working time from T
//   hours between T1 T2       the working time from T1 to T2 (H:MM, --seconds: seconds)
//   hours check T             open or closed (exit status 0 or 1, as check)
//   hours next-open T         T when it is open, else the next opening
//   hours next-close T        the end of the opening T lies in, else of the next
//   hours list FROM TO        each day's openings (text, csv or json)
//
// The hours are the calendar's own ([hours], zone and short days of its
// file) or --hours; the zone the calendar's, else --zone, else the local
// zone.  Time stamps are read and written as hours_text.h has them; a
// batch reads the zone's offsets from a table of them (zone_table.h).
//
// Owns no state; a run reads fd `in`, writes to the program's output and
// reports on standard error.
#pragma once

#include <string>

#include "command_line.h"
#include "daycount/calendar.h"

namespace daycount::daycalc {

// `daycalc hours ...` on `cal`; `outside_note` as Query's (the calendars
// that cover a year, for the default calendar), or none.  The exit status.
int run_hours(const CommandLine& line, const daycount::Calendar& cal, std::string (*outside_note)(int year), int in);

}  // namespace daycount::daycalc

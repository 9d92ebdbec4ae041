// commands.h - daycalc's commands: the command line, one-shot answers,
// batches of lines and CSV files.
//
// Commands: add, between, check, holidays, calendars (see daycalc(1)).  An
// operand `-` reads sets of operands from standard input, one a line, and
// answers each with one output line; --csv reads a CSV file there and writes
// it back with a result column.
//
// Exit statuses: 0 success (check: a working day), 1 check: a day off, or a
// batch with lines that could not be answered; 2 a usage error, an input
// that cannot be answered, or a failed write.
//
// State: the output (output.h) and, for `today`, the local date read once
// per run (commands_reset forgets it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "builtin_calendars.h"
#include "workdays.h"

enum class Command : std::uint8_t { ADD, BETWEEN, CHECK };

// What one set of operands is answered with.
struct Query {
    Command command = Command::ADD;
    bool calendar_days = false;  // add: count calendar days
    Land land = Land::ANY;       // add --calendar-days: where a day off lands
    const Calendar* calendar = nullptr;
    WorkdayIndex* index = nullptr;
};

// Answers operands a (DATE, DATE1) and b (N, DATE2; unused by check):
// appends the answer without a line end to `out` and answers true, or
// answers false with a message in `error`.  `day_off` tells a check answer
// of a day off.
bool answer(const Query& q, std::string_view a, std::string_view b, std::string& out, std::string& error,
            bool& day_off);

// The whole program: parses argv and runs the command; the exit status.
// Reads standard input from fd `in`.
int run_daycalc(int argc, const char* const* argv, int in = 0);

// Forget the local date read for `today`.
void commands_reset();

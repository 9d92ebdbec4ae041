// command_line.h - daycalc's command line read into plain values, with its
// help and version texts (CLI11, used in command_line.cpp alone).
//
// The command word comes first (before it stand only --help and --version);
// the command's options and operands follow in any order.  Reading checks
// what the command line alone can tell: known commands and options, each
// option given once (--holidays may be given again), the values of --land,
// --format and the periods, the options that go together, the number of
// operands at most.  Which operands a run needs, and what they mean, the
// commands check once the calendar is found.  Every fault is told in
// daycalc's own words, naming the option or the argument.
//
// Owns no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "holiday_format.h"
#include "spans.h"

namespace daycount::daycalc {

enum class Command : std::uint8_t { ADD, ADJUST, BETWEEN, DAYS, CHECK, HOLIDAYS, SCHEDULE, CALENDARS, HOURS };

// The command's word: "add", "adjust", "between", "days", "check", "holidays",
// "schedule", "calendars", "hours".
const char* command_name(Command command);

// A command line as the commands take it.
struct CommandLine {
    Command command = Command::ADD;
    std::optional<std::string> cal;       // --cal NAME
    std::optional<std::string> weekend;   // --weekend DAYS
    std::vector<std::string> holidays;    // --holidays FILE, each one given, in order
    int operands = 0;                     // how many were given [0:2]: a, then b
    std::string a;                        // DATE, DATE1, FROM or YEAR
    std::string b;                        // N, DATE2, TO or LAST_YEAR
    bool calendar_days = false;           // add --calendar-days
    Land land = Land::ANY;                // add --land
    bool inclusive = false;               // between --inclusive
    std::optional<Period> per;            // between --per
    DayList days;                         // days --off, --first-per, --last-per, --format
    std::optional<HolidayFormat> format;  // holidays, between --per, days: --format
    std::optional<std::string> csv;       // --csv [FILE]: the file, or "" or "-" for standard input
    std::optional<char> delimiter;        // --delimiter: ',', ';', '|' or a tab
    std::optional<std::string> count;     // add --count N
    std::string date_column;              // "" when not given
    std::string count_column;             // add
    std::string end_column;               // between
    std::optional<std::string>
        result_column;                // --result-column NAME: the result column's header ("result" when not given)
    std::optional<std::string> show;  // calendars --show NAME
    // The market dates (daycount/markets.h): add, adjust, schedule.
    std::optional<Convention> convention;      // --convention NAME
    bool end_of_month = false;                 // add, schedule --end-of-month
    std::optional<daycount::Period> every;     // schedule --every PERIOD: a positive count
    bool backward = false;                     // schedule --backward
    std::optional<std::string> first;          // schedule --first DATE
    std::optional<std::string> next_to_last;   // schedule --next-to-last DATE
    std::optional<Convention> end_convention;  // schedule --end-convention NAME
    // hours: the question (its word, QUESTION) before the operands a and b;
    // its own options.
    std::string question;
    std::optional<std::string> hours;  // --hours OPENINGS
    std::optional<std::string> zone;   // --zone NAME
    bool seconds = false;              // --seconds
};

enum class LineRead : std::uint8_t {
    RUN,      // `line` holds the command to run
    PRINT,    // `text` is the help or the version asked for, for standard output
    REFUSED,  // `text` is what is wrong, for standard error (without "daycalc: ")
};

struct ParsedLine {
    LineRead read = LineRead::RUN;
    std::string text;
    CommandLine line;
};

// argv[0..argc) read.
ParsedLine read_command_line(int argc, const char* const* argv);

// `message` with the help to see: "MESSAGE (see: daycalc COMMAND --help)";
// the program's own help for an empty `command`.
std::string usage_message(std::string_view message, std::string_view command);

}  // namespace daycount::daycalc

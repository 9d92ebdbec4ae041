// queries.h - daycalc's questions of one calendar: the date N working (or
// calendar) days from a date, the working days between two dates, and what
// kind of day a date is, from operands as text to the answer as text.
//
// The counts are the library's (daycount::Calendar); the operands' text and
// the day arithmetic are the calendar layer's, through the library's door
// daycount_internal.h, the one way daycalc reaches below the library.
//
// Owns no state, and does no I/O: the day that `today` names comes from
// the query's `today` function, asked only when an operand is `today`,
// `tomorrow` or `yesterday`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "daycount_internal.h"

namespace daycount::daycalc {

// The operands' text and the day arithmetic (dates.h, civil.h).
using namespace calendars;

enum class Question : std::uint8_t { ADD, BETWEEN, CHECK, ADJUST };

struct MarketQuery;  // markets_commands.h

// What one set of operands is answered with.
struct Query {
    Question question = Question::ADD;
    bool calendar_days = false;  // add: count calendar days
    Land land = Land::ANY;       // add --calendar-days: where a day off lands
    bool inclusive = false;      // between: count DATE1 too
    // The calendar counted with.  Held by one thread: its counts run
    // without the lock once its whole index is built (a batch builds it).
    const Calendar* calendar = nullptr;
    Days (*today)() = nullptr;  // the day `today` names; needed once an operand is `today` (or a day from it)
    // What a message of a day outside the calendar adds for a day of year
    // `year` ("" for nothing), or none: for the calendar used by default.
    std::string (*outside_note)(int year) = nullptr;
    // add and adjust: conventions and periods (markets_commands.h); answer()
    // leaves to it what it answers.
    const MarketQuery* market = nullptr;
};

// The operands a question takes, as usage messages name them: "DATE N",
// "DATE1 DATE2", "DATE" (check, adjust).
const char* operand_names(Question question);

// How many operands it takes [1:2].
int operand_count(Question question);

// What q.outside_note adds to a message of a day of year `year` outside
// the calendar ("" for nothing).
std::string outside_note(const Query& q, int year);

// The day the operand `text` names, inside the calendar: false with the
// message "FIELD 'TEXT': reason" in `error`.
bool read_day(const Query& q, std::string_view field, std::string_view text, Days& out, std::string& error);

// Answers operands a (DATE, DATE1) and b (N, DATE2; unused by check):
// appends the answer without a line end to `out` and answers true, or
// answers false with a message in `error`.  `day_off` tells a check answer
// of a day off.
bool answer(const Query& q, std::string_view a, std::string_view b, std::string& out, std::string& error,
            bool& day_off);

}  // namespace daycount::daycalc

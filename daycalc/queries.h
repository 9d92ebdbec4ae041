// queries.h - daycalc's questions of one calendar: the date N working (or
// calendar) days from a date, the working days between two dates, and what
// kind of day a date is, from operands as text to the answer as text.
//
// Owns no state, and does no I/O: the day that `today` names comes from
// the query's `today` function, asked only when an operand is `today`,
// `tomorrow` or `yesterday`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "builtin_calendars.h"
#include "workdays.h"

enum class Question : std::uint8_t { ADD, BETWEEN, CHECK };

// What one set of operands is answered with.
struct Query {
    Question question = Question::ADD;
    bool calendar_days = false;  // add: count calendar days
    Land land = Land::ANY;       // add --calendar-days: where a day off lands
    const Calendar* calendar = nullptr;
    WorkdayIndex* index = nullptr;  // of *calendar
    Days (*today)() = nullptr;      // the day `today` names; needed once an operand is `today` (or a day from it)
};

// The operands a question takes, as usage messages name them: "DATE N",
// "DATE1 DATE2", "DATE".
const char* operand_names(Question question);

// How many operands it takes [1:2].
int operand_count(Question question);

// "outside the years of calendar 'NAME' (FIRST-LAST)", the reason for a
// date or a year that the calendar does not cover.
std::string outside_calendar(const Calendar& cal);

// Answers operands a (DATE, DATE1) and b (N, DATE2; unused by check):
// appends the answer without a line end to `out` and answers true, or
// answers false with a message in `error`.  `day_off` tells a check answer
// of a day off.
bool answer(const Query& q, std::string_view a, std::string_view b, std::string& out, std::string& error,
            bool& day_off);

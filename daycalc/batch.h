// batch.h - many queries from one input: batch lines (an operand `-`) and
// CSV files (--csv), each fed by the one input reader (input.h).
//
// A batch answers each line with one output line, an empty one for a line
// that cannot be answered; a CSV run writes every record back byte for byte
// with the answer appended as a field.  A line or row that cannot be
// answered gets a message "line N: what is wrong" and the run goes on.  A
// line that is empty or blank gets an empty output line and no message; in
// CSV, an empty or blank line is written back as it stands, unanswered.  A
// UTF-8 byte order mark at the start of the input is skipped.
//
// Exit statuses: 0 all answered, 1 some could not be, 2 an input that
// cannot be read, a CSV header without the columns, or a failed write.
//
// The answers of a line, a header and a row are pure; the drivers read fd
// `in`, write to the program's output (output.h) and report on standard
// error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lines.h"
#include "queries.h"

namespace daycount::daycalc {

// Answers one batch line: its answer (or nothing) and a LF appended to
// `out`; false with the message in `error` when it cannot be answered.
// `count`, when given, is the N of add for every line (add - N): a line
// holds the date alone.
bool answer_line(const Query& q, std::string_view line, std::string& out, std::string& error,
                 std::optional<std::string_view> count = std::nullopt);

// The columns of a CSV run, as given on the command line.
struct CsvColumns {
    std::string date;                  // --date-column
    std::string other;                 // --count-column (add) or --end-column (between); unused by check, or with count
    std::string result = "result";     // --result-column: the header of the column appended
    std::optional<std::string> count;  // add --count N: the N of every row, instead of a column
    char delimiter = ',';              // --delimiter, for reading and for the field appended
};

// Where a CSV run's operands stand in its rows: indexes from 0.
struct CsvFields {
    int date = 0;
    int other = -1;  // -1: none (check, or a count for every row)
    int need = 1;    // fields a row must have
};

// The fields the columns name in the header: a header name, the same
// without regard to letter case (when that fits one column only), or a
// number from 1.  False with a message naming the option when one has none.
bool csv_fields(const Query& q, const CsvColumns& columns, const std::vector<std::string_view>& header, CsvFields& out,
                std::string& error);

// The index of the column `wanted` names in `header` (a header name, the
// same without regard to letter case when that fits one column only, or a
// number from 1); -1 with a message naming `option` when there is none.
int find_column(const std::vector<std::string_view>& header, const std::string& option, const std::string& wanted,
                std::string& error);

// "line N: ERROR" on standard error.
void say_line_error(long line, const std::string& error);

// The message for a line longer than the limit, of which `start` is the start.
std::string too_long_error(std::string_view start);

// Answers one CSV row: the answer into `result`, or false with a message.
bool answer_row(const Query& q, const CsvColumns& columns, const CsvFields& fields, const CsvRecord& row,
                std::string& result, std::string& error);

// Answers input `in` line by line as it arrives; the exit status.  `count`
// as for answer_line.
int run_batch(const Query& q, int in, std::optional<std::string_view> count = std::nullopt);

// Answers a CSV file with a header from `in`, which a failed read's message
// calls `name`; the exit status.
int run_csv(const Query& q, const CsvColumns& columns, int in, std::string_view name = "standard input");

}  // namespace daycount::daycalc

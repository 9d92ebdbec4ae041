// batch.h - many queries from standard input: batch lines (an operand `-`)
// and CSV files (--csv), each fed by the one input reader (input.h).
//
// A batch answers each line with one output line, an empty one for a line
// that cannot be answered; a CSV run writes every record back byte for byte
// with the answer appended as a field.  A line or row that cannot be
// answered gets a message "line N: what is wrong" and the run goes on.
//
// Exit statuses: 0 all answered, 1 some could not be, 2 an input that
// cannot be read, a CSV header without the columns, or a failed write.
//
// The answers of a line, a header and a row are pure; the drivers read fd
// `in`, write to the program's output (output.h) and report on standard
// error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lines.h"
#include "queries.h"

// Answers one batch line: its answer (or nothing) and a LF appended to
// `out`; false with the message in `error` when it cannot be answered.
bool answer_line(const Query& q, std::string_view line, std::string& out, std::string& error);

// The columns of a CSV run, as given on the command line.
struct CsvColumns {
    std::string date;    // --date-column
    std::string other;   // --count-column (add) or --end-column (between); unused by check
    std::string result;  // --result-column: the header of the column appended
};

// Where a CSV run's operands stand in its rows: indexes from 0.
struct CsvFields {
    int date = 0;
    int other = 0;  // unused by check
    int need = 1;   // fields a row must have
};

// The fields the columns name in the header: a header name, or a number
// from 1.  False with a message naming the option when one has none.
bool csv_fields(const Query& q, const CsvColumns& columns, const std::vector<std::string>& header, CsvFields& out,
                std::string& error);

// Answers one CSV row: the answer into `result`, or false with a message.
bool answer_row(const Query& q, const CsvFields& fields, const CsvRecord& row, std::string& result,
                std::string& error);

// Answers standard input line by line as it arrives; the exit status.
int run_batch(const Query& q, int in);

// Answers a CSV file with a header from standard input; the exit status.
int run_csv(const Query& q, const CsvColumns& columns, int in);

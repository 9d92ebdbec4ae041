// batch.cpp - batch lines and CSV files answered.
#include "batch.h"

#include <algorithm>
#include <cstdlib>

#include "dates.h"
#include "input.h"
#include "message_text.h"
#include "output.h"

namespace {

// The index of the column `wanted` names in the header; -1 with a message
// when there is none.
int find_column(const std::vector<std::string>& header, const std::string& option, const std::string& wanted,
                std::string& error) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == wanted) return static_cast<int>(i);
    if (!wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos && wanted.size() < 6) {
        const int k = std::atoi(wanted.c_str());
        if (k >= 1 && static_cast<std::size_t>(k) <= header.size()) return k - 1;
    }
    std::string names;
    for (std::size_t i = 0; i < header.size(); ++i) names += (i ? ", " : "") + header[i];
    error = field_error(option, wanted, "no such column (the header has " + std::to_string(header.size()) +
                                          " columns: " + names + ")");
    return -1;
}

void say_line_error(long line, const std::string& error) { say_error("line " + std::to_string(line) + ": " + error); }

}  // namespace

bool answer_line(const Query& q, std::string_view line, std::string& out, std::string& error) {
    const int wanted = operand_count(q.question);
    bool day_off;
    bool ok = false;
    if (line.size() > LINE_LIMIT) {
        out += '\n';
        error = "a line longer than " + std::to_string(LINE_LIMIT) + " bytes: " + quoted_input(line);
        return false;
    }
    const LineFields f = split_line(line);
    if (f.count == wanted) {
        ok = answer(q, f.field[0], wanted == 2 ? f.field[1] : std::string_view(), out, error, day_off);
    } else if (f.count == 0) {
        error = "empty line, expected " + std::string(operand_names(q.question));
    } else {
        error = "expected " + std::string(operand_names(q.question)) + ", found " + quoted_input(line);
    }
    out += '\n';
    return ok;
}

bool csv_fields(const Query& q, const CsvColumns& columns, const std::vector<std::string>& header, CsvFields& out,
                std::string& error) {
    const int date = find_column(header, "--date-column", columns.date, error);
    if (date < 0) return false;
    int other = 0;
    if (q.question != Question::CHECK) {
        other = find_column(header, q.question == Question::ADD ? "--count-column" : "--end-column", columns.other,
                            error);
        if (other < 0) return false;
    }
    out = {date, other, std::max(date, other) + 1};
    return true;
}

bool answer_row(const Query& q, const CsvFields& fields, const CsvRecord& row, std::string& result,
                std::string& error) {
    if (row.unterminated) {
        error = "a quoted field has no closing quote";
        return false;
    }
    if (static_cast<int>(row.fields.size()) < fields.need) {
        error = "the row has " + std::to_string(row.fields.size()) + " fields, the columns need " +
                std::to_string(fields.need);
        return false;
    }
    bool day_off;
    const std::string_view other = operand_count(q.question) == 2 ? row.fields[fields.other] : std::string_view();
    return answer(q, row.fields[fields.date], other, result, error, day_off);
}

int run_batch(const Query& q, int in) {
    workday_index_build(*q.index);
    long number = 0;
    bool failed = false;
    std::string error;
    const auto answer_one = [&](std::string_view line) {
        error.clear();
        ++number;
        if (!answer_line(q, line, out_state.buffer, error)) {
            failed = true;
            say_line_error(number, error);
        }
    };
    const InputEnd how = read_units(in, InputUnit::LINE, [&](std::string_view lines, Round round) {
        if (round == Round::TOO_LONG) {
            answer_one(lines);
            return out_flush();
        }
        std::size_t pos = 0;
        std::string_view line;
        while (next_line(lines, pos, line)) {
            answer_one(line);
            if (out_state.buffer.size() >= READ_BLOCK && !out_flush()) return false;
        }
        return out_flush();  // each round's answers go out before the next read waits
    });
    if (how == InputEnd::FAILED) {
        out_finish(0);
        return 2;
    }
    return out_finish(failed ? 1 : 0);
}

int run_csv(const Query& q, const CsvColumns& columns, int in) {
    CsvReader reader;
    CsvRecord row;
    CsvFields fields;
    bool header = false;      // the header was read, and has the columns
    bool no_columns = false;  // it has not
    bool failed = false;
    std::string result, error;
    std::string& out = out_state.buffer;
    const InputEnd how = read_units(in, InputUnit::CSV_RECORD, [&](std::string_view records, Round) {
        csv_continue(reader, records);
        while (csv_next(reader, row)) {
            if (!header) {
                if (row.unterminated) {
                    say_error("the header (line 1): a quoted field has no closing quote");
                    no_columns = true;
                    return false;
                }
                if (!csv_fields(q, columns, row.fields, fields, error)) {
                    say_error(error);
                    no_columns = true;
                    return false;
                }
                header = true;
                workday_index_build(*q.index);
                out += row.text;
                out += ',';
                csv_append_field(out, columns.result);
                out += row.line_end;
                continue;
            }
            if (out_stopped()) return false;
            result.clear();
            error.clear();
            if (!answer_row(q, fields, row, result, error)) {
                failed = true;
                say_line_error(row.line, error);
            }
            out += row.text;
            out += ',';
            (q.question == Question::CHECK ? csv_append_text : csv_append_field)(out, result);  // check: names
            out += row.line_end;
            if (out.size() >= READ_BLOCK) out_flush();
        }
        return true;
    });
    if (how == InputEnd::FAILED || no_columns) return 2;
    if (!header) {
        say_error("the CSV input is empty: it needs a header line");
        return 2;
    }
    return out_finish(failed ? 1 : 0);
}

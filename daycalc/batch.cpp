// batch.cpp - batch lines and CSV files answered.
#include "batch.h"

#include <algorithm>
#include <cstdlib>

#include "dates.h"
#include "input.h"
#include "message_text.h"
#include "output.h"

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

// Whether two names are the same without regard to ASCII letter case.
bool same_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

std::string column_names(const std::vector<std::string_view>& header, const std::vector<std::size_t>& which) {
    std::string names;
    for (const std::size_t i : which) {
        if (!names.empty()) names += ", ";
        names += header[i];
    }
    return names;
}

// The index of the column `wanted` names in the header; -1 with a message
// when there is none.
int find_column(const std::vector<std::string_view>& header, const std::string& option, const std::string& wanted,
                std::string& error) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == wanted) return static_cast<int>(i);
    std::vector<std::size_t> folded;
    for (std::size_t i = 0; i < header.size(); ++i)
        if (same_folded(header[i], wanted)) folded.push_back(i);
    if (folded.size() == 1) return static_cast<int>(folded[0]);
    if (folded.size() > 1) {
        error = field_error(option, wanted,
                            "names " + std::to_string(folded.size()) + " columns in other letter cases (" +
                                quoted_input(column_names(header, folded)) + "): give the one meant as it is written");
        return -1;
    }
    if (!wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos && wanted.size() < 6) {
        const int k = std::atoi(wanted.c_str());
        if (k >= 1 && static_cast<std::size_t>(k) <= header.size()) return k - 1;
    }
    std::vector<std::size_t> all(header.size());
    for (std::size_t i = 0; i < header.size(); ++i) all[i] = i;
    error = field_error(option, wanted, "no such column (the header has " + std::to_string(header.size()) +
                                            " columns: " + column_names(header, all) + ")");
    return -1;
}

void say_line_error(long line, const std::string& error) { say_error("line " + std::to_string(line) + ": " + error); }

// The message for a line longer than the limit, of which `start` is the start.
std::string too_long_error(std::string_view start) {
    return "a line longer than " + std::to_string(LINE_LIMIT) + " bytes: " + quoted_input(start);
}

}  // namespace

bool answer_line(const Query& q, std::string_view line, std::string& out, std::string& error,
                 std::optional<std::string_view> count) {
    bool ok = true;
    if (line.size() > LINE_LIMIT) {
        error = too_long_error(line);
        ok = false;
    } else if (!blank_line(line)) {
        const int wanted = count ? 1 : operand_count(q.question);
        const std::string names = count ? "DATE" : operand_names(q.question);
        const LineFields f = split_line(line);
        bool day_off;
        if (f.count == wanted) {
            const std::string_view other = count ? *count : wanted == 2 ? f.field[1] : std::string_view();
            ok = answer(q, f.field[0], other, out, error, day_off);
        } else {
            error = "expected " + names + ", found " + quoted_input(line);
            ok = false;
        }
    }
    out += '\n';
    return ok;
}

bool csv_fields(const Query& q, const CsvColumns& columns, const std::vector<std::string_view>& header,
                CsvFields& out, std::string& error) {
    const int date = find_column(header, "--date-column", columns.date, error);
    if (date < 0) return false;
    int other = -1;
    if (q.question != Question::CHECK && !columns.count) {
        other = find_column(header, q.question == Question::ADD ? "--count-column" : "--end-column", columns.other,
                            error);
        if (other < 0) return false;
    }
    out = {date, other, std::max(date, other) + 1};
    return true;
}

bool answer_row(const Query& q, const CsvColumns& columns, const CsvFields& fields, const CsvRecord& row,
                std::string& result, std::string& error) {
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
    const std::string_view other = fields.other >= 0 ? row.fields[fields.other]
                                   : columns.count   ? std::string_view(*columns.count)
                                                     : std::string_view();
    return answer(q, row.fields[fields.date], other, result, error, day_off);
}

int run_batch(const Query& q, int in, std::optional<std::string_view> count) {
    workday_index_build(*q.index);
    long number = 0;
    bool failed = false;
    bool input_start = true;
    std::string error;
    const auto answer_one = [&](std::string_view line, bool too_long) {
        error.clear();
        ++number;
        if (too_long) {
            out_state.buffer += '\n';
            error = too_long_error(line);
        }
        if (too_long || !answer_line(q, line, out_state.buffer, error, count)) {
            failed = true;
            say_line_error(number, error);
        }
    };
    const InputEnd how = read_units(in, unit_scan(InputUnit::LINE), [&](std::string_view lines, Round round) {
        if (input_start && !lines.empty()) {
            input_start = false;
            if (lines.substr(0, BOM.size()) == BOM) lines.remove_prefix(BOM.size());
        }
        if (round == Round::TOO_LONG) {
            answer_one(lines, true);
            return out_flush();
        }
        std::size_t pos = 0;
        std::string_view line;
        while (next_line(lines, pos, line)) {
            answer_one(line, false);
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

int run_csv(const Query& q, const CsvColumns& columns, int in, std::string_view name) {
    CsvReader reader;
    reader.delimiter = columns.delimiter;
    CsvRecord row;
    CsvFields fields;
    bool header = false;      // the header was read, and has the columns
    bool no_columns = false;  // it has not
    bool failed = false;
    std::string result, error;
    std::string& out = out_state.buffer;
    const InputEnd how = read_units(
        in, unit_scan(InputUnit::CSV_RECORD, columns.delimiter),
        [&](std::string_view records, Round) {
            csv_continue(reader, records);
            while (csv_next(reader, row)) {
                if (row.blank) {  // written back as it stands
                    out += row.text;
                    out += row.line_end;
                    continue;
                }
                if (!header) {
                    if (row.unterminated) {
                        say_error("the header (line " + std::to_string(row.line) +
                                  "): a quoted field has no closing quote");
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
                    out += columns.delimiter;
                    csv_append_field(out, columns.result, columns.delimiter);
                    out += row.line_end;
                    continue;
                }
                if (out_stopped()) return false;
                result.clear();
                error.clear();
                if (!answer_row(q, columns, fields, row, result, error)) {
                    failed = true;
                    say_line_error(row.line, error);
                }
                out += row.text;
                out += columns.delimiter;
                if (q.question == Question::CHECK)  // holidays' names, which a spreadsheet must not run
                    csv_append_text(out, result, columns.delimiter);
                else
                    csv_append_field(out, result, columns.delimiter);
                out += row.line_end;
                if (out.size() >= READ_BLOCK) out_flush();
            }
            return true;
        },
        name);
    if (how == InputEnd::FAILED || no_columns) return 2;
    if (!header) {
        say_error("the CSV input is empty: it needs a header line");
        return 2;
    }
    return out_finish(failed ? 1 : 0);
}

// batch.cpp - batch lines and CSV files answered.
#include "batch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fast_batch.h"
#include "input.h"
#include "output.h"

namespace daycount::daycalc {

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

std::string column_names(const std::vector<std::string_view>& header, const std::vector<std::size_t>& which) {
    std::string names;
    for (const std::size_t i : which) {
        if (!names.empty()) names += ", ";
        names += header[i];
    }
    return names;
}

}  // namespace

int find_column(const std::vector<std::string_view>& header, const std::string& option, const std::string& wanted,
                std::string& error) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == wanted) return static_cast<int>(i);
    std::vector<std::size_t> folded;
    for (std::size_t i = 0; i < header.size(); ++i)
        if (equal_ignoring_case(header[i], wanted)) folded.push_back(i);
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
    error = field_error(option, wanted,
                        "no such column (the header has " + std::to_string(header.size()) +
                            " columns: " + column_names(header, all) + ")");
    return -1;
}

void say_line_error(long line, const std::string& error) { say_error("line " + std::to_string(line) + ": " + error); }

std::string too_long_error(std::string_view start) {
    return "a line longer than " + std::to_string(LINE_LIMIT) + " bytes: " + quoted_input(start);
}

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

bool csv_fields(const Query& q, const CsvColumns& columns, const std::vector<std::string_view>& header, CsvFields& out,
                std::string& error) {
    const int date = find_column(header, "--date-column", columns.date, error);
    if (date < 0) return false;
    int other = -1;
    if ((q.question == Question::ADD || q.question == Question::BETWEEN) && !columns.count) {
        other =
            find_column(header, q.question == Question::ADD ? "--count-column" : "--end-column", columns.other, error);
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

namespace {

// The answers of a run, gathered in a block of their own and written out
// (out_write) when it fills and at the end of each round.
struct Answers {
    static constexpr std::size_t SIZE = 1 << 18;
    std::unique_ptr<char[]> bytes{new char[SIZE]};
    char* at = bytes.get();
};

// Writes the block out; false once a write has failed.
bool answers_flush(Answers& a) {
    const std::size_t n = static_cast<std::size_t>(a.at - a.bytes.get());
    a.at = a.bytes.get();
    return out_write(std::string_view(a.bytes.get(), n));
}

// Room for `n` bytes at a.at (n well below the block's size); false once a write has failed.
bool answers_room(Answers& a, std::size_t n) {
    if (static_cast<std::size_t>(a.bytes.get() + Answers::SIZE - a.at) >= n) return true;
    return answers_flush(a);
}

char* answers_end(Answers& a) { return a.bytes.get() + Answers::SIZE; }

std::size_t answers_left(Answers& a) { return static_cast<std::size_t>(answers_end(a) - a.at); }

// The last bytes of a text, fewer than FAST_LOOKAHEAD, copied where the fast
// path can look past them: zeros after them hold no line end, so no line
// runs on into them.
struct Tail {
    char bytes[2 * FAST_LOOKAHEAD];
};

Tail tail_of(const char* p, const char* end) {
    Tail t{};
    std::memcpy(t.bytes, p, static_cast<std::size_t>(end - p));
    return t;
}

void answers_put(Answers& a, std::string_view text) {
    if (text.size() > Answers::SIZE / 2) {
        answers_flush(a);
        out_write(text);
        return;
    }
    answers_room(a, text.size());
    std::memcpy(a.at, text.data(), text.size());
    a.at += text.size();
}

}  // namespace

int run_batch(const Query& q, int in, std::optional<std::string_view> count) {
    FastBatch fast = fast_batch(q, count);
    Answers answers;
    long number = 0;
    bool failed = false;
    bool input_start = true;
    std::string scratch, error;
    // The general way: the line answered by answer_line, over the whole index.
    const auto answer_one = [&](std::string_view line, bool too_long) {
        internal::build_index(*q.calendar);
        error.clear();
        scratch.clear();
        ++number;
        if (too_long) {
            scratch += '\n';
            error = too_long_error(line);
        }
        if (too_long || !answer_line(q, line, scratch, error, count)) {
            failed = true;
            say_line_error(number, error);
        }
        answers_put(answers, scratch);
    };
    const InputEnd how = read_units(in, unit_scan(InputUnit::LINE), [&](std::string_view lines, Round round) {
        if (input_start && !lines.empty()) {
            input_start = false;
            if (lines.substr(0, BOM.size()) == BOM) lines.remove_prefix(BOM.size());
            fast_choose_stretch(fast, lines, false);
        }
        if (round == Round::TOO_LONG) {
            answer_one(lines, true);
            return answers_flush(answers);
        }
        const char* p = lines.data();
        const char* const end = p + lines.size();
        while (p < end) {
            number += static_cast<long>(fast_lines(fast, p, end, answers.at, answers_end(answers)));
            if (p == end) break;
            if (answers_left(answers) < FAST_ANSWER_MOST) {
                if (!answers_flush(answers)) return false;
                continue;
            }
            if (static_cast<std::size_t>(end - p) < FAST_LOOKAHEAD) {
                // The last lines, from a copy with room to look past them.
                Tail tail = tail_of(p, end);
                const char* t = tail.bytes;
                number += static_cast<long>(
                    fast_lines(fast, t, tail.bytes + sizeof tail.bytes, answers.at, answers_end(answers)));
                p += t - tail.bytes;
                if (p == end) break;
            }
            std::size_t pos = static_cast<std::size_t>(p - lines.data());
            std::string_view line;
            next_line(lines, pos, line);
            p = lines.data() + pos;
            answer_one(line, false);
        }
        return answers_flush(answers);  // each round's answers go out before the next read waits
    });
    if (how == InputEnd::FAILED) {
        out_finish(0);
        return 2;
    }
    return out_finish(failed ? 1 : 0);
}

int run_csv(const Query& q, const CsvColumns& columns, int in, std::string_view name) {
    FastBatch fast = fast_batch(q, columns.count);
    fast.delimiter = columns.delimiter;
    Answers answers;
    CsvReader reader;
    reader.delimiter = columns.delimiter;
    CsvRecord row;
    bool header = false;      // the header was read, and has the columns
    bool no_columns = false;  // it has not
    bool failed = false;
    std::string scratch, result, error;
    // The general way: the record read into fields and answered by answer_row.
    const auto answer_record = [&]() {
        scratch.clear();
        if (row.blank) {  // written back as it stands
            scratch += row.text;
            scratch += row.line_end;
            answers_put(answers, scratch);
            return true;
        }
        if (!header) {
            if (row.unterminated) {
                say_error("the header (line " + std::to_string(row.line) + "): a quoted field has no closing quote");
                return false;
            }
            if (!csv_fields(q, columns, row.fields, fast.fields, error)) {
                say_error(error);
                return false;
            }
            header = true;
            scratch += row.text;
            scratch += columns.delimiter;
            csv_append_field(scratch, columns.result, columns.delimiter);
            scratch += row.line_end;
            answers_put(answers, scratch);
            return true;
        }
        internal::build_index(*q.calendar);
        result.clear();
        error.clear();
        if (!answer_row(q, columns, fast.fields, row, result, error)) {
            failed = true;
            say_line_error(row.line, error);
        }
        scratch += row.text;
        scratch += columns.delimiter;
        if (q.question == Question::CHECK)  // holidays' names, which a spreadsheet must not run
            csv_append_text(scratch, result, columns.delimiter);
        else
            csv_append_field(scratch, result, columns.delimiter);
        scratch += row.line_end;
        answers_put(answers, scratch);
        return true;
    };
    const InputEnd how = read_units(
        in, unit_scan(InputUnit::CSV_RECORD, columns.delimiter),
        [&](std::string_view records, Round) {
            csv_continue(reader, records);
            while (reader.pos < records.size()) {
                if (header) {
                    if (!fast.stretch_chosen) fast_choose_stretch(fast, records.substr(reader.pos), true);
                    const char* p = records.data() + reader.pos;
                    const char* const end = records.data() + records.size();
                    std::size_t rows = fast_rows(fast, p, end, answers.at, answers_end(answers));
                    if (p != end && static_cast<std::size_t>(end - p) < FAST_LOOKAHEAD) {
                        Tail tail = tail_of(p, end);
                        const char* t = tail.bytes;
                        rows += fast_rows(fast, t, tail.bytes + sizeof tail.bytes, answers.at, answers_end(answers));
                        p += t - tail.bytes;
                    }
                    reader.pos = static_cast<std::size_t>(p - records.data());
                    reader.line += static_cast<int>(rows);  // a row of the fast path is one line
                    if (p == end) break;
                    if (answers_left(answers) < FAST_ROW_MOST + FAST_ANSWER_MOST) {
                        if (!answers_flush(answers)) return false;
                        continue;
                    }
                }
                if (!csv_next(reader, row)) break;
                if (!answer_record()) {
                    no_columns = true;
                    return false;
                }
            }
            // Nothing goes out before the header is read: a header without
            // the columns leaves the output empty.
            return !header || answers_flush(answers);
        },
        name);
    if (how == InputEnd::FAILED || no_columns) return 2;
    if (!header) {
        say_error("the CSV input is empty: it needs a header line");
        return 2;
    }
    answers_flush(answers);
    return out_finish(failed ? 1 : 0);
}

}  // namespace daycount::daycalc

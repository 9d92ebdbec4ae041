// fast_batch_test.cpp - the fast path of batches and CSV runs: every line
// and row it answers gets the bytes that the general way writes for it, it
// leaves alone what it cannot answer so, and whole runs through it give the
// general way's output, messages and status on inputs of every shape.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "batch.h"
#include "fast_batch.h"
#include "input.h"
#include "lines.h"
#include "message_text.h"
#include "output.h"
#include "output_capture.h"

using namespace daycount::calendars;
using namespace daycount::daycalc;
using daycount::Land;

namespace {

// The California calendar (its own, its index built or not), and queries
// that count with it.
struct Counting {
    daycount::Calendar cal = daycount::Calendar::shipped("ca");
    Query query(Question question, bool calendar_days = false, Land land = Land::ANY) {
        Query q;
        q.question = question;
        q.calendar_days = calendar_days;
        q.land = land;
        q.calendar = &cal;
        return q;
    }
};

// q counting DATE1 too, as between --inclusive.
Query inclusive(Query q) {
    q.inclusive = true;
    return q;
}

// The dates of the lines that choose the stretch: 2020 to 2030, so that
// it runs from 1936 to 2114.
const char* const SAMPLE = "2020-01-01 1\n2030-12-31 2020-01-01\n";

// One line through the fast path, from a copy with zeros after it: its
// answer and how far it read, or nothing.
std::optional<std::string> fast_answer(FastBatch& fast, const std::string& line, std::size_t& read) {
    std::string text = line + std::string(2 * FAST_LOOKAHEAD, '\0');
    std::string out(256, '\0');
    const char* p = text.data();
    char* o = out.data();
    if (fast_lines(fast, p, text.data() + line.size() + FAST_LOOKAHEAD, o, out.data() + out.size()) != 1) {
        EXPECT_EQ(p, text.data());
        EXPECT_EQ(o, out.data());
        return std::nullopt;
    }
    read = static_cast<std::size_t>(p - text.data());
    return out.substr(0, static_cast<std::size_t>(o - out.data()));
}

// The line as the general way answers it (its line end taken off first).
std::string general_answer(const Query& q, const std::string& line, std::optional<std::string_view> count) {
    std::size_t pos = 0;
    std::string_view text;
    next_line(line, pos, text);
    std::string out, error;
    daycount::internal::build_index(*q.calendar);
    answer_line(q, text, out, error, count);
    return out;
}

TEST(FastLines, AnswerAsTheGeneralWayOrLeaveTheLine) {
    Counting s;
    FastBatch chosen = fast_batch(s.query(Question::ADD), std::nullopt);
    fast_choose_stretch(chosen, SAMPLE, false);
    const Days first = chosen.dense.first_day, last = first + static_cast<Days>(chosen.dense.days) - 1;
    ASSERT_LT(first, days_from_civil(1940, 1, 1));
    ASSERT_GT(last, days_from_civil(2110, 1, 1));
    enum Kind { ADD, ANY, AFTER, BEFORE, BETWEEN, INCLUSIVE, CHECK };
    const auto query = [](Counting& c, Kind kind) {
        switch (kind) {
            case ANY: return c.query(Question::ADD, true);
            case AFTER: return c.query(Question::ADD, true, Land::AFTER);
            case BEFORE: return c.query(Question::ADD, true, Land::BEFORE);
            case BETWEEN: return c.query(Question::BETWEEN);
            case INCLUSIVE: return inclusive(c.query(Question::BETWEEN));
            case CHECK: return c.query(Question::CHECK);
            case ADD: break;
        }
        return c.query(Question::ADD);
    };
    struct Case {
        Kind kind;
        std::optional<std::string_view> count;  // add - N
        std::string line;                       // with its line end
        bool fast;                              // answered by the fast path
        bool outside = false;                   // outside the stretch: answered once the whole index is built
    };
    const std::string edge = date_text(first), end = date_text(last);
    const Case cases[] = {
        {ADD, {}, "2026-01-05 10\n", true},
        {ADD, {}, "2026-01-05,-3\r\n", true},
        {ADD, {}, "2026-01-05\t+7\r", true},  // a CR alone
        {ADD, {}, "2026-01-05 0\n", true},
        {ADD, {}, "2026-01-03 0\n", true},  // a Saturday stays
        {ADD, {}, "2026-01-03 1\n", true},
        {ADD, {}, "2026-01-05 007\n", true},
        {ADD, {}, "2026-01-05 +00001234\n", true},    // eight digits
        {ADD, {}, "2026-01-05 -12345\n", true},       // far back, still inside the stretch
        {ADD, {}, "2026-01-05 123456789\n", false},   // nine digits, but a result outside the stretch
        {ADD, {}, "2026-01-05 1234567890\n", false},  // ten digits
        {ADD, {}, "2024-02-29 1\n", true},
        {ADD, {}, "2026-02-29 1\n", false},
        {ADD, {}, "2026-13-01 1\n", false},
        {ADD, {}, "2026-21-05 1\n", false},  // once read as September 2027: 16 * 2026 + 21 = 16 * 2027 + 5
        {ADD, {}, "2026-99-01 1\n", false},
        {ADD, {}, "2026-00-01 1\n", false},
        {ADD, {}, "2026-01-32 1\n", false},
        {ADD, {}, "2026-04-31 1\n", false},
        {ADD, {}, "02026-01-05 1\n", false},
        {ADD, {}, "2026/01/05 1\n", false},
        {ADD, {}, "2026-01-05  1\n", false},
        {ADD, {}, " 2026-01-05 1\n", false},
        {ADD, {}, "2026-01-05 1 \n", false},
        {ADD, {}, "2026-01-05 1x\n", false},
        {ADD, {}, "2026-01-05 +\n", false},
        {ADD, {}, "2026-01-05 --1\n", false},
        {ADD, {}, "2026-01-05 10:00 1\n", false},
        {ADD, {}, "2026-01-05\n", false},
        {ADD, {}, "\n", false},
        {ADD, {}, edge + " 1\n", true},  // the stretch's first and last days
        {ADD, {}, edge + " -1\n", false, true},
        {ADD, {}, end + " -1\n", true},
        {ADD, {}, end + " 1\n", false, true},
        {ADD, {}, date_text(first - 1) + " 1\n", false, true},
        {ADD, {}, "1583-01-03 1\n", false, true},
        {ADD, {}, "1583-01-03 -1\n", false},  // before the calendar's first day: the general way's message
        {ADD, {}, "9999-12-30 5\n", false},
        {AFTER, {}, "1583-01-05 12345\n", false, true},
        {ADD, "10", "2026-01-05\n", true},
        {ADD, "10", "2026-01-05 10\n", false},
        {ADD, "0", "2026-01-04\r\n", true},
        {ANY, {}, "2026-01-05 26\n", true},
        {ANY, {}, "1583-01-05 -3\n", true},  // no stretch needed: any day of the calendar
        {ANY, {}, "1583-01-05 -5\n", false},
        {ANY, {}, "9999-12-30 1\n", true},
        {ANY, {}, "9999-12-30 2\n", false},
        {AFTER, {}, "2026-01-05 26\n", true},
        {AFTER, {}, "2026-12-24 1\n", true},  // Christmas: the Monday after
        {BEFORE, {}, "2026-01-05 26\n", true},
        {BEFORE, {}, edge + " 0\n", true},
        {BETWEEN, {}, "2026-01-05 2026-01-20\n", true},
        {BETWEEN, {}, "2026-01-20,2026-01-05\r\n", true},
        {BETWEEN, {}, "2026-01-05 2026-01-05\n", true},
        {BETWEEN, {}, "2026-01-03\t2026-01-02\n", true},
        {BETWEEN, {}, "2026-01-05 2026-01-20 \n", false},
        {BETWEEN, {}, "2026-01-05 1583-01-20\n", false, true},
        {BETWEEN, {}, "1583-01-03 9999-12-30\n", false, true},  // seven digits
        {BETWEEN, {}, "9999-12-30 1583-01-03\n", false, true},
        {BETWEEN, {}, "2026-21-05 2026-01-20\n", false},  // once answered -322
        {BETWEEN, {}, "2026-01-05 2026-17-20\n", false},
        {BETWEEN, {}, edge + " " + end + "\n", true},
        // --inclusive: DATE1 counts too when it works, either way, in the
        // stretch and outside it.
        {INCLUSIVE, {}, "2026-01-05 2026-01-20\n", true},
        {INCLUSIVE, {}, "2026-01-20,2026-01-05\r\n", true},
        {INCLUSIVE, {}, "2026-01-05 2026-01-05\n", true},
        {INCLUSIVE, {}, "2026-01-03\t2026-01-02\n", true},  // a Saturday: nothing added
        {INCLUSIVE, {}, "1583-01-03 9999-12-30\n", false, true},
        {INCLUSIVE, {}, "9999-12-30 1583-01-03\n", false, true},
        {CHECK, {}, "2026-01-05\n", true},
        {CHECK, {}, "2026-01-03\r\n", true},  // a weekend day
        {CHECK, {}, "1583-01-03\n", false, true},
        {CHECK, {}, "9999-12-24\n", false},  // a holiday outside the stretch: its names, the general way
        {CHECK, {}, "2026-12-25\n", false},  // a holiday: its names, the general way
        {CHECK, {}, "2026-07-04\n", true},   // a Saturday: California keeps July 4th on the Friday
        {CHECK, {}, "2026-07-03\n", false},
        {CHECK, {}, "2026-01-05 1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(quoted_input(c.line));
        for (const bool built : {false, true}) {
            Counting t;  // its index built or not
            if (built) daycount::internal::build_index(t.cal);
            FastBatch fast = fast_batch(query(t, c.kind), c.count);
            fast_choose_stretch(fast, SAMPLE, false);
            ASSERT_EQ(fast.stretch_first, first);
            std::size_t read = 0;
            const std::optional<std::string> answer = fast_answer(fast, c.line, read);
            // check builds the whole index for its days off at once.
            EXPECT_EQ(answer.has_value(), c.fast || (c.outside && (built || c.kind == CHECK))) << built;
            if (answer) {
                EXPECT_EQ(*answer, general_answer(query(s, c.kind), c.line, c.count));
                EXPECT_EQ(read, c.line.size());
            }
        }
    }
}

// The stretch holds the dates of the first lines and as many days around
// them as fit daycount::internal::DENSE_MOST_DAYS and the calendar's years, from the first of a
// month; there is none for dates too far apart, or without dates.
TEST(FastLines, TheStretchAroundTheFirstDates) {
    Counting s;
    const struct {
        std::string sample;
        Days lo, hi;  // the dates it holds; lo 0: no stretch
    } cases[] = {
        {"2026-01-05 1\n", days_from_civil(2026, 1, 5), days_from_civil(2026, 1, 5)},
        {"2026-01-05 1\nnone\n2100-02-28 x\n", days_from_civil(2026, 1, 5), days_from_civil(2100, 2, 28)},
        {"1583-01-05 1\n1600-01-01 1\n", days_from_civil(1583, 1, 5), days_from_civil(1600, 1, 1)},
        {"9999-12-31 1\n", CIVIL_LAST_DAY, CIVIL_LAST_DAY},
        {"1700-01-01 1\n2000-01-01 1\n", 0, 0},
        {"x\n", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        FastBatch fast = fast_batch(s.query(Question::ADD), std::nullopt);
        fast_choose_stretch(fast, c.sample, false);
        if (!c.lo) {
            EXPECT_EQ(fast.dense.days, 0u);
            continue;
        }
        const Days first = fast.dense.first_day, last = first + static_cast<Days>(fast.dense.days) - 1;
        EXPECT_LE(first, c.lo);
        EXPECT_GE(last, c.hi);
        EXPECT_GE(first, CIVIL_FIRST_DAY);
        EXPECT_LE(last, CIVIL_LAST_DAY);
        EXPECT_EQ(civil_from_days(first).day, 1);
        EXPECT_LE(fast.dense.days, daycount::internal::DENSE_MOST_DAYS);
        EXPECT_GE(fast.dense.days, daycount::internal::DENSE_MOST_DAYS - 31);
        EXPECT_EQ(fast.stretch_first, first);
        EXPECT_EQ(fast.stretch_days, fast.dense.days);
    }
}

// A memory file holding `bytes`, read from its start.
int memory_file(const std::string& bytes) {
    const int fd = memfd_create("fast_batch_test", 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// What a run printed and said, and its status.
struct Ran {
    std::string out, err;
    int status;
};

// The batch through run_batch, which takes the fast path.
Ran run_fast(const Query& q, const std::string& input, std::optional<std::string_view> count,
             const CsvColumns* csv = nullptr) {
    const int in = memory_file(input);
    const int out = memfd_create("fast_batch_out", 0);
    out_reset(out);
    OutputCapture err(2);
    Ran r;
    r.status = csv ? run_csv(q, *csv, in) : run_batch(q, in, count);
    r.err = err.finish();
    out_reset(1);
    const off_t size = lseek(out, 0, SEEK_END);
    r.out.resize(static_cast<std::size_t>(size));
    EXPECT_EQ(pread(out, r.out.data(), r.out.size(), 0), size);
    close(in);
    close(out);
    return r;
}

// The same batch the general way: each line by answer_line.
Ran run_general(const Query& q, const std::string& input, std::optional<std::string_view> count) {
    daycount::internal::build_index(*q.calendar);
    Ran r{"", "", 0};
    std::size_t pos = input.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    std::string_view line;
    long number = 0;
    while (next_line(input, pos, line)) {
        std::string error;
        ++number;
        if (!answer_line(q, line, r.out, error, count)) {
            r.err += "daycalc: line " + std::to_string(number) + ": " + error + "\n";
            r.status = 1;
        }
    }
    return r;
}

// Lines of every shape, most of the common one: dates near the stretch's
// ends and beyond it, counts of every length, faults, blank lines, line
// ends of three kinds.
std::string random_lines(std::mt19937_64& random, Question question, bool fixed_count, int lines) {
    std::uniform_int_distribution<Days> near(days_from_civil(1930, 1, 1), days_from_civil(2120, 12, 31));
    std::uniform_int_distribution<Days> anywhere(CIVIL_FIRST_DAY, CIVIL_LAST_DAY);
    std::uniform_int_distribution<int> pick(0, 99);
    const char* const ends[] = {"\n", "\r\n", "\r"};
    const char* const separators[] = {" ", ",", "\t", "  ", " , "};
    const char* const faults[] = {"", " ", "x", "2026-02-29", "2026-13-01", "2026-1-05", "+", "10:00", "\xEF\xBB\xBF"};
    const auto date = [&] { return date_text(pick(random) < 95 ? near(random) : anywhere(random)); };
    const auto count = [&] {
        const int k = pick(random);
        const long long n = k < 70   ? std::uniform_int_distribution<long long>(-1000, 1000)(random)
                            : k < 95 ? std::uniform_int_distribution<long long>(-100'000'000, 100'000'000)(random)
                                     : std::uniform_int_distribution<long long>(-9'999'999'999, 9'999'999'999)(random);
        return (pick(random) < 10 && n > 0 ? "+" : "") + std::to_string(n);
    };
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const int k = pick(random);
        std::string line;
        if (k < 5) {
            line = faults[pick(random) % (sizeof faults / sizeof faults[0])];
        } else {
            line = date();
            const std::string sep = separators[pick(random) < 90 ? 0 : pick(random) % 5];
            if (question == Question::BETWEEN) line += sep + date();
            if (question == Question::ADD && !fixed_count) line += (pick(random) < 50 ? "," : sep) + count();
            if (k < 8) line.insert(static_cast<std::size_t>(pick(random)) % (line.size() + 1), faults[k % 9]);
            // A digit changed: months and days out of range, years of another length.
            if (k >= 8 && k < 12) line[static_cast<std::size_t>(pick(random)) % line.size()] = "0123456789"[k % 10];
        }
        text += line + ends[pick(random) < 90 ? 0 : pick(random) % 3];
    }
    return text;
}

// The share of the lines (rows, with `csv`) of `input` that the fast path
// answers, the stretch chosen from its start as a run chooses it: the
// comparisons below are worth what this share is.
double fast_share(const Query& q, std::optional<std::string_view> count, const std::string& input,
                  const CsvColumns* csv = nullptr) {
    FastBatch fast = fast_batch(q, count);
    std::size_t pos = 0;
    std::string_view line;
    if (csv) {
        fast.delimiter = csv->delimiter;
        next_line(input, pos, line);
        CsvReader header = csv_reader(line, csv->delimiter);
        CsvRecord record;
        csv_next(header, record);
        std::string error;
        EXPECT_TRUE(csv_fields(q, *csv, record.fields, fast.fields, error)) << error;
    }
    fast_choose_stretch(fast, std::string_view(input).substr(pos), csv != nullptr);
    int lines = 0, answered = 0;
    std::string out(256, '\0');
    for (; next_line(input, pos, line); ++lines) {
        const std::string text = std::string(line) + "\n" + std::string(2 * FAST_LOOKAHEAD, '\0');
        const char* p = text.data();
        char* o = out.data();
        const char* end = text.data() + line.size() + 1 + FAST_LOOKAHEAD;
        answered += static_cast<int>(csv ? fast_rows(fast, p, end, o, out.data() + out.size())
                                         : fast_lines(fast, p, end, o, out.data() + out.size()));
    }
    return lines ? static_cast<double>(answered) / lines : 0;
}

// Whole runs through the fast path give the general way's output, messages
// and status, whatever the mix of lines, and lines of a read block
// anywhere: the stretch chosen from the first lines, the last lines of each
// round from a copy.
TEST(FastLines, WholeRunsAsTheGeneralWay) {
    Counting s;
    std::mt19937_64 random(20261224);
    const struct {
        Query q;
        std::optional<std::string_view> count;
    } jobs[] = {
        {s.query(Question::ADD), {}},
        {s.query(Question::ADD), "-17"},
        {s.query(Question::ADD, true), {}},
        {s.query(Question::ADD, true, Land::AFTER), {}},
        {s.query(Question::ADD, true, Land::BEFORE), {}},
        {s.query(Question::BETWEEN), {}},
        {inclusive(s.query(Question::BETWEEN)), {}},
        {s.query(Question::CHECK), {}},
    };
    for (const auto& job : jobs) {
        for (const int lines : {3, 300, 120'000}) {  // the last: more than one read block
            SCOPED_TRACE(std::to_string(static_cast<int>(job.q.question)) + " " + std::to_string(lines));
            const std::string input = random_lines(random, job.q.question, job.count.has_value(), lines);
            if (lines > 100) {
                EXPECT_GT(fast_share(job.q, job.count, input), 0.5);
            }
            const Ran fast = run_fast(job.q, input, job.count);
            const Ran general = run_general(job.q, input, job.count);
            EXPECT_TRUE(fast.out == general.out) << fast.out.size() << " bytes, not " << general.out.size();
            EXPECT_TRUE(fast.err == general.err) << quoted_input(fast.err) << " against " << quoted_input(general.err);
            EXPECT_EQ(fast.status, general.status);
        }
    }
}

// The same for CSV rows: the general way reads each record and answers it
// by answer_row, and writes it back with its answer.
TEST(FastRows, WholeRunsAsTheGeneralWay) {
    Counting s;
    std::mt19937_64 random(20261225);
    std::uniform_int_distribution<int> pick(0, 99);
    for (const Question question : {Question::ADD, Question::BETWEEN, Question::CHECK}) {
        for (const char delimiter : {',', ';', '\t', '|'}) {
            const Query q = s.query(question);
            CsvColumns columns;
            columns.date = "start";
            columns.other = question == Question::ADD ? "n" : "end";
            columns.delimiter = delimiter;
            if (question == Question::ADD && delimiter == '|') {  // --count: one N for every row
                columns.other.clear();
                columns.count = "-9";
            }
            const std::string d(1, delimiter);
            const std::string header = "id" + d + "start" + d + (question == Question::ADD ? "n" : "end") + "\n";
            // Rows from the batch lines of the same shapes, their fields joined by the delimiter, with an id
            // first, and some quoted or too long.
            const std::string lines = random_lines(random, question, false, 60'000);
            std::string input = header;
            std::size_t pos = 0;
            std::string_view line;
            for (int i = 0; next_line(lines, pos, line); ++i) {
                const LineFields f = split_line(line);
                std::string row = std::to_string(i);
                for (int k = 0; k < f.count; ++k) row += d + std::string(f.field[k]);
                if (f.count < 0) row += d + std::string(line.substr(0, 12));
                const int k = pick(random);
                if (k < 2) row += d + "\"quoted" + d + "\"";
                if (k == 2) row += d + std::string(70, 'w');
                if (k == 3) row = " " + row;
                input += row + (k == 4 ? "\r\n" : k == 5 ? "\r" : "\n");
            }
            SCOPED_TRACE(std::to_string(static_cast<int>(question)) + " " + std::string(1, delimiter));
            const std::optional<std::string_view> count =
                columns.count ? std::optional<std::string_view>(*columns.count) : std::nullopt;
            EXPECT_GT(fast_share(q, count, input, &columns), 0.5);
            const Ran fast = run_fast(q, input, std::nullopt, &columns);
            // The general way.
            daycount::internal::build_index(s.cal);
            Ran general{"", "", 0};
            CsvReader reader = csv_reader(input, delimiter);
            CsvRecord record;
            CsvFields fields;
            bool header_read = false;
            while (csv_next(reader, record)) {
                general.out += record.text;
                if (record.blank) {
                    general.out += record.line_end;
                    continue;
                }
                general.out += delimiter;
                if (!header_read) {
                    std::string error;
                    ASSERT_TRUE(csv_fields(q, columns, record.fields, fields, error)) << error;
                    header_read = true;
                    general.out += "result";
                } else {
                    std::string result, error;
                    if (!answer_row(q, columns, fields, record, result, error)) {
                        general.err += "daycalc: line " + std::to_string(record.line) + ": " + error + "\n";
                        general.status = 1;
                    }
                    if (question == Question::CHECK)
                        csv_append_text(general.out, result, delimiter);
                    else
                        csv_append_field(general.out, result, delimiter);
                }
                general.out += record.line_end;
            }
            EXPECT_TRUE(fast.out == general.out) << fast.out.size() << " bytes, not " << general.out.size();
            EXPECT_TRUE(fast.err == general.err) << quoted_input(fast.err) << " against " << quoted_input(general.err);
            EXPECT_EQ(fast.status, general.status);
        }
    }
}

}  // namespace

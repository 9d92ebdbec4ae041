// input_test.cpp - the reader of standard input: the units it hands on,
// wherever the reads happen to split the input, and how its reading ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "input.h"
#include "lines.h"
#include "message_text.h"
#include "output_capture.h"

using namespace daycount::calendars;
using namespace daycount::daycalc;

namespace {

// A record as the tests compare them.
struct Row {
    std::string text, line_end;
    std::vector<std::string> fields;
    bool unterminated;
    int line;
    bool operator==(const Row&) const = default;
};

std::vector<Row> records_of(CsvReader& reader) {
    std::vector<Row> rows;
    CsvRecord r;
    while (csv_next(reader, r))
        rows.push_back({std::string(r.text), std::string(r.line_end),
                        std::vector<std::string>(r.fields.begin(), r.fields.end()), r.unterminated, r.line});
    return rows;
}

// The input as read arrives in `pieces`; each round hands its complete
// units on (the last round all that is left), as read_units does.
std::vector<std::string> handed_on(InputUnit unit, const std::vector<std::string_view>& pieces) {
    UnitScan scan = unit_scan(unit);
    std::string pending;
    std::vector<std::string> rounds;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        pending += pieces[i];
        const bool end = i + 1 == pieces.size();
        const std::size_t n = end ? pending.size() : complete_units(scan, pending);
        rounds.push_back(pending.substr(0, n));
        pending.erase(0, n);
    }
    return rounds;
}

// The records read from the rounds one after another.
std::vector<Row> records_in_rounds(const std::vector<std::string>& rounds) {
    CsvReader reader;
    std::vector<Row> rows;
    for (const std::string& round : rounds) {
        csv_continue(reader, round);
        for (Row& row : records_of(reader)) rows.push_back(std::move(row));
    }
    return rows;
}

// Inputs whose records a wrong split would change: quotes opening only at
// a field's start, doubled quotes, quoted line ends (LF, CRLF), a quote
// after a closing one, a byte order mark before a quoted field, a CR alone,
// an unterminated field at the end.
const std::string_view CSV_INPUTS[] = {
    "\xEF\xBB\xBF\"a\nb\",c\r\n1,\"x\"\"\ny\"\n",
    "a\"b,\"c\nd\"\n\"e\"f\"g\nh\r\n",
    "\"\"\"\",\"\"\n,\n\n\"q\r\nr\"x\n",
    "x\ry,z\r\n\"w\r\"\r\n",
    "h\n\"open\nstill,open",
    "\xEF\xBB\"a\nb\"\n",
    "\xEF\xBB\xBF",
};

// Every way of cutting the input in two and in three pieces gives the
// records of the whole input.
TEST(InputUnits, CsvRecordsWhereverTheReadsSplit) {
    for (const std::string_view text : CSV_INPUTS) {
        CsvReader whole = csv_reader(text);
        const std::vector<Row> want = records_of(whole);
        for (std::size_t i = 0; i <= text.size(); ++i) {
            for (std::size_t j = i; j <= text.size(); ++j) {
                const std::vector<std::string_view> pieces = {text.substr(0, i), text.substr(i, j - i), text.substr(j)};
                const std::vector<std::string> rounds = handed_on(InputUnit::CSV_RECORD, pieces);
                ASSERT_EQ(records_in_rounds(rounds), want) << "'" << text << "' cut at " << i << " and " << j;
                // Only the last round holds a record without its line end.
                for (std::size_t k = 0; k + 1 < rounds.size(); ++k)
                    ASSERT_TRUE(rounds[k].empty() || rounds[k].back() == '\n' || rounds[k].back() == '\r')
                        << text << " " << i << " " << j;
            }
        }
    }
}

// A record complete in a round is handed on in that round, not later.
TEST(InputUnits, CompleteRecordsGoOnAtOnce) {
    const std::vector<std::string> rounds = handed_on(InputUnit::CSV_RECORD, {"a,\"b\nc\"\nd,", "e\n\"f", "\"\n", "g"});
    EXPECT_EQ(rounds, (std::vector<std::string>{"a,\"b\nc\"\n", "d,e\n", "\"f\"\n", "g"}));
    const std::vector<std::string> lines = handed_on(InputUnit::LINE, {"a 1\nb", " 2\r", "\n", "\"c\n\"", ""});
    EXPECT_EQ(lines, (std::vector<std::string>{"a 1\n", "", "b 2\r\n", "\"c\n", "\""}));
    // A CR alone ends a line once the byte after it shows that no LF follows.
    const std::vector<std::string> cr = handed_on(InputUnit::LINE, {"x\ry\r", "z\r", "\r", "w"});
    EXPECT_EQ(cr, (std::vector<std::string>{"x\r", "y\r", "z\r", "\rw"}));
    const std::vector<std::string> csv_cr = handed_on(InputUnit::CSV_RECORD, {"a,\"b\rc\"\r", "d\r", "\ne"});
    EXPECT_EQ(csv_cr, (std::vector<std::string>{"", "a,\"b\rc\"\r", "d\r\ne"}));
}

// The lines of the rounds, one round after another.
std::vector<std::string> lines_in_rounds(const std::vector<std::string>& rounds) {
    std::vector<std::string> lines;
    for (const std::string& round : rounds) {
        std::size_t pos = 0;
        std::string_view line;
        while (next_line(round, pos, line)) lines.emplace_back(line);
    }
    return lines;
}

// Every way of cutting the input in two and in three pieces gives the lines
// of the whole input: a CRLF cut between its CR and its LF stays one line end.
TEST(InputUnits, LinesWhereverTheReadsSplit) {
    for (const std::string_view text : {"a 1\r\n\nb 2\n\"c\n3", "x\ry\r\rz\r\n\r", "\r\n\r\n\n\r", "a\r"}) {
        std::vector<std::string> want;
        std::size_t pos = 0;
        std::string_view line;
        while (next_line(text, pos, line)) want.emplace_back(line);
        for (std::size_t i = 0; i <= text.size(); ++i) {
            for (std::size_t j = i; j <= text.size(); ++j) {
                const std::vector<std::string> rounds =
                    handed_on(InputUnit::LINE, {text.substr(0, i), text.substr(i, j - i), text.substr(j)});
                ASSERT_EQ(lines_in_rounds(rounds), want) << quoted_input(text) << " cut at " << i << " and " << j;
            }
        }
    }
}

// ------------------------------------------------------------ reading

// What read_units handed on, round by round.
struct Taken {
    std::vector<std::string> rounds;
    std::vector<Round> kinds;
};

// `input` sent through a socket in messages of `piece` bytes by another
// thread, so that each read gets one message (without SIGPIPE once the
// reader stops), read with read_units; take stops after `stop_after` rounds
// when that is not 0.
InputEnd read_pipe(const std::string& input, std::size_t piece, InputUnit unit, Taken& taken,
                   std::size_t stop_after = 0) {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < input.size(); at += piece) {
            const std::string_view part = std::string_view(input).substr(at, piece);
            if (send(fds[1], part.data(), part.size(), MSG_NOSIGNAL) < 0) break;
        }
        close(fds[1]);
    });
    const InputEnd how = read_units(fds[0], unit_scan(unit), [&](std::string_view units, Round round) {
        taken.rounds.emplace_back(units);
        taken.kinds.push_back(round);
        return stop_after == 0 || taken.rounds.size() < stop_after;
    });
    close(fds[0]);  // a writer still writing gets EPIPE
    writer.join();
    return how;
}

TEST(ReadUnits, HandsOnWholeRecordsToTheEnd) {
    std::string input;
    for (int i = 0; i < 3000; ++i) input += "\"x\r\n" + std::to_string(i) + "\",2026-01-05," + std::to_string(i) + "\n";
    input += "\"last";  // open to the end
    Taken taken;
    ASSERT_EQ(read_pipe(input, 333, InputUnit::CSV_RECORD, taken), InputEnd::END);
    EXPECT_EQ(taken.kinds.back(), Round::LAST);
    std::string joined;
    for (std::size_t k = 0; k < taken.rounds.size(); ++k) {
        if (k + 1 < taken.rounds.size()) {
            ASSERT_TRUE(taken.rounds[k].empty() || taken.rounds[k].back() == '\n') << k;
            CsvReader r = csv_reader(taken.rounds[k]);
            for (const Row& row : records_of(r)) ASSERT_FALSE(row.unterminated) << k;
        }
        joined += taken.rounds[k];
    }
    EXPECT_EQ(joined, input);
    EXPECT_EQ(taken.rounds.back(), "\"last");  // the end's own round
}

// Lines as a batch sees them: a line longer than the limit, whole or cut
// to its first LINE_LIMIT + 1 bytes (TOO_LONG), shows as "LONG"; a line
// longer than 20 bytes as its size in brackets.
std::vector<std::string> batch_lines(const Taken& taken) {
    std::vector<std::string> lines;
    const auto show = [&](std::string_view line) {
        lines.push_back(line.size() > LINE_LIMIT ? "LONG"
                        : line.size() > 20       ? "[" + std::to_string(line.size()) + "]"
                                                 : std::string(line));
    };
    for (std::size_t k = 0; k < taken.rounds.size(); ++k) {
        if (taken.kinds[k] == Round::TOO_LONG) {
            EXPECT_EQ(taken.rounds[k].size(), LINE_LIMIT + 1);
            show(taken.rounds[k]);
            continue;
        }
        std::size_t pos = 0;
        std::string_view line;
        while (next_line(taken.rounds[k], pos, line)) show(line);
    }
    return lines;
}

// A line longer than the limit is one line, whatever its line end and
// wherever the reads cut it; the lines after it are all there, and no round
// holds more than one read and one line of the limit.
TEST(ReadUnits, ALineTooLongIsOneLineCutShort) {
    const std::string x(LINE_LIMIT, 'x');
    const struct {
        std::string input;
        std::vector<std::string> lines;
    } cases[] = {
        {"a 1\n" + x + "y\nb 2\n", {"a 1", "LONG", "b 2"}},
        {x + "\nb\n", {"[65536]", "b"}},  // at the limit: a line like any other
        {x + "\r\nc\n", {"[65536]", "c"}},
        {x + "y\r\nc", {"LONG", "c"}},  // the LF of its CRLF is no empty line
        {x + "y\rd\n", {"LONG", "d"}},
        {x + "y\r\re", {"LONG", "", "e"}},
        {x + x + x + "\r", {"LONG"}},
        {x + x + x, {"LONG"}},  // to the end of the input
        {x + "y\n" + x + "z\n\n", {"LONG", "LONG", ""}},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{1000}, LINE_LIMIT + 2, std::size_t{150'000}}) {
            SCOPED_TRACE(std::to_string(c.input.size()) + " bytes in reads of " + std::to_string(piece));
            Taken taken;
            ASSERT_EQ(read_pipe(c.input, piece, InputUnit::LINE, taken), InputEnd::END);
            EXPECT_EQ(batch_lines(taken), c.lines);
            for (const std::string& round : taken.rounds) EXPECT_LE(round.size(), LINE_LIMIT + 1 + piece);
        }
    }
}

// A CSV record has no limit: it is handed on whole.
TEST(ReadUnits, ACsvRecordOfAnyLengthIsWhole) {
    const std::string field(3 * LINE_LIMIT, 'f');
    Taken taken;
    ASSERT_EQ(read_pipe("a,b\n\"" + field + "\",1\n2,3", 1000, InputUnit::CSV_RECORD, taken), InputEnd::END);
    std::vector<std::string> records;
    for (const std::string& round : taken.rounds)
        if (!round.empty()) records.push_back(round.size() > 20 ? std::to_string(round.size()) : round);
    EXPECT_EQ(records, (std::vector<std::string>{"a,b\n", std::to_string(field.size() + 5), "2,3"}));
}

TEST(ReadUnits, StopsWhenTold) {
    const std::string input(3 * READ_BLOCK, '\n');
    Taken taken;
    EXPECT_EQ(read_pipe(input, 100'000, InputUnit::LINE, taken, 1), InputEnd::STOPPED);
    EXPECT_EQ(taken.kinds, std::vector<Round>{Round::UNITS});
}

TEST(ReadUnits, AnEmptyInputEndsAtOnce) {
    Taken taken;
    EXPECT_EQ(read_pipe("", 1, InputUnit::CSV_RECORD, taken), InputEnd::END);
    EXPECT_EQ(taken.rounds, std::vector<std::string>{""});
    EXPECT_EQ(taken.kinds, std::vector<Round>{Round::LAST});
}

TEST(ReadUnits, AFailedReadIsReported) {
    const int fd = open("/", O_RDONLY | O_DIRECTORY);  // read(2) of a directory: EISDIR
    ASSERT_GE(fd, 0);
    OutputCapture err(2);
    bool called = false;
    const TakeUnits take = [&](std::string_view, Round) { return called = true; };
    EXPECT_EQ(read_units(fd, unit_scan(InputUnit::LINE), take), InputEnd::FAILED);
    EXPECT_EQ(read_units(fd, unit_scan(InputUnit::CSV_RECORD), take, "'in.csv'"), InputEnd::FAILED);
    close(fd);
    const std::string said = err.finish();
    EXPECT_FALSE(called);
    EXPECT_EQ(said,
              "daycalc: cannot read standard input: Is a directory\n"
              "daycalc: cannot read 'in.csv': Is a directory\n");
}

}  // namespace

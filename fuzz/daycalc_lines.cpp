// daycalc_lines.cpp - fuzz target: daycalc's batch lines with arbitrary
// bytes, and the lines of the input as the reader hands them on.
//
// The lines of an input cover it: each line and its line end (LF, CRLF or a
// CR alone), joined, give the input back, and no line holds a LF or a CR.
// The fields of a line are pieces of it without commas, at most two of
// them, none empty, and without blanks but between a date and its time of
// day.  Fed to the line scan in pieces of any size, every round but the last
// ends with a line end and the rounds joined are the input.  Read from a
// file with small blocks and a small line limit, the reader gives the lines
// of the whole input, a line longer than the limit as one line cut to the
// limit and one byte, and no round holds more than a block and a line.
// Every line that the fast path answers (batch.h's answer_line's common
// shape, fast_batch.h) gets from it the bytes that answer_line writes.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "fast_batch.h"
#include "fuzz_data.h"
#include "input.h"
#include "lines.h"

using namespace daycount::calendars;
using namespace daycount::daycalc;

namespace {

constexpr std::string_view TOO_LONG_LINE = "\x01too long";  // a line that cannot be a line of the input

// The lines of `text` as a batch takes them, those longer than `limit` shown as TOO_LONG_LINE.
std::vector<std::string> lines_of(std::string_view text, std::size_t limit) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    std::string_view line;
    while (next_line(text, pos, line)) lines.emplace_back(line.size() > limit ? TOO_LONG_LINE : line);
    return lines;
}

// `text` read back from a file in blocks of `block` bytes, lines cut at `limit`.
void check_reader(int fd, std::string_view text, std::size_t block, std::size_t limit) {
    lseek(fd, 0, SEEK_SET);
    std::vector<std::string> lines;
    bool last = false;
    const InputEnd how = read_units(
        fd, unit_scan(InputUnit::LINE),
        [&](std::string_view units, Round round) {
            FUZZ_CHECK(units.size() <= limit + 1 + block, "a round of %zu bytes (block %zu, limit %zu)", units.size(),
                       block, limit);
            if (round == Round::TOO_LONG) {
                FUZZ_CHECK(units.size() == limit + 1, "a line too long cut to %zu bytes", units.size());
                lines.emplace_back(TOO_LONG_LINE);
                return true;
            }
            last = round == Round::LAST;
            for (std::string& line : lines_of(units, limit)) lines.push_back(std::move(line));
            return true;
        },
        "the input", ReadSizes{block, limit});
    FUZZ_CHECK(how == InputEnd::END && last, "the reading did not end with the input");
    FUZZ_CHECK(lines == lines_of(text, limit), "blocks of %zu, limit %zu: other lines than the input's", block, limit);
}

// The fast path of each kind of batch, its stretch around 2020-2030
// (1936-2114), beside the general way; made once.
struct FastPaths {
    daycount::Calendar cal = daycount::Calendar::shipped("ca");
    struct Path {
        Query query;
        std::optional<std::string_view> count;
        FastBatch fast;
    };
    std::vector<Path> paths;
    FastPaths() {
        daycount::internal::build_index(cal);
        const auto add = [&](Question question, bool calendar_days, daycount::Land land,
                             std::optional<std::string_view> count, bool inclusive = false) {
            Query q;
            q.question = question;
            q.calendar_days = calendar_days;
            q.land = land;
            q.inclusive = inclusive;
            q.calendar = &cal;
            q.today = [] { return Days{20000}; };
            Path path{q, count, fast_batch(q, count)};
            fast_choose_stretch(path.fast, "2020-01-01 1\n2030-12-31 2020-01-01\n", false);
            paths.push_back(std::move(path));
        };
        add(Question::ADD, false, daycount::Land::ANY, std::nullopt);
        add(Question::ADD, false, daycount::Land::ANY, "-7");
        add(Question::ADD, true, daycount::Land::ANY, std::nullopt);
        add(Question::ADD, true, daycount::Land::AFTER, std::nullopt);
        add(Question::BETWEEN, false, daycount::Land::ANY, std::nullopt);
        add(Question::BETWEEN, false, daycount::Land::ANY, std::nullopt, true);
        add(Question::CHECK, false, daycount::Land::ANY, std::nullopt);
    }
};

void check_fast_path(std::string_view line_with_end) {
    static FastPaths fast_paths;
    std::size_t pos = 0;
    std::string_view line;
    next_line(line_with_end, pos, line);
    const std::string text = std::string(line_with_end) + std::string(2 * FAST_LOOKAHEAD, '\0');
    for (FastPaths::Path& path : fast_paths.paths) {
        std::string out(256, '\0');
        const char* p = text.data();
        char* o = out.data();
        if (fast_lines(path.fast, p, text.data() + line_with_end.size() + FAST_LOOKAHEAD, o, out.data() + out.size()) ==
            0)
            continue;
        FUZZ_CHECK(p == text.data() + line_with_end.size(), "the fast path read %zu bytes of a line of %zu",
                   static_cast<std::size_t>(p - text.data()), line_with_end.size());
        std::string general, error;
        answer_line(path.query, line, general, error, path.count);
        FUZZ_CHECK(std::string_view(out.data(), static_cast<std::size_t>(o - out.data())) == general,
                   "the fast path answers %s, the general way %s", out.c_str(), general.c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0, covered = 0;
    std::string_view line;
    while (next_line(text, pos, line)) {
        FUZZ_CHECK(line.data() == text.data() + covered, "a line starts at %zu, not %zu",
                   static_cast<std::size_t>(line.data() - text.data()), covered);
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos, "a line holds a line end");
        const std::string_view end = text.substr(covered + line.size(), pos - covered - line.size());
        FUZZ_CHECK(end == "" || end == "\n" || end == "\r\n" || end == "\r", "a line end of %zu bytes", end.size());
        FUZZ_CHECK(end != "" || pos == size, "a line without its end before the end of the input");
        check_fast_path(text.substr(covered, pos - covered));
        covered = pos;
        const LineFields f = split_line(line);
        FUZZ_CHECK(f.count >= -1 && f.count <= LINE_MAX_FIELDS, "%d fields", f.count);
        for (int i = 0; i < f.count; ++i) {
            FUZZ_CHECK(!f.field[i].empty(), "an empty field");
            FUZZ_CHECK(f.field[i].find(',') == std::string_view::npos, "a comma in a field");
            FUZZ_CHECK(f.field[i].find_first_of(" \t") == std::string_view::npos ||
                           f.field[i].find(':') != std::string_view::npos,
                       "a blank in a field without a time of day");
            FUZZ_CHECK(
                f.field[i].data() >= line.data() && f.field[i].data() + f.field[i].size() <= line.data() + line.size(),
                "a field outside its line");
        }
    }
    FUZZ_CHECK(covered == size, "the lines cover %zu of %zu bytes", covered, size);

    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, size / 2 + 1}) {
        UnitScan scan;
        std::string pending, joined;
        std::size_t clean = 0;  // bytes at the start of `pending` known to hold no line end
        for (std::size_t at = 0; at < size; at += piece) {
            pending += text.substr(at, piece);
            const std::size_t n = complete_units(scan, pending);
            FUZZ_CHECK(n == 0 || pending[n - 1] == '\n' || pending[n - 1] == '\r', "a round of lines ends with byte %d",
                       pending[n - 1]);
            // What is left holds no line end, but for a CR at its end that a LF may follow.
            const std::size_t left_end = pending.find_first_of("\r\n", std::max(clean, n));
            FUZZ_CHECK(left_end == std::string::npos || (left_end + 1 == pending.size() && pending.back() == '\r'),
                       "a line end left for later at %zu", left_end);
            clean = pending.size() - (!pending.empty() && pending.back() == '\r') - n;
            joined.append(pending, 0, n);
            pending.erase(0, n);
        }
        FUZZ_CHECK(joined + pending == text, "reads of %zu bytes lose or add bytes", piece);
    }

    const int fd = memfd_create("daycalc_lines", 0);
    FUZZ_CHECK(fd >= 0, "no memory file");
    FUZZ_CHECK(write(fd, data, size) == static_cast<ssize_t>(size), "the memory file not written");
    // Reads of a few bytes for inputs of a few kilobytes (a read a byte of a
    // line at the real limit would take the fuzzer's time).
    const std::size_t least = size <= 4096 ? 1 : 4096;
    for (const std::size_t block : {least, 2 * least, 7 * least})
        for (const std::size_t limit : {std::size_t{0}, std::size_t{3}, std::size_t{16}})
            check_reader(fd, text, block, limit);
    check_reader(fd, text, READ_BLOCK, LINE_LIMIT);
    check_reader(fd, text, 4096, LINE_LIMIT);
    close(fd);
    return 0;
}

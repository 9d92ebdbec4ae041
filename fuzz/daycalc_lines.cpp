// daycalc_lines.cpp - fuzz target: daycalc's batch lines with arbitrary
// bytes, and the lines of the input read in pieces.
//
// The lines of an input cover it: each line and its line end, joined, give
// the input back, and no line holds a LF.  The fields of a line are pieces
// of it without blanks or commas, at most two of them, none empty.  Read as
// the reader of standard input hands it on, whatever the size of the
// reads, every round but the last ends with a line end and the rounds
// joined are the input.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_data.h"
#include "input.h"
#include "lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0, covered = 0;
    std::string_view line;
    while (next_line(text, pos, line)) {
        FUZZ_CHECK(line.data() == text.data() + covered, "a line starts at %zu, not %zu",
                   static_cast<std::size_t>(line.data() - text.data()), covered);
        FUZZ_CHECK(line.find('\n') == std::string_view::npos, "a line holds a LF");
        const std::string_view end = text.substr(covered + line.size(), pos - covered - line.size());
        FUZZ_CHECK(end == "" || end == "\n" || end == "\r\n", "a line end of %zu bytes", end.size());
        FUZZ_CHECK(end != "" || pos == size, "a line without its end before the end of the input");
        covered = pos;
        const LineFields f = split_line(line);
        FUZZ_CHECK(f.count >= -1 && f.count <= LINE_MAX_FIELDS, "%d fields", f.count);
        for (int i = 0; i < f.count; ++i) {
            FUZZ_CHECK(!f.field[i].empty(), "an empty field");
            FUZZ_CHECK(f.field[i].find_first_of(" \t,") == std::string_view::npos, "a separator in a field");
            FUZZ_CHECK(f.field[i].data() >= line.data() &&
                           f.field[i].data() + f.field[i].size() <= line.data() + line.size(),
                       "a field outside its line");
        }
    }
    FUZZ_CHECK(covered == size, "the lines cover %zu of %zu bytes", covered, size);

    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, size / 2 + 1}) {
        UnitScan scan;
        std::string pending, joined;
        for (std::size_t at = 0; at < size; at += piece) {
            pending += text.substr(at, piece);
            const std::size_t n = complete_units(scan, pending);
            FUZZ_CHECK(n == 0 || pending[n - 1] == '\n', "a round of lines ends with byte %d", pending[n - 1]);
            FUZZ_CHECK(pending.find('\n', n) == std::string::npos, "a line end left for later at %zu", n);
            joined.append(pending, 0, n);
            pending.erase(0, n);
        }
        FUZZ_CHECK(joined + pending == text, "reads of %zu bytes lose or add bytes", piece);
    }
    return 0;
}

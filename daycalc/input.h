// input.h - daycalc's input (standard input, or the file --csv names), read
// in blocks and handed on in complete units: batch lines, or CSV records (a
// record may hold quoted line ends, so it can span lines and blocks).
//
// Each round reads up to one block and hands on every unit completed so
// far; the bytes of a unit still incomplete wait for the next round, and the
// end of the input hands on whatever is left (a last line without its line
// end, a record whose quoted field never closes).  So a batch is answered
// block by block as its lines arrive.  Line ends are LF, CRLF and a CR
// alone (lines.h); a CR that ends a read waits for the next byte, which may
// make it a CRLF.
//
// Memory: a batch line may hold at most LINE_LIMIT bytes.  The reader keeps
// one block and one unfinished line; a line that grows past the limit is
// handed on by its first LINE_LIMIT + 1 bytes, as a round of its own, and
// the rest of it up to its line end is read and dropped.  A CSV record has
// no limit (its row is written back whole): memory is one block and the
// longest record.  Every byte is looked at a bounded number of times, so
// the time is linear in the input's length whatever its line lengths.
//
// Owns no program-wide state; a failed read is reported on standard error
// (output.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "lines.h"

namespace daycount::daycalc {

enum class InputUnit : std::uint8_t {
    LINE,        // ends with a line end (LF, CRLF, CR)
    CSV_RECORD,  // ends with a line end outside quotes (lines.h)
};

// Bytes read at once.
constexpr std::size_t READ_BLOCK = 1 << 20;

// The most bytes of one batch line, its line end not counted (64 KiB).
constexpr std::size_t LINE_LIMIT = 64 * 1024;

// Where the complete units of the bytes read and not yet handed on end.
// Carried from round to round, so that each byte is looked at once.
struct UnitScan {
    InputUnit unit = InputUnit::LINE;
    std::size_t scanned = 0;  // LINE: bytes of `pending` looked at (CSV_RECORD: csv.scanned)
    CsvScan csv;
};

// The scan of an input's first bytes; CSV records of fields separated by `delimiter`.
inline UnitScan unit_scan(InputUnit unit, char delimiter = ',') {
    UnitScan scan;
    scan.unit = unit;
    scan.csv.delimiter = delimiter;
    return scan;
}

// The length of the complete units at the start of `pending`, the bytes
// read and not yet handed on (0 when there is none).  `scan` then describes
// the bytes left once those are handed on.
std::size_t complete_units(UnitScan& scan, std::string_view pending);

// What a round hands on.
enum class Round : std::uint8_t {
    UNITS,     // complete units, each with its line end (possibly none at all)
    LAST,      // the rest of the input: its last units, the last one perhaps without its line end
    TOO_LONG,  // the first LINE_LIMIT + 1 bytes of a line longer than LINE_LIMIT, whose rest is dropped
};

// Takes the units of a round; answers false to stop reading.
using TakeUnits = std::function<bool(std::string_view units, Round round)>;

enum class InputEnd : std::uint8_t {
    END,      // all read: the last round was LAST
    STOPPED,  // take answered false
    FAILED,   // a read failed ("cannot read NAME: ..." said)
};

// The sizes the reader works with: those above, or small ones (fuzzing).
struct ReadSizes {
    std::size_t block = READ_BLOCK;
    std::size_t line_limit = LINE_LIMIT;  // TOO_LONG rounds then hold line_limit + 1 bytes
};

// Reads `fd` to its end, handing on its units round by round, as `units`
// (unit_scan) finds them; `name` is what a failed read's message calls the
// input ("standard input", or a file's name quoted).
InputEnd read_units(int fd, const UnitScan& units, const TakeUnits& take, std::string_view name = "standard input",
                    ReadSizes sizes = {});

}  // namespace daycount::daycalc

// input.h - daycalc's standard input, read in blocks and handed on in
// complete units: batch lines, or CSV records (a record may hold quoted line
// ends, so it can span lines and blocks).
//
// Each round reads up to one block and hands on every unit completed so
// far; the bytes of a unit still incomplete wait for the next round, and the
// end of the input hands on whatever is left (a last line without its line
// end, a record whose quoted field never closes).  So a batch is answered
// block by block as its lines arrive, and memory holds one block and one
// unit, never the whole input.
//
// Owns no program-wide state; a failed read is reported on standard error
// (output.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "lines.h"

enum class InputUnit : std::uint8_t {
    LINE,        // ends with a LF
    CSV_RECORD,  // ends with a LF outside quotes (lines.h)
};

// Bytes read at once.
constexpr std::size_t READ_BLOCK = 1 << 20;

// Where the complete units of the bytes read and not yet handed on end.
// Carried from round to round, so that each byte is looked at once.
struct UnitScan {
    InputUnit unit = InputUnit::LINE;
    std::size_t scanned = 0;  // LINE: bytes of `pending` looked at (CSV_RECORD: csv.scanned)
    CsvScan csv;
};

// The length of the complete units at the start of `pending`, the bytes
// read and not yet handed on (0 when there is none).  `scan` then describes
// the bytes left once those are handed on.
std::size_t complete_units(UnitScan& scan, std::string_view pending);

// Hands on the units of a round: their text (possibly empty), and whether
// the input ended with them.  Answers false to stop reading.
using TakeUnits = std::function<bool(std::string_view units, bool end)>;

enum class InputEnd : std::uint8_t {
    END,      // all read: the last call had end = true
    STOPPED,  // take answered false
    FAILED,   // a read failed ("cannot read standard input: ..." said)
};

// Reads `fd` to its end, handing on its units round by round.
InputEnd read_units(int fd, InputUnit unit, const TakeUnits& take);

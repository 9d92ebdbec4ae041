// lines.h - the input of a batch: lines of operands, and RFC 4180 CSV.
//
// Line ends: LF, CRLF, or a CR alone (as old Mac text has them); a last
// line without one is a line too.
//
// Batch lines: one set of operands a line, the fields separated by blanks
// (spaces, tabs) or by one comma with blanks around it or not.  A time of
// day after a date and blanks (`2026-12-24 10:00`) stays in the date's
// field.
//
// CSV: records of fields separated by a delimiter (a comma, or a
// semicolon, a bar or a tab), quoted ("a ""b"", c") or not; a quoted field
// may hold delimiters and line ends; records end with a line end outside
// quotes.  Blanks (spaces, and tabs unless the tab is the delimiter) around
// a field are no part of its value: a quote after blanks opens a quoted
// field, and blanks after its closing quote or at the ends of an unquoted
// field are dropped.  A record keeps its exact bytes and its own line end,
// so that it can be written back unchanged with a field appended.
//
// Owns no state: the readers walk a buffer that the caller holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace daycount::daycalc {

// The length of the line end at text[i]: 2 for CRLF, 1 for a LF or a CR
// alone (and for a CR that ends the text), 0 for any other byte or i at the
// end.
inline std::size_t line_end_length(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    if (text[i] == '\n') return 1;
    if (text[i] != '\r') return 0;
    return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

// ---------------------------------------------------------------- batch lines

// The next line of `text` from `pos` (without its line end); advances pos
// past the line end.  False when pos is at the end of text.
bool next_line(std::string_view text, std::size_t& pos, std::string_view& line);

// Whether a line holds nothing but blanks (or nothing at all).
bool blank_line(std::string_view line);

constexpr int LINE_MAX_FIELDS = 2;

// The fields of one batch line, at most LINE_MAX_FIELDS of them: their count
// in `count`, or -1 for a line with more fields or with an empty field
// between commas (a misplaced separator).
struct LineFields {
    int count = 0;
    std::string_view field[LINE_MAX_FIELDS];
};
LineFields split_line(std::string_view line);

// ---------------------------------------------------------------- CSV

// One record: its bytes in the input and its fields' values (blanks around
// them and quotes removed, doubled quotes made single).  A value points
// into the input, or into `values` for one that had to be put together (a
// doubled quote, text after a closing quote): valid while both are.
struct CsvRecord {
    std::string_view text;      // the record without its line end
    std::string_view line_end;  // "\r\n", "\n", "\r", or "" for a last record without one
    std::vector<std::string_view> fields;
    std::string values;         // the values put together
    bool blank = false;         // the record is an empty line, or blanks alone
    bool unterminated = false;  // a quoted field runs to the end of the input
    int line = 0;               // the line of the input it starts on, from 1
};

// Reads CSV records from a buffer one after another: the whole input, or
// the input in pieces that each end where a record ends (csv_scan).
struct CsvReader {
    std::string_view text;
    std::size_t pos = 0;
    int line = 1;             // the line of the input that pos is on
    bool input_start = true;  // no record read yet: a byte order mark may begin the text
    char delimiter = ',';
};

// A reader of `text`; a UTF-8 byte order mark at its start is skipped for
// the fields (it stays in the first record's text).
CsvReader csv_reader(std::string_view text, char delimiter = ',');

// The reader goes on with `text`, the input's next piece (its first piece
// for a reader made without text), counting lines on.
void csv_continue(CsvReader& reader, std::string_view text);

// The next record into `out`; false at the end of the input.
bool csv_next(CsvReader& reader, CsvRecord& out);

// Where a byte of CSV input stands, as csv_next reads it.
enum class CsvPlace : std::uint8_t {
    INPUT_START,      // the input's first byte: a byte order mark may come
    FIELD_START,      // a field's first byte, or a blank before it (a quote opens a quoted field)
    UNQUOTED,         // inside an unquoted field, or after a quoted one's closing quote
    QUOTED,           // inside a quoted field
    QUOTE_IN_QUOTED,  // after a quote in a quoted field: a second one is a quote, anything else closes it
};

// Where the records of a CSV input read piece by piece end, with nothing
// looked at twice: the bytes text[0..scanned) were looked at before, and
// `place` is where text[scanned] stands.
struct CsvScan {
    std::size_t scanned = 0;
    CsvPlace place = CsvPlace::INPUT_START;
    char delimiter = ',';
};

// Looks at text[scan.scanned..): the offset just past the last record end
// in it (a line end outside quotes), or 0 when it holds none.  scan.scanned
// is then text.size(), but for a text that may still become a byte order
// mark, or that ends with a CR that a LF may follow, which are left for the
// next look.
std::size_t csv_scan(CsvScan& scan, std::string_view text);

// Appends `value` to `out` as one CSV field: quoted when it holds the
// delimiter, a quote, CR or LF or begins or ends with a blank (doubling its
// quotes), as it is otherwise.
void csv_append_field(std::string& out, std::string_view value, char delimiter = ',');

// Appends `value`, text that came from outside the program (a holiday's
// name from a calendar file), as one CSV field that a spreadsheet shows as
// text: one that begins with =, +, -, @, a tab or a carriage return, which a
// spreadsheet would take for a formula, gets a ' in front.  Not for numbers
// (-10 stays a number).
void csv_append_text(std::string& out, std::string_view value, char delimiter = ',');

}  // namespace daycount::daycalc

// daycalc_csv.cpp - fuzz target: daycalc's CSV reader and field writer with
// arbitrary bytes, and the records of the input read in pieces.
//
// The records of an input cover it in order, so rows are written back byte
// for byte; every record has a field; and a record written again field by
// field with csv_append_field reads back as the same fields.  Read as the
// reader of standard input hands it on, in rounds of whole records
// whatever the size of the reads, the input gives the same records, on the
// same lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_data.h"
#include "input.h"
#include "lines.h"

namespace {

struct Row {
    std::string text, line_end;
    std::vector<std::string> fields;
    bool unterminated;
    int line;
    bool operator==(const Row&) const = default;
};

void read_rows(CsvReader& reader, std::vector<Row>& rows) {
    CsvRecord r;
    while (csv_next(reader, r))
        rows.push_back({std::string(r.text), std::string(r.line_end), r.fields, r.unterminated, r.line});
}

// The records of `text` arriving in reads of `piece` bytes.
std::vector<Row> rows_in_rounds(std::string_view text, std::size_t piece) {
    UnitScan scan;
    scan.unit = InputUnit::CSV_RECORD;
    CsvReader reader;
    std::vector<Row> rows;
    std::string pending;
    for (std::size_t at = 0;; at += piece) {
        const bool end = at >= text.size();
        if (!end) pending += text.substr(at, piece);
        const std::size_t n = end ? pending.size() : complete_units(scan, pending);
        FUZZ_CHECK(end || n == 0 || pending[n - 1] == '\n', "a round of records ends with byte %d",
                   pending[n - 1]);
        csv_continue(reader, std::string_view(pending).substr(0, n));
        read_rows(reader, rows);
        pending.erase(0, n);
        if (end) return rows;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CsvReader reader = csv_reader(text);
    CsvRecord row;
    std::string joined;
    int last_line = 0;
    while (csv_next(reader, row)) {
        FUZZ_CHECK(!row.fields.empty(), "a record without fields");
        FUZZ_CHECK(row.line > last_line, "record lines %d after %d", row.line, last_line);
        last_line = row.line;
        FUZZ_CHECK(row.line_end == "" || row.line_end == "\n" || row.line_end == "\r\n", "a line end of %zu bytes",
                   row.line_end.size());
        joined += row.text;
        joined += row.line_end;
        if (row.unterminated) continue;
        std::string again;
        for (std::size_t i = 0; i < row.fields.size(); ++i) {
            if (i) again += ',';
            csv_append_field(again, row.fields[i]);
        }
        again += "\n";
        CsvReader back = csv_reader(again);
        CsvRecord reread;
        // A first record starting with a byte order mark loses it to the reader.
        if (again.rfind("\xEF\xBB\xBF", 0) == 0) continue;
        FUZZ_CHECK(csv_next(back, reread) && reread.fields == row.fields && back.pos == again.size(),
                   "a written record does not read back (%zu fields)", row.fields.size());
    }
    FUZZ_CHECK(joined == text, "the records cover %zu of %zu bytes", joined.size(), size);

    CsvReader whole = csv_reader(text);
    std::vector<Row> rows;
    read_rows(whole, rows);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, size / 2 + 1})
        FUZZ_CHECK(rows_in_rounds(text, piece) == rows, "reads of %zu bytes give other records", piece);
    return 0;
}

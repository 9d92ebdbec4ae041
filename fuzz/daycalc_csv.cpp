// daycalc_csv.cpp - fuzz target: daycalc's CSV reader and field writer with
// arbitrary bytes.
//
// The records of an input cover it in order, so rows are written back byte
// for byte; every record has a field; and a record written again field by
// field with csv_append_field reads back as the same fields.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_data.h"
#include "lines.h"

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
    return 0;
}

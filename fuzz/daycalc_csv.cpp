// daycalc_csv.cpp - fuzz target: daycalc's CSV reader and field writer with
// arbitrary bytes, under each delimiter, and the records of the input as
// the reader hands them on.
//
// The records of an input cover it in order, so rows are written back byte
// for byte; every record has a field; a blank record is one of blanks
// alone; and a record written again field by field with csv_append_field
// reads back as the same fields.  Read as the reader hands it on, in rounds
// of whole records whatever the size of the reads, from a buffer or from a
// file, the input gives the same records, on the same lines.  A row that the
// fast path answers (fast_batch.h) gets from it the bytes that the general
// way writes: the row, the delimiter, answer_row's answer, the line end.
#include <sys/mman.h>
#include <unistd.h>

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

struct Row {
    std::string text, line_end;
    std::vector<std::string> fields;
    bool blank, unterminated;
    int line;
    bool operator==(const Row&) const = default;
};

void read_rows(CsvReader& reader, std::vector<Row>& rows) {
    CsvRecord r;
    while (csv_next(reader, r))
        rows.push_back({std::string(r.text), std::string(r.line_end),
                        std::vector<std::string>(r.fields.begin(), r.fields.end()), r.blank, r.unterminated, r.line});
}

// The records of `text` arriving in pieces of `piece` bytes.
std::vector<Row> rows_in_rounds(std::string_view text, std::size_t piece, char delimiter) {
    UnitScan scan = unit_scan(InputUnit::CSV_RECORD, delimiter);
    CsvReader reader;
    reader.delimiter = delimiter;
    std::vector<Row> rows;
    std::string pending;
    for (std::size_t at = 0;; at += piece) {
        const bool end = at >= text.size();
        if (!end) pending += text.substr(at, piece);
        const std::size_t n = end ? pending.size() : complete_units(scan, pending);
        FUZZ_CHECK(end || n == 0 || pending[n - 1] == '\n' || pending[n - 1] == '\r',
                   "a round of records ends with byte %d", pending[n - 1]);
        csv_continue(reader, std::string_view(pending).substr(0, n));
        read_rows(reader, rows);
        pending.erase(0, n);
        if (end) return rows;
    }
}

// The records of the file `fd` read in blocks of `block` bytes.
std::vector<Row> rows_read(int fd, std::size_t block, char delimiter) {
    lseek(fd, 0, SEEK_SET);
    CsvReader reader;
    reader.delimiter = delimiter;
    std::vector<Row> rows;
    read_units(
        fd, unit_scan(InputUnit::CSV_RECORD, delimiter),
        [&](std::string_view records, Round) {
            csv_continue(reader, records);
            read_rows(reader, rows);
            return true;
        },
        "the input", ReadSizes{block, LINE_LIMIT});
    return rows;
}

// The fast path of each question over rows whose second field is the date
// and third the count or the end, its stretch around 2020-2030; made once.
struct FastPaths {
    daycount::Calendar cal = daycount::Calendar::shipped("ca");
    struct Path {
        Query query;
        CsvColumns columns;
        FastBatch fast;
    };
    std::vector<Path> paths;
    FastPaths() {
        daycount::internal::build_index(cal);
        for (const Question question : {Question::ADD, Question::BETWEEN, Question::CHECK}) {
            Query q;
            q.question = question;
            q.calendar = &cal;
            q.today = [] { return Days{20000}; };
            CsvColumns columns;
            columns.date = "2";
            columns.other = "3";
            Path path{q, columns, fast_batch(q, std::nullopt)};
            std::string error;
            csv_fields(q, columns, {"a", "b", "c"}, path.fast.fields, error);
            fast_choose_stretch(path.fast, "1,2020-01-01,2020-01-01\n1,2030-12-31,2030-12-31\n", true);
            paths.push_back(std::move(path));
        }
    }
};

void check_fast_row(const CsvRecord& record) {
    static FastPaths fast_paths;
    const std::string bytes = std::string(record.text) + std::string(record.line_end);
    const std::string text = bytes + std::string(2 * FAST_LOOKAHEAD, '\0');
    for (FastPaths::Path& path : fast_paths.paths) {
        std::string out(512, '\0');
        const char* p = text.data();
        char* o = out.data();
        if (fast_rows(path.fast, p, text.data() + bytes.size() + FAST_LOOKAHEAD, o, out.data() + out.size()) == 0)
            continue;
        FUZZ_CHECK(p == text.data() + bytes.size(), "the fast path read %zu bytes of a row of %zu",
                   static_cast<std::size_t>(p - text.data()), bytes.size());
        std::string result, error;
        FUZZ_CHECK(answer_row(path.query, path.columns, path.fast.fields, record, result, error),
                   "the fast path answers a row that the general way refuses: %s", error.c_str());
        std::string general = std::string(record.text) + ",";
        if (path.query.question == Question::CHECK)
            csv_append_text(general, result);
        else
            csv_append_field(general, result);
        general += record.line_end;
        FUZZ_CHECK(std::string_view(out.data(), static_cast<std::size_t>(o - out.data())) == general,
                   "the fast path writes %s, the general way %s", out.c_str(), general.c_str());
    }
}

bool is_blank(char c, char delimiter) { return c == ' ' || (c == '\t' && delimiter != '\t'); }

void check_records(std::string_view text, char delimiter) {
    CsvReader reader = csv_reader(text, delimiter);
    CsvRecord row;
    std::string joined;
    int last_line = 0;
    while (csv_next(reader, row)) {
        FUZZ_CHECK(!row.fields.empty(), "a record without fields");
        FUZZ_CHECK(row.line > last_line, "record lines %d after %d", row.line, last_line);
        last_line = row.line;
        FUZZ_CHECK(row.line_end == "" || row.line_end == "\n" || row.line_end == "\r\n" || row.line_end == "\r",
                   "a line end of %zu bytes", row.line_end.size());
        std::string_view bytes = row.text;
        if (joined.empty() && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        bool blanks = true;
        for (const char c : bytes) blanks = blanks && is_blank(c, delimiter);
        FUZZ_CHECK(row.blank == blanks, "a record of %zu bytes called blank: %d", bytes.size(), row.blank);
        joined += row.text;
        joined += row.line_end;
        if (row.unterminated) continue;
        if (delimiter == ',' && last_line > 1 && !row.blank) check_fast_row(row);
        std::string again;
        for (std::size_t i = 0; i < row.fields.size(); ++i) {
            if (i) again += delimiter;
            csv_append_field(again, row.fields[i], delimiter);
        }
        again += "\n";
        // A first record starting with a byte order mark loses it to the reader.
        if (again.rfind("\xEF\xBB\xBF", 0) == 0) continue;
        CsvReader back = csv_reader(again, delimiter);
        CsvRecord reread;
        FUZZ_CHECK(csv_next(back, reread) && reread.fields == row.fields && back.pos == again.size(),
                   "a written record does not read back (%zu fields)", row.fields.size());
    }
    FUZZ_CHECK(joined == text, "the records cover %zu of %zu bytes", joined.size(), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int fd = memfd_create("daycalc_csv", 0);
    FUZZ_CHECK(fd >= 0, "no memory file");
    FUZZ_CHECK(write(fd, data, size) == static_cast<ssize_t>(size), "the memory file not written");
    for (const char delimiter : {',', ';', '|', '\t'}) {
        check_records(text, delimiter);
        CsvReader whole = csv_reader(text, delimiter);
        std::vector<Row> rows;
        read_rows(whole, rows);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, size / 2 + 1})
            FUZZ_CHECK(rows_in_rounds(text, piece, delimiter) == rows, "pieces of %zu bytes give other records", piece);
        for (const std::size_t block : {std::size_t{1}, std::size_t{5}, READ_BLOCK})
            FUZZ_CHECK(rows_read(fd, block, delimiter) == rows, "reads of %zu bytes give other records", block);
    }
    close(fd);
    return 0;
}

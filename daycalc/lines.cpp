// lines.cpp - batch lines and CSV records.
#include "lines.h"

#include <cstring>

bool next_line(std::string_view text, std::size_t& pos, std::string_view& line) {
    if (pos >= text.size()) return false;
    const std::size_t start = pos;
    std::size_t i = pos;
    while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
    line = text.substr(start, i - start);
    pos = i + line_end_length(text, i);
    return true;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

LineFields split_line(std::string_view line) {
    LineFields out;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && is_blank(line[i])) ++i;
    if (i < n && line[i] == ',') {  // a separator before the first field
        out.count = -1;
        return out;
    }
    while (i < n) {
        const std::size_t start = i;
        while (i < n && !is_blank(line[i]) && line[i] != ',') ++i;
        if (out.count == LINE_MAX_FIELDS) {
            out.count = -1;
            return out;
        }
        out.field[out.count++] = line.substr(start, i - start);
        while (i < n && is_blank(line[i])) ++i;
        if (i < n && line[i] == ',') {
            ++i;
            while (i < n && is_blank(line[i])) ++i;
            if (i == n || line[i] == ',') {  // a comma with no field after it
                out.count = -1;
                return out;
            }
        }
    }
    return out;
}

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

}  // namespace

CsvReader csv_reader(std::string_view text) {
    CsvReader r;
    r.text = text;
    return r;
}

void csv_continue(CsvReader& r, std::string_view text) {
    r.text = text;
    r.pos = 0;
}

bool csv_next(CsvReader& r, CsvRecord& out) {
    const std::string_view t = r.text;
    if (r.pos >= t.size()) return false;
    out.fields.clear();
    out.unterminated = false;
    out.line = r.line;
    const std::size_t start = r.pos;
    std::size_t i = r.pos;
    if (r.input_start && t.substr(0, BOM.size()) == BOM) i = BOM.size();
    std::string field;
    for (;;) {
        field.clear();
        if (i < t.size() && t[i] == '"') {  // a quoted field, up to its closing quote
            ++i;
            for (;;) {
                if (i >= t.size()) {
                    out.unterminated = true;
                    break;
                }
                const char c = t[i++];
                if (c == '"') {
                    if (i < t.size() && t[i] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    break;
                }
                // A line end inside the field: LF, or a CR that no LF follows.
                if (c == '\n' || (c == '\r' && (i >= t.size() || t[i] != '\n'))) ++r.line;
                field += c;
            }
        }
        // The unquoted part (or whatever follows a closing quote), taken as it is.
        while (i < t.size() && t[i] != ',' && t[i] != '\n' && t[i] != '\r') field += t[i++];
        out.fields.push_back(field);
        if (i < t.size() && t[i] == ',') {
            ++i;
            continue;
        }
        break;
    }
    out.text = t.substr(start, i - start);
    if (i < t.size()) {
        const std::size_t end_len = line_end_length(t, i);
        out.line_end = t.substr(i, end_len);
        i += end_len;
        ++r.line;
    } else {
        out.line_end = {};
    }
    r.pos = i;
    r.input_start = false;
    return true;
}

void csv_append_field(std::string& out, std::string_view value) {
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += value;
        return;
    }
    out += '"';
    for (const char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::size_t csv_scan(CsvScan& scan, std::string_view text) {
    std::size_t i = scan.scanned;
    CsvPlace place = scan.place;
    if (place == CsvPlace::INPUT_START) {
        if (text.size() < BOM.size() && BOM.substr(0, text.size()) == text) return 0;
        if (text.substr(0, BOM.size()) == BOM) i = BOM.size();
        place = CsvPlace::FIELD_START;
    }
    std::size_t end = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        switch (place) {
            case CsvPlace::QUOTED:
                if (c == '"') place = CsvPlace::QUOTE_IN_QUOTED;
                continue;
            case CsvPlace::QUOTE_IN_QUOTED:
                if (c == '"') {
                    place = CsvPlace::QUOTED;
                    continue;
                }
                break;  // closed: c is read as after the field
            case CsvPlace::FIELD_START:
                if (c == '"') {
                    place = CsvPlace::QUOTED;
                    continue;
                }
                break;
            case CsvPlace::INPUT_START:
            case CsvPlace::UNQUOTED: break;
        }
        // Outside quotes: a comma starts a field, a line end ends the record
        // (a CR followed by a LF ends it with the LF; a CR that ends the text
        // waits for the next byte), anything else is taken as it is.
        if (c == ',') {
            place = CsvPlace::FIELD_START;
        } else if (c == '\n') {
            place = CsvPlace::FIELD_START;
            end = i + 1;
        } else if (c == '\r') {
            if (i + 1 == text.size()) break;
            if (text[i + 1] != '\n') {
                place = CsvPlace::FIELD_START;
                end = i + 1;
            }
        } else {
            place = CsvPlace::UNQUOTED;
        }
    }
    scan.scanned = i;
    scan.place = place;
    return end;
}

void csv_append_text(std::string& out, std::string_view value) {
    if (value.empty() || std::string_view("=+-@\t\r").find(value.front()) == std::string_view::npos) {
        csv_append_field(out, value);
        return;
    }
    std::string guarded = "'";
    guarded += value;
    csv_append_field(out, guarded);
}

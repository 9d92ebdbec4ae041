// lines.cpp - batch lines and CSV records.
#include "lines.h"

#include <cstring>

namespace daycount::daycalc {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` from pos begins as a time of day does: one or two digits and a colon.
bool time_of_day_at(std::string_view text, std::size_t pos) {
    std::size_t i = pos;
    while (i < text.size() && i - pos < 2 && is_digit(text[i])) ++i;
    return i > pos && i < text.size() && text[i] == ':';
}

}  // namespace

bool next_line(std::string_view text, std::size_t& pos, std::string_view& line) {
    if (pos >= text.size()) return false;
    const std::size_t start = pos;
    std::size_t i = pos;
    while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
    line = text.substr(start, i - start);
    pos = i + line_end_length(text, i);
    return true;
}

bool blank_line(std::string_view line) {
    for (const char c : line)
        if (!is_blank(c)) return false;
    return true;
}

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
        // A time of day after blanks belongs to the field before it (a date).
        std::size_t after = i;
        while (after < n && is_blank(line[after])) ++after;
        if (after > i && time_of_day_at(line, after)) {
            i = after;
            while (i < n && !is_blank(line[i]) && line[i] != ',') ++i;
        }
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

// ---------------------------------------------------------------- CSV

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

// A blank around a CSV field: a space, or a tab when the tab is no delimiter.
bool csv_blank(char c, char delimiter) { return c == ' ' || (c == '\t' && delimiter != '\t'); }

// Whether c ends an unquoted field's bytes: the delimiter or a line end.
bool csv_field_end(char c, char delimiter) { return c == delimiter || c == '\n' || c == '\r'; }

// The line ends in text[from..to): LFs, and CRs that no LF follows.
int line_ends_in(std::string_view text, std::size_t from, std::size_t to) {
    int ends = 0;
    for (std::size_t i = from; i < to; ++i)
        ends += text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
    return ends;
}

}  // namespace

CsvReader csv_reader(std::string_view text, char delimiter) {
    CsvReader r;
    r.text = text;
    r.delimiter = delimiter;
    return r;
}

void csv_continue(CsvReader& r, std::string_view text) {
    r.text = text;
    r.pos = 0;
}

bool csv_next(CsvReader& r, CsvRecord& out) {
    const std::string_view t = r.text;
    const std::size_t n = t.size();
    if (r.pos >= n) return false;
    const char d = r.delimiter;
    out.fields.clear();
    out.values.clear();
    out.unterminated = false;
    out.line = r.line;
    const std::size_t start = r.pos;
    std::size_t i = r.pos;
    if (r.input_start && t.substr(0, BOM.size()) == BOM) i = BOM.size();
    const std::size_t first = i;
    for (;;) {
        while (i < n && csv_blank(t[i], d)) ++i;
        if (i < n && t[i] == '"') {   // a quoted field, up to its closing quote
            std::size_t piece = ++i;  // the start of the value's piece not yet taken
            bool together = false;    // put together in out.values
            // A value put together is never longer than the rest of the
            // text: with that much room, the values already there stay put.
            if (out.values.capacity() < n - start) out.values.reserve(n - start);
            const std::size_t offset = out.values.size();
            std::size_t value_end = 0;
            for (;;) {
                const void* q = i < n ? std::memchr(t.data() + i, '"', n - i) : nullptr;
                const std::size_t quote = q ? static_cast<std::size_t>(static_cast<const char*>(q) - t.data()) : n;
                r.line += line_ends_in(t, i, quote);
                if (quote == n) {
                    out.unterminated = true;
                    value_end = i = n;
                    break;
                }
                if (quote + 1 < n && t[quote + 1] == '"') {  // a doubled quote: one quote of the value
                    out.values.append(t.data() + piece, quote + 1 - piece);
                    together = true;
                    piece = i = quote + 2;
                    continue;
                }
                value_end = quote;
                i = quote + 1;
                break;
            }
            // Whatever follows the closing quote up to the field's end belongs
            // to the value too, but for blanks at its end.
            const std::size_t rest = i;
            while (i < n && !csv_field_end(t[i], d)) ++i;
            std::size_t rest_end = i;
            while (rest_end > rest && csv_blank(t[rest_end - 1], d)) --rest_end;
            if (together || rest_end > rest) {
                out.values.append(t.data() + piece, value_end - piece);
                out.values.append(t.data() + rest, rest_end - rest);
                out.fields.emplace_back(out.values.data() + offset, out.values.size() - offset);
            } else {
                out.fields.emplace_back(t.data() + piece, value_end - piece);
            }
        } else {
            const std::size_t value = i;
            while (i < n && !csv_field_end(t[i], d)) ++i;
            std::size_t value_end = i;
            while (value_end > value && csv_blank(t[value_end - 1], d)) --value_end;
            out.fields.emplace_back(t.data() + value, value_end - value);
        }
        if (i < n && t[i] == d) {
            ++i;
            continue;
        }
        break;
    }
    out.text = t.substr(start, i - start);
    out.blank = true;
    for (std::size_t k = first; k < i && out.blank; ++k) out.blank = csv_blank(t[k], d);
    const std::size_t end_len = line_end_length(t, i);
    out.line_end = t.substr(i, end_len);
    if (end_len) ++r.line;
    r.pos = i + end_len;
    r.input_start = false;
    return true;
}

namespace {

// The place after text[from..to), bytes outside quotes with no quote among
// them, when `place` is where text[from] stands (FIELD_START or UNQUOTED):
// FIELD_START when nothing but blanks follows a delimiter or a line end.
CsvPlace place_after(std::string_view text, std::size_t from, std::size_t to, CsvPlace place, char delimiter) {
    std::size_t i = to;
    while (i > from && csv_blank(text[i - 1], delimiter)) --i;
    if (i == from) return place;
    const char c = text[i - 1];
    return c == delimiter || c == '\n' || c == '\r' ? CsvPlace::FIELD_START : CsvPlace::UNQUOTED;
}

// The offset just past the last line end in text[from..to), which holds
// bytes outside quotes (a CR at to - 1 ends a line by itself), or 0.
std::size_t last_line_end(std::string_view text, std::size_t from, std::size_t to) {
    if (from >= to) return 0;
    const char* const p = text.data();
    const void* lf = memrchr(p + from, '\n', to - from);
    const std::size_t after_lf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) + 1 : from;
    const void* cr = memrchr(p + after_lf, '\r', to - after_lf);
    if (cr) return static_cast<std::size_t>(static_cast<const char*>(cr) - p) + 1;
    return lf ? after_lf : 0;
}

}  // namespace

std::size_t csv_scan(CsvScan& scan, std::string_view text) {
    const std::size_t n = text.size();
    const char d = scan.delimiter;
    std::size_t i = scan.scanned;
    CsvPlace place = scan.place;
    if (place == CsvPlace::INPUT_START) {
        if (n < BOM.size() && BOM.substr(0, n) == text) return 0;
        if (text.substr(0, BOM.size()) == BOM) i = BOM.size();
        place = CsvPlace::FIELD_START;
    }
    std::size_t end = 0;
    while (i < n) {
        if (place == CsvPlace::QUOTED) {
            const void* q = std::memchr(text.data() + i, '"', n - i);
            if (!q) {
                i = n;
                break;
            }
            i = static_cast<std::size_t>(static_cast<const char*>(q) - text.data()) + 1;
            place = CsvPlace::QUOTE_IN_QUOTED;
            continue;
        }
        if (place == CsvPlace::QUOTE_IN_QUOTED) {
            if (text[i] == '"') {  // a doubled quote
                ++i;
                place = CsvPlace::QUOTED;
                continue;
            }
            place = CsvPlace::UNQUOTED;  // closed: text[i] is read as after the field
        }
        // Outside quotes, up to the next quote: a line end ends the record;
        // a quote there opens a field when only blanks stand between it and
        // the field's start.  A CR that ends the text waits for the next byte.
        const void* q = std::memchr(text.data() + i, '"', n - i);
        if (!q) {
            const std::size_t look = text[n - 1] == '\r' ? n - 1 : n;
            if (const std::size_t e = last_line_end(text, i, look)) end = e;
            place = place_after(text, i, look, place, d);
            i = look;
            break;
        }
        const auto quote = static_cast<std::size_t>(static_cast<const char*>(q) - text.data());
        if (const std::size_t e = last_line_end(text, i, quote)) end = e;
        place = place_after(text, i, quote, place, d) == CsvPlace::FIELD_START ? CsvPlace::QUOTED : CsvPlace::UNQUOTED;
        i = quote + 1;
    }
    scan.scanned = i;
    scan.place = place;
    return end;
}

void csv_append_field(std::string& out, std::string_view value, char delimiter) {
    const bool plain = value.find_first_of("\"\r\n") == std::string_view::npos &&
                       value.find(delimiter) == std::string_view::npos &&
                       (value.empty() || (!is_blank(value.front()) && !is_blank(value.back())));
    if (plain) {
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

void csv_append_text(std::string& out, std::string_view value, char delimiter) {
    if (value.empty() || std::string_view("=+-@\t\r").find(value.front()) == std::string_view::npos) {
        csv_append_field(out, value, delimiter);
        return;
    }
    std::string guarded = "'";
    guarded += value;
    csv_append_field(out, guarded, delimiter);
}

}  // namespace daycount::daycalc

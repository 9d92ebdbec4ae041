// formats_test.cpp - daycalc's readers and writers: dates, counts, batch
// lines, CSV records, and the holiday formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dates.h"
#include "holiday_format.h"
#include "lines.h"
#include "message_text.h"

using namespace daycount::engine;
using namespace daycount::calendars;
using namespace daycount::daycalc;

namespace {

// A holiday of a listing, observed on `day`, its rule's own day `own`.
daycount::ListedHoliday listed(Days day, const char* name, Days own) {
    const auto date = [](Days d) { return std::chrono::sys_days{std::chrono::days{d}}; };
    return {date(day), name, own != day ? std::optional<std::chrono::sys_days>(date(own)) : std::nullopt};
}

constexpr Days TODAY = 20000;  // 2024-10-04, what `today` names in these tests

TEST(ParseDate, AcceptedForms) {
    const Days christmas_eve = days_from_civil(2026, 12, 24);
    struct Case {
        const char* text;
        Days day;
    };
    const Case cases[] = {
        {"2026-01-05", days_from_civil(2026, 1, 5)},
        {"01/05/2026", days_from_civil(2026, 1, 5)},
        {"1/5/2026", days_from_civil(2026, 1, 5)},
        {"1583-01-01", CIVIL_FIRST_DAY},
        {"9999-12-31", CIVIL_LAST_DAY},
        {"2024-02-29", days_from_civil(2024, 2, 29)},
        {"2000-02-29", days_from_civil(2000, 2, 29)},
        {"12/31/9999", CIVIL_LAST_DAY},
        // YYYY/MM/DD: a first number above 99 is a year.
        {"2026/12/24", christmas_eve},
        {"2026/1/5", days_from_civil(2026, 1, 5)},
        // A time of day counts for nothing: the date is the one written.
        {"2026-12-24T10:00", christmas_eve},
        {"2026-12-24t23:59:60", christmas_eve},
        {"2026-12-24 10:00:00", christmas_eve},
        {"2026-12-24  \t9:05", christmas_eve},
        {"2026-12-24T10:00:00.123456", christmas_eve},
        {"2026-12-24T10:00:00,5Z", christmas_eve},
        {"2026-12-24T23:30-08:00", christmas_eve},  // 07:30 UTC the next day: no zone conversion
        {"2026-12-24T00:30+0100", christmas_eve},
        {"2026-12-24T10:00z", christmas_eve},
        {"12/24/2026 10:00", christmas_eve},
        {"2026/12/24 10:00", christmas_eve},
        // Days by the day they are read on, in any letter case.
        {"today", TODAY},
        {"Today", TODAY},
        {"TOMORROW", TODAY + 1},
        {"yesterDay", TODAY - 1},
    };
    for (const Case& c : cases) {
        Days d = 0;
        std::string reason;
        ASSERT_TRUE(parse_date(c.text, TODAY, d, reason)) << c.text << ": " << reason;
        EXPECT_EQ(d, c.day) << c.text;
    }
}

TEST(ParseDate, RefusedWithTheReason) {
    const std::string shape = "not a date (YYYY-MM-DD, YYYY/MM/DD, MM/DD/YYYY, today, tomorrow or yesterday)";
    const std::string time = "not a time of day after the date (HH:MM, HH:MM:SS, a fraction of a second, Z or +hh:mm)";
    const std::string two_digits =
        "the year has two digits: write all four (a spreadsheet saves them when the date cells are formatted as "
        "YYYY-MM-DD)";
    struct Case {
        const char* text;
        std::string reason;
    };
    const Case cases[] = {
        {"2026-02-30", "February 2026 has 28 days"},
        {"1900-02-29", "February 1900 has 28 days"},
        {"2026-13-01", "there is no month 13"},
        {"2026-00-10", "there is no month 0"},
        {"12/32/2026", "December 2026 has 31 days"},
        {"2026/02/30", "February 2026 has 28 days"},
        {"2026/13/01", "there is no month 13"},
        {"1582-12-31", "the year is outside 1583-9999"},
        {"10000-01-01", "the year is outside 1583-9999"},
        {"0000-01-01", "the year is outside 1583-9999"},
        {"99999999999-01-01", "the year is outside 1583-9999"},
        {"12/24/026", "the year is outside 1583-9999"},  // three digits written: no guess either
        // A year of two digits, as a spreadsheet saves 12/24/26: no century guessed.
        {"12/24/26", two_digits},
        {"1/5/7", two_digits},
        {"12/24/26 10:00", two_digits},
        {"2026-1-5x", shape},
        {"2026-01-05 ", shape},
        {"2026-01-05T", shape},
        {"2026-01/05", shape},
        {"2026-100-05", shape},
        {"-2026-01-05", shape},
        {"2026/01/005x", shape},
        {"Todays", shape},
        {"to day", shape},
        {"2026-12-24T24:00", time},
        {"2026-12-24T10:60", time},
        {"2026-12-24T10:5", time},
        {"2026-12-24T100:00", time},
        {"2026-12-24T10:00:61", time},
        {"2026-12-24T10:00:00.", time},
        {"2026-12-24T10:00+1", time},
        {"2026-12-24T10:00+24:00", time},
        {"2026-12-24T10:00Z+01:00", time},
        {"2026-12-24 10h", time},
        {"2026-12-24 x", time},
        {"2026-12-24T10:00 ", time},
        {"", "empty, not a date"},
    };
    for (const Case& c : cases) {
        Days d = 0;
        std::string reason;
        EXPECT_FALSE(parse_date(c.text, TODAY, d, reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
}

// The fast reading of YYYY-MM-DD and the writing of dates agree with the
// calendar's own conversions on every day of the range, and the fast
// reading takes nothing that parse_date would refuse.
TEST(ParseDate, EveryDayOfTheRangeRoundTrips) {
    char text[DATE_TEXT_SIZE];
    std::string reason;
    for (Days d = CIVIL_FIRST_DAY; d <= CIVIL_LAST_DAY; ++d) {
        format_date(d, text);
        const CivilDate c = civil_from_days(d);
        ASSERT_EQ(c.year, (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0'));
        ASSERT_EQ(c.month, (text[5] - '0') * 10 + (text[6] - '0')) << d;
        ASSERT_EQ(c.day, (text[8] - '0') * 10 + (text[9] - '0')) << d;
        Days back = 0;
        ASSERT_TRUE(plain_date(text, back)) << std::string(text, DATE_TEXT_SIZE);
        ASSERT_EQ(back, d);
    }
    format_date(CIVIL_LAST_DAY, text);
    EXPECT_EQ(std::string(text, DATE_TEXT_SIZE), "9999-12-31");
    for (const char* refused : {"1582-12-31", "2026-02-29", "2026-13-01", "2026-00-01", "2026-01-00", "2026-04-31",
                                "2026-01-32", "2026/01/05", "2026-01-5 ", "20260-1-05", "2026-01-0:", "2026-01-/5",
                                "\xb2"
                                "026-01-05",
                                "2026-01-05"}) {
        Days d = 0;
        const bool fast = plain_date(refused, d);
        EXPECT_EQ(fast, std::string_view(refused) == "2026-01-05") << refused;
    }
}

TEST(ParseCount, Table) {
    struct Case {
        const char* text;
        bool ok;
        std::int64_t value;
    };
    const Case cases[] = {
        {"10", true, 10},
        {"+10", true, 10},
        {"-10", true, -10},
        {"0", true, 0},
        {"-0", true, 0},
        {"007", true, 7},
        {"999999999", true, 999999999},
        {"1000000000", false, 0},
        {"99999999999999999999", false, 0},
        {"10x", false, 0},
        {"++3", false, 0},
        {"+-3", false, 0},
        {"1e3", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {" 3", false, 0},
        {"3.0", false, 0},
    };
    for (const Case& c : cases) {
        std::int64_t n = 12345;
        std::string reason;
        EXPECT_EQ(parse_count(c.text, n, reason), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(n, c.value) << c.text;
        }
        if (!c.ok) {
            EXPECT_FALSE(reason.empty()) << c.text;
        }
    }
}

// Zeros in front count for nothing, in every number of every operand: one
// rule, and a message that names the real fault.
TEST(Operands, ZerosInFrontCountForNothing) {
    const struct {
        const char* text;
        int year, month, day;  // year 0: refused with `reason`
        const char* reason;
    } dates[] = {
        {"001583-01-01", 1583, 1, 1, ""},
        {"0001583-01-01", 1583, 1, 1, ""},  // once "outside 1583-9999"
        {"00000000002026-0001-0005", 2026, 1, 5, ""},
        {"2026-001-05", 2026, 1, 5, ""},
        {"0001/005/0002026", 2026, 1, 5, ""},
        {"0000-01-01", 0, 0, 0, "the year is outside 1583-9999"},
        {"000010000-01-01", 0, 0, 0, "the year is outside 1583-9999"},
        {"2026-000-05", 0, 0, 0, "there is no month 0"},
        {"2026-01-0032", 0, 0, 0, "January 2026 has 31 days"},
        {"0013/01/2026", 0, 0, 0, "there is no month 13"},
    };
    for (const auto& c : dates) {
        Days d = 0;
        std::string reason;
        EXPECT_EQ(parse_date(c.text, TODAY, d, reason), c.year != 0) << c.text << ": " << reason;
        if (c.year != 0) {
            EXPECT_EQ(d, days_from_civil(c.year, c.month, c.day)) << c.text;
        } else {
            EXPECT_EQ(reason, c.reason) << c.text;
        }
    }
    const struct {
        const char* text;
        bool ok;
        std::int64_t value;
    } counts[] = {
        {"0000000000000000005", true, 5},  // once "too large": 19 digits
        {"-0000000000000000000000000000007", true, -7},
        {"+0000000000999999999", true, 999999999},
        {"00", true, 0},
        {"0001000000000", false, 0},
        {"000000000000000000000000099999999999999999999", false, 0},
    };
    for (const auto& c : counts) {
        std::int64_t n = 12345;
        std::string reason;
        EXPECT_EQ(parse_count(c.text, n, reason), c.ok) << c.text;
        EXPECT_EQ(c.ok ? n : 0, c.value) << c.text;
        if (!c.ok) {
            EXPECT_EQ(reason, "too large: at most 999999999 either way") << c.text;
        }
    }
    int year = 0;
    std::string reason;
    EXPECT_TRUE(parse_year("0000002026", year, reason)) << reason;
    EXPECT_EQ(year, 2026);
    for (const char* text : {"0000", "00001582", "00010000"}) {
        EXPECT_FALSE(parse_year(text, year, reason)) << text;
        EXPECT_EQ(reason, "outside 1583-9999") << text;
    }
}

TEST(QuotedInput, CutShortAndEscaped) {
    const std::string x58(58, 'x'), x59(59, 'x'), x60(60, 'x');
    std::string escaped_sixty;  // 60 bytes of controls, each escaped
    for (int i = 0; i < 60; ++i) escaped_sixty += "\\x01";
    struct Case {
        std::string input;
        std::string shown;
    };
    const Case cases[] = {
        {"2026-02-30", "'2026-02-30'"},
        {"", "''"},
        {"a 'b' \\ c", "'a 'b' \\ c'"},  // quotes and backslashes as they are
        // A terminal's escape sequences, and the C0 controls and DEL.
        {"\x1b]0;pwned\x07", "'\\x1b]0;pwned\\x07'"},
        {"a\nb\tc\rd", "'a\\nb\\tc\\rd'"},
        {std::string("\0\x01\x1f\x7f", 4), "'\\x00\\x01\\x1f\\x7f'"},
        // Text in UTF-8 stays; the C1 controls, the separators and the
        // bidirectional controls are escaped byte by byte, their neighbours not.
        {"D\u00eda \u4e2d \U0001F600", "'D\u00eda \u4e2d \U0001F600'"},
        {"\u0085 \u009b", "'\\xc2\\x85 \\xc2\\x9b'"},
        {"\u00a0\u0084", "'\u00a0\\xc2\\x84'"},
        {"\u2027\u2028\u2029\u202f", "'\u2027\\xe2\\x80\\xa8\\xe2\\x80\\xa9\u202f'"},
        {"\u202a\u202e", "'\\xe2\\x80\\xaa\\xe2\\x80\\xae'"},
        {"\u2065\u2066\u2069\u206a", "'\u2065\\xe2\\x81\\xa6\\xe2\\x81\\xa9\u206a'"},
        // Bytes that are no UTF-8: stray, cut short, overlong, a surrogate, beyond U+10FFFF.
        {"\xff\xfe\x80", "'\\xff\\xfe\\x80'"},
        {"a\xc3", "'a\\xc3'"},
        {"\xe2\x80", "'\\xe2\\x80'"},
        {"\xc0\xaf\xe0\x80\xaf", "'\\xc0\\xaf\\xe0\\x80\\xaf'"},
        {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
        {"\xf4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"},
        // 60 bytes of input at most, cut between characters.
        {x60, "'" + x60 + "'"},
        {x60 + "y", "'" + x60 + "...'"},
        {std::string(1 << 20, 'z'), "'" + std::string(60, 'z') + "...'"},
        {x58 + "\u00e9", "'" + x58 + "\u00e9'"},
        {x59 + "\u00e9", "'" + x59 + "...'"},
        {x58 + "\U0001F600", "'" + x58 + "...'"},
        {std::string(61, '\x01'), "'" + escaped_sixty + "...'"},
    };
    for (const Case& c : cases) EXPECT_EQ(quoted_input(c.input), c.shown) << c.input.substr(0, 80);
    EXPECT_EQ(field_error("DATE", "\x1b[2J", "not a date"), "DATE '\\x1b[2J': not a date");
}

TEST(BatchLines, LineEndsAndTheLastLine) {
    const struct {
        std::string_view text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a 1\r\n\nb 2\nc 3", {"a 1", "", "b 2", "c 3"}},
        {"x\ry\n", {"x", "y"}},  // a CR alone ends a line (it once stayed in it)
        {"x\r\ry\r", {"x", "", "y"}},
        {"\n\r\n\r", {"", "", ""}},
        {"a\n", {"a"}},  // an input ending in a line end has no empty line after it
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        std::size_t pos = 0;
        std::string_view line;
        while (next_line(c.text, pos, line)) lines.emplace_back(line);
        EXPECT_EQ(lines, c.lines) << quoted_input(c.text);
        EXPECT_EQ(pos, c.text.size());
    }
}

TEST(BatchLines, Fields) {
    struct Case {
        const char* line;
        int count;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"2026-01-05 10", 2, "2026-01-05", "10"},
        {"  2026-01-05\t\t-3  ", 2, "2026-01-05", "-3"},
        {"2026-01-05,10", 2, "2026-01-05", "10"},
        {"2026-01-05 , 10", 2, "2026-01-05", "10"},
        {"2026-01-05", 1, "2026-01-05", ""},
        {"", 0, "", ""},
        {"   ", 0, "", ""},
        {"a b c", -1, "", ""},
        {"a,,b", -1, "", ""},
        {"a,", -1, "", ""},
        {",a", -1, "", ""},
        {"a, ,b", -1, "", ""},
    };
    for (const Case& c : cases) {
        const LineFields f = split_line(c.line);
        ASSERT_EQ(f.count, c.count) << "'" << c.line << "'";
        if (c.count >= 1) {
            EXPECT_EQ(f.field[0], c.first) << c.line;
        }
        if (c.count == 2) {
            EXPECT_EQ(f.field[1], c.second) << c.line;
        }
    }
}

// A record as the tests keep it: its values copied out of the reader's.
struct Row {
    std::string text, line_end;
    std::vector<std::string> fields;
    bool blank, unterminated;
    int line;
};

// Every record of `text`, and the records' bytes joined again.
std::vector<Row> read_csv(std::string_view text, std::string& joined, char delimiter = ',') {
    std::vector<Row> rows;
    CsvReader r = csv_reader(text, delimiter);
    CsvRecord row;
    while (csv_next(r, row)) {
        joined += row.text;
        joined += row.line_end;
        rows.push_back({std::string(row.text), std::string(row.line_end),
                        std::vector<std::string>(row.fields.begin(), row.fields.end()), row.blank, row.unterminated,
                        row.line});
    }
    return rows;
}

TEST(Csv, QuotedFieldsLineEndsAndTheByteOrderMark) {
    const std::string text =
        "\xEF\xBB\xBF"
        "date,\"a, b\"\r\n"
        "\"2026-01-05\",\"say \"\"hi\"\"\"\r\n"
        "x,\"two\nlines\"\n"
        "\n"
        ",\n"
        "y,\"cr\ralone\"\rz\r"
        "last,\"\"";
    std::string joined;
    const std::vector<Row> rows = read_csv(text, joined);
    EXPECT_EQ(joined, text);  // every byte belongs to one record, in order
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].fields, (std::vector<std::string>{"date", "a, b"}));
    EXPECT_EQ(rows[0].line_end, "\r\n");
    EXPECT_EQ(rows[1].fields, (std::vector<std::string>{"2026-01-05", "say \"hi\""}));
    EXPECT_EQ(rows[2].fields, (std::vector<std::string>{"x", "two\nlines"}));
    EXPECT_EQ(rows[2].line, 3);
    EXPECT_EQ(rows[2].line_end, "\n");
    EXPECT_EQ(rows[3].fields, (std::vector<std::string>{""}));
    EXPECT_EQ(rows[3].line, 5);  // after the line inside the quoted field
    EXPECT_TRUE(rows[3].blank);
    EXPECT_EQ(rows[4].fields, (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(rows[4].blank);
    // A CR alone ends a record, and a line inside a quoted field.
    EXPECT_EQ(rows[5].fields, (std::vector<std::string>{"y", "cr\ralone"}));
    EXPECT_EQ(rows[5].line_end, "\r");
    EXPECT_EQ(rows[6].fields, (std::vector<std::string>{"z"}));
    EXPECT_EQ(rows[6].line, 9);
    EXPECT_EQ(rows[7].fields, (std::vector<std::string>{"last", ""}));
    EXPECT_EQ(rows[7].line_end, "");
    for (const Row& row : rows) EXPECT_FALSE(row.unterminated);
}

// Blanks around a field are no part of its value, and the delimiter is the
// one given; the record's bytes stay as they are.
TEST(Csv, BlanksAroundFieldsAndDelimiters) {
    const struct {
        std::string_view record;
        char delimiter;
        std::vector<std::string> fields;
        bool blank;
    } cases[] = {
        {" 2026-01-05 , 10\t", ',', {"2026-01-05", "10"}, false},
        {"a, \"b, c\" ,d", ',', {"a", "b, c", "d"}, false},  // a quote after blanks opens a quoted field
        {"\" x \"", ',', {" x "}, false},                    // blanks inside quotes stay
        {"\"a\"  b ,c", ',', {"a  b", "c"}, false},          // text after the closing quote, less blanks at its end
        {"\"a\"\"b\"  ", ',', {"a\"b"}, false},
        {"x a\"b", ',', {"x a\"b"}, false},  // a quote inside an unquoted field is text
        {"  ", ',', {""}, true},
        {" \t ", ',', {""}, true},
        {"", ',', {""}, true},
        {",", ',', {"", ""}, false},
        {"a;b,c; \"d;e\"", ';', {"a", "b,c", "d;e"}, false},
        {"a|b|", '|', {"a", "b", ""}, false},
        {"a\t b\t\"c\td\"", '\t', {"a", "b", "c\td"}, false},  // with a tab as delimiter, only spaces are blanks
        {"\t", '\t', {"", ""}, false},
    };
    for (const auto& c : cases) {
        std::string joined;
        const std::vector<Row> rows = read_csv(std::string(c.record) + "\n", joined, c.delimiter);
        ASSERT_EQ(rows.size(), 1u) << quoted_input(c.record);
        EXPECT_EQ(rows[0].fields, c.fields) << quoted_input(c.record);
        EXPECT_EQ(rows[0].text, c.record);
        EXPECT_EQ(rows[0].blank, c.blank) << quoted_input(c.record);
    }
}

TEST(Csv, AnUnterminatedQuoteRunsToTheEnd) {
    std::string joined;
    const std::vector<Row> rows = read_csv("a\n\"b,\nc\n", joined);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[1].unterminated);
    EXPECT_EQ(rows[1].fields, (std::vector<std::string>{"b,\nc\n"}));
}

TEST(Csv, WrittenFieldsReadBack) {
    const std::vector<std::string> values = {"plain",     "",     "a,b",  "q\"q", "\"",
                                             "line\nend", "cr\r", " sp ", "\tt",  "a;b|c"};
    for (const char delimiter : {',', ';', '|', '\t'}) {
        std::string line;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i) line += delimiter;
            csv_append_field(line, values[i], delimiter);
        }
        std::string joined;
        const std::vector<Row> rows = read_csv(line + "\r\n", joined, delimiter);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].fields, values) << quoted_input(line);
    }
    std::string plain;
    csv_append_field(plain, "2026-01-05");
    EXPECT_EQ(plain, "2026-01-05");
}

TEST(Csv, TextThatASpreadsheetWouldRunIsWrittenAsText) {
    const struct {
        const char* value;
        const char* field;
        bool guarded;  // a ' put in front
    } cases[] = {
        {"=1+1", "'=1+1", true},
        {"+1", "'+1", true},
        {"-1", "'-1", true},
        {"@SUM(A1)", "'@SUM(A1)", true},
        {"\t1", "'\t1", true},
        {"\r1", "\"'\r1\"", true},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"", true},
        {"New Years", "New Years", false},
        {"a=b", "a=b", false},
        {"'quoted'", "'quoted'", false},
        {" =1", "\" =1\"", false},  // quoted: a blank at its start would be lost when read
        {"", "", false},
    };
    for (const auto& c : cases) {
        std::string field;
        csv_append_text(field, c.value);
        EXPECT_EQ(field, c.field) << c.value;
        // Read back, the field is the text, with the guard in front.
        std::string joined;
        const std::vector<Row> rows = read_csv(field + "\n", joined);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].fields.at(0), (c.guarded ? "'" : "") + std::string(c.value));
    }
    HolidayList list;
    list.calendar = "t";
    list.holidays.push_back(listed(days_from_civil(2026, 1, 1), "=cmd|' /C calc'!A0", days_from_civil(2026, 1, 1)));
    std::string csv;
    format_csv(list, csv);
    EXPECT_EQ(csv, "date,weekday,name,actual\r\n2026-01-01,Thursday,'=cmd|' /C calc'!A0,\r\n");
}

HolidayList two_holidays() {
    HolidayList list;
    list.calendar = "fed";
    list.holidays.push_back(listed(days_from_civil(2026, 1, 1), "New Years", days_from_civil(2026, 1, 1)));
    // Observed on the Friday before its own day.
    list.holidays.push_back(
        listed(days_from_civil(2026, 12, 25), "Say \"Hi\", \\ ; you", days_from_civil(2026, 12, 26)));
    return list;
}

TEST(HolidayFormats, TextCsvJson) {
    const HolidayList list = two_holidays();
    std::string text, csv, json;
    format_text(list, text);
    EXPECT_EQ(text,
              "2026-01-01  Thu  New Years\n"
              "2026-12-25  Fri  Say \"Hi\", \\ ; you  (observed; falls on Saturday, 2026-12-26)\n");
    format_csv(list, csv);
    EXPECT_EQ(csv,
              "date,weekday,name,actual\r\n2026-01-01,Thursday,New Years,\r\n"
              "2026-12-25,Friday,\"Say \"\"Hi\"\", \\ ; you\",2026-12-26\r\n");
    format_json(list, json);
    EXPECT_EQ(json,
              "[\n  {\"date\":\"2026-01-01\",\"weekday\":\"Thursday\",\"name\":\"New Years\",\"actual\":null},\n"
              "  {\"date\":\"2026-12-25\",\"weekday\":\"Friday\",\"name\":\"Say \\\"Hi\\\", \\\\ ; you\","
              "\"actual\":\"2026-12-26\"}\n]\n");
    std::string empty;
    format_json(HolidayList{}, empty);
    EXPECT_EQ(empty, "[]\n");
    std::string control;
    json_append_string(control, std::string_view("a\x01\tb\n", 5));
    EXPECT_EQ(control, "\"a\\u0001\\tb\\n\"");
}

TEST(HolidayFormats, IcsLinesEscapesAndUids) {
    const HolidayList list = two_holidays();
    std::string ics;
    format_ics(list, 1767225600 + 3723, ics);  // 2026-01-01 01:02:03 UTC
    EXPECT_NE(ics.find("\r\nDTSTAMP:20260101T010203Z\r\n"), std::string::npos);
    EXPECT_NE(ics.find("\r\nDTSTART;VALUE=DATE:20261225\r\nDTEND;VALUE=DATE:20261226\r\n"), std::string::npos);
    EXPECT_NE(
        ics.find(
            "\r\nSUMMARY:Say \"Hi\"\\, \\\\ \\; you\r\nDESCRIPTION:Observed\\; falls on Saturday\\, 2026-12-26\r\n"),
        std::string::npos);
    EXPECT_EQ(ics.find("DESCRIPTION"), ics.rfind("DESCRIPTION"));  // the holiday on its own day has none
    EXPECT_EQ(ics.substr(0, 17), "BEGIN:VCALENDAR\r\n");
    EXPECT_EQ(ics.substr(ics.size() - 15), "END:VCALENDAR\r\n");
    // Each line ends in CRLF, no bare LF.
    for (std::size_t i = 0; i < ics.size(); ++i)
        if (ics[i] == '\n') {
            ASSERT_EQ(ics[i - 1], '\r') << i;
        }
    // The same holidays give the same UIDs; another calendar gives others.
    std::string again, other;
    format_ics(list, 0, again);
    HolidayList ca = two_holidays();
    ca.calendar = "ca";
    format_ics(ca, 0, other);
    auto uids = [](const std::string& s) {
        std::vector<std::string> all;
        for (std::size_t at = s.find("UID:"); at != std::string::npos; at = s.find("UID:", at + 1))
            all.push_back(s.substr(at, s.find('\r', at) - at));
        return all;
    };
    EXPECT_EQ(uids(ics), uids(again));
    ASSERT_EQ(uids(ics).size(), 2u);
    EXPECT_NE(uids(ics)[0], uids(ics)[1]);
    EXPECT_NE(uids(ics)[0], uids(other)[0]);
}

TEST(HolidayFormats, IcsEventsOfTheLastDayAndOfTwoRulesOnOneDay) {
    HolidayList list;
    list.calendar = "t";
    const Days last = days_from_civil(9999, 12, 31);
    list.holidays = {
        listed(last - 1, "Eve", last - 1),
        listed(last, "Founders", last),  // given by two rules: rules 1 and 3
        listed(last, "Other", last),
        listed(last, "Founders", last),
    };
    std::string ics;
    format_ics(list, ICS_STAMP_LAST, ics);
    EXPECT_NE(ics.find("\r\nDTSTAMP:99991231T235959Z\r\n"), std::string::npos);
    // The day before the last ends on the last; an event of the last day has
    // a start alone: the day after it has no year of four digits.
    EXPECT_NE(ics.find("\r\nDTSTART;VALUE=DATE:99991230\r\nDTEND;VALUE=DATE:99991231\r\nSUMMARY:Eve\r\n"),
              std::string::npos);
    EXPECT_NE(ics.find("\r\nDTSTART;VALUE=DATE:99991231\r\nSUMMARY:Founders\r\n"), std::string::npos);
    EXPECT_NE(ics.find("\r\nDTSTART;VALUE=DATE:99991231\r\nSUMMARY:Other\r\n"), std::string::npos);
    EXPECT_EQ(ics.find("DTEND;VALUE=DATE:1000"), std::string::npos);
    // One event for the name given twice on one day, and UIDs that differ.
    std::vector<std::string> uids, summaries;
    for (std::size_t at = ics.find("\r\nUID:"); at != std::string::npos; at = ics.find("\r\nUID:", at + 1))
        uids.push_back(ics.substr(at + 2, ics.find('\r', at + 2) - at - 2));
    for (std::size_t at = ics.find("\r\nSUMMARY:"); at != std::string::npos; at = ics.find("\r\nSUMMARY:", at + 1))
        summaries.push_back(ics.substr(at + 10, ics.find('\r', at + 2) - at - 10));
    EXPECT_EQ(summaries, (std::vector<std::string>{"Eve", "Founders", "Other"}));
    ASSERT_EQ(uids.size(), 3u);
    EXPECT_TRUE(uids[0] != uids[1] && uids[1] != uids[2] && uids[0] != uids[2]);
}

TEST(HolidayFormats, IcsStampFromSourceDateEpoch) {
    constexpr std::int64_t NOW = 1767225600;  // 2026-01-01 00:00:00 UTC
    struct Case {
        const char* fixed;  // SOURCE_DATE_EPOCH, or null when unset
        std::int64_t now;
        std::int64_t stamp;  // -1: refused
    };
    const Case cases[] = {
        {nullptr, NOW, NOW},
        {"", NOW, NOW},  // set but empty: as if unset
        {nullptr, -5, 0},
        {nullptr, ICS_STAMP_LAST + 1, ICS_STAMP_LAST},  // a clock beyond the years of four digits
        {"0", NOW, 0},
        {"1767225600", 5, NOW},
        {"253402300799", NOW, ICS_STAMP_LAST},
        {"007", NOW, 7},  // zeros in front, as everywhere
        {"253402300800", NOW, -1},
        {"9223372036854775807", NOW, -1},
        {"99999999999999999999999", NOW, -1},
        {"-1", NOW, -1},
        {"-0", NOW, -1},
        {"+5", NOW, -1},
        {" 5", NOW, -1},
        {"5 ", NOW, -1},
        {"1e9", NOW, -1},
        {"1.5", NOW, -1},
        {"5x", NOW, -1},
        {"0x10", NOW, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixed ? c.fixed : "(unset)");
        std::int64_t stamp = -2;
        std::string error;
        EXPECT_EQ(ics_stamp(c.fixed, c.now, stamp, error), c.stamp >= 0);
        if (c.stamp >= 0) {
            EXPECT_EQ(stamp, c.stamp);
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(error, "SOURCE_DATE_EPOCH '" + std::string(c.fixed) +
                                 "': not a whole number of seconds from 0 to 253402300799 (9999-12-31 23:59:59 UTC)");
        }
    }
}

TEST(HolidayFormats, IcsFoldsAt75OctetsBetweenCharacters) {
    std::string line = "SUMMARY:";
    for (int i = 0; i < 60; ++i) line += "\xC3\xA9";  // e acute: two octets
    std::string out;
    ics_append_line(out, line);
    std::string unfolded;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string piece = out.substr(start, end - start);
        EXPECT_LE(piece.size(), 75u);
        EXPECT_NE(static_cast<unsigned char>(piece[start == 0 ? 0 : 1]) & 0xC0, 0x80u) << "a fold splits a character";
        unfolded += start == 0 ? piece : piece.substr(1);
        start = end + 2;
    }
    EXPECT_EQ(unfolded, line);
    std::string short_line;
    ics_append_line(short_line, std::string(75, 'x'));
    EXPECT_EQ(short_line, std::string(75, 'x') + "\r\n");
}

}  // namespace

// commands_test.cpp - daycalc's commands without a process: the command
// line read into values, `today` asked only when an operand names it, batch
// lines and CSV rows answered, and the years of a holiday listing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "batch.h"
#include "command_line.h"
#include "input.h"
#include "listings.h"
#include "queries.h"

namespace {

ParsedLine read(std::vector<const char*> args) {
    args.insert(args.begin(), "daycalc");
    return read_command_line(static_cast<int>(args.size()), args.data());
}

// ------------------------------------------------------------ the command line

TEST(CommandLine, ValuesOfEachCommand) {
    struct Case {
        std::vector<const char*> args;
        Command command;
        std::optional<std::string> cal;
        int operands;
        std::string a, b;
        Land land;
        HolidayFormat format;
    };
    const Case cases[] = {
        {{"add", "2026-01-05", "10"}, Command::ADD, {}, 2, "2026-01-05", "10", Land::ANY, HolidayFormat::TEXT},
        {{"add", "--calendar-days", "x", "--land", "before", "1", "--cal", "ca"},
         Command::ADD, "ca", 2, "x", "1", Land::BEFORE, HolidayFormat::TEXT},
        {{"add", "--calendar-days", "--land", "after", "-"}, Command::ADD, {}, 1, "-", "", Land::AFTER,
         HolidayFormat::TEXT},
        {{"add", "--cal", "", "-3"}, Command::ADD, "", 1, "-3", "", Land::ANY, HolidayFormat::TEXT},  // given, empty
        {{"between", "a", "b"}, Command::BETWEEN, {}, 2, "a", "b", Land::ANY, HolidayFormat::TEXT},
        {{"check"}, Command::CHECK, {}, 0, "", "", Land::ANY, HolidayFormat::TEXT},
        {{"holidays", "2026"}, Command::HOLIDAYS, {}, 1, "2026", "", Land::ANY, HolidayFormat::TEXT},
        {{"holidays", "--format", "csv", "2026", "2027"}, Command::HOLIDAYS, {}, 2, "2026", "2027", Land::ANY,
         HolidayFormat::CSV},
        {{"holidays", "--format", "json", "1"}, Command::HOLIDAYS, {}, 1, "1", "", Land::ANY, HolidayFormat::JSON},
        {{"holidays", "--cal", "us", "--format", "ics", "1"}, Command::HOLIDAYS, "us", 1, "1", "", Land::ANY,
         HolidayFormat::ICS},
        {{"calendars"}, Command::CALENDARS, {}, 0, "", "", Land::ANY, HolidayFormat::TEXT},
    };
    for (const Case& c : cases) {
        const ParsedLine p = read(c.args);
        SCOPED_TRACE(c.args[0] + std::string(" ...") + std::to_string(c.args.size()));
        ASSERT_EQ(p.read, LineRead::RUN) << p.text;
        EXPECT_EQ(p.line.command, c.command);
        EXPECT_EQ(p.line.cal, c.cal);
        EXPECT_EQ(p.line.operands, c.operands);
        EXPECT_EQ(p.line.a, c.a);
        EXPECT_EQ(p.line.b, c.b);
        EXPECT_EQ(p.line.land, c.land);
        EXPECT_EQ(p.line.format, c.format);
    }
}

TEST(CommandLine, CsvOptions) {
    ParsedLine p = read({"between", "--csv", "--date-column", "from", "--end-column", "3", "--result-column", "r"});
    ASSERT_EQ(p.read, LineRead::RUN) << p.text;
    EXPECT_EQ(p.line.csv, "");
    EXPECT_EQ(p.line.date_column, "from");
    EXPECT_EQ(p.line.end_column, "3");
    EXPECT_EQ(p.line.count_column, "");
    EXPECT_EQ(p.line.result_column, "r");
    p = read({"add", "-"});
    EXPECT_EQ(p.line.csv, std::nullopt);
    EXPECT_EQ(p.line.result_column, std::nullopt);
    EXPECT_EQ(p.line.delimiter, std::nullopt);
    EXPECT_EQ(p.line.count, std::nullopt);
    // --csv FILE, the delimiter, and one count for every row.
    const struct {
        std::vector<const char*> args;
        std::optional<std::string> csv;
        std::optional<char> delimiter;
        std::optional<std::string> count;
        int operands;
    } cases[] = {
        {{"add", "--csv", "in.csv", "--count", "-5"}, "in.csv", {}, "-5", 0},
        {{"add", "--csv=in.csv", "-"}, "in.csv", {}, {}, 1},
        {{"add", "--csv", "-", "--delimiter", ";"}, "-", ';', {}, 0},
        {{"check", "--delimiter", "tab", "--csv"}, "", '\t', {}, 0},
        {{"check", "--delimiter", "\t", "--csv"}, "", '\t', {}, 0},
        {{"between", "--csv", "--delimiter", "|", "-"}, "", '|', {}, 1},
        {{"add", "--delimiter", ",", "-", "3"}, {}, ',', {}, 2},  // read, then refused without --csv
    };
    for (const auto& c : cases) {
        p = read(c.args);
        SCOPED_TRACE(c.args[1]);
        ASSERT_EQ(p.read, LineRead::RUN) << p.text;
        EXPECT_EQ(p.line.csv, c.csv);
        EXPECT_EQ(p.line.delimiter, c.delimiter);
        EXPECT_EQ(p.line.count, c.count);
        EXPECT_EQ(p.line.operands, c.operands);
    }
    p = read({"add", "--csv", "--delimiter", ":"});
    EXPECT_EQ(p.read, LineRead::REFUSED);
    EXPECT_NE(p.text.find("--delimiter"), std::string::npos) << p.text;
}

TEST(CommandLine, HelpVersionAndRefusals) {
    struct Case {
        std::vector<const char*> args;
        LineRead read;
        std::string text;  // its start
    };
    const Case cases[] = {
        {{"--version"}, LineRead::PRINT, "daycalc " DAYCALC_VERSION "\n"},
        {{"--help"}, LineRead::PRINT, "daycalc: business-day arithmetic over the years 1583 to 9999\n"},
        {{"add", "--help"}, LineRead::PRINT, "The date N working days (or calendar days) from DATE\n"},
        {{"calendars", "-h"}, LineRead::PRINT, "The calendars that --cal can name\n"},
        {{"ad", "1"}, LineRead::REFUSED,
         "unknown command 'ad' (commands: add, between, check, holidays, calendars) (see: daycalc --help)"},
        {{}, LineRead::REFUSED, "A subcommand is required (see: daycalc --help)"},
        {{"add", "--land", "after", "x", "1"}, LineRead::REFUSED, "--land requires --calendar-days"},
        {{"holidays", "--format", "xml", "2026"}, LineRead::REFUSED, "--format: xml not in {text,csv,json,ics}"},
        {{"check", "a", "b"}, LineRead::REFUSED,
         "The following argument was not expected: b (see: daycalc check --help)"},
    };
    for (const Case& c : cases) {
        const ParsedLine p = read(c.args);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(p.read, c.read);
        EXPECT_EQ(p.text.substr(0, c.text.size()), c.text);
    }
}

// ------------------------------------------------------------ queries

int today_asked = 0;
Days a_friday() {  // 2026-01-02
    ++today_asked;
    return days_from_civil(2026, 1, 2);
}

struct Fixture {
    Calendar cal = builtin_calendar(CalendarId::FEDERAL);
    WorkdayIndex index{cal};
    Query query(Question question) {
        Query q;
        q.question = question;
        q.calendar = &cal;
        q.index = &index;
        q.today = a_friday;
        return q;
    }
};

// `today` is the query's own day, asked only for an operand `today` (so a
// run that names no `today` never reads the local time).
TEST(Queries, TodayIsAskedOnlyWhenNamed) {
    Fixture f;
    struct Case {
        Question question;
        const char *a, *b;
        const char* out;
        int asked;
    };
    const Case cases[] = {
        {Question::ADD, "today", "1", "2026-01-05", 1},
        {Question::ADD, "2026-01-02", "1", "2026-01-05", 0},
        {Question::BETWEEN, "today", "today", "0", 2},
        {Question::BETWEEN, "2026-01-02", "2026-01-20", "11", 0},
        {Question::CHECK, "today", "", "working day", 1},
        {Question::CHECK, "Yesterday", "", "New Years", 1},
        {Question::ADD, "TOMORROW", "0", "2026-01-03", 1},
        {Question::CHECK, "todays", "", "", 0},
    };
    for (const Case& c : cases) {
        today_asked = 0;
        std::string out, error;
        bool day_off = true;
        const bool ok = answer(f.query(c.question), c.a, c.b, out, error, day_off);
        EXPECT_EQ(ok, *c.out != '\0') << c.a << ": " << error;
        EXPECT_EQ(out, c.out) << c.a;
        EXPECT_EQ(today_asked, c.asked) << c.a << " " << c.b;
    }
}

TEST(BatchLines, EachLineItsAnswerOrItsFault) {
    Fixture f;
    const std::string long_line = std::string(70, 'x') + " 1 2";
    const std::optional<std::string_view> none;
    struct Case {
        Question question;
        std::string line;
        std::optional<std::string_view> count;  // add - N
        const char* out;                        // with its LF
        std::string error;
    };
    const Case cases[] = {
        {Question::ADD, "2026-01-05 10", none, "2026-01-20\n", ""},
        {Question::ADD, "2026-01-05,-3", none, "2025-12-30\n", ""},
        {Question::ADD, "", none, "\n", ""},  // an empty line, or a blank one: no answer, and no fault
        {Question::ADD, " \t ", none, "\n", ""},
        {Question::ADD, "2026-01-05", none, "\n", "expected DATE N, found '2026-01-05'"},
        {Question::ADD, long_line, none, "\n", "expected DATE N, found '" + std::string(60, 'x') + "...'"},
        {Question::ADD, "2026-01-05 x", none, "\n", "N 'x': not a whole number of days"},
        {Question::ADD, "2026-01-05 10:00 10", none, "2026-01-20\n", ""},  // a date with its time of day
        {Question::ADD, "2026-01-05", "10", "2026-01-20\n", ""},
        {Question::ADD, "2026-01-05T08:00", "-3", "2025-12-30\n", ""},
        {Question::ADD, "2026-01-05 10", "10", "\n", "expected DATE, found '2026-01-05 10'"},
        {Question::ADD, std::string(LINE_LIMIT + 1, '7'), none, "\n",
         "a line longer than 65536 bytes: '" + std::string(60, '7') + "...'"},
        {Question::BETWEEN, "2026-01-20 2026-01-05", none, "-10\n", ""},
        {Question::BETWEEN, "2026-01-20 9:00 2026-01-05 17:00", none, "-10\n", ""},
        {Question::BETWEEN, "2026-01-20,", none, "\n", "expected DATE1 DATE2, found '2026-01-20,'"},
        {Question::CHECK, "2026-12-25", none, "Christmas\n", ""},  // a day off is an answer
        {Question::CHECK, "2026-12-25 1", none, "\n", "expected DATE, found '2026-12-25 1'"},
    };
    for (const Case& c : cases) {
        std::string out, error;
        const std::string shown = c.line.substr(0, 40);
        EXPECT_EQ(answer_line(f.query(c.question), c.line, out, error, c.count), c.error.empty()) << shown;
        EXPECT_EQ(out, c.out) << shown;
        EXPECT_EQ(error, c.error) << shown;
    }
}

TEST(CsvRows, ColumnsFoundByNameOrNumber) {
    Fixture f;
    const std::vector<std::string_view> header{"id", "3", "Start", "n", "When", "WHEN"};
    const std::string names = "the header has 6 columns: id, 3, Start, n, When, WHEN";
    struct Case {
        Question question;
        std::string date, other;
        std::optional<std::string> count;  // --count N
        int date_field, other_field, need;  // date_field -1: refused
        std::string error;
    };
    const Case cases[] = {
        {Question::ADD, "Start", "n", {}, 2, 3, 4, ""},
        {Question::ADD, "1", "3", {}, 0, 1, 2, ""},  // "3" is a column's name before it is a number
        {Question::BETWEEN, "4", "Start", {}, 3, 2, 4, ""},
        {Question::CHECK, "2", "", {}, 1, -1, 2, ""},  // check takes no other column
        {Question::ADD, "start", "N", {}, 2, 3, 4, ""},  // in another letter case: the one column so named
        {Question::ADD, "when", "n", {}, -1, 0, 0,
         "--date-column 'when': names 2 columns in other letter cases ('When, WHEN'): give the one meant as it is "
         "written"},
        {Question::ADD, "WHEN", "n", {}, 5, 3, 6, ""},  // the exact name first
        {Question::ADD, "Start", "", "5", 2, -1, 3, ""},  // --count: no count column
        {Question::ADD, "0", "n", {}, -1, 0, 0, "--date-column '0': no such column (" + names + ")"},
        {Question::ADD, "Start", "7", {}, -1, 0, 0, "--count-column '7': no such column (" + names + ")"},
        {Question::BETWEEN, "Start", "end", {}, -1, 0, 0, "--end-column 'end': no such column (" + names + ")"},
    };
    for (const Case& c : cases) {
        CsvColumns columns;
        columns.date = c.date;
        columns.other = c.other;
        columns.count = c.count;
        CsvFields fields;
        std::string error;
        const bool ok = csv_fields(f.query(c.question), columns, header, fields, error);
        EXPECT_EQ(ok, c.date_field >= 0) << c.date << " " << error;
        EXPECT_EQ(error, c.error);
        if (ok) {
            EXPECT_EQ(fields.date, c.date_field) << c.date;
            EXPECT_EQ(fields.other, c.other_field) << c.other;
            EXPECT_EQ(fields.need, c.need) << c.date;
        }
    }
}

TEST(CsvRows, EachRowItsAnswerOrItsFault) {
    Fixture f;
    const CsvFields fields{2, 0, 3};
    CsvColumns columns;
    struct Case {
        std::string text;
        const char* result;
        const char* error;
    };
    const Case cases[] = {
        {"10,x,2026-01-05\n", "2026-01-20", ""},
        {" 10 ,x, 2026-01-05 \n", "2026-01-20", ""},  // blanks around the fields are no part of them
        {"\"1\"\"0\",x,\"2026-01-05\"\n", "", "N '1\"0': not a whole number of days"},
        {"10,x\n", "", "the row has 2 fields, the columns need 3"},
        {"10,x,\"2026-01-05\n", "", "a quoted field has no closing quote"},
    };
    for (const Case& c : cases) {
        CsvReader reader = csv_reader(c.text);
        CsvRecord row;
        ASSERT_TRUE(csv_next(reader, row));
        std::string result, error;
        EXPECT_EQ(answer_row(f.query(Question::ADD), columns, fields, row, result, error), *c.error == '\0') << c.text;
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // One count for every row.
    columns.count = "-3";
    CsvReader reader = csv_reader("a,b,2026-01-05\n");
    CsvRecord row;
    ASSERT_TRUE(csv_next(reader, row));
    std::string result, error;
    EXPECT_TRUE(answer_row(f.query(Question::ADD), columns, CsvFields{2, -1, 3}, row, result, error)) << error;
    EXPECT_EQ(result, "2025-12-30");
}

// ------------------------------------------------------------ listings

TEST(HolidayYears, InsideTheCalendarsYears) {
    Calendar cal;
    cal.name = "short";
    cal.first_year = 1971;
    cal.last_year = 2040;
    struct Case {
        const char* year;
        std::optional<std::string_view> last_year;
        int first, last;  // first 0: refused
        const char* error;
    };
    const Case cases[] = {
        {"2026", {}, 2026, 2026, ""},
        {"1971", "2040", 1971, 2040, ""},
        {"2027", "2026", 0, 0, "LAST_YEAR '2026': before YEAR 2027"},
        {"1970", "2026", 0, 0, "YEAR '1970': outside the years of calendar 'short' (1971-2040)"},
        {"2030", "2041", 0, 0, "LAST_YEAR '2041': outside the years of calendar 'short' (1971-2040)"},
        {"1582", {}, 0, 0, "YEAR '1582': outside 1583-9999"},
        {"2026", "20x", 0, 0, "LAST_YEAR '20x': not a year"},
    };
    for (const Case& c : cases) {
        int first = 0, last = 0;
        std::string error;
        const bool ok = holiday_years(cal, c.year, c.last_year, first, last, error);
        EXPECT_EQ(ok, c.first != 0) << c.year << ": " << error;
        EXPECT_EQ(error.substr(0, std::string_view(c.error).size()), c.error);
        if (ok) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        }
    }
}

}  // namespace

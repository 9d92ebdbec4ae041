// commands_test.cpp - daycalc's commands without a process: the command
// line read into values, `today` asked only when an operand names it, batch
// lines and CSV rows answered, and the years of a holiday listing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "batch.h"
#include "calendar_rules.h"
#include "command_line.h"
#include "input.h"
#include "listings.h"
#include "queries.h"
#include "spans.h"

using namespace daycount::engine;
using namespace daycount::calendars;
using namespace daycount::daycalc;
using daycount::Calendar;
using daycount::Land;

namespace {

ParsedLine read(std::vector<const char*> args) {
    args.insert(args.begin(), "daycalc");
    return read_command_line(static_cast<int>(args.size()), args.data());
}

// ------------------------------------------------------------ the command line

TEST(CommandLine, ValuesOfEachCommand) {
    const std::optional<HolidayFormat> none;
    struct Case {
        std::vector<const char*> args;
        Command command;
        std::optional<std::string> cal;
        int operands;
        std::string a, b;
        Land land;
        std::optional<HolidayFormat> format;
    };
    const Case cases[] = {
        {{"add", "2026-01-05", "10"}, Command::ADD, {}, 2, "2026-01-05", "10", Land::ANY, none},
        {{"add", "--calendar-days", "x", "--land", "before", "1", "--cal", "ca"},
         Command::ADD,
         "ca",
         2,
         "x",
         "1",
         Land::BEFORE,
         none},
        {{"add", "--calendar-days", "--land", "after", "-"}, Command::ADD, {}, 1, "-", "", Land::AFTER, none},
        {{"add", "--cal", "", "-3"}, Command::ADD, "", 1, "-3", "", Land::ANY, none},  // given, empty
        {{"between", "a", "b"}, Command::BETWEEN, {}, 2, "a", "b", Land::ANY, none},
        {{"days", "a", "b", "--format", "json"}, Command::DAYS, {}, 2, "a", "b", Land::ANY, HolidayFormat::JSON},
        {{"check"}, Command::CHECK, {}, 0, "", "", Land::ANY, none},
        {{"holidays", "2026"}, Command::HOLIDAYS, {}, 1, "2026", "", Land::ANY, none},
        {{"holidays", "--format", "csv", "2026", "2027"},
         Command::HOLIDAYS,
         {},
         2,
         "2026",
         "2027",
         Land::ANY,
         HolidayFormat::CSV},
        {{"holidays", "--format=json", "1"}, Command::HOLIDAYS, {}, 1, "1", "", Land::ANY, HolidayFormat::JSON},
        {{"holidays", "--cal", "us", "--format", "ics", "1"},
         Command::HOLIDAYS,
         "us",
         1,
         "1",
         "",
         Land::ANY,
         HolidayFormat::ICS},
        {{"calendars"}, Command::CALENDARS, {}, 0, "", "", Land::ANY, none},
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

// between --inclusive and --per, days --off, --first-per and --last-per.
TEST(CommandLine, CountsAndListsOfASpan) {
    ParsedLine p = read({"between", "--inclusive", "a", "b"});
    ASSERT_EQ(p.read, LineRead::RUN) << p.text;
    EXPECT_TRUE(p.line.inclusive);
    EXPECT_FALSE(p.line.per);
    p = read({"between", "--per", "week", "--format", "csv", "a", "b"});
    ASSERT_EQ(p.read, LineRead::RUN) << p.text;
    EXPECT_FALSE(p.line.inclusive);
    EXPECT_EQ(p.line.per, Period::WEEK);
    EXPECT_EQ(p.line.format, HolidayFormat::CSV);
    const struct {
        std::vector<const char*> args;
        DayPick pick;
        Period per;
        HolidayFormat format;
    } lists[] = {
        {{"days", "a", "b"}, DayPick::WORKING, Period::MONTH, HolidayFormat::TEXT},
        {{"days", "--off", "a", "b", "--format", "csv"}, DayPick::OFF, Period::MONTH, HolidayFormat::CSV},
        {{"days", "--first-per", "year", "a", "b"}, DayPick::FIRST, Period::YEAR, HolidayFormat::TEXT},
        {{"days", "--last-per=week", "a", "b"}, DayPick::LAST, Period::WEEK, HolidayFormat::TEXT},
    };
    for (const auto& c : lists) {
        p = read(c.args);
        ASSERT_EQ(p.read, LineRead::RUN) << p.text;
        EXPECT_EQ(p.line.command, Command::DAYS);
        EXPECT_EQ(p.line.days.pick, c.pick) << c.args[1];
        if (c.pick == DayPick::FIRST || c.pick == DayPick::LAST) {
            EXPECT_EQ(p.line.days.per, c.per) << c.args[1];
        }
        EXPECT_EQ(p.line.days.format, c.format) << c.args[1];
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
        {{"ad", "1"},
         LineRead::REFUSED,
         "unknown command 'ad' (commands: add, adjust, between, days, check, holidays, schedule, calendars, hours) "
         "(see: daycalc --help)"},
        {{},
         LineRead::REFUSED,
         "a command is needed (commands: add, adjust, between, days, check, holidays, schedule, calendars, hours)"},
        {{"add", "--land", "after", "x", "1"}, LineRead::REFUSED, "--land needs --calendar-days"},
        {{"holidays", "--format", "xml", "2026"}, LineRead::REFUSED, "--format 'xml': not text, csv, json or ics"},
        {{"check", "a", "b"},
         LineRead::REFUSED,
         "unexpected argument 'b' (operands: DATE) (see: daycalc check --help)"},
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
    Calendar cal = Calendar::shipped("fed");
    Query query(Question question) {
        Query q;
        q.question = question;
        q.calendar = &cal;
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
        {Question::ADD, "today", "1", "2026-01-05", 1},    {Question::ADD, "2026-01-02", "1", "2026-01-05", 0},
        {Question::BETWEEN, "today", "today", "0", 2},     {Question::BETWEEN, "2026-01-02", "2026-01-20", "11", 0},
        {Question::CHECK, "today", "", "working day", 1},  {Question::CHECK, "Yesterday", "", "New Years", 1},
        {Question::ADD, "TOMORROW", "0", "2026-01-03", 1}, {Question::CHECK, "todays", "", "", 0},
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
        std::optional<std::string> count;   // --count N
        int date_field, other_field, need;  // date_field -1: refused
        std::string error;
    };
    const Case cases[] = {
        {Question::ADD, "Start", "n", {}, 2, 3, 4, ""},
        {Question::ADD, "1", "3", {}, 0, 1, 2, ""},  // "3" is a column's name before it is a number
        {Question::BETWEEN, "4", "Start", {}, 3, 2, 4, ""},
        {Question::CHECK, "2", "", {}, 1, -1, 2, ""},    // check takes no other column
        {Question::ADD, "start", "N", {}, 2, 3, 4, ""},  // in another letter case: the one column so named
        {Question::ADD,
         "when",
         "n",
         {},
         -1,
         0,
         0,
         "--date-column 'when': names 2 columns in other letter cases ('When, WHEN'): give the one meant as it is "
         "written"},
        {Question::ADD, "WHEN", "n", {}, 5, 3, 6, ""},    // the exact name first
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
    const Calendar cal = Calendar::from_toml(
        "name = \"short\"\ndescription = \"a few years\"\nweekend = [\"sat\", \"sun\"]\nfirst_year = 1971\nlast_year = "
        "2040\n");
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

// ------------------------------------------------------------ periods

// The ISO 8601 weeks of every day of the range: Monday to Sunday, numbered
// on from 1 in the year of their Thursday, 53 of them in a year that begins
// or ends on a Thursday; and the edges of a few years as a peer writes them
// (Python's date.isocalendar).
TEST(Periods, IsoWeeksOfEveryDay) {
    const struct {
        Days day;
        const char* label;
    } edges[] = {
        {days_from_civil(1583, 1, 1), "1582-W52"},   {days_from_civil(2020, 12, 31), "2020-W53"},
        {days_from_civil(2021, 1, 3), "2020-W53"},   {days_from_civil(2021, 1, 4), "2021-W01"},
        {days_from_civil(2024, 12, 29), "2024-W52"}, {days_from_civil(2024, 12, 30), "2025-W01"},
        {days_from_civil(2027, 1, 1), "2026-W53"},   {days_from_civil(2027, 2, 15), "2027-W07"},
        {days_from_civil(9999, 12, 31), "9999-W52"},
    };
    for (const auto& e : edges) {
        std::string label;
        append_period_label(label, Period::WEEK, e.day);
        EXPECT_EQ(label, e.label) << date_text(e.day);
    }
    int year = 1582, week = 52;
    for (Days d = CIVIL_FIRST_DAY; d <= CIVIL_LAST_DAY; ++d) {
        const Days monday = period_first_day(Period::WEEK, d);
        ASSERT_EQ(weekday_of_day(monday), wd::MONDAY) << date_text(d);
        ASSERT_TRUE(monday <= d && d <= period_last_day(Period::WEEK, d) &&
                    period_last_day(Period::WEEK, d) == monday + 6);
        if (d != monday) continue;
        std::string label;
        append_period_label(label, Period::WEEK, d);
        const int y = std::stoi(label.substr(0, 4)), w = std::stoi(label.substr(6));
        if (y == year) {
            ASSERT_EQ(w, week + 1) << label;
        } else {
            const bool long_year = weekday_of_day(days_from_civil(year, 1, 1)) == wd::THURSDAY ||
                                   weekday_of_day(days_from_civil(year, 12, 31)) == wd::THURSDAY;
            ASSERT_EQ(week, long_year ? 53 : 52) << label;
            ASSERT_EQ(y, year + 1) << label;
            ASSERT_EQ(w, 1) << label;
        }
        year = y;
        week = w;
    }
}

// Months and years hold their days: the first is the 1st, the day after
// the last is the next one's first; labels "2027-02" and "2027".
TEST(Periods, MonthsAndYears) {
    for (Days d = days_from_civil(1999, 12, 1); d <= days_from_civil(2001, 3, 31); ++d) {
        for (const Period p : {Period::MONTH, Period::YEAR}) {
            const Days first = period_first_day(p, d), last = period_last_day(p, d);
            EXPECT_TRUE(first <= d && d <= last);
            EXPECT_EQ(civil_from_days(first).day, 1);
            EXPECT_EQ(civil_from_days(last + 1).day, 1);
            if (p == Period::YEAR) {
                EXPECT_EQ(civil_from_days(first).month, 1);
            }
            if (p == Period::YEAR) {
                EXPECT_EQ(civil_from_days(last + 1).month, 1);
            }
        }
    }
    EXPECT_EQ(period_last_day(Period::MONTH, days_from_civil(2000, 2, 10)), days_from_civil(2000, 2, 29));
    std::string labels;
    append_period_label(labels, Period::MONTH, days_from_civil(2027, 2, 28));
    append_period_label(labels, Period::YEAR, days_from_civil(2027, 2, 28));
    EXPECT_EQ(labels, "2027-022027");
    Period p;
    EXPECT_TRUE(period_by_name("week", p) && p == Period::WEEK);
    EXPECT_FALSE(period_by_name("Week", p));
}

// A listing built in pieces is the listing built whole: the pieces end
// where periods end, so no period is cut in two.
TEST(Periods, ListingsInPiecesAreListingsWhole) {
    const Calendar cal = Calendar::shipped("ca");
    const Days from = days_from_civil(1999, 12, 30), to = days_from_civil(2051, 1, 2);
    for (const Period period : {Period::MONTH, Period::WEEK, Period::YEAR}) {
        for (const DayPick pick : {DayPick::WORKING, DayPick::OFF, DayPick::FIRST, DayPick::LAST}) {
            const DayList list{pick, period, HolidayFormat::JSON};
            std::string whole, pieces;
            SpanListing one, many;
            days_lines(cal, from, to, list, one, whole);
            std::string counts_whole, counts_pieces;
            SpanListing c1, c2;
            per_period_lines(cal, from, to, period, HolidayFormat::CSV, c1, counts_whole);
            const Period chunks = pick == DayPick::FIRST || pick == DayPick::LAST ? period : Period::YEAR;
            for (Days first = from; first <= to;) {
                const Days last = spans_chunk_last(chunks, first, to);
                ASSERT_LT(last - first, 17 * 366);
                days_lines(cal, first, last, list, many, pieces);
                const Days counts_last = spans_chunk_last(period, first, to);
                if (chunks == period)
                    per_period_lines(cal, first, counts_last, period, HolidayFormat::CSV, c2, counts_pieces);
                first = last + 1;
            }
            EXPECT_EQ(pieces, whole) << static_cast<int>(period) << " " << static_cast<int>(pick);
            if (chunks == period) {
                EXPECT_EQ(counts_pieces, counts_whole) << static_cast<int>(period);
            }
        }
    }
}

}  // namespace

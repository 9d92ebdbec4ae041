// process_test.cpp - the built daycalc run as a process: standard output,
// standard error and the exit status of each command, batches and CSV
// round trips, and failed writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "dates.h"
#include "daycalc_runs.h"
#include "message_text.h"
#include "run_program.h"

using namespace daycount::engine;
using namespace daycount::calendars;

namespace {

TEST(Add, Table) {
    check_cases({
        {{"add", "2026-01-05", "10"}, "", "2026-01-20\n", 0, ""},  // M.L. King Birthday skipped
        {{"add", "2026-01-05", "+10"}, "", "2026-01-20\n", 0, ""},
        {{"add", "2026-01-05", "-3"}, "", "2025-12-30\n", 0, ""},  // New Years skipped
        {{"add", "2026-01-05", "0"}, "", "2026-01-05\n", 0, ""},
        {{"add", "2026-01-03", "0"}, "", "2026-01-03\n", 0, ""},  // a Saturday stays
        {{"add", "2026-01-03", "1"}, "", "2026-01-05\n", 0, ""},  // the start is never counted
        {{"add", "2026-01-03", "-1"}, "", "2026-01-02\n", 0, ""},
        {{"add", "01/05/2026", "1"}, "", "2026-01-06\n", 0, ""},
        {{"add", "-3", "2026-01-05"}, "", "", 2, "DATE '-3'"},
        {{"add", "--cal", "CA", "2026-02-11", "1"}, "", "2026-02-13\n", 0, ""},  // Lincoln Day
        {{"add", "2026-02-11", "--cal", "ca", "1"}, "", "2026-02-13\n", 0, ""},
        {{"add", "2026-02-11", "1", "--cal", "None"}, "", "2026-02-12\n", 0, ""},
        {{"add", "--calendar-days", "2026-01-05", "26"}, "", "2026-01-31\n", 0, ""},
        {{"add", "--calendar-days", "--land", "after", "2026-01-05", "26"}, "", "2026-02-02\n", 0, ""},
        {{"add", "--calendar-days", "--land", "before", "2026-01-05", "26"}, "", "2026-01-30\n", 0, ""},
        // The landing tests the day itself first, whichever way the count went.
        {{"add", "--calendar-days", "--land", "after", "2026-01-05", "-4"}, "", "2026-01-02\n", 0, ""},
        {{"add", "--calendar-days", "--land", "before", "2026-01-05", "-4"}, "", "2025-12-31\n", 0, ""},
        {{"add", "9999-12-30", "1"}, "", "9999-12-31\n", 0, ""},
        {{"add", "--cal", "fed", "1583-01-03", "-1"}, "", "", 2, "outside the years of calendar 'fed' (1583-9999)"},
        {{"add", "--cal", "fed", "9999-12-30", "5"}, "", "", 2, "outside the years of calendar 'fed' (1583-9999)"},
        {{"add", "2026-01-05", "999999999"}, "", "", 2, "outside the years"},
        {{"add", "2026-02-30", "1"}, "", "", 2, "DATE '2026-02-30': February 2026 has 28 days"},
        {{"add", "2026-13-01", "1"}, "", "", 2, "DATE '2026-13-01'"},
        {{"add", "12/32/2026", "1"}, "", "", 2, "DATE '12/32/2026'"},
        {{"add", "1582-12-31", "1"}, "", "", 2, "DATE '1582-12-31': the year is outside 1583-9999"},
        {{"add", "10000-01-01", "1"}, "", "", 2, "DATE '10000-01-01'"},
        {{"add", "0000-01-01", "1"}, "", "", 2, "DATE '0000-01-01'"},
        {{"add", "2026-1-5x", "1"}, "", "", 2, "DATE '2026-1-5x'"},
        {{"add", "", "1"}, "", "", 2, "DATE '': empty"},
        {{"add", "2026-01-05", "10x"}, "", "", 2, "N '10x'"},
        {{"add", "2026-01-05", "++3"}, "", "", 2, "N '++3'"},
        {{"add", "2026-01-05", "1e3"}, "", "", 2, "N '1e3'"},
        {{"add", "2026-01-05", "99999999999999999999"}, "", "", 2, "N '99999999999999999999': too large"},
        {{"add", "2026-01-05", ""}, "", "", 2, "N ''"},
        {{"add", "--cal", "mars", "2026-01-05", "1"}, "", "", 2, "unknown calendar 'mars' (known: fed, ca, none"},
        {{"add", "2026-01-05"}, "", "", 2, "expected the operands DATE N"},
        {{"add", "2026-01-05", "1", "2"}, "", "", 2, "unexpected argument '2'"},
        {{"add", "--land", "after", "2026-01-05", "1"}, "", "", 2, "--calendar-days"},
        {{"add", "--calendar-days", "--land", "up", "2026-01-05", "1"}, "", "", 2, "--land"},
        {{"add", "--frobnicate", "2026-01-05", "1"}, "", "", 2, "--frobnicate"},
        {{"add", "-", "x"}, "2026-01-05\n", "", 2, "daycalc: N 'x': not a whole number of days\n"},
        {{}, "", "", 2, "a command is needed"},
        {{"ad", "2026-01-05", "1"}, "", "", 2, "unknown command 'ad' (commands: add, adjust, between"},
    });
}

TEST(Operands, ZerosInFrontCountForNothing) {
    check_cases({
        {{"add", "2000-01-03", "0000000000000000005"}, "", "2000-01-10\n", 0, ""},   // once "too large"
        {{"add", "--cal", "fed", "0001583-01-03", "0"}, "", "1583-01-03\n", 0, ""},  // once "outside 1583-9999"
        {{"add", "--cal", "fed", "001583-01-03", "0"}, "", "1583-01-03\n", 0, ""},
        {{"between", "0002026-01-05", "01/020/2026"}, "", "10\n", 0, ""},
        {{"holidays", "--cal", "none", "0002026", "002027"}, "", "", 0, ""},
        {{"add", "2000-01-03", "0001000000000"}, "", "", 2, "N '0001000000000': too large"},
        {{"add", "00000-01-03", "1"}, "", "", 2, "DATE '00000-01-03': the year is outside 1583-9999"},
        // Messages name such values as they were read, not at their length.
        {{"add", "--cal", "fed", "9999-12-30", std::string(1000, '0') + "5"},
         "",
         "",
         2,
         "daycalc: the result of 9999-12-30 5 lies outside the years of calendar 'fed' (1583-9999)\n"},
        {{"holidays", std::string(1000, '0') + "2027", "2026"},
         "",
         "",
         2,
         "daycalc: LAST_YEAR '2026': before YEAR 2027\n"},
    });
}

TEST(Between, Table) {
    check_cases({
        {{"between", "2026-01-05", "2026-01-20"}, "", "10\n", 0, ""},
        {{"between", "2026-01-20", "2026-01-05"}, "", "-10\n", 0, ""},
        {{"between", "2026-01-05", "2026-01-05"}, "", "0\n", 0, ""},
        {{"between", "2026-01-02", "2026-01-03"}, "", "0\n", 0, ""},   // Friday to Saturday
        {{"between", "2026-01-03", "2026-01-02"}, "", "-1\n", 0, ""},  // the Friday counts, the Saturday not
        {{"between", "--cal", "none", "2026-01-01", "2027-01-01"}, "", "261\n", 0, ""},
        {{"between", "1583-01-01", "9999-12-31", "--cal", "none"}, "", "2195890\n", 0, ""},
        {{"between", "2026-01-05", "2026-02-30"}, "", "", 2, "DATE2 '2026-02-30'"},
        {{"between", "x", "2026-02-01"}, "", "", 2, "DATE1 'x'"},
        {{"between", "2026-01-05"}, "", "", 2, "DATE1 DATE2"},
    });
}

TEST(Check, Table) {
    check_cases({
        {{"check", "2026-01-05"}, "", "working day\n", 0, ""},
        {{"check", "2026-01-03"}, "", "weekend\n", 1, ""},
        {{"check", "2026-12-25"}, "", "Christmas Day\n", 1, ""},
        {{"check", "--cal", "fed", "2026-07-04"}, "", "July 4th\n", 1, ""},  // a holiday on a weekend day is the
                                                                             // holiday
        {{"check", "2026-07-04"}, "", "weekend\n", 1, ""},                   // us: observed on Friday the 3rd
        {{"check", "--cal", "none", "2026-12-25"}, "", "working day\n", 0, ""},
        {{"check", "--cal", "ca", "2026-02-12"}, "", "Lincoln Day\n", 1, ""},
        {{"check", "--cal", "ca", "2026-07-03"}, "", "July 4th\n", 1, ""},  // observed on the Friday
        {{"check", "2026-02-29"}, "", "", 2, "DATE '2026-02-29'"},
        {{"check"}, "", "", 2, "DATE"},
    });
}

TEST(Holidays, Table) {
    check_cases({
        {{"holidays", "--cal", "fed", "2026"},
         "",
         "2026-01-01  Thu  New Years\n2026-01-19  Mon  M.L. King Birthday\n2026-02-16  Mon  Washington Birthday\n"
         "2026-05-25  Mon  Memorial Day\n2026-07-04  Sat  July 4th\n2026-09-07  Mon  Labor Day\n"
         "2026-10-12  Mon  Columbus Day\n2026-11-11  Wed  Veterans Day\n2026-11-26  Thu  Thanksgiving\n"
         "2026-11-27  Fri  Day After Thanksgiving\n2026-12-25  Fri  Christmas\n",
         0,
         ""},
        {{"holidays", "--cal", "none", "2026", "2030"}, "", "", 0, ""},
        {{"holidays", "2027", "2026"}, "", "", 2, "LAST_YEAR '2026': before YEAR 2027"},
        {{"holidays", "1582"}, "", "", 2, "YEAR '1582': outside 1583-9999"},
        {{"holidays", "2026x"}, "", "", 2, "YEAR '2026x'"},
        {{"holidays", "--format", "xml", "2026"}, "", "", 2, "--format"},
        {{"holidays"}, "", "", 2, "YEAR"},
    });
}

TEST(Holidays, ANewYearsDayObservedOnDecember31BelongsToTheOldYear) {
    // California: January 1, 2022 is a Saturday, observed on Friday, December 31, 2021.
    const ProgramRun old_year = daycalc({"holidays", "--cal", "ca", "2021"});
    EXPECT_EQ(old_year.out.substr(old_year.out.size() - 70),
              "2021-12-31  Fri  New Years  (observed; falls on Saturday, 2022-01-01)\n");
    const ProgramRun new_year = daycalc({"holidays", "--cal", "ca", "2022"});
    EXPECT_EQ(new_year.out.substr(0, 36), "2022-01-17  Mon  M.L. King Birthday\n");
    const ProgramRun both = daycalc({"holidays", "--cal", "ca", "2021", "2022"});
    EXPECT_EQ(both.out, old_year.out + new_year.out);
}

TEST(Holidays, CsvAndJson) {
    ProgramRun r = daycalc({"holidays", "--format", "csv", "2026"});
    EXPECT_EQ(r.status, 0);
    const std::string csv = "date,weekday,name,actual\r\n2026-01-01,Thursday,New Year's Day,\r\n";
    EXPECT_EQ(r.out.substr(0, csv.size()), csv);
    r = daycalc({"holidays", "--format", "json", "--cal", "ca", "2026"});
    EXPECT_EQ(r.status, 0);
    const std::string json =
        "[\n  {\"date\":\"2026-01-01\",\"weekday\":\"Thursday\",\"name\":\"New Years\",\"actual\":null},";
    EXPECT_EQ(r.out.substr(0, json.size()), json);
}

TEST(Holidays, IcsStampFromSourceDateEpoch) {
    const std::string refused = "': not a whole number of seconds from 0 to 253402300799 (9999-12-31 23:59:59 UTC)\n";
    const struct {
        const char* value;
        const char* dtstamp;  // "" : refused, status 2 and no output
    } cases[] = {
        {"0", "DTSTAMP:19700101T000000Z"},
        {"1767225600", "DTSTAMP:20260101T000000Z"},
        {"253402300799", "DTSTAMP:99991231T235959Z"},
        {"9223372036854775807", ""},  // once DTSTAMP:237371211T153007Z
        {"253402300800", ""},         // once a year of five digits
        {"-1", ""},                   // once ignored, as the next ones were
        {"1e9", ""},
        {"5x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        RunOptions opt;
        opt.env = {{"SOURCE_DATE_EPOCH", c.value}};
        const ProgramRun r = daycalc({"holidays", "--format", "ics", "2026"}, opt);
        if (*c.dtstamp) {
            EXPECT_EQ(r.status, 0);
            EXPECT_NE(r.out.find("\r\n" + std::string(c.dtstamp) + "\r\n"), std::string::npos);
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "daycalc: SOURCE_DATE_EPOCH '" + std::string(c.value) + refused);
        }
    }
    // Only the iCalendar file has a DTSTAMP: the other formats do not read it.
    RunOptions opt;
    opt.env = {{"SOURCE_DATE_EPOCH", "5x"}};
    EXPECT_EQ(daycalc({"holidays", "--format", "csv", "2026"}, opt).status, 0);
}

TEST(Holidays, TheWholeRangeInOrder) {
    const ProgramRun r = daycalc({"holidays", "--cal", "ca", "1583", "9999"});
    ASSERT_EQ(r.status, 0);
    std::string previous;
    std::size_t lines = 0;
    for (std::size_t at = 0; at < r.out.size(); at = r.out.find('\n', at) + 1, ++lines) {
        const std::string date = r.out.substr(at, DATE_TEXT_SIZE);
        ASSERT_LE(previous, date);
        previous = date;
    }
    EXPECT_GT(lines, (9999 - 1583) * 11u);
    EXPECT_EQ(r.out.substr(0, 4), "1583");
}

TEST(Calendars, ListsTheBuiltInOnes) {
    const ProgramRun r = daycalc({"calendars"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("fed\t1583-9999\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ca\t1583-9999\t"), std::string::npos);
    EXPECT_NE(r.out.find("none\t1583-9999\t"), std::string::npos);
}

TEST(Batch, AddLinesStayInStep) {
    // A failed line in the middle, a blank line, CRLF, a comma, and a last line without a line end.
    check_cases({
        {{"add", "-"},
         "2026-01-05 10\n2026-02-30 1\n\n2026-01-05,-3\r\n01/05/2026\t0\n2026-01-05 1 2\n2026-01-05 1",
         "2026-01-20\n\n\n2025-12-30\n2026-01-05\n\n2026-01-06\n",
         1,
         "daycalc: line 2: DATE '2026-02-30'"},
        {{"add", "-", "--cal", "none"}, "2026-12-24 1\n", "2026-12-25\n", 0, ""},
        {{"add", "--calendar-days", "--land", "after", "-"}, "2026-01-05 26\n", "2026-02-02\n", 0, ""},
        {{"add", "-"}, "", "", 0, ""},
        {{"add", "-"}, "\n", "\n", 0, ""},  // once "line 1: empty line", status 1
        {{"add", "-"}, "9999-12-31 1\n2026-01-05 1\n", "\n2026-01-06\n", 1, "line 1: the result"},
    });
    const ProgramRun r = daycalc({"add", "-"}, with_input("2026-01-05 x\n2026-01-05 1\n2026-13-01 1\n"));
    EXPECT_EQ(r.err,
              "daycalc: line 1: N 'x': not a whole number of days\n"
              "daycalc: line 3: DATE '2026-13-01': there is no month 13\n");
}

TEST(Batch, BetweenAndCheck) {
    check_cases({
        {{"between", "-"},
         "2026-01-05 2026-01-20\n2026-01-20,2026-01-05\n2026-01-05\n",
         "10\n-10\n\n",
         1,
         "line 3: expected DATE1 DATE2"},
        // Days off are answers, not failures.
        {{"check", "-"}, "2026-01-05\r\n2026-01-03\n2026-12-25\n", "working day\nweekend\nChristmas Day\n", 0, ""},
        {{"check", "-"}, "2026-01-05\nnope\n2026-12-25", "working day\n\nChristmas Day\n", 1, "line 2: DATE 'nope'"},
        // --inclusive counts the first date too, in lines and rows of the
        // common shape as in any other (a start on a weekend adds nothing).
        {{"between", "--inclusive", "-"},
         "2026-01-05 2026-01-20\n2026-01-20 2026-01-05\n2026-01-03 2026-01-20\n",
         "11\n-11\n11\n",
         0,
         ""},
        {{"between", "--inclusive", "--csv", "--date-column", "a", "--end-column", "b"},
         "a,b\n2026-01-05,2026-01-20\n2026-01-20,2026-01-05\n",
         "a,b,result\n2026-01-05,2026-01-20,11\n"
         "2026-01-20,2026-01-05,-11\n",
         0,
         ""},
    });
}

TEST(Batch, ManyLinesInBlocks) {
    // More than one read block in and one write block out: nothing dropped or shifted.
    std::string input, expected;
    for (int i = 0; i < 60000; ++i) {
        input += i % 1000 == 500 ? "bad 1\n" : "2026-01-05 " + std::to_string(i % 5) + "\n";
        expected += i % 1000 == 500 ? "\n"
                                    : std::vector<std::string>{"2026-01-05", "2026-01-06", "2026-01-07", "2026-01-08",
                                                               "2026-01-09"}[i % 5] +
                                          "\n";
    }
    const ProgramRun r = daycalc({"add", "-", "--cal", "none"}, with_input(input));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out == expected);
    EXPECT_NE(r.err.find("daycalc: line 59501: DATE 'bad'"), std::string::npos);
}

// A line longer than 64 KiB is a bad line: one empty output line and one
// message, and the lines after it are answered, in memory that does not
// grow with the line (64 MB of address space for a line of 1 GB).  Once the
// whole line was held, and searched again after every read.
TEST(Batch, ALineTooLongIsABadLineInBoundedMemory) {
    TempDir dir("daycalc-long-line");
    const std::string file = dir.file("long.txt");
    const std::string head = "a\n", tail = "\n2026-01-05 1\n";
    {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // A file of holes: a line of 1 GiB of zero bytes between the two.
        ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
        ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), off_t{1} << 30), static_cast<ssize_t>(tail.size()));
        close(fd);
    }
    std::string zeros;
    for (int i = 0; i < 60; ++i) zeros += "\\x00";
    const struct {
        std::string script;  // sh -c, with the program as $0
        std::string quoted;  // the start of the long line as the message quotes it
    } cases[] = {
        {"exec \"$0\" add - < " + sh_quoted(file), zeros},
        {"{ printf 'a\\n'; head -c 100000000 /dev/zero | tr '\\0' x; printf '\\r\\n2026-01-05 1\\n'; } | \"$0\" add -",
         std::string(60, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        RunOptions opt;
        opt.address_space = address_limit(64 << 20);
        const ProgramRun r = run_program({"/bin/sh", "-c", c.script, DAYCALC_PATH}, opt);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "\n\n2026-01-06\n");
        EXPECT_EQ(r.err,
                  "daycalc: line 1: expected DATE N, found 'a'\n"
                  "daycalc: line 2: a line longer than 65536 bytes: '" +
                      c.quoted + "...'\n");
    }
}

// A CR alone ends a line: a file of old Mac text is lines, not one line.
TEST(Batch, CrAloneEndsALine) {
    const ProgramRun r = daycalc({"add", "--cal", "none", "-"}, with_input(repeated("2026-01-05 1\r", 200'000)));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == repeated("2026-01-06\n", 200'000)) << r.out.substr(0, 100);
    EXPECT_EQ(r.err, "");
    check_cases({
        {{"check", "-"}, "2026-01-05\r2026-01-03\r\n2026-12-25\r", "working day\nweekend\nChristmas Day\n", 0, ""},
    });
}

// Input as people have it: a byte order mark, blank lines, dates as
// spreadsheets and clocks write them, one count for a list of dates.  Each
// "once" was refused, or failed the run.
TEST(Input, AsPeopleHaveIt) {
    const std::string two_digits =
        "the year has two digits: write all four (a spreadsheet saves them when the date cells are formatted as "
        "YYYY-MM-DD)";
    check_cases({
        // Once "line 1: DATE '\xef\xbb\xbf2026-01-05'".
        {{"add", "-"},
         "\xEF\xBB\xBF"
         "2026-01-05 1\n2026-01-05 2\n",
         "2026-01-06\n2026-01-07\n",
         0,
         ""},
        {{"check", "-"},
         "\xEF\xBB\xBF"
         "2026-01-05",
         "working day\n",
         0,
         ""},
        // Blank lines, the last one too: an empty answer each, no message, status 0 (once 1).
        {{"add", "-"}, "2026-01-05 1\n\n  \n\t\r\n2026-01-05 2\n\n", "2026-01-06\n\n\n\n2026-01-07\n\n", 0, ""},
        // A year of two digits: refused, saying how to save four.
        {{"add", "12/24/26", "1"}, "", "", 2, "daycalc: DATE '12/24/26': " + two_digits + "\n"},
        {{"check", "-"}, "12/24/26\n", "\n", 1, "daycalc: line 1: DATE '12/24/26': " + two_digits + "\n"},
        // A date with its time of day is its date as written; YYYY/MM/DD.
        {{"add", "2026-12-24T10:00", "1"}, "", "2026-12-28\n", 0, ""},
        {{"add", "2026-12-24 10:00:00", "1"}, "", "2026-12-28\n", 0, ""},
        {{"add", "2026-12-24T23:59:59.5-08:00", "1"}, "", "2026-12-28\n", 0, ""},
        {{"add", "2026/12/24", "1"}, "", "2026-12-28\n", 0, ""},
        {{"add", "-"},
         "2026-12-24 10:00 1\n2026-12-24T10:00Z,1\n2026/12/24\t1\n",
         "2026-12-28\n2026-12-28\n2026-12-28\n",
         0,
         ""},
        {{"between", "-"}, "2026-12-24 08:00 2026-12-31 17:30\n", "4\n", 0, ""},
        {{"add", "2026-12-24T25:00", "1"}, "", "", 2, "daycalc: DATE '2026-12-24T25:00': not a time of day"},
        // One count for every date read (once "no other operand").
        {{"add", "-", "10"},
         "2026-01-05\n2026-01-05T09:00\n\nnope\n2026-01-05 3\n2026-01-20",
         "2026-01-20\n2026-01-20\n\n\n\n2026-02-03\n",
         1,
         "daycalc: line 4: DATE 'nope': not a date (YYYY-MM-DD, YYYY/MM/DD, MM/DD/YYYY, today, tomorrow or "
         "yesterday)\ndaycalc: line 5: expected DATE, found '2026-01-05 3'\n"},
        {{"add", "--calendar-days", "-", "-5"}, "2026-01-05\n", "2025-12-31\n", 0, ""},
        {{"between", "-", "2026-01-05"}, "", "", 2, "no other operand"},
    });
    // today, tomorrow and yesterday in any letter case.
    const ProgramRun today = daycalc({"add", "--calendar-days", "today", "0"});
    ASSERT_EQ(today.status, 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"add", "--calendar-days", "TODAY", "0"},
                                                 {"add", "--calendar-days", "Tomorrow", "-1"},
                                                 {"add", "--calendar-days", "yesterDAY", "1"}}) {
        const ProgramRun r = daycalc(args);
        EXPECT_EQ(r.out, today.out) << args[2];
        EXPECT_EQ(r.status, 0) << args[2];
    }
}

// CSV as spreadsheets and other programs save it: blanks around fields,
// other delimiters, CR line ends, one count for every row, a column named in
// another letter case, a file named on the command line.
TEST(Csv, AsProgramsSaveIt) {
    check_cases({
        // Blanks around a field are no part of it; the row comes back as it came.
        {{"add", "--csv", "--date-column", "start", "--count-column", "n"},
         "start , n\n 2026-01-05 ,\t10\n  \"2026-01-05\" , \"-3\"\n",
         "start , n,result\n 2026-01-05 ,\t10,2026-01-20\n  \"2026-01-05\" , \"-3\",2025-12-30\n",
         0,
         ""},
        // Empty and blank lines, before the header too, come back as they stand.
        {{"check", "--csv", "--date-column", "d"},
         "\nd\n  \n2026-01-05\n\r\n",
         "\nd,result\n  \n2026-01-05,working day\n\r\n",
         0,
         ""},
        // Delimiters, for reading and for the field appended (quoted when it holds one).
        {{"add", "--csv", "--delimiter", ";", "--date-column", "start", "--count-column", "n", "--result-column",
          "due;date"},
         "id;start;n\n1,5;2026-01-05;10\n",
         "id;start;n;\"due;date\"\n1,5;2026-01-05;10;2026-01-20\n",
         0,
         ""},
        {{"check", "--csv", "--delimiter", "tab", "--date-column", "2"},
         "a b\td\nx y\t2026-12-25\n",
         "a b\td\tresult\nx y\t2026-12-25\tChristmas Day\n",
         0,
         ""},
        {{"between", "--csv", "--delimiter", "|", "--date-column", "a", "--end-column", "b"},
         "a|b\n2026-01-05|2026-01-20\n",
         "a|b|result\n2026-01-05|2026-01-20|10\n",
         0,
         ""},
        // A CR alone ends a record, and is written back as it came.
        {{"check", "--csv", "--date-column", "d"},
         "d\r2026-01-05\r2026-12-25\r\n2026-01-03\r",
         "d,result\r2026-01-05,working day\r2026-12-25,Christmas Day\r\n2026-01-03,weekend\r",
         0,
         ""},
        // One count for every row.
        {{"add", "--csv", "--date-column", "start", "--count", "-3"},
         "start\n2026-01-05\nx\n",
         "start,result\n2026-01-05,2025-12-30\nx,\n",
         1,
         "daycalc: line 3: DATE 'x'"},
        // A column by its exact name first, then in any letter case.
        {{"add", "--csv", "--date-column", "start", "--count-column", "days"},
         "Start,DAYS\n2026-01-05,1\n",
         "Start,DAYS,result\n2026-01-05,1,2026-01-06\n",
         0,
         ""},
        {{"check", "--csv", "--date-column", "date"},
         "Date,date\n2026-01-03,2026-01-05\n",
         "Date,date,result\n2026-01-03,2026-01-05,working day\n",
         0,
         ""},
        {{"check", "--csv", "--date-column", "date"},
         "Date,DATE\n2026-01-05,2026-01-05\n",
         "",
         2,
         "daycalc: --date-column 'date': names 2 columns in other letter cases ('Date, DATE')"},
    });
    // --csv FILE: the file read, standard input left alone; - or no FILE: standard input.
    TempDir dir("daycalc-csv");
    const std::string file = dir.file("in.csv");
    { std::ofstream(file) << "d\n2026-12-25\n"; }
    const std::vector<std::string> columns = {"--date-column", "d"};
    std::vector<std::string> args = {"check", "--csv", file, "--date-column", "d"};
    ProgramRun r = daycalc(args, with_input("d\n2026-01-05\n"));
    EXPECT_EQ(r.out, "d,result\n2026-12-25,Christmas Day\n");
    EXPECT_EQ(r.status, 0);
    args = {"check", "--csv=" + file, "--date-column", "d"};
    EXPECT_EQ(daycalc(args).out, "d,result\n2026-12-25,Christmas Day\n");
    args = {"check", "--csv", "-", "--date-column", "d"};
    EXPECT_EQ(daycalc(args, with_input("d\n2026-01-05\n")).out, "d,result\n2026-01-05,working day\n");
    check_cases({
        {{"check", "--csv", dir.file("none.csv"), "--date-column", "d"},
         "",
         "",
         2,
         "daycalc: cannot open '" + dir.file("none.csv") + "': No such file or directory\n"},
        {{"check", "--csv", dir.path, "--date-column", "d"},
         "",
         "",
         2,
         "daycalc: cannot read '" + dir.path + "': Is a directory\n"},
    });
}

TEST(Csv, RowsComeBackUnchangedWithAResult) {
    const std::string bom = "\xEF\xBB\xBF";
    check_cases({
        {{"add", "--csv", "--date-column", "start", "--count-column", "days"},
         bom + "id,start,days\r\n1,2026-01-05,10\r\n\"two, \"\"quoted\"\"\",\"2026-01-05\",-3\r\n",
         bom + "id,start,days,result\r\n1,2026-01-05,10,2026-01-20\r\n"
               "\"two, \"\"quoted\"\"\",\"2026-01-05\",-3,2025-12-30\r\n",
         0,
         ""},
        // A failed row in the middle, a field with a line end, an empty line
        // (written back as it stands, unanswered: once ",", and a message), a
        // short row, no last line end.
        {{"add", "--csv", "--date-column", "2", "--count-column", "3", "--result-column", "due, date", "-"},
         "note,start,n\n\"a\nb\",2026-01-05,1\nx,2026-02-30,1\n\ny,2026-01-05\nz,2026-01-05,2",
         "note,start,n,\"due, date\"\n\"a\nb\",2026-01-05,1,2026-01-06\nx,2026-02-30,1,\n\ny,2026-01-05,\n"
         "z,2026-01-05,2,2026-01-07",
         1,
         "daycalc: line 4: DATE '2026-02-30': February 2026 has 28 days\n"
         "daycalc: line 6: the row has 2 fields, the columns need 3\n"},
        {{"between", "--csv", "--date-column", "a", "--end-column", "b"},
         "a,b\n2026-01-05,2026-01-20\n",
         "a,b,result\n2026-01-05,2026-01-20,10\n",
         0,
         ""},
        {{"check", "--csv", "--date-column", "d"},
         "d\n2026-01-05\n2026-12-25\n",
         "d,result\n2026-01-05,working day\n2026-12-25,Christmas Day\n",
         0,
         ""},
        {{"add", "--csv", "--date-column", "when", "--count-column", "n"},
         "start,n\n2026-01-05,1\n",
         "",
         2,
         "--date-column 'when': no such column"},
        {{"add", "--csv", "--date-column", "start", "--count-column", "3"},
         "start,n\n2026-01-05,1\n",
         "",
         2,
         "--count-column '3': no such column"},
        {{"add", "--csv", "--date-column", "start"}, "start,n\n", "", 2, "--count-column"},
        {{"add", "--csv", "--date-column", "start", "--count-column", "n"}, "", "", 2, "header"},
        {{"add", "--date-column", "start", "-"}, "", "", 2, "need --csv"},
        // A header whose quote never closes: once status 0, no row answered and
        // ",result" glued to the end of the input.
        {{"check", "--csv", "--date-column", "1"},
         "\"d,n\n2026-01-05,1\n",
         "",
         2,
         "daycalc: the header (line 1): a quoted field has no closing quote\n"},
        {{"check", "--csv", "--date-column", "1"},
         "\"d\"\"\n",
         "",
         2,
         "daycalc: the header (line 1): a quoted field has no closing quote\n"},
    });
    check_cases({{{"add", "--csv", "--date-column", "start", "--count-column", "n"},
                  "start,n\n2026-01-05,1\n2026-01-05,9999999\n2026-01-05,2\n\"2026-01-05,3\n",
                  "start,n,result\n2026-01-05,1,2026-01-06\n2026-01-05,9999999,\n2026-01-05,2,2026-01-07\n"
                  "\"2026-01-05,3\n,",
                  1,
                  "line 5: a quoted field has no closing quote"}});
}

TEST(Messages, InputIsQuotedShortAndEscaped) {
    // A terminal's escape sequences from standard input and from the command
    // line, and a CSV field of a megabyte (and an operand of 100 kB, near
    // the most one argument may hold): each message one line, with at
    // most 60 bytes of the input and no control character.
    const std::string field(1 << 20, '7');
    const std::string sixty(60, '7');
    const Case cases[] = {
        {{"add", "-"}, "\x1b]0;pwned\x07 5\n", "\n", 1, "daycalc: line 1: DATE '\\x1b]0;pwned\\x07': not a date"},
        {{"check", "-"},
         "2026-01-05 \x1b[2J\n",
         "\n",
         1,
         "daycalc: line 1: expected DATE, found '2026-01-05 \\x1b[2J'"},
        {{"check", "--csv", "--date-column", "d"},
         "d\n" + field + "\n",
         "d,result\n" + field + ",\n",
         1,
         "daycalc: line 2: DATE '" + sixty + "...': not a date"},
        {{"add", "2026-01-05", std::string(100'000, '7')}, "", "", 2, "daycalc: N '" + sixty + "...': too large"},
        {{"\x1b[31m"}, "", "", 2, "daycalc: unknown command '\\x1b[31m' (commands:"},
        {{"check", "--cal", "\x1b[31m", "2026-01-05"}, "", "", 2, "daycalc: '\\x1b[31m' is no calendar name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(quoted_input(joined(c.args)));
        const ProgramRun r = daycalc(c.args, with_input(c.input));
        EXPECT_TRUE(r.out == c.out);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << quoted_input(r.err);
        EXPECT_LT(r.err.size(), 200u);
        EXPECT_EQ(r.err.find_first_of("\x07\x1b"), std::string::npos) << quoted_input(r.err);
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << quoted_input(r.err);
    }
}

// The usage errors found after the command line is read: each names the
// command's help, and the calendar is looked up before any of them.
TEST(Usage, CombinationsRefusedWithTheCommandsHelp) {
    check_cases({
        {{"add", "--csv", "in.csv", "2026-01-05"},
         "",
         "",
         2,
         "daycalc: --csv reads FILE or standard input: no operand but - (see: daycalc add --help)\n"},
        {{"add", "--csv", "--date-column", "a", "--count-column", "b", "-", "1"},
         "",
         "",
         2,
         "daycalc: --csv reads FILE or standard input: no operand but - (see: daycalc add --help)\n"},
        {{"add", "--csv", "--date-column", "a"},
         "",
         "",
         2,
         "daycalc: --csv needs --count-column or --count (see: daycalc add --help)\n"},
        {{"add", "--csv", "--date-column", "a", "--count-column", "b", "--count", "1"},
         "",
         "",
         2,
         "daycalc: --count and --count-column: give one of them (see: daycalc add --help)\n"},
        {{"add", "--csv", "--date-column", "a", "--count", "1x"},
         "",
         "",
         2,
         "daycalc: --count '1x': 'x' is no unit; a period is a count and a unit: d days, w weeks, m months, y years "
         "(10d, 2w, 3m, 1y)\n"},
        {{"add", "--count", "1", "-"},
         "",
         "",
         2,
         "daycalc: --count needs --csv (in a batch: daycalc add - N) (see: daycalc add --help)\n"},
        {{"check", "--delimiter", ";", "-"},
         "",
         "",
         2,
         "daycalc: --delimiter needs --csv (see: daycalc check --help)\n"},
        {{"check", "--csv"}, "", "", 2, "daycalc: --csv needs --date-column (see: daycalc check --help)\n"},
        {{"between", "--csv", "--date-column", "a"},
         "",
         "",
         2,
         "daycalc: --csv needs --end-column (see: daycalc between --help)\n"},
        {{"add", "--count-column", "n", "2026-01-05", "1"},
         "",
         "",
         2,
         "daycalc: the column options need --csv (see: daycalc add --help)\n"},
        {{"between", "--end-column", "b", "-"},
         "",
         "",
         2,
         "daycalc: the column options need --csv (see: daycalc between --help)\n"},
        // Once ignored, with status 0.
        {{"add", "--result-column", "r", "-"},
         "2026-01-05 1\n",
         "",
         2,
         "daycalc: the column options need --csv (see: daycalc add --help)\n"},
        {{"check", "--result-column", "r", "2026-01-05"},
         "",
         "",
         2,
         "daycalc: the column options need --csv (see: daycalc check --help)\n"},
        {{"between", "-", "2026-01-05"},
         "",
         "",
         2,
         "daycalc: '-' reads the operands from standard input: no other operand (see: daycalc between --help)\n"},
        {{"between"}, "", "", 2, "daycalc: expected the operands DATE1 DATE2 (see: daycalc between --help)\n"},
        {{"check"}, "", "", 2, "daycalc: expected the operands DATE (see: daycalc check --help)\n"},
        // The calendar first: its error wins over the command's usage error.
        {{"add", "--cal", "mars", "--csv"}, "", "", 2, "daycalc: unknown calendar 'mars'"},
        {{"check", "--cal", "mars"}, "", "", 2, "daycalc: unknown calendar 'mars'"},
        {{"holidays", "--cal", "mars", "x"}, "", "", 2, "daycalc: unknown calendar 'mars'"},
    });
}

// Every fault of the command line in daycalc's own words: a lower-case
// sentence naming the option or argument, the command's help to see, status
// 2 and nothing on standard output.
TEST(Usage, CommandLineFaultsInDaycalcsWords) {
    const struct {
        std::vector<std::string> args;
        std::string err;  // all of standard error
    } cases[] = {
        {{},
         "a command is needed (commands: add, adjust, between, days, check, holidays, schedule, calendars, hours) "
         "(see: daycalc --help)"},
        {{"ad", "2026-01-05", "1"},
         "unknown command 'ad' (commands: add, adjust, between, days, check, holidays, schedule, calendars, hours) "
         "(see: daycalc --help)"},
        {{"--cal", "us", "add", "2026-01-05", "1"},
         "the command comes first, before '--cal' (commands: add, adjust, between, days, check, holidays, schedule, "
         "calendars, hours) "
         "(see: daycalc --help)"},
        {{"--help-all"},
         "the command comes first, before '--help-all' (commands: add, adjust, between, days, check, holidays, "
         "schedule, calendars, hours) "
         "(see: daycalc --help)"},
        {{"holidays", "--format", "csv", "2026", "2027", "json"},
         "unexpected argument 'json' (operands: YEAR [LAST_YEAR]) (see: daycalc holidays --help)"},
        {{"check", "2026-01-05", "2026-01-06"},
         "unexpected argument '2026-01-06' (operands: DATE) (see: daycalc check --help)"},
        {{"add", "2026-01-05", "1", "-3"}, "unexpected argument '-3' (operands: DATE N) (see: daycalc add --help)"},
        {{"calendars", "extra"}, "unexpected argument 'extra' (no operands) (see: daycalc calendars --help)"},
        {{"add", "--frobnicate", "2026-01-05", "1"}, "unknown option '--frobnicate' (see: daycalc add --help)"},
        {{"check", "--inclusive", "2026-01-05"}, "unknown option '--inclusive' (see: daycalc check --help)"},
        {{"add", "--cal", "us", "--cal", "ca", "2026-01-05", "1"}, "--cal given twice (see: daycalc add --help)"},
        {{"add", "--cal=us", "--cal=us", "2026-01-05", "1"}, "--cal given twice (see: daycalc add --help)"},
        {{"between", "--inclusive", "--inclusive", "a", "b"}, "--inclusive given twice (see: daycalc between --help)"},
        {{"holidays", "--format"}, "--format needs a value (see: daycalc holidays --help)"},
        {{"add", "2026-01-05", "1", "--cal="}, "--cal needs a value (see: daycalc add --help)"},
        {{"between", "--inclusive=x", "a", "b"}, "--inclusive takes no value (see: daycalc between --help)"},
        {{"check", "--csv", "--delimiter", ":", "--date-column", "d"},
         "--delimiter ':': not a comma, a semicolon, | or tab (see: daycalc check --help)"},
        {{"check", "--csv", "a.csv", "--csv", "b.csv", "--date-column", "d"},
         "--csv given twice (see: daycalc check --help)"},
        {{"add", "--csv", "--count", "3", "--count", "4", "--date-column", "d"},
         "--count given twice (see: daycalc add --help)"},
        {{"holidays", "--format", "xml", "2026"},
         "--format 'xml': not text, csv, json or ics (see: daycalc holidays --help)"},
        {{"days", "--format", "ics", "2026-01-01", "2026-01-31"},
         "--format 'ics': not text, csv or json (see: daycalc days --help)"},
        {{"add", "--calendar-days", "--land", "up", "2026-01-05", "1"},
         "--land 'up': not any, after or before (see: daycalc add --help)"},
        {{"add", "--land", "after", "2026-01-05", "1"}, "--land needs --calendar-days (see: daycalc add --help)"},
        {{"between", "--per", "quarter", "2026-01-01", "2026-12-31"},
         "--per 'quarter': not month, week or year (see: daycalc between --help)"},
        {{"between", "--format", "csv", "2026-01-01", "2026-12-31"},
         "--format needs --per (see: daycalc between --help)"},
        {{"days", "--first-per", "month", "--last-per", "month", "2026-01-01", "2026-12-31"},
         "--first-per and --last-per: give one of them (see: daycalc days --help)"},
        {{"days", "--off", "--last-per", "week", "2026-01-01", "2026-12-31"},
         "--off and --last-per: give one of them (see: daycalc days --help)"},
        {{"days", "--last-per", "Month", "2026-01-01", "2026-12-31"},
         "--last-per 'Month': not month, week or year (see: daycalc days --help)"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = daycalc(c.args);
        SCOPED_TRACE("daycalc" + joined(c.args));
        EXPECT_EQ(r.err, "daycalc: " + c.err + "\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
    }
}

// Rows stream: 51 MB of CSV through a pipe in 32 MB of address space, as a
// batch does (a CSV run once held the whole input).
TEST(Csv, RowsStreamInBoundedMemory) {
    RunOptions opt;
    opt.address_space = address_limit(32 << 20);
    const ProgramRun r = run_program({"/bin/sh", "-c",
                                      "{ echo id,start,n; yes 1,2026-01-05,3 | head -n 3000000; } | "
                                      "\"$0\" add --cal none --csv --date-column start --count-column n | uniq -c",
                                      DAYCALC_PATH},
                                     opt);
    EXPECT_EQ(r.out, "      1 id,start,n,result\n3000000 1,2026-01-05,3,2026-01-08\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// More than one read block of CSV whose quoted fields hold commas, doubled
// quotes and line ends (LF and CRLF), so that records cross the blocks:
// every row comes back whole with its answer, and a bad row is numbered by
// the line it starts on.
TEST(Csv, QuotedLineEndsAcrossReadBlocks) {
    const std::string bom = "\xEF\xBB\xBF";
    std::string input = bom + "\"note\r\nfield\",start,n\r\n";
    std::string expected = bom + "\"note\r\nfield\",start,n,result\r\n";
    const char* const answers[] = {"2026-01-05", "2026-01-06", "2026-01-07"};
    int line = 3;  // of the next row: the header takes two
    int bad_line = 0;
    for (int i = 0; i < 50000; ++i) {
        const std::string note = i % 3 == 0 ? "\"a, \"\"b\"\"\nc\"" : i % 3 == 1 ? "\"x\r\ny\r\nz\"" : "plain";
        const bool bad = i == 40000;
        const std::string row = note + "," + (bad ? "2026-02-30" : "2026-01-05") + "," + std::to_string(i % 3);
        input += row + "\r\n";
        expected += row + "," + (bad ? "" : answers[i % 3]) + "\r\n";
        if (bad) bad_line = line;
        line += i % 3 == 0 ? 2 : i % 3 == 1 ? 3 : 1;
    }
    ASSERT_GT(input.size(), 1u << 20);
    const ProgramRun r =
        daycalc({"add", "--cal", "none", "--csv", "--date-column", "start", "--count-column", "n"}, with_input(input));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out == expected) << r.out.size() << " bytes, not " << expected.size();
    EXPECT_EQ(r.err, "daycalc: line " + std::to_string(bad_line) + ": DATE '2026-02-30': February 2026 has 28 days\n");
}

TEST(Environment, DaycalcCalSetsTheDefault) {
    RunOptions opt;
    opt.env = {{"DAYCALC_CAL", "ca"}};
    std::vector<std::string> args{DAYCALC_PATH, "check", "2026-02-12"};
    ProgramRun r = run_program(args, opt);
    EXPECT_EQ(r.out, "Lincoln Day\n");
    args = {DAYCALC_PATH, "check", "--cal", "fed", "2026-02-12"};
    r = run_program(args, opt);  // --cal wins
    EXPECT_EQ(r.out, "working day\n");
    opt.env = {{"DAYCALC_CAL", "atlantis"}};
    r = run_program({DAYCALC_PATH, "check", "2026-02-12"}, opt);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("daycalc: DAYCALC_CAL: unknown calendar 'atlantis'"), std::string::npos) << r.err;
    r = run_program({DAYCALC_PATH, "check", "--cal", "none", "2026-02-12"}, opt);  // not read when --cal is given
    EXPECT_EQ(r.status, 0);
}

TEST(Today, IsTheLocalDate) {
    // Under a zone far east of UTC the local date is checked through `add today 0`
    // against the date the test itself reads for that zone.
    RunOptions opt;
    opt.env = {{"TZ", "Pacific/Kiritimati"}};
    opt.unset = {"DAYCALC_CAL"};
    const ProgramRun r = run_program({DAYCALC_PATH, "add", "today", "0"}, opt);
    ASSERT_EQ(r.status, 0) << r.err;
    setenv("TZ", "Pacific/Kiritimati", 1);
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    unsetenv("TZ");
    tzset();
    EXPECT_EQ(r.out, date_text(days_from_civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)) + "\n");
}

TEST(Output, FailedWritesAreReported) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        StdoutTo to;
        std::string err;  // "" : silent
    };
    std::string many;
    for (int i = 0; i < 200000; ++i) many += "2026-01-05 1\n";
    const Case cases[] = {
        {{"add", "2026-01-05", "1"}, "", StdoutTo::DEV_FULL, "cannot write to standard output: No space left"},
        {{"add", "-"}, many, StdoutTo::DEV_FULL, "cannot write to standard output: No space left"},
        {{"holidays", "--cal", "fed", "1583", "9999"},
         "",
         StdoutTo::DEV_FULL,
         "cannot write to standard output: No space left"},
        {{"--help"}, "", StdoutTo::DEV_FULL, "cannot write to standard output: No space left"},
        {{"add", "2026-01-05", "1"}, "", StdoutTo::CLOSED, "cannot write to standard output: Bad file descriptor"},
        {{"check", "-"}, "2026-01-05\n", StdoutTo::CLOSED, "cannot write to standard output: Bad file descriptor"},
        // A closed pipe ends the run quietly, with status 2.
        {{"add", "-"}, many, StdoutTo::BROKEN_PIPE, ""},
        {{"holidays", "--cal", "fed", "1583", "9999"}, "", StdoutTo::BROKEN_PIPE, ""},
    };
    for (const Case& c : cases) {
        RunOptions opt;
        opt.input = c.input;
        opt.stdout_to = c.to;
        const ProgramRun r = daycalc(c.args, opt);
        SCOPED_TRACE("daycalc" + joined(c.args) + " with stdout " + std::to_string(static_cast<int>(c.to)));
        EXPECT_EQ(r.status, 2);
        if (c.err.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find("daycalc: " + c.err), std::string::npos) << r.err;
    }
}

TEST(Help, EveryCommandHasHelpWithExamples) {
    for (const std::string command : {"", "add", "between", "days", "check", "holidays", "calendars"}) {
        std::vector<std::string> args;
        if (!command.empty()) args.push_back(command);
        args.push_back("--help");
        const ProgramRun r = daycalc(args);
        SCOPED_TRACE(command);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("Usage: daycalc " + command), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Examples:"), std::string::npos) << r.out;
    }
    // Each command's help names every option it takes.
    const std::pair<const char*, std::vector<std::string>> options[] = {
        {"add",
         {"--cal", "--weekend", "--holidays", "--calendar-days", "--land", "--csv", "--delimiter", "--date-column",
          "--count-column", "--count N", "--result-column", "Usage: daycalc add [OPTIONS] DATE N\n"}},
        {"between",
         {"--cal", "--weekend", "--holidays", "--inclusive", "--per", "--format", "--csv", "--delimiter",
          "--date-column", "--end-column", "--result-column", "Usage: daycalc between [OPTIONS] DATE1 DATE2\n"}},
        {"days",
         {"--cal", "--weekend", "--holidays", "--off", "--first-per", "--last-per", "--format",
          "Usage: daycalc days [OPTIONS] FROM TO\n"}},
        {"check",
         {"--cal", "--weekend", "--holidays", "--csv", "--delimiter", "--date-column", "--result-column",
          "Usage: daycalc check [OPTIONS] DATE\n"}},
        {"holidays",
         {"--cal", "--weekend", "--holidays", "--format", "YEAR", "LAST_YEAR",
          "Usage: daycalc holidays [OPTIONS] YEAR [LAST_YEAR]\n"}},
    };
    for (const auto& [command, names] : options) {
        const ProgramRun r = daycalc({command, "--help"});
        for (const std::string& name : names) EXPECT_NE(r.out.find(name), std::string::npos) << command << " " << name;
    }
    const ProgramRun v = daycalc({"--version"});
    EXPECT_EQ(v.out, "daycalc 2.0.0\n");
    EXPECT_EQ(v.status, 0);
}

}  // namespace

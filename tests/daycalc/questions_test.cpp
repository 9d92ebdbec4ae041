// questions_test.cpp - the built daycalc run on the questions people bring:
// today's federal holidays by default, counts that take both ends as a
// spreadsheet does, the working days of each month, week or year, and the
// days of a span listed (pay days among them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "dates.h"
#include "daycalc_runs.h"
#include "test_files.h"

using namespace daycount::engine;
using namespace daycount::calendars;

namespace {

// Each line's last field, as a number.
std::int64_t sum_of_last_fields(const std::string& text) {
    std::int64_t sum = 0;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        const std::size_t end = text.find('\n', at), space = text.rfind(' ', end);
        sum += std::stoll(text.substr(space + 1, end - space - 1));
    }
    return sum;
}

std::size_t line_count(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += c == '\n';
    return n;
}

// Without --cal or DAYCALC_CAL the calendar is us, today's federal
// holidays as federal offices observe them: a Saturday holiday on the
// Friday before, a Sunday one on the Monday after, Juneteenth.  fed, the
// calculators' rule set, still answers as it did when asked for.
TEST(DefaultCalendar, IsTodaysFederalHolidays) {
    check_cases({
        {{"add", "2027-12-23", "1"}, "", "2027-12-27\n", 0, ""},  // once 2027-12-24, a day off
        {{"add", "--cal", "fed", "2027-12-23", "1"}, "", "2027-12-24\n", 0, ""},
        {{"check", "2027-06-18"}, "", "Juneteenth National Independence Day\n", 1, ""},
        {{"check", "2027-07-05"}, "", "Independence Day\n", 1, ""},
        {{"check", "2027-12-31"}, "", "New Year's Day\n", 1, ""},
        {{"check", "--cal", "fed", "2027-12-31"}, "", "working day\n", 0, ""},
        {{"check", "-"}, "2027-06-18\n2027-06-21\n", "Juneteenth National Independence Day\nworking day\n", 0, ""},
        {{"between", "--csv", "--date-column", "1", "--end-column", "2"},
         "a,b\n2027-12-23,2027-12-27\n",
         "a,b,result\n2027-12-23,2027-12-27,1\n",
         0,
         ""},
        {{"add", "1960-01-04", "1"},
         "",
         "",
         2,
         "daycalc: DATE '1960-01-04': outside the years of calendar 'us' (1971-9999), the default calendar; fed, "
         "ca, none cover 1960 (choose one with --cal)\n"},
        {{"add", "--cal", "fed", "1960-01-04", "1"}, "", "1960-01-05\n", 0, ""},
        {{"holidays", "1960"},
         "",
         "",
         2,
         "daycalc: YEAR '1960': outside the years of calendar 'us' (1971-9999), the default calendar; fed"},
        {{"days", "1970-12-30", "1971-01-05"},
         "",
         "",
         2,
         "daycalc: FROM '1970-12-30': outside the years of calendar 'us' (1971-9999), the default calendar; fed"},
    });
    // The help names the default and how to choose another.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"add", "--help"}, {"holidays", "--help"}, {"days", "--help"}}) {
        const ProgramRun r = daycalc(args);
        EXPECT_NE(r.out.find("us (the default"), std::string::npos) << args[0];
        EXPECT_NE(r.out.find("DAYCALC_CAL"), std::string::npos) << args[0];
    }
}

// between counts DATE2 and not DATE1; --inclusive counts both, as a
// spreadsheet's NETWORKDAYS does, with the sign of the direction.
TEST(Between, InclusiveCountsBothEnds) {
    check_cases({
        {{"between", "2027-02-01", "2027-02-28"}, "", "18\n", 0, ""},
        {{"between", "--inclusive", "2027-02-01", "2027-02-28"}, "", "19\n", 0, ""},
        {{"between", "--inclusive", "2027-02-28", "2027-02-01"}, "", "-19\n", 0, ""},
        {{"between", "--inclusive", "2027-02-27", "2027-03-01"}, "", "1\n", 0, ""},  // from a Saturday
        {{"between", "--inclusive", "2027-03-01", "2027-03-01"}, "", "1\n", 0, ""},
        {{"between", "--inclusive", "2027-02-27", "2027-02-27"}, "", "0\n", 0, ""},
        {{"between", "--inclusive", "2027-03-01", "2027-02-27"}, "", "-1\n", 0, ""},
        {{"between", "--inclusive", "2027-02-15", "2027-02-16"}, "", "1\n", 0, ""},  // Washington's Birthday
        {{"between", "--inclusive", "-"}, "2027-02-01 2027-02-28\n2027-02-28 2027-02-01\n", "19\n-19\n", 0, ""},
        {{"between", "--inclusive", "--csv", "--date-column", "a", "--end-column", "b"},
         "a,b\n2027-02-01,2027-02-28\n",
         "a,b,result\n2027-02-01,2027-02-28,19\n",
         0,
         ""},
    });
    const ProgramRun help = daycalc({"between", "--help"});
    EXPECT_NE(help.out.find("Without --inclusive DATE1 is not counted"), std::string::npos);
    EXPECT_NE(help.out.find("between --inclusive 2027-02-01 2027-02-28  19"), std::string::npos);
    EXPECT_NE(help.out.find("between 2027-02-01 2027-02-28              18"), std::string::npos);
}

// A line for each period inside the span, cut to it: ISO weeks across the
// year's end (2026 has a week 53), months and years; in CSV and JSON with
// the days each period has in the span.
TEST(Between, PerPeriodLines) {
    check_cases({
        {{"between", "--per", "week", "2026-12-24", "2027-01-12"},
         "",
         "2026-W52 1\n2026-W53 4\n2027-W01 5\n2027-W02 2\n",
         0,
         ""},
        {{"between", "--per", "month", "2027-01-15", "2027-03-01"}, "", "2027-01 10\n2027-02 19\n2027-03 1\n", 0, ""},
        {{"between", "--per", "year", "2027-06-19", "2027-06-19"}, "", "2027 0\n", 0, ""},  // a Saturday
        {{"between", "--per", "week", "--format", "csv", "2026-12-24", "2027-01-05"},
         "",
         "period,from,to,working_days\r\n2026-W52,2026-12-24,2026-12-27,1\r\n2026-W53,2026-12-28,2027-01-03,4\r\n"
         "2027-W01,2027-01-04,2027-01-05,2\r\n",
         0,
         ""},
        {{"between", "--per", "year", "--format", "json", "2026-12-24", "2027-01-12"},
         "",
         "[\n  {\"period\":\"2026\",\"from\":\"2026-12-24\",\"to\":\"2026-12-31\",\"working_days\":5},\n"
         "  {\"period\":\"2027\",\"from\":\"2027-01-01\",\"to\":\"2027-01-12\",\"working_days\":7}\n]\n",
         0,
         ""},
        {{"between", "--per", "month", "2027-03-01", "2027-02-01"},
         "",
         "",
         2,
         "daycalc: DATE2 '2027-02-01': before DATE1 2027-03-01\n"},
        {{"between", "--per", "month", "2027-03-01", "2027-02-30"}, "", "", 2, "daycalc: DATE2 '2027-02-30'"},
        {{"between", "--per", "month", "-"},
         "",
         "",
         2,
         "daycalc: --per takes DATE1 DATE2, not - (see: daycalc between --help)\n"},
        {{"between", "--per", "month", "--csv", "--date-column", "a", "--end-column", "b"},
         "",
         "",
         2,
         "daycalc: --per takes DATE1 DATE2, not --csv (see: daycalc between --help)\n"},
        {{"between", "--per", "month", "2027-03-01"},
         "",
         "",
         2,
         "daycalc: expected the operands DATE1 DATE2 (see: daycalc between --help)\n"},
    });
}

// The lines add up to the inclusive count, over every calendar's whole
// range and over spans that start and end inside periods.
TEST(Between, PerPeriodLinesAddUpToTheInclusiveCount) {
    const struct {
        const char *cal, *from, *to;
    } spans[] = {
        {"fed", "1583-01-01", "9999-12-31"},  {"us", "1971-01-01", "9999-12-31"}, {"uk", "1978-01-01", "2100-12-31"},
        {"none", "1583-01-03", "1583-01-03"}, {"us", "2026-12-30", "2027-01-04"}, {"ca", "2000-02-29", "2004-02-29"},
    };
    for (const auto& span : spans) {
        const ProgramRun inclusive = daycalc({"between", "--cal", span.cal, "--inclusive", span.from, span.to});
        ASSERT_EQ(inclusive.status, 0) << inclusive.err;
        const std::int64_t total = std::stoll(inclusive.out);
        for (const char* per : {"month", "week", "year"}) {
            const ProgramRun r = daycalc({"between", "--cal", span.cal, "--per", per, span.from, span.to});
            SCOPED_TRACE(std::string(span.cal) + " " + span.from + " " + span.to + " " + per);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(sum_of_last_fields(r.out), total);
            const ProgramRun days = daycalc({"days", "--cal", span.cal, span.from, span.to});
            EXPECT_EQ(static_cast<std::int64_t>(line_count(days.out)), total);
        }
    }
}

// `days`: the working days, or the days off with what makes each one so,
// or the first or last working day of each period (a period without one
// has no line); in CSV and JSON with the weekday and the period.
TEST(Days, ListsTheDaysOfASpan) {
    check_cases({
        {{"days", "2026-12-24", "2027-01-05"},
         "",
         "2026-12-24\n2026-12-28\n2026-12-29\n2026-12-30\n2026-12-31\n2027-01-04\n2027-01-05\n",
         0,
         ""},
        {{"days", "--off", "2026-12-24", "2027-01-03"},
         "",
         "2026-12-25 Christmas Day\n2026-12-26 weekend\n2026-12-27 weekend\n2027-01-01 New Year's Day\n"
         "2027-01-02 weekend\n2027-01-03 weekend\n",
         0,
         ""},
        {{"days", "--off", "--cal", "fed", "2026-07-03", "2026-07-05"},
         "",
         "2026-07-04 July 4th\n2026-07-05 weekend\n",
         0,
         ""},  // a holiday on a weekend day is named
        {{"days", "--first-per", "week", "2026-12-24", "2027-01-12"},
         "",
         "2026-12-24\n2026-12-28\n2027-01-04\n2027-01-11\n",
         0,
         ""},
        {{"days", "--last-per", "month", "2027-01-01", "2027-06-30"},
         "",
         "2027-01-29\n2027-02-26\n2027-03-31\n2027-04-30\n2027-05-28\n2027-06-30\n",
         0,
         ""},
        {{"days", "--last-per", "year", "2026-06-01", "2028-02-01"}, "", "2026-12-31\n2027-12-30\n2028-02-01\n", 0, ""},
        {{"days", "--first-per", "month", "2027-01-01", "2027-01-01"}, "", "", 0, ""},  // no working day
        {{"days", "--format", "csv", "--off", "2026-12-24", "2026-12-26"},
         "",
         "date,weekday,off\r\n2026-12-25,Friday,Christmas Day\r\n2026-12-26,Saturday,weekend\r\n",
         0,
         ""},
        {{"days", "--format", "csv", "2026-12-31", "2027-01-04"},
         "",
         "date,weekday\r\n2026-12-31,Thursday\r\n2027-01-04,Monday\r\n",
         0,
         ""},
        {{"days", "--format", "json", "--first-per", "week", "2026-12-31", "2027-01-04"},
         "",
         "[\n  {\"date\":\"2026-12-31\",\"weekday\":\"Thursday\",\"period\":\"2026-W53\"},\n"
         "  {\"date\":\"2027-01-04\",\"weekday\":\"Monday\",\"period\":\"2027-W01\"}\n]\n",
         0,
         ""},
        {{"days", "--format", "json", "--off", "2027-01-04", "2027-01-08"}, "", "[]\n", 0, ""},
        {{"days", "--format", "csv", "2027-01-02", "2027-01-03"}, "", "date,weekday\r\n", 0, ""},
        {{"days", "2027-01-05", "2027-01-04"}, "", "", 2, "daycalc: TO '2027-01-04': before FROM 2027-01-05\n"},
        {{"days", "2027-01-05"}, "", "", 2, "daycalc: expected the operands FROM TO (see: daycalc days --help)\n"},
        {{"days", "-"}, "", "", 2, "daycalc: days takes FROM TO, not - (see: daycalc days --help)\n"},
        {{"days", "x", "2027-01-04"}, "", "", 2, "daycalc: FROM 'x': not a date"},
    });
}

// Every working day once and every day off once: the two lists of a span
// share no day and together hold every day, over whole years of several
// calendars; the first and the last working day of each month are those
// of the list of working days.
TEST(Days, WorkingAndOffTogetherAreEveryDay) {
    for (const char* cal : {"us", "uk", "ca", "nyse"}) {
        SCOPED_TRACE(cal);
        const ProgramRun working = daycalc({"days", "--cal", cal, "2020-01-01", "2031-12-31"});
        const ProgramRun off = daycalc({"days", "--cal", cal, "--off", "2020-01-01", "2031-12-31"});
        ASSERT_EQ(working.status, 0) << working.err;
        ASSERT_EQ(off.status, 0) << off.err;
        std::vector<std::string> all;
        std::string first_of_month, last_of_month, month;
        for (std::size_t at = 0; at < working.out.size(); at += DATE_TEXT_SIZE + 1) {
            const std::string day = working.out.substr(at, DATE_TEXT_SIZE);
            all.push_back(day + " w");
            if (day.substr(0, 7) != month) {
                if (!month.empty()) last_of_month += all[all.size() - 2].substr(0, DATE_TEXT_SIZE) + "\n";
                first_of_month += day + "\n";
                month = day.substr(0, 7);
            }
        }
        last_of_month += all.back().substr(0, DATE_TEXT_SIZE) + "\n";
        for (std::size_t at = 0; at < off.out.size(); at = off.out.find('\n', at) + 1)
            all.push_back(off.out.substr(at, DATE_TEXT_SIZE) + " o");
        std::sort(all.begin(), all.end());
        ASSERT_EQ(all.size(),
                  static_cast<std::size_t>(days_from_civil(2031, 12, 31) - days_from_civil(2020, 1, 1) + 1));
        for (std::size_t i = 0; i < all.size(); ++i)
            ASSERT_EQ(all[i].substr(0, DATE_TEXT_SIZE), date_text(days_from_civil(2020, 1, 1) + static_cast<Days>(i)));
        EXPECT_EQ(daycalc({"days", "--cal", cal, "--first-per", "month", "2020-01-01", "2031-12-31"}).out,
                  first_of_month);
        EXPECT_EQ(daycalc({"days", "--cal", cal, "--last-per", "month", "2020-01-01", "2031-12-31"}).out,
                  last_of_month);
    }
}

// Each listing of the whole range written whole, in every format, into a
// pipe that stops early as into a full disk: the same stops as the other
// listings have.
TEST(Days, LongListingsAndFailedWrites) {
    const ProgramRun all = daycalc({"days", "--cal", "none", "1583-01-01", "9999-12-31"});
    ASSERT_EQ(all.status, 0);
    EXPECT_EQ(line_count(all.out), 2195890u);  // as between: 1583-01-01 is a Saturday
    EXPECT_EQ(all.out.substr(0, 22), "1583-01-03\n1583-01-04\n");
    EXPECT_EQ(all.out.substr(all.out.size() - 11), "9999-12-31\n");
    for (const StdoutTo to : {StdoutTo::DEV_FULL, StdoutTo::BROKEN_PIPE}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"days", "--cal", "fed", "--format", "json", "1583-01-01", "9999-12-31"},
              {"between", "--cal", "fed", "--per", "week", "1583-01-01", "9999-12-31"}}) {
            RunOptions opt;
            opt.stdout_to = to;
            const ProgramRun r = daycalc(args, opt);
            EXPECT_EQ(r.status, 2) << args[0];
            EXPECT_EQ(r.err, to == StdoutTo::BROKEN_PIPE
                                 ? ""
                                 : "daycalc: cannot write to standard output: No space left on device\n");
        }
    }
}

// A holiday observed on another day than its own says so in every format;
// one on its own day does not.
TEST(Holidays, MarkADayObservedElsewhere) {
    const struct {
        const char* format;
        std::string moved, kept;  // a line (or object) of each
    } cases[] = {
        {"text", "2027-07-05  Mon  Independence Day  (observed; falls on Sunday, 2027-07-04)\n",
         "2027-11-11  Thu  Veterans Day\n"},
        {"csv", "\r\n2027-07-05,Monday,Independence Day,2027-07-04\r\n", "\r\n2027-11-11,Thursday,Veterans Day,\r\n"},
        {"json",
         "{\"date\":\"2027-07-05\",\"weekday\":\"Monday\",\"name\":\"Independence Day\",\"actual\":\"2027-07-04\"}",
         "{\"date\":\"2027-11-11\",\"weekday\":\"Thursday\",\"name\":\"Veterans Day\",\"actual\":null}"},
        {"ics", "SUMMARY:Independence Day\r\nDESCRIPTION:Observed\\; falls on Sunday\\, 2027-07-04\r\n",
         "SUMMARY:Veterans Day\r\nTRANSP"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = daycalc({"holidays", "--format", c.format, "2027"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.moved), std::string::npos) << c.format << "\n" << r.out;
        EXPECT_NE(r.out.find(c.kept), std::string::npos) << c.format << "\n" << r.out;
    }
    EXPECT_EQ(daycalc({"holidays", "--format", "csv", "2027"}).out.substr(0, 26), "date,weekday,name,actual\r\n");
}

// --weekend replaces the calendar's weekend days for every command; its
// faults are the option's, with status 2.
TEST(DaysOff, WeekendOfOnesOwn) {
    check_cases({
        // Thursday 2027-12-23: Friday and Saturday off, and Christmas on that
        // Saturday observed on the nearer working day, Sunday the 26th.
        {{"add", "--weekend", "fri,sat", "2027-12-23", "1"}, "", "2027-12-27\n", 0, ""},
        {{"add", "--weekend", "Friday, Saturday", "--cal", "none", "2027-12-23", "1"}, "", "2027-12-26\n", 0, ""},
        {{"add", "--weekend", "1111100", "--cal", "none", "2027-12-24", "1"}, "", "2027-12-27\n", 0, ""},
        {{"add", "--weekend", "none", "--cal", "none", "2027-12-24", "1"}, "", "2027-12-25\n", 0, ""},
        {{"between", "--weekend=sun", "--cal", "none", "--inclusive", "2027-12-20", "2027-12-26"}, "", "6\n", 0, ""},
        {{"check", "--weekend", "fri,sat", "2027-12-26"}, "", "Christmas Day\n", 1, ""},
        {{"check", "--weekend", "fri,sat", "-"}, "2027-12-24\n2027-12-27\n", "weekend\nworking day\n", 0, ""},
        {{"days", "--weekend", "1100000", "--cal", "none", "2027-12-20", "2027-12-26"},
         "",
         "2027-12-20\n2027-12-21\n",
         0,
         ""},
        {{"add", "--weekend", "fr", "2027-12-23", "1"},
         "",
         "",
         2,
         "daycalc: --weekend 'fr': 'fr' is no day name; a weekend is day names or their first three letters (fri,sat), "
         "none, or seven digits from Monday, 1 a working day (1111100)\n"},
        {{"add", "--weekend", "", "2027-12-23", "1"}, "", "", 2, "daycalc: --weekend '': empty; a weekend is"},
        {{"add", "--weekend", "mon,,tue", "2027-12-23", "1"},
         "",
         "",
         2,
         "daycalc: --weekend 'mon,,tue': an empty day name"},
        {{"add", "--weekend", "0000000", "2027-12-23", "1"},
         "",
         "",
         2,
         "daycalc: --weekend '0000000': every day of the week would be a day off\n"},
        {{"add", "--weekend", "sat", "--weekend", "sun", "2027-12-23", "1"},
         "",
         "",
         2,
         "daycalc: --weekend given twice"},
    });
    // The holidays listed are those observed off the new weekend.
    const ProgramRun r = daycalc({"holidays", "--weekend", "fri,sat", "2027"});
    EXPECT_NE(r.out.find("2027-12-26  Sun  Christmas Day  (observed; falls on Saturday, 2027-12-25)\n"),
              std::string::npos)
        << r.out;
}

// --holidays adds the days off of each file named, with their names, to
// the calendar --cal or DAYCALC_CAL gives, for every command and listing.
TEST(DaysOff, ExtraDaysFromFiles) {
    TempDir dir("daycalc-days-off");
    const std::string office = dir.file("office.txt"), more = dir.file("more.txt");
    std::ofstream(office, std::ios::binary) << "\xEF\xBB\xBF# the office closes\r\n2027-12-27 Office closed\r\n\r\n"
                                               "2027-12-28\t Inventory\n";
    std::ofstream(more, std::ios::binary) << "2027-12-29\n";
    const std::vector<std::string> both{"--holidays", office, "--holidays", more};
    const auto with = [&](std::vector<std::string> args) {
        args.insert(args.begin() + 1, both.begin(), both.end());
        return args;
    };
    check_cases({
        {with({"add", "2027-12-23", "1"}), "", "2027-12-30\n", 0, ""},
        {with({"check", "2027-12-29"}), "", "Day off\n", 1, ""},
        {with({"check", "-"}), "2027-12-27\n2027-12-28\n", "Office closed\nInventory\n", 0, ""},
        {with({"between", "--csv", "--date-column", "a", "--end-column", "b"}), "a,b\n2027-12-23,2027-12-31\n",
         "a,b,result\n2027-12-23,2027-12-31,1\n", 0, ""},
        {with({"days", "--off", "2027-12-27", "2027-12-30"}), "",
         "2027-12-27 Office closed\n2027-12-28 Inventory\n2027-12-29 Day off\n", 0, ""},
        {with({"between", "--per", "month", "2027-12-01", "2027-12-31"}), "", "2027-12 18\n", 0, ""},
        // On uk the office's day lies beside the substitute Christmas Day:
        // neither moves the other.
        {{"days", "--cal", "uk", "--holidays", office, "--off", "2027-12-27", "2027-12-28"},
         "",
         "2027-12-27 Christmas Day; Office closed\n2027-12-28 Boxing Day; Inventory\n",
         0,
         ""},
        // A day that uk takes out (the Early May bank holiday of 1995 moved
        // to VE Day) stays the office's.
        {{"check", "--cal", "uk", "--holidays", dir.file("ve.txt"), "1995-05-01"}, "", "", 2, "cannot read"},
    });
    std::ofstream(dir.file("ve.txt")) << "1995-05-01 Office closed\n";
    check_cases(
        {{{"check", "--cal", "uk", "--holidays", dir.file("ve.txt"), "1995-05-01"}, "", "Office closed\n", 1, ""}});
    const ProgramRun listed = daycalc(with({"holidays", "--format", "csv", "2027"}));
    EXPECT_NE(listed.out.find("\r\n2027-12-27,Monday,Office closed,\r\n2027-12-28,Tuesday,Inventory,\r\n"
                              "2027-12-29,Wednesday,Day off,\r\n"),
              std::string::npos)
        << listed.out;
    // DAYCALC_CAL's calendar takes them too.
    RunOptions env;
    env.env = {{"DAYCALC_CAL", "none"}};
    EXPECT_EQ(run_program({DAYCALC_PATH, "add", "--holidays", more, "2027-12-28", "1"}, env).out, "2027-12-30\n");
}

// A fault in a file of days off names the file and its line, status 2 and
// nothing on standard output.
TEST(DaysOff, FaultsOfTheFiles) {
    TempDir dir("daycalc-days-off-faults");
    const struct {
        std::string text;
        std::string err;  // after the file's path
    } cases[] = {
        {"2027-12-27\nx\n", ":2: date 'x': not a date (YYYY-MM-DD)\n"},
        {"12/27/2027 Office\n", ":1: date '12/27/2027': not a date (YYYY-MM-DD)\n"},
        {"2027-02-30\n", ":1: date '2027-02-30': February 2027 has 28 days\n"},
        {"2027-12-27 " + std::string(61, 'n') + "\n", ":1: the name of 2027-12-27 is longer than 60 bytes\n"},
        {"1960-01-04 Old\n",
         ": extra day off '1960-01-04': outside the years of calendar 'us' (1971-9999), the default calendar; fed, ca, "
         "none cover 1960 (choose one with --cal)\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = dir.file("days" + std::to_string(++n) + ".txt");
        std::ofstream(file, std::ios::binary) << c.text;
        for (const char* command : {"check", "holidays"}) {
            const ProgramRun r =
                daycalc({command, "--holidays", file, command == std::string("check") ? "2027-12-27" : "2027"});
            SCOPED_TRACE(c.text);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "daycalc: " + file + c.err);
        }
    }
    const ProgramRun missing = daycalc({"check", "--holidays", dir.file("none.txt"), "2027-12-27"});
    EXPECT_EQ(missing.err, "daycalc: cannot read " + dir.file("none.txt") + ": No such file or directory\n");
    EXPECT_EQ(missing.status, 2);
}

}  // namespace

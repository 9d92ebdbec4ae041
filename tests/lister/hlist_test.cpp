// hlist as a process, standard output redirected to a file: the exact bytes
// for each kind of argument, the exit statuses, and every year's report
// against one laid out here column by column from the holiday rules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "test_files.h"

namespace {

std::string golden(int year) {
    const std::string text = read_file(std::string(GOLDEN_DIR) + "/" + std::to_string(year) + ".txt");
    EXPECT_FALSE(text.empty()) << "golden report " << year;
    return text;
}

// Runs hlist with `args`, no standard input and no controlling terminal (so
// a terminal the tests run in is left alone), standard output and error to
// files.  `env` entries are added to the environment.
ProgramRun run_hlist(const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& env = {}) {
    std::vector<std::string> argv{HLIST_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    RunOptions options;
    options.new_session = true;
    options.env = env;
    const ProgramRun run = run_program(argv, options);
    EXPECT_TRUE(run.exited) << "signal " << run.signal;
    return run;
}

const std::string ELAPSED_PREFIX = "\r\n Operation required ";

// A report equals `want` up to the elapsed time, which is whole seconds:
// 0.000000 as a rule, 1.000000 when a second boundary fell between the
// clock readings.
void expect_report(const std::string& got, const std::string& want, const std::string& what) {
    SCOPED_TRACE(what);
    const std::size_t got_at = got.rfind(ELAPSED_PREFIX), want_at = want.rfind(ELAPSED_PREFIX);
    ASSERT_NE(got_at, std::string::npos) << got;
    ASSERT_NE(want_at, std::string::npos);
    EXPECT_EQ(got.substr(0, got_at), want.substr(0, want_at));
    static const std::regex elapsed("\r\n Operation required [01]\\.000000 seconds");
    EXPECT_TRUE(std::regex_match(got.substr(got_at), elapsed)) << got.substr(got_at);
}

// ------------------------------------------------------------ argument cases

TEST(Hlist, ArgumentCases) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;  // the whole output, or null for a report
        int report_year;
        int status;
    };
    const Case cases[] = {
        {"no argument", {}, "No year was entered", 0, 2},
        {"1969", {"1969"}, "Invalid Year", 0, 2},
        {"2035", {"2035"}, "Invalid Year", 0, 2},
        {"abc reads as 0", {"abc"}, "Invalid Year", 0, 2},
        {"too many digits", {"99999999999"}, "Invalid Year", 0, 2},
        {"1970 + 65536", {"67506"}, "Invalid Year", 0, 2},
        {"negative", {"-1990"}, "Invalid Year", 0, 2},
        {"empty", {""}, "Invalid Year", 0, 2},
        {"only the first argument counts", {"abc", "1990"}, "Invalid Year", 0, 2},
        {"1990", {"1990"}, nullptr, 1990, 0},
        {"+1990", {"+1990"}, nullptr, 1990, 0},
        {"1990abc", {"1990abc"}, nullptr, 1990, 0},
        {"leading blanks", {" \t1990"}, nullptr, 1990, 0},
        {"1990 1991", {"1990", "1991"}, nullptr, 1990, 0},
        {"1970", {"1970"}, nullptr, 1970, 0},
        {"2034", {"2034"}, nullptr, 2034, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = run_hlist(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "");
        if (c.message)
            EXPECT_EQ(run.out, c.message);
        else
            expect_report(run.out, golden(c.report_year), c.what);
    }
}

// The file holds the report alone: CR LF line ends, nothing after
// "seconds", no terminal control bytes.
TEST(Hlist, RedirectedReportHasCrLfAndNoFinalLineEnd) {
    const ProgramRun run = run_hlist({"2021"});
    ASSERT_EQ(run.status, 0);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), 's');
    int lines = 0;
    for (std::size_t i = 0; i < run.out.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(run.out[i]);
        if (ch == '\n') {
            ++lines;
            EXPECT_TRUE(i > 0 && run.out[i - 1] == '\r') << "bare line feed at byte " << i;
        }
        if (ch == '\r') {
            EXPECT_TRUE(i + 1 < run.out.size() && run.out[i + 1] == '\n') << "bare CR at " << i;
        }
        EXPECT_TRUE(ch == '\r' || ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << "byte " << int{ch} << " at " << i;
    }
    EXPECT_EQ(lines, 16);  // empty, heading, empty, 12 rows, empty; the elapsed line has none
}

// Every conversion is UTC whatever zone the user is in.
TEST(Hlist, TheUsersTimeZoneChangesNothing) {
    for (const char* zone : {"XYZ-14", "ABC+12", "America/Los_Angeles"}) {
        const ProgramRun run = run_hlist({"1990"}, {{"TZ", zone}});
        EXPECT_EQ(run.status, 0) << zone;
        expect_report(run.out, golden(1990), zone);
    }
}

// ------------------------------------------------------------ every year

using namespace std::chrono;

// The observed holidays of one year: federal in its slot order, California
// in its slot order (Lincoln Day third).
struct Year {
    sys_days federal[11];
    sys_days california[12];
};

Year holidays_of(int y) {
    const year yy{y};
    auto nth = [&](unsigned m, unsigned wd, unsigned n) { return sys_days{yy / month{m} / weekday{wd}[n]}; };
    auto last_monday_of_may = [&] { return sys_days{yy / May / Monday[std::chrono::last]}; };
    auto fixed = [&](unsigned m, unsigned d, int sat, int sun) {
        sys_days t{yy / month{m} / day{d}};
        if (weekday{t} == Saturday) t += days{sat};
        if (weekday{t} == Sunday) t += days{sun};
        return t;
    };
    Year h{
        {fixed(1, 1, 0, 0), nth(1, 1, 3), nth(2, 1, 3), last_monday_of_may(), fixed(7, 4, 0, 0), nth(9, 1, 1),
         nth(10, 1, 2), fixed(11, 11, 2, 1), nth(11, 4, 4), nth(11, 5, 4), fixed(12, 25, 0, 0)},
        {fixed(1, 1, -1, 1), nth(1, 1, 3), fixed(2, 12, -1, 1), nth(2, 1, 3), last_monday_of_may(), fixed(7, 4, -1, 1),
         nth(9, 1, 1), nth(10, 1, 2), fixed(11, 11, -1, 1), nth(11, 4, 4), nth(11, 5, 4), fixed(12, 25, -1, 1)}};
    return h;
}

// A line of blanks with texts placed at columns counted from 1.
struct Line {
    std::string text;
    void right(int last_column, const std::string& s) { put(last_column - static_cast<int>(s.size()) + 1, s); }
    void put(int column, const std::string& s) {
        const std::size_t end = static_cast<std::size_t>(column - 1) + s.size();
        if (text.size() < end) text.resize(end, ' ');
        text.replace(static_cast<std::size_t>(column - 1), s.size(), s);
    }
};

// The weekday centred in 9 columns (the odd blank on the right), the month
// right-aligned in 9, the day right-aligned in 2; from `column` on.
void put_date(Line& line, int column, sys_days d) {
    static const char* const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    const year_month_day ymd{d};
    const std::string wd = weekdays[weekday{d}.c_encoding()];
    const int pad = 9 - static_cast<int>(wd.size());
    line.put(column + 1 + pad / 2, wd);
    line.right(column + 20, months[unsigned{ymd.month()} - 1]);
    line.right(column + 23, std::to_string(unsigned{ymd.day()}));
}

std::string expected_report(int y) {
    static const char* const federal_names[] = {
        "New Years",    "M.L. King Birthday", "Washington Birthday", "Memorial Day",           "July 4th", "Labor Day",
        "Columbus Day", "Veterans Day",       "Thanksgiving",        "Day After Thanksgiving", "Christmas"};
    const Year h = holidays_of(y);
    std::vector<std::string> lines{""};
    Line heading;
    heading.right(22, std::to_string(y));
    heading.right(47, "FEDERAL HOLIDAYS");
    heading.right(70, "CALIFORNIA HOLIDAYS");
    lines.push_back(heading.text);
    lines.push_back("");
    for (int k = 0; k < 11; ++k) {
        if (k == 2) {
            Line lincoln;
            lincoln.right(22, "Lincoln Day");
            put_date(lincoln, 50, h.california[2]);
            lines.push_back(lincoln.text);
        }
        Line row;
        row.right(22, federal_names[k]);
        put_date(row, 24, h.federal[k]);
        put_date(row, 50, h.california[k < 2 ? k : k + 1]);
        lines.push_back(row.text);
    }
    lines.push_back("");
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    text.resize(text.size() - 2);
    return text + ELAPSED_PREFIX + "0.000000 seconds";
}

// The layout written here reproduces the stored golden reports, so it can
// stand in for one per year.
TEST(Hlist, LayoutHereMatchesTheGoldenReports) {
    for (int y : {1970, 1990, 2034}) EXPECT_EQ(expected_report(y), golden(y)) << y;
}

TEST(Hlist, EveryYearsReportMatchesTheRules) {
    for (int y = 1970; y <= 2034; ++y) {
        const ProgramRun run = run_hlist({std::to_string(y)});
        ASSERT_EQ(run.status, 0) << y;
        expect_report(run.out, expected_report(y), std::to_string(y));
        if (HasFailure()) break;
    }
}

}  // namespace

// markets_test.cpp - daycalc's market dates run as a user runs them:
// adjust, add with periods and conventions, and schedule, against QuantLib
// 1.29's golden listings (tests/markets/golden/, shared with the library's
// and the Python module's tests) through batches, CSV runs and single
// runs; joint calendars' listings; and each bad input refused with a
// message naming its option, status 2 and nothing written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "civil.h"
#include "conventions.h"
#include "daycalc_runs.h"
#include "test_files.h"

using namespace daycount::engine;

namespace {

// ---------------------------------------------------------------- the golden listings

// MARKETS_GOLDEN_DIR names another folder of listings (the full comparison,
// make_golden.py --full DIR), as for the markets tests.
std::vector<std::vector<std::string>> golden(const std::string& file) {
    const char* dir = std::getenv("MARKETS_GOLDEN_DIR");
    std::ifstream in((dir != nullptr && *dir != '\0' ? std::string(dir) : MARKETS_GOLDEN_DIR) + "/" + file);
    EXPECT_TRUE(in.good()) << file;
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        rows.emplace_back();
        for (std::string w; words >> w;) rows.back().push_back(w);
    }
    return rows;
}

Days day_of(const std::string& text) {
    return days_from_civil(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)));
}

std::string text_of(Days day) {
    const CivilDate c = civil_from_days(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

// The listings' codes for the conventions, in the order of adjust.txt's columns.
const std::vector<std::pair<std::string, std::string>> CODES = {{"F", "following"},
                                                                {"MF", "modified-following"},
                                                                {"P", "preceding"},
                                                                {"MP", "modified-preceding"},
                                                                {"N", "nearest"},
                                                                {"U", "unadjusted"},
                                                                {"HMMF", "half-month-modified-following"}};

std::string convention_of(const std::string& code) {
    for (const auto& [c, name] : CODES)
        if (c == code) return name;
    ADD_FAILURE() << code;
    return "";
}

// A batch: its input lines, what it must answer, and whether some answer
// is none (a result outside the years: an empty line, status 1).
struct Batch {
    std::string input, expected;
    bool refused = false;
};

void check_batch(const std::vector<std::string>& args, const Batch& b) {
    SCOPED_TRACE("daycalc" + joined(args));
    const ProgramRun r = daycalc(args, with_input(b.input));
    EXPECT_EQ(r.status, b.refused ? 1 : 0) << r.err.substr(0, 300);
    // The first line that differs, not the whole batch.
    std::istringstream got(r.out), wanted(b.expected);
    std::string g, w;
    for (int line = 1; std::getline(wanted, w); ++line) {
        std::getline(got, g);
        if (g != w) {
            ADD_FAILURE() << "line " << line << ": '" << g << "', not '" << w << "'";
            break;
        }
    }
    EXPECT_EQ(r.out.size(), b.expected.size());
}

// Every day of adjust.txt moved by each convention, a batch of each
// calendar's days a convention, as lines and as CSV rows.
TEST(MarketsGolden, AdjustBatchesAnswerAsQuantLib) {
    std::map<std::string, std::vector<Batch>> batches;
    std::map<std::string, Batch> csv;
    for (const auto& row : golden("adjust.txt")) {
        std::vector<Batch>& of = batches[row[0]];
        of.resize(CODES.size());
        for (std::size_t k = 0; k < CODES.size(); ++k) {
            of[k].input += row[1] + "\n";
            if (row[2 + k] == "-") {
                of[k].expected += "\n";
                of[k].refused = true;
            } else {
                of[k].expected += text_of(day_of(row[1]) + std::stoi(row[2 + k])) + "\n";
            }
        }
        if (row[3] != "-") {  // modified-following as CSV
            Batch& c = csv[row[0]];
            if (c.input.empty()) {
                c.input = "id,date\n";
                c.expected = "id,date,result\n";
            }
            c.input += "x," + row[1] + "\n";
            c.expected += "x," + row[1] + "," + text_of(day_of(row[1]) + std::stoi(row[3])) + "\n";
        }
    }
    ASSERT_EQ(batches.size(), 4u);
    for (const auto& [cal, of] : batches)
        for (std::size_t k = 0; k < CODES.size(); ++k)
            check_batch({"adjust", "--cal", cal, "--convention", CODES[k].second, "-"}, of[k]);
    for (const auto& [cal, c] : csv)
        check_batch({"adjust", "--cal", cal, "--convention", "ModifiedFollowing", "--csv", "--date-column", "date"}, c);
}

// Every case of advance.txt: the periods with their convention and end of
// month a batch each (the bare counts, working days, a batch without
// them), and the periods of each calendar again in one batch with neither
// option (following, its default), CSV rows of the counts.
TEST(MarketsGolden, AddBatchesAnswerAsQuantLib) {
    std::map<std::vector<std::string>, Batch> batches;
    std::map<std::string, Batch> plain, csv;
    for (const auto& row : golden("advance.txt")) {
        const std::string& cal = row[0];
        std::vector<std::string> args = {"add", "--cal", cal};
        if (row[3] != "-") args.insert(args.end(), {"--convention", convention_of(row[3])});
        if (row[4] == "eom") args.push_back("--end-of-month");
        args.push_back("-");
        const bool none = row[5] == "-";
        Batch& b = batches[args];
        b.refused |= none;
        b.input += row[1] + " " + row[2] + "\n";
        b.expected += (none ? "" : row[5]) + "\n";
        if (row[3] == "F" && row[4] == "-") {
            Batch& p = plain[cal];
            p.input += row[1] + " " + row[2] + "\n";
            p.expected += (none ? "" : row[5]) + "\n";
            p.refused |= none;
        }
        Batch& c = csv[cal];
        if (row[3] == "-" || (row[3] == "F" && row[4] == "-")) {
            if (c.input.empty()) {
                c.input = "start,n\n";
                c.expected = "start,n,result\n";
            }
            c.input += row[1] + "," + row[2] + "\n";
            c.expected += row[1] + "," + row[2] + "," + (none ? "" : row[5]) + "\n";
        }
    }
    ASSERT_GT(batches.size(), 50u);
    for (const auto& [args, b] : batches) check_batch(args, b);
    for (const auto& [cal, b] : plain) check_batch({"add", "--cal", cal, "-"}, b);
    for (auto& [cal, c] : csv) {
        c.refused = c.expected.find(",\n") != std::string::npos;
        check_batch({"add", "--cal", cal, "--csv", "--date-column", "start", "--count-column", "n"}, c);
    }
}

// Every schedule of schedule.txt, as daycalc schedule writes it in JSON:
// each date adjusted and the kind of the period ending on it.
TEST(MarketsGolden, SchedulesAsQuantLibMakesThem) {
    int runs = 0;
    for (const auto& row : golden("schedule.txt")) {
        // CAL FROM TO EVERY DIR FIRST NEXT_TO_LAST CONV END_CONV EOM : dates
        std::vector<std::string> args = {"schedule",
                                         "--cal",
                                         row[0],
                                         row[1],
                                         row[2],
                                         "--every",
                                         row[3],
                                         "--convention",
                                         convention_of(row[7]),
                                         "--end-convention",
                                         convention_of(row[8]),
                                         "--format",
                                         "json"};
        if (row[4] == "b") args.push_back("--backward");
        if (row[5] != "-") args.insert(args.end(), {"--first", row[5]});
        if (row[6] != "-") args.insert(args.end(), {"--next-to-last", row[6]});
        if (row[9] == "eom") args.push_back("--end-of-month");
        SCOPED_TRACE("daycalc" + joined(args));
        const ProgramRun r = daycalc(args);
        ++runs;
        if (row[11] == "!") {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("TO '"), std::string::npos) << r.err;
            continue;
        }
        std::string expected = "[\n";
        for (std::size_t i = 11; i < row.size(); ++i) {
            const std::string date = i == 11 ? row[i] : row[i].substr(1);
            const char* kind = i == 11 ? "start" : row[i][0] == 'R' ? "regular" : "stub";
            const std::string head = "{\"date\":\"" + date + "\",\"unadjusted\":\"";
            expected += "  " + head;
            // The unadjusted date is ours to tell: taken from the output.
            const std::size_t at = r.out.find(head);
            const std::string unadjusted = at == std::string::npos ? "?" : r.out.substr(at + head.size(), 10);
            expected.resize(expected.size() - 14);
            expected += "\"unadjusted\":\"" + unadjusted + "\",\"period\":\"" + kind + "\"}" +
                        (i + 1 < row.size() ? ",\n" : "\n");
        }
        EXPECT_EQ(r.out, expected + "]\n");
        EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_GT(runs, 100);
}

// ---------------------------------------------------------------- single runs

TEST(Markets, AdjustEachConvention) {
    check_cases({
        // A Saturday: Friday is nearer.
        {{"adjust", "--cal", "nyse", "2023-06-10"}, "", "2023-06-12\n", 0, ""},
        {{"adjust", "--cal", "nyse", "--convention", "following", "2023-06-10"}, "", "2023-06-12\n", 0, ""},
        {{"adjust", "--cal", "nyse", "--convention", "preceding", "2023-06-10"}, "", "2023-06-09\n", 0, ""},
        {{"adjust", "--cal", "nyse", "--convention", "nearest", "2023-06-10"}, "", "2023-06-09\n", 0, ""},
        {{"adjust", "--cal", "nyse", "--convention", "nearest", "2023-06-11"}, "", "2023-06-12\n", 0, ""},
        {{"adjust", "--cal", "nyse", "--convention", "unadjusted", "2023-06-10"}, "", "2023-06-10\n", 0, ""},
        // A month's last day a Saturday: following would leave the month.
        {{"adjust", "--cal", "nyse", "--convention", "modified-following", "2023-09-30"}, "", "2023-09-29\n", 0, ""},
        {{"adjust", "--cal", "nyse", "--convention", "ModifiedFollowing", "2023-09-30"}, "", "2023-09-29\n", 0, ""},
        // A month's first day a Saturday: preceding would leave it.
        {{"adjust", "--cal", "nyse", "--convention", "modified_preceding", "2023-07-01"}, "", "2023-07-03\n", 0, ""},
        // Saturday the 15th: following crosses to the second half of the month.
        {{"adjust", "--cal", "nyse", "--convention", "half-month-modified-following", "2023-07-15"},
         "",
         "2023-07-14\n",
         0,
         ""},
        {{"adjust", "--cal", "nyse", "2023-06-12"}, "", "2023-06-12\n", 0, ""},  // a working day stays
        // A spreadsheet's weekend code: Sunday alone off.
        {{"adjust", "--cal", "none", "--weekend", "intl:11", "2023-06-10"}, "", "2023-06-10\n", 0, ""},
        {{"adjust", "--cal", "none", "--weekend", "intl:11", "2023-06-11"}, "", "2023-06-12\n", 0, ""},
        // outside the years, given or as answer
        {{"adjust", "--cal", "nyse", "1989-12-29"},
         "",
         "",
         2,
         "DATE '1989-12-29': outside the years of calendar 'nyse'"},
        {{"adjust", "--cal", "nyse", "--convention", "preceding", "1990-01-01"},
         "",
         "",
         2,
         "the result of 1990-01-01 (preceding) lies outside the years of calendar 'nyse' (1990-9999)"},
        // Batches of dates, with a fault in the middle.
        {{"adjust", "--cal", "nyse", "--convention", "nearest", "-"},
         "2023-06-10\nnot a date\n2023-06-11\n",
         "2023-06-09\n\n2023-06-12\n",
         1,
         "line 2: expected DATE"},
    });
}

TEST(Markets, AddPeriodsAndConventions) {
    check_cases({
        // Months clip to the month's end; then following.
        {{"add", "--cal", "nyse", "2023-01-31", "1m"}, "", "2023-02-28\n", 0, ""},
        {{"add", "--cal", "nyse", "2024-01-31", "1m"}, "", "2024-02-29\n", 0, ""},
        {{"add", "--cal", "nyse", "2024-02-29", "1y"}, "", "2025-02-28\n", 0, ""},
        {{"add", "--cal", "nyse", "2023-04-28", "1m"}, "", "2023-05-30\n", 0, ""},  // May 29 Memorial Day
        // End of month: from the month's last working day to the last working day.
        {{"add", "--cal", "nyse", "--end-of-month", "2023-04-28", "1m"}, "", "2023-05-31\n", 0, ""},
        {{"add", "--cal", "nyse", "--end-of-month", "--convention", "unadjusted", "2023-08-31", "1m"},
         "",
         "2023-09-29\n",
         0,
         ""},
        {{"add", "--cal", "nyse", "--end-of-month", "2023-04-27", "1m"}, "", "2023-05-30\n", 0, ""},
        {{"add", "--cal", "nyse", "--end-of-month", "2023-04-28", "4w"}, "", "2023-05-26\n", 0, ""},  // not weeks
        {{"add", "--cal", "nyse", "2023-06-09", "1d"}, "", "2023-06-12\n", 0, ""},  // calendar days, then following
        {{"add", "--cal", "nyse", "--convention", "preceding", "2023-06-09", "1d"}, "", "2023-06-09\n", 0, ""},
        {{"add", "--cal", "nyse", "2023-06-09", "-2w"}, "", "2023-05-26\n", 0, ""},
        {{"add", "--cal", "nyse", "2023-06-09", "10D"}, "", "2023-06-20\n", 0, ""},  // Juneteenth the 19th
        // A bare count stays working days, a count of 0 the date itself ...
        {{"add", "--cal", "nyse", "2023-06-09", "1"}, "", "2023-06-12\n", 0, ""},
        {{"add", "--cal", "nyse", "2023-06-10", "0"}, "", "2023-06-10\n", 0, ""},
        // ... unless a convention moves it.
        {{"add", "--cal", "nyse", "--convention", "following", "2023-06-10", "0"}, "", "2023-06-12\n", 0, ""},
        {{"add", "--cal", "nyse", "--convention", "nearest", "2023-06-10", "1"}, "", "2023-06-12\n", 0, ""},
        // Calendar days with a convention instead of --land.
        {{"add", "--cal", "nyse", "--calendar-days", "--convention", "modified-following", "2023-09-20", "10"},
         "",
         "2023-09-29\n",
         0,
         ""},
        {{"add", "--cal", "nyse", "2023-01-31", "0m"}, "", "2023-01-31\n", 0, ""},
        {{"add", "--cal", "nyse", "9999-12-01", "1m"},
         "",
         "",
         2,
         "the result of 9999-12-01 1m lies outside the years of calendar 'nyse' (1990-9999)"},
        // Batches: periods and counts mixed, a period for every line, CSV rows.
        {{"add", "--cal", "nyse", "-"},
         "2023-01-31 1m\n2023-06-09 1\n2023-06-10 0\n2023-06-09 1x\n",
         "2023-02-28\n2023-06-12\n2023-06-10\n\n",
         1,
         "line 4: N '1x': 'x' is no unit"},
        {{"add", "--cal", "nyse", "--end-of-month", "-", "1m"},
         "2023-04-28\n2023-04-27\n",
         "2023-05-31\n2023-05-30\n",
         0,
         ""},
        {{"add", "--cal", "nyse", "--csv", "--date-column", "d", "--count", "3m"},
         "d\n2023-01-31\n",
         "d,result\n2023-01-31,2023-05-01\n",
         0,
         ""},
    });
}

TEST(Markets, SchedulesInEachFormat) {
    const std::vector<std::string> quarterly = {
        "schedule", "--cal", "nyse", "--every", "3m", "--convention", "modified-following", "2023-03-15", "2024-03-31"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = quarterly;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    check_cases({
        // FROM's and TO's dates included; TO, a Sunday, moves before Good Friday.
        {quarterly, "", "2023-03-15\n2023-06-15\n2023-09-15\n2023-12-15\n2024-03-15\n2024-03-28\n", 0, ""},
        {with({"--format", "csv"}), "",
         "date,unadjusted\n2023-03-15,2023-03-15\n2023-06-15,2023-06-15\n2023-09-15,2023-09-15\n"
         "2023-12-15,2023-12-15\n2024-03-15,2024-03-15\n2024-03-28,2024-03-31\n",
         0, ""},
        {with({"--backward", "--format", "json"}), "",
         "[\n"
         "  {\"date\":\"2023-03-15\",\"unadjusted\":\"2023-03-15\",\"period\":\"start\"},\n"
         "  {\"date\":\"2023-03-31\",\"unadjusted\":\"2023-03-31\",\"period\":\"stub\"},\n"
         "  {\"date\":\"2023-06-30\",\"unadjusted\":\"2023-06-30\",\"period\":\"regular\"},\n"
         "  {\"date\":\"2023-09-29\",\"unadjusted\":\"2023-09-30\",\"period\":\"regular\"},\n"
         "  {\"date\":\"2023-12-29\",\"unadjusted\":\"2023-12-31\",\"period\":\"regular\"},\n"
         "  {\"date\":\"2024-03-28\",\"unadjusted\":\"2024-03-31\",\"period\":\"regular\"}\n"
         "]\n",
         0, ""},
        // Backward with end of month: FROM moves to its month's last working day.
        {with({"--backward", "--end-of-month"}), "", "2023-03-31\n2023-06-30\n2023-09-29\n2023-12-29\n2024-03-28\n", 0,
         ""},
        // ... with the convention unadjusted, inner dates on calendar month ends.
        {{"schedule", "--cal", "nyse", "--every", "3m", "--backward", "--end-of-month", "--convention", "unadjusted",
          "--end-convention", "modified-following", "2023-03-15", "2024-03-31"},
         "",
         "2023-03-31\n2023-06-30\n2023-09-30\n2023-12-31\n2024-03-28\n",
         0,
         ""},
        {with({"--first", "2023-04-03", "--next-to-last", "2024-01-31"}), "",
         "2023-03-15\n2023-04-03\n2023-07-03\n2023-10-03\n2024-01-03\n2024-01-31\n2024-03-28\n", 0, ""},
        {{"schedule", "--cal", "nyse", "--every", "1w", "2023-12-20", "2024-01-04"},
         "",
         "2023-12-20\n2023-12-27\n2024-01-03\n2024-01-04\n",
         0,
         ""},
    });
}

// ---------------------------------------------------------------- joint calendars

TEST(Markets, JointCalendarsNameTheirDaysOff) {
    check_cases({
        {{"holidays", "--cal", "nyse+uk", "2026"},
         "",
         "2026-01-01  Thu  New Year's Day (nyse, uk)\n"
         "2026-01-19  Mon  Martin Luther King, Jr. Day (nyse)\n"
         "2026-02-16  Mon  Washington's Birthday (nyse)\n"
         "2026-04-03  Fri  Good Friday (nyse, uk)\n"
         "2026-04-06  Mon  Easter Monday (uk)\n"
         "2026-05-04  Mon  Early May bank holiday (uk)\n"
         "2026-05-25  Mon  Memorial Day (nyse)\n"
         "2026-05-25  Mon  Spring bank holiday (uk)\n"
         "2026-06-19  Fri  Juneteenth National Independence Day (nyse)\n"
         "2026-07-03  Fri  Independence Day (nyse)  (observed; falls on Saturday, 2026-07-04)\n"
         "2026-08-31  Mon  Summer bank holiday (uk)\n"
         "2026-09-07  Mon  Labor Day (nyse)\n"
         "2026-11-26  Thu  Thanksgiving Day (nyse)\n"
         "2026-12-25  Fri  Christmas Day (nyse, uk)\n"
         "2026-12-28  Mon  Boxing Day (uk)  (observed; falls on Saturday, 2026-12-26)\n",
         0,
         ""},
        {{"days", "--off", "--cal", "nyse+uk", "2026-05-23", "2026-05-25"},
         "",
         "2026-05-23 weekend\n2026-05-24 weekend\n2026-05-25 Memorial Day (nyse); Spring bank holiday (uk)\n",
         0,
         ""},
        {{"check", "--cal", "uk+nyse", "2026-12-28"}, "", "Boxing Day (uk)\n", 1, ""},
        {{"check", "--cal", "nyse+uk", "2026-12-29"}, "", "working day\n", 0, ""},
        // Open where both are: two days after a London holiday that New York works.
        {{"add", "--cal", "nyse+uk", "2026-12-24", "1"}, "", "2026-12-29\n", 0, ""},
        {{"between", "--cal", "nyse+uk", "2026-01-01", "2026-12-31"}, "", "247\n", 0, ""},  // 261 weekdays, 14 off
        {{"adjust", "--cal", "nyse+uk", "2026-05-25"}, "", "2026-05-26\n", 0, ""},
        // --weekend is every part's, each part observing off it as its rules say:
        // nyse's Christmas on the nearer Thursday, uk's on the next free days.
        {{"days", "--off", "--cal", "nyse+uk", "--weekend", "fri,sat", "2026-12-24", "2026-12-28"},
         "",
         "2026-12-24 Christmas Day (nyse)\n2026-12-25 weekend\n2026-12-26 weekend\n2026-12-27 Christmas Day (uk)\n"
         "2026-12-28 Boxing Day (uk)\n",
         0,
         ""},
    });
    // x+x and x+none are x: uk+uk+none lists uk's holidays as uk alone does.
    EXPECT_EQ(daycalc({"holidays", "--cal", "uk+uk+none", "2026"}).out,
              daycalc({"holidays", "--cal", "uk", "2026"}).out);
}

TEST(Markets, AJointCalendarShownIsAFileThatLoadsTheSameDays) {
    TempDir dir("daycalc-joint");
    ASSERT_FALSE(dir.path.empty());
    const ProgramRun shown = daycalc({"calendars", "--show", "nyse+uk"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("\n[[part]]\nname = \"nyse\"\n"), std::string::npos);
    const std::string file = dir.path + "/both.toml";
    std::ofstream(file) << shown.out;
    for (const char* year : {"1990", "2026", "2100"})
        EXPECT_EQ(daycalc({"holidays", "--cal", file, year}).out, daycalc({"holidays", "--cal", "nyse+uk", year}).out);
    // A file of its own on top of two calendars.
    std::ofstream(dir.path + "/office.toml")
        << "name = \"office\"\ndescription = \"ours\"\nextends = [\"nyse\", \"uk\"]\n"
           "[[holiday]]\nname = \"Picnic\"\nmonth = 7\nday = 1\n";
    const ProgramRun r = daycalc({"days", "--off", "--cal", dir.path + "/office.toml", "2026-07-01", "2026-07-03"});
    EXPECT_EQ(r.out, "2026-07-01 Picnic (office)\n2026-07-03 Independence Day (nyse)\n");
}

// A weekend day that is not every part's is named with the parts that
// have it, by every way daycalc answers it: one check, a batch long
// enough for the fast path, a CSV run, a listing.
TEST(Markets, AWeekendDayOfSomePartsIsNamedByEveryPath) {
    TempDir dir("daycalc-joint-weekend");
    ASSERT_FALSE(dir.path.empty());
    std::ofstream(dir.path + "/gulf.toml") << "name = \"gulf\"\ndescription = \"d\"\nweekend = [\"Fri\", \"Sat\"]\n";
    const std::string cal = "nyse+" + dir.path + "/gulf.toml";
    // 2021-01-07 Thursday, 08 Friday (gulf's weekend), 09 Saturday (both), 10 Sunday (nyse's).
    const std::vector<std::pair<std::string, std::string>> days = {{"2021-01-07", "working day"},
                                                                   {"2021-01-08", "weekend (gulf)"},
                                                                   {"2021-01-09", "weekend"},
                                                                   {"2021-01-10", "weekend (nyse)"}};
    std::string lines, answers, rows = "date\n", answered_rows = "date,result\n";
    for (int i = 0; i < 5000; ++i) {
        const auto& [day, answer] = days[static_cast<std::size_t>(i) % days.size()];
        lines += day + "\n";
        answers += answer + "\n";
        rows += day + "\n";
        answered_rows += day + "," + answer + "\n";
    }
    for (const auto& [day, answer] : days) EXPECT_EQ(daycalc({"check", "--cal", cal, day}).out, answer + "\n") << day;
    // (Compared whole, but not printed whole: 5,000 lines.)
    EXPECT_TRUE(daycalc({"check", "--cal", cal, "-"}, with_input(lines)).out == answers);
    EXPECT_TRUE(daycalc({"check", "--cal", cal, "--csv", "--date-column", "date"}, with_input(rows)).out ==
                answered_rows);
    EXPECT_EQ(daycalc({"days", "--off", "--cal", cal, "2021-01-07", "2021-01-10"}).out,
              "2021-01-08 weekend (gulf)\n2021-01-09 weekend\n2021-01-10 weekend (nyse)\n");
}

// ---------------------------------------------------------------- bad input

TEST(Markets, BadInputNamesItsOption) {
    TempDir dir("daycalc-markets-bad");
    ASSERT_FALSE(dir.path.empty());
    const std::string broken = dir.path + "/broken.toml", old = dir.path + "/old.toml";
    std::ofstream(broken) << "name = \"broken\"\ndescription = \"d\"\nweekend = [\"Caturday\"]\n";
    std::ofstream(old) << "name = \"old\"\ndescription = \"d\"\nweekend = []\nlast_year = 1900\n";
    const std::vector<std::string> from_to = {"2023-03-15", "2024-03-31"};
    auto schedule = [&](std::vector<std::string> options) {
        std::vector<std::string> args = {"schedule", "--cal", "nyse"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), from_to.begin(), from_to.end());
        return args;
    };
    check_cases({
        {{"adjust", "--convention", "forward", "2023-06-10"},
         "",
         "",
         2,
         "--convention 'forward': no such convention; the conventions are following, modified-following, preceding"},
        {{"add", "--convention", "", "2023-06-10", "1m"}, "", "", 2, "--convention '': empty; the conventions are"},
        {schedule({"--every", "3m", "--end-convention", "nope"}), "", "", 2,
         "--end-convention 'nope': no such convention"},
        {{"add", "2023-06-10", "3q"}, "", "", 2, "N '3q': 'q' is no unit; a period is a count and a unit"},
        {{"add", "-", "3q"}, "2023-06-10\n", "", 2, "N '3q': 'q' is no unit"},
        {schedule({"--every", "3q"}), "", "", 2, "--every '3q': 'q' is no unit"},
        {schedule({"--every", "3"}), "", "", 2, "--every '3': no unit"},
        {schedule({"--every", "0m"}), "", "", 2, "--every '0m': not a step forward"},
        {schedule({"--every", "-3m"}), "", "", 2, "--every '-3m': not a step forward"},
        {schedule({}), "", "", 2, "schedule needs --every PERIOD"},
        {schedule({"--every", "3m", "--first", "2023-03-15"}), "", "", 2,
         "--first '2023-03-15': must lie after FROM (2023-03-15) and before TO (2024-03-31)"},
        {schedule({"--every", "3m", "--first", "2025-01-01"}), "", "", 2, "--first '2025-01-01': must lie after FROM"},
        {schedule({"--every", "3m", "--next-to-last", "2024-03-31"}), "", "", 2,
         "--next-to-last '2024-03-31': must lie after FROM"},
        {schedule({"--every", "3m", "--first", "2023-09-01", "--next-to-last", "2023-08-01"}), "", "", 2,
         "--next-to-last '2023-08-01': must lie after the first date (2023-09-01)"},
        {schedule({"--every", "3m", "--first", "2023-13-01"}), "", "", 2, "--first '2023-13-01'"},
        {{"schedule", "--cal", "nyse", "--every", "3m", "2024-03-31", "2023-03-15"},
         "",
         "",
         2,
         "TO '2023-03-15': must lie after FROM (2024-03-31)"},
        {{"schedule", "--every", "3m", "-"}, "", "", 2, "schedule takes FROM TO, not -"},
        {{"add", "--convention", "following", "--land", "after", "--calendar-days", "2023-06-10", "1"},
         "",
         "",
         2,
         "--convention and --land: give one of them"},
        // Joint calendars: a part unknown or broken, no year in common.
        {{"adjust", "--cal", "nyse+atlantis", "2023-06-10"},
         "",
         "",
         2,
         "--cal: joint calendar 'nyse+atlantis': unknown calendar 'atlantis' (known: "},
        {{"adjust", "--cal", "nyse+", "2023-06-10"},
         "",
         "",
         2,
         "--cal: joint calendar 'nyse+': a calendar's name is missing"},
        {{"adjust", "--cal", "nyse+" + broken, "2023-06-10"}, "", "", 2, "broken.toml:3: 'Caturday' is not a weekday"},
        {{"adjust", "--cal", "uk+" + old, "2023-06-10"}, "", "", 2, "have no year in common"},
    });
    // The help names what --weekend takes, the conventions and their rules.
    EXPECT_NE(daycalc({"adjust", "--help"}).out.find("intl:11"), std::string::npos);
    const std::string help = daycalc({"adjust", "--help"}).out;
    EXPECT_NE(help.find("half-month-modified-following"), std::string::npos);
    EXPECT_NE(help.find("The first working day on or after the date."), std::string::npos);
}

// The manual page has every convention of the table, with its rule.
TEST(Markets, TheManualPageListsEveryConvention) {
    std::string page = read_file(DAYCALC_MANUAL_PAGE);
    ASSERT_FALSE(page.empty());
    for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
    for (char& c : page) c = c == '\n' ? ' ' : c;
    for (const daycount::markets::ConventionInfo& c : daycount::markets::CONVENTIONS) {
        EXPECT_NE(page.find(".B " + std::string(c.name) + " "), std::string::npos) << c.name;
        const std::string_view rule = c.rule.substr(0, c.rule.size() - 1);  // its closing period aside
        EXPECT_NE(page.find(rule), std::string::npos) << rule;
    }
    for (int code : {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17})
        EXPECT_NE(page.find("intl:" + std::to_string(code) + "\t"), std::string::npos) << code;
}

}  // namespace

// Calendar files through the built daycalc: the shipped us found beside the
// program, the user's folder from XDG_CONFIG_HOME, a path, a faulty file
// refused with its line and status 2, and calendars written out as files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "calendar_file.h"
#include "run_program.h"
#include "test_files.h"

namespace {

// daycalc with `args`, the user's calendars in `config` (an XDG_CONFIG_HOME).
ProgramRun daycalc(const std::vector<std::string>& args, const std::string& config) {
    std::vector<std::string> argv{DAYCALC_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    RunOptions options;
    options.env.emplace_back("XDG_CONFIG_HOME", config);
    options.unset.push_back("DAYCALC_CAL");
    return run_program(argv, options);
}

class DaycalcCalendars : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(config_.path.empty());
        std::filesystem::create_directories(folder());
    }

    std::string folder() const { return config_.file("daycount/calendars"); }

    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    TempDir config_{"daycalc-calendars"};
};

// 2027-12-25 is a Saturday: us takes Friday the 24th off, fed does not.
TEST_F(DaycalcCalendars, ShippedUsBesideTheProgram) {
    ProgramRun run = daycalc({"add", "--cal", "us", "2027-12-20", "5"}, config_.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "2027-12-28\n");
    run = daycalc({"add", "--cal", "fed", "2027-12-20", "5"}, config_.path);
    EXPECT_EQ(run.out, "2027-12-27\n");

    run = daycalc({"check", "--cal", "us", "1970-12-31"}, config_.path);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("1971-9999"), std::string::npos) << run.err;
}

// Every operand and result outside the years of a file's calendar is
// refused with the operand and those years; the ends themselves answer.
TEST_F(DaycalcCalendars, OutsideTheYearsOfAFilesCalendar) {
    const std::string years = "outside the years of calendar 'us' (1971-9999)\n";
    const struct {
        std::vector<std::string> args;
        std::string out;
        std::string err;  // all of standard error
    } cases[] = {
        {{"add", "1971-01-04", "-1"}, "", "daycalc: the result of 1971-01-04 -1 lies " + years},
        {{"add", "1970-12-31", "1"}, "", "daycalc: DATE '1970-12-31': " + years},
        {{"add", "--calendar-days", "1971-01-01", "-1"}, "", "daycalc: the result of 1971-01-01 -1 lies " + years},
        {{"add", "--calendar-days", "--land", "before", "1971-01-01", "0"}, "",
         "daycalc: the result of 1971-01-01 0 lies " + years},
        {{"between", "1970-01-01", "2026-01-01"}, "", "daycalc: DATE1 '1970-01-01': " + years},
        {{"between", "2026-01-01", "1970-01-01"}, "", "daycalc: DATE2 '1970-01-01': " + years},
        {{"between", "1971-01-01", "1971-01-04"}, "1\n", ""},
        {{"check", "1970-06-01"}, "", "daycalc: DATE '1970-06-01': " + years},
        {{"holidays", "1970"}, "", "daycalc: YEAR '1970': " + years},
        {{"holidays", "1970", "1980"}, "", "daycalc: YEAR '1970': " + years},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin() + 1, {"--cal", "us"});
        const ProgramRun run = daycalc(args, config_.path);
        SCOPED_TRACE(args[0] + " " + args[3]);
        EXPECT_EQ(run.status, c.err.empty() ? 0 : 2);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    // A batch goes on after such a line.
    std::vector<std::string> argv{DAYCALC_PROGRAM, "add", "--cal", "us", "-"};
    RunOptions options;
    options.env.emplace_back("XDG_CONFIG_HOME", config_.path);
    options.unset.push_back("DAYCALC_CAL");
    options.input = "1971-01-04 -1\n1971-01-04 1\n";
    const ProgramRun run = run_program(argv, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "\n1971-01-05\n");
    EXPECT_EQ(run.err, "daycalc: line 1: the result of 1971-01-04 -1 lies " + years);
}

TEST_F(DaycalcCalendars, UserFolderAndPaths) {
    const std::string office =
        "name = \"office\"\ndescription = \"Closed on Tuesdays\"\nweekend = [\"Tue\", \"Sat\", \"Sun\"]\n";
    write(folder() + "/office.toml", office);
    ProgramRun run = daycalc({"add", "--cal", "office", "2027-12-20", "1"}, config_.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "2027-12-22\n");  // Tuesday the 21st is off

    run = daycalc({"calendars"}, config_.path);
    EXPECT_NE(run.out.find("office\t1583-9999\tClosed on Tuesdays\t" + folder() + "/office.toml\n"),
              std::string::npos)
        << run.out;

    const std::string elsewhere = config_.file("elsewhere.toml");
    write(elsewhere, office);
    run = daycalc({"add", "--cal", elsewhere, "2027-12-20", "1"}, config_.path);
    EXPECT_EQ(run.out, "2027-12-22\n") << run.err;
}

TEST_F(DaycalcCalendars, FaultsEndWithStatus2) {
    const std::string bad = folder() + "/bad.toml";
    write(bad,
          "name = \"bad\"\ndescription = \"d\"\nweekend = []\n\n[[holiday]]\nname = \"x\"\nmonth = 13\nday = 1\n");
    const struct {
        std::string cal;
        std::string message;
    } cases[] = {
        {"bad", "daycalc: " + bad + ":7: month 13 is not a month (1 to 12)\n"},
        {bad, "daycalc: " + bad + ":7: month 13 is not a month (1 to 12)\n"},
        {"../bad", "daycalc: cannot read ../bad: No such file or directory\n"},
        {"a.b", "daycalc: 'a.b' is no calendar name (letters, digits, '-' and '_') nor a path to a .toml file\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = daycalc({"add", "--cal", c.cal, "2027-12-20", "1"}, config_.path);
        EXPECT_EQ(run.status, 2) << c.cal;
        EXPECT_EQ(run.out, "") << c.cal;
        EXPECT_EQ(run.err, c.message) << c.cal;
    }
}

// `calendars --show` writes any calendar --cal finds as a file that loads
// back to it, saying where its rules come from.
TEST_F(DaycalcCalendars, ShowWritesACalendarFile) {
    const std::string office = folder() + "/office.toml";
    write(office, "name = \"office\"\ndescription = \"Closed on Tuesdays\"\nweekend = [\"Tue\"]\n"
                  "[[holiday]]\nname = \"Founding\"\nmonth = 5\nday = 2\nobserve = \"next\"\n");
    const std::string us = std::string(BUILD_CALENDARS_DIR) + "/us.toml";
    const struct {
        std::string show;
        std::string origin;  // "" for a built-in calendar
    } cases[] = {{"fed", ""}, {"CA", ""}, {"none", ""}, {"us", us}, {"office", office}, {office, office}};
    for (const auto& c : cases) {
        const ProgramRun run = daycalc({"calendars", "--show", c.show}, config_.path);
        SCOPED_TRACE(c.show);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string from = c.origin.empty() ? "The rules of daycalc's built-in calendar "
                                                  : "The rules of the calendar file " + c.origin + ".\n";
        EXPECT_EQ(run.out.rfind("# Written by `daycalc calendars --show " + c.show + "`.\n# " + from, 0), 0u)
            << run.out;
        Calendar shown, found;
        std::string error;
        ASSERT_TRUE(parse_calendar_file(run.out, "shown.toml", shown, error)) << error;
        CalendarId id;
        if (calendar_by_name(c.show, id))
            found = builtin_calendar(id);
        else
            ASSERT_TRUE(load_calendar_file(c.origin, found, error)) << error;
        EXPECT_EQ(shown.name, found.name);
        EXPECT_EQ(shown.weekend, found.weekend);
        EXPECT_EQ(shown.first_year, found.first_year);
        for (const int year : {1583, 1971, 2022, 2027, 9999}) {
            std::vector<ObservedHoliday> a, b;
            observed_holidays(shown, year, a);
            observed_holidays(found, year, b);
            ASSERT_EQ(a.size(), b.size()) << year;
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].day, b[i].day) << year;
                EXPECT_EQ(a[i].name, b[i].name) << year;
            }
        }
    }
}

// A calendar that --cal refuses, --show refuses with the same message and
// status 2; DAYCALC_CAL plays no part.
TEST_F(DaycalcCalendars, ShowRefusesAsCalDoes) {
    const std::string bad = folder() + "/bad.toml";
    write(bad, "name = \"bad\"\ndescription = \"d\"\nweekend = [\"Caturday\"]\n");
    for (const std::string& name : std::vector<std::string>{"bad", bad, "mars", "a.b", "../nowhere.toml", ""}) {
        const ProgramRun shown = daycalc({"calendars", "--show", name}, config_.path);
        const ProgramRun cal = daycalc({"check", "--cal", name, "2027-12-20"}, config_.path);
        SCOPED_TRACE(name);
        EXPECT_EQ(shown.status, 2);
        EXPECT_EQ(shown.out, "");
        EXPECT_EQ(shown.err, cal.err);
        EXPECT_EQ(cal.status, 2);
    }
    std::vector<std::string> argv{DAYCALC_PROGRAM, "calendars", "--show", "ca"};
    RunOptions options;
    options.env = {{"XDG_CONFIG_HOME", config_.path}, {"DAYCALC_CAL", "atlantis"}};
    const ProgramRun run = run_program(argv, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("name = \"ca\"\n"), std::string::npos);
    const ProgramRun missing = daycalc({"calendars", "--show"}, config_.path);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("(see: daycalc calendars --help)"), std::string::npos) << missing.err;
}

}  // namespace

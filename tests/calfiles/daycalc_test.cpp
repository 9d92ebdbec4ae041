// Calendar files through the built daycalc: the shipped us found beside the
// program, the user's folder from XDG_CONFIG_HOME, a path, a faulty file
// refused with its line and status 2, and calendars written out as files.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar_file.h"
#include "looping_calendars.h"
#include "run_program.h"
#include "test_files.h"

using namespace daycount::engine;
using namespace daycount::calendars;

namespace {

// daycalc with `args`, the user's calendars in `config` (an XDG_CONFIG_HOME),
// and DAYCALC_CAL unset unless `options` sets it.
ProgramRun daycalc(const std::vector<std::string>& args, const std::string& config, RunOptions options = {}) {
    std::vector<std::string> argv{DAYCALC_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    options.env.emplace_back("XDG_CONFIG_HOME", config);
    const bool sets_cal = std::any_of(options.env.begin(), options.env.end(),
                                      [](const auto& variable) { return variable.first == "DAYCALC_CAL"; });
    if (!sets_cal) options.unset.push_back("DAYCALC_CAL");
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
        {{"add", "--calendar-days", "--land", "before", "1971-01-01", "0"},
         "",
         "daycalc: the result of 1971-01-01 0 lies " + years},
        {{"between", "1970-01-01", "2026-01-01"}, "", "daycalc: DATE1 '1970-01-01': " + years},
        {{"between", "2026-01-01", "1970-01-01"}, "", "daycalc: DATE2 '1970-01-01': " + years},
        {{"between", "1971-01-01", "1971-01-04"}, "1\n", ""},
        {{"check", "1970-06-01"}, "", "daycalc: DATE '1970-06-01': " + years},
        {{"holidays", "1970"}, "", "daycalc: YEAR '1970': " + years},
        {{"holidays", "1970", "1980"}, "", "daycalc: YEAR '1970': " + years},
    };
    // Named by --cal or DAYCALC_CAL, or used by default: then the message
    // says so and names the calendars that cover the day's year (a file of
    // the user's among them, one that does not load left out).
    write(folder() + "/old.toml", "name = \"old\"\ndescription = \"d\"\nweekend = []\nfirst_year = 1900\n");
    write(folder() + "/broken.toml", "name = \"broken\"\nfirst_year = 1900\n");
    const std::string note = ", the default calendar; fed, ca, none, old cover 1970 (choose one with --cal)";
    for (const char* how : {"--cal", "DAYCALC_CAL", "default"}) {
        for (const auto& c : cases) {
            std::vector<std::string> args = c.args;
            RunOptions options;
            if (how == std::string("--cal")) args.insert(args.begin() + 1, {"--cal", "us"});
            if (how == std::string("DAYCALC_CAL")) options.env.emplace_back("DAYCALC_CAL", "us");
            const ProgramRun run = daycalc(args, config_.path, options);
            SCOPED_TRACE(std::string(how) + ": " + args[0] + " " + args[1]);
            EXPECT_EQ(run.status, c.err.empty() ? 0 : 2);
            EXPECT_EQ(run.out, c.out);
            const bool by_default = how == std::string("default") && !c.err.empty();
            EXPECT_EQ(run.err, by_default ? c.err.substr(0, c.err.size() - 1) + note + "\n" : c.err);
        }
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
    EXPECT_NE(run.out.find("office\t1583-9999\tClosed on Tuesdays\t" + folder() + "/office.toml\n"), std::string::npos)
        << run.out;

    const std::string elsewhere = config_.file("elsewhere.toml");
    write(elsewhere, office);
    run = daycalc({"add", "--cal", elsewhere, "2027-12-20", "1"}, config_.path);
    EXPECT_EQ(run.out, "2027-12-22\n") << run.err;
}

// Which calendar a name finds, as the listing shows it: a file of the
// user's folder named as a shipped calendar takes its place, marked when
// its days differ ("shadows"), not when it is a copy; the default (us, or
// what DAYCALC_CAL names) is marked; the columns stay four.
TEST_F(DaycalcCalendars, ListingShowsWhatIsInForceAndTheDefault) {
    write(folder() + "/us.toml", "name = \"us\"\ndescription = \"my own us\"\nweekend = [\"Sat\", \"Sun\"]\n");
    const ProgramRun copy = daycalc({"calendars", "--show", "uk"}, config_.path);
    ASSERT_EQ(copy.status, 0) << copy.err;
    write(folder() + "/uk.toml", copy.out);
    write(folder() + "/Target.toml", "name = \"target\"\ndescription = \"on target\"\nextends = \"" +
                                         std::string(BUILD_CALENDARS_DIR) +
                                         "/target.toml\"\n[[holiday]]\nname = \"Mine\"\nmonth = 3\nday = 3\n");
    const std::string f = folder() + "/";
    const std::string nyse = "nyse\t" + std::string(BUILD_CALENDARS_DIR) + "/nyse.toml";  // beside the program
    const struct {
        const char* daycalc_cal;  // nullptr: unset
        std::vector<std::string> origins;
    } cases[] = {
        {nullptr,
         {"fed\tbuilt in", "ca\tbuilt in", "none\tbuilt in",
          "Target\t" + f + "Target.toml (shadows the shipped target)", "uk\t" + f + "uk.toml",
          "us\t" + f + "us.toml (default; shadows the shipped us)", nyse}},
        {"FED",
         {"fed\tbuilt in (default)", "ca\tbuilt in", "none\tbuilt in",
          "Target\t" + f + "Target.toml (shadows the shipped target)", "uk\t" + f + "uk.toml",
          "us\t" + f + "us.toml (shadows the shipped us)", nyse}},
        {"uk",
         {"fed\tbuilt in", "ca\tbuilt in", "none\tbuilt in",
          "Target\t" + f + "Target.toml (shadows the shipped target)", "uk\t" + f + "uk.toml (default)",
          "us\t" + f + "us.toml (shadows the shipped us)", nyse}},
    };
    for (const auto& c : cases) {
        RunOptions options;
        if (c.daycalc_cal) options.env.emplace_back("DAYCALC_CAL", c.daycalc_cal);
        const ProgramRun run = daycalc({"calendars"}, config_.path, options);
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> origins;
        for (std::size_t at = 0; at < run.out.size(); at = run.out.find('\n', at) + 1) {
            const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
            origins.push_back(line.substr(0, line.find('\t')) + line.substr(line.rfind('\t')));
        }
        EXPECT_EQ(origins, c.origins) << (c.daycalc_cal ? c.daycalc_cal : "DAYCALC_CAL unset");
    }
    // The shipped calendars themselves, found with no file of the folders.
    std::filesystem::remove_all(folder());
    ProgramRun run = daycalc({"calendars"}, config_.path);
    EXPECT_NE(run.out.find("\tUS federal holidays as federal offices observe them, from 1971\t"), std::string::npos);
    EXPECT_NE(run.out.find("/us.toml (default)\n"), std::string::npos) << run.out;
    // A folder whose name holds a terminal's escape and a line feed: the
    // origin shown as messages show file names, one line still.
    const std::string odd = config_.file("odd\x1b[2J\nconfig");
    std::filesystem::create_directories(odd + "/daycount/calendars");
    write(odd + "/daycount/calendars/mine.toml", "name = \"mine\"\ndescription = \"d\"\nweekend = []\n");
    run = daycalc({"calendars"}, odd);
    EXPECT_NE(
        run.out.find("mine\t1583-9999\td\t'" + config_.path + "/odd\\x1b[2J\\nconfig/daycount/calendars/mine.toml'\n"),
        std::string::npos)
        << run.out;
}

// Runs of days that reach two years past their rule's year (December 31
// + 1 for 366 days; a date + 180 for 366 days): every day of them is a day
// off, asked one at a time and in a batch (the whole index).
TEST_F(DaycalcCalendars, RunsThatReachTwoYearsOn) {
    const std::string head = "name = \"far\"\ndescription = \"d\"\nweekend = []\n";
    write(folder() + "/closed.toml", head +
                                         "[[holiday]]\nname = \"Closed\"\nmonth = 12\nday = 31\noffset = 1\n"
                                         "days = 366\nfrom = 2025\nto = 2025\n");
    write(folder() + "/closure.toml",
          head + "[[holiday]]\nname = \"Closure\"\ndate = 2025-12-31\noffset = 180\ndays = 366\n");
    ProgramRun run = daycalc({"check", "--cal", "closed", "2027-01-01"}, config_.path);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "Closed\n");
    run = daycalc({"holidays", "--cal", "closed", "--format", "csv", "2027"}, config_.path);
    EXPECT_NE(run.out.find("2027-01-01,"), std::string::npos) << run.out;
    run = daycalc({"between", "--inclusive", "--cal", "closure", "2026-06-01", "2027-06-30"}, config_.path);
    EXPECT_EQ(run.out, "29\n") << run.err;
    RunOptions batch;
    batch.input = repeated("2026-06-01 2027-06-30\n", 200);
    run = daycalc({"between", "--inclusive", "--cal", "closure", "-"}, config_.path, batch);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, repeated("29\n", 200));
}

TEST_F(DaycalcCalendars, FaultsEndWithStatus2) {
    const std::string bad = folder() + "/bad.toml";
    write(bad, "name = \"bad\"\ndescription = \"d\"\nweekend = []\n\n[[holiday]]\nname = \"x\"\nmonth = 13\nday = 1\n");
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

// A name that would break a listing's lines or turn its text around on
// screen is refused where the file is read, with its line.
TEST_F(DaycalcCalendars, NamesThatActOnTheScreenAreRefused) {
    for (const char* c : {"\u0085", "\u2028", "\u2029", "\u202e", "\u2067"}) {
        write(folder() + "/odd.toml", std::string("name = \"odd\"\ndescription = \"d\"\nweekend = []\n\n[[holiday]]\n"
                                                  "name = \"Day ") +
                                          c + "One\"\nmonth = 1\nday = 5\n");
        const ProgramRun run = daycalc({"holidays", "--cal", "odd", "2026"}, config_.path);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "daycalc: " + folder() + "/odd.toml:6: 'name' holds a control character\n");
    }
}

// Files that would drive the TOML reader into recursion as deep as they
// are long, read by a daycalc with a stack of 256 KiB: refused with their
// line, found by name, by path or through DAYCALC_CAL, and in the listing.
TEST_F(DaycalcCalendars, DeepFilesAreRefusedOnASmallStack) {
    const auto parts = [](int n) { return "a" + repeated(".a", n - 1); };
    const std::string head = "name = \"deep\"\ndescription = \"d\"\nweekend = []\n";
    const std::string too_many = ":4: a key of more than 8 dotted parts (a calendar file's keys have one part)";
    const std::string too_deep =
        ":4: Error while parsing value: exceeded maximum nested value depth of 8 (TOML_MAX_NESTED_VALUES)";
    const struct {
        const char* what;
        std::string text;
        std::string message;  // after the file's path
    } files[] = {
        {"a header of 200,000 parts", head + "[" + parts(200'000) + "]\n", too_many},
        {"a key of 30,000 parts", head + parts(30'000) + " = 1\n", too_many},
        {"inline tables with dotted keys", head + "x = " + std::string(200, '{') + parts(300) + " = 1}\n", too_many},
        {"arrays 255 deep", head + "x = " + std::string(255, '[') + std::string(255, ']') + "\n", too_deep},
        {"inline tables 255 deep", head + "x = " + repeated("{a = ", 255) + "1" + std::string(255, '}') + "\n",
         too_deep},
    };
    RunOptions small;
    small.stack_bytes = 256 * 1024;
    RunOptions from_env = small;
    from_env.env.emplace_back("DAYCALC_CAL", "deep");
    const std::string path = folder() + "/deep.toml";
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        write(path, f.text);
        const std::string message = path + f.message;
        for (const std::string& cal : {std::string("deep"), path}) {
            const ProgramRun run = daycalc({"check", "--cal", cal, "2026-01-05"}, config_.path, small);
            EXPECT_EQ(run.status, 2) << cal << ", signal " << run.signal;
            EXPECT_EQ(run.err, "daycalc: " + message + "\n") << cal;
        }
        ProgramRun run = daycalc({"check", "2026-01-05"}, config_.path, from_env);
        EXPECT_EQ(run.status, 2) << "signal " << run.signal;
        EXPECT_EQ(run.err, "daycalc: DAYCALC_CAL: " + message + "\n");
        run = daycalc({"calendars"}, config_.path, small);
        EXPECT_EQ(run.status, 1) << "signal " << run.signal;  // listed without it, its fault reported
        EXPECT_EQ(run.out.find("deep"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "daycalc: " + message + "\n");
    }
}

// Only regular files are read, by name, by path or through DAYCALC_CAL: a
// FIFO (which would wait for a writer for ever), a directory and a device
// are refused at once.  The listing leaves them out.
TEST_F(DaycalcCalendars, OnlyRegularFilesAreRead) {
    const std::string pipe = folder() + "/pipe.toml", dir = folder() + "/dir.toml";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(dir);
    RunOptions bounded;
    bounded.alarm_seconds = 10;  // a run that waits fails instead of holding up the tests
    RunOptions from_env = bounded;
    from_env.env.emplace_back("DAYCALC_CAL", "pipe");
    const struct {
        std::vector<std::string> args;
        const RunOptions& options;
        std::string err;
    } cases[] = {
        {{"check", "--cal", "pipe", "2026-01-05"}, bounded, "cannot read " + pipe + ": a FIFO, not a regular file"},
        {{"check", "--cal", pipe, "2026-01-05"}, bounded, "cannot read " + pipe + ": a FIFO, not a regular file"},
        {{"check", "2026-01-05"}, from_env, "DAYCALC_CAL: cannot read " + pipe + ": a FIFO, not a regular file"},
        {{"holidays", "--cal", "dir", "2026"}, bounded, "cannot read " + dir + ": Is a directory"},
        {{"holidays", "--cal", "/dev/zero", "2026"},
         bounded,
         "cannot read /dev/zero: a character device, not a regular file"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = daycalc(c.args, config_.path, c.options);
        EXPECT_EQ(run.status, 2) << c.args[2] << ", signal " << run.signal;
        EXPECT_EQ(run.out, "") << c.args[2];
        EXPECT_EQ(run.err, "daycalc: " + c.err + "\n") << c.args[2];
    }
    const ProgramRun list = daycalc({"calendars"}, config_.path, bounded);
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out.find(folder()), std::string::npos) << list.out;
}

// A user's folder whose files send the search round and round, on a
// stack of 256 KiB: every name, a path and DAYCALC_CAL answered with the
// message of the file at fault and status 2 (a base that cannot be found
// is that file's fault, and listing the folders for the message loads no
// file); the listing gives the good ones and reports each broken one.
TEST_F(DaycalcCalendars, BasesThatLoopOrAreMissingOnASmallStack) {
    using namespace looping_calendars;
    write_folder(folder());
    RunOptions small;
    small.stack_bytes = 256 * 1024;
    small.alarm_seconds = 60;
    for (const Case& c : cases(folder())) {
        for (const bool from_env : {false, true}) {
            RunOptions options = small;
            if (from_env) options.env.emplace_back("DAYCALC_CAL", c.argument);
            const std::vector<std::string> args =
                from_env ? std::vector<std::string>{"check", "2026-03-03"}
                         : std::vector<std::string>{"check", "--cal", c.argument, "2026-03-03"};
            const ProgramRun run = daycalc(args, config_.path, options);
            // A joint calendar's fault names the option it came by.
            const bool joint = c.starts.rfind("joint calendar ", 0) == 0;
            const std::string prefix = from_env ? "daycalc: DAYCALC_CAL: " : joint ? "daycalc: --cal: " : "daycalc: ";
            EXPECT_EQ(run.signal, 0) << c.argument;
            EXPECT_EQ(run.status, 2) << c.argument;
            EXPECT_EQ(run.out, "") << c.argument;
            EXPECT_EQ(run.err.rfind(prefix + c.starts, 0), 0u) << c.argument << ": " << run.err;
            EXPECT_NE(run.err.find(c.holds), std::string::npos) << c.argument << ": " << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.argument;
        }
    }
    ProgramRun run = daycalc({"check", "--cal", "good", "2026-03-03"}, config_.path, small);
    EXPECT_EQ(run.status, 1) << run.err;  // a holiday
    EXPECT_EQ(run.out, "Mine\n");

    run = daycalc({"calendars"}, config_.path, small);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> names;
    for (std::size_t at = 0; at < run.out.size(); at = run.out.find('\n', at) + 1)
        names.push_back(run.out.substr(at, run.out.find('\t', at) - at));
    EXPECT_EQ(names, (std::vector<std::string>{"fed", "ca", "none", "good", "whole", "nyse", "target", "uk", "us"}))
        << run.out;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), BROKEN) << run.err;
    EXPECT_NE(run.err.find("daycalc: " + folder() + "/typo.toml:3: extends 'su': unknown calendar 'su' (known: "),
              std::string::npos);
}

// The iCalendar file of a calendar file: a holiday on the last day of the
// range has no end (the next day has no year of four digits), and two rules
// that give one name on one day give one event.
TEST_F(DaycalcCalendars, IcsOfTheLastDayAndOfTwoRulesOnOneDay) {
    write(folder() + "/ends.toml",
          "name = \"ends\"\ndescription = \"d\"\nweekend = []\n"
          "[[holiday]]\nname = \"Last Day\"\ndate = 9999-12-31\n"
          "[[holiday]]\nname = \"Founders\"\nmonth = 12\nday = 27\n"
          "[[holiday]]\nname = \"Founders\"\nmonth = 12\nweekday = \"Mon\"\nnth = -1\n");  // 9999-12-27 too
    RunOptions fixed;
    fixed.env.emplace_back("SOURCE_DATE_EPOCH", "0");
    const ProgramRun run = daycalc({"holidays", "--cal", "ends", "--format", "ics", "9999"}, config_.path, fixed);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string founders = "BEGIN:VEVENT\r\nUID:99991227-";
    const std::size_t first = run.out.find(founders);
    EXPECT_NE(first, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(founders, first + 1), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\r\nDTSTART;VALUE=DATE:99991231\r\nSUMMARY:Last Day\r\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("DTEND;VALUE=DATE:1000"), std::string::npos) << run.out;
}

// Holiday names from a calendar file that a spreadsheet would run as
// formulas go into CSV cells as text, with a ' in front; the rows read are
// written back byte for byte, and numbers stay numbers.
TEST_F(DaycalcCalendars, CsvCellsOfNamesAreNoFormulas) {
    write(folder() + "/sheet.toml",
          "name = \"sheet\"\ndescription = \"d\"\nweekend = []\n"
          "[[holiday]]\nname = \"=1+1\"\nmonth = 1\nday = 1\n"
          "[[holiday]]\nname = \"+Day\"\nmonth = 1\nday = 2\n"
          "[[holiday]]\nname = \"-Day\"\nmonth = 1\nday = 3\n"
          "[[holiday]]\nname = \"@Day\"\nmonth = 1\nday = 4\n"
          "[[holiday]]\nname = \"=HYPERLINK(\\\"http://x\\\",\\\"y\\\")\"\nmonth = 1\nday = 5\n");
    ProgramRun run = daycalc({"holidays", "--cal", "sheet", "--format", "csv", "2026"}, config_.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "date,weekday,name,actual\r\n2026-01-01,Thursday,'=1+1,\r\n2026-01-02,Friday,'+Day,\r\n"
              "2026-01-03,Saturday,'-Day,\r\n2026-01-04,Sunday,'@Day,\r\n"
              "2026-01-05,Monday,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",\r\n");

    RunOptions rows;
    rows.input = "note,d\n=SUM(A1),2026-01-01\n-3,2026-01-04\n\"=a\",2026-01-06\n";
    run = daycalc({"check", "--cal", "sheet", "--csv", "--date-column", "d"}, config_.path, rows);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "note,d,result\n=SUM(A1),2026-01-01,'=1+1\n-3,2026-01-04,'@Day\n\"=a\",2026-01-06,working day\n");

    rows.input = "a,b\n2026-01-08,2026-01-06\n";
    run =
        daycalc({"between", "--cal", "sheet", "--csv", "--date-column", "a", "--end-column", "b"}, config_.path, rows);
    EXPECT_EQ(run.out, "a,b,result\n2026-01-08,2026-01-06,-2\n");
    // The text and JSON formats have no formulas to guard against.
    run = daycalc({"holidays", "--cal", "sheet", "2026"}, config_.path);
    EXPECT_NE(run.out.find("2026-01-01  Thu  =1+1\n"), std::string::npos) << run.out;
}

// `calendars --show` writes any calendar --cal finds as a file that loads
// back to it, saying where its rules come from.
TEST_F(DaycalcCalendars, ShowWritesACalendarFile) {
    const std::string office = folder() + "/office.toml";
    write(office,
          "name = \"office\"\ndescription = \"Closed on Tuesdays\"\nweekend = [\"Tue\"]\n"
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
        CalendarRules shown, found;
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

// A base's holidays keep the base's years, the file's own take the file's:
// on us (from 1971) from 1950, 1950 to 1970 have the file's holiday alone.
TEST_F(DaycalcCalendars, ABasesHolidaysKeepTheBasesYears) {
    write(folder() + "/older.toml",
          "name = \"older\"\ndescription = \"d\"\nextends = \"us\"\nfirst_year = 1950\n"
          "[[holiday]]\nname = \"Founding\"\nmonth = 3\nday = 14\n");
    ProgramRun run = daycalc({"holidays", "--cal", "older", "1950", "1970"}, config_.path);
    EXPECT_EQ(run.status, 0) << run.err;
    int lines = 0;
    for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1, ++lines)
        EXPECT_EQ(run.out.substr(at + 4, end - at - 4).find("-03-14  "), 0u) << run.out.substr(at, end - at);
    EXPECT_EQ(lines, 21) << run.out;  // 1950 to 1970, Founding alone
    EXPECT_NE(run.out.find("1960-03-14  Mon  Founding\n"), std::string::npos) << run.out;
    run = daycalc({"holidays", "--cal", "older", "1971"}, config_.path);
    EXPECT_NE(run.out.find("1971-01-01  Fri  New Year's Day\n"), std::string::npos) << run.out;
}

// Only a file's own [[remove]] must take out a holiday: a base's that
// takes out nothing under the file's weekend or years is dropped, so that
// `calendars --show` writes a file that loads back to the same days.
// 2022-06-19, Juneteenth, is a Sunday: us observes it on Monday the 20th,
// which base.toml removes.
TEST_F(DaycalcCalendars, ABasesRemovalThatTakesOutNothingIsDropped) {
    write(folder() + "/base.toml",
          "name = \"base\"\ndescription = \"d\"\nextends = \"us\"\n"
          "[[remove]]\ndate = 2022-06-20\n");
    const auto on_base = [&](const std::string& name, const std::string& keys) {
        write(folder() + "/" + name + ".toml",
              "name = \"" + name + "\"\ndescription = \"d\"\nextends = \"base\"\n" + keys);
    };
    on_base("same", "");                                   // removes Monday's holiday still
    on_base("fridays", "weekend = [\"Fri\", \"Sat\"]\n");  // Juneteenth on its Sunday, nothing on Monday
    on_base("later", "first_year = 2023\n");               // 2022 outside its years
    const struct {
        std::string name;
        bool keeps_the_removal;
    } cases[] = {{"same", true}, {"fridays", false}, {"later", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun shown = daycalc({"calendars", "--show", c.name}, config_.path);
        ASSERT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(shown.out.find("[[remove]]\ndate = 2022-06-20\n") != std::string::npos, c.keeps_the_removal)
            << shown.out;
        const std::string copy = config_.file(c.name + "-shown.toml");
        write(copy, shown.out);
        for (const char* year : {"2022", "2023"}) {
            const ProgramRun original = daycalc({"holidays", "--cal", c.name, year}, config_.path);
            const ProgramRun again = daycalc({"holidays", "--cal", copy, year}, config_.path);
            EXPECT_EQ(again.status, original.status) << again.err;
            EXPECT_EQ(again.out, original.out) << again.err;
        }
    }
    const ProgramRun same = daycalc({"check", "--cal", "same", "2022-06-20"}, config_.path);
    EXPECT_EQ(same.out, "working day\n");
    const ProgramRun fridays = daycalc({"check", "--cal", "fridays", "2022-06-19"}, config_.path);
    EXPECT_EQ(fridays.out, "Juneteenth National Independence Day\n");

    // The file's own removal of that Monday must still take out a holiday.
    write(folder() + "/own.toml",
          "name = \"own\"\ndescription = \"d\"\nextends = \"us\"\n"
          "weekend = [\"Fri\", \"Sat\"]\n[[remove]]\ndate = 2022-06-20\n");
    const ProgramRun own = daycalc({"check", "--cal", "own", "2022-06-20"}, config_.path);
    EXPECT_EQ(own.status, 2);
    EXPECT_EQ(own.err, "daycalc: " + folder() + "/own.toml:6: no holiday is observed on 2022-06-20 to remove\n");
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

// Two holidays on one day are named with "; " between, as a name may hold a
// comma, wherever a day's holidays are named together.
TEST_F(DaycalcCalendars, TwoHolidaysOfOneDayAreJoinedBySemicolons) {
    write(folder() + "/two.toml",
          "name = \"two\"\ndescription = \"d\"\nweekend = [\"Sat\", \"Sun\"]\n"
          "[[holiday]]\nname = \"Birthday of Martin Luther King, Jr.\"\nmonth = 1\nweekday = \"Mon\"\nnth = 3\n"
          "[[holiday]]\nname = \"Founders Day\"\nmonth = 1\nday = 18\n");
    const std::string both = "Birthday of Martin Luther King, Jr.; Founders Day";
    const struct {
        std::vector<std::string> args;
        std::string input, out;
    } cases[] = {
        {{"check", "--cal", "two", "2027-01-18"}, "", both + "\n"},
        {{"days", "--cal", "two", "--off", "2027-01-18", "2027-01-18"}, "", "2027-01-18 " + both + "\n"},
        {{"days", "--cal", "two", "--off", "--format", "csv", "2027-01-18", "2027-01-18"},
         "",
         "date,weekday,off\r\n2027-01-18,Monday,\"" + both + "\"\r\n"},
        {{"check", "--cal", "two", "--csv", "--date-column", "d"},
         "d\n2027-01-18\n",
         "d,result\n2027-01-18,\"" + both + "\"\n"},
        {{"holidays", "--cal", "two", "2027"},
         "",
         "2027-01-18  Mon  Birthday of Martin Luther King, Jr.\n2027-01-18  Mon  Founders Day\n"},
    };
    for (const auto& c : cases) {
        RunOptions options;
        options.input = c.input;
        const ProgramRun run = daycalc(c.args, config_.path, options);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(run.out, c.out) << run.err;
    }
}

// The manual's start of a calendar of one's own, run as it stands on a
// fresh account (a HOME with nothing in it): every command works, the last
// answers as the page says, and the new calendar is listed under its file's
// name with its own description (a `name` left as the copied calendar's
// would lead it).
TEST(DaycalcManual, OwnCalendarOnAFreshAccount) {
    std::ifstream in(DAYCALC_MANUAL_PAGE);
    ASSERT_TRUE(in) << DAYCALC_MANUAL_PAGE;
    std::vector<std::string> commands, answers;
    std::string line;
    bool seen = false, inside = false;
    while (std::getline(in, line)) {
        if (line.starts_with("California's calendar as the start of an office calendar")) seen = true;
        if (seen && line == ".EX") {
            inside = true;
            continue;
        }
        if (inside && line == ".EE") break;
        if (!inside) continue;
        // The page's escapes: \(aq a quote, \- a minus, \e a backslash.
        for (const auto& [escape, text] :
             {std::pair<std::string_view, std::string_view>{"\\(aq", "'"}, {"\\-", "-"}, {"\\e", "\\"}})
            for (std::size_t at; (at = line.find(escape)) != std::string::npos;) line.replace(at, escape.size(), text);
        if (line.starts_with("$ ")) {
            commands.push_back(line.substr(2));
        } else if (!commands.empty() && commands.back().ends_with("\\")) {
            commands.back() += "\n" + line;
        } else {
            answers.push_back(line);
        }
    }
    ASSERT_GE(commands.size(), 2u) << "no example in " << DAYCALC_MANUAL_PAGE;

    TempDir home("daycalc-fresh-account");
    const std::string program = DAYCALC_PROGRAM;
    RunOptions options;
    options.env = {{"HOME", home.path}, {"PATH", program.substr(0, program.rfind('/')) + ":/usr/bin:/bin"}};
    options.unset = {"XDG_CONFIG_HOME", "DAYCALC_CAL"};
    ProgramRun run;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(commands[i]);
        run = run_program({"/bin/sh", "-c", commands[i]}, options);
        // The last is `check` of a day off: status 1.
        EXPECT_EQ(run.status, i + 1 < commands.size() ? 0 : 1) << run.err;
    }
    std::string expected;
    for (const std::string& answer : answers) expected += answer + "\n";
    EXPECT_EQ(run.out, expected);

    run = run_program({program, "calendars"}, options);
    const std::string file = home.file(".config/daycount/calendars/office.toml");
    EXPECT_NE(
        run.out.find("office\t1583-9999\tCalifornia state holidays of the calculators (12 a year)\t" + file + "\n"),
        std::string::npos)
        << run.out << run.err;
}

}  // namespace

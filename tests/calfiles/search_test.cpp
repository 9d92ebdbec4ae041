// Finding the calendar --cal names: built-ins first, then the user's folder,
// then the installed one; paths; names that are refused; the listing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "calendar_file.h"
#include "calendar_search.h"
#include "test_files.h"

using namespace daycount::engine;
using namespace daycount::calendars;

namespace {

std::string calendar_text(const std::string& name, const std::string& description, int first_year = 1583) {
    return "name = \"" + name + "\"\ndescription = \"" + description + "\"\nweekend = [\"Sat\", \"Sun\"]\n" +
           "first_year = " + std::to_string(first_year) + "\n";
}

// A user folder and an installed folder in a fresh temporary folder.
class CalendarSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path.empty());
        root_ = dir_.path;
        folders_.user = root_ + "/config/daycount/calendars";
        folders_.installed = root_ + "/share/daycount/calendars";
        std::filesystem::create_directories(folders_.user);
        std::filesystem::create_directories(folders_.installed);
    }
    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    CalendarRules find(const std::string& name) {
        CalendarRules cal;
        error_.clear();
        found_ = find_calendar_in(folders_, name, cal, error_);
        return cal;
    }

    TempDir dir_{"calsearch"};
    std::string root_;
    CalendarFolders folders_;
    bool found_ = false;
    std::string error_;
};

TEST_F(CalendarSearch, BuiltInsComeFirstInAnyCase) {
    // A file called fed.toml in the user's folder does not replace the built-in one.
    write(folders_.user + "/fed.toml", calendar_text("mine", "shadowing fed"));
    for (const char* name : {"fed", "FED", "Ca", "none"}) {
        const CalendarRules cal = find(name);
        ASSERT_TRUE(found_) << name << ": " << error_;
        EXPECT_EQ(cal.origin, "built in") << name;
    }
}

TEST_F(CalendarSearch, UserFolderShadowsTheInstalledOne) {
    write(folders_.installed + "/us.toml", calendar_text("us", "installed", 1971));
    write(folders_.installed + "/only-installed.toml", calendar_text("x", "installed only"));
    CalendarRules cal = find("us");
    ASSERT_TRUE(found_) << error_;
    EXPECT_EQ(cal.description, "installed");
    EXPECT_EQ(cal.origin, folders_.installed + "/us.toml");
    EXPECT_EQ(cal.first_year, 1971);

    write(folders_.user + "/us.toml", calendar_text("us", "my own"));
    cal = find("us");
    ASSERT_TRUE(found_) << error_;
    EXPECT_EQ(cal.description, "my own");
    EXPECT_EQ(cal.origin, folders_.user + "/us.toml");

    cal = find("only-installed");
    ASSERT_TRUE(found_) << error_;
    EXPECT_EQ(cal.description, "installed only");

    // A broken file found by name is an error, not a reason to look further.
    write(folders_.user + "/us.toml", "name = \n");
    find("us");
    EXPECT_FALSE(found_);
    EXPECT_EQ(error_.rfind(folders_.user + "/us.toml:1: ", 0), 0u) << error_;
}

TEST_F(CalendarSearch, PathsAreReadAsGiven) {
    const std::string path = root_ + "/elsewhere.toml";
    write(path, calendar_text("elsewhere", "by path"));
    CalendarRules cal = find(path);
    ASSERT_TRUE(found_) << error_;
    EXPECT_EQ(cal.origin, path);

    // A name ending in .toml is a path relative to the current folder, never a
    // name in the calendar folders.
    write(folders_.user + "/here.toml", calendar_text("here", "in the user folder"));
    find("here.toml");
    EXPECT_FALSE(found_);
    EXPECT_EQ(error_, "cannot read here.toml: No such file or directory");

    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folders_.user);
    cal = find("here.toml");
    std::filesystem::current_path(before);
    ASSERT_TRUE(found_) << error_;
    EXPECT_EQ(cal.description, "in the user folder");
}

TEST_F(CalendarSearch, NamesNeverReachOutOfTheFolders) {
    // daycount/x.toml lies one folder above the user's calendar folder.
    write(folders_.user + "/../x.toml", calendar_text("x", "outside"));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    find("../x");  // a path: read from the current folder, where there is none
    std::filesystem::current_path(before);
    EXPECT_FALSE(found_);
    EXPECT_EQ(error_, "cannot read ../x: No such file or directory");

    const struct {
        const char* bad;
        const char* shown;  // as the message quotes it
    } refused[] = {{"..", "'..'"}, {".", "'.'"},        {"x y", "'x y'"},      {"a.b", "'a.b'"},
                   {"", "''"},     {"us\n", "'us\\n'"}, {"\u00fc", "'\u00fc'"}};
    for (const auto& r : refused) {
        find(r.bad);
        EXPECT_FALSE(found_) << r.bad;
        EXPECT_EQ(error_, std::string(r.shown) +
                              " is no calendar name (letters, digits, '-' and '_') nor a path to a .toml file");
    }
    for (const char* name : {"a", "Z-9_x", "-"}) EXPECT_TRUE(plain_calendar_name(name)) << name;
    for (const char* name : {"a/b", "x.toml", "/abs", "./us"}) EXPECT_TRUE(calendar_path(name)) << name;
    for (const char* name : {"us", "toml", "x.tom", ".."}) EXPECT_FALSE(calendar_path(name)) << name;
}

TEST_F(CalendarSearch, UnknownNameListsTheKnownOnesAndTheFolders) {
    write(folders_.installed + "/us.toml", calendar_text("us", "installed"));
    find("uj");
    EXPECT_FALSE(found_);
    EXPECT_EQ(error_,
              "unknown calendar 'uj' (known: fed, ca, none, us, nyse, target, uk); calendar files are looked for in " +
                  folders_.user + "/ and " + folders_.installed + "/");

    folders_ = {};
    find("uj");
    EXPECT_EQ(error_, "unknown calendar 'uj' (known: fed, ca, none, nyse, target, uk, us)");
}

TEST_F(CalendarSearch, ShippedCalendarsNeedNoFile) {
    // No folder at all: the shipped calendars are compiled in.
    folders_ = {};
    for (const char* name : {"us", "NYSE", "uk", "Target"}) {
        const CalendarRules cal = find(name);
        EXPECT_TRUE(found_) << name << ": " << error_;
        EXPECT_EQ(cal.origin, "built in") << name;
    }
    // A file of the folders still takes a shipped calendar's name.
    folders_ = {root_ + "/config/daycount/calendars", root_ + "/share/daycount/calendars"};
    write(folders_.user + "/uk.toml", calendar_text("uk", "my uk"));
    EXPECT_EQ(find("uk").description, "my uk");
    EXPECT_TRUE(found_);
}

TEST(CalendarText, ExtendsAShippedCalendarAndNoFile) {
    CalendarRules cal;
    std::string error;
    EXPECT_TRUE(
        calendar_from_text("name = \"mine\"\ndescription = \"d\"\nextends = \"nyse\"\n", "mine.toml", cal, error))
        << error;
    EXPECT_EQ(cal.name, "mine");
    EXPECT_EQ(cal.origin, "mine.toml");
    EXPECT_FALSE(
        calendar_from_text("name = \"mine\"\ndescription = \"d\"\nextends = \"./us.toml\"\n", "t.toml", cal, error));
    EXPECT_EQ(error,
              "t.toml:3: extends './us.toml': unknown calendar './us.toml' (a calendar given as text extends a "
              "shipped one: fed, ca, none, nyse, target, uk, us)");
    EXPECT_FALSE(calendar_from_text("name = 1\n", "t.toml", cal, error));
    EXPECT_EQ(error, "t.toml:1: 'name' must be a string, not an integer");
}

TEST_F(CalendarSearch, ListingInSearchOrder) {
    write(folders_.installed + "/us.toml", calendar_text("us", "installed us", 1971));
    write(folders_.installed + "/ca.toml", calendar_text("ca", "hidden by the built-in"));
    write(folders_.installed + "/b.toml", calendar_text("Bee calendar", "from the installed folder"));
    write(folders_.user + "/us.toml", calendar_text("us", "my us"));
    write(folders_.user + "/a.toml", calendar_text("a", "mine"));
    write(folders_.user + "/broken.toml", "name = 1\n");
    write(folders_.user + "/not a name.toml", calendar_text("n", "cannot be named"));
    write(folders_.user + "/notes.txt", "not a calendar");
    std::filesystem::create_directory(folders_.user + "/folder.toml");

    const std::vector<CalendarListing> all = list_calendars_in(folders_);
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all[0].name, "fed");
    EXPECT_EQ(all[1].name, "ca");
    EXPECT_EQ(all[2].name, "none");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i].origin, "built in");
        EXPECT_EQ(all[i].first_year, 1583);
        EXPECT_EQ(all[i].last_year, 9999);
    }
    EXPECT_EQ(all[3].name, "a");
    EXPECT_EQ(all[3].description, "mine");
    EXPECT_EQ(all[3].origin, folders_.user + "/a.toml");
    EXPECT_EQ(all[4].name, "broken");
    EXPECT_EQ(all[4].error, folders_.user + "/broken.toml:1: 'name' must be a string, not an integer");
    EXPECT_EQ(all[4].description, "");
    for (const std::size_t i : {0, 1, 2, 3, 5, 6}) EXPECT_EQ(all[i].error, "") << all[i].name;
    EXPECT_EQ(all[5].name, "us");
    EXPECT_EQ(all[5].description, "my us");
    EXPECT_EQ(all[5].origin, folders_.user + "/us.toml");
    EXPECT_EQ(all[5].shadows, "us");  // the shipped us, whose name it takes
    for (const std::size_t i : {0, 1, 2, 3, 6, 7, 8, 9}) EXPECT_EQ(all[i].shadows, "") << all[i].name;
    EXPECT_EQ(all[6].name, "b");
    EXPECT_EQ(all[6].description, "Bee calendar: from the installed folder");  // its own name leads
    EXPECT_EQ(all[6].origin, folders_.installed + "/b.toml");
    // Then the shipped calendars no file stands for, compiled in.
    for (const std::size_t i : {7, 8, 9}) EXPECT_EQ(all[i].origin, "built in") << all[i].name;
    EXPECT_EQ(all[7].name, "nyse");
    EXPECT_EQ(all[9].name, "uk");

    // A folder that does not exist is passed over.
    folders_.user = root_ + "/nowhere";
    EXPECT_EQ(list_calendars_in(folders_).size(), 8u);
}

// ------------------------------------------------------------ the folders

TEST(CalendarFolders, UserFolderFollowsXdg) {
    const struct {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/x/config", "/home/u", "/x/config/daycount/calendars"},
        {nullptr, "/home/u", "/home/u/.config/daycount/calendars"},
        {"", "/home/u", "/home/u/.config/daycount/calendars"},        // empty: unset
        {"config", "/home/u", "/home/u/.config/daycount/calendars"},  // relative: ignored
        {"./config", "/home/u", "/home/u/.config/daycount/calendars"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {"/x", nullptr, "/x/daycount/calendars"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(user_calendar_folder(c.xdg, c.home), c.folder);
    }
}

TEST(CalendarFolders, InstalledFolderBesideTheProgramsFolder) {
    EXPECT_EQ(installed_calendar_folder("/usr/bin/daycalc"), "/usr/share/daycount/calendars");
    EXPECT_EQ(installed_calendar_folder("/opt/dc/bin/daycalc"), "/opt/dc/share/daycount/calendars");
    EXPECT_EQ(installed_calendar_folder("/daycalc"), "/share/daycount/calendars");
    EXPECT_EQ(installed_calendar_folder(""), "");
}

// The running program's folders: XDG_CONFIG_HOME as set, and the folder
// beside this test program's own folder.
TEST(CalendarFolders, FromTheEnvironmentAndTheProgram) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string restore = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/some/where", 1);
    const CalendarFolders folders = calendar_folders();
    if (saved)
        setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(folders.user, "/some/where/daycount/calendars");
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(folders.installed, (program.parent_path().parent_path() / "share/daycount/calendars").string());
}

// In the build tree the shipped calendars lie where daycalc, built there,
// looks for them.
TEST(CalendarFolders, ShippedCalendarsInTheBuildTree) {
    CalendarFolders folders;
    folders.installed = BUILD_CALENDARS_DIR;
    CalendarRules cal;
    std::string error;
    ASSERT_TRUE(find_calendar_in(folders, "us", cal, error)) << error;
    EXPECT_EQ(cal.first_year, 1971);
    EXPECT_EQ(installed_calendar_folder(DAYCALC_PROGRAM), BUILD_CALENDARS_DIR);
}

}  // namespace

// ------------------------------------------------------------ names in any case, calendars on calendars

namespace on_calendars {

std::string extending(const std::string& name, const std::string& base, const std::string& rest = "") {
    return "name = \"" + name + "\"\ndescription = \"on " + base + "\"\nextends = \"" + base + "\"\n" + rest;
}

// A file name matches in any letter case; two that differ only so are an
// error that names both.
TEST_F(CalendarSearch, FileNamesInAnyCase) {
    write(folders_.user + "/Office.toml", calendar_text("office", "mine"));
    for (const char* name : {"office", "OFFICE", "Office"}) {
        const CalendarRules cal = find(name);
        ASSERT_TRUE(found_) << name << ": " << error_;
        EXPECT_EQ(cal.origin, folders_.user + "/Office.toml");
    }
    write(folders_.user + "/OFFICE.toml", calendar_text("office", "again"));
    find("office");
    EXPECT_FALSE(found_);
    EXPECT_EQ(error_, "two calendar files whose names differ only in letter case: " + folders_.user +
                          "/OFFICE.toml and " + folders_.user + "/Office.toml");
}

// A chain of files: by name through the folders, by a path relative to the
// extending file's folder, down to a built-in calendar; each adds its rules
// after its base's.
TEST_F(CalendarSearch, ExtendsFindsItsBaseAsCalDoes) {
    std::filesystem::create_directories(root_ + "/team");
    write(folders_.installed + "/company.toml",
          extending("company", "ca", "[[holiday]]\nname = \"Founders\"\nmonth = 3\nday = 3\n"));
    write(root_ + "/team/base.toml",
          extending("base", "company", "[[holiday]]\nname = \"Offsite\"\ndate = 2027-06-09\n"));
    write(folders_.user + "/team.toml",
          extending("team", "../../../team/base.toml", "[[holiday]]\nname = \"Retreat\"\ndate = 2027-06-10\n"));
    const CalendarRules team = find("team");
    ASSERT_TRUE(found_) << error_;
    const CalendarRules& ca = builtin_calendar(CalendarId::CALIFORNIA);
    ASSERT_EQ(team.rules.size(), ca.rules.size() + 3);
    EXPECT_EQ(team.rules[ca.rules.size()].name, "Founders");
    EXPECT_EQ(team.rules[ca.rules.size() + 1].name, "Offsite");
    EXPECT_EQ(team.rules.back().name, "Retreat");
    EXPECT_EQ(team.weekend, ca.weekend);
}

// A loop is refused, naming its files; so is a chain of more than eight.
TEST_F(CalendarSearch, LoopsAndLongChainsAreRefused) {
    write(folders_.user + "/a.toml", extending("a", "b"));
    write(folders_.user + "/b.toml", extending("b", "c"));
    write(folders_.user + "/c.toml", extending("c", "a.toml"));
    find("a");
    EXPECT_FALSE(found_);
    const std::string f = folders_.user + "/";
    const std::string loop = "calendars that extend one another in a loop: " + f + "a.toml extends " + f +
                             "b.toml extends " + f + "c.toml extends " + f + "a.toml";
    EXPECT_NE(error_.find(loop), std::string::npos) << error_;
    EXPECT_EQ(error_.rfind(f + "c.toml:3: extends 'a.toml': ", 0), 0u) << error_;

    for (int i = 1; i <= 9; ++i)
        write(f + "level" + std::to_string(i) + ".toml",
              i < 9 ? extending("level" + std::to_string(i), "level" + std::to_string(i + 1))
                    : calendar_text("level9", "the last"));
    find("level2");  // eight files
    EXPECT_TRUE(found_) << error_;
    find("level1");  // nine
    EXPECT_FALSE(found_);
    EXPECT_NE(error_.find("more than 8 calendars extend one another: " + f + "level1.toml extends "), std::string::npos)
        << error_;
}

}  // namespace on_calendars

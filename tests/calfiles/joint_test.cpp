// Joint calendars: nyse+uk open exactly where both are, each part observed
// off its own weekend and placing its substitutes among its own holidays,
// the years they share, the names of their days off, and the same
// calendars written in files (extends lists, [[part]] tables) and read back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "calendar_file.h"
#include "calendar_search.h"
#include "joint_calendars.h"
#include "test_files.h"
#include "workdays.h"

using namespace daycount::engine;
using namespace daycount::calendars;
using namespace daycount::workdays;

namespace {

CalendarRules shipped(const std::string& name) {
    CalendarRules cal;
    std::string error;
    EXPECT_TRUE(shipped_or_builtin_calendar(name, cal, error)) << error;
    return cal;
}

CalendarRules from_text(const std::string& text) {
    CalendarRules cal;
    std::string error;
    EXPECT_TRUE(calendar_from_text(text, "t.toml", cal, error)) << error << "\n" << text;
    return cal;
}

std::string text_error(const std::string& text) {
    CalendarRules cal;
    std::string error;
    EXPECT_FALSE(calendar_from_text(text, "t.toml", cal, error)) << text;
    return error;
}

std::string date_key(Days day) {
    const CivilDate c = civil_from_days(day);
    return std::to_string(c.year * 10000 + c.month * 100 + c.day);
}

bool working(const CalendarRules& cal, int y, int m, int d) {
    WorkdayIndex index(cal);
    return check_day(index, days_from_civil(y, m, d)).kind == DayKind::WORKING;
}

const std::vector<std::string>& shipped_names() {
    static const std::vector<std::string> names = shipped_calendar_names();
    return names;
}

// Every pair of shipped calendars (a calendar with itself too) on every
// day of 1999-2100: the joint calendar is open exactly where both parts
// are, and its check names the holidays of each part with that part (what
// QuantLib's JointCalendar with JoinHolidays answers, over the same parts;
// tests/markets/joint_check.py compares the two).
TEST(JointCalendars, OpenExactlyWhereEveryPartIs) {
    const Days first = days_from_civil(1999, 1, 1), last = days_from_civil(2100, 12, 31);
    for (std::size_t i = 0; i < shipped_names().size(); ++i) {
        const CalendarRules a = shipped(shipped_names()[i]);
        WorkdayIndex ia(a);
        workday_index_build(ia);
        for (std::size_t j = i; j < shipped_names().size(); ++j) {
            const CalendarRules b = shipped(shipped_names()[j]);
            const CalendarRules ab = shipped(shipped_names()[i] + "+" + shipped_names()[j]);
            SCOPED_TRACE(ab.name);
            EXPECT_EQ(ab.first_year, std::max(a.first_year, b.first_year));
            EXPECT_EQ(ab.last_year, std::min(a.last_year, b.last_year));
            WorkdayIndex ib(b), iab(ab);
            workday_index_build(ib);
            workday_index_build(iab);
            int differences = 0;
            for (Days d = first; d <= last; ++d) {
                const DayCheck x = check_day(ia, d), y = check_day(ib, d), z = check_day(iab, d);
                const bool both = x.kind == DayKind::WORKING && y.kind == DayKind::WORKING;
                differences += both != (z.kind == DayKind::WORKING);
                // A holiday of a part is named in the joint one, with the part.
                if (!ab.parts.empty() && x.kind == DayKind::HOLIDAY && x.holidays.find("; ") == std::string::npos)
                    differences += z.holidays.find(x.holidays + " (" + a.name) == std::string::npos;
            }
            EXPECT_EQ(differences, 0);
        }
    }
}

// x+x is x, x+none is x for a Saturday-Sunday x (and none+x), and the
// joint calendar of two others is named by them.
TEST(JointCalendars, APartThatAddsNothingGoes) {
    for (const std::string& x : shipped_names()) {
        const CalendarRules cal = shipped(x);
        for (const std::string& name : {x + "+" + x, x + "+none", "none+" + x, x + "+" + x + "+none"}) {
            SCOPED_TRACE(name);
            const CalendarRules joint = shipped(name);
            EXPECT_TRUE(same_calendar(joint, cal));
            EXPECT_TRUE(joint.parts.empty());
        }
    }
    const CalendarRules joint = shipped("NYSE+uk");
    EXPECT_EQ(joint.name, "nyse+uk");
    EXPECT_EQ(joint.description, "Open where both nyse and uk are open");
    ASSERT_EQ(joint.parts.size(), 2u);
    EXPECT_EQ(joint.parts[0], (CalendarPart{"nyse", SATURDAY_SUNDAY}));
    EXPECT_EQ(shipped("uk+nyse+target").description, "Open where all of uk, nyse and target are open");
    // A joint calendar joined again brings its parts; a part twice is told apart.
    const CalendarRules nested = shipped("nyse+uk+uk+target");
    EXPECT_EQ(nested.parts.size(), 3u);
    CalendarRules twice;
    std::string error;
    const CalendarRules nyse_uk = shipped("nyse+uk"), uk = shipped("uk");
    CalendarRules uk_apart = uk;
    uk_apart.description = "another uk";
    ASSERT_TRUE(join_calendars({&nyse_uk, &uk_apart}, twice, error)) << error;
    ASSERT_EQ(twice.parts.size(), 3u);
    EXPECT_EQ(twice.parts[2].name, "uk-2");
}

// Each part's holidays are observed off its own weekend and its substitute
// days make way for its own holidays alone: the joint calendar gives the
// days each part gives by itself, where rules merged into one calendar
// would give others.
TEST(JointCalendars, EachPartObservesAsItDoesAlone) {
    // 2021: New Year's Day on a Friday, Christmas on a Saturday.
    const CalendarRules friday_saturday = from_text(
        "name = \"gulf\"\ndescription = \"d\"\nweekend = [\"Fri\", \"Sat\"]\n"
        "[[holiday]]\nname = \"New Year\"\nmonth = 1\nday = 1\nobserve = \"next\"\n");
    const CalendarRules moved_new_year = shipped("none");
    CalendarRules joint;
    std::string error;
    ASSERT_TRUE(join_calendars({&friday_saturday, &moved_new_year}, joint, error)) << error;
    // Alone the Friday holiday is observed on Sunday 3 January; Monday 4 stays open.
    EXPECT_FALSE(working(friday_saturday, 2021, 1, 3));
    EXPECT_TRUE(working(joint, 2021, 1, 4));
    EXPECT_FALSE(working(joint, 2021, 1, 1));  // a weekend day of gulf
    EXPECT_EQ(weekend_name(joint, days_from_civil(2021, 1, 1)), "weekend (gulf)");
    EXPECT_EQ(weekend_name(joint, days_from_civil(2021, 1, 2)), "weekend");

    // uk's Christmas 2021 (Saturday) goes to Monday 27, Boxing Day to Tuesday
    // 28, whatever another part holds on the 27th.
    const CalendarRules boxing = from_text(
        "name = \"shop\"\ndescription = \"d\"\nweekend = [\"Sat\", \"Sun\"]\n"
        "[[holiday]]\nname = \"Stocktaking\"\ndate = 2021-12-27\n");
    const CalendarRules uk = shipped("uk");
    ASSERT_TRUE(join_calendars({&uk, &boxing}, joint, error)) << error;
    EXPECT_FALSE(working(joint, 2021, 12, 27));
    EXPECT_FALSE(working(joint, 2021, 12, 28));
    EXPECT_TRUE(working(joint, 2021, 12, 29));
    WorkdayIndex index(joint);
    EXPECT_EQ(check_day(index, days_from_civil(2021, 12, 27)).holidays, "Christmas Day (uk); Stocktaking (shop)");

    // A removal of a part takes out that part's holidays alone: uk's moved
    // Spring bank holiday of 2002 leaves us's Memorial Day of that Monday.
    const CalendarRules us_uk = shipped("us+uk");
    EXPECT_FALSE(working(us_uk, 2002, 5, 27));
    WorkdayIndex us_uk_index(us_uk);
    EXPECT_EQ(check_day(us_uk_index, days_from_civil(2002, 5, 27)).holidays, "Memorial Day (us)");
}

// The years every part covers; none in common is refused, as is a joint
// weekend of every day and a name with a part missing.
TEST(JointCalendars, YearsInCommonAndFaults) {
    EXPECT_EQ(shipped("target+uk").first_year, 1999);
    const CalendarRules old = from_text("name = \"old\"\ndescription = \"d\"\nweekend = []\nlast_year = 1900\n");
    const CalendarRules uk = shipped("uk");
    CalendarRules joint;
    std::string error;
    EXPECT_FALSE(join_calendars({&old, &uk}, joint, error));
    EXPECT_EQ(error, "the calendars 'old' (1583-1900), 'uk' (1978-9999) have no year in common");
    const CalendarRules weekdays =
        from_text("name = \"w\"\ndescription = \"d\"\nweekend = [\"Mon\", \"Tue\", \"Wed\", \"Thu\", \"Fri\"]\n");
    EXPECT_FALSE(join_calendars({&weekdays, &uk}, joint, error));
    EXPECT_EQ(error, "the weekends of w and uk together leave no day of the week open");
    const struct {
        const char* name;
        const char* message;
    } faults[] = {
        {"nyse+", "joint calendar 'nyse+': a calendar's name is missing (calendars joined by '+': nyse+uk)"},
        {"+uk", "joint calendar '+uk': a calendar's name is missing (calendars joined by '+': nyse+uk)"},
        {"nyse+atlantis", "joint calendar 'nyse+atlantis': unknown calendar 'atlantis' (shipped: fed, ca, none, "},
    };
    for (const auto& f : faults) {
        EXPECT_FALSE(shipped_or_builtin_calendar(f.name, joint, error));
        EXPECT_EQ(error.rfind(f.message, 0), 0u) << error;
    }
}

// A day's holidays named with their parts, and a listing's: one entry for
// a holiday of one name that both parts observe on one day.
TEST(JointCalendars, ListingsNameTheParts) {
    const CalendarRules joint = shipped("nyse+uk");
    std::vector<LabelledHoliday> listed;
    labelled_holidays(joint, 2021, listed);
    std::vector<std::string> lines;
    for (const LabelledHoliday& h : listed)
        if (civil_from_days(h.day).month == 12) lines.push_back(date_key(h.day) + " " + h.name);
    // (nyse stays open on Friday 31 December when New Year's Day is a Saturday.)
    EXPECT_EQ(lines, (std::vector<std::string>{"20211224 Christmas Day (nyse)", "20211227 Christmas Day (uk)",
                                               "20211228 Boxing Day (uk)"}));
    listed.clear();
    labelled_holidays(joint, 2026, listed);
    EXPECT_EQ(listed.front().name, "New Year's Day (nyse, uk)");
    EXPECT_EQ(listed.back().name, "Boxing Day (uk)");
    // A plain calendar's listing is observed_holidays' own.
    listed.clear();
    labelled_holidays(shipped("uk"), 2026, listed);
    EXPECT_EQ(listed.front().name, "New Year's Day");
}

// The file forms: an extends list joins its calendars (its own holidays a
// part on top, named after the file), [[part]] tables write a joint
// calendar whole, and each reads back as the same calendar.
TEST(JointCalendars, FilesJoinAndWriteThemWhole) {
    const CalendarRules office = from_text(
        "name = \"office\"\ndescription = \"nyse and uk, and ours\"\nextends = [\"nyse\", \"uk\"]\n"
        "[[holiday]]\nname = \"Founders Day\"\nmonth = 3\nday = 1\nobserve = \"next-free\"\n"
        "[[remove]]\ndate = 2026-12-28\npart = \"uk\"\n");
    ASSERT_EQ(office.parts.size(), 3u);
    EXPECT_EQ(office.parts[2].name, "office");
    EXPECT_EQ(office.first_year, 1990);
    EXPECT_TRUE(working(office, 2026, 12, 28));  // uk's Boxing Day taken out
    EXPECT_FALSE(working(office, 2026, 3, 2));   // Founders Day on a Sunday: Monday
    WorkdayIndex index(office);
    EXPECT_EQ(check_day(index, days_from_civil(2026, 3, 2)).holidays, "Founders Day (office)");
    // A list of one is that calendar; an extends string with '+' joins too.
    EXPECT_TRUE(same_calendar(from_text("name = \"uk\"\ndescription = \"Bank holidays of England and Wales (1971 Act "
                                        "and proclamations), from 1978\"\nextends = [\"uk\"]\n"),
                              shipped("uk")));
    EXPECT_EQ(from_text("name = \"j\"\ndescription = \"d\"\nextends = \"nyse+uk\"\n").parts.size(), 2u);

    for (const CalendarRules& cal : {office, shipped("nyse+uk+target"), shipped("us+uk")}) {
        SCOPED_TRACE(cal.name);
        std::string text;
        write_calendar_file(cal, "", text);
        EXPECT_NE(text.find("\n[[part]]\nname = \""), std::string::npos) << text;
        const CalendarRules back = from_text(text);
        EXPECT_EQ(back.parts, cal.parts);
        EXPECT_EQ(back.weekend, cal.weekend);
        EXPECT_EQ(back.first_year, cal.first_year);
        std::string again;  // what is written reads back as itself
        write_calendar_file(back, "", again);
        EXPECT_EQ(again, text);
        WorkdayIndex a(cal), b(back);
        workday_index_build(a);
        workday_index_build(b);
        int differences = 0;
        for (Days d = calendar_first_day(cal); d <= days_from_civil(2100, 12, 31); ++d)
            differences += check_day(a, d).holidays != check_day(b, d).holidays;
        EXPECT_EQ(differences, 0);
    }
}

TEST(JointCalendars, FileFaultsNameTheirLine) {
    const std::string head = "name = \"t\"\ndescription = \"d\"\n";
    const struct {
        std::string text, message;
    } faults[] = {
        {head + "extends = []\n", "t.toml:3: 'extends' is an empty list: name the calendars to join"},
        {head + "extends = [\"nyse\", 5]\n",
         "t.toml:3: 'extends' must be a list of calendars' names or paths, not an integer"},
        {head + "extends = [\"nyse\", \"atlantis\"]\n", "t.toml:3: extends 'atlantis': unknown calendar 'atlantis'"},
        {head + "extends = [\"uk\", \"t2\"]\n", "t.toml:3: extends 't2': unknown calendar 't2'"},
        {head + "extends = [\"nyse\", \"uk\"]\n[[part]]\nname = \"x\"\nweekend = []\n",
         "t.toml:4: 'part' does not go with 'extends'"},
        {head + "weekend = []\n[[part]]\nname = \"x\"\n", "t.toml:4: the part 'x' has no 'weekend'"},
        {head + "weekend = []\n[[part]]\nname = \"x\"\nweekend = []\ncolour = 1\n",
         "t.toml:7: unknown key 'colour' in a part (keys: name, weekend)"},
        {head + "weekend = []\n[[part]]\nname = \"x\"\nweekend = []\n[[part]]\nname = \"x\"\nweekend = []\n",
         "t.toml:8: two parts called 'x'"},
        {head + "weekend = []\n[[holiday]]\nname = \"h\"\nmonth = 1\nday = 1\npart = \"x\"\n",
         "t.toml:8: the holiday 'h' names a part, 'x', of a calendar that has none"},
        {head + "extends = [\"nyse\", \"uk\"]\n[[holiday]]\nname = \"h\"\nmonth = 1\nday = 1\npart = \"us\"\n",
         "t.toml:8: 'us' is none of the calendar's parts (nyse, uk)"},
        {head + "extends = [\"nyse\", \"uk\"]\n[[remove]]\ndate = 2026-12-28\npart = \"nyse\"\n",
         "t.toml:5: no holiday is observed on 2026-12-28 to remove"},
        {head + "extends = [\"uk\", \"target\"]\nweekend = [\"Mon\", \"Tue\", \"Wed\", \"Thu\", \"Fri\"]\n",
         "t.toml:4: all seven days of the week are weekend days"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.text);
        const std::string error = text_error(f.text);
        EXPECT_EQ(error.rfind(f.message, 0), 0u) << error;
    }
}

// The finder joins calendars found by name and by path alike; a path that
// holds a '+' is the file it names.
TEST(JointCalendars, TheFinderJoinsNamesAndPaths) {
    TempDir dir{"joint"};
    ASSERT_FALSE(dir.path.empty());
    CalendarFolders folders;
    folders.user = dir.path;
    const std::string office =
        "name = \"office\"\ndescription = \"d\"\nweekend = [\"Sat\", \"Sun\"]\n"
        "[[holiday]]\nname = \"Picnic\"\nmonth = 7\nday = 1\n";
    std::ofstream(dir.path + "/office.toml") << office;
    std::ofstream(dir.path + "/a+b.toml") << office;
    CalendarRules cal;
    std::string error;
    ASSERT_TRUE(find_calendar_in(folders, "office+uk", cal, error)) << error;
    EXPECT_EQ(cal.name, "office+uk");
    ASSERT_TRUE(find_calendar_in(folders, "uk+" + dir.path + "/office.toml", cal, error)) << error;
    EXPECT_EQ(cal.parts.size(), 2u);
    ASSERT_TRUE(find_calendar_in(folders, dir.path + "/a+b.toml", cal, error)) << error;
    EXPECT_EQ(cal.name, "office");
    EXPECT_FALSE(find_calendar_in(folders, "uk+" + dir.path + "/none.toml", cal, error));
    EXPECT_EQ(error.rfind("joint calendar 'uk+", 0), 0u) << error;
    EXPECT_NE(error.find(": cannot read "), std::string::npos) << error;
}

// --weekend on a joint calendar is every part's weekend.
TEST(JointCalendars, AnAdHocWeekendIsEveryParts) {
    CalendarRules joint = shipped("nyse+uk");
    calendar_set_weekend(joint, 0b0100001);  // Friday and Sunday
    for (const CalendarPart& part : joint.parts) EXPECT_EQ(part.weekend, 0b0100001);
    EXPECT_TRUE(working(joint, 2026, 1, 3));  // a Saturday
}

}  // namespace

// Working hours in calendar files: `zone`, `[hours]` and a holiday's
// `hours` read into the calendar, written back to the same calendar,
// carried and replaced by `extends`, and every fault of them named by its
// line.
#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "calendar_file.h"

using namespace daycount::engine;
using namespace daycount::calendars;

namespace {

constexpr DaySeconds H = 3600;

bool parse(const std::string& text, CalendarRules& cal, std::string& error) {
    return parse_calendar_file(text, "t.toml", cal, error);
}

CalendarRules parsed(const std::string& text) {
    CalendarRules cal;
    std::string error;
    EXPECT_TRUE(parse(text, cal, error)) << error;
    return cal;
}

constexpr const char* DESK = R"(name = "desk"
description = "a help desk"
weekend = ["Sunday"]
zone = "America/Chicago"

[hours]
working = ["08:00-12:00", "13:00-18:00"]
sat = ["09:00-13:00"]

[[holiday]]
name = "New Year's Day"
month = 1
day = 1

[[holiday]]
name = "Early close"
month = 11
weekday = "Thursday"
nth = 4
offset = 1
hours = ["08:00-12:00,12:00-13:00"]

[[holiday]]
name = "Inventory"
date = 2027-06-30
hours = []
)";

// Every key lands in the calendar: the zone with its line, `working` and a
// weekday's own openings (joined where they touch), the short days apart
// from the days off, in the order of the file.
TEST(CalendarFileHours, KeysGiveTheirFields) {
    const CalendarRules cal = parsed(DESK);
    EXPECT_EQ(cal.hours.zone, "America/Chicago");
    EXPECT_EQ(cal.hours.zone_line, 4u);
    ASSERT_TRUE(cal.hours.working);
    EXPECT_EQ(*cal.hours.working, (DayOpenings{{8 * H, 12 * H}, {13 * H, 18 * H}}));
    EXPECT_EQ(weekday_openings(cal.hours, 6), (DayOpenings{{9 * H, 13 * H}}));
    EXPECT_EQ(weekday_openings(cal.hours, 1), *cal.hours.working);
    EXPECT_TRUE(has_opening_hours(cal.hours));
    ASSERT_EQ(cal.rules.size(), 1u);  // the short days are no days off
    ASSERT_EQ(cal.hours.short_days.size(), 2u);
    const ShortDayRule& early = cal.hours.short_days[0];
    EXPECT_EQ(early.name, "Early close");
    EXPECT_EQ(early.rule.kind, RuleKind::NTH_WEEKDAY);
    EXPECT_EQ(early.rule.offset, 1);
    EXPECT_EQ(early.openings, (DayOpenings{{8 * H, 13 * H}}));
    EXPECT_EQ(cal.hours.short_days[1].rule.year, 2027);
    EXPECT_TRUE(cal.hours.short_days[1].openings.empty());

    const CalendarRules none = parsed("name = \"n\"\ndescription = \"d\"\nweekend = []\n");
    EXPECT_FALSE(has_opening_hours(none.hours));
    EXPECT_EQ(none.hours.zone, "");
}

// Written and read back: the same calendar, the hours in the format's
// words (one opening a string, weekdays by their names).
TEST(CalendarFileHours, WrittenAndReadBack) {
    const CalendarRules cal = parsed(DESK);
    std::string text;
    write_calendar_file(cal, "", text);
    CalendarRules back;
    std::string error;
    ASSERT_TRUE(parse(text, back, error)) << error << "\n" << text;
    EXPECT_TRUE(same_calendar(back, cal)) << text;
    EXPECT_NE(text.find("last_year = 9999\nzone = \"America/Chicago\"\n\n[hours]\nworking = [\"08:00-12:00\", "
                        "\"13:00-18:00\"]\nsaturday = [\"09:00-13:00\"]\n\n[[holiday]]\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("offset = 1\nhours = [\"08:00-13:00\"]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("date = 2027-06-30\nhours = []\n"), std::string::npos) << text;
}

// A base's hours come with it; the file's own zone and [hours] replace
// them (its short days join the base's); under a weekend of its own a
// base's weekday that is now a weekend day keeps no openings, and the
// calendar written out loads again.
TEST(CalendarFileHours, ExtendsCarriesAndReplaces) {
    const std::string base_text = DESK;
    const BaseFinder finder = [&](const std::string&, const std::string&, CalendarRules& out, std::string& error) {
        return parse_calendar_file(base_text, "desk.toml", out, error);
    };
    const auto extended = [&](const std::string& rest) {
        CalendarRules cal;
        std::string error;
        EXPECT_TRUE(parse_calendar_file("name = \"e\"\ndescription = \"d\"\nextends = \"desk\"\n" + rest, "e.toml", cal,
                                        error, &finder))
            << error;
        return cal;
    };
    const CalendarRules base = parsed(DESK);

    const CalendarRules carried = extended("");
    EXPECT_EQ(carried.hours, base.hours);

    const CalendarRules replaced = extended(
        "zone = \"Europe/Berlin\"\n[hours]\nmonday = [\"10:00-11:00\"]\n[[holiday]]\nname = \"Late\"\n"
        "date = 2027-01-04\nhours = [\"11:00-12:00\"]\n");
    EXPECT_EQ(replaced.hours.zone, "Europe/Berlin");
    EXPECT_FALSE(replaced.hours.working);
    EXPECT_EQ(weekday_openings(replaced.hours, 1), (DayOpenings{{10 * H, 11 * H}}));
    EXPECT_TRUE(weekday_openings(replaced.hours, 6).empty());
    ASSERT_EQ(replaced.hours.short_days.size(), 3u);
    EXPECT_EQ(replaced.hours.short_days[2].name, "Late");

    const CalendarRules weekend = extended("weekend = [\"Saturday\", \"Sunday\"]\n");
    EXPECT_FALSE(weekend.hours.days[6]);
    EXPECT_EQ(weekend.hours.working, base.hours.working);
    std::string text;
    write_calendar_file(weekend, "", text);
    CalendarRules back;
    std::string error;
    ASSERT_TRUE(parse_calendar_file(text, "w.toml", back, error)) << error << "\n" << text;
    EXPECT_TRUE(same_calendar(back, weekend)) << text;
}

// A joint calendar written whole ([[part]] tables) keeps its hours and
// short days, which name no part, when written out and read back.
TEST(CalendarFileHours, JointCalendarFileWrittenAndReadBack) {
    const CalendarRules cal = parsed(
        "name = \"j\"\ndescription = \"d\"\nweekend = []\nzone = \"Europe/Berlin\"\n[hours]\n"
        "working = [\"08:00-16:30\"]\n[[part]]\nname = \"a\"\nweekend = [\"Sat\", \"Sun\"]\n[[part]]\nname = \"b\"\n"
        "weekend = [\"Fri\", \"Sat\"]\n[[holiday]]\nname = \"Own\"\nmonth = 5\nday = 1\npart = \"b\"\n"
        "[[holiday]]\nname = \"Half day\"\nmonth = 12\nday = 23\nhours = [\"08:00-12:00\"]\n");
    ASSERT_EQ(cal.parts.size(), 2u);
    ASSERT_EQ(cal.hours.short_days.size(), 1u);
    std::string text;
    write_calendar_file(cal, "", text);
    EXPECT_NE(text.find("day = 23\nhours = [\"08:00-12:00\"]\n"), std::string::npos) << text;
    CalendarRules back;
    std::string error;
    ASSERT_TRUE(parse_calendar_file(text, "j.toml", back, error)) << error << "\n" << text;
    EXPECT_TRUE(same_calendar(back, cal)) << text;
}

struct Fault {
    const char* what;
    std::string text;
    std::string message;
};

void expect_refused(std::span<const Fault> faults) {
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        CalendarRules out;
        out.name = "untouched";
        std::string error;
        EXPECT_FALSE(parse(f.text, out, error));
        EXPECT_EQ(error, f.message);
        EXPECT_EQ(out.name, "untouched");
    }
}

// Lines 1-3 the head, then the rest.
std::string with_head(const std::string& rest) {
    return "name = \"t\"\ndescription = \"d\"\nweekend = [\"Sat\", \"Sun\"]\n" + rest;
}

TEST(CalendarFileHours, EachFaultNamesItsLine) {
    const std::string hours = "[hours]\nworking = [\"09:00-17:00\"]\n";
    const Fault faults[] = {
        {"a zone of a number", with_head("zone = 5\n"),
         "t.toml:4: 'zone' must be a time zone's name (such as \"America/New_York\"), not an integer"},
        {"a zone that is a path", with_head("zone = \"/etc/localtime\"\n"),
         "t.toml:4: zone '/etc/localtime' is no time zone's name: names are the IANA time zone database's, such "
         "as America/New_York, Europe/Berlin or UTC"},
        {"hours of a number", with_head("hours = 5\n"), "t.toml:4: 'hours' must be a table ([hours]), not an integer"},
        {"an unknown key", with_head("[hours]\nevery = [\"09:00-17:00\"]\n"),
         "t.toml:5: unknown key 'every' in [hours] (keys: working, monday, tuesday, wednesday, thursday, friday, "
         "saturday, sunday)"},
        {"an opening past 24:00", with_head("[hours]\nworking = [\"09:00-25:00\"]\n"),
         "t.toml:5: '09:00-25:00' in 'working' is no opening: '25:00' is no time of day: times run from 00:00 to "
         "24:00"},
        {"an empty opening", with_head("[hours]\nworking = [\"09:00-09:00\"]\n"),
         "t.toml:5: '09:00-09:00' in 'working' is no opening: an opening ends where it starts: write 00:00-24:00 "
         "for the whole day"},
        {"openings of a string", with_head("[hours]\nworking = \"09:00-17:00\"\n"),
         "t.toml:5: 'working' must be an array of openings (such as [\"09:00-17:00\"]), not a string"},
        {"an opening of a number", with_head("[hours]\nworking = [9]\n"),
         "t.toml:5: 'working' must be an opening such as \"09:00-17:00\", not an integer"},
        {"openings on a weekend day", with_head("[hours]\nworking = [\"09:00-17:00\"]\nsaturday = [\"09:00-12:00\"]\n"),
         "t.toml:6: 'saturday' opens on Saturday, a weekend day of the calendar: openings count on working days "
         "alone (take it out of 'weekend' to open on it)"},
        {"a weekday twice", with_head("[hours]\nmon = [\"09:00-17:00\"]\nmonday = [\"09:00-12:00\"]\n"),
         "t.toml:6: two keys of [hours] give Monday's openings"},
        {"no working day opens", with_head("[hours]\nsunday = []\nmonday = []\n"),
         "t.toml:4: [hours] opens on no working day: give 'working' or a working day's openings, such as working "
         "= [\"09:00-17:00\"]"},
        {"a short day without hours", with_head("[[holiday]]\nname = \"x\"\nmonth = 12\nday = 24\nhours = []\n"),
         "t.toml:4: a holiday with 'hours' gives a day other openings, but the calendar has no opening hours: "
         "give them in [hours], such as working = [\"09:00-17:00\"]"},
        {"a short day of a bad opening",
         with_head(hours + "[[holiday]]\nname = \"x\"\nmonth = 12\nday = 24\nhours = [\"9-13\"]\n"),
         "t.toml:10: '9-13' in 'hours' is no opening: '9' is no time of day: write HH:MM, such as 09:00"},
        {"an extra day off with hours",
         with_head(hours + "[[holiday]]\nname = \"x\"\ndate = 2027-01-04\nextra = true\nhours = []\n"),
         "t.toml:10: the holiday 'x' is an extra day off: a day off has no 'hours' (a holiday with 'hours' gives a "
         "working day other openings)"},
        {"a short day of a part",
         with_head(hours + "[[part]]\nname = \"a\"\nweekend = [\"Sat\", \"Sun\"]\n[[holiday]]\nname = \"x\"\n"
                           "month = 12\nday = 24\npart = \"a\"\nhours = []\n"),
         "t.toml:13: the holiday 'x' gives a day other openings: a short day belongs to the whole calendar, not to "
         "a part (leave out 'part')"},
    };
    expect_refused(faults);
}

// The manual page's examples of opening hours load; the help desk's is the
// file of examples/ (its comments aside) and means what the page says.
TEST(CalendarFileHours, ManualExamplesLoad) {
    std::ifstream in(MANUAL_PAGE);
    ASSERT_TRUE(in) << MANUAL_PAGE;
    std::string line;
    std::vector<std::string> examples;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == ".EX") {
            inside = true;
            examples.emplace_back();
            continue;
        }
        if (line == ".EE") inside = false;
        if (!inside) continue;
        for (std::size_t at; (at = line.find("\\(aq")) != std::string::npos;) line.replace(at, 4, "'");
        for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
        examples.back() += line + "\n";
    }
    std::string desk, market;
    for (const std::string& e : examples) {
        if (e.rfind("name = \"helpdesk\"", 0) == 0) desk = e;
        if (e.rfind("name = \"market\"", 0) == 0) market = e;
    }
    ASSERT_FALSE(desk.empty());
    ASSERT_FALSE(market.empty());
    std::ifstream file(EXAMPLES_DIR "/calendars/helpdesk.toml");
    std::string file_text;
    while (std::getline(file, line))
        if (line.rfind("#", 0) != 0) file_text += line + "\n";
    EXPECT_EQ(file_text, desk);
    const BaseFinder builtin = [](const std::string& name, const std::string&, CalendarRules& out, std::string& error) {
        CalendarId id;
        if (name == "us") {  // the shipped us, as the finder gives it
            return load_calendar_file(SHIPPED_CALENDARS_DIR "/us.toml", out, error);
        }
        if (!calendar_by_name(name, id)) return false;
        out = builtin_calendar(id);
        return true;
    };
    for (const std::string* text : {&desk, &market}) {
        CalendarRules cal;
        std::string error;
        ASSERT_TRUE(parse_calendar_file(*text, "example.toml", cal, error, &builtin)) << error << "\n" << *text;
        EXPECT_TRUE(has_opening_hours(cal.hours));
    }
    CalendarRules helpdesk;
    std::string error;
    ASSERT_TRUE(parse_calendar_file(desk, "helpdesk.toml", helpdesk, error, &builtin));
    EXPECT_EQ(helpdesk.weekend, 0b0000001);
    EXPECT_EQ(helpdesk.hours.zone, "America/Chicago");
    EXPECT_EQ(weekday_openings(helpdesk.hours, 6), (DayOpenings{{9 * H, 13 * H}}));
    EXPECT_EQ(weekday_openings(helpdesk.hours, 5), (DayOpenings{{8 * H, 18 * H}}));
}

}  // namespace

// The calendar file writer: what it writes loads back to the same calendar
// (the built-in ones, the shipped us, a file with every kind of rule and
// key), its strings are TOML strings whatever they hold, and its comments
// stay comments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar_file.h"

using namespace daycount::engine;
using namespace daycount::calendars;

namespace {

// Every field of the two calendars but their origin, rule by rule.
void expect_same(const CalendarRules& got, const CalendarRules& want) {
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.description, want.description);
    EXPECT_EQ(got.weekend, want.weekend);
    EXPECT_EQ(got.first_year, want.first_year);
    EXPECT_EQ(got.last_year, want.last_year);
    ASSERT_EQ(got.rules.size(), want.rules.size());
    for (std::size_t i = 0; i < want.rules.size(); ++i) {
        const HolidayRule &a = got.rules[i], &b = want.rules[i];
        SCOPED_TRACE("rule " + std::to_string(i) + " " + std::string(b.name));
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.month, b.month);
        EXPECT_EQ(a.day, b.day);
        EXPECT_EQ(a.weekday, b.weekday);
        EXPECT_EQ(a.nth, b.nth);
        EXPECT_EQ(a.offset, b.offset);
        EXPECT_EQ(a.observe, b.observe);
        EXPECT_EQ(a.from, b.from);
        EXPECT_EQ(a.to, b.to);
        EXPECT_EQ(a.year, b.year);
        EXPECT_EQ(a.federal, b.federal);
        EXPECT_EQ(a.extra, b.extra);
    }
    EXPECT_EQ(got.removals, want.removals);
}

// `cal` written, and read back as "w.toml".
CalendarRules written_and_read(const CalendarRules& cal, const std::string& comment, std::string* text = nullptr) {
    std::string out;
    write_calendar_file(cal, comment, out);
    CalendarRules back;
    std::string error;
    EXPECT_TRUE(parse_calendar_file(out, "w.toml", back, error)) << error << "\n" << out;
    EXPECT_EQ(back.origin, "w.toml");
    if (text) *text = out;
    return back;
}

CalendarRules parsed(const std::string& text) {
    CalendarRules cal;
    std::string error;
    EXPECT_TRUE(parse_calendar_file(text, "t.toml", cal, error)) << error;
    return cal;
}

// A built-in calendar loads back with every field, but for the mark of the
// California rules that are federal holidays too: the calculators' lister
// shows it, and calendar files have no key for it.
TEST(CalendarFileWriter, BuiltInsLoadBack) {
    for (const CalendarId id : {CalendarId::FEDERAL, CalendarId::CALIFORNIA, CalendarId::NONE}) {
        CalendarRules want = builtin_calendar(id);
        SCOPED_TRACE(want.name);
        const CalendarRules back = written_and_read(want, CALENDARS[static_cast<int>(id)].notes);
        for (HolidayRule& rule : want.rules) rule.federal = false;
        expect_same(back, want);
    }
}

TEST(CalendarFileWriter, ShippedUsLoadsBack) {
    CalendarRules us;
    std::string error;
    ASSERT_TRUE(load_calendar_file(std::string(SHIPPED_CALENDARS_DIR) + "/us.toml", us, error)) << error;
    expect_same(written_and_read(us, "us"), us);
}

// Every kind of date and every key, each away from its default: offsets
// either way, each way to observe, years of a rule inside and outside the
// calendar's, a weekend of other days, and names that need quoting.
const char* const EVERY_KEY = R"(name = "Every \"key\" \\ here"
description = "Días de fiesta: €, ☃ and 𝄞"
weekend = ["fri", "Sunday", "MONDAY"]
first_year = 1900
last_year = 2100

[[holiday]]
name = "Fixed"
month = 2
day = 29
observe = "previous"
offset = -180
from = 1950
to = 2000

[[holiday]]
name = "Last Thursday"
month = 11
weekday = "Thursday"
nth = -1
offset = 180
observe = "next"

[[holiday]]
name = "Fifth Saturday"
month = 3
weekday = "Sat"
nth = 5
observe = "nearest"
from = 1583
to = 9999

[[holiday]]
name = "Good Friday"
easter = -2

[[holiday]]
name = "Easter Monday"
easter = 1
observe = "nearest"
to = 1950

[[holiday]]
name = "Once"
date = 2025-01-09
offset = 3
observe = "next"
)";

TEST(CalendarFileWriter, EveryKindOfRuleAndKeyLoadsBack) {
    const CalendarRules want = parsed(EVERY_KEY);
    ASSERT_EQ(want.rules.size(), 6u);
    std::string text;
    expect_same(written_and_read(want, "", &text), want);
    // The defaults are left out: a rule's years when they are the calendar's.
    EXPECT_EQ(text.find("from = 1900"), std::string::npos) << text;
    EXPECT_EQ(text.find("to = 2100"), std::string::npos) << text;
    EXPECT_NE(text.find("from = 1583\nto = 9999\n"), std::string::npos) << text;

    const CalendarRules bare = parsed("name = \"b\"\ndescription = \"no days off\"\nweekend = []\n");
    std::string bare_text;
    expect_same(written_and_read(bare, "", &bare_text), bare);
    EXPECT_EQ(bare_text,
              "name = \"b\"\ndescription = \"no days off\"\nweekend = []\nfirst_year = 1583\nlast_year = 9999\n");
}

// An extra day off laid over a calendar (daycalc --holidays) is written
// with its mark, after the calendar's own rules; under another weekend, a
// removal that takes nothing out any more is left out (the loader would
// refuse it) and the calendar still counts the same days.
TEST(CalendarFileWriter, ExtraDaysAndRemovalsLoadBack) {
    CalendarRules cal = parsed(R"(name = "t"
description = "a moved Christmas"
weekend = ["sat", "sun"]
[[holiday]]
name = "Christmas Day"
month = 12
day = 25
observe = "next"
[[remove]]
date = 2021-12-27
)");
    calendar_add_extra_day(cal, days_from_civil(2021, 12, 27), "Shutdown");
    std::string text;
    expect_same(written_and_read(cal, "", &text), cal);
    EXPECT_NE(text.find("\n[[holiday]]\nname = \"Shutdown\"\ndate = 2021-12-27\nextra = true\n\n[[remove]]\n"),
              std::string::npos)
        << text;

    cal.weekend = 0b1100000;  // Friday and Saturday: Christmas 2021 on its Saturday's next day, Sunday
    CalendarRules want = cal;
    want.removals.clear();
    expect_same(written_and_read(cal, "", &text), want);
    EXPECT_EQ(text.find("[[remove]]"), std::string::npos) << text;
}

// A file that extends another may narrow its years: the base's single days
// outside them give none and are left out (the loader refuses their dates),
// and so are its removals there.
TEST(CalendarFileWriter, DaysOutsideNarrowedYearsAreLeftOut) {
    CalendarRules cal = parsed(R"(name = "t"
description = "one-off days"
weekend = ["sat", "sun"]
[[holiday]]
name = "Early"
date = 1999-12-31
offset = 1
[[holiday]]
name = "Kept"
date = 2000-03-01
[[holiday]]
name = "Yearly"
month = 6
day = 1
[[remove]]
date = 1999-06-01
)");
    cal.first_year = 2000;  // as a file extending this one with first_year = 2000 has it
    CalendarRules want = cal;
    want.rules.erase(want.rules.begin());
    want.names.erase(want.names.begin());
    want.removals.clear();
    std::string text;
    expect_same(written_and_read(cal, "", &text), want);
    for (int year : {2000, 2001}) {
        std::vector<ObservedHoliday> a, b;
        observed_holidays(cal, year, a);
        observed_holidays(want, year, b);
        ASSERT_EQ(a.size(), b.size()) << year;
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].day, b[i].day) << year;
    }
}

// The text of a small calendar, key by key.
TEST(CalendarFileWriter, WritesTheKeysInTheFormatsOrder) {
    const CalendarRules cal = parsed(
        "name = \"o\"\ndescription = \"d\"\nweekend = [\"Sun\", \"Sat\"]\nlast_year = 2030\n"
        "[[holiday]]\nobserve = \"NEAREST\"\nday = 4\nmonth = 7\nname = \"Fourth\"\n"
        "[[holiday]]\nname = \"Once\"\ndate = 2026-12-24\n");
    std::string text;
    write_calendar_file(cal, "two lines\n\nof comment", text);
    EXPECT_EQ(text,
              "# two lines\n#\n# of comment\n\n"
              "name = \"o\"\ndescription = \"d\"\nweekend = [\"Saturday\", \"Sunday\"]\n"
              "first_year = 1583\nlast_year = 2030\n"
              "\n[[holiday]]\nname = \"Fourth\"\nmonth = 7\nday = 4\nobserve = \"nearest\"\n"
              "\n[[holiday]]\nname = \"Once\"\ndate = 2026-12-24\n");
}

// Strings hold whatever a calendar built in code holds: quotes and
// backslashes come back, and control characters are escaped so that the
// TOML reads (the loader then refuses them, on the line of their key, as
// it refuses them in any file).
TEST(CalendarFileWriter, StringsAreTomlStrings) {
    CalendarRules cal;
    cal.name = "\"\\\"\\u0041";
    cal.description = "plain";
    std::string text;
    EXPECT_EQ(written_and_read(cal, "", &text).name, cal.name) << text;

    for (const char* control : {"\t", "\n", "\r", "\b", "\f", "\x01", "\x1f", "\x7f"}) {
        cal.description = std::string("a") + control + "b";
        text.clear();
        write_calendar_file(cal, "", text);
        CalendarRules back;
        std::string error;
        EXPECT_FALSE(parse_calendar_file(text, "w.toml", back, error));
        EXPECT_EQ(error, "w.toml:2: 'description' holds a control character") << text;
    }
}

// Whatever the comment holds, every line of it stays a comment and the file loads.
TEST(CalendarFileWriter, CommentsStayComments) {
    CalendarRules cal;
    cal.name = "c";
    cal.description = "d";
    const std::string comments[] = {
        "a path calendars/a\nb.toml\r\nname = \"x\"",
        "control \x01\x7f\x1b[0m and tab\t",
        "bytes that are no UTF-8: \xff \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x82",
        "UTF-8 kept: \xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e",
        "\n\nends in a line end\n",
    };
    for (const std::string& comment : comments) {
        std::string text;
        const CalendarRules back = written_and_read(cal, comment, &text);
        EXPECT_EQ(back.name, "c") << text;
        const std::size_t body = text.find("name = \"c\"");
        ASSERT_NE(body, std::string::npos) << text;
        for (std::size_t at = 0; at < body; at = text.find('\n', at) + 1)
            EXPECT_TRUE(text[at] == '#' || (text[at] == '\n' && at + 1 == body)) << text;
    }
    std::string text;
    write_calendar_file(cal, "UTF-8 kept: \xc3\xa9 \xe2\x82\xac; \xff not", text);
    EXPECT_EQ(text.substr(0, text.find('\n')), "# UTF-8 kept: \xc3\xa9 \xe2\x82\xac; ? not");
}

}  // namespace

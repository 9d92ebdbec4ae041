// The calendar file loader: what each key gives, the defaults, the weekend
// forms, and a message naming the line for every kind of fault.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "calendar_file.h"
#include "message_text.h"
#include "test_files.h"

using namespace daycount::engine;
using namespace daycount::calendars;

namespace {

constexpr const char* HEAD = "name = \"t\"\ndescription = \"a test\"\nweekend = [\"Sat\", \"Sun\"]\n";

struct Loaded {
    bool ok;
    std::string error;
    CalendarRules cal;
};

Loaded parse(const std::string& text) {
    Loaded r;
    r.ok = parse_calendar_file(text, "t.toml", r.cal, r.error);
    return r;
}

Days day(int y, int m, int d) { return days_from_civil(y, m, d); }

std::vector<Days> observed(const CalendarRules& cal, int year) {
    std::vector<ObservedHoliday> list;
    observed_holidays(cal, year, list);
    std::vector<Days> days;
    for (const ObservedHoliday& h : list) days.push_back(h.day);
    return days;
}

// ------------------------------------------------------------ keys

// A file with every key: each one lands in its field of the rule row.
TEST(CalendarFileKeys, EveryKeyGivesItsField) {
    Loaded r = parse(R"(# every key
name = "Every key"
description = "All of them"
weekend = ["Friday", "Saturday"]
first_year = 1900
last_year = 2100

[[holiday]]
name = "Fixed"
month = 3
day = 8
observe = "Previous"
offset = -2
from = 1950
to = 2000

[[holiday]]
name = "Nth"
month = 11
weekday = "thu"
nth = -1
offset = 1
observe = "next"

[[holiday]]
name = "Easter Monday"
easter = 1
observe = "nearest"

[[holiday]]
name = "Once"
date = 2025-01-09
)");
    ASSERT_TRUE(r.ok) << r.error;
    const CalendarRules& cal = r.cal;
    EXPECT_EQ(cal.name, "Every key");
    EXPECT_EQ(cal.description, "All of them");
    EXPECT_EQ(cal.origin, "t.toml");
    EXPECT_EQ(cal.weekend, 0b1100000);  // Friday and Saturday
    EXPECT_EQ(cal.first_year, 1900);
    EXPECT_EQ(cal.last_year, 2100);
    ASSERT_EQ(cal.rules.size(), 4u);

    const HolidayRule& fixed = cal.rules[0];
    EXPECT_EQ(fixed.name, "Fixed");
    EXPECT_EQ(fixed.kind, RuleKind::FIXED_DATE);
    EXPECT_EQ(fixed.month, 3);
    EXPECT_EQ(fixed.day, 8);
    EXPECT_EQ(fixed.observe, Observe::PREVIOUS);
    EXPECT_EQ(fixed.offset, -2);
    EXPECT_EQ(fixed.from, 1950);
    EXPECT_EQ(fixed.to, 2000);

    const HolidayRule& nth = cal.rules[1];
    EXPECT_EQ(nth.kind, RuleKind::NTH_WEEKDAY);
    EXPECT_EQ(nth.month, 11);
    EXPECT_EQ(nth.weekday, 4);
    EXPECT_EQ(nth.nth, -1);
    EXPECT_EQ(nth.offset, 1);
    EXPECT_EQ(nth.observe, Observe::NEXT);
    EXPECT_EQ(nth.from, 1900);  // the calendar's years by default
    EXPECT_EQ(nth.to, 2100);

    const HolidayRule& easter = cal.rules[2];
    EXPECT_EQ(easter.kind, RuleKind::EASTER);
    EXPECT_EQ(easter.offset, 1);
    EXPECT_EQ(easter.observe, Observe::NEAREST);

    const HolidayRule& once = cal.rules[3];
    EXPECT_EQ(once.kind, RuleKind::ONE_DAY);
    EXPECT_EQ(once.year, 2025);
    EXPECT_EQ(once.month, 1);
    EXPECT_EQ(once.day, 9);
    EXPECT_EQ(once.from, 2025);
    EXPECT_EQ(once.to, 2025);
    EXPECT_EQ(once.observe, Observe::NONE);

    // The names live in the calendar itself, and survive a move of it.
    CalendarRules moved = std::move(r.cal);
    EXPECT_EQ(moved.rules[2].name, "Easter Monday");
    EXPECT_EQ(moved.rules[3].name, "Once");
}

// Names are UTF-8 text: letters with accents, after a line-ending backslash too.
TEST(CalendarFileKeys, NamesInUtf8) {
    const Loaded r = parse(
        "name = \"\"\"\\\n  \u00c1ngel\"\"\"\ndescription = \"Fiestas\"\nweekend = []\n"
        "[[holiday]]\nname = \"D\u00eda de la Raza\"\nmonth = 10\nday = 12\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.cal.name, "\u00c1ngel");
    EXPECT_EQ(r.cal.rules.at(0).name, "D\u00eda de la Raza");
}

// Only the name, the description and the weekend are needed.
TEST(CalendarFileKeys, Defaults) {
    const Loaded r = parse(std::string(HEAD) + "[[holiday]]\nname = \"X\"\nmonth = 1\nday = 1\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.cal.first_year, 1583);
    EXPECT_EQ(r.cal.last_year, 9999);
    ASSERT_EQ(r.cal.rules.size(), 1u);
    const HolidayRule& rule = r.cal.rules[0];
    EXPECT_EQ(rule.observe, Observe::NONE);
    EXPECT_EQ(rule.offset, 0);
    EXPECT_EQ(rule.from, 1583);
    EXPECT_EQ(rule.to, 9999);

    const Loaded bare = parse(HEAD);
    ASSERT_TRUE(bare.ok) << bare.error;
    EXPECT_TRUE(bare.cal.rules.empty());
}

TEST(CalendarFileKeys, WeekendForms) {
    const struct {
        const char* list;
        WeekdayMask mask;
    } cases[] = {
        {R"([])", 0},
        {R"(["Sunday"])", 0b0000001},
        {R"(["sat", "SUN"])", 0b1000001},
        {R"(["FRIDAY", "Saturday"])", 0b1100000},
        {R"(["Mon", "monday", "Mon"])", 0b0000010},  // the same day twice is that day
        {R"(["tue", "wed", "thu", "fri", "sat", "sun"])", 0b1111101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const Loaded r = parse(std::string("name = \"t\"\ndescription = \"d\"\nweekend = ") + c.list + "\n");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.cal.weekend, c.mask);
    }
}

TEST(CalendarFileKeys, WeekdayNames) {
    EXPECT_EQ(weekday_by_name("Sunday"), 0);
    EXPECT_EQ(weekday_by_name("sun"), 0);
    EXPECT_EQ(weekday_by_name("WEDNESDAY"), 3);
    EXPECT_EQ(weekday_by_name("Wed"), 3);
    EXPECT_EQ(weekday_by_name("saturday"), 6);
    for (const char* bad : {"", "S", "Su", "Sund", "Tues", "Thurs", "Sundays", "Moonday"})
        EXPECT_EQ(weekday_by_name(bad), -1) << bad;
}

// ------------------------------------------------------------ what the rules give

// February 29 is a holiday in leap years and gives none in common years.
TEST(CalendarFileRules, February29OnlyInLeapYears) {
    const Loaded r = parse(std::string(HEAD) + "[[holiday]]\nname = \"Leap\"\nmonth = 2\nday = 29\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(observed(r.cal, 2024), std::vector<Days>{day(2024, 2, 29)});
    EXPECT_EQ(observed(r.cal, 2000), std::vector<Days>{day(2000, 2, 29)});
    EXPECT_TRUE(observed(r.cal, 2023).empty());
    EXPECT_TRUE(observed(r.cal, 1900).empty());  // no leap year: a century not divisible by 400
}

// Observance moves a holiday across the end of a year; a 5th weekday may be
// missing; offsets and Easter.
TEST(CalendarFileRules, ObservanceOffsetsAndEaster) {
    const Loaded r = parse(std::string(HEAD) + R"(
[[holiday]]
name = "New Year"
month = 1
day = 1
observe = "nearest"

[[holiday]]
name = "Fifth Monday of June"
month = 6
weekday = "Monday"
nth = 5

[[holiday]]
name = "Day after Thanksgiving"
month = 11
weekday = "Thursday"
nth = 4
offset = 1

[[holiday]]
name = "Good Friday"
easter = -2
)");
    ASSERT_TRUE(r.ok) << r.error;
    // 2022-01-01 is a Saturday: observed on Friday 2021-12-31, in 2021's list.
    // 2021: June has no 5th Monday; Easter is April 4; Thanksgiving November 25.
    EXPECT_EQ(observed(r.cal, 2021),
              (std::vector<Days>{day(2021, 1, 1), day(2021, 4, 2), day(2021, 11, 26), day(2021, 12, 31)}));
    // 2020: June 29 is its 5th Monday; Easter April 12; Thanksgiving November 26.
    EXPECT_EQ(observed(r.cal, 2020),
              (std::vector<Days>{day(2020, 1, 1), day(2020, 4, 10), day(2020, 6, 29), day(2020, 11, 27)}));
    // 2022 lost its New Year to 2021; 2023-01-01 is a Sunday, observed on January 2.
    EXPECT_EQ(observed(r.cal, 2022), (std::vector<Days>{day(2022, 4, 15), day(2022, 11, 25)}));
    EXPECT_EQ(observed(r.cal, 2023).front(), day(2023, 1, 2));
}

// ------------------------------------------------------------ faults

struct Fault {
    const char* what;
    std::string text;
    std::string message;
};

std::string with_head(const std::string& rest) { return std::string(HEAD) + rest; }

// A holiday table after the head (lines 1-3), so its keys are on lines 5 on.
std::string holiday(const std::string& keys) { return with_head("\n[[holiday]]\n" + keys); }

// Each text refused with its message, the calendar given left as it was.
void expect_refused(std::span<const Fault> faults) {
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        CalendarRules out;
        out.name = "untouched";
        std::string error;
        EXPECT_FALSE(parse_calendar_file(f.text, "t.toml", out, error));
        EXPECT_EQ(error, f.message);
        EXPECT_EQ(out.name, "untouched");
    }
}

TEST(CalendarFileFaults, EachFaultNamesItsLine) {
    const std::string long_name(CALENDAR_NAME_MAX + 1, 'x');
    const Fault faults[] = {
        // TOML itself, as toml++ reports it.
        {"syntax", "name = \"t\"\ndescription = \n",
         "t.toml:2: Error while parsing key-value pair: expected value, saw '\\n'"},
        {"same key twice", "name = \"t\"\nname = \"u\"\n",
         "t.toml:2: Error while parsing key-value pair: cannot redefine existing string 'name'"},
        {"invalid date", holiday("name = \"x\"\ndate = 2025-02-30\n"),
         "t.toml:7: Error while parsing date: expected day between 1 and 28 (inclusive), saw 30"},
        // A letter with an accent outside a string (toml++ 3.3.0 would have
        // reached undefined behaviour here, asking whether it is white space).
        {"accented letter in a key", with_head("ke\u011a = 1\n"),
         "t.toml:4: Error while parsing key-value pair: expected '=', saw '\u011a'"},
        // The head.
        {"unknown key", with_head("colour = \"red\"\n"),
         "t.toml:4: unknown key 'colour' (keys: name, description, extends, weekend, first_year, last_year, zone, "
         "hours, part, holiday, remove)"},
        {"no name", "description = \"d\"\nweekend = []\n", "t.toml:1: no 'name' of the calendar"},
        {"no description", "name = \"t\"\nweekend = []\n", "t.toml:1: no 'description' of the calendar"},
        {"no weekend", "name = \"t\"\ndescription = \"d\"\n",
         "t.toml:1: no 'weekend' days of the calendar (weekend = [] for none)"},
        {"name of the wrong type", "name = 5\ndescription = \"d\"\nweekend = []\n",
         "t.toml:1: 'name' must be a string, not an integer"},
        {"empty name", "name = \"\"\ndescription = \"d\"\nweekend = []\n", "t.toml:1: 'name' is empty"},
        {"long name", "name = \"" + long_name + "\"\ndescription = \"d\"\nweekend = []\n",
         "t.toml:1: 'name' is longer than 60 bytes"},
        {"control character", "name = \"t\"\ndescription = \"two\\nlines\"\nweekend = []\n",
         "t.toml:2: 'description' holds a control character"},
        {"weekend not a list", "name = \"t\"\ndescription = \"d\"\nweekend = \"Sunday\"\n",
         "t.toml:3: 'weekend' must be an array of weekday names, not a string"},
        {"weekend misspelt", "name = \"t\"\ndescription = \"d\"\nweekend = [\"Sat\",\n  \"Sonday\"]\n",
         "t.toml:4: 'Sonday' is not a weekday (Sunday to Saturday, or Sun to Sat)"},
        {"weekend number", "name = \"t\"\ndescription = \"d\"\nweekend = [6]\n",
         "t.toml:3: 'weekend' must be a weekday's name, not an integer"},
        {"all seven",
         "name = \"t\"\ndescription = \"d\"\nweekend = [\"mon\", \"tue\", \"wed\", \"thu\", \"fri\", \"sat\", "
         "\"sun\"]\n",
         "t.toml:3: all seven days of the week are weekend days"},
        {"first year too early", with_head("first_year = 1582\n"),
         "t.toml:4: first_year 1582 is outside the years 1583 to 9999"},
        {"last year too late", with_head("last_year = 10000\n"),
         "t.toml:4: last_year 10000 is outside the years 1583 to 9999"},
        {"year of the wrong type", with_head("first_year = \"1971\"\n"),
         "t.toml:4: 'first_year' must be an integer, not a string"},
        {"years reversed", with_head("first_year = 2000\nlast_year = 1999\n"),
         "t.toml:4: first_year 2000 is after last_year 1999"},
        {"holiday as a table", with_head("[holiday]\nname = \"x\"\n"),
         "t.toml:4: 'holiday' must be an array of tables ([[holiday]]), not a table"},
        {"holiday as numbers", with_head("holiday = [1]\n"),
         "t.toml:4: 'holiday' must be a table ([[holiday]]), not an integer"},
        // A holiday.
        {"unknown holiday key", holiday("name = \"x\"\nmonth = 1\ndya = 1\n"),
         "t.toml:8: unknown key 'dya' in a holiday (keys: name, month, day, weekday, nth, easter, date, days, "
         "offset, observe, from, to, extra, part, hours)"},
        {"holiday without a name", holiday("month = 1\nday = 1\n"), "t.toml:5: a holiday without a 'name'"},
        {"holiday name too long", holiday("name = \"" + long_name + "\"\nmonth = 1\nday = 1\n"),
         "t.toml:6: 'name' is longer than 60 bytes"},
        {"no date", holiday("name = \"x\"\nobserve = \"next\"\n"),
         "t.toml:5: the holiday 'x' has no date: give month and day, month, weekday and nth, easter, or date"},
        {"month alone", holiday("name = \"x\"\nmonth = 3\n"),
         "t.toml:7: the holiday 'x' has no date: give month and day, month, weekday and nth, easter, or date"},
        {"two kinds of date", holiday("name = \"x\"\nmonth = 1\nday = 1\neaster = 0\n"),
         "t.toml:9: the holiday 'x' has two kinds of date: 'day' and 'easter'"},
        {"day and nth", holiday("name = \"x\"\nmonth = 1\nday = 1\nnth = 2\n"),
         "t.toml:9: the holiday 'x' has two kinds of date: 'day' and 'nth'"},
        {"date and weekday", holiday("name = \"x\"\nweekday = \"Mon\"\ndate = 2025-01-09\n"),
         "t.toml:8: the holiday 'x' has two kinds of date: 'weekday' and 'date'"},
        {"day without month", holiday("name = \"x\"\nday = 1\n"), "t.toml:7: the holiday 'x' has no 'month'"},
        {"weekday without nth", holiday("name = \"x\"\nmonth = 1\nweekday = \"Mon\"\n"),
         "t.toml:8: the holiday 'x' has a 'weekday' but no 'nth'"},
        {"nth without weekday", holiday("name = \"x\"\nmonth = 1\nnth = 1\n"),
         "t.toml:8: the holiday 'x' has an 'nth' but no 'weekday'"},
        {"month 13", holiday("name = \"x\"\nmonth = 13\nday = 1\n"), "t.toml:7: month 13 is not a month (1 to 12)"},
        {"month 0", holiday("name = \"x\"\nmonth = 0\nweekday = \"Mon\"\nnth = 1\n"),
         "t.toml:7: month 0 is not a month (1 to 12)"},
        {"day 0", holiday("name = \"x\"\nmonth = 1\nday = 0\n"), "t.toml:8: day 0 is not a day of a month (1 to 31)"},
        {"day 31 of April", holiday("name = \"x\"\nmonth = 4\nday = 31\n"), "t.toml:8: April has no day 31"},
        {"February 30", holiday("name = \"x\"\nmonth = 2\nday = 30\n"), "t.toml:8: February has no day 30"},
        {"day of the wrong type", holiday("name = \"x\"\nmonth = 1\nday = 1.5\n"),
         "t.toml:8: 'day' must be an integer, not a floating-point number"},
        {"huge month", holiday("name = \"x\"\nmonth = 9223372036854775807\nday = 1\n"),
         "t.toml:7: month 9223372036854775807 is not a month (1 to 12)"},
        {"weekday misspelt", holiday("name = \"x\"\nmonth = 11\nweekday = \"Thursdy\"\nnth = 4\n"),
         "t.toml:8: 'Thursdy' is not a weekday (Sunday to Saturday, or Sun to Sat)"},
        {"weekday as a number", holiday("name = \"x\"\nmonth = 11\nweekday = 4\nnth = 4\n"),
         "t.toml:8: 'weekday' must be a weekday's name, not an integer"},
        {"nth 6", holiday("name = \"x\"\nmonth = 11\nweekday = \"Thu\"\nnth = 6\n"),
         "t.toml:9: nth 6 is not 1 to 5, or -1 for the last"},
        {"nth 0", holiday("name = \"x\"\nmonth = 11\nweekday = \"Thu\"\nnth = 0\n"),
         "t.toml:9: nth 0 is not 1 to 5, or -1 for the last"},
        {"nth -2", holiday("name = \"x\"\nmonth = 11\nweekday = \"Thu\"\nnth = -2\n"),
         "t.toml:9: nth -2 is not 1 to 5, or -1 for the last"},
        {"offset too far", holiday("name = \"x\"\nmonth = 1\nday = 1\noffset = 181\n"),
         "t.toml:9: offset 181 is beyond 180 days either way"},
        {"offset too far back", holiday("name = \"x\"\nmonth = 1\nday = 1\noffset = -181\n"),
         "t.toml:9: offset -181 is beyond 180 days either way"},
        {"easter too far", holiday("name = \"x\"\neaster = 200\n"),
         "t.toml:7: easter 200 is beyond 180 days either way"},
        {"offset with easter", holiday("name = \"x\"\neaster = 1\noffset = 1\n"),
         "t.toml:8: 'offset' does not go with 'easter' in the holiday 'x' (easter gives the days from Easter)"},
        {"month with easter", holiday("name = \"x\"\nmonth = 4\neaster = 1\n"),
         "t.toml:7: 'month' does not go with 'easter' in the holiday 'x'"},
        {"from with a date", holiday("name = \"x\"\ndate = 2025-01-09\nfrom = 2025\n"),
         "t.toml:8: 'from' does not go with 'date' in the holiday 'x' (a holiday of one day)"},
        {"date of the wrong type", holiday("name = \"x\"\ndate = \"2025-01-09\"\n"),
         "t.toml:7: 'date' must be a date (like 2025-01-09), not a string"},
        {"date with a time", holiday("name = \"x\"\ndate = 2025-01-09T10:00:00\n"),
         "t.toml:7: 'date' must be a date (like 2025-01-09), not a date-time"},
        {"date too early", holiday("name = \"x\"\ndate = 1492-10-12\n"),
         "t.toml:7: date 1492-10-12 is outside the years 1583 to 9999"},
        {"date outside the calendar", with_head("first_year = 1971\n\n[[holiday]]\nname = \"x\"\ndate = 1970-12-31\n"),
         "t.toml:8: date 1970-12-31 is outside the calendar's years 1971 to 9999"},
        {"observe misspelt", holiday("name = \"x\"\nmonth = 1\nday = 1\nobserve = \"closest\"\n"),
         "t.toml:9: 'closest' is not a way to observe (none, nearest, next, previous or next-free, or a table of "
         "weekdays)"},
        {"observe of the wrong type", holiday("name = \"x\"\nmonth = 1\nday = 1\nobserve = true\n"),
         "t.toml:9: 'observe' must be a string or a table of weekdays, not a boolean"},
        {"from after to", holiday("name = \"x\"\nmonth = 1\nday = 1\nfrom = 2000\nto = 1999\n"),
         "t.toml:9: from 2000 is after to 1999"},
        {"to before the default from",
         with_head("first_year = 1971\n\n[[holiday]]\nname = \"x\"\nmonth = 1\nday = 1\nto = 1970\n"),
         "t.toml:10: from 1971 is after to 1970"},
        {"from too early", holiday("name = \"x\"\nmonth = 1\nday = 1\nfrom = 0\n"),
         "t.toml:9: from 0 is outside the years 1583 to 9999"},
        {"to too late", holiday("name = \"x\"\nmonth = 1\nday = 1\nto = 10000\n"),
         "t.toml:9: to 10000 is outside the years 1583 to 9999"},
        // The second holiday is the faulty one: its own line.
        {"second holiday",
         holiday("name = \"x\"\nmonth = 1\nday = 1\n\n[[holiday]]\nname = \"y\"\nmonth = 2\nday = 30\n"),
         "t.toml:13: February has no day 30"},
    };
    expect_refused(faults);
}

// Characters beyond ASCII that act on a terminal or on the lines of a
// listing: refused like the C0 controls, in names and descriptions; their
// neighbours are text.
TEST(CalendarFileFaults, ControlCharactersBeyondAscii) {
    const char* const refused[] = {
        "\u0085",                      // NEL: a line end to some readers
        "\u0080", "\u009b", "\u009f",  // C1 controls (U+009B: CSI)
        "\u2028", "\u2029",            // line and paragraph separators
        "\u202a", "\u202d", "\u202e",  // embeddings and overrides (U+202E shows the rest backwards)
        "\u2066", "\u2069",            // isolates
    };
    for (const char* c : refused) {
        SCOPED_TRACE(quoted_input(c));
        CalendarRules out;
        std::string error;
        EXPECT_FALSE(parse_calendar_file(holiday(std::string("name = \"Day ") + c + " x\"\nmonth = 1\nday = 1\n"),
                                         "t.toml", out, error));
        EXPECT_EQ(error, "t.toml:6: 'name' holds a control character");
        EXPECT_FALSE(parse_calendar_file(std::string("name = \"t\"\ndescription = \"") + c + "\"\nweekend = []\n",
                                         "t.toml", out, error));
        EXPECT_EQ(error, "t.toml:2: 'description' holds a control character");
    }
    for (const char* c : {"\u00a0", "\u00a1", "\u2027", "\u202f", "\u2065", "\u206a", "\u05d0", "\U0001F600"}) {
        SCOPED_TRACE(quoted_input(c));
        const Loaded r = parse(holiday(std::string("name = \"Day ") + c + "\"\nmonth = 1\nday = 1\n"));
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.cal.rules.at(0).name, std::string("Day ") + c);
    }
}

// Input that a message repeats is cut short and escaped.
TEST(CalendarFileFaults, MessagesQuoteInputShortAndEscaped) {
    const std::string long_key(70, 'k');
    const Fault faults[] = {
        {"escape sequence in a key", with_head("\"\\u001b]0;pwned\\u0007\" = 1\n"),
         "t.toml:4: unknown key '\\x1b]0;pwned\\x07' (keys: name, description, extends, weekend, first_year, "
         "last_year, zone, hours, part, holiday, remove)"},
        {"bidirectional override in a holiday key", holiday("name = \"x\"\n\"\u202eyad\" = 1\n"),
         "t.toml:7: unknown key '\\xe2\\x80\\xaeyad' in a holiday (keys: name, month, day, weekday, nth, easter, "
         "date, days, offset, observe, from, to, extra, part, hours)"},
        {"long key", with_head(long_key + " = 1\n"),
         "t.toml:4: unknown key '" + long_key.substr(0, 60) +
             "...' (keys: name, description, extends, weekend, first_year, last_year, zone, hours, part, holiday, "
             "remove)"},
        {"long weekday", "name = \"t\"\ndescription = \"d\"\nweekend = [\"" + long_key + "\"]\n",
         "t.toml:3: '" + long_key.substr(0, 60) + "...' is not a weekday (Sunday to Saturday, or Sun to Sat)"},
        {"control character in observe", holiday("name = \"x\"\nmonth = 1\nday = 1\nobserve = \"\\t\"\n"),
         "t.toml:9: '\\t' is not a way to observe (none, nearest, next, previous or next-free, or a table of "
         "weekdays)"},
        // The TOML reader's own messages quote keys too.
        {"long table redefined", with_head("[\"" + long_key + "\\u202e\"]\n[\"" + long_key + "\\u202e\"]\n"),
         "t.toml:5: Error while parsing table header: cannot redefine existing table '\"" + long_key.substr(0, 59) +
             "...'"},
    };
    expect_refused(faults);
}

// Keys of many dotted parts and values nested deep: the TOML reader would
// follow each level by recursion, as deep as the file is long.  Refused,
// with their line, at any depth.
TEST(CalendarFileFaults, DeepKeysAndValues) {
    const auto parts = [](int n) { return "a" + repeated(".a", n - 1); };
    const std::string too_many = "a key of more than 8 dotted parts (a calendar file's keys have one part)";
    const std::string too_deep =
        "Error while parsing value: exceeded maximum nested value depth of 8 (TOML_MAX_NESTED_VALUES)";
    const Fault faults[] = {
        {"a header of 500,000 parts", with_head("[" + parts(500'000) + "]\n"), "t.toml:4: " + too_many},
        {"a header of 9 parts", with_head("\n[" + parts(9) + "]\n"), "t.toml:5: " + too_many},
        {"an array of tables", with_head("[[" + parts(9) + "]]\n"), "t.toml:4: " + too_many},
        {"a key", with_head("x = 1\n" + parts(200'000) + " = 1\n"), "t.toml:5: " + too_many},
        {"quoted parts and blanks", with_head("a . \"b\" .'c'. d.e.f.g.h.i = 1\n"), "t.toml:4: " + too_many},
        {"keys of inline tables",
         with_head("x = " + std::string(100, '{') + parts(9) + " = 1" + std::string(100, '}') + "\n"),
         "t.toml:4: " + too_many},
        {"arrays", with_head("x = " + std::string(100'000, '[') + std::string(100'000, ']') + "\n"),
         "t.toml:4: " + too_deep},
        {"nine arrays", with_head("x = " + std::string(9, '[') + std::string(9, ']') + "\n"), "t.toml:4: " + too_deep},
        {"inline tables", with_head("x = {a = {a = {a = {a = {a = {a = {a = {a = {a = 1}}}}}}}}}\n"),
         "t.toml:4: " + too_deep},
    };
    expect_refused(faults);
    // Eight parts and eight levels are read (and refused as an unknown key).
    const Loaded deepest = parse(with_head("[[" + parts(8) + "]]\n" + parts(8) + " = [[[[[[[1]]]]]]]\n"));
    EXPECT_EQ(deepest.error,
              "t.toml:4: unknown key 'a' (keys: name, description, extends, weekend, first_year, last_year, zone, "
              "hours, part, holiday, remove)");
}

// The dots calendar_file_depth_fault counts: those of keys, not those in
// strings and comments, wherever their strings end.
TEST(CalendarFileFaults, DepthCountsTheDotsOfKeys) {
    const std::string nine = "b.b.b.b.b.b.b.b.b";
    const struct {
        std::string text;
        std::uint32_t line;  // of the key of nine parts, 0 for none
    } cases[] = {
        {"a.a.a.a.a.a.a.a = 1\n[a.a.a.a.a.a.a.a]\n", 0},
        {nine + " = 1\n", 1},
        {"x = \"a.a.a.a.a.a.a.a.a\"\ny = 'a.a.a.a.a.a.a.a.a'\n# a.a.a.a.a.a.a.a.a\n", 0},
        {"x = \"\"\"\na.a.a.a.a.a.a.a.a\n\"\"\"\ny = '''a.a.a.a.a.a.a.a.a'''\n", 0},
        {"x = [1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5]\ny = 2025-01-09T10:00:00.5\n", 0},
        {"x = \"say \\\"a.a.a.a.a.a.a.a.a\\\"\"\n", 0},  // escaped quotes stay inside
        // Where a string ends decides what follows it on its line.
        {"x = {a = 'a\\', " + nine + " = 1}\n", 1},            // no escapes in literal strings
        {"x = {a = \"a\\\\\", " + nine + " = 1}\n", 1},        // an escaped backslash ends no string
        {"x = {a = \"\"\"q\"\"\"\", " + nine + " = 1}\n", 1},  // """q"""" holds q"
        {"x = {a = '''q''''', " + nine + " = 1}\n", 1},
        {"x = {a = \"\", " + nine + " = 1}\n", 1},
        {"x = \"open\n" + nine + " = 1\n", 2},  // a one-line string ends with its line at the latest
        {"x = 'open\n" + nine + " = 1\n", 2},
        {"x = \"open \\\n" + nine + " = 1\n", 2},
        // Lines inside multi-line strings count.
        {"x = \"\"\"a\\\n b\nc\"\"\"\n[" + nine + "]\n", 4},
        {"x = '''\n\n'''\n# c\n\n" + nine + " = 1\n", 6},
    };
    for (const auto& c : cases) EXPECT_EQ(calendar_file_depth_fault(c.text), c.line) << c.text;
}

// Bytes that are no text at all, and an empty file.
TEST(CalendarFileFaults, NoCalendarText) {
    const std::string cases[] = {std::string(), std::string("\xff\xfe", 2), std::string("\0\0\0", 3),
                                 std::string("[[holiday]]\n[holiday]\n")};
    for (const std::string& text : cases) {
        CalendarRules out;
        std::string error;
        EXPECT_FALSE(parse_calendar_file(text, "t.toml", out, error));
        EXPECT_EQ(error.rfind("t.toml:", 0), 0u) << error;
    }
}

// ------------------------------------------------------------ files

class CalendarFileRead : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.path.empty()); }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir_.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    TempDir dir_{"calfiles"};
};

TEST_F(CalendarFileRead, ReadsAFileAndNamesItInMessages) {
    CalendarRules cal;
    std::string error;
    const std::string good = write("good.toml", HEAD);
    ASSERT_TRUE(load_calendar_file(good, cal, error)) << error;
    EXPECT_EQ(cal.origin, good);

    const std::string bad = write("bad.toml", with_head("\n[[holiday]]\nname = \"x\"\nmonth = 13\nday = 1\n"));
    EXPECT_FALSE(load_calendar_file(bad, cal, error));
    EXPECT_EQ(error, bad + ":7: month 13 is not a month (1 to 12)");
}

TEST_F(CalendarFileRead, FilesThatCannotBeRead) {
    CalendarRules cal;
    std::string error;
    EXPECT_FALSE(load_calendar_file(dir_.file("missing.toml"), cal, error));
    EXPECT_EQ(error, "cannot read " + dir_.file("missing.toml") + ": No such file or directory");

    EXPECT_FALSE(load_calendar_file(dir_.path, cal, error));
    EXPECT_EQ(error, "cannot read " + dir_.path + ": Is a directory");

    // A calendar just at the size limit still loads (comments fill it up);
    // one byte more is refused before it is parsed.
    std::string text = HEAD;
    text += std::string(CALENDAR_FILE_MAX - text.size() - 1, '#');
    text += '\n';
    ASSERT_EQ(text.size(), CALENDAR_FILE_MAX);
    const std::string full = write("full.toml", text);
    EXPECT_TRUE(load_calendar_file(full, cal, error)) << error;
    const std::string over = write("over.toml", text + "\n");
    EXPECT_FALSE(load_calendar_file(over, cal, error));
    EXPECT_EQ(error, "cannot read " + over + ": longer than 1048576 bytes, which no calendar file is");

    // Only regular files are read: a device is refused without being opened
    // (/dev/zero would never end, /dev/null would read as an empty file), as
    // is a socket (whose open would fail with "No such device or address").
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        EXPECT_FALSE(load_calendar_file(device, cal, error));
        EXPECT_EQ(error, "cannot read " + std::string(device) + ": a character device, not a regular file");
    }
    const std::string socket_path = dir_.file("socket.toml");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << socket_path;
    EXPECT_FALSE(load_calendar_file(socket_path, cal, error));
    EXPECT_EQ(error, "cannot read " + socket_path + ": a socket, not a regular file");
    close(listener);
    // A file found behind a link is read.
    const std::string link = dir_.file("link.toml");
    ASSERT_EQ(symlink(write("good.toml", HEAD).c_str(), link.c_str()), 0);
    EXPECT_TRUE(load_calendar_file(link, cal, error)) << error;
}

}  // namespace

// ------------------------------------------------------------ the manual page

// The complete example of daycalc-calendar(5) loads and means what the page
// says of it.
TEST(CalendarFileManual, ExampleLoads) {
    std::ifstream in(MANUAL_PAGE);
    ASSERT_TRUE(in) << MANUAL_PAGE;
    std::string line, text;
    bool seen = false, inside = false;
    while (std::getline(in, line)) {
        if (line == "A complete calendar file:") seen = true;
        if (seen && line == ".EX") {
            inside = true;
            continue;
        }
        if (inside && line == ".EE") break;
        if (!inside) continue;
        // The page's escapes: \(aq a quote, \- a minus.
        for (std::size_t at; (at = line.find("\\(aq")) != std::string::npos;) line.replace(at, 4, "'");
        for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
        text += line + "\n";
    }
    ASSERT_FALSE(text.empty()) << "no example in " << MANUAL_PAGE;
    const Loaded r = parse(text);
    ASSERT_TRUE(r.ok) << r.error << "\n" << text;
    EXPECT_EQ(r.cal.name, "example");
    EXPECT_EQ(r.cal.weekend, 0b1100001);  // Friday, Saturday, Sunday
    EXPECT_EQ(r.cal.first_year, 2000);
    ASSERT_EQ(r.cal.rules.size(), 7u);
    // 2022-01-01 is a Saturday: New Year's Day observed on Monday, January 3
    // (nearest, with Friday off too); 2025: Good Friday April 18, Memorial Day
    // May 26, the day after Thanksgiving November 28, Founders' Day (a Friday)
    // on Monday, September 15.
    EXPECT_EQ(observed(r.cal, 2022).front(), day(2022, 1, 3));
    EXPECT_EQ(observed(r.cal, 2025), (std::vector<Days>{day(2025, 1, 1), day(2025, 1, 9), day(2025, 4, 18),
                                                        day(2025, 5, 26), day(2025, 9, 15), day(2025, 11, 28)}));
}

// ------------------------------------------------------------ the language of offices and markets

namespace language {

// The new keys: substitute days, a weekend-day table, a run of days, a day
// removed; each lands in the rule row or the calendar.
TEST(CalendarFileLanguage, SubstitutesTablesRunsRemovals) {
    const Loaded r = parse(with_head(R"(
[[holiday]]
name = "Christmas Day"
month = 12
day = 25
observe = "next-free"

[[holiday]]
name = "Boxing Day"
month = 12
day = 26
observe = "Next-Free"

[[holiday]]
name = "New Year's Day"
month = 1
day = 1
observe = { saturday = "none", Sun = "next", friday = "previous" }

[[holiday]]
name = "Shutdown"
month = 12
day = 24
days = 8
from = 2030

[[holiday]]
name = "Storm"
date = 2012-10-29
days = 2

[[remove]]
date = 2012-10-30

[[remove]]
date = 2021-12-27
name = "Christmas Day"
)"));
    ASSERT_TRUE(r.ok) << r.error;
    const std::vector<HolidayRule>& rules = r.cal.rules;
    ASSERT_EQ(rules.size(), 5u);
    EXPECT_EQ(rules[0].observe, Observe::NEXT_FREE);
    EXPECT_EQ(rules[1].observe, Observe::NEXT_FREE);
    EXPECT_EQ(rules[2].observe, Observe::BY_DAY);
    EXPECT_EQ(rules[2].by_weekday[wd::SATURDAY], Observe::NONE);
    EXPECT_EQ(rules[2].by_weekday[wd::SUNDAY], Observe::NEXT);
    EXPECT_EQ(rules[2].by_weekday[wd::FRIDAY], Observe::PREVIOUS);  // no weekend day here: never applies
    EXPECT_EQ(rules[3].days, 8);
    EXPECT_EQ(rules[4].days, 2);
    ASSERT_EQ(r.cal.removals.size(), 2u);
    EXPECT_EQ(r.cal.removals[0], (Removal{day(2012, 10, 30), ""}));
    EXPECT_EQ(r.cal.removals[1], (Removal{day(2021, 12, 27), "Christmas Day"}));
    // 2021: Christmas (a Saturday) would take Monday the 27th, Boxing Day
    // (Sunday) Tuesday the 28th; the 27th is taken out and not given again.
    EXPECT_EQ(observed(r.cal, 2021), (std::vector<Days>{day(2021, 1, 1), day(2021, 12, 28)}));
    EXPECT_EQ(observed(r.cal, 2012),
              (std::vector<Days>{day(2012, 1, 2), day(2012, 10, 29), day(2012, 12, 25), day(2012, 12, 26)}));
}

// A next-free holiday takes the first free day within the 366 days after
// the day it falls on, and stays there when none of them is free.
// 2022-01-01 is a Saturday; a closing from Sunday the 2nd takes every day
// of the 365 or the 366 after it.
TEST(CalendarFileLanguage, NextFreeLooks366DaysAhead) {
    const std::string founding = "[[holiday]]\nname = \"Founding\"\ndate = 2022-01-01\nobserve = \"next-free\"\n";
    const struct {
        int closed;     // days from 2022-01-02
        Days observed;  // where Founding is observed
    } cases[] = {{365, day(2023, 1, 2)}, {366, day(2022, 1, 1)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closed);
        const Loaded r = parse(with_head(founding + "[[holiday]]\nname = \"Closing\"\ndate = 2022-01-02\ndays = " +
                                         std::to_string(c.closed) + "\n"));
        ASSERT_TRUE(r.ok) << r.error;
        std::vector<ObservedHoliday> list;
        observed_holidays_between(r.cal, day(2022, 1, 1), day(2023, 1, 10), list);
        const auto it =
            std::find_if(list.begin(), list.end(), [](const ObservedHoliday& h) { return h.name == "Founding"; });
        ASSERT_NE(it, list.end());
        EXPECT_EQ(it->day, c.observed);
    }
}

// An extra day off (`extra = true`, as a calendar with daycalc's --holidays
// days is written): no removal takes it out and no substitute makes way
// for it.  2027: Christmas (a Saturday) on Monday the 27th, taken out here;
// Boxing Day (a Sunday) on Tuesday the 28th, beside the extra day there.
TEST(CalendarFileLanguage, ExtraDaysOffKeepTheirDays) {
    const Loaded r = parse(with_head(R"(
[[holiday]]
name = "Christmas Day"
month = 12
day = 25
observe = "next-free"

[[holiday]]
name = "Boxing Day"
month = 12
day = 26
observe = "next-free"

[[holiday]]
name = "Stocktaking"
date = 2027-12-27
extra = true

[[holiday]]
name = "Party"
date = 2027-12-28
extra = true

[[holiday]]
name = "Not extra"
date = 2027-12-30
extra = false

[[remove]]
date = 2027-12-27
)"));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.cal.rules.size(), 5u);
    EXPECT_TRUE(r.cal.rules[2].extra);
    EXPECT_TRUE(r.cal.rules[3].extra);
    EXPECT_FALSE(r.cal.rules[4].extra);
    std::vector<ObservedHoliday> list;
    observed_holidays(r.cal, 2027, list);
    std::vector<std::pair<Days, std::string>> got;
    for (const ObservedHoliday& h : list) got.emplace_back(h.day, std::string(h.name));
    EXPECT_EQ(got, (std::vector<std::pair<Days, std::string>>{{day(2027, 12, 27), "Stocktaking"},
                                                              {day(2027, 12, 28), "Boxing Day"},
                                                              {day(2027, 12, 28), "Party"},
                                                              {day(2027, 12, 30), "Not extra"}}));
}

// Every fault of the new keys names its line.
TEST(CalendarFileLanguage, EachFaultNamesItsLine) {
    const Fault faults[] = {
        {"next-free misspelt", holiday("name = \"x\"\nmonth = 1\nday = 1\nobserve = \"next free\"\n"),
         "t.toml:9: 'next free' is not a way to observe (none, nearest, next, previous or next-free, or a table "
         "of weekdays)"},
        {"a table naming no weekday", holiday("name = \"x\"\nmonth = 1\nday = 1\nobserve = { caturday = \"next\" }\n"),
         "t.toml:9: 'caturday' in 'observe' is not a weekday (Sunday to Saturday, or Sun to Sat)"},
        {"nearest in a table", holiday("name = \"x\"\nmonth = 1\nday = 1\nobserve = { sat = \"nearest\" }\n"),
         "t.toml:9: 'nearest' is not a way to observe a Saturday (none, previous, next or next-free)"},
        {"a table of numbers", holiday("name = \"x\"\nmonth = 1\nday = 1\nobserve = { sat = 1 }\n"),
         "t.toml:9: 'sat' must be a way to observe (none, previous, next or next-free), not an integer"},
        {"no days", holiday("name = \"x\"\nmonth = 1\nday = 1\ndays = 0\n"), "t.toml:9: days 0 is not 1 to 366"},
        {"a year and a day", holiday("name = \"x\"\nmonth = 1\nday = 1\ndays = 367\n"),
         "t.toml:9: days 367 is not 1 to 366"},
        {"days of an nth weekday", holiday("name = \"x\"\nmonth = 1\nweekday = \"Mon\"\nnth = 1\ndays = 2\n"),
         "t.toml:10: 'days' does not go with 'weekday' in the holiday 'x' (a run of days starts on a date: month "
         "and day, or date)"},
        {"days of Easter", holiday("name = \"x\"\neaster = 1\ndays = 2\n"),
         "t.toml:8: 'days' does not go with 'easter' in the holiday 'x' (a run of days starts on a date: month "
         "and day, or date)"},
        {"a run observed", holiday("name = \"x\"\nmonth = 12\nday = 24\ndays = 3\nobserve = \"next\"\n"),
         "t.toml:10: the holiday 'x' has a run of 3 days: it is observed where it falls (observe = \"none\")"},
        {"a remove that matches nothing", with_head("[[remove]]\ndate = 2026-03-03\n"),
         "t.toml:5: no holiday is observed on 2026-03-03 to remove"},
        {"a remove of another name",
         holiday("name = \"x\"\nmonth = 3\nday = 3\n\n[[remove]]\ndate = 2026-03-03\nname = \"y\"\n"),
         "t.toml:11: no holiday 'y' is observed on 2026-03-03 to remove"},
        {"a remove without a date", with_head("[[remove]]\nname = \"x\"\n"), "t.toml:4: a remove without a 'date'"},
        {"a remove of no real day", with_head("[[remove]]\ndate = 2026-02-30\n"),
         "t.toml:5: Error while parsing date: expected day between 1 and 28 (inclusive), saw 30"},
        {"a remove outside the years", with_head("last_year = 2000\n[[remove]]\ndate = 2026-03-03\n"),
         "t.toml:6: date 2026-03-03 is outside the calendar's years 1583 to 2000"},
        {"a remove with another key", with_head("[[remove]]\ndate = 2026-03-03\nday = 3\n"),
         "t.toml:6: unknown key 'day' in a remove (keys: date, name, part)"},
        {"remove not a table", with_head("remove = 3\n"),
         "t.toml:4: 'remove' must be an array of tables ([[remove]]), not an integer"},
        {"extends no calendar", "name = \"t\"\ndescription = \"d\"\nextends = \"atlantis\"\n",
         "t.toml:3: extends 'atlantis': no calendar files are looked for here, only built-in calendars"},
        {"extends of a number", "name = \"t\"\ndescription = \"d\"\nextends = 5\n",
         "t.toml:3: 'extends' must be a calendar's name or a path, or a list of them, not an integer"},
        {"no weekend and no base", "name = \"t\"\ndescription = \"d\"\n",
         "t.toml:1: no 'weekend' days of the calendar (weekend = [] for none)"},
        {"an extra day off of a yearly date", holiday("name = \"x\"\nmonth = 1\nday = 1\nextra = true\n"),
         "t.toml:9: 'extra' does not go with 'day' in the holiday 'x' (an extra day off is one date)"},
        {"extra of a number", holiday("name = \"x\"\ndate = 2027-01-01\nextra = 1\n"),
         "t.toml:8: 'extra' must be true or false, not an integer"},
        {"an extra day off moved", holiday("name = \"x\"\ndate = 2027-01-01\noffset = 1\nextra = true\n"),
         "t.toml:9: the holiday 'x' is an extra day off: one day, where it falls (no 'offset', 'days' or "
         "'observe')"},
        {"a remove of an extra day off alone",
         holiday("name = \"x\"\ndate = 2026-03-03\nextra = true\n\n[[remove]]\ndate = 2026-03-03\n"),
         "t.toml:11: no holiday is observed on 2026-03-03 to remove"},
    };
    expect_refused(faults);
}

// A calendar on a built-in one: the base's weekend, years and rules first,
// its own after; what it gives replaces the base's.
TEST(CalendarFileLanguage, ExtendsABuiltInCalendar) {
    const Loaded r = parse(R"(name = "office"
description = "the calculators' federal days and a shutdown"
extends = "FED"
first_year = 2000
weekend = ["Fri", "Sat"]

[[holiday]]
name = "Shutdown"
month = 12
day = 27
days = 5
)");
    ASSERT_TRUE(r.ok) << r.error;
    const CalendarRules& fed = builtin_calendar(CalendarId::FEDERAL);
    EXPECT_EQ(r.cal.name, "office");
    EXPECT_EQ(r.cal.origin, "t.toml");
    EXPECT_EQ(r.cal.weekend, 0b1100000);
    EXPECT_EQ(r.cal.first_year, 2000);
    EXPECT_EQ(r.cal.last_year, fed.last_year);
    ASSERT_EQ(r.cal.rules.size(), fed.rules.size() + 1);
    for (std::size_t i = 0; i < fed.rules.size(); ++i) EXPECT_EQ(r.cal.rules[i], fed.rules[i]) << i;
    EXPECT_EQ(r.cal.rules.back().name, "Shutdown");
    EXPECT_EQ(r.cal.rules.back().from, 2000);  // its own rules default to its own years
}

}  // namespace language

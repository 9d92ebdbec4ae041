// library_test.cpp - daycount::Calendar and the readers of days_off.h: the
// answers of every call against the engine's day-by-day stepping
// reference, the messages of every fault, the ad hoc weekend and extra days,
// definitions, and many threads on one calendar.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "dates.h"
#include "daycount/daycount.h"
#include "looping_calendars.h"
#include "run_program.h"
#include "span_kernel.h"
#include "state.h"
#include "test_files.h"
#include "workdays.h"

namespace {

using namespace std::chrono;
using daycount::Calendar;
using daycount::Error;
using daycount::Land;
// The engine's stepping reference, the answers are held against.
using daycount::detail::state_of;
using daycount::engine::CalendarRules;
using daycount::engine::Days;
using daycount::workdays::add_calendar_days_by_steps;
using daycount::workdays::add_working_days_by_steps;
using daycount::workdays::check_day_by_steps;
using daycount::workdays::CountStatus;
using daycount::workdays::DayKind;
using daycount::workdays::DayResult;
using daycount::workdays::working_days_between_by_steps;

// The expected dates, counts and messages for 'us' below rest on the rules in this file, so a
// changed rule there shows up here as failures.
const std::string US = std::string(SHIPPED_CALENDARS_DIR) + "/us.toml";

sys_days day(int y, unsigned m, unsigned d) { return sys_days{year{y} / month{m} / std::chrono::day{d}}; }
// The engine's reference functions take a day as a number counted from 1970-01-01, while the
// library takes sys_days, so the comparisons go through this and from_days().
Days days_of(sys_days d) { return static_cast<Days>(d.time_since_epoch().count()); }
sys_days from_days(std::int64_t d) { return sys_days{std::chrono::days{d}}; }

// The message of the Error that `call` throws ("" when it throws none).
std::string fault(const std::function<void()>& call) {
    // Other exception types pass through and fail the test. Since no throw gives "", a call that
    // wrongly succeeds shows up as a mismatch against the expected message.
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

// ---------------------------------------------------------------- the calls, by example

TEST(LibraryCalls, AnswersOfTheManual) {
    const Calendar us = Calendar::from_file(US);
    EXPECT_EQ(us.name(), "us");
    EXPECT_EQ(us.first_year(), 1971);
    // December 23 is a Thursday. The 24th is the observed holiday and the 25th and 26th are the
    // weekend, so one working day on is Monday the 27th.
    EXPECT_EQ(us.add(day(2027, 12, 23), 1), day(2027, 12, 27));  // Christmas on Saturday, observed Friday
    EXPECT_EQ(us.add(day(2027, 12, 27), -1), day(2027, 12, 23));
    EXPECT_EQ(us.add(day(2027, 12, 25), 0), day(2027, 12, 25));  // a day off stays itself
    // One calendar day on is the 24th, a day off. AFTER moves on to the 27th, BEFORE falls back to
    // the 23rd, and ANY leaves the 24th as it is.
    EXPECT_EQ(us.add_calendar_days(day(2027, 12, 23), 1, Land::AFTER), day(2027, 12, 27));
    EXPECT_EQ(us.add_calendar_days(day(2027, 12, 23), 1, Land::BEFORE), day(2027, 12, 23));
    EXPECT_EQ(us.add_calendar_days(day(2027, 12, 23), 1, Land::ANY), day(2027, 12, 24));
    // The first date is not counted and the last one is. 2027 has 261 weekdays, and the 12
    // holidays listed below each take one, which leaves 249; January 1 is a holiday itself, so
    // leaving it out changes nothing.
    EXPECT_EQ(us.between(day(2027, 1, 1), day(2027, 12, 31)), 249);
    // February 2027 has 20 weekdays and one holiday, so 19 working days. between() leaves out
    // Monday the 1st and gives 18; between_inclusive() counts it.
    EXPECT_EQ(us.between(day(2027, 2, 1), day(2027, 2, 28)), 18);
    EXPECT_EQ(us.between_inclusive(day(2027, 2, 1), day(2027, 2, 28)), 19);
    // Reversed dates give a negative count. The 28th is a Sunday and adds nothing, so the size is
    // the same 19.
    EXPECT_EQ(us.between_inclusive(day(2027, 2, 28), day(2027, 2, 1)), -19);
    // July 4, 2027 is a Sunday, so the Monday after it is the day off.
    EXPECT_FALSE(us.is_working_day(day(2027, 7, 5)));
    EXPECT_TRUE(us.is_working_day(day(2027, 7, 6)));

    const std::vector<daycount::Holiday> h = us.holidays(2027, 2027);
    // An assertion that ends the test here, because front() and back() must not be called on an
    // empty list.
    ASSERT_EQ(h.size(), 12u);
    EXPECT_EQ(h.front(), (daycount::Holiday{day(2027, 1, 1), "New Year's Day"}));
    EXPECT_EQ(h.back(), (daycount::Holiday{day(2027, 12, 31), "New Year's Day"}));  // 2028's, from a Saturday
    // Holidays belong to the year of the day actually taken off. 2027 therefore holds two New
    // Year's Days, its own and that of 2028, and the three years add up to 33.
    EXPECT_EQ(us.holidays(2026, 2028).size(), 11u + 12u + 10u);  // 2028 lost its New Year's Day to 2027
}

// ---------------------------------------------------------------- the calls against the reference

// The calendars of the comparison: built in, a file, and one changed by
// an ad hoc weekend and extra days (a day on a weekend day among them).
std::vector<Calendar> compared_calendars() {
    const Calendar us = Calendar::from_file(US);
    // With Friday and Saturday off, only Monday, December 27 takes away a working day. December
    // 24, 2027 is a Friday and June 15, 2030 a Saturday, so both are off already and must not be
    // subtracted a second time.
    const std::vector<daycount::ExtraDay> extra = {
        {day(2027, 12, 27), "Shutdown"}, {day(2027, 12, 24), "Christmas Eve"}, {day(2030, 6, 15), "Saturday off"}};
    return {Calendar::named("fed"), Calendar::named("ca"), us,
            us.with_weekend(daycount::parse_weekend("fri,sat")).with_extra_days(extra)};
}

// Parallel lists: index i is one query, with starts[i] paired with counts[i] for adding and with
// ends[i] for counting between. All three must stay equally long, as the span calls refuse
// differing lengths.
struct Sample {
    std::vector<sys_days> starts, ends;
    std::vector<std::int64_t> counts;
};

// Starts and ends uniform over the calendar's years, counts up to 2,000
// either way (the reference steps a day at a time), and the two ends of
// the years among them.
Sample sample_for(const Calendar& cal, std::size_t size) {
    // The seed is fixed, so a failure comes back with the same dates on the next run.
    std::mt19937_64 rng(20270101);
    const std::int64_t first = sys_days{year{cal.first_year()} / 1 / 1}.time_since_epoch().count();
    const std::int64_t last = sys_days{year{cal.last_year()} / 12 / 31}.time_since_epoch().count();
    // Both bounds of each distribution are included, so the first and last day of the years can
    // also be drawn by chance.
    std::uniform_int_distribution<std::int64_t> any_day(first, last), count(-2000, 2000);
    Sample s;
    for (std::size_t i = 0; i < size; ++i) {
        // The first two queries start exactly at the two ends of the years, so a sample needs a
        // size of at least 2 to hold both.
        const std::int64_t a = i == 0 ? first : i == 1 ? last : any_day(rng);
        s.starts.push_back(from_days(a));
        // Every third end lies within 2,000 days of its start, which gives short spans in both
        // directions; the others fall anywhere. The clamp matters near the ends of the years: a
        // start on the first day with a drawn offset of -500 ends on that first day again.
        s.ends.push_back(from_days(i % 3 == 0 ? std::clamp<std::int64_t>(a + count(rng), first, last) : any_day(rng)));
        std::int64_t n = count(rng);
        // The margin is in calendar days while the count is in working days. 2,000 working days of
        // a five-day week take 2,800 calendar days before holidays, so 3,000 leaves room for those
        // too. Turning the sign points the step back into the years.
        if (a - first < 3000 && n < 0) n = -n;  // no result before the years
        if (last - a < 3000 && n > 0) n = -n;
        s.counts.push_back(n);
    }
    return s;
}

TEST(LibraryCalls, ListingsOfHolidaysAndDaysGiveDaycalcsNames) {
    const Calendar us = Calendar::named("us");
    // 2027: Independence Day (a Sunday) observed on Monday July 5; 2028's
    // New Year's Day (a Saturday) on Friday December 31, 2027.
    const std::vector<daycount::ListedHoliday> listed = us.holiday_listing(2027, 2027);
    ASSERT_EQ(listed.size(), 12u);
    EXPECT_EQ(listed[0], (daycount::ListedHoliday{day(2027, 1, 1), "New Year's Day", std::nullopt}));
    EXPECT_EQ(listed[5], (daycount::ListedHoliday{day(2027, 7, 5), "Independence Day", day(2027, 7, 4)}));
    EXPECT_EQ(listed[11], (daycount::ListedHoliday{day(2027, 12, 31), "New Year's Day", day(2028, 1, 1)}));
    const std::vector<daycount::Holiday> plain = us.holidays(2027, 2027);
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i].date, listed[i].date) << i;

    EXPECT_EQ(us.working_days(day(2027, 7, 1), day(2027, 7, 6)),
              (std::vector<sys_days>{day(2027, 7, 1), day(2027, 7, 2), day(2027, 7, 6)}));
    EXPECT_EQ(us.days_off(day(2027, 7, 1), day(2027, 7, 6)),
              (std::vector<daycount::Holiday>{
                  {day(2027, 7, 3), "weekend"}, {day(2027, 7, 4), "weekend"}, {day(2027, 7, 5), "Independence Day"}}));
    EXPECT_EQ(us.working_days(day(2027, 7, 3), day(2027, 7, 3)), std::vector<sys_days>{});
    EXPECT_EQ(fault([&] { us.days_off(day(2027, 7, 6), day(2027, 7, 1)); }), "TO '2027-07-01': before FROM 2027-07-06");
    EXPECT_EQ(fault([&] { us.working_days(day(1970, 1, 1), day(2027, 7, 1)); }),
              "FROM '1970-01-01': outside the years of calendar 'us' (1971-9999)");
    // A long span builds the whole index and gives the same days as the year-at-a-time count.
    const std::vector<sys_days> decade = us.working_days(day(2020, 1, 1), day(2029, 12, 31));
    EXPECT_EQ(static_cast<std::int64_t>(decade.size()), us.between_inclusive(day(2020, 1, 1), day(2029, 12, 31)));
}

TEST(LibraryCalls, ShippedReadsNoFileAndIgnoresTheUsersFolder) {
    const TempDir home("shipped");
    const std::string folder = home.path + "/daycount/calendars";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/us.toml")
        << "name = \"us\"\ndescription = \"mine\"\nweekend = []\nfirst_year = 2000\nlast_year = 2030\n";
    setenv("XDG_CONFIG_HOME", home.path.c_str(), 1);
    EXPECT_EQ(Calendar::named("us").description(), "mine");
    EXPECT_EQ(Calendar::shipped("US").description(), "US federal holidays as federal offices observe them, from 1971");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Calendar::shipped_names(), (std::vector<std::string>{"fed", "ca", "none", "nyse", "target", "uk", "us"}));
    for (const std::string& name : Calendar::shipped_names()) EXPECT_EQ(Calendar::shipped(name).origin(), "built in");
    EXPECT_EQ(fault([] { Calendar::shipped("mine"); }),
              "unknown calendar 'mine' (shipped: fed, ca, none, nyse, target, uk, us)");
}

TEST(LibraryCalls, FromTomlReadsNoFile) {
    const Calendar mine = Calendar::from_toml(
        "name = \"office\"\ndescription = \"us and a day\"\nextends = \"US\"\n"
        "[[holiday]]\nname = \"Office party\"\ndate = 2027-12-27\n",
        "office.toml");
    EXPECT_EQ(mine.name(), "office");
    EXPECT_EQ(mine.origin(), "office.toml");
    EXPECT_EQ(mine.add(day(2027, 12, 23), 1), day(2027, 12, 28));
    EXPECT_EQ(fault([] { Calendar::from_toml("name = \"x\"\ndescription = \"d\"\nextends = \"mine\"\n", "x.toml"); }),
              "x.toml:3: extends 'mine': unknown calendar 'mine' (a calendar given as text extends a shipped one: fed, "
              "ca, none, nyse, target, uk, us)");
    EXPECT_EQ(fault([] { Calendar::from_toml("weekend = 3\n"); }), "calendar.toml:1: no 'name' of the calendar");
}

// The bound of a year's holidays from the rules: each recurring rule's run,
// and the most one-off days of two years in a row.
TEST(LibraryCalls, HolidaysAYearAtMost) {
    EXPECT_EQ(Calendar::shipped("fed").holidays_a_year_at_most(), 11);
    EXPECT_EQ(Calendar::shipped("none").holidays_a_year_at_most(), 0);
    const std::string head = "name = \"x\"\ndescription = \"d\"\nweekend = [\"Saturday\", \"Sunday\"]\n";
    const std::string run = "[[holiday]]\nname = \"Shutdown\"\nmonth = 12\nday = 24\ndays = 8\n";
    const std::string easter = "[[holiday]]\nname = \"Easter Monday\"\neaster = 1\n";
    const auto one_off = [](const char* date, int days) {
        return "[[holiday]]\nname = \"Closed\"\ndate = " + std::string(date) + "\ndays = " + std::to_string(days) +
               "\n";
    };
    struct Case {
        std::string text;
        std::int64_t most;
    } const cases[] = {
        {head, 0},
        {head + run + easter, 9},
        {head + run + one_off("2001-03-01", 1) + one_off("2001-06-01", 2) + one_off("2010-01-01", 1), 8 + 3},
        // 2001's and 2002's one-off days, as a run from 2001 may reach 2002.
        {head + one_off("2001-12-30", 5) + one_off("2002-02-01", 4) + one_off("2004-01-01", 6), 9},
    };
    for (const Case& c : cases) EXPECT_EQ(Calendar::from_toml(c.text).holidays_a_year_at_most(), c.most) << c.text;
    // A base's rules count, and extra days off are one-off days.
    const Calendar us_plus = Calendar::from_toml("name = \"p\"\ndescription = \"d\"\nextends = \"fed\"\n" + run);
    EXPECT_EQ(us_plus.holidays_a_year_at_most(), 11 + 8);
    const std::vector<daycount::ExtraDay> extra = {{day(2027, 12, 27), "a"}, {day(2027, 12, 28), "b"}};
    EXPECT_EQ(Calendar::shipped("fed").with_extra_days(extra).holidays_a_year_at_most(), 11 + 2);
}

TEST(LibraryCalls, SpansAndSingleQueriesGiveTheReferenceAnswers) {
    for (const Calendar& cal : compared_calendars()) {
        SCOPED_TRACE(cal.name() + " weekend " + daycount::weekmask(cal.weekend()));
        const CalendarRules& engine = daycount::detail::state_of(cal).calendar;
        const Sample s = sample_for(cal, 300);
        const std::size_t n = s.starts.size();
        std::vector<sys_days> added(n), landed(n);
        std::vector<std::int64_t> counted(n), inclusive(n);
        std::unique_ptr<bool[]> working(new bool[n]);
        cal.add(s.starts, s.counts, added);
        cal.add_calendar_days(s.starts, s.counts, Land::AFTER, landed);
        cal.between(s.starts, s.ends, counted);
        cal.between_inclusive(s.starts, s.ends, inclusive);
        cal.is_working_day(s.starts, std::span<bool>(working.get(), n));
        // Single queries on a fresh calendar: the year-at-a-time answers.
        const Calendar fresh = Calendar::define(cal.definition());
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(daycount::calendars::date_text(days_of(s.starts[i])) + " n " + std::to_string(s.counts[i]) +
                         " to " + daycount::calendars::date_text(days_of(s.ends[i])));
            const Days a = days_of(s.starts[i]), b = days_of(s.ends[i]);
            const DayResult by_steps = add_working_days_by_steps(engine, a, s.counts[i]);
            ASSERT_EQ(by_steps.status, CountStatus::OK);
            EXPECT_EQ(days_of(added[i]), by_steps.day);
            EXPECT_EQ(fresh.add(s.starts[i], s.counts[i]), added[i]);
            EXPECT_EQ(days_of(landed[i]),
                      add_calendar_days_by_steps(engine, a, s.counts[i], daycount::workdays::Land::AFTER).day);
            const std::int64_t between = working_days_between_by_steps(engine, a, b).count;
            EXPECT_EQ(counted[i], between);
            EXPECT_EQ(fresh.between(s.starts[i], s.ends[i]), between);
            const bool works = check_day_by_steps(engine, a).kind == DayKind::WORKING;
            EXPECT_EQ(working[i], works);
            EXPECT_EQ(fresh.is_working_day(s.starts[i]), works);
            // Both ends counted: the exclusive count and the first day.
            const std::int64_t both = between + (b >= a ? works : -std::int64_t{works});
            EXPECT_EQ(inclusive[i], both);
            EXPECT_EQ(fresh.between_inclusive(s.starts[i], s.ends[i]), both);
        }
    }
}

// The inclusive count at the ends of the years, where the day before (or
// after) the first one counted lies outside.
TEST(LibraryCalls, InclusiveCountAtTheEndsOfTheYears) {
    const Calendar none = Calendar::named("none");  // 1583-01-01 was a Saturday, 9999-12-31 is a Friday
    struct Case {
        sys_days from, to;
        std::int64_t count;
    } cases[] = {
        {day(1583, 1, 1), day(1583, 1, 1), 0},      {day(1583, 1, 1), day(1583, 1, 3), 1},  // Saturday to Monday
        {day(1583, 1, 3), day(1583, 1, 1), -1},     {day(9999, 12, 31), day(9999, 12, 31), 1},
        {day(9999, 12, 31), day(9999, 12, 27), -5},  // Friday back to Monday
        {day(9999, 12, 27), day(9999, 12, 31), 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(none.between_inclusive(c.from, c.to), c.count);
        std::int64_t out = 0;
        none.between_inclusive(std::span(&c.from, 1), std::span(&c.to, 1), std::span(&out, 1));
        EXPECT_EQ(out, c.count);
    }
}

// Runs of days that reach two years past their rule's year: every day of
// them is a day off, a date at a time (a year at a time) and in spans
// (the whole index).
TEST(LibraryCalls, RunsThatReachTwoYearsOn) {
    const std::string head = "name = \"far\"\ndescription = \"d\"\nweekend = []\n";
    const Calendar closed = Calendar::from_toml(
        head +
        "[[holiday]]\nname = \"Closed\"\nmonth = 12\nday = 31\noffset = 1\ndays = 366\nfrom = 2025\nto = 2025\n");
    const Calendar closure =
        Calendar::from_toml(head + "[[holiday]]\nname = \"Closure\"\ndate = 2025-12-31\noffset = 180\ndays = 366\n");
    EXPECT_FALSE(closed.is_working_day(day(2027, 1, 1)));
    EXPECT_TRUE(closed.is_working_day(day(2027, 1, 2)));
    const auto listed = closed.holidays(2027, 2027);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].date, day(2027, 1, 1));
    EXPECT_EQ(closure.between_inclusive(day(2026, 6, 1), day(2027, 6, 30)), 29);
    const std::vector<sys_days> begins(100, day(2026, 6, 1)), ends(100, day(2027, 6, 30));
    std::vector<std::int64_t> counts(100);
    closure.between_inclusive(begins, ends, counts);
    EXPECT_EQ(counts, std::vector<std::int64_t>(100, 29));
    EXPECT_TRUE(daycount::detail::state_of(closure).built.load());
    EXPECT_EQ(closure.holidays(2027, 2027).size(), 180u);
}

// ---------------------------------------------------------------- faults

TEST(LibraryFaults, MessagesAreDaycalcs) {
    const Calendar us = Calendar::from_file(US);
    const std::string years = "outside the years of calendar 'us' (1971-9999)";
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"add from before", [&] { us.add(day(1970, 12, 31), 1); }, "DATE '1970-12-31': " + years},
        {"add past the end", [&] { us.add(day(9999, 12, 30), 5); }, "the result of 9999-12-30 5 lies " + years},
        {"calendar days past the start", [&] { us.add_calendar_days(day(1971, 1, 2), -2, Land::ANY); },
         "the result of 1971-01-02 -2 lies " + years},
        {"a landing past the start", [&] { us.add_calendar_days(day(1971, 1, 3), -2, Land::BEFORE); },
         "the result of 1971-01-03 -2 lies " + years},  // lands on January 1, New Year's Day
        {"between, first date", [&] { us.between(day(1583, 1, 1), day(2000, 1, 1)); }, "DATE1 '1583-01-01': " + years},
        {"between, second date", [&] { us.between_inclusive(day(2000, 1, 1), day(10000, 1, 1)); },
         "DATE2 '10000-01-01': " + years},
        {"far beyond any year", [&] { us.is_working_day(from_days(std::int64_t{1} << 40)); },
         "DATE 'day 1099511627776 from 1970-01-01': " + years},
        {"holidays before", [&] { us.holidays(1970, 1971); }, "YEAR '1970': " + years},
        {"holidays reversed", [&] { us.holidays(2028, 2027); }, "LAST_YEAR '2027': before YEAR 2028"},
        {"unknown name", [] { Calendar::named("nowhere-such"); }, "unknown calendar 'nowhere-such' (known: "},
        {"not a name", [] { Calendar::named("a b"); },
         "'a b' is no calendar name (letters, digits, '-' and '_') nor a path to a .toml file"},
        {"no file", [] { Calendar::from_file("/nonexistent/office.toml"); },
         "cannot read /nonexistent/office.toml: No such file or directory"},
        {"spans of two lengths",
         [&] {
             std::vector<sys_days> starts(3), out(3);
             std::vector<std::int64_t> n(2);
             us.add(starts, n, out);
         },
         "the spans differ in length: 2 inputs for 3 results"},
        {"an extra day outside",
         [&] {
             us.with_extra_days(std::vector<daycount::ExtraDay>{{day(1970, 6, 1), "x"}});
         },
         "extra day off '1970-06-01': " + years},
        {"a weekend of every day", [&] { us.with_weekend(daycount::Weekend{0x7f}); },
         "weekend: every day of the week would be a day off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string got = fault(c.call);
        EXPECT_EQ(got.substr(0, c.message.size()), c.message);
    }
}

// A user's folder whose files send the search round and round, read by a
// program on the library with a stack of 256 KiB: every name answered with
// the message of the file at fault, never a crash.
TEST(LibraryFaults, BasesThatLoopOrAreMissingOnASmallStack) {
    using namespace looping_calendars;
    TempDir home("library-loops");
    const std::string folder = home.file(".config/daycount/calendars");
    std::filesystem::create_directories(folder);
    write_folder(folder);
    RunOptions options;
    options.env = {{"HOME", home.path}, {"XDG_CONFIG_HOME", home.file(".config")}};
    options.stack_bytes = 256 * 1024;
    options.alarm_seconds = 60;
    for (const Case& c : cases(folder)) {
        const ProgramRun run = run_program({NAMED_PROBE, c.argument}, options);
        EXPECT_EQ(run.signal, 0) << c.argument;
        EXPECT_EQ(run.status, 2) << c.argument << ": " << run.out;
        EXPECT_EQ(run.err.rfind(c.starts, 0), 0u) << c.argument << ": " << run.err;
        EXPECT_NE(run.err.find(c.holds), std::string::npos) << c.argument << ": " << run.err;
    }
    const ProgramRun good = run_program({NAMED_PROBE, "good"}, options);
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out, "good 1971-9999\n");
}

TEST(LibraryFaults, SpanFaultNamesTheElementAndKeepsTheAnswersBefore) {
    const Calendar us = Calendar::from_file(US);
    for (std::size_t size : {std::size_t{5}, std::size_t{200}}) {  // answered as single queries, and built
        SCOPED_TRACE(size);
        // The results start out as 2000-01-01, a date none of these queries can give, so an
        // element that was not written can be told from one that was.
        std::vector<sys_days> starts(size, day(2027, 12, 23)), out(size, day(2000, 1, 1));
        std::vector<std::int64_t> n(size, 1);
        starts[3] = day(1960, 5, 1);
        try {
            us.add(starts, n, out);
            // Reached when add() returns normally; without it the checks on the Error would be
            // skipped in silence.
            ADD_FAILURE() << "no Error";
        } catch (const Error& e) {
            // message() is the bare text that a single query would give, and what() puts the index
            // in front of it.
            EXPECT_EQ(e.index(), 3u);
            EXPECT_EQ(e.message(), "DATE '1960-05-01': outside the years of calendar 'us' (1971-9999)");
            EXPECT_EQ(std::string(e.what()), "at index 3: " + e.message());
        }
        // Elements before the failing one hold their answers, and the failing one keeps what the
        // caller had there. Nothing is checked about the elements after it.
        EXPECT_EQ(out[2], day(2027, 12, 27));
        EXPECT_EQ(out[3], day(2000, 1, 1));
    }
}

// ---------------------------------------------------------------- many day numbers

using daycount::MISSING_DAY;
using daycount::SpanFault;
using daycount::Strided;

std::int64_t number(int y, unsigned m, unsigned d) { return day(y, m, d).time_since_epoch().count(); }

// The day-number forms give the span forms' answers over strided columns:
// starts every other element (stride 2), ends read backwards (stride -1),
// a count or a day broadcast (stride 0).
TEST(LibraryDayNumbers, StridedColumnsGiveTheSpanFormsAnswers) {
    for (const Calendar& cal : compared_calendars()) {
        SCOPED_TRACE(cal.name() + " weekend " + daycount::weekmask(cal.weekend()));
        const Sample s = sample_for(cal, 300);
        const std::size_t n = s.starts.size();
        std::vector<sys_days> added(n), landed(n);
        std::vector<std::int64_t> counted(n), inclusive(n);
        std::unique_ptr<bool[]> working(new bool[n]);
        cal.add(s.starts, s.counts, added);
        cal.add_calendar_days(s.starts, s.counts, Land::AFTER, landed);
        cal.between(s.starts, s.ends, counted);
        cal.between_inclusive(s.starts, s.ends, inclusive);
        cal.is_working_day(s.starts, std::span<bool>(working.get(), n));

        std::vector<std::int64_t> every_other(2 * n, number(2000, 1, 1)), backwards(n), out(n);
        for (std::size_t i = 0; i < n; ++i) {
            every_other[2 * i] = s.starts[i].time_since_epoch().count();
            backwards[n - 1 - i] = s.ends[i].time_since_epoch().count();
        }
        const Strided<const std::int64_t> starts{every_other.data(), 2}, ends{backwards.data() + n - 1, -1},
            counts{s.counts.data()};
        const auto expect_days = [&](const std::vector<sys_days>& want) {
            for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(from_days(out[i]), want[i]) << i;
        };
        EXPECT_FALSE(cal.try_add(n, starts, counts, {out.data()}));
        expect_days(added);
        EXPECT_FALSE(cal.try_add_calendar_days(n, starts, counts, Land::AFTER, {out.data()}));
        expect_days(landed);
        EXPECT_FALSE(cal.try_between(n, starts, ends, {out.data()}));
        EXPECT_EQ(out, counted);
        EXPECT_FALSE(cal.try_between_inclusive(n, starts, ends, {out.data()}));
        EXPECT_EQ(out, inclusive);
        std::unique_ptr<bool[]> flags(new bool[n]);
        EXPECT_FALSE(cal.try_is_working_day(n, starts, {flags.get()}));
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(flags[i], working[i]) << i;
        // One day for every end, one count for every start (from the third:
        // the first two are the ends of the years).
        const std::int64_t end = number(2030, 6, 28), ten = 10;
        EXPECT_FALSE(cal.try_between(n, starts, {&end, 0}, {out.data()}));
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(out[i], cal.between(s.starts[i], from_days(end))) << i;
        EXPECT_FALSE(cal.try_add(n - 2, {every_other.data() + 4, 2}, {&ten, 0}, {out.data()}));
        for (std::size_t i = 2; i < n; ++i) ASSERT_EQ(from_days(out[i - 2]), cal.add(s.starts[i], 10)) << i;
    }
}

// NaT (MISSING_DAY) passes through add and add_calendar_days; the other
// counts answer it as the fault of its element.
TEST(LibraryDayNumbers, MissingDaysPassThroughAddOnly) {
    const Calendar us = Calendar::from_file(US);
    const std::int64_t starts[] = {number(2027, 12, 23), MISSING_DAY, number(2027, 12, 24)}, one = 1;
    std::int64_t out[3] = {7, 7, 7};
    EXPECT_FALSE(us.try_add(3, {starts}, {&one, 0}, {out}));
    EXPECT_EQ(out[0], number(2027, 12, 27));
    EXPECT_EQ(out[1], MISSING_DAY);
    EXPECT_EQ(out[2], number(2027, 12, 27));
    EXPECT_FALSE(us.try_add_calendar_days(3, {starts}, {&one, 0}, Land::AFTER, {out}));
    EXPECT_EQ(out[0], number(2027, 12, 27));  // the 24th is observed Christmas
    EXPECT_EQ(out[1], MISSING_DAY);
    const std::int64_t end = number(2027, 12, 31), missing = MISSING_DAY;
    struct Case {
        const char* what;
        std::function<SpanFault(std::int64_t*)> call;
        std::size_t index;
        const char* message;
    } cases[] = {
        {"between from NaT",
         [&](std::int64_t* o) {
             return us.try_between(3, {starts}, {&end, 0}, {o});
         },
         1, "DATE1 is NaT (not a time)"},
        {"inclusive to NaT",
         [&](std::int64_t* o) {
             return us.try_between_inclusive(3, {&end, 0}, {&missing, 0}, {o});
         },
         0, "DATE2 is NaT (not a time)"},
        {"is_working_day",
         [&](std::int64_t* o) {
             bool flags[3] = {false, false, false};
             const SpanFault f = us.try_is_working_day(3, {starts}, {flags});
             o[0] = flags[0];
             return f;
         },
         1, "DATE is NaT (not a time)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::int64_t answers[3] = {-5, -5, -5};
        const SpanFault f = c.call(answers);
        ASSERT_TRUE(f);
        EXPECT_EQ(f.index, c.index);
        EXPECT_EQ(f.message, c.message);
        if (c.index == 1) {
            EXPECT_NE(answers[0], -5);
        }
        EXPECT_EQ(answers[c.index == 1 ? 1 : 0], -5);
    }
}

// A fault is answered, not thrown: the first faulty element's place and
// the message the throwing forms' Error carries; the elements before it
// answered, it and those after it left as they were.
TEST(LibraryDayNumbers, FaultsAreAnsweredNotThrown) {
    const Calendar us = Calendar::from_file(US);
    for (std::size_t size : {std::size_t{5}, std::size_t{200}}) {  // answered as single queries, and built
        SCOPED_TRACE(size);
        for (const auto& [start, n] :
             {std::pair{number(1960, 5, 1), std::int64_t{1}}, std::pair{number(9999, 12, 30), std::int64_t{5}}}) {
            std::vector<std::int64_t> starts(size, number(2027, 12, 23)), counts(size, 1), out(size, 0);
            starts[3] = start;
            counts[3] = n;
            const SpanFault f = us.try_add(size, {starts.data()}, {counts.data()}, {out.data()});
            ASSERT_TRUE(f);
            EXPECT_EQ(f.index, 3u);
            std::vector<sys_days> span_starts(size), span_out(size);
            for (std::size_t i = 0; i < size; ++i) span_starts[i] = from_days(starts[i]);
            EXPECT_EQ("at index 3: " + f.message, fault([&] { us.add(span_starts, counts, span_out); }));
            EXPECT_EQ(out[2], number(2027, 12, 27));
            EXPECT_EQ(out[3], 0);
            EXPECT_EQ(out[4], 0);
        }
    }
    const SpanFault none = us.try_add(0, {nullptr}, {nullptr}, {nullptr});
    EXPECT_FALSE(none);
    EXPECT_EQ(none.index, Error::NO_INDEX);
}

// The answers may go to the very column of an input: each element's
// inputs are read before its answer is written.
TEST(LibraryDayNumbers, AnswersMayOverwriteTheirInput) {
    const Calendar us = Calendar::from_file(US);
    std::vector<std::int64_t> days, want;
    for (std::int64_t d = number(2027, 12, 1); d <= number(2028, 1, 31); ++d) {
        days.push_back(d);
        want.push_back(us.add(from_days(d), 3).time_since_epoch().count());
    }
    const std::int64_t three = 3;
    EXPECT_FALSE(us.try_add(days.size(), {days.data()}, {&three, 0}, {days.data()}));
    EXPECT_EQ(days, want);
}

// The kernel runs a count of another kind as it runs the library's own:
// its element's fault in its own words, at its place, from the fault's
// fields, the elements before it answered (span_kernel.h).
TEST(LibraryDayNumbers, TheKernelRunsACountOfItsOwn) {
    const Calendar us = Calendar::from_file(US);
    const auto words = [](const CalendarRules& cal, const daycount::detail::ElementFault& f) {
        return std::string(f.field) + " " + std::to_string(f.day) + " x" + std::to_string(f.n) + " in " + cal.name;
    };
    std::vector<std::int64_t> seen;
    for (const std::size_t size : {std::size_t{4}, std::size_t{100}}) {  // a year at a time, and built
        seen.clear();
        const SpanFault f = daycount::detail::run_span(
            state_of(us), size,
            [&](daycount::workdays::WorkdayIndex& index, std::size_t i, daycount::detail::ElementFault& fault) {
                if (i == 2) return fault.other(words, "WEEK", 7, 3);
                seen.push_back(index.first_day);
                return true;
            });
        EXPECT_EQ(f.index, 2u);
        EXPECT_EQ(f.message, "WEEK 7 x3 in us");
        EXPECT_EQ(seen.size(), 2u);
    }
}

// The listed days are the day-by-day answers: working_days and days_off
// (made a month at a time from the years' holidays) against is_working_day
// and day_off, on calendars with substitute days, an ad hoc weekend and
// extra days, and at both ends of the years.
TEST(LibraryCalls, ListedDaysAreTheDayByDayAnswers) {
    std::vector<Calendar> calendars = compared_calendars();
    calendars.push_back(Calendar::named("uk"));
    for (const Calendar& cal : calendars) {
        SCOPED_TRACE(cal.name() + " weekend " + daycount::weekmask(cal.weekend()));
        const std::pair<sys_days, sys_days> spans[] = {
            {day(2019, 12, 20), day(2031, 1, 10)},
            {sys_days{year{cal.first_year()} / 1 / 1}, sys_days{year{cal.first_year() + 1} / 3 / 1}},
            {sys_days{year{cal.last_year()} / 11 / 30}, sys_days{year{cal.last_year()} / 12 / 31}},
        };
        for (const auto& [from, to] : spans) {
            const std::vector<sys_days> working = cal.working_days(from, to);
            const std::vector<daycount::Holiday> off = cal.days_off(from, to);
            auto w = working.begin();
            auto o = off.begin();
            for (sys_days d = from; d <= to; d += std::chrono::days{1}) {
                const std::optional<std::string> why = cal.day_off(d);
                ASSERT_EQ(why.has_value(), !cal.is_working_day(d)) << days_of(d);
                if (!why) {
                    ASSERT_TRUE(w != working.end() && *w == d) << days_of(d);
                    ++w;
                } else {
                    ASSERT_TRUE(o != off.end()) << days_of(d);
                    ASSERT_EQ(*o, (daycount::Holiday{d, *why}));
                    ++o;
                }
            }
            EXPECT_TRUE(w == working.end());
            EXPECT_TRUE(o == off.end());
        }
    }
}

// ---------------------------------------------------------------- the ad hoc weekend

TEST(LibraryWeekend, ReadsEveryForm) {
    // The two forms run in different orders. Digit p of the mask, counted from 0, stands for bit
    // (p + 1) % 7, and a 0 digit is a set bit: "fri,sat" sets bits 5 and 6, which are digits 4 and
    // 5, giving 1111001.
    struct Case {
        const char* text;
        std::uint8_t days;  // bit 0 = Sunday
        const char* weekmask;
    } cases[] = {
        {"sat,sun", 0b1000001, "1111100"},
        {"Saturday, Sunday", 0b1000001, "1111100"},
        {"fri,sat", 0b1100000, "1111001"},
        {"FRI", 0b0100000, "1111011"},
        {"sun", 0b0000001, "1111110"},
        {"mon", 0b0000010, "0111111"},
        {"none", 0, "1111111"},
        {"None", 0, "1111111"},
        {"1111100", 0b1000001, "1111100"},
        {"0111111", 0b0000010, "0111111"},  // the first digit is Monday
        {"1111110", 0b0000001, "1111110"},  // the last is Sunday
        {"1111111", 0, "1111111"},
        {"sun,sun", 0b0000001, "1111110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const daycount::Weekend w = daycount::parse_weekend(c.text);
        EXPECT_EQ(w.days, c.days);
        EXPECT_EQ(daycount::weekmask(w), c.weekmask);
        // The mask is itself an accepted form, so writing a weekend and reading it back must give
        // the same days.
        EXPECT_EQ(daycount::parse_weekend(daycount::weekmask(w)), w);
    }
}

TEST(LibraryWeekend, ReadsTheSpreadsheetCodes) {
    // WORKDAY.INTL's and NETWORKDAYS.INTL's weekend argument, after intl:
    // its seven digits have 1 for a day off, numpy's mask the other way.
    struct Case {
        const char* text;
        std::uint8_t days;  // bit 0 = Sunday
    } cases[] = {
        {"intl:1", 0b1000001},
        {"intl:2", 0b0000011},
        {"intl:3", 0b0000110},
        {"intl:4", 0b0001100},
        {"intl:5", 0b0011000},
        {"intl:6", 0b0110000},
        {"intl:7", 0b1100000},
        {"intl:11", 0b0000001},
        {"intl:12", 0b0000010},
        {"intl:13", 0b0000100},
        {"intl:14", 0b0001000},
        {"intl:15", 0b0010000},
        {"intl:16", 0b0100000},
        {"intl:17", 0b1000000},
        {"intl:0000011", 0b1000001},  // Saturday and Sunday
                                      // off
        {"intl:1000000", 0b0000010},  // the first digit is Monday
        {"intl:0000001", 0b0000001},  // the last is Sunday
        {"intl:0000000", 0},          // no weekend
        {"INTL:11", 0b0000001},
        {"Intl:0000110", 0b1100000},  // Friday and Saturday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const daycount::Weekend w = daycount::parse_weekend(c.text);
        EXPECT_EQ(w.days, c.days);
        // The same days as numpy's mask writes them, the digits turned round.
        if (std::string_view(c.text).size() == 12) {
            std::string mask(c.text + 5);
            for (char& d : mask) d = d == '1' ? '0' : '1';
            EXPECT_EQ(daycount::weekmask(w), mask);
        }
    }
}

TEST(LibraryWeekend, RefusesWithTheFieldNamed) {
    const std::string forms =
        "; a weekend is day names or their first three letters (fri,sat), none, or seven "
        "digits from Monday, 1 a working day (1111100)";
    const std::string intl =
        "after intl: come the weekend codes of WORKDAY.INTL and NETWORKDAYS.INTL, 1-7 and "
        "11-17, or seven digits from Monday, 1 a day off (0000011)";
    struct Case {
        const char* text;
        std::string message;
    } cases[] = {
        {"", "--weekend '': empty" + forms},
        {"frx", "--weekend 'frx': 'frx' is no day name" + forms},
        {"fri,", "--weekend 'fri,': an empty day name" + forms},
        {"111110", "--weekend '111110': '111110' is no day name" + forms},
        {"1111102", "--weekend '1111102': '1111102' is no day name" + forms},
        {"0000000", "--weekend '0000000': every day of the week would be a day off"},
        // Every part of the text quoted, escaped: the whole and the day name.
        {"sat,\x1b]0;pwned\a", "--weekend 'sat,\\x1b]0;pwned\\x07': '\\x1b]0;pwned\\x07' is no day name" + forms},
        {"intl:", "--weekend 'intl:': no code; " + intl},
        {"intl:0", "--weekend 'intl:0': '0' is no weekend code; " + intl},
        {"intl:8", "--weekend 'intl:8': '8' is no weekend code; " + intl},
        {"intl:10", "--weekend 'intl:10': '10' is no weekend code; " + intl},
        {"intl:18", "--weekend 'intl:18': '18' is no weekend code; " + intl},
        {"intl:01", "--weekend 'intl:01': '01' is no weekend code; " + intl},
        {"intl:111", "--weekend 'intl:111': '111' is no weekend code; " + intl},
        {"intl:000001", "--weekend 'intl:000001': '000001' is no weekend code; " + intl},
        {"intl:00000112", "--weekend 'intl:00000112': '00000112' is no weekend code; " + intl},
        {"intl: 11", "--weekend 'intl: 11': ' 11' is no weekend code; " + intl},
        {"intl:sat,sun", "--weekend 'intl:sat,sun': 'sat,sun' is no weekend code; " + intl},
        {"intl:1111111", "--weekend 'intl:1111111': every day of the week would be a day off"},
        {"intl1", "--weekend 'intl1': 'intl1' is no day name" + forms},
        {"mon,tue,wed,thu,fri,sat,sun",
         "--weekend 'mon,tue,wed,thu,fri,sat,sun': every day of the week would be a "
         "day off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fault([&] { daycount::parse_weekend(c.text, "--weekend"); }), c.message);
    }
}

TEST(LibraryWeekend, HolidaysAreObservedOffTheNewWeekend) {
    // Christmas 2027 is a Saturday: with Saturday and Sunday off it is
    // observed on Friday the 24th; with Friday and Saturday off, on the
    // nearer working day, Sunday the 26th.
    const Calendar us = Calendar::from_file(US);
    const Calendar gulf = us.with_weekend(daycount::parse_weekend("fri,sat"));
    EXPECT_EQ(gulf.weekend().days, 0b1100000);
    EXPECT_TRUE(gulf.is_working_day(day(2027, 12, 23)));  // Thursday
    EXPECT_FALSE(gulf.is_working_day(day(2027, 12, 26)));
    EXPECT_EQ(gulf.add(day(2027, 12, 23), 1), day(2027, 12, 27));
    EXPECT_EQ(gulf.holidays(2027, 2027).back(), (daycount::Holiday{day(2027, 12, 26), "Christmas Day"}));
    EXPECT_EQ(us.holidays(2027, 2027).at(10), (daycount::Holiday{day(2027, 12, 24), "Christmas Day"}));  // as it was
    const Calendar every_day = us.with_weekend(daycount::parse_weekend("none"));
    EXPECT_TRUE(every_day.is_working_day(day(2027, 12, 24)));  // Christmas stays on its Saturday
    EXPECT_FALSE(every_day.is_working_day(day(2027, 12, 25)));
    EXPECT_EQ(every_day.between(day(2027, 12, 20), day(2027, 12, 31)), 10);
}

// ---------------------------------------------------------------- extra days off

TEST(LibraryExtraDays, ReadsTheListedDays) {
    const std::string text =
        "\xEF\xBB\xBF# the office's own days\n"
        "2027-12-24 Office closed\r\n"
        "\n"
        "   \t\n"
        "2027-12-31\n"
        "2028-01-03\t  Inventory  \n"
        "2027-12-24 Office closed";  // repeated, no line end
    const std::vector<daycount::ExtraDay> days = daycount::parse_extra_days(text, "days.txt");
    const std::vector<daycount::ExtraDay> expected = {{day(2027, 12, 24), "Office closed"},
                                                      {day(2027, 12, 31), std::string(daycount::EXTRA_DAY_NAME)},
                                                      {day(2028, 1, 3), "Inventory"},
                                                      {day(2027, 12, 24), "Office closed"}};
    EXPECT_EQ(days, expected);
}

TEST(LibraryExtraDays, FaultsNameFileAndLine) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"2027-12-24\n12/24/2027\n", "days.txt:2: date '12/24/2027': not a date (YYYY-MM-DD)"},
        {"2027-12-24 x\n\n2027-02-29 Leap\n", "days.txt:3: date '2027-02-29': February 2027 has 28 days"},
        {"1500-01-01\n", "days.txt:1: date '1500-01-01': the year is outside 1583-9999"},
        {" 2027-12-24\n", "days.txt:1: date '': not a date (YYYY-MM-DD)"},
        {"2027-12-24x Name\n", "days.txt:1: date '2027-12-24x': not a date (YYYY-MM-DD)"},
        {"2027-12-24 " + std::string(61, 'n') + "\n", "days.txt:1: the name of 2027-12-24 is longer than 60 bytes"},
        {"2027-12-24 Bell\a\n", "days.txt:1: the name of 2027-12-24 holds a control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fault([&] { daycount::parse_extra_days(c.text, "days.txt"); }), c.message);
    }
    EXPECT_EQ(fault([] { daycount::read_extra_days("/nonexistent/days.txt"); }),
              "cannot read /nonexistent/days.txt: No such file or directory");
    // A file name with a control character is quoted, escaped.
    EXPECT_EQ(fault([] { daycount::read_extra_days("/nonexistent/x\x1b[2J.txt"); }),
              "cannot read '/nonexistent/x\\x1b[2J.txt': No such file or directory");
    EXPECT_EQ(fault([] { daycount::parse_extra_days("2027-13-01\n", "x\x1b[2J.txt"); }),
              "'x\\x1b[2J.txt':1: date '2027-13-01': there is no month 13");
}

TEST(LibraryExtraDays, CountAsHolidays) {
    TempDir dir("library_test");
    const std::string path = dir.file("days.txt");
    {
        std::ofstream out(path);
        out << "2027-12-27 Shutdown\n2027-12-24 Christmas Eve\n";  // the 24th already holds Christmas
    }
    const Calendar us = Calendar::from_file(US);
    const Calendar office = us.with_extra_days(daycount::read_extra_days(path));
    EXPECT_EQ(office.add(day(2027, 12, 23), 1), day(2027, 12, 28));
    EXPECT_EQ(office.between(day(2027, 12, 23), day(2027, 12, 31)),
              us.between(day(2027, 12, 23), day(2027, 12, 31)) - 1);
    const std::vector<daycount::Holiday> h = office.holidays(2027, 2027);
    ASSERT_EQ(h.size(), 14u);
    EXPECT_EQ(h[10], (daycount::Holiday{day(2027, 12, 24), "Christmas Day"}));
    EXPECT_EQ(h[11], (daycount::Holiday{day(2027, 12, 24), "Christmas Eve"}));  // after the calendar's own rule
    EXPECT_EQ(h[12], (daycount::Holiday{day(2027, 12, 27), "Shutdown"}));
}

TEST(LibraryExtraDays, NamesAreACalendarFilesNames) {
    const Calendar none = Calendar::named("none");
    const auto with_name = [&](std::string name) {
        return none.with_extra_days(std::vector<daycount::ExtraDay>{{day(2027, 12, 27), std::move(name)}});
    };
    EXPECT_EQ(with_name("").holidays(2027, 2027), (std::vector<daycount::Holiday>{{day(2027, 12, 27), "Day off"}}));
    EXPECT_EQ(fault([&] { with_name("Bell\a"); }), "the name of extra day off 2027-12-27 holds a control character");
    EXPECT_EQ(fault([&] { with_name("\xe2\x80\xae"); }),  // U+202E, right-to-left override
              "the name of extra day off 2027-12-27 holds a control character");
    EXPECT_EQ(fault([&] { with_name("caf\xe9"); }), "the name of extra day off 2027-12-27 is no UTF-8 text");
}

// ---------------------------------------------------------------- the calendar as text

// Every field of the engine's two calendars (but the origin, and the
// `federal` mark that files do not carry) and every holiday of their years.
void expect_same_calendar(const Calendar& got, const Calendar& want) {
    CalendarRules a = state_of(got).calendar, b = state_of(want).calendar;
    for (daycount::engine::HolidayRule& rule : b.rules) rule.federal = false;
    EXPECT_TRUE(daycount::engine::same_calendar(a, b)) << got.toml();
    EXPECT_EQ(got.holiday_listing(got.first_year(), got.last_year()),
              want.holiday_listing(want.first_year(), want.last_year()));
}

// Calendar::toml loads back, with no file read, to the same calendar: each
// shipped one, and uk under another weekend with extra days off that only
// their `extra` mark keeps as they were: one on the day a substitute takes
// (2027: Christmas, a Saturday, on Monday the 27th, Boxing Day, a Sunday, on
// Tuesday the 28th, as ever) and one on a day that uk takes out (2020-05-04,
// its Early May bank holiday moved to the 8th).
TEST(LibraryToml, LoadsBackToTheSameCalendar) {
    for (const std::string& name : Calendar::shipped_names()) {
        SCOPED_TRACE(name);
        const Calendar cal = Calendar::shipped(name);
        const Calendar back = Calendar::from_toml(cal.toml(), "back.toml");
        EXPECT_EQ(back.origin(), "back.toml");
        expect_same_calendar(back, cal);
        EXPECT_EQ(back.toml(), cal.toml());
    }
    const Calendar uk = Calendar::shipped("uk");
    const std::vector<daycount::ExtraDay> extra = {{day(2027, 12, 28), "Office party"},
                                                   {day(2020, 5, 4), std::string(daycount::EXTRA_DAY_NAME)},
                                                   {day(2030, 6, 14), "Summer"}};
    const Calendar office = uk.with_extra_days(extra);
    const Calendar back = Calendar::from_toml(office.toml());
    expect_same_calendar(back, office);
    EXPECT_TRUE(back.is_working_day(day(2027, 12, 29)));
    EXPECT_FALSE(back.is_working_day(day(2020, 5, 4)));
    EXPECT_EQ(back.between(day(2027, 12, 24), day(2027, 12, 31)), uk.between(day(2027, 12, 24), day(2027, 12, 31)));

    const Calendar friday = office.with_weekend(daycount::parse_weekend("fri,sat"));
    const Calendar friday_back = Calendar::from_toml(friday.toml());
    EXPECT_EQ(friday_back.weekend(), friday.weekend());
    expect_same_calendar(friday_back, friday);

    // On uk with narrower years: its single days and removals outside them
    // give none, and are left out of the text (whose loader refuses them).
    const Calendar narrow = Calendar::from_toml(
        "name = \"narrow\"\ndescription = \"uk, 2000-2030\"\nextends = \"uk\"\nfirst_year = 2000\nlast_year = 2030\n");
    const Calendar narrow_back = Calendar::from_toml(narrow.toml());
    EXPECT_EQ(narrow_back.holiday_listing(2000, 2030), narrow.holiday_listing(2000, 2030));
    EXPECT_EQ(narrow_back.first_year(), 2000);
    EXPECT_EQ(narrow_back.last_year(), 2030);
}

// A removal that takes nothing out under the calendar's new weekend (a
// Saturday Christmas observed on the next day off the weekend: the Monday
// removed with Saturday and Sunday off, the Sunday itself with Friday and
// Saturday off) is left out of the text, which the loader would refuse.
TEST(LibraryToml, LeavesOutARemovalThatTakesNothingOut) {
    const Calendar cal = Calendar::from_toml(R"(name = "t"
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
    EXPECT_TRUE(cal.is_working_day(day(2021, 12, 27)));
    const Calendar friday = cal.with_weekend(daycount::parse_weekend("fri,sat"));
    EXPECT_FALSE(friday.is_working_day(day(2021, 12, 26)));
    const std::string text = friday.toml();
    EXPECT_EQ(text.find("[[remove]]"), std::string::npos) << text;
    const Calendar back = Calendar::from_toml(text);
    EXPECT_EQ(back.holiday_listing(2020, 2022), friday.holiday_listing(2020, 2022));
    EXPECT_NE(cal.toml().find("[[remove]]\ndate = 2021-12-27\n"), std::string::npos);
}

// ---------------------------------------------------------------- definitions and finding

TEST(LibraryDefinitions, DefineGivesTheSameCalendarBack) {
    const Calendar us = Calendar::from_file(US);
    const Calendar office = us.with_weekend(daycount::parse_weekend("sun"))
                                .with_extra_days(std::vector<daycount::ExtraDay>{{day(2027, 12, 27), "Shutdown"}});
    const daycount::CalendarDefinition def = office.definition();
    EXPECT_EQ(def.source, US);
    ASSERT_TRUE(def.weekend.has_value());
    EXPECT_EQ(def.weekend->days, 0b0000001);
    ASSERT_EQ(def.extra_days.size(), 1u);
    const Calendar again = Calendar::define(def);
    EXPECT_TRUE(daycount::engine::same_calendar(state_of(again).calendar, state_of(office).calendar));
    EXPECT_EQ(again.definition(), def);
}

TEST(LibraryDefinitions, NamedFindsTheUsersFolderAndFromFileAnyName) {
    TempDir dir("library_test");
    std::filesystem::create_directories(dir.path + "/daycount/calendars");
    const std::string file = read_file(US);
    {
        std::ofstream out(dir.path + "/daycount/calendars/office.toml");
        out << file;
    }
    {
        std::ofstream out(dir.file("fed"));  // a file called like a built-in calendar
        out << file;
    }
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string before = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    const Calendar office = Calendar::named("office");
    if (saved)
        setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(office.origin(), dir.path + "/daycount/calendars/office.toml");
    EXPECT_EQ(office.add(day(2027, 12, 23), 1), day(2027, 12, 27));

    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    const Calendar from_file = Calendar::from_file("fed");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(from_file.name(), "us");  // the file's calendar, not the built-in fed
    EXPECT_EQ(from_file.definition().source, "./fed");
}

// A calendar named by its path finds what its file extends by name in the
// calendar folders, as --cal does.
TEST(LibraryDefinitions, APathsFileExtendsACalendarOfTheUsersFolder) {
    TempDir dir("library_test");
    std::filesystem::create_directories(dir.path + "/daycount/calendars");
    {
        std::ofstream out(dir.path + "/daycount/calendars/office.toml");
        out << read_file(US);
    }
    {
        std::ofstream out(dir.file("branch.toml"));
        out << "name = \"branch\"\ndescription = \"The office's days\"\nextends = \"office\"\n";
    }
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string before = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    const std::string message = fault([&] {
        const Calendar branch = Calendar::named(dir.file("branch.toml"));
        EXPECT_EQ(branch.name(), "branch");
        EXPECT_EQ(branch.add(day(2027, 12, 23), 1), day(2027, 12, 27));
    });
    if (saved)
        setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(message, "");
}

// ---------------------------------------------------------------- threads

// A single query on a fresh calendar is answered a year at a time: a
// one-shot program never pays for the whole index.
TEST(LibraryThreads, OneQueryDoesNotBuildTheIndex) {
    const Calendar fed = Calendar::named("fed");
    EXPECT_EQ(fed.add(day(2027, 12, 23), 1), day(2027, 12, 24));
    EXPECT_FALSE(state_of(fed).built.load());
    EXPECT_FALSE(daycount::workdays::workday_index_built(state_of(fed).index));
    std::vector<sys_days> starts(200, day(2027, 12, 23)), out(200);
    std::vector<std::int64_t> n(200, 1);
    fed.add(starts, n, out);
    EXPECT_TRUE(state_of(fed).built.load());
}

// Threads that share a fresh calendar, some asking single questions (the
// year-at-a-time count, which changes as it goes) and some spans (which
// build the whole index while the others ask), get the serial answers.
TEST(LibraryThreads, SharedCalendarGivesTheSerialAnswers) {
    const Calendar reference = Calendar::named("ca");
    const Sample s = sample_for(reference, 400);
    const std::size_t n = s.starts.size();
    std::vector<sys_days> expected(n);
    std::vector<std::int64_t> expected_between(n);
    // These serial answers are the expected ones. They also show that no query of the sample
    // faults, which matters because an exception that leaves a thread's function ends the program.
    reference.add(s.starts, s.counts, expected);
    reference.between(s.starts, s.ends, expected_between);

    for (int round = 0; round < 4; ++round) {
        // A new calendar for each round, because the race to build the index exists only while it
        // is not built yet.
        const Calendar shared = Calendar::named("ca");
        // Every thread writes to its own lists, sized beforehand, so the calendar is the one
        // object the threads share while it changes.
        std::vector<std::vector<sys_days>> added(8, std::vector<sys_days>(n));
        std::vector<std::vector<std::int64_t>> counted(8, std::vector<std::int64_t>(n));
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // `t` is copied because the loop goes on changing it. The rest is held by reference,
            // which works because all threads are joined before those objects go out of scope.
            threads.emplace_back([&, t] {
                // Threads 3 and 7 ask in spans, the other six one query at a time.
                if (t % 4 == 3) {
                    shared.add(s.starts, s.counts, added[t]);
                    shared.between(s.starts, s.ends, counted[t]);
                    return;
                }
                for (std::size_t i = 0; i < n; ++i) {
                    // 7 and the 400 queries share no factor, so each k comes up exactly once and
                    // every result is filled. Thread 1 goes 53, 60, 67 and so on. A sample size
                    // divisible by 7 would leave gaps.
                    const std::size_t k = (i * 7 + t * 53) % n;  // each thread in its own order
                    added[t][k] = shared.add(s.starts[k], s.counts[k]);
                    counted[t][k] = shared.between(s.starts[k], s.ends[k]);
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (int t = 0; t < 8; ++t) {
            EXPECT_EQ(added[t], expected) << "thread " << t << " round " << round;
            EXPECT_EQ(counted[t], expected_between) << "thread " << t << " round " << round;
        }
    }
}

TEST(LibraryVersion, IsTheProjects) { EXPECT_STREQ(daycount::version(), DAYCOUNT_VERSION_STRING); }

}  // namespace

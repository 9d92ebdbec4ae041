// Working time through the library (daycount::WorkingHours): the
// hand-checked table tests/hours/cases.txt on calendars made from calendar
// files, each question single and as a span; the hours a calendar is given
// and their faults; the zone's clock; spans against single queries over
// many random instants, from threads at once.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cases_file.h"
#include "daycount/daycount.h"

namespace {

using daycount::Calendar;
using daycount::Error;
using daycount::HoursOptions;
using daycount::WorkingHours;
using namespace std::chrono;

sys_days date_of(const std::string& text) {
    return sys_days{year{std::stoi(text.substr(0, 4))} / std::stoi(text.substr(5, 2)) / std::stoi(text.substr(8, 2))};
}

std::string date_text(sys_days d) {
    const year_month_day ymd{d};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int{ymd.year()}, unsigned{ymd.month()}, unsigned{ymd.day()});
    return text;
}

// The answer to a question of the table as the table writes it, by the
// single form and by the span form of one element (which must agree).
std::string answer(const WorkingHours& h, const hours_cases::Question& q) {
    const auto& w = q.words;
    try {
        if (w[0] == "list") {
            std::string out;
            for (const daycount::DayHours& d : h.schedule(date_of(w[1]), date_of(w[2]))) {
                out += (out.empty() ? "" : " ") + date_text(d.date) + ":";
                if (!d.working) out += "closed";
                if (d.working && d.openings.empty()) out += "none";
                for (std::size_t i = 0; i < d.openings.size(); ++i)
                    out += (i ? "," : "") + h.time_stamp(d.openings[i].begin) + "/" + h.time_stamp(d.openings[i].end);
            }
            return out;
        }
        const sys_seconds t = h.read_time_stamp(w[1], w[0] == "between" ? "T1" : "T");
        if (w[0] == "add") {
            const seconds d = daycount::read_duration(w[2]);
            const sys_seconds single = h.add(t, d);
            std::vector<sys_seconds> out(1);
            h.add(std::span(&t, 1), std::span(&d, 1), out);
            EXPECT_EQ(out[0], single) << "the span form, line " << q.line;
            return h.time_stamp(single);
        }
        if (w[0] == "between") {
            const sys_seconds u = h.read_time_stamp(w[2], "T2");
            const seconds single = h.between(t, u);
            std::vector<seconds> out(1);
            h.between(std::span(&t, 1), std::span(&u, 1), out);
            EXPECT_EQ(out[0], single) << "the span form, line " << q.line;
            return daycount::duration_text(single);
        }
        if (w[0] == "open") {
            const bool single = h.is_open(t);
            bool out[1] = {!single};
            h.is_open(std::span(&t, 1), out);
            EXPECT_EQ(out[0], single) << "the span form, line " << q.line;
            return single ? "open" : "closed";
        }
        if (w[0] == "next-open" || w[0] == "next-close") {
            const bool close = w[0] == "next-close";
            const sys_seconds single = close ? h.next_close(t) : h.next_open(t);
            std::vector<sys_seconds> out(1);
            close ? h.next_close(std::span(&t, 1), out) : h.next_open(std::span(&t, 1), out);
            EXPECT_EQ(out[0], single) << "the span form, line " << q.line;
            return h.time_stamp(single);
        }
    } catch (const Error& e) {
        return hours_cases::refusal(e.message());
    }
    ADD_FAILURE() << "no question " << w[0];
    return "";
}

TEST(HoursTable, EveryCaseThroughTheLibrary) {
    const hours_cases::Table table = hours_cases::read_table(CASES_FILE);
    ASSERT_GE(table.questions.size(), 40u);
    std::map<std::string, WorkingHours> calendars;
    for (const std::string& name : table.order) {
        SCOPED_TRACE(table.calendars.at(name));
        const Calendar cal = Calendar::from_toml(table.calendars.at(name), name + ".toml");
        calendars.emplace(name, WorkingHours::of(cal));
    }
    for (const hours_cases::Question& q : table.questions) {
        SCOPED_TRACE("cases.txt:" + std::to_string(q.line));
        EXPECT_EQ(answer(calendars.at(q.calendar), q), q.answer);
    }
}

// The hours and zone a calendar has or is given, and every fault of them.
TEST(HoursOfACalendar, OwnGivenAndRefused) {
    const Calendar none = Calendar::named("none");
    const WorkingHours given =
        WorkingHours::of(none, {.openings = "13:00-17:00, 09:00-12:00", .zone = "Europe/Berlin"});
    EXPECT_EQ(given.zone(), "Europe/Berlin");
    EXPECT_EQ(given.weekday_openings(1), "09:00-12:00,13:00-17:00");
    EXPECT_EQ(given.weekday_openings(0), "09:00-12:00,13:00-17:00");  // Sunday's too: it counts when it works
    EXPECT_EQ(given.time_stamp(given.add(given.read_time_stamp("2027-01-08T11:00"), 2h)), "2027-01-08T14:00+01:00");

    const Calendar nyse = Calendar::from_toml(R"(name = "x"
description = "d"
extends = "none"
zone = "America/New_York"
[hours]
working = ["09:30-16:00"]
[[holiday]]
name = "Early close"
month = 12
day = 24
hours = ["09:30-13:00"]
)");
    const WorkingHours own = WorkingHours::of(nyse);
    EXPECT_EQ(own.zone(), "America/New_York");
    EXPECT_EQ(own.between(own.read_time_stamp("2027-12-24T00:00"), own.read_time_stamp("2027-12-25T00:00")),
              3h + 30min);
    // Given hours replace the calendar's, its short days with them; its zone stays.
    const WorkingHours other = WorkingHours::of(nyse, {.openings = "08:00-18:00"});
    EXPECT_EQ(other.between(other.read_time_stamp("2027-12-24T00:00"), other.read_time_stamp("2027-12-25T00:00")), 10h);
    EXPECT_EQ(WorkingHours::of(nyse, {.zone = "America/New_York"}).zone(), "America/New_York");

    const auto refused = [](const Calendar& cal, const HoursOptions& options, const std::string& message) {
        try {
            WorkingHours::of(cal, options);
            ADD_FAILURE() << "accepted, not refused with: " << message;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), message);
        }
    };
    refused(none, {},
            "calendar 'none' has no opening hours: give them (--hours, such as 09:00-17:00) or in [hours] of "
            "its calendar file");
    refused(none, {.openings = "9-17", .zone = "UTC"},
            "--hours '9-17': '9' is no time of day: write HH:MM, such as 09:00");
    refused(none, {.openings = "09:00-17:00", .zone = "Mars/Olympus_Mons"},
            "--zone 'Mars/Olympus_Mons': unknown time zone: zone names come from the IANA time zone database (read "
            "from TZDIR, " +
                std::string(std::getenv("TZDIR")) + "), such as America/New_York, Europe/Berlin or UTC");
    refused(nyse, {.zone = "Europe/Paris"},
            "--zone 'Europe/Paris': calendar 'x' counts its hours in its own zone, America/New_York");
    refused(Calendar::from_toml("name = \"z\"\ndescription = \"d\"\nweekend = []\nzone = \"Nowhere/City\"\n[hours]\n"
                                "working = [\"09:00-17:00\"]\n",
                                "z.toml"),
            {},
            "z.toml:4: zone 'Nowhere/City': unknown time zone: zone names come from the IANA time zone database (read "
            "from TZDIR, " +
                std::string(std::getenv("TZDIR")) + "), such as America/New_York, Europe/Berlin or UTC");

    // Without the local zone to fall back on, a calendar that names no zone
    // needs one given; one that names its own counts in it as before.
    HoursOptions no_local;
    no_local.local_zone = false;
    EXPECT_EQ(WorkingHours::of(nyse, no_local).zone(), "America/New_York");
    no_local.openings = "09:00-17:00";
    no_local.zone_name = "zone";
    refused(none, no_local,
            "calendar 'none' names no zone for its hours: give one (zone, such as America/New_York) or as zone of "
            "its calendar file");
    no_local.zone = "UTC";
    EXPECT_EQ(WorkingHours::of(none, no_local).zone(), "UTC");

    // The same hours of a calendar are one state: its copies share an index.
    EXPECT_EQ(&daycount::detail::hours_state_of(WorkingHours::of(nyse)), &daycount::detail::hours_state_of(own));
}

// The faults of the questions, each naming the operand or the element.
TEST(HoursOfACalendar, FaultsNameTheOperandAndTheElement) {
    const Calendar cal = Calendar::from_toml(
        "name = \"y\"\ndescription = \"d\"\nextends = \"none\"\nfirst_year = 2020\n"
        "last_year = 2030\nzone = \"America/New_York\"\n[hours]\n"
        "working = [\"09:00-17:00\"]\n");
    const WorkingHours h = WorkingHours::of(cal);
    const auto message = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const Error& e) {
            return std::string(e.what()) + (e.index() == Error::NO_INDEX ? "" : " [" + std::to_string(e.index()) + "]");
        }
        return "no fault";
    };
    const sys_seconds inside = h.read_time_stamp("2030-12-31T16:00"), before = h.read_time_stamp("2019-12-31T12:00");
    EXPECT_EQ(message([&] { h.add(inside, 2h); }),
              "the result of 2030-12-31T16:00-05:00 + 2:00 lies outside the years of calendar 'y' (2020-2030)");
    EXPECT_EQ(message([&] { h.add(before, 2h); }),
              "T '2019-12-31T12:00-05:00': outside the years of calendar 'y' (2020-2030)");
    EXPECT_EQ(message([&] { h.between(inside, before); }),
              "T2 '2019-12-31T12:00-05:00': outside the years of calendar 'y' (2020-2030)");
    EXPECT_EQ(message([&] { h.next_close(h.read_time_stamp("2030-12-31T17:00")); }),
              "the next close after 2030-12-31T17:00-05:00 lies outside the years of calendar 'y' (2020-2030)");
    EXPECT_EQ(message([&] { h.read_time_stamp("2027-03-14T02:30"); }),
              "T '2027-03-14T02:30': it does not exist in America/New_York: the clocks go from 2027-03-14T02:00 to "
              "2027-03-14T03:00");
    EXPECT_EQ(message([&] { daycount::read_duration("8"); }),
              "DURATION '8': a duration needs a unit: h, m or s, such as 8h, 90m or 45s");

    // A span stops at its first faulty element; those before are answered.
    const std::vector<sys_seconds> t{inside - 24h, inside, inside - 48h};
    const std::vector<seconds> d{1h, 2h, 1h};
    std::vector<sys_seconds> out(3, sys_seconds{});
    EXPECT_EQ(message([&] { h.add(t, d, out); }),
              "at index 1: the result of 2030-12-31T16:00-05:00 + 2:00 lies outside the years of calendar 'y' "
              "(2020-2030) [1]");
    EXPECT_EQ(h.time_stamp(out[0]), "2030-12-30T17:00-05:00");
    EXPECT_EQ(out[2], sys_seconds{});
    std::vector<seconds> short_out(2);
    EXPECT_EQ(message([&] { h.between(t, t, short_out); }), "the spans differ in length: 3 inputs for 2 results");

    std::vector<local_seconds> local{local_days{2027y / 3 / 14} + 1h, local_days{2027y / 3 / 14} + 2h + 30min};
    std::vector<sys_seconds> instants(2);
    EXPECT_EQ(message([&] { h.instant_of(local, instants); }),
              "at index 1: T '2027-03-14T02:30': it does not exist in America/New_York: the clocks go from "
              "2027-03-14T02:00 to 2027-03-14T03:00 [1]");
}

// The zone's clock, many at once (through the zone's table) as one at a
// time: every instant of random days, the clock-change days among them.
TEST(HoursOfACalendar, ZoneClockSpansAsSingles) {
    const Calendar none = Calendar::named("none");
    for (const char* zone : {"America/New_York", "Australia/Lord_Howe", "Pacific/Apia", "Africa/Cairo", "UTC"}) {
        SCOPED_TRACE(zone);
        const WorkingHours h = WorkingHours::of(none, {.openings = "09:00-17:00", .zone = zone});
        std::mt19937_64 random(7);
        std::uniform_int_distribution<std::int64_t> any(
            sys_seconds{sys_days{1990y / 1 / 1}}.time_since_epoch().count(),
            sys_seconds{sys_days{2060y / 1 / 1}}.time_since_epoch().count());
        std::vector<sys_seconds> t(5000);
        for (auto& x : t) x = sys_seconds{seconds{any(random)}};
        std::vector<local_seconds> local(t.size());
        h.local_time(t, local);
        std::vector<local_seconds> local_walls(t.size());
        std::vector<sys_seconds> back(t.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
            ASSERT_EQ(local[i], h.local_time(t[i])) << i;
            // Walls that exist: those the instants show.
            local_walls[i] = local[i];
        }
        h.instant_of(local_walls, back);
        for (std::size_t i = 0; i < t.size(); ++i) ASSERT_EQ(back[i], h.instant_of(local_walls[i])) << i;
    }
}

// Spans answer as single queries, from threads sharing one WorkingHours
// (shared holds of the index's lock, and exclusive ones where it grows).
TEST(HoursOfACalendar, SpansFromThreadsAsSingles) {
    const WorkingHours h =
        WorkingHours::of(Calendar::named("us"), {.openings = "09:00-12:00,13:00-17:00", .zone = "America/Chicago"});
    std::mt19937_64 random(11);
    std::uniform_int_distribution<std::int64_t> any(sys_seconds{sys_days{1975y / 1 / 1}}.time_since_epoch().count(),
                                                    sys_seconds{sys_days{2090y / 1 / 1}}.time_since_epoch().count());
    std::uniform_int_distribution<std::int64_t> hours_of(-2000 * 3600, 2000 * 3600);
    constexpr std::size_t N = 20000;
    std::vector<sys_seconds> t(N), u(N);
    std::vector<seconds> d(N);
    for (std::size_t i = 0; i < N; ++i) {
        t[i] = sys_seconds{seconds{any(random)}};
        u[i] = sys_seconds{seconds{any(random)}};
        d[i] = seconds{hours_of(random)};
    }
    std::vector<std::vector<sys_seconds>> added(4, std::vector<sys_seconds>(N));
    std::vector<std::vector<seconds>> between(4, std::vector<seconds>(N));
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            h.add(t, d, added[k]);
            h.between(t, u, between[k]);
        });
    for (std::thread& th : threads) th.join();
    const WorkingHours fresh =
        WorkingHours::of(Calendar::named("us"), {.openings = "09:00-12:00,13:00-17:00", .zone = "America/Chicago"});
    for (std::size_t i = 0; i < N; ++i) {
        const sys_seconds a = fresh.add(t[i], d[i]);
        const seconds b = fresh.between(t[i], u[i]);
        for (std::size_t k = 0; k < 4; ++k) {
            ASSERT_EQ(added[k][i], a) << i;
            ASSERT_EQ(between[k][i], b) << i;
        }
    }
}

// The shipped nyse: its session, and exactly the early closings NYSE
// Group's notices list from 2018 to 2028 (the file cites them); the
// shipped target: its operating day in Frankfurt's time.
TEST(ShippedHours, NyseEarlyClosingsAsNoticedAndTargetsDay) {
    const WorkingHours nyse = WorkingHours::of(Calendar::shipped("nyse"));
    EXPECT_EQ(nyse.zone(), "America/New_York");
    EXPECT_EQ(nyse.weekday_openings(3), "09:30-16:00");
    std::vector<std::string> early;
    int sessions = 0;
    for (const daycount::DayHours& d : nyse.schedule(2018y / 1 / 1, 2028y / 12 / 31)) {
        if (!d.working) continue;
        ASSERT_EQ(d.openings.size(), 1u) << date_text(d.date);
        const std::string open = nyse.time_stamp(d.openings[0].begin), close = nyse.time_stamp(d.openings[0].end);
        EXPECT_EQ(open.substr(10, 6), "T09:30") << open;
        if (close.substr(10, 6) == "T13:00")
            early.push_back(date_text(d.date));
        else
            EXPECT_EQ(close.substr(10, 6), "T16:00") << close;
        EXPECT_EQ(d.short_day, close.substr(10, 6) == "T13:00") << date_text(d.date);
        ++sessions;
    }
    const std::vector<std::string> noticed = {
        "2018-07-03", "2018-11-23", "2018-12-24", "2019-07-03", "2019-11-29", "2019-12-24", "2020-11-27", "2020-12-24",
        "2021-11-26", "2022-11-25", "2023-07-03", "2023-11-24", "2024-07-03", "2024-11-29", "2024-12-24", "2025-07-03",
        "2025-11-28", "2025-12-24", "2026-11-27", "2026-12-24", "2027-11-26", "2028-07-03", "2028-11-24"};
    EXPECT_EQ(early, noticed);
    EXPECT_GT(sessions, 2700);
    // None before the notices' years: 2017's day after Thanksgiving is a whole session.
    EXPECT_EQ(nyse.between(nyse.read_time_stamp("2017-11-24T00:00"), nyse.read_time_stamp("2017-11-25T00:00")),
              6h + 30min);

    const WorkingHours target = WorkingHours::of(Calendar::shipped("target"));
    EXPECT_EQ(target.zone(), "Europe/Berlin");
    EXPECT_EQ(target.time_stamp(target.next_open(target.read_time_stamp("2027-03-26T12:00Z"))),
              "2027-03-30T07:00+02:00");  // Good Friday and Easter Monday closed; summer time from the 28th
    EXPECT_EQ(target.time_stamp(target.next_close(target.read_time_stamp("2027-01-04T08:00"))),
              "2027-01-04T18:00+01:00");
}

// A joint calendar takes none of its parts' hours (their zones and sessions
// may differ): working time on it is asked with hours given, or on a file
// that extends the parts with hours of its own.  A calendar joined with
// itself is that calendar, hours and all; one that extends a shipped
// calendar inherits its session and early closings.
TEST(HoursOfACalendar, JointCalendarsTakeNoPartsHoursExtendingInherits) {
    const auto refused = [](const Calendar& cal, const std::string& start) {
        try {
            WorkingHours::of(cal);
            ADD_FAILURE() << cal.name() << ": accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.message().substr(0, start.size()), start) << e.message();
        }
    };
    const Calendar nyse = Calendar::shipped("nyse");
    refused(Calendar::named("nyse+uk"),
            "calendar 'nyse+uk' has no opening hours: a joint calendar takes none of its parts' (their zones and "
            "sessions may differ); give them (--hours and --zone");
    refused(daycount::joined(nyse, Calendar::shipped("target")), "calendar 'nyse+target' has no opening hours");

    // Given hours: the joint calendar's days off (2026-12-28, Boxing Day in London) closed.
    const WorkingHours given =
        WorkingHours::of(Calendar::named("nyse+uk"), {.openings = "09:30-11:30", .zone = "America/New_York"});
    EXPECT_EQ(given.time_stamp(given.add(given.read_time_stamp("2026-12-24T11:00"), 1h)), "2026-12-29T10:00-05:00");

    EXPECT_EQ(WorkingHours::of(daycount::joined(nyse, nyse)).weekday_openings(1), "09:30-16:00");

    // A file on the joint calendar with hours of its own, and a short day.
    const Calendar desk = Calendar::from_toml(R"(name = "both"
description = "d"
extends = ["nyse", "uk"]
zone = "Europe/Berlin"
[hours]
working = ["08:00-16:30"]
[[holiday]]
name = "Half day"
month = 12
day = 23
hours = ["08:00-12:00"]
)");
    const WorkingHours both = WorkingHours::of(desk);
    EXPECT_EQ(both.zone(), "Europe/Berlin");
    EXPECT_EQ(both.between(both.read_time_stamp("2027-12-23T00:00"), both.read_time_stamp("2027-12-24T00:00")), 4h);
    EXPECT_EQ(both.time_stamp(both.next_open(both.read_time_stamp("2027-12-23T12:00"))),
              "2027-12-29T08:00+01:00");  // Christmas and Boxing Day observed (and nyse's Christmas Eve)

    // Extending a shipped calendar: its zone, session and early closings come with it.
    const WorkingHours extended =
        WorkingHours::of(Calendar::from_toml("name = \"mine\"\ndescription = \"d\"\nextends = "
                                             "\"nyse\"\n[[holiday]]\nname = \"Closed\"\ndate = 2027-11-24\n"));
    EXPECT_EQ(extended.zone(), "America/New_York");
    EXPECT_EQ(extended.time_stamp(extended.add(extended.read_time_stamp("2027-11-23T15:00"), 2h)),
              "2027-11-26T10:30-05:00");  // the 24th off, Thanksgiving, then the early close's day
    EXPECT_EQ(
        extended.between(extended.read_time_stamp("2027-11-26T00:00"), extended.read_time_stamp("2027-11-27T00:00")),
        3h + 30min);
}

}  // namespace

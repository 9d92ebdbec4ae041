// markets_test.cpp - the library's market dates (daycount/markets.h):
// the span forms against one date at a time, the faults with their
// element's place, schedules and their refusals, joint calendars by name
// and joined(), their definitions and their files, and threads sharing a
// calendar's market tables as they are made.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "daycount/daycount.h"

namespace {

using namespace std::chrono;
using daycount::Calendar;
using daycount::Convention;
using daycount::Error;
using daycount::Period;
using daycount::TimeUnit;

std::string text(sys_days d) {
    const year_month_day ymd{d};
    char s[16];
    std::snprintf(s, sizeof s, "%04d-%02u-%02u", int{ymd.year()}, unsigned{ymd.month()}, unsigned{ymd.day()});
    return s;
}

template <class Call>
Error fault(Call call) {
    try {
        call();
    } catch (const Error& e) {
        return e;
    }
    ADD_FAILURE() << "no Error thrown";
    return Error("none");
}

std::vector<sys_days> random_days(std::size_t n, int first_year, int last_year) {
    std::mt19937 rng(5);
    const auto first = sys_days{year{first_year} / 1 / 1}, last = sys_days{year{last_year} / 12 / 31};
    std::uniform_int_distribution<int> pick(0, (last - first).count());
    std::vector<sys_days> out(n);
    for (sys_days& d : out) d = first + days{pick(rng)};
    return out;
}

TEST(LibraryMarkets, OneDateAsTheManualSays) {
    const Calendar nyse = Calendar::named("nyse");
    EXPECT_EQ(text(adjust(nyse, 2023y / 6 / 10)), "2023-06-12");
    EXPECT_EQ(text(adjust(nyse, 2023y / 6 / 10, Convention::NEAREST)), "2023-06-09");
    EXPECT_EQ(text(adjust(nyse, 2023y / 9 / 30, Convention::MODIFIED_FOLLOWING)), "2023-09-29");
    EXPECT_EQ(text(add_period(nyse, 2023y / 1 / 31, daycount::period_named("1m"))), "2023-02-28");
    EXPECT_EQ(text(add_period(nyse, 2023y / 4 / 28, {1, TimeUnit::MONTHS}, Convention::MODIFIED_FOLLOWING, true)),
              "2023-05-31");
    EXPECT_TRUE(is_end_of_month(nyse, 2023y / 9 / 30));  // a Saturday after the last working day
    EXPECT_FALSE(is_end_of_month(nyse, 2023y / 9 / 28));
    EXPECT_EQ(text(last_working_day_of_month(nyse, 2023y / 9 / 2)), "2023-09-29");
    EXPECT_EQ(daycount::convention_named("ModifiedFollowing"), Convention::MODIFIED_FOLLOWING);
    EXPECT_EQ(daycount::convention_name(Convention::HALF_MONTH_MODIFIED_FOLLOWING), "half-month-modified-following");
    EXPECT_EQ(daycount::convention_names().size(), 7u);
    EXPECT_EQ(daycount::period_text({-2, TimeUnit::WEEKS}), "-2w");
    EXPECT_EQ(fault([] { daycount::convention_named("forward"); }).message().rfind("convention 'forward': no such", 0),
              0u);
    EXPECT_EQ(fault([] { daycount::period_named("3q"); }).message().rfind("period '3q': 'q' is no unit", 0), 0u);
    EXPECT_EQ(fault([&] { adjust(nyse, 1989y / 12 / 29); }).message(),
              "DATE '1989-12-29': outside the years of calendar 'nyse' (1990-9999)");
    EXPECT_EQ(fault([&] { adjust(nyse, 1990y / 1 / 1, Convention::PRECEDING); }).message(),
              "the result of 1990-01-01 (preceding) lies outside the years of calendar 'nyse' (1990-9999)");
    EXPECT_EQ(fault([&] {
                  add_period(nyse, 9999y / 12 / 1, {1, TimeUnit::MONTHS});
              }).message(),
              "the result of 9999-12-01 1m lies outside the years of calendar 'nyse' (1990-9999)");
}

// Every convention and period over a span of dates, the years' edges
// included, is what one date at a time gives (the span form answers from
// the tables, one date from the day count).
TEST(LibraryMarkets, SpansAnswerAsOneDateAtATime) {
    for (const char* name : {"nyse", "uk+target"}) {
        const Calendar cal = Calendar::named(name);
        std::vector<sys_days> in = random_days(3000, cal.first_year() + 2, 2300);
        in.push_back(sys_days{year{cal.first_year() + 1} / 12 / 31});  // a year from the first: -1y reaches it
        std::vector<sys_days> out(in.size());
        for (const std::string& c : daycount::convention_names()) {
            const Convention convention = daycount::convention_named(c);
            adjust(cal, in, convention, out);
            for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], adjust(cal, in[i], convention)) << c;
            for (const Period p : {Period{3, TimeUnit::MONTHS}, Period{-1, TimeUnit::YEARS}, Period{2, TimeUnit::WEEKS},
                                   Period{10, TimeUnit::DAYS}}) {
                for (const bool eom : {false, true}) {
                    add_period(cal, in, p, convention, eom, out);
                    for (std::size_t i = 0; i < in.size(); ++i)
                        ASSERT_EQ(out[i], add_period(cal, in[i], p, convention, eom)) << c << daycount::period_text(p);
                }
            }
        }
        std::vector<std::int32_t> counts(in.size());
        for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = static_cast<std::int32_t>(i % 25) - 12;
        add_period(cal, in, counts, TimeUnit::MONTHS, Convention::FOLLOWING, true, out);
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(out[i], add_period(cal, in[i], {counts[i], TimeUnit::MONTHS}, Convention::FOLLOWING, true));
    }
}

// A span stops at its first fault, with the place: the answers before it
// written, the rest of `out` as it was.
TEST(LibraryMarkets, SpansStopAtTheFirstFault) {
    const Calendar nyse = Calendar::named("nyse");
    std::vector<sys_days> in(3000, sys_days{2023y / 6 / 10});
    in[2500] = sys_days{1989y / 1 / 1};
    in[2600] = sys_days{days{1 << 30}};  // beyond every calendar
    std::vector<sys_days> out(in.size(), sys_days{});
    const Error e = fault([&] { adjust(nyse, in, Convention::FOLLOWING, out); });
    EXPECT_EQ(e.index(), 2500u);
    EXPECT_EQ(e.message(), "DATE '1989-01-01': outside the years of calendar 'nyse' (1990-9999)");
    EXPECT_EQ(text(out[2499]), "2023-06-12");
    EXPECT_EQ(out[2500], sys_days{});
    in[2500] = sys_days{9999y / 12 / 31};
    EXPECT_EQ(fault([&] {
                  add_period(nyse, in, {1, TimeUnit::DAYS}, Convention::FOLLOWING, false, out);
              }).index(),
              2500u);
    in[2500] = sys_days{2023y / 6 / 10};
    EXPECT_EQ(fault([&] { adjust(nyse, in, Convention::FOLLOWING, out); }).index(), 2600u);
    EXPECT_EQ(fault([&] { adjust(nyse, in, Convention::FOLLOWING, std::span<sys_days>(out).first(3)); }).message(),
              "the spans differ in length: 3000 inputs for 3 results");
}

// The day-number forms: strided columns (stride 0 broadcasts), NaT passed
// through, and the first faulty element's place and the throwing forms'
// message, those before it answered and the rest left as they were.
TEST(LibraryMarkets, DayNumberFormsAnswerAsTheSpansAndSayTheFirstFault) {
    using daycount::DayNumber;
    using daycount::MISSING_DAY;
    const Calendar nyse = Calendar::named("nyse");
    const auto number = [](sys_days d) { return DayNumber{d.time_since_epoch().count()}; };
    // Every other element of a column of pairs: 2023-06-10 (Saturday), NaT, 2023-01-31.
    const DayNumber pairs[] = {number(2023y / 6 / 10), -1, MISSING_DAY, -1, number(2023y / 1 / 31), -1};
    const daycount::Strided<const DayNumber> days{pairs, 2};
    DayNumber out[3] = {0, 0, 0};
    EXPECT_FALSE(try_adjust(nyse, 3, days, Convention::NEAREST, {out}));
    EXPECT_EQ(out[0], number(2023y / 6 / 9));
    EXPECT_EQ(out[1], MISSING_DAY);
    EXPECT_EQ(out[2], number(2023y / 1 / 31));
    // One count and one unit for all, as add_period's span form.
    const std::int64_t one = 1;
    const TimeUnit month = TimeUnit::MONTHS;
    EXPECT_FALSE(try_add_period(nyse, 3, days, {&one, 0}, {&month, 0}, Convention::FOLLOWING, true, {out}));
    EXPECT_EQ(out[0], number(2023y / 7 / 10));
    EXPECT_EQ(out[1], MISSING_DAY);
    EXPECT_EQ(out[2], number(2023y / 2 / 28));
    // A count and a unit each; a count beyond the years counts as the most there is.
    const struct {
        std::int64_t count;
        TimeUnit unit;
        DayNumber day;        // the element
        std::size_t index;    // the fault's place, NO_INDEX for none
        const char* message;  // the fault's words
    } cases[] = {
        {2, TimeUnit::WEEKS, number(2023y / 6 / 10), Error::NO_INDEX, ""},
        {-3, TimeUnit::YEARS, number(1991y / 6 / 10), 1,
         "the result of 1991-06-10 -3y lies outside the years of calendar 'nyse' (1990-9999)"},
        {std::int64_t{1} << 40, TimeUnit::DAYS, number(2023y / 6 / 10), 1,
         "the result of 2023-06-10 999999999d lies outside the years of calendar 'nyse' (1990-9999)"},
        {1, TimeUnit::DAYS, number(1989y / 12 / 31), 1,
         "DATE '1989-12-31': outside the years of calendar 'nyse' (1990-9999)"},
        {1, static_cast<TimeUnit>(7), number(2023y / 6 / 10), 1,
         "UNIT 7: no such unit of time (0 days, 1 weeks, 2 months, 3 years)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const DayNumber in[] = {number(2023y / 6 / 10), c.day, number(2023y / 6 / 10)};
        const std::int64_t counts[] = {1, c.count, 1};
        const TimeUnit units[] = {TimeUnit::DAYS, c.unit, TimeUnit::DAYS};
        DayNumber got[] = {0, 0, 0};
        const daycount::SpanFault f =
            try_add_period(nyse, 3, {in}, {counts}, {units}, Convention::FOLLOWING, false, {got});
        EXPECT_EQ(f.index, c.index);
        EXPECT_EQ(f.message, c.message);
        EXPECT_EQ(got[0], number(2023y / 6 / 12));  // before the fault: answered
        if (f) {
            EXPECT_EQ(got[2], 0);  // after it: left as it was
        }
    }
    // adjust's fault, as the span form throws it: New Year's Day 1990 has
    // no working day before it in nyse's years.
    const DayNumber early[] = {number(2023y / 6 / 10), number(1990y / 1 / 1)};
    const daycount::SpanFault f = try_adjust(nyse, 2, {early}, Convention::PRECEDING, {out});
    EXPECT_EQ(f.index, 1u);
    EXPECT_EQ(f.message, "the result of 1990-01-01 (preceding) lies outside the years of calendar 'nyse' (1990-9999)");
    EXPECT_EQ(f.message, fault([&] { adjust(nyse, sys_days{1990y / 1 / 1}, Convention::PRECEDING); }).message());
    EXPECT_EQ(daycount::convention_rule(Convention::FOLLOWING), "The first working day on or after the date.");
}

TEST(LibraryMarkets, SchedulesAndTheirRefusals) {
    const Calendar nyse = Calendar::named("nyse");
    daycount::ScheduleRequest rq{.from = 2023y / 3 / 15,
                                 .to = 2024y / 3 / 31,
                                 .every = {3, TimeUnit::MONTHS},
                                 .convention = Convention::MODIFIED_FOLLOWING};
    std::string dates;
    for (const daycount::ScheduleDate& d : schedule(nyse, rq)) dates += text(d.date) + " ";
    EXPECT_EQ(dates, "2023-03-15 2023-06-15 2023-09-15 2023-12-15 2024-03-15 2024-03-28 ");
    rq.direction = daycount::Direction::BACKWARD;
    rq.end_of_month = true;
    const std::vector<daycount::ScheduleDate> eom = schedule(nyse, rq);
    EXPECT_EQ(text(eom.front().date), "2023-03-31");  // FROM moves to its month's last working day
    EXPECT_EQ(eom.back().kind, daycount::PeriodKind::REGULAR);
    EXPECT_EQ(text(eom.back().unadjusted), "2024-03-31");
    rq.first = 2023y / 3 / 15;
    EXPECT_EQ(fault([&] { schedule(nyse, rq); }).message(),
              "first '2023-03-15': must lie after FROM (2023-03-15) and before TO (2024-03-31)");
    rq.first.reset();
    rq.every = {0, TimeUnit::MONTHS};
    EXPECT_EQ(fault([&] { schedule(nyse, rq); }).message().rfind("every '0m': not a step forward", 0), 0u);
    rq.every = {3, TimeUnit::MONTHS};
    rq.from = 1900y / 1 / 1;
    EXPECT_EQ(fault([&] { schedule(nyse, rq); }).message(),
              "FROM '1900-01-01': outside the years of calendar 'nyse' (1990-9999)");
}

TEST(LibraryMarkets, JointCalendarsByNameAndJoined) {
    const Calendar both = Calendar::named("nyse+uk");
    EXPECT_EQ(both.name(), "nyse+uk");
    EXPECT_EQ(both.first_year(), 1990);
    EXPECT_EQ(both.definition().source, "nyse+uk");
    EXPECT_EQ(Calendar::shipped("nyse+uk").toml(), both.toml());
    const Calendar nyse = Calendar::named("nyse"), uk = Calendar::named("uk");
    const Calendar j = joined(nyse, uk);
    EXPECT_EQ(j.definition().source, "nyse+uk");
    EXPECT_EQ(Calendar::define(j.definition()).toml(), j.toml());
    for (const sys_days d : random_days(4000, 1990, 2100))
        ASSERT_EQ(j.is_working_day(d), nyse.is_working_day(d) && uk.is_working_day(d)) << text(d);
    // x with x, x with none: x.
    EXPECT_EQ(joined(uk, Calendar::named("none")).toml(), uk.toml());
    // A calendar made with a weekend of its own joins too; its definition names no source.
    const Calendar office = uk.with_weekend(daycount::parse_weekend("fri,sat"));
    const Calendar mixed = joined(nyse, office);
    EXPECT_EQ(mixed.definition().source, "");
    EXPECT_FALSE(mixed.is_working_day(2026y / 1 / 2));  // a Friday
    // A weekend day of one part is named with it, by every listing.
    EXPECT_EQ(mixed.day_off(2026y / 1 / 9), "weekend (uk)");  // a Friday
    EXPECT_EQ(mixed.day_off(2026y / 1 / 10), "weekend");      // every part's
    EXPECT_EQ(mixed.day_off(2026y / 1 / 11), "weekend (nyse)");
    const std::vector<daycount::Holiday> off = mixed.days_off(2026y / 1 / 9, 2026y / 1 / 11);
    ASSERT_EQ(off.size(), 3u);
    EXPECT_EQ(off[0].name, "weekend (uk)");
    EXPECT_EQ(off[2].name, "weekend (nyse)");
    EXPECT_EQ(Calendar::from_toml(mixed.toml()).toml(), mixed.toml());
    // The listings name each holiday with its calendars.
    EXPECT_EQ(both.holiday_listing(2026, 2026).back().name, "Boxing Day (uk)");
    EXPECT_EQ(both.days_off(2026y / 12 / 25, 2026y / 12 / 25).front().name, "Christmas Day (nyse, uk)");
    // No year in common.
    const Calendar old = Calendar::from_toml("name = \"old\"\ndescription = \"d\"\nweekend = []\nlast_year = 1900\n");
    EXPECT_EQ(fault([&] { joined(old, uk); }).message(),
              "the calendars 'old' (1583-1900), 'uk' (1978-9999) have no year in common");
    EXPECT_EQ(fault([] { Calendar::named("nyse+atlantis"); })
                  .message()
                  .rfind("joint calendar 'nyse+atlantis': unknown calendar 'atlantis'", 0),
              0u);
}

// Threads asking span forms of one fresh calendar at once: the tables are
// made once, and every answer is the one of a date at a time.
TEST(LibraryMarkets, ThreadsShareTheTablesAsTheyAreMade) {
    const Calendar cal = Calendar::named("uk+nyse");
    const std::vector<sys_days> in = random_days(20000, 1991, 2099);
    std::vector<std::vector<sys_days>> outs(6, std::vector<sys_days>(in.size()));
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < outs.size(); ++t)
        threads.emplace_back([&, t] {
            if (t % 2 == 0)
                adjust(cal, in, Convention::MODIFIED_FOLLOWING, outs[t]);
            else
                add_period(cal, in, {3, TimeUnit::MONTHS}, Convention::MODIFIED_FOLLOWING, true, outs[t]);
        });
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < in.size(); i += 7) {
        ASSERT_EQ(outs[0][i], adjust(cal, in[i], Convention::MODIFIED_FOLLOWING));
        ASSERT_EQ(outs[1][i], add_period(cal, in[i], {3, TimeUnit::MONTHS}, Convention::MODIFIED_FOLLOWING, true));
    }
    for (std::size_t t = 2; t < outs.size(); ++t) EXPECT_EQ(outs[t], outs[t % 2]);
}

}  // namespace

// markets_test.cpp - the conventions, periods and schedules: each rule on
// the days that tell them apart, the tables against the day count, the
// readers' messages, and every refusal of a schedule request.  The dates
// of nyse were checked with QuantLib 1.29 when written.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "conventions.h"
#include "market_calendar.h"
#include "market_fixtures.h"
#include "periods.h"
#include "schedule.h"
#include "span_kernels.h"

namespace {

using namespace markets_test;

// ---------------------------------------------------------------- the conventions by name

TEST(ConventionTable, NamesEveryConventionOnceInItsOrder) {
    std::set<std::string_view> names;
    for (int i = 0; i < CONVENTION_COUNT; ++i) {
        const ConventionInfo& c = CONVENTIONS[static_cast<std::size_t>(i)];
        EXPECT_EQ(static_cast<int>(c.convention), i) << c.name;
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        EXPECT_FALSE(c.rule.empty()) << c.name;
        EXPECT_EQ(c.rule.back(), '.') << c.name;
        Convention back;
        std::string reason;
        EXPECT_TRUE(parse_convention(c.name, back, reason)) << c.name;
        EXPECT_EQ(back, c.convention);
    }
}

TEST(ConventionTable, ReadsTheSpellingsOfOtherTools) {
    const struct {
        const char* text;
        Convention convention;
    } cases[] = {
        {"modified-following", Convention::MODIFIED_FOLLOWING},
        {"Modified-Following", Convention::MODIFIED_FOLLOWING},
        {"modified_following", Convention::MODIFIED_FOLLOWING},
        {"ModifiedFollowing", Convention::MODIFIED_FOLLOWING},  // QuantLib's
        {"FOLLOWING", Convention::FOLLOWING},
        {"HalfMonthModifiedFollowing", Convention::HALF_MONTH_MODIFIED_FOLLOWING},
        {"half_month-modified_following", Convention::HALF_MONTH_MODIFIED_FOLLOWING},
        {"Unadjusted", Convention::UNADJUSTED},
    };
    for (const auto& c : cases) {
        Convention out = Convention::NEAREST;
        std::string reason;
        EXPECT_TRUE(parse_convention(c.text, out, reason)) << c.text;
        EXPECT_EQ(out, c.convention) << c.text;
    }
}

TEST(ConventionTable, RefusesOtherTextListingTheNames) {
    const std::string names =
        "following, modified-following, preceding, modified-preceding, nearest, unadjusted, "
        "half-month-modified-following";
    const struct {
        const char* text;
        std::string reason;
    } cases[] = {
        {"", "empty; the conventions are " + names},
        {"follow", "no such convention; the conventions are " + names},
        {"modified--following", "no such convention; the conventions are " + names},
        {"modified following", "no such convention; the conventions are " + names},
        {"followingx", "no such convention; the conventions are " + names},
        {"-following", "no such convention; the conventions are " + names},
    };
    for (const auto& c : cases) {
        Convention out;
        std::string reason;
        EXPECT_FALSE(parse_convention(c.text, out, reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
    EXPECT_EQ(convention_names(), names);
}

// ---------------------------------------------------------------- each convention

// The corners calendar's days moved by every convention, answered by the
// tables (true) and by the day count alone (false).
class Adjust : public testing::TestWithParam<bool> {};

TEST_P(Adjust, MovesEachDayAsItsConventionSays) {
    MarketFixture f(corners_calendar());
    if (GetParam()) market_calendar_build(f.market);
    const struct {
        const char* day;
        // following, modified-following, preceding, modified-preceding,
        // nearest, unadjusted, half-month-modified-following
        const char* moved[CONVENTION_COUNT];
    } cases[] = {
        // a working day stays
        {"2024-12-24",
         {"2024-12-24", "2024-12-24", "2024-12-24", "2024-12-24", "2024-12-24", "2024-12-24", "2024-12-24"}},
        // Saturday: Friday is nearer
        {"2024-03-09",
         {"2024-03-11", "2024-03-11", "2024-03-08", "2024-03-08", "2024-03-08", "2024-03-09", "2024-03-11"}},
        // a Wednesday off between two working days: a tie, the later day
        {"2024-12-25",
         {"2024-12-26", "2024-12-26", "2024-12-24", "2024-12-24", "2024-12-26", "2024-12-25", "2024-12-26"}},
        // the 15th off: following crosses into the second half
        {"2024-03-15",
         {"2024-03-18", "2024-03-18", "2024-03-14", "2024-03-14", "2024-03-14", "2024-03-15", "2024-03-14"}},
        // the 16th is the second half already; Friday the 15th is off, a tie
        {"2024-03-16",
         {"2024-03-18", "2024-03-18", "2024-03-14", "2024-03-14", "2024-03-18", "2024-03-16", "2024-03-18"}},
        // the month's last day off: following leaves the month
        {"2024-05-31",
         {"2024-06-03", "2024-05-30", "2024-05-30", "2024-05-30", "2024-05-30", "2024-05-31", "2024-05-30"}},
        // the month's first day a Saturday: preceding leaves it
        {"2024-06-01",
         {"2024-06-03", "2024-06-03", "2024-05-30", "2024-06-03", "2024-06-03", "2024-06-01", "2024-06-03"}},
        {"2024-06-30",
         {"2024-07-02", "2024-06-28", "2024-06-28", "2024-06-28", "2024-07-02", "2024-06-30", "2024-06-28"}},
        {"2024-07-01",
         {"2024-07-02", "2024-07-02", "2024-06-28", "2024-07-02", "2024-07-02", "2024-07-01", "2024-07-02"}},
        // inside a run of 200 days off: moves beyond a table's byte
        {"2026-03-01",
         {"2026-07-20", "2025-12-31", "2025-12-31", "2026-07-20", "2025-12-31", "2026-03-01", "2025-12-31"}},
        // the years' first days off: nothing before them is known; the
        // nearer day may lie before the years (January 1) or not (January 2)
        {"2020-01-01", {"2020-01-03", "2020-01-03", "-", "2020-01-03", "-", "2020-01-01", "2020-01-03"}},
        {"2020-01-02", {"2020-01-03", "2020-01-03", "-", "2020-01-03", "2020-01-03", "2020-01-02", "2020-01-03"}},
        // the years' last day off: the day after it would be as near
        {"2030-12-31", {"-", "2030-12-30", "2030-12-30", "2030-12-30", "-", "2030-12-31", "2030-12-30"}},
        // outside the years
        {"2019-12-31",
         {"start outside", "start outside", "start outside", "start outside", "start outside", "start outside",
          "start outside"}},
    };
    for (const auto& c : cases) {
        for (const ConventionInfo& info : CONVENTIONS) {
            SCOPED_TRACE(std::string(c.day) + " " + std::string(info.name));
            EXPECT_EQ(text_of(adjust(f.market, day_of(c.day), info.convention)),
                      c.moved[static_cast<int>(info.convention)]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Markets, Adjust, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Tables" : "Count"; });

// ---------------------------------------------------------------- the tables are the rules

// Every answer of a built market calendar is the day count's: over every
// day of the years (inside the window and out, across its edges), for
// every convention, month end and period.
void expect_tables_agree(MarketCalendar& built, MarketCalendar& bare, Days first, Days last, int every_nth_period) {
    int compared = 0;
    for (Days day = first; day <= last; ++day) {
        for (const ConventionInfo& c : CONVENTIONS) {
            const DayResult a = adjust(built, day, c.convention), b = adjust_by_count(bare, day, c.convention);
            ASSERT_EQ(text_of(a), text_of(b)) << text_of(day) << " " << c.name;
        }
        ASSERT_EQ(text_of(last_working_day_of_month(built, day)), text_of(last_working_day_of_month(bare, day)))
            << text_of(day);
        ASSERT_EQ(is_end_of_month(built, day), is_end_of_month(bare, day)) << text_of(day);
        if ((day - first) % every_nth_period != 0) continue;
        for (const TimeUnit unit : {TimeUnit::DAYS, TimeUnit::WEEKS, TimeUnit::MONTHS, TimeUnit::YEARS}) {
            for (const std::int32_t n : {-120, -25, -12, -1, 0, 1, 2, 11, 13, 59, 120}) {
                for (const ConventionInfo& c : CONVENTIONS) {
                    for (const bool eom : {false, true}) {
                        const Period p{n, unit};
                        ASSERT_EQ(text_of(add_period(built, day, p, c.convention, eom)),
                                  text_of(add_period(bare, day, p, c.convention, eom)))
                            << text_of(day) << " " << period_text(p) << " " << c.name << (eom ? " eom" : "");
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 0);
}

TEST(MarketTables, AgreeWithTheCountOnTheCorners) {
    MarketFixture built(corners_calendar()), bare(corners_calendar());
    market_calendar_build(built.market, 2021, 2026);  // a window inside the years: its edges are crossed
    expect_tables_agree(built.market, bare.market, built.market.first_day, built.market.last_day, 5);
}

TEST(MarketTables, AgreeWithTheCountOnNyse) {
    auto built = shipped("nyse"), bare = shipped("nyse");
    market_calendar_build(built->market);
    EXPECT_EQ(built->market.window_first, day_of("1990-01-01"));  // the window clipped to the calendar's years
    expect_tables_agree(built->market, bare->market, day_of("1990-01-01"), day_of("2199-12-31"), 97);
}

TEST(MarketTables, AWindowOutsideTheYearsMakesNone) {
    MarketFixture f(corners_calendar());
    market_calendar_build(f.market, 1990, 2010);
    EXPECT_EQ(f.market.window_days, 0u);
    EXPECT_EQ(text_of(adjust(f.market, day_of("2024-05-31"), Convention::MODIFIED_FOLLOWING)), "2024-05-30");
}

// ---------------------------------------------------------------- many dates

TEST(MarketSpans, StopAtTheFirstFaultWithItsPlace) {
    auto f = shipped("nyse");
    market_calendar_build(f->market);
    const std::vector<Days> days = {day_of("2023-12-30"), day_of("2150-06-06"), day_of("1990-01-01"),
                                    day_of("2023-12-31")};
    std::vector<Days> out(days.size(), 0);
    SpanResult r = adjust(f->market, days, Convention::FOLLOWING, out);
    EXPECT_EQ(r.status, CountStatus::OK);
    EXPECT_EQ(r.index, days.size());
    EXPECT_EQ(text_of(out[0]), "2024-01-02");
    EXPECT_EQ(text_of(out[1]), "2150-06-08");  // past the window: answered by the count
    EXPECT_EQ(text_of(out[2]), "1990-01-02");

    std::fill(out.begin(), out.end(), 0);
    r = adjust(f->market, days, Convention::PRECEDING, out);  // 1990-01-01 has nothing before it
    EXPECT_EQ(r.status, CountStatus::RESULT_OUTSIDE);
    EXPECT_EQ(r.index, 2u);
    EXPECT_EQ(text_of(out[1]), "2150-06-05");
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0);

    // Unadjusted: each day as it is, up to the first outside the years.
    const std::vector<Days> unadjusted = {day_of("2023-12-30"), day_of("1989-12-31"), day_of("2023-12-31")};
    std::fill(out.begin(), out.end(), 0);
    r = adjust(f->market, unadjusted, Convention::UNADJUSTED, std::span(out).first(3));
    EXPECT_EQ(r.status, CountStatus::START_OUTSIDE);
    EXPECT_EQ(r.index, 1u);
    EXPECT_EQ(text_of(out[0]), "2023-12-30");
    EXPECT_EQ(out[1], 0);

    const std::vector<Days> starts = {day_of("2023-01-31"), day_of("2023-04-28"), day_of("1989-12-29")};
    std::vector<Days> ends(starts.size(), 0);
    r = add_period(f->market, starts, Period{1, TimeUnit::MONTHS}, Convention::MODIFIED_FOLLOWING, true, ends);
    EXPECT_EQ(r.status, CountStatus::START_OUTSIDE);
    EXPECT_EQ(r.index, 2u);
    EXPECT_EQ(text_of(ends[0]), "2023-02-28");
    EXPECT_EQ(text_of(ends[1]), "2023-05-31");

    const std::vector<std::int32_t> counts = {1, -1};
    r = add_period(f->market, std::span(starts).first(2), counts, TimeUnit::MONTHS, Convention::FOLLOWING, false, ends);
    EXPECT_EQ(r.status, CountStatus::OK);
    EXPECT_EQ(text_of(ends[0]), "2023-02-28");
    EXPECT_EQ(text_of(ends[1]), "2023-03-28");
}

// The span forms read moves sixteen dates at a time with AVX2's gathers
// where the processor has them: with and without, the same answers and the
// same first fault, over spans whose groups hold days outside the window,
// outside the years, far moves (the corners' run of days off) and a fault.
TEST(MarketSpans, GathersAnswerAsTheLoopOfOneDate) {
    const bool had = markets_gathers;
    auto f = std::make_unique<MarketFixture>(corners_calendar());
    market_calendar_build(f->market, 2021, 2026);  // a window inside the years: its edges are crossed
    std::vector<Days> days;
    for (Days d = f->market.first_day + 20; d <= f->market.last_day; d += 3) days.push_back(d);
    days.insert(days.begin() + 1234, f->market.last_day + 400);  // outside the years: the first fault
    for (const ConventionInfo& c : CONVENTIONS) {
        for (const Period p : {Period{0, TimeUnit::DAYS}, Period{10, TimeUnit::DAYS}, Period{-2, TimeUnit::WEEKS}}) {
            std::vector<Days> with(days.size(), 0), without(days.size(), 0);
            markets_gathers = true;
            const SpanResult a = p.count == 0 ? adjust(f->market, days, c.convention, with)
                                              : add_period(f->market, days, p, c.convention, false, with);
            markets_gathers = false;
            const SpanResult b = p.count == 0 ? adjust(f->market, days, c.convention, without)
                                              : add_period(f->market, days, p, c.convention, false, without);
            EXPECT_EQ(a.status, b.status) << c.name << " " << period_text(p);
            EXPECT_EQ(a.index, b.index) << c.name << " " << period_text(p);
            EXPECT_GT(a.index, 1000u) << c.name << " " << period_text(p);  // past the far moves
            EXPECT_EQ(std::vector<Days>(with.begin(), with.begin() + static_cast<std::ptrdiff_t>(a.index)),
                      std::vector<Days>(without.begin(), without.begin() + static_cast<std::ptrdiff_t>(b.index)))
                << c.name << " " << period_text(p);
        }
    }
    markets_gathers = had;
}

TEST(MarketSpans, AnswerAsOneDateAtATime) {
    auto f = shipped("nyse");
    market_calendar_build(f->market);
    std::vector<Days> days;
    for (Days d = day_of("1990-01-02"); d <= day_of("2199-12-31"); d += 3) days.push_back(d);
    std::vector<Days> out(days.size());
    for (const ConventionInfo& c : CONVENTIONS) {
        ASSERT_EQ(adjust(f->market, days, c.convention, out).status, CountStatus::OK) << c.name;
        for (std::size_t i = 0; i < days.size(); ++i)
            ASSERT_EQ(out[i], adjust(f->market, days[i], c.convention).day) << text_of(days[i]) << " " << c.name;
        for (const Period p : {Period{3, TimeUnit::MONTHS}, Period{-1, TimeUnit::YEARS}, Period{10, TimeUnit::DAYS},
                               Period{2, TimeUnit::WEEKS}}) {
            for (const bool eom : {false, true}) {
                const SpanResult r =
                    add_period(f->market, std::span(days).subspan(200, days.size() - 400), p, c.convention, eom, out);
                ASSERT_EQ(r.status, CountStatus::OK) << period_text(p) << " " << c.name;
                for (std::size_t i = 0; i < r.index; ++i)
                    ASSERT_EQ(out[i], add_period(f->market, days[i + 200], p, c.convention, eom).day)
                        << text_of(days[i + 200]) << " " << period_text(p) << " " << c.name;
            }
        }
    }
}

// ---------------------------------------------------------------- periods

TEST(Periods, ReadTheirText) {
    const struct {
        const char* text;
        Period period;
        const char* written;
    } cases[] = {
        {"3m", {3, TimeUnit::MONTHS}, "3m"},
        {"3M", {3, TimeUnit::MONTHS}, "3m"},
        {"2w", {2, TimeUnit::WEEKS}, "2w"},
        {"1y", {1, TimeUnit::YEARS}, "1y"},
        {"10d", {10, TimeUnit::DAYS}, "10d"},
        {"10D", {10, TimeUnit::DAYS}, "10d"},
        {"-2w", {-2, TimeUnit::WEEKS}, "-2w"},
        {"+1y", {1, TimeUnit::YEARS}, "1y"},
        {"0m", {0, TimeUnit::MONTHS}, "0m"},
        {"007d", {7, TimeUnit::DAYS}, "7d"},
        {"999999999d", {999'999'999, TimeUnit::DAYS}, "999999999d"},
    };
    for (const auto& c : cases) {
        Period p;
        std::string reason;
        ASSERT_TRUE(parse_period(c.text, p, reason)) << c.text << ": " << reason;
        EXPECT_EQ(p, c.period) << c.text;
        EXPECT_EQ(period_text(p), c.written);
    }
}

TEST(Periods, RefuseOtherText) {
    const std::string forms = "a period is a count and a unit: d days, w weeks, m months, y years (10d, 2w, 3m, 1y)";
    const struct {
        const char* text;
        std::string reason;
    } cases[] = {
        {"", "empty; " + forms},
        {"3", "no unit; " + forms},  // a bare count is working days, not a period
        {"m", "no count; " + forms},
        {"-", "no count; " + forms},
        {"+-3m", "no count; " + forms},
        {"3x", "'x' is no unit; " + forms},
        {"3mo", "'mo' is no unit; " + forms},
        {"3 m", "' m' is no unit; " + forms},
        {" 3m", "no count; " + forms},
        {"1000000000d", "a count beyond 999999999, which no period ends inside the years"},
    };
    for (const auto& c : cases) {
        Period p;
        std::string reason;
        EXPECT_FALSE(parse_period(c.text, p, reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
}

TEST(Periods, AddAsQuantLibAdvances) {
    auto f = shipped("nyse");
    market_calendar_build(f->market);
    const struct {
        const char* day;
        const char* period;
        Convention convention;
        bool eom;
        const char* answer;
    } cases[] = {
        // months clip to the month's last day before the convention
        {"2023-01-31", "1m", Convention::FOLLOWING, false, "2023-02-28"},
        {"2024-01-31", "1m", Convention::FOLLOWING, false, "2024-02-29"},
        {"2024-02-29", "1y", Convention::FOLLOWING, false, "2025-02-28"},
        // end of month: from the last working day to the last working day
        {"2023-04-28", "1m", Convention::MODIFIED_FOLLOWING, true, "2023-05-31"},
        {"2023-04-28", "1m", Convention::MODIFIED_FOLLOWING, false, "2023-05-30"},  // May 29 is Memorial Day
        // ... from a day off after it too (Saturday the 30th)
        {"2023-12-30", "1m", Convention::FOLLOWING, true, "2024-01-31"},
        {"2023-12-30", "1m", Convention::FOLLOWING, false, "2024-01-30"},
        // ... whatever the convention says: September 30 is a Saturday
        {"2023-06-30", "3m", Convention::UNADJUSTED, true, "2023-09-29"},
        {"2023-09-29", "-3m", Convention::PRECEDING, true, "2023-06-30"},
        {"2023-03-31", "-1m", Convention::FOLLOWING, true, "2023-02-28"},
        // ... not from the day before the last working day
        {"2023-06-29", "3m", Convention::UNADJUSTED, true, "2023-09-29"},
        {"2023-06-29", "4m", Convention::UNADJUSTED, true, "2023-10-29"},
        // ... not for weeks and days
        {"2023-06-30", "1w", Convention::FOLLOWING, true, "2023-07-07"},
        {"2023-06-30", "31d", Convention::FOLLOWING, true, "2023-07-31"},
        // calendar days, then the convention
        {"2023-12-22", "10d", Convention::FOLLOWING, false, "2024-01-02"},
        {"2023-12-22", "10d", Convention::PRECEDING, false, "2023-12-29"},
        // a count of 0 adjusts, end of month or not
        {"2023-12-30", "0m", Convention::FOLLOWING, true, "2024-01-02"},
        {"2023-12-30", "0d", Convention::UNADJUSTED, false, "2023-12-30"},
        // outside the years, as start, as the day reached, or once moved
        {"1989-12-29", "1m", Convention::FOLLOWING, false, "start outside"},
        {"1990-01-31", "-1m", Convention::FOLLOWING, false, "-"},
        {"1990-02-01", "-1m", Convention::PRECEDING, false, "-"},  // January 1, 1990 is a holiday
        {"9999-12-31", "1d", Convention::PRECEDING, false, "-"},
        {"2023-01-01", "-999999999d", Convention::FOLLOWING, false, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " " + c.period + " " + std::string(convention_name(c.convention)) +
                     (c.eom ? " eom" : ""));
        Period p;
        std::string reason;
        ASSERT_TRUE(parse_period(c.period, p, reason));
        EXPECT_EQ(text_of(add_period(f->market, day_of(c.day), p, c.convention, c.eom)), c.answer);
    }
}

TEST(Periods, AddMonthsAsTheCivilCalendarDoes) {
    // Months added to days across the whole range, with the tables of a
    // window and without, against the standard library's calendar.
    using namespace std::chrono;
    MarketFixture f(corners_calendar());
    MarketCalendar windowed = f.market;
    market_calendar_build(windowed);
    for (Days day = FIRST_DAY; day <= LAST_DAY; day += 997) {
        for (std::int64_t months = -2400; months <= 2400; months += 37) {
            const year_month_day ymd{sys_days{std::chrono::days{day}}};
            const year_month_day reached = ymd + std::chrono::months{months};
            Days expected = NO_DAY;
            if (int{reached.year()} >= FIRST_YEAR && int{reached.year()} <= LAST_YEAR) {
                const year_month_day clipped = reached.ok() ? reached : reached.year() / reached.month() / last;
                expected = static_cast<Days>(sys_days{clipped}.time_since_epoch().count());
            }
            ASSERT_EQ(add_months(f.market, day, months), expected) << text_of(day) << " " << months;
        }
    }
    for (Days day = day_of("2020-01-01"); day <= day_of("2030-12-31"); ++day)
        for (std::int64_t months : {-130, -1, 1, 12, 131})
            ASSERT_EQ(add_months(windowed, day, months), add_months(f.market, day, months)) << text_of(day);
}

// ---------------------------------------------------------------- schedules

struct ScheduleRow {
    const char* from;
    const char* to;
    const char* every;
    Direction direction;
    const char* first;  // "" for none
    const char* next_to_last;
    bool eom;
    Convention convention;
    Convention end_convention;
    const char* unadjusted;  // the dates, one blank between
    const char* adjusted;    // each after the first with R (a regular period ends on it) or S (a stub)
};

std::string joined(const std::vector<ScheduleDate>& dates, bool adjusted) {
    std::string s;
    for (const ScheduleDate& d : dates) {
        if (!s.empty()) s += ' ';
        if (adjusted && d.kind != PeriodKind::START) s += d.kind == PeriodKind::REGULAR ? 'R' : 'S';
        s += text_of(adjusted ? d.date : d.unadjusted);
    }
    return s;
}

ScheduleRequest request_of(const ScheduleRow& row) {
    ScheduleRequest rq;
    rq.from = day_of(row.from);
    rq.to = day_of(row.to);
    std::string reason;
    EXPECT_TRUE(parse_period(row.every, rq.every, reason));
    rq.direction = row.direction;
    if (*row.first) rq.first = day_of(row.first);
    if (*row.next_to_last) rq.next_to_last = day_of(row.next_to_last);
    rq.end_of_month = row.eom;
    rq.convention = row.convention;
    rq.end_convention = row.end_convention;
    return rq;
}

constexpr Direction FWD = Direction::FORWARD, BWD = Direction::BACKWARD;
constexpr Convention F = Convention::FOLLOWING, MF = Convention::MODIFIED_FOLLOWING, P = Convention::PRECEDING,
                     N = Convention::NEAREST, U = Convention::UNADJUSTED;

TEST(Schedules, AreMadeAsQuantLibMakesThem) {
    auto f = shipped("nyse");
    market_calendar_build(f->market);
    const ScheduleRow rows[] = {
        // forward: a short stub at the back (March 31, 2024 is a Sunday, the
        // 29th Good Friday)
        {"2023-03-15", "2024-03-31", "3m", FWD, "", "", false, MF, MF,
         "2023-03-15 2023-06-15 2023-09-15 2023-12-15 2024-03-15 2024-03-31",
         "2023-03-15 R2023-06-15 R2023-09-15 R2023-12-15 R2024-03-15 S2024-03-28"},
        // backward: the stub at the front
        {"2023-03-15", "2024-03-31", "3m", BWD, "", "", false, MF, MF,
         "2023-03-15 2023-03-31 2023-06-30 2023-09-30 2023-12-31 2024-03-31",
         "2023-03-15 S2023-03-31 R2023-06-30 R2023-09-29 R2023-12-29 R2024-03-28"},
        // backward with end of month: FROM moves to its month's last working
        // day, and the stub it made goes
        {"2023-03-15", "2024-03-31", "3m", BWD, "", "", true, MF, MF,
         "2023-03-31 2023-06-30 2023-09-30 2023-12-31 2024-03-31",
         "2023-03-31 R2023-06-30 R2023-09-29 R2023-12-29 R2024-03-28"},
        // ... not with the end convention unadjusted: TO moves to the last
        // day of its month, FROM stays as it is
        {"2023-03-15", "2024-03-31", "3m", BWD, "", "", true, MF, U,
         "2023-03-15 2023-03-31 2023-06-30 2023-09-30 2023-12-31 2024-03-31",
         "2023-03-15 S2023-03-31 R2023-06-30 R2023-09-29 R2023-12-29 R2024-03-31"},
        // ... with the convention unadjusted, inner dates on calendar month ends
        {"2023-03-15", "2024-03-31", "3m", BWD, "", "", true, U, MF,
         "2023-03-31 2023-06-30 2023-09-30 2023-12-31 2024-03-31",
         "2023-03-31 R2023-06-30 R2023-09-30 R2023-12-31 R2024-03-28"},
        // forward from a month end: each step on a month end; with end of
        // month TO in mid-June moves to June's last working day
        {"2023-01-31", "2023-06-15", "1m", FWD, "", "", true, F, F,
         "2023-01-31 2023-02-28 2023-03-31 2023-04-30 2023-05-31 2023-06-30",
         "2023-01-31 R2023-02-28 R2023-03-31 R2023-04-28 R2023-05-31 S2023-06-30"},
        {"2023-01-31", "2023-06-15", "1m", FWD, "", "", true, F, U,
         "2023-01-31 2023-02-28 2023-03-31 2023-04-30 2023-05-31 2023-06-15",
         "2023-01-31 R2023-02-28 R2023-03-31 R2023-04-28 R2023-05-31 S2023-06-15"},
        // ... without it, each step counted from FROM clips and comes back to
        // the 31st (April 30 is a Sunday)
        {"2023-01-31", "2023-06-15", "1m", FWD, "", "", false, F, F,
         "2023-01-31 2023-02-28 2023-03-31 2023-04-30 2023-05-31 2023-06-15",
         "2023-01-31 R2023-02-28 R2023-03-31 R2023-05-01 R2023-05-31 S2023-06-15"},
        // first and next-to-last dates: irregular periods at either end
        {"2023-01-15", "2023-12-15", "3m", FWD, "2023-02-01", "", false, MF, MF,
         "2023-01-15 2023-02-01 2023-05-01 2023-08-01 2023-11-01 2023-12-15",
         "2023-01-17 S2023-02-01 R2023-05-01 R2023-08-01 R2023-11-01 S2023-12-15"},
        {"2023-01-15", "2023-12-15", "3m", FWD, "2023-04-15", "", false, MF, MF,  // one step: regular
         "2023-01-15 2023-04-15 2023-07-15 2023-10-15 2023-12-15",
         "2023-01-17 R2023-04-17 R2023-07-17 R2023-10-16 S2023-12-15"},
        {"2023-01-15", "2023-12-15", "3m", BWD, "", "2023-11-01", false, MF, MF,
         "2023-01-15 2023-02-01 2023-05-01 2023-08-01 2023-11-01 2023-12-15",
         "2023-01-17 S2023-02-01 R2023-05-01 R2023-08-01 R2023-11-01 S2023-12-15"},
        {"2023-01-15", "2023-12-15", "3m", FWD, "2023-02-01", "2023-11-01", false, MF, MF,
         "2023-01-15 2023-02-01 2023-05-01 2023-08-01 2023-11-01 2023-12-15",
         "2023-01-17 S2023-02-01 R2023-05-01 R2023-08-01 R2023-11-01 S2023-12-15"},
        // QuantLib lists April 30, 2025 twice (the first date moved to its
        // month's end, and the step from TO): once here
        {"2025-01-31", "2029-04-30", "12m", BWD, "2025-04-23", "", true, N, F,
         "2025-01-31 2025-04-30 2026-04-30 2027-04-30 2028-04-30 2029-04-30",
         "2025-01-31 S2025-04-30 R2026-04-30 R2027-04-30 R2028-04-28 R2029-04-30"},
        // weeks and days: no end of month
        {"2023-12-01", "2024-01-05", "1w", FWD, "", "", true, F, F,
         "2023-12-01 2023-12-08 2023-12-15 2023-12-22 2023-12-29 2024-01-05",
         "2023-12-01 R2023-12-08 R2023-12-15 R2023-12-22 R2023-12-29 R2024-01-05"},
        {"2023-12-20", "2024-01-10", "10d", BWD, "", "", false, P, P, "2023-12-20 2023-12-21 2023-12-31 2024-01-10",
         "2023-12-20 S2023-12-21 R2023-12-29 R2024-01-10"},
    };
    for (const ScheduleRow& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " " + row.to + " " + row.every);
        const ScheduleResult r = make_schedule(f->market, request_of(row));
        ASSERT_EQ(r.status, ScheduleStatus::OK) << r.fault.reason;
        EXPECT_EQ(joined(r.dates, false), row.unadjusted);
        EXPECT_EQ(joined(r.dates, true), row.adjusted);
    }
}

TEST(Schedules, DropTheDateNextToAnEndThatMovedOntoIt) {
    // With the end-of-month rule a date next to an end can move onto it:
    // it goes, and the period left is regular, as the two were one day.
    const struct {
        const char* calendar;
        ScheduleRow row;
    } cases[] = {
        // the next-to-last date, June 6, moves to June 30, TO's day
        {"uk",
         {"2014-03-31", "2014-06-30", "1m", FWD, "", "2014-06-06", true, N, N,
          "2014-03-31 2014-04-30 2014-05-31 2014-06-30", "2014-03-31 R2014-04-30 R2014-05-30 R2014-06-30"}},
        // the first date, January 10, moves to January 31, where FROM moves
        {"us",
         {"2000-01-02", "2002-03-31", "12m", BWD, "2000-01-10", "", true, U, Convention::MODIFIED_PRECEDING,
          "2000-01-31 2000-03-31 2001-03-31 2002-03-31", "2000-01-31 R2000-03-31 R2001-03-31 R2002-03-29"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.calendar) + " " + c.row.from + " " + c.row.to);
        auto f = shipped(c.calendar);
        const ScheduleResult r = make_schedule(f->market, request_of(c.row));
        ASSERT_EQ(r.status, ScheduleStatus::OK) << r.fault.reason;
        EXPECT_EQ(joined(r.dates, false), c.row.unadjusted);
        EXPECT_EQ(joined(r.dates, true), c.row.adjusted);
    }
}

TEST(Schedules, AreTheSameFromTheCount) {
    // The first pass steps and compares through the tables' month and
    // move shortcuts; without tables every answer comes from the count.
    auto built = shipped("nyse"), bare = shipped("nyse");
    market_calendar_build(built->market);
    std::vector<ScheduleDate> a, b;
    ScheduleFault fa, fb;
    int made = 0;
    for (const char* every : {"1m", "3m", "6m", "1y", "2w", "45d"}) {
        for (Days from = day_of("1991-01-31"); from < day_of("2140-01-01"); from += 1009) {
            for (const Direction d : {FWD, BWD}) {
                for (const bool eom : {false, true}) {
                    ScheduleRequest rq;
                    rq.from = from;
                    rq.to = from + 3653;
                    std::string reason;
                    ASSERT_TRUE(parse_period(every, rq.every, reason));
                    rq.direction = d;
                    rq.end_of_month = eom;
                    rq.convention = MF;
                    rq.end_convention = (from / 1009) % 2 ? U : P;
                    ASSERT_EQ(make_schedule(built->market, rq, a, fa), make_schedule(bare->market, rq, b, fb));
                    ASSERT_EQ(a, b) << text_of(from) << " " << every;
                    made += !a.empty();
                }
            }
        }
    }
    EXPECT_GT(made, 1000);
}

TEST(Schedules, RefuseBadRequestsNamingTheField) {
    auto f = shipped("nyse");
    const ScheduleRow base{"2023-03-15", "2024-03-31", "3m", FWD, "", "", false, MF, MF, "", ""};
    const std::string between = "must lie after FROM (2023-03-15) and before TO (2024-03-31)";
    struct Case {
        ScheduleRow row;
        ScheduleStatus status;
        ScheduleField field;
        const char* value;
        std::string reason;
    };
    const auto with = [&](auto change) {
        ScheduleRow row = base;
        change(row);
        return row;
    };
    const Case cases[] = {
        {with([](ScheduleRow& r) { r.every = "0m"; }), ScheduleStatus::BAD_REQUEST, ScheduleField::EVERY, "0m",
         "not a step forward: a schedule steps by a positive period (1w, 3m, 1y)"},
        {with([](ScheduleRow& r) { r.every = "-1y"; }), ScheduleStatus::BAD_REQUEST, ScheduleField::EVERY, "-1y",
         "not a step forward: a schedule steps by a positive period (1w, 3m, 1y)"},
        {with([](ScheduleRow& r) { r.from = "1989-06-01"; }), ScheduleStatus::START_OUTSIDE, ScheduleField::FROM,
         "1989-06-01", "outside the years of calendar 'nyse' (1990-9999)"},
        {with([](ScheduleRow& r) { r.first = "1989-06-01"; }), ScheduleStatus::START_OUTSIDE, ScheduleField::FIRST,
         "1989-06-01", "outside the years of calendar 'nyse' (1990-9999)"},
        {with([](ScheduleRow& r) { r.to = "2023-03-15"; }), ScheduleStatus::BAD_REQUEST, ScheduleField::TO,
         "2023-03-15", "must lie after FROM (2023-03-15)"},
        {with([](ScheduleRow& r) { r.to = "2022-03-15"; }), ScheduleStatus::BAD_REQUEST, ScheduleField::TO,
         "2022-03-15", "must lie after FROM (2023-03-15)"},
        {with([](ScheduleRow& r) { r.first = "2023-03-15"; }), ScheduleStatus::BAD_REQUEST, ScheduleField::FIRST,
         "2023-03-15", between},
        {with([](ScheduleRow& r) { r.first = "2024-03-31"; }), ScheduleStatus::BAD_REQUEST, ScheduleField::FIRST,
         "2024-03-31", between},
        {with([](ScheduleRow& r) { r.first = "2025-01-01"; }), ScheduleStatus::BAD_REQUEST, ScheduleField::FIRST,
         "2025-01-01", between},
        {with([](ScheduleRow& r) { r.next_to_last = "2024-03-31"; }), ScheduleStatus::BAD_REQUEST,
         ScheduleField::NEXT_TO_LAST, "2024-03-31", between},
        {with([](ScheduleRow& r) { r.next_to_last = "2023-03-01"; }), ScheduleStatus::BAD_REQUEST,
         ScheduleField::NEXT_TO_LAST, "2023-03-01", between},
        {with([](ScheduleRow& r) { r.first = "2023-06-01", r.next_to_last = "2023-06-01"; }),
         ScheduleStatus::BAD_REQUEST, ScheduleField::NEXT_TO_LAST, "2023-06-01",
         "must lie after the first date (2023-06-01)"},
        {with([](ScheduleRow& r) { r.first = "2023-09-01", r.next_to_last = "2023-06-01"; }),
         ScheduleStatus::BAD_REQUEST, ScheduleField::NEXT_TO_LAST, "2023-06-01",
         "must lie after the first date (2023-09-01)"},
        // a Saturday to a Sunday: both move to Monday
        {with([](ScheduleRow& r) { r.from = "2023-06-10", r.to = "2023-06-11", r.every = "1w"; }),
         ScheduleStatus::BAD_REQUEST, ScheduleField::TO, "2023-06-11",
         "gives a schedule of a single date: FROM (2023-06-10) and TO fall on one working day once adjusted"},
        // ... also when TO stays unadjusted (QuantLib: "degenerate single date")
        {with([](ScheduleRow& r) { r.from = "2023-06-10", r.to = "2023-06-12", r.every = "1w", r.end_convention = U; }),
         ScheduleStatus::BAD_REQUEST, ScheduleField::TO, "2023-06-12",
         "gives a schedule of a single date: FROM (2023-06-10) and TO fall on one working day once adjusted"},
        // January 1, 1990 is a holiday and the calendar's first day
        {with([](ScheduleRow& r) { r.from = "1990-01-01", r.to = "1990-06-01", r.convention = P; }),
         ScheduleStatus::RESULT_OUTSIDE, ScheduleField::FROM, "1990-01-01",
         "the schedule's date 1990-01-01 would move outside the years of calendar 'nyse' (1990-9999)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row.from) + " " + c.row.to + " " + c.row.every + " first " + c.row.first +
                     " next-to-last " + c.row.next_to_last);
        const ScheduleResult r = make_schedule(f->market, request_of(c.row));
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.dates.empty());
        EXPECT_EQ(schedule_field_name(r.fault.field), schedule_field_name(c.field));
        EXPECT_EQ(r.fault.value, c.value);
        EXPECT_EQ(r.fault.reason, c.reason);
    }
}

}  // namespace

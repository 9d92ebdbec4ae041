// questions_test.cpp - the working-time questions: the pinned ones, the
// hand-checked table (cases.txt) through the index and through the stepping
// reference, and the index against the reference over random questions on
// calendars that reach the corners (breaks, nights, short days, whole days,
// clock changes, a day that never was, more intervals a day than the
// index's lanes, the ends of the years).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hours_calendars.h"

namespace {

using namespace hours_test;
using std::chrono::hours;
using std::chrono::minutes;

// ---------------------------------------------------------------- the pinned questions

class PinnedQuestions : public ::testing::Test {
protected:
    std::unique_ptr<Counted> ny = every_day("none", "09:00-17:00", "America/New_York");
    Instant t(const char* text) { return at(*ny, text); }
    InstantResult add(const char* from, seconds d) { return add_working_time(ny->index, t(from), d); }
    InstantResult ok(const char* text) { return {HoursStatus::OK, t(text)}; }
};

TEST_F(PinnedQuestions, AddEndsAtTheCloseAndZeroStays) {
    EXPECT_EQ(add("2027-01-08T16:00", hours{1}), ok("2027-01-08T17:00"));   // Fri 17:00, not Monday
    EXPECT_EQ(add("2027-01-08T16:30", hours{1}), ok("2027-01-11T09:30"));   // Mon 09:30
    EXPECT_EQ(add("2027-01-09T10:00", hours{1}), ok("2027-01-11T10:00"));   // Sat 10:00 + 1h: Mon 10:00
    EXPECT_EQ(add("2027-01-11T08:00", hours{1}), ok("2027-01-11T10:00"));   // Mon 08:00 + 1h: Mon 10:00
    EXPECT_EQ(add("2027-01-11T09:00", hours{-1}), ok("2027-01-08T16:00"));  // Mon 09:00 - 1h: Fri 16:00
    EXPECT_EQ(add("2027-01-09T10:00", hours{0}), ok("2027-01-09T10:00"));   // closed, and unchanged
    EXPECT_EQ(add("2027-01-08T12:00", hours{0}), ok("2027-01-08T12:00"));   // open, and unchanged

    auto lunch = every_day("none", "09:00-12:00,13:00-17:00", "America/New_York");
    EXPECT_EQ(add_working_time(lunch->index, at(*lunch, "2027-01-11T11:00"), hours{2}).at,
              at(*lunch, "2027-01-11T14:00"));
}

TEST_F(PinnedQuestions, Between) {
    EXPECT_EQ(working_time_between(ny->index, t("2027-01-08T16:00"), t("2027-01-11T10:00")).working, hours{2});
    EXPECT_EQ(working_time_between(ny->index, t("2027-01-11T10:00"), t("2027-01-08T16:00")).working, hours{-2});
    EXPECT_EQ(working_time_between(ny->index, t("2027-01-09T10:00"), t("2027-01-10T10:00")).working, hours{0});
}

TEST_F(PinnedQuestions, AddOfBetweenGivesBackAnInstantThatIsOpenOrAClose) {
    const Instant from = t("2027-01-08T16:00");
    for (const char* to : {"2027-01-11T10:00", "2027-01-08T17:00", "2027-01-11T17:00", "2027-01-08T16:00",
                           "2027-01-08T09:00", "2027-01-07T16:59:59", "2027-01-06T09:00"}) {
        const seconds d = working_time_between(ny->index, from, t(to)).working;
        EXPECT_EQ(add_working_time(ny->index, from, d), ok(to)) << to;
    }
    // Back to a close it lands on the opening after it: the latest instant
    // with that much working time after it.
    const seconds d = working_time_between(ny->index, from, t("2027-01-07T17:00")).working;
    EXPECT_EQ(add_working_time(ny->index, from, d), ok("2027-01-08T09:00"));
}

TEST_F(PinnedQuestions, OpenNextOpenNextClose) {
    EXPECT_FALSE(is_open(ny->index, t("2027-01-08T17:00")).open);  // half open: 17:00 is closed
    EXPECT_TRUE(is_open(ny->index, t("2027-01-08T09:00")).open);
    EXPECT_EQ(next_open(ny->index, t("2027-01-08T17:00")), ok("2027-01-11T09:00"));
    EXPECT_EQ(next_open(ny->index, t("2027-01-08T10:00")), ok("2027-01-08T10:00"));  // open: itself
    EXPECT_EQ(next_close(ny->index, t("2027-01-08T10:00")), ok("2027-01-08T17:00"));
    EXPECT_EQ(next_close(ny->index, t("2027-01-09T10:00")), ok("2027-01-11T17:00"));
}

TEST(Holidays, StayDays) {
    auto fed = every_day("fed", "09:00-17:00", "America/New_York");
    EXPECT_EQ(add_working_time(fed->index, at(*fed, "2027-01-15T15:00"), hours{8}).at, at(*fed, "2027-01-19T15:00"));
}

// ---------------------------------------------------------------- the table

std::uint8_t weekend_from(const std::string& text) {
    if (text == "none") return 0;
    static const char* const names[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    std::uint8_t mask = 0;
    std::stringstream in(text);
    std::string name;
    while (std::getline(in, name, ',')) {
        bool found = false;
        for (int w = 0; w < 7; ++w)
            if (name == names[w]) mask |= static_cast<std::uint8_t>(1 << w), found = true;
        EXPECT_TRUE(found) << "weekday " << name;
    }
    return mask;
}

Days date_from(const std::string& text) {
    TimeStamp stamp;
    std::string reason;
    EXPECT_TRUE(parse_time_stamp(text, stamp, reason)) << text << ": " << reason;
    return static_cast<Days>(std::chrono::floor<std::chrono::days>(stamp.civil).time_since_epoch().count());
}

std::unique_ptr<Counted> calendar_from(const std::vector<std::string>& keys) {
    DayRules rules;
    OpeningHours hours;
    std::string zone;
    static const char* const weekdays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    for (const std::string& kv : keys) {
        const std::size_t eq = kv.find('=');
        const std::string key = kv.substr(0, eq), value = kv.substr(eq + 1);
        if (key == "days") {
            rules = day_rules(value);
        } else if (key == "weekend") {
            set_weekend(rules, weekend_from(value));
        } else if (key == "years") {
            set_years(rules, std::stoi(value.substr(0, 4)), std::stoi(value.substr(5)));
        } else if (key == "zone") {
            zone = value;
        } else if (key == "hours") {
            const OpeningHours every = same_every_day(openings(value));
            hours.weekdays = every.weekdays;
        } else if (key == "short") {
            std::stringstream in(value);
            std::string item;
            while (std::getline(in, item, ';'))
                set_short_day(hours, date_from(item.substr(0, 10)), openings(item.substr(11)));
        } else {
            bool found = false;
            for (int w = 0; w < 7; ++w)
                if (key == weekdays[w]) hours.weekdays[static_cast<std::size_t>(w)] = openings(value), found = true;
            EXPECT_TRUE(found) << "key " << key;
        }
    }
    return counted(std::move(rules), std::move(hours), zone);
}

std::string status_text(HoursStatus s) {
    return s == HoursStatus::START_OUTSIDE ? "error:outside" : "error:result-outside";
}

// The answer to one question as the table writes it; by the index, or by
// the stepping reference.
std::string answer(Counted& c, HoursIndex& index, const std::vector<std::string>& q, bool reference) {
    const std::string& question = q[0];
    auto instant = [&](const std::string& text, Instant& out, std::string& fault) {
        std::string reason;
        if (read_time_stamp(text, c.zone, out, reason)) return true;
        fault = reason.find("does not exist") != std::string::npos ? "error:skipped" : "error:time-stamp";
        return false;
    };
    auto instant_answer = [&](InstantResult r) {
        return r.status == HoursStatus::OK ? time_stamp_text(r.at, c.zone) : status_text(r.status);
    };
    std::string fault;
    if (question == "list") {
        std::vector<DaySchedule> days;
        const HoursStatus s = schedule_of_days(index, date_from(q[1]), date_from(q[2]), days);
        if (s != HoursStatus::OK) return status_text(s);
        std::string out;
        for (const DaySchedule& d : days) {
            if (!out.empty()) out += ' ';
            out += time_stamp_text(Instant{std::chrono::days{d.day}}, Zone()).substr(0, 10) + ":";
            if (!d.working) out += "closed";
            if (d.working && d.openings.empty()) out += "none";
            for (std::size_t i = 0; i < d.openings.size(); ++i)
                out += (i ? "," : "") + time_stamp_text(d.openings[i].begin, c.zone) + "/" +
                       time_stamp_text(d.openings[i].end, c.zone);
        }
        return out;
    }
    Instant t;
    if (!instant(q[1], t, fault)) return fault;
    if (question == "add") {
        seconds d;
        std::string reason;
        if (!parse_duration(q[2], d, reason)) return "error:duration";
        return instant_answer(reference ? add_working_time_by_steps(c.hours, c.zone, *c.count, t, d)
                                        : add_working_time(index, t, d));
    }
    if (question == "between") {
        Instant u;
        if (!instant(q[2], u, fault)) return fault;
        const DurationResult r = reference ? working_time_between_by_steps(c.hours, c.zone, *c.count, t, u)
                                           : working_time_between(index, t, u);
        return r.status == HoursStatus::OK ? duration_text(r.working) : status_text(r.status);
    }
    if (question == "open") {
        const OpenResult r = reference ? is_open_by_steps(c.hours, c.zone, *c.count, t) : is_open(index, t);
        return r.status != HoursStatus::OK ? status_text(r.status) : r.open ? "open" : "closed";
    }
    if (question == "next-open")
        return instant_answer(reference ? next_open_by_steps(c.hours, c.zone, *c.count, t) : next_open(index, t));
    if (question == "next-close")
        return instant_answer(reference ? next_close_by_steps(c.hours, c.zone, *c.count, t) : next_close(index, t));
    ADD_FAILURE() << "no question " << question;
    return "";
}

TEST(CaseTable, EveryAnswerByIndexAndByReference) {
    std::ifstream file(CASES_FILE);
    ASSERT_TRUE(file) << CASES_FILE;
    std::map<std::string, std::unique_ptr<Counted>> calendars;
    std::string line;
    int line_number = 0, cases = 0;
    while (std::getline(file, line)) {
        ++line_number;
        if (line.empty() || line[0] == '#') continue;
        std::stringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        SCOPED_TRACE("cases.txt:" + std::to_string(line_number) + ": " + line);
        if (words[0] == "calendar") {
            calendars[words[1]] = calendar_from({words.begin() + 2, words.end()});
            continue;
        }
        const auto arrow = std::find(words.begin(), words.end(), "=>");
        ASSERT_NE(arrow, words.end());
        ASSERT_TRUE(calendars.count(words[0])) << "no calendar " << words[0];
        Counted& c = *calendars[words[0]];
        const std::vector<std::string> question(words.begin() + 1, arrow);
        std::string expected;
        for (auto w = arrow + 1; w != words.end(); ++w) expected += (expected.empty() ? "" : " ") + *w;
        // The calendar's own index (built on by every case before), a fresh
        // one (built for this case alone), and the reference.
        EXPECT_EQ(answer(c, c.index, question, false), expected) << "index";
        HoursIndex fresh = c.fresh_index();
        EXPECT_EQ(answer(c, fresh, question, false), expected) << "fresh index";
        if (question[0] != "list") {
            EXPECT_EQ(answer(c, c.index, question, true), expected) << "reference";
        }
        ++cases;
    }
    EXPECT_GE(cases, 40);
}

// ---------------------------------------------------------------- the index against the reference

struct Sample {
    const char* name;
    std::unique_ptr<Counted> (*make)();
    int first_year, last_year;       // where the instants fall
    std::int64_t most_hours = 2000;  // the longest durations
};

std::unique_ptr<Counted> make_from(std::vector<std::string> keys) { return calendar_from(keys); }

const Sample SAMPLES[] = {
    {"ny",
     [] {
         return make_from({"days=none", "zone=America/New_York", "hours=09:00-17:00"});
     },
     2020, 2031},
    {"fed_break",
     [] {
         return make_from({"days=fed", "zone=America/New_York", "hours=09:00-12:00,13:00-17:00"});
     },
     2020, 2031},
    {"helpdesk",
     [] {
         return make_from({"days=fed", "weekend=sun", "zone=America/Chicago", "mon=08:00-18:00", "tue=08:00-18:00",
                           "wed=08:00-18:00", "thu=08:00-18:00", "fri=08:00-18:00", "sat=09:00-13:00"});
     },
     2020, 2031},
    {"night",
     [] {
         return make_from({"days=ca", "zone=Europe/Berlin", "hours=22:00-06:00"});
     },
     2020, 2031},
    {"all_ny",
     [] {
         return make_from({"days=fed", "weekend=none", "zone=America/New_York", "hours=00:00-24:00"});
     },
     2020, 2031},
    {"overlapping",
     [] {
         return make_from({"days=none", "weekend=none", "zone=America/New_York", "hours=00:00-02:00,20:00-03:00",
                           "sat=00:00-24:00,22:00-06:00", "sun=01:30-02:30"});
     },
     2020, 2031},
    {"early",
     [] {
         return make_from({"days=fed", "zone=America/New_York", "hours=09:30-16:00",
                           "short=2024-11-29=09:30-13:00;2024-12-24=09:30-13:00;2025-07-03=09:30-13:00;"
                           "2025-11-28=09:30-13:00;2025-12-24=09:30-13:00;2026-03-09=02:00-03:00,12:00-13:00"});
     },
     2024, 2026},
    {"many",
     [] {
         return make_from({"days=none", "zone=Europe/Berlin",
                           "hours=06:00-07:00,08:00-09:00,10:00-11:00,12:00-13:00,14:00-15:00,16:00-17:00"});
     },
     2020, 2031},
    {"apia",
     [] {
         return make_from({"days=none", "zone=Pacific/Apia", "hours=09:00-17:00"});
     },
     2010, 2013},
    // Open without end but for the end of their years.
    {"all_apia",
     [] {
         return make_from({"days=none", "weekend=none", "years=2011-2012", "zone=Pacific/Apia", "hours=00:00-24:00"});
     },
     2011, 2012},
    {"cairo",
     [] {
         return make_from(
             {"days=none", "weekend=none", "years=2012-2017", "zone=Africa/Cairo", "hours=00:00-01:00,23:00-24:00"});
     },
     2013, 2016},
    // Past the years for which the zone library lists transitions (2437):
    // the rest by the 400-year cycle.
    {"far",
     [] {
         return make_from({"days=fed", "zone=America/New_York", "hours=09:00-17:00"});
     },
     2430, 2445},
    {"last_years",
     [] {
         return make_from({"days=fed", "weekend=none", "zone=Europe/Berlin", "hours=00:00-24:00"});
     },
     9990, 9999},
    {"lord_howe",
     [] {
         return make_from({"days=none", "weekend=none", "zone=Australia/Lord_Howe", "hours=01:00-03:00"});
     },
     2020, 2031},
    {"kathmandu",
     [] {
         return make_from({"days=none", "weekend=sat", "zone=Asia/Kathmandu", "hours=10:00-17:00"});
     },
     1984, 1988},
    {"short_years",
     [] {
         return make_from({"days=none", "years=2021-2022", "zone=America/Chicago", "hours=07:00-19:00"});
     },
     2021, 2022},
    // Half an hour a week: a sample of the index's table every few minutes
    // of working time, and a week between openings, longer than its window.
    {"rare",
     [] {
         return make_from({"days=none", "zone=UTC", "wed=12:00-12:30"});
     },
     2020, 2031, 100},
};

std::string show(const Counted& c, Instant t) { return time_stamp_text(t, c.zone); }

class AgainstReference : public ::testing::TestWithParam<std::size_t> {};

TEST_P(AgainstReference, RandomQuestions) {
    const Sample& sample = SAMPLES[GetParam()];
    const std::unique_ptr<Counted> c = sample.make();
    const std::int64_t lo =
        Instant{std::chrono::sys_days{std::chrono::year{sample.first_year} / 1 / 1}}.time_since_epoch().count();
    const std::int64_t hi =
        Instant{std::chrono::sys_days{std::chrono::year{sample.last_year + 1} / 1 / 1}}.time_since_epoch().count();
    std::mt19937_64 rng(20270108 + GetParam());
    std::uniform_int_distribution<std::int64_t> instants(lo, hi - 1);
    std::uniform_int_distribution<std::int64_t> long_durations(-sample.most_hours * 3600, sample.most_hours * 3600),
        short_durations(-50 * 3600, 50 * 3600);
    auto snapped = [&](std::int64_t s, std::int64_t step) {
        return rng() % 2 ? s : s - ((s % step) + step) % step;  // half of them on whole half hours
    };
    constexpr int QUESTIONS = 800;
    for (int i = 0; i < QUESTIONS; ++i) {
        const Instant t{seconds{snapped(instants(rng), 1800)}};
        const seconds d{snapped(i % 2 ? long_durations(rng) : short_durations(rng), 1800)};
        const Instant u{seconds{
            snapped(t.time_since_epoch().count() + (i % 2 ? long_durations(rng) : short_durations(rng)) * 3, 1800)}};
        SCOPED_TRACE(std::string(sample.name) + " t=" + show(*c, t) + " d=" + duration_text(d) + " u=" + show(*c, u));
        const Counted& k = *c;
        // Every other question on a fresh index, so that the stretch is
        // built from its first instant and grown both ways.
        HoursIndex fresh = k.fresh_index();
        HoursIndex& index = i % 2 ? c->index : fresh;
        EXPECT_EQ(add_working_time(index, t, d), add_working_time_by_steps(k.hours, k.zone, *k.count, t, d));
        EXPECT_EQ(working_time_between(index, t, u), working_time_between_by_steps(k.hours, k.zone, *k.count, t, u));
        EXPECT_EQ(is_open(index, t), is_open_by_steps(k.hours, k.zone, *k.count, t));
        EXPECT_EQ(next_open(index, t), next_open_by_steps(k.hours, k.zone, *k.count, t));
        EXPECT_EQ(next_close(index, t), next_close_by_steps(k.hours, k.zone, *k.count, t));
        // add(t, between(t, u)) is u: ahead, when the second before u is
        // open (u is open but no opening's start, or u is a close); back,
        // when u is open.
        const DurationResult b = working_time_between(index, t, u);
        if (b.status == HoursStatus::OK && is_open(index, u >= t ? u - seconds{1} : u).open) {
            EXPECT_EQ(add_working_time(index, t, b.working), (InstantResult{HoursStatus::OK, u}));
        }
        if (::testing::Test::HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Calendars, AgainstReference, ::testing::Range<std::size_t>(0, std::size(SAMPLES)),
                         [](const ::testing::TestParamInfo<std::size_t>& p) { return SAMPLES[p.param].name; });

// Every half hour of the day either side of each clock change: where a
// day's intervals meet the zone's transitions.
TEST(ClockChanges, EveryHalfHourAroundThemAgainstReference) {
    for (const char* zone :
         {"America/New_York", "Europe/Berlin", "Australia/Lord_Howe", "Pacific/Apia", "Africa/Cairo"}) {
        for (const char* hours_text : {"00:00-24:00", "01:00-03:00", "22:00-02:30"}) {
            const std::unique_ptr<Counted> c =
                make_from({"days=none", "weekend=none", "years=2010-2016", std::string("zone=") + zone,
                           std::string("hours=") + hours_text});
            std::vector<Instant> changes;
            for (Instant t = at(*c, "2011-06-01T00:00Z"); t < at(*c, "2015-01-01T00:00Z");) {
                const auto next = c->zone.next_transition(t);
                if (!next || next->at >= at(*c, "2015-01-01T00:00Z")) break;
                changes.push_back(next->at);
                t = next->at;
            }
            for (const Instant change : changes) {
                for (std::int64_t k = -48; k <= 48; ++k) {
                    const Instant t = change + minutes{30 * k};
                    SCOPED_TRACE(std::string(zone) + " " + hours_text + " t=" + show(*c, t));
                    EXPECT_EQ(add_working_time(c->index, t, hours{1}),
                              add_working_time_by_steps(c->hours, c->zone, *c->count, t, hours{1}));
                    EXPECT_EQ(add_working_time(c->index, t, -hours{1}),
                              add_working_time_by_steps(c->hours, c->zone, *c->count, t, -hours{1}));
                    EXPECT_EQ(working_time_between(c->index, t, t + hours{25}),
                              working_time_between_by_steps(c->hours, c->zone, *c->count, t, t + hours{25}));
                    EXPECT_EQ(next_close(c->index, t), next_close_by_steps(c->hours, c->zone, *c->count, t));
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- spans, coverage, schedules

TEST(Spans, AnswerEachElementAndStopAtTheFirstFault) {
    auto c = every_day("none", "09:00-17:00", "America/New_York");
    const std::vector<Instant> t = {at(*c, "2027-01-08T16:00"), at(*c, "2027-01-08T16:30"), at(*c, "1500-01-01T00:00Z"),
                                    at(*c, "2027-01-11T09:00")};
    const std::vector<seconds> d = {hours{1}, hours{1}, hours{1}, -hours{1}};
    std::vector<Instant> out(4, Instant{});
    SpanResult r = add_working_time(c->index, t, d, out);
    EXPECT_EQ(r.answered, 2u);
    EXPECT_EQ(r.status, HoursStatus::START_OUTSIDE);
    EXPECT_EQ(out[0], at(*c, "2027-01-08T17:00"));
    EXPECT_EQ(out[1], at(*c, "2027-01-11T09:30"));
    EXPECT_EQ(out[2], Instant{});
    EXPECT_EQ(out[3], Instant{}) << "left as it was";

    const std::vector<Instant> good = {t[0], t[1], t[3]};
    std::vector<seconds> between(3);
    r = working_time_between(c->index, good, std::vector<Instant>{t[3], t[3], t[0]}, between);
    EXPECT_EQ(r.answered, 3u);
    EXPECT_EQ(r.status, HoursStatus::OK);
    EXPECT_EQ(between, (std::vector<seconds>{hours{1}, minutes{30}, -hours{1}}));

    bool open[3] = {};
    r = is_open(c->index, good, open);
    EXPECT_EQ(r.answered, 3u);
    EXPECT_TRUE(open[0] && open[1] && open[2]);

    // Nothing inside the years: no index to read, the first refused.
    const std::vector<Instant> outside(40, at(*c, "1500-01-01T00:00Z"));
    auto none = every_day("none", "09:00-17:00", "America/New_York");
    std::vector<Instant> out40(40);
    r = add_working_time(none->index, outside, std::vector<seconds>(40, hours{1}), out40);
    EXPECT_EQ(r.answered, 0u);
    EXPECT_EQ(r.status, HoursStatus::START_OUTSIDE);
    std::vector<seconds> between40(40);
    r = working_time_between(none->index, outside, outside, between40);
    EXPECT_EQ(r.answered, 0u);
    EXPECT_EQ(r.status, HoursStatus::START_OUTSIDE);

    const std::vector<seconds> far = {hours{1}, hours{24 * 365 * 9000LL}};
    r = add_working_time(c->index, std::vector<Instant>{t[0], t[0]}, far, out);
    EXPECT_EQ(r.answered, 1u);
    EXPECT_EQ(r.status, HoursStatus::RESULT_OUTSIDE);
}

TEST(Coverage, GrowsOnlyAsFarAsQueriesReachAndStaysOnceCovered) {
    auto c = every_day("fed", "09:00-17:00", "America/New_York");
    EXPECT_EQ(index_coverage(c->index).bytes, 0u);
    add_working_time(c->index, at(*c, "2027-01-08T16:00"), hours{1});
    const Coverage first = index_coverage(c->index);
    EXPECT_LE(first.first, day_of(2027, 1, 8));
    EXPECT_GE(first.last, day_of(2027, 1, 8));
    EXPECT_LT(first.last - first.first, 3 * 366) << "a single question builds little";

    cover_days(c->index, day_of(2000, 1, 1), day_of(2049, 12, 31));
    const Coverage covered = index_coverage(c->index);
    EXPECT_LE(covered.first, day_of(2000, 1, 1));
    EXPECT_GE(covered.last, day_of(2049, 12, 31));
    // Some 4 KB a year.
    EXPECT_LT(covered.bytes, std::size_t{50 * 5000});
    std::mt19937_64 rng(1);
    std::uniform_int_distribution<std::int64_t> instants(at(*c, "2001-01-01T00:00").time_since_epoch().count(),
                                                         at(*c, "2045-01-01T00:00").time_since_epoch().count());
    for (int i = 0; i < 10000; ++i) {
        const Instant t{seconds{instants(rng)}};
        add_working_time(c->index, t, hours{i % 2000});
        working_time_between(c->index, t, t + hours{i});
        is_open(c->index, t);
    }
    EXPECT_EQ(index_coverage(c->index).bytes, covered.bytes) << "only read";
    // The read-only forms answer inside what is built, and say so outside.
    Instant answer;
    seconds working;
    EXPECT_TRUE(try_add_working_time(c->index, at(*c, "2027-01-08T16:00"), hours{1}, answer));
    EXPECT_EQ(answer, at(*c, "2027-01-08T17:00"));
    EXPECT_TRUE(try_working_time_between(c->index, at(*c, "2027-01-08T16:00"), at(*c, "2027-01-11T10:00"), working));
    EXPECT_EQ(working, hours{2});
    EXPECT_FALSE(try_add_working_time(c->index, at(*c, "2400-06-01T12:00"), hours{1}, answer));
    EXPECT_TRUE(try_add_working_time(c->index, at(*c, "2027-01-09T16:00"), hours{0}, answer));
    EXPECT_EQ(answer, at(*c, "2027-01-09T16:00"));
    EXPECT_FALSE(try_add_working_time(c->index, at(*c, "1500-01-01T16:00Z"), hours{0}, answer));
    EXPECT_EQ(index_coverage(c->index).bytes, covered.bytes);
    EXPECT_EQ(index_coverage(c->index).first, covered.first);

    // Far off: grows to reach it, and answers as the reference does.
    const Instant far = at(*c, "2400-06-01T12:00");
    EXPECT_EQ(add_working_time(c->index, far, -hours{200000}),
              add_working_time_by_steps(c->hours, c->zone, *c->count, far, -hours{200000}));
    EXPECT_LE(index_coverage(c->index).first, day_of(2300, 1, 1));
}

TEST(Schedule, EachDaysOpeningsAsInstants) {
    auto c = make_from({"days=fed", "zone=America/New_York", "hours=09:30-16:00", "short=2027-11-26=09:30-13:00",
                        "short=2027-12-24=10:00-11:00,10:30-13:00"});
    std::vector<DaySchedule> days;
    ASSERT_EQ(schedule_of_days(c->index, day_of(2027, 12, 23), day_of(2027, 12, 26), days), HoursStatus::OK);
    ASSERT_EQ(days.size(), 4u);
    EXPECT_TRUE(days[0].working);
    EXPECT_FALSE(days[0].short_day);
    EXPECT_EQ(days[0].openings, (std::vector<Interval>{{at(*c, "2027-12-23T09:30"), at(*c, "2027-12-23T16:00")}}));
    EXPECT_TRUE(days[1].short_day);
    EXPECT_EQ(days[1].openings, (std::vector<Interval>{{at(*c, "2027-12-24T10:00"), at(*c, "2027-12-24T13:00")}}));
    EXPECT_FALSE(days[2].working);  // Saturday
    EXPECT_FALSE(days[3].working);  // Sunday
    EXPECT_TRUE(days[3].openings.empty());
    days.clear();
    ASSERT_EQ(schedule_of_days(c->index, day_of(2027, 11, 26), day_of(2027, 11, 26), days), HoursStatus::OK);
    EXPECT_FALSE(days[0].working) << "the day after Thanksgiving stays off";
    EXPECT_FALSE(days[0].short_day);
    EXPECT_EQ(schedule_of_days(c->index, day_of(2027, 1, 2), day_of(2027, 1, 1), days), HoursStatus::RESULT_OUTSIDE);
    EXPECT_EQ(schedule_of_days(c->index, day_of(1582, 12, 31), day_of(2027, 1, 1), days), HoursStatus::START_OUTSIDE);
}

TEST(NoOpenings, NoAnswerWithoutBuildingTheYears) {
    // Openings only on weekend days: no working day ever opens.
    auto c = make_from({"days=none", "zone=America/New_York", "sat=09:00-17:00"});
    const Instant t = at(*c, "2027-01-08T12:00");
    EXPECT_EQ(add_working_time(c->index, t, hours{1}).status, HoursStatus::RESULT_OUTSIDE);
    EXPECT_EQ(next_open(c->index, t).status, HoursStatus::RESULT_OUTSIDE);
    EXPECT_EQ(next_close(c->index, t).status, HoursStatus::RESULT_OUTSIDE);
    EXPECT_EQ(working_time_between(c->index, t, t + hours{100}).working, seconds{0});
    EXPECT_FALSE(is_open(c->index, t).open);
    EXPECT_LT(index_coverage(c->index).bytes, std::size_t{100000});
}

}  // namespace

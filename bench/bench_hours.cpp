// bench_hours.cpp - working time: the span forms of add and between on
// 10,000,000 random instants of 1990-2060 with durations up to 2,000 and up
// to 200,000 hours, on three calendars; the index's build and size; a
// single question on a fresh index; the stepping reference.
//
// Every answer of a timed run is checked against the reference's working
// intervals (working_intervals_by_steps: the openings of every working day
// the answers span, as instants, joined), and a run that gets one wrong
// fails.  Run it with TZDIR at tests/hours/zoneinfo for the zones the tests
// pin, or without for the system's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "builtin_calendars.h"
#include "hours_text.h"
#include "working_time.h"

namespace {

using namespace daycount::hours;
using std::chrono::seconds;

constexpr std::size_t QUERIES = 10'000'000;
constexpr std::uint64_t SEED = 20270108;

Days day_of(int y, int m, int d) {
    return static_cast<Days>(std::chrono::sys_days{std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(m)} /
                                                   static_cast<unsigned>(d)}
                                 .time_since_epoch()
                                 .count());
}

DayOpenings openings(const char* text) {
    DayOpenings out;
    std::string reason;
    if (!parse_openings(text, out, reason)) std::abort();
    return out;
}

// A calendar with its working time, kept together (the index points at it).
struct Counted {
    const char* name;
    DayRules rules;
    std::unique_ptr<DayCount> count;
    OpeningHours hours;
    Zone zone;
};

std::unique_ptr<Counted> make(const char* name, DayRules rules, OpeningHours hours, const char* zone) {
    auto c = std::make_unique<Counted>();
    c->name = name;
    c->rules = std::move(rules);
    c->count = std::make_unique<DayCount>(c->rules);
    c->hours = std::move(hours);
    std::string reason;
    if (!load_zone(zone, c->zone, reason)) {
        std::fprintf(stderr, "zone %s: %s\n", zone, reason.c_str());
        std::abort();
    }
    return c;
}

constexpr int CALENDARS = 3;

// An exchange's session with early closes, a help desk with a Saturday, and
// an operation open around the clock (23- and 25-hour days) but on holidays.
const std::vector<std::unique_ptr<Counted>>& calendars() {
    static const std::vector<std::unique_ptr<Counted>> all = [] {
        std::vector<std::unique_ptr<Counted>> made;
        OpeningHours session = same_every_day(openings("09:30-16:00"));
        for (int y = 1850; y <= 2250; ++y)
            for (const Days d : {day_of(y, 7, 3), day_of(y, 12, 24)})
                set_short_day(session, d, openings("09:30-13:00"));
        made.push_back(make("session", daycount::engine::builtin_calendar(daycount::engine::CalendarId::FEDERAL),
                            std::move(session), "America/New_York"));

        OpeningHours desk;
        for (int w = 1; w <= 5; ++w) desk.weekdays[static_cast<std::size_t>(w)] = openings("08:00-12:00,13:00-18:00");
        desk.weekdays[6] = openings("09:00-13:00");
        DayRules fed_sunday = daycount::engine::builtin_calendar(daycount::engine::CalendarId::FEDERAL);
        fed_sunday.weekend = 0b0000001;
        made.push_back(make("helpdesk", std::move(fed_sunday), std::move(desk), "America/Chicago"));

        DayRules fed_always = daycount::engine::builtin_calendar(daycount::engine::CalendarId::FEDERAL);
        fed_always.weekend = 0;
        made.push_back(
            make("all_day", std::move(fed_always), same_every_day(openings("00:00-24:00")), "Europe/Berlin"));
        return made;
    }();
    return all;
}

// ---------------------------------------------------------------- the reference's answers

// The reference's working intervals over the days the answers can reach,
// with the working time before each: positions and their way back by a
// search over them.
struct Reference {
    std::vector<Interval> runs;
    std::vector<std::int64_t> before;  // working seconds before runs[i]
    Instant first, end;                // what they cover

    explicit Reference(Counted& c, Days first_day, Days last_day) {
        runs = working_intervals_by_steps(c.hours, c.zone, *c.count, first_day, last_day);
        before.resize(runs.size() + 1);
        for (std::size_t i = 0; i < runs.size(); ++i) before[i + 1] = before[i] + (runs[i].end - runs[i].begin).count();
        first = day_start(c.zone, first_day + 2);
        end = day_start(c.zone, last_day);
    }

    std::int64_t position(Instant t) const {
        const auto i = static_cast<std::size_t>(
            std::upper_bound(runs.begin(), runs.end(), t, [](Instant x, const Interval& r) { return x < r.begin; }) -
            runs.begin());
        if (i == 0) return 0;
        return before[i - 1] + std::min(t - runs[i - 1].begin, runs[i - 1].end - runs[i - 1].begin).count();
    }

    // The first instant at position w (back: the last).
    Instant reached(std::int64_t w, bool back) const {
        const auto i = static_cast<std::size_t>(
            std::partition_point(before.begin() + 1, before.end(),
                                 [&](std::int64_t after) { return back ? after <= w : after < w; }) -
            (before.begin() + 1));
        if (i >= runs.size()) return Instant::max();
        return runs[i].begin + seconds{w - before[i]};
    }

    bool covers(Instant t) const { return t >= first && t < end; }
};

const Reference& reference(int calendar) {
    static std::vector<std::unique_ptr<Reference>> made(CALENDARS);
    if (!made[static_cast<std::size_t>(calendar)])
        made[static_cast<std::size_t>(calendar)] = std::make_unique<Reference>(
            *calendars()[static_cast<std::size_t>(calendar)], day_of(1850, 1, 1), day_of(2250, 12, 31));
    return *made[static_cast<std::size_t>(calendar)];
}

// ---------------------------------------------------------------- the workload

// Instants uniform over the seconds of 1990-2060.
const std::vector<Instant>& instants() {
    static const std::vector<Instant> made = [] {
        std::mt19937_64 rng(SEED);
        std::uniform_int_distribution<std::int64_t> pick(std::int64_t{day_of(1990, 1, 1)} * 86400,
                                                         std::int64_t{day_of(2061, 1, 1)} * 86400 - 1);
        std::vector<Instant> t(QUERIES);
        for (Instant& i : t) i = Instant{seconds{pick(rng)}};
        return t;
    }();
    return made;
}

// Durations uniform over -most .. most hours, in seconds.
const std::vector<seconds>& durations(std::int64_t most_hours) {
    static std::vector<std::pair<std::int64_t, std::vector<seconds>>> made;
    for (const auto& [hours, d] : made)
        if (hours == most_hours) return d;
    std::mt19937_64 rng(SEED + static_cast<std::uint64_t>(most_hours));
    std::uniform_int_distribution<std::int64_t> pick(-most_hours * 3600, most_hours * 3600);
    std::vector<seconds> d(QUERIES);
    for (seconds& s : d) s = seconds{pick(rng)};
    made.emplace_back(most_hours, std::move(d));
    return made.back().second;
}

// The other ends for between: each instant moved by elapsed time that
// holds up to about `most_hours` of a 40-hour week's working time.
const std::vector<Instant>& other_ends(std::int64_t most_hours) {
    static std::vector<std::pair<std::int64_t, std::vector<Instant>>> made;
    for (const auto& [hours, u] : made)
        if (hours == most_hours) return u;
    const std::vector<seconds>& d = durations(most_hours);
    std::vector<Instant> u(QUERIES);
    for (std::size_t i = 0; i < QUERIES; ++i) u[i] = instants()[i] + d[i] * 168 / 40;
    made.emplace_back(most_hours, std::move(u));
    return made.back().second;
}

const char* const NAMES[CALENDARS] = {"session", "helpdesk", "all_day"};

// ---------------------------------------------------------------- the span forms

void BM_hours_add(benchmark::State& state) {
    const int cal = static_cast<int>(state.range(0));
    const std::int64_t most = state.range(1);
    Counted& c = *calendars()[static_cast<std::size_t>(cal)];
    const std::vector<Instant>& t = instants();
    const std::vector<seconds>& d = durations(most);
    std::vector<Instant> out(QUERIES);
    HoursIndex index(c.hours, c.zone, *c.count);
    SpanResult r{};
    add_working_time(index, t, d, out);  // builds what the queries reach, untimed
    for (auto _ : state) {
        r = add_working_time(index, t, d, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ns_per_query"] = benchmark::Counter(static_cast<double>(state.iterations() * QUERIES),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["index_KB"] = static_cast<double>(index_coverage(index).bytes) / 1024;
    state.SetLabel(std::string(NAMES[cal]) + " up to " + std::to_string(most) + "h");
    if (r.answered != QUERIES) return state.SkipWithError("a query found no answer");
    // Every answer checked.
    const Reference& ref = reference(cal);
    for (std::size_t i = 0; i < QUERIES; ++i) {
        const Instant want =
            d[i] == seconds{0} ? t[i] : ref.reached(ref.position(t[i]) + d[i].count(), d[i] < seconds{0});
        if (out[i] != want || !ref.covers(want)) {
            std::fprintf(stderr, "%s: add(%s, %s) = %s, the reference %s\n", NAMES[cal],
                         time_stamp_text(t[i], c.zone).c_str(), duration_text(d[i]).c_str(),
                         time_stamp_text(out[i], c.zone).c_str(), time_stamp_text(want, c.zone).c_str());
            return state.SkipWithError("an answer differs from the reference's");
        }
    }
}
BENCHMARK(BM_hours_add)->ArgsProduct({{0, 1, 2}, {2000, 200000}})->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_hours_between(benchmark::State& state) {
    const int cal = static_cast<int>(state.range(0));
    const std::int64_t most = state.range(1);
    Counted& c = *calendars()[static_cast<std::size_t>(cal)];
    const std::vector<Instant>& t = instants();
    const std::vector<Instant>& u = other_ends(most);
    std::vector<seconds> out(QUERIES);
    HoursIndex index(c.hours, c.zone, *c.count);
    SpanResult r{};
    working_time_between(index, t, u, out);
    for (auto _ : state) {
        r = working_time_between(index, t, u, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ns_per_query"] = benchmark::Counter(static_cast<double>(state.iterations() * QUERIES),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["index_KB"] = static_cast<double>(index_coverage(index).bytes) / 1024;
    state.SetLabel(std::string(NAMES[cal]) + " up to " + std::to_string(most) + "h");
    if (r.answered != QUERIES) return state.SkipWithError("a query found no answer");
    const Reference& ref = reference(cal);
    for (std::size_t i = 0; i < QUERIES; ++i) {
        const seconds want{ref.position(u[i]) - ref.position(t[i])};
        if (out[i] != want || !ref.covers(u[i])) {
            std::fprintf(stderr, "%s: between(%s, %s) = %s, the reference %s\n", NAMES[cal],
                         time_stamp_text(t[i], c.zone).c_str(), time_stamp_text(u[i], c.zone).c_str(),
                         duration_text(out[i]).c_str(), duration_text(want).c_str());
            return state.SkipWithError("an answer differs from the reference's");
        }
    }
}
BENCHMARK(BM_hours_between)->ArgsProduct({{0, 1, 2}, {2000, 200000}})->Unit(benchmark::kMillisecond)->MinTime(2);

// ---------------------------------------------------------------- building, one question, the reference

// The index over 1990-2060, from nothing.
void BM_hours_build_70_years(benchmark::State& state) {
    Counted& c = *calendars()[static_cast<std::size_t>(state.range(0))];
    std::size_t bytes = 0;
    for (auto _ : state) {
        HoursIndex index(c.hours, c.zone, *c.count);
        cover_days(index, day_of(1990, 1, 1), day_of(2060, 12, 31));
        bytes = index_coverage(index).bytes;
        benchmark::DoNotOptimize(index.stretch.get());
    }
    state.counters["bytes_per_year"] = static_cast<double>(bytes) / 71;
    state.SetLabel(NAMES[state.range(0)]);
}
BENCHMARK(BM_hours_build_70_years)->DenseRange(0, CALENDARS - 1)->Unit(benchmark::kMillisecond);

// A fresh index and one question, as one run of a program asks it.
void BM_hours_one_question(benchmark::State& state) {
    Counted& c = *calendars()[static_cast<std::size_t>(state.range(0))];
    const Instant t = instants()[0];
    const seconds d{state.range(1) * 3600};
    for (auto _ : state) {
        DayCount count(c.rules);
        HoursIndex index(c.hours, c.zone, count);
        benchmark::DoNotOptimize(add_working_time(index, t, d).at);
    }
    state.SetLabel(std::string(NAMES[state.range(0)]) + " " + std::to_string(state.range(1)) + "h");
}
BENCHMARK(BM_hours_one_question)->ArgsProduct({{0, 1, 2}, {8, 2000, -2000, 200000}})->Unit(benchmark::kMicrosecond);

// The stepping reference, one question at a time.
void BM_hours_by_steps(benchmark::State& state) {
    Counted& c = *calendars()[static_cast<std::size_t>(state.range(0))];
    const std::vector<Instant>& t = instants();
    const std::vector<seconds>& d = durations(2000);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(add_working_time_by_steps(c.hours, c.zone, *c.count, t[i], d[i]).at);
        if (++i == QUERIES) i = 0;
    }
    state.SetLabel(NAMES[state.range(0)]);
}
BENCHMARK(BM_hours_by_steps)->DenseRange(0, CALENDARS - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

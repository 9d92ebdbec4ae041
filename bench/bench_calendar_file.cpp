// bench_calendar_file.cpp - what reading a calendar file costs daycalc's
// start: the shipped us.toml read from disk and parsed, the same text
// parsed from memory, the whole --cal us lookup through the folders, a
// file that extends uk (substitute days, removals) found the same way; and
// counts on such a calendar beside counts on a built-in one.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "calendar_file.h"
#include "calendar_search.h"
#include "workdays.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calendars;

namespace {

const std::string US_FILE = std::string(SHIPPED_CALENDARS_DIR) + "/us.toml";

void BM_LoadUsFile(benchmark::State& state) {
    for (auto _ : state) {
        CalendarRules cal;
        std::string error;
        if (!load_calendar_file(US_FILE, cal, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(cal.rules.data());
    }
}
BENCHMARK(BM_LoadUsFile)->Unit(benchmark::kMicrosecond);

void BM_ParseUsText(benchmark::State& state) {
    std::ifstream in(US_FILE, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    for (auto _ : state) {
        CalendarRules cal;
        std::string error;
        if (!parse_calendar_file(text, US_FILE, cal, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(cal.rules.data());
    }
}
BENCHMARK(BM_ParseUsText)->Unit(benchmark::kMicrosecond);

// The search as --cal us runs it: the user's folder (empty here), then the
// installed one, where the file's text is that of the shipped us compiled
// into the program (shipped_tables.h): read and compared, not parsed.
void BM_FindUs(benchmark::State& state) {
    CalendarFolders folders;
    folders.user = std::string(SHIPPED_CALENDARS_DIR) + "/no-such-folder";
    folders.installed = SHIPPED_CALENDARS_DIR;
    for (auto _ : state) {
        CalendarRules cal;
        std::string error;
        if (!find_calendar_in(folders, "us", cal, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(cal.rules.data());
    }
}
BENCHMARK(BM_FindUs)->Unit(benchmark::kMicrosecond);

// An office calendar on uk: its substitute days, moved days and removals,
// and its own shutdown and one day taken out.
const char* const OFFICE_TEXT = R"(name = "office"
description = "uk and a shutdown"
extends = "uk"

[[holiday]]
name = "Shutdown"
month = 12
day = 27
days = 5

[[remove]]
date = 2026-12-31
)";

// The office file, written once to a temporary folder.
const std::string& office_file() {
    static const std::string path = [] {
        char folder[] = "/tmp/bench-calendar.XXXXXX";
        const char* made = mkdtemp(folder);
        const std::string file = std::string(made ? made : "/tmp") + "/office.toml";
        std::ofstream(file, std::ios::binary) << OFFICE_TEXT;
        return file;
    }();
    return path;
}

CalendarFolders shipped_folders() {
    CalendarFolders folders;
    folders.user = std::string(SHIPPED_CALENDARS_DIR) + "/no-such-folder";
    folders.installed = SHIPPED_CALENDARS_DIR;
    return folders;
}

// --cal PATH of the office file: the file read, uk found through the
// folders and read, both checked, the removals checked against the rules.
void BM_FindExtendingFile(benchmark::State& state) {
    const CalendarFolders folders = shipped_folders();
    for (auto _ : state) {
        CalendarRules cal;
        std::string error;
        if (!find_calendar_in(folders, office_file(), cal, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(cal.rules.data());
    }
}
BENCHMARK(BM_FindExtendingFile)->Unit(benchmark::kMicrosecond);

// Mixed counts (working days either way, a landing, between, check) from
// starts over 1978-9999 on the built index of a calendar: the office file
// (0) and the built-in ca (1).
void BM_CountsOn(benchmark::State& state) {
    static CalendarRules office, ca = builtin_calendar(CalendarId::CALIFORNIA);
    std::string error;
    if (office.rules.empty() && !find_calendar_in(shipped_folders(), office_file(), office, error))
        state.SkipWithError(error.c_str());
    WorkdayIndex index(state.range(0) == 0 ? office : ca);
    workday_index_build(index);
    struct Query {
        Days start;
        std::int32_t n;
        int mode;
    };
    std::vector<Query> queries(1 << 16);
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<Days> day(days_from_civil(1978, 1, 1), days_from_civil(9990, 12, 31));
    std::uniform_int_distribution<std::int32_t> count(-1000, 1000);
    std::uniform_int_distribution<int> mode(0, 3);
    for (Query& q : queries) q = {day(rng), count(rng), mode(rng)};
    std::size_t i = 0;
    for (auto _ : state) {
        const Query& q = queries[i++ & (queries.size() - 1)];
        switch (q.mode) {
            case 0: benchmark::DoNotOptimize(add_working_days(index, q.start, q.n)); break;
            case 1: benchmark::DoNotOptimize(add_calendar_days(index, q.start, q.n, Land::AFTER)); break;
            case 2: benchmark::DoNotOptimize(working_days_between(index, q.start, q.start + q.n)); break;
            default: benchmark::DoNotOptimize(check_day(index, q.start).kind); break;
        }
    }
    state.SetLabel(state.range(0) == 0 ? "office on uk" : "ca");
}
BENCHMARK(BM_CountsOn)->Arg(0)->Arg(1);

// ---------------------------------------------------------------- the largest file

// The text of the calendar file of the most holiday rules the loader takes
// (one byte under CALENDAR_FILE_MAX at most): one-day rules of a month and
// a day, each of its own name, spread over the days of the year, each
// observed as `observe` says ("" for where it falls), in the shortest form
// a file can give them (an array of inline tables); and how many rules.
std::string largest_file_text(const std::string& observe, std::size_t& rules) {
    std::string text =
        "name = \"largest\"\ndescription = \"the most rules a file holds\"\n"
        "weekend = [\"Saturday\", \"Sunday\"]\nholiday = [\n";
    const std::string way = observe.empty() ? "" : ",observe=\"" + observe + "\"";
    rules = 0;
    for (;; ++rules) {
        // Month and day: 12 months x 28 days, in an order that spreads them.
        const std::size_t m = 1 + rules % 12, d = 1 + (rules * 11 / 12) % 28;
        std::string name;
        for (std::size_t n = rules;; n /= 36) {
            name += "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
            if (n < 36) break;
        }
        const std::string rule =
            "{name=\"" + name + "\",month=" + std::to_string(m) + ",day=" + std::to_string(d) + way + "},\n";
        if (text.size() + rule.size() + 2 > CALENDAR_FILE_MAX) break;
        text += rule;
    }
    return text + "]\n";
}

// The calendar of largest_file_text, loaded once.
const CalendarRules& largest_calendar(const std::string& observe) {
    static std::vector<std::pair<std::string, CalendarRules>> loaded;
    for (const auto& [way, cal] : loaded)
        if (way == observe) return cal;
    std::size_t rules = 0;
    const std::string text = largest_file_text(observe, rules);
    CalendarRules cal;
    std::string error;
    if (!parse_calendar_file(text, "largest.toml", cal, error)) std::abort();
    loaded.emplace_back(observe, std::move(cal));
    return loaded.back().second;
}

const char* const LARGEST_OBSERVE[] = {"", "next-free"};

// The whole index of the largest file's calendar over 1583-9999, built
// from nothing (a batch's first step): at most 2 s, substitute days
// (next-free) included.
void BM_LargestFileIndex(benchmark::State& state) {
    const CalendarRules& cal = largest_calendar(LARGEST_OBSERVE[state.range(0)]);
    for (auto _ : state) {
        WorkdayIndex index(cal);
        workday_index_build(index);
        benchmark::DoNotOptimize(index.built.get());
    }
    state.SetLabel(std::to_string(cal.rules.size()) + " rules" + (state.range(0) ? ", next-free" : ""));
}
BENCHMARK(BM_LargestFileIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// One `between 1583-01-01 9999-12-31` on a fresh count of that calendar
// (a one-shot daycalc run): a year at a time through every year.
void BM_LargestFileOneCount(benchmark::State& state) {
    const CalendarRules& cal = largest_calendar(LARGEST_OBSERVE[state.range(0)]);
    for (auto _ : state) {
        WorkdayIndex index(cal);
        benchmark::DoNotOptimize(working_days_between(index, calendar_first_day(cal), calendar_last_day(cal)));
    }
    state.SetLabel(std::to_string(cal.rules.size()) + " rules" + (state.range(0) ? ", next-free" : ""));
}
BENCHMARK(BM_LargestFileOneCount)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();

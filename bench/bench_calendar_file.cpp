// bench_calendar_file.cpp - what reading a calendar file costs daycalc's
// start: the shipped us.toml read from disk and checked, the same text
// parsed from memory, and the whole --cal us lookup through the folders.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "calendar_file.h"
#include "calendar_search.h"

namespace {

const std::string US_FILE = std::string(SHIPPED_CALENDARS_DIR) + "/us.toml";

void BM_LoadUsFile(benchmark::State& state) {
    for (auto _ : state) {
        Calendar cal;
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
        Calendar cal;
        std::string error;
        if (!parse_calendar_file(text, US_FILE, cal, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(cal.rules.data());
    }
}
BENCHMARK(BM_ParseUsText)->Unit(benchmark::kMicrosecond);

// The search as --cal us runs it: the user's folder (empty here), then the
// installed one.
void BM_FindUs(benchmark::State& state) {
    CalendarFolders folders;
    folders.user = std::string(SHIPPED_CALENDARS_DIR) + "/no-such-folder";
    folders.installed = SHIPPED_CALENDARS_DIR;
    for (auto _ : state) {
        Calendar cal;
        std::string error;
        if (!find_calendar_in(folders, "us", cal, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(cal.rules.data());
    }
}
BENCHMARK(BM_FindUs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// bench_daycalc.cpp - daycalc's batch path a line at a time, in the
// process: the line split, the operands read, the count and the answer
// written, over lines of `DATE N` like those of bench/peer_batch.py.
//
// BM_batch_lines_no_count answers lines whose counts are 0 (the readers and
// the writer alone); BM_batch_lines answers counts up to +-100,000 working
// days in the California calendar, with the index built first as a batch
// run builds it.  Run one of them alone with --benchmark_filter.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "builtin_calendars.h"
#include "dates.h"
#include "lines.h"
#include "queries.h"
#include "workdays.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calendars;
using namespace daycount::daycalc;

namespace {

// `count` lines "DATE N", fixed seed; dates uniform over the range, counts
// uniform up to `most` either way, turned where they would leave the range.
std::string make_lines(int count, int most) {
    std::mt19937_64 random(20261224);
    std::uniform_int_distribution<Days> day(CIVIL_FIRST_DAY, CIVIL_LAST_DAY);
    std::uniform_int_distribution<int> n(-most, most);
    constexpr Days MARGIN = 150'000;  // calendar days holding more than 100,000 working days
    std::string text;
    for (int i = 0; i < count; ++i) {
        const Days d = day(random);
        int k = n(random);
        if ((k < 0 && d - CIVIL_FIRST_DAY < MARGIN) || (k > 0 && CIVIL_LAST_DAY - d < MARGIN)) k = -k;
        text += date_text(d) + " " + std::to_string(k) + "\n";
    }
    return text;
}

void run_lines(benchmark::State& state, int most) {
    const std::string text = make_lines(static_cast<int>(state.range(0)), most);
    const daycount::Calendar cal = daycount::Calendar::shipped("ca");
    daycount::internal::build_index(cal);
    Query q;
    q.question = Question::ADD;
    q.calendar = &cal;
    std::string out, error;
    std::int64_t lines = 0;
    for (auto _ : state) {
        std::size_t pos = 0;
        std::string_view line;
        out.clear();
        while (next_line(text, pos, line)) {
            const LineFields f = split_line(line);
            bool day_off;
            answer(q, f.field[0], f.field[1], out, error, day_off);
            out += '\n';
            ++lines;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(lines);
}

void BM_batch_lines_no_count(benchmark::State& state) { run_lines(state, 0); }
BENCHMARK(BM_batch_lines_no_count)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The argument is the number of lines: the count's cost dominates, and it
// decides how many lines fit a benchmark run.
void BM_batch_lines(benchmark::State& state) { run_lines(state, 100'000); }
BENCHMARK(BM_batch_lines)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// bench_market_batch.cpp - daycalc's batches of market dates, whole runs
// in the process from a file in memory to another: `adjust -`, `add -`
// with a period on each line, `add - 3m`, and `add --csv` with a period
// column, each with the fast path (daycalc/market_batch.h) and the general
// way (each line through answer_line) beside it.
//
// The workloads: 1,000,000 lines, dates uniform over 1991-2100, on nyse
// with modified-following and the end-of-month rule where a run takes
// them; periods drawn from 1m, 3m, 6m, 1y, 2w and 10d.  Every run's output
// is compared with the general way's before it is timed: a difference
// skips the benchmark with an error.  Times in milliseconds for a million
// lines are nanoseconds a line.
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <unistd.h>

#include <random>
#include <string>

#include "batch.h"
#include "lines.h"
#include "markets_commands.h"
#include "output.h"
#include "queries.h"

using namespace daycount::calendars;
using namespace daycount::daycalc;

namespace {

constexpr int LINES = 1'000'000;

enum Job : int { ADJUST, ADD_PERIODS, ADD_FIXED, CSV_PERIODS };
const char* const JOB_NAMES[] = {"adjust", "add_periods", "add_fixed_3m", "csv_add_periods"};

int memory_file(const std::string& bytes) {
    const int fd = memfd_create("bench_market_batch", 0);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return fd;
}

std::string read_all(int fd) {
    std::string text;
    char buffer[1 << 16];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

const std::string& input(Job job) {
    static std::string texts[4];
    std::string& t = texts[job];
    if (!t.empty()) return t;
    std::mt19937_64 random(20231 + job);
    std::uniform_int_distribution<Days> day(days_from_civil(1991, 1, 1), days_from_civil(2100, 12, 31));
    const char* periods[] = {"1m", "3m", "6m", "1y", "2w", "10d"};
    std::uniform_int_distribution<int> pick(0, 5);
    if (job == CSV_PERIODS) t = "id,start,period\n";
    for (int i = 0; i < LINES; ++i) {
        if (job == CSV_PERIODS) t += std::to_string(i) + ",";
        t += date_text(day(random));
        if (job == ADD_PERIODS) t += std::string(" ") + periods[pick(random)];
        if (job == CSV_PERIODS) t += std::string(",") + periods[pick(random)];
        t += '\n';
    }
    return t;
}

// One run's calendar (its day count and market tables made in the run, as
// a process makes them).
struct Run {
    daycount::Calendar cal = daycount::Calendar::shipped("nyse");
    MarketQuery mq{daycount::Convention::MODIFIED_FOLLOWING, true};
    Query q;

    explicit Run(Job job) {
        q.question = job == ADJUST ? Question::ADJUST : Question::ADD;
        q.calendar = &cal;
        q.market = &mq;
    }
    Run(const Run&) = delete;
};

CsvColumns csv_columns() {
    CsvColumns columns;
    columns.date = "start";
    columns.other = "period";
    return columns;
}

std::optional<std::string_view> fixed(Job job) {
    return job == ADD_FIXED ? std::optional<std::string_view>("3m") : std::nullopt;
}

// The general way's output: every line through answer_line (a CSV row's
// answer through answer(), its bytes and the result after them).
const std::string& general_output(Job job) {
    static std::string outputs[4];
    std::string& o = outputs[job];
    if (!o.empty()) return o;
    Run r(job);
    daycount::internal::build_index(r.cal);
    const std::string& text = input(job);
    std::size_t pos = 0;
    std::string_view line;
    std::string error;
    if (job == CSV_PERIODS) {
        next_line(text, pos, line);
        o = std::string(line) + ",result\n";
        while (next_line(text, pos, line)) {
            const std::size_t first = line.find(','), second = line.find(',', first + 1);
            std::string result;
            bool day_off = false;
            answer(r.q, line.substr(first + 1, second - first - 1), line.substr(second + 1), result, error, day_off);
            o += std::string(line) + "," + result + "\n";
        }
        return o;
    }
    while (next_line(text, pos, line)) answer_line(r.q, line, o, error, fixed(job));
    return o;
}

void whole_run(benchmark::State& state, Job job, bool general) {
    const std::string& text = input(job);
    const std::string& expected = general_output(job);
    const int in = memory_file(text);
    const int out = memory_file(std::string(expected.size(), '\0'));
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto r = std::make_unique<Run>(job);
        lseek(in, 0, SEEK_SET);
        ftruncate(out, 0);
        lseek(out, 0, SEEK_SET);
        out_reset(out);
        state.ResumeTiming();
        int status = 0;
        if (general) {
            daycount::internal::build_index(r->cal);
            std::string bytes(text.size(), '\0');
            benchmark::DoNotOptimize(pread(in, bytes.data(), bytes.size(), 0));
            std::size_t pos = 0;
            std::string_view line;
            std::string answers, error;
            while (next_line(bytes, pos, line)) answer_line(r->q, line, answers, error, fixed(job));
            out_write(answers);
        } else {
            status = job == CSV_PERIODS ? run_csv(r->q, csv_columns(), in) : run_batch(r->q, in, fixed(job));
        }
        out_flush();
        if (status != 0) state.SkipWithError("the batch failed");
        if (!checked && !general) {
            state.PauseTiming();
            if (read_all(out) != expected) state.SkipWithError("the answers differ from the general way's");
            checked = true;
            state.ResumeTiming();
        }
    }
    out_reset(1);
    close(in);
    close(out);
    state.SetItemsProcessed(state.iterations() * LINES);
}

void BM_whole(benchmark::State& state, Job job) { whole_run(state, job, false); }
void BM_general(benchmark::State& state, Job job) { whole_run(state, job, true); }

}  // namespace

int main(int argc, char** argv) {
    for (int job = ADJUST; job <= CSV_PERIODS; ++job) {
        benchmark::RegisterBenchmark((std::string(JOB_NAMES[job]) + "/whole").c_str(), BM_whole, static_cast<Job>(job))
            ->Unit(benchmark::kMillisecond);
        if (job != CSV_PERIODS)
            benchmark::RegisterBenchmark((std::string(JOB_NAMES[job]) + "/general").c_str(), BM_general,
                                         static_cast<Job>(job))
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

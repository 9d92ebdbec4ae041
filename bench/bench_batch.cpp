// bench_batch.cpp - where a batch's time goes, a line at a time: the
// stages of `daycalc add -`, `add --calendar-days -`, `between -`,
// `check -` and `add --csv` on buffers in memory, each alone, and the whole
// run beside them.
//
// The workloads are those of the batch goals and of bench/peer_batch.py's
// short counts: 1,000,000 lines, dates uniform over 1970-2060, counts N
// uniform in -1000..1000, the California calendar, fixed seeds.  The
// stages, as the fast path (daycalc/fast_batch.h) runs them:
//
//   read    the input read from a file in memory (a memfd) and handed on in
//           whole lines or records (read_units, taking nothing more)
//   split   the lines found by their line ends, byte by byte (next_line),
//           as the general way finds them: the fast path finds them as it
//           reads the fields, in `parse`
//   parse   the fields read at their places: dates and counts, the line end
//   count   the answers of the values read, on the stretch
//   format  the answers written as text (and a row's bytes copied)
//   write   the output written to a file in memory, a block at a time
//   whole   the batch run (run_batch, run_csv) from that file to another,
//           the stretch chosen and built in the run
//   general the same run the general way: each line split, read, counted on
//           the whole index and written (answer_line), for comparison
//
// and what a run builds once: the stretch (with check's kinds of day), and
// the whole index of the calendar's years, which it builds only for a line
// that the stretch does not answer (and for check's days off).
//
// Each benchmark runs its stage over the million lines: its time in
// milliseconds is nanoseconds a line.  The stages' sum beside `whole` shows
// what the run spends beyond them.
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "batch.h"
#include "builtin_calendars.h"
#include "dates.h"
#include "fast_batch.h"
#include "input.h"
#include "lines.h"
#include "output.h"
#include "queries.h"
#include "workdays.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calendars;
using namespace daycount::daycalc;

namespace {

using fast_detail::Mode;

constexpr int LINES = 1'000'000;

enum Job : int { ADD, ADD_CALENDAR_DAYS, BETWEEN, CHECK, CSV_ADD };
const char* const JOB_NAMES[] = {"add", "add_calendar_days", "between", "check", "csv_add"};

struct Counting {
    daycount::Calendar cal = daycount::Calendar::shipped("ca");
    Query query(Job job) {
        Query q;
        q.question = job == BETWEEN ? Question::BETWEEN : job == CHECK ? Question::CHECK : Question::ADD;
        q.calendar_days = job == ADD_CALENDAR_DAYS;
        q.calendar = &cal;
        return q;
    }
};

Counting& counting() {
    static Counting c;
    return c;
}

// One workload: its input, its output, and its fast path with the stretch
// chosen as a run chooses it.
struct Workload {
    std::string text, output;
    std::string padded;  // the text with FAST_LOOKAHEAD zeros after it, as the fast path reads a round's end
    FastBatch fast;
};

CsvColumns csv_columns() {
    CsvColumns columns;
    columns.date = "start";
    columns.other = "n";
    return columns;
}

Workload& workload(Job job) {
    static Workload loads[5];
    Workload& w = loads[job];
    if (!w.text.empty()) return w;
    std::mt19937_64 random(20261224 + job);
    std::uniform_int_distribution<Days> day(days_from_civil(1970, 1, 1), days_from_civil(2060, 12, 31));
    std::uniform_int_distribution<int> count(-1000, 1000);
    if (job == CSV_ADD) w.text = "id,start,n\n";
    for (int i = 0; i < LINES; ++i) {
        if (job == CSV_ADD) w.text += std::to_string(i) + ",";
        w.text += date_text(day(random));
        if (job == BETWEEN) w.text += " " + date_text(day(random));
        if (job != BETWEEN && job != CHECK) w.text += (job == CSV_ADD ? "," : " ") + std::to_string(count(random));
        w.text += '\n';
    }
    const Query q = counting().query(job);
    daycount::internal::build_index(*q.calendar);
    std::size_t pos = 0;
    std::string_view line;
    if (job == CSV_ADD) {
        next_line(w.text, pos, line);
        w.output = "id,start,n,result\n";
    }
    w.fast = fast_batch(q, std::nullopt);
    if (job == CSV_ADD) {
        CsvReader header = csv_reader(line);
        CsvRecord record;
        csv_next(header, record);
        std::string error;
        csv_fields(q, csv_columns(), record.fields, w.fast.fields, error);
    }
    fast_choose_stretch(w.fast, std::string_view(w.text).substr(pos), job == CSV_ADD);
    w.padded = w.text + std::string(FAST_LOOKAHEAD, '\0');
    std::string error;
    while (next_line(w.text, pos, line)) {
        if (job == CSV_ADD) {
            w.output += line;
            w.output += ',';
            line.remove_prefix(line.find(',') + 1);
        }
        answer_line(q, line, w.output, error);
    }
    return w;
}

// A file in memory holding `bytes`.
int memory_file(const std::string& bytes) {
    const int fd = memfd_create("bench_batch", 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return fd;
}

// Reports per line: with the times in milliseconds for a million lines, a
// time of 1 ms is 1 ns a line.
void per_line(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * LINES); }

Mode mode_of(Job job) {
    switch (job) {
        case ADD:
        case CSV_ADD: return Mode::WORKING_DAYS;
        case ADD_CALENDAR_DAYS: return Mode::CALENDAR_DAYS;
        case BETWEEN: return Mode::BETWEEN;
        case CHECK: return Mode::CHECK;
    }
    return Mode::WORKING_DAYS;
}

// The lines' values as the fast path reads them, and where each line (row)
// starts and its bytes end.
struct Parsed {
    std::vector<fast_detail::Values> values;
    std::vector<const char*> start;
    std::vector<std::size_t> length, line_end;
};

template <Mode MODE>
void parse_all(const Workload& w, bool csv, Parsed* out, benchmark::State* state) {
    const fast_detail::View f = fast_detail::view_of(w.fast);
    const char* const first = w.padded.data() + (csv ? w.text.find('\n') + 1 : 0);
    const char* const end = w.padded.data() + w.text.size();
    const auto walk = [&](Parsed* keep) {
        std::int64_t sum = 0;
        for (const char* p = first; p < end;) {
            fast_detail::Values v;
            const char* next = nullptr;
            std::size_t length = 0, line_end = 0;
            const bool read = csv ? fast_detail::read_row<MODE, false>(f, p, v, length, line_end)
                                  : fast_detail::read_line<MODE, false>(f, p, v, next);
            if (!read) return sum;  // not in these workloads
            if (csv) next = p + length + line_end;
            sum += v.a + v.b + v.n;
            if (keep) {
                keep->values.push_back(v);
                keep->start.push_back(p);
                keep->length.push_back(length);
                keep->line_end.push_back(line_end);
            }
            p = next;
        }
        return sum;
    };
    if (out) {
        walk(out);
        return;
    }
    for (auto _ : *state) benchmark::DoNotOptimize(walk(nullptr));
}

void BM_read(benchmark::State& state, Job job) {
    const Workload& w = workload(job);
    const int fd = memory_file(w.text);
    const UnitScan units = unit_scan(job == CSV_ADD ? InputUnit::CSV_RECORD : InputUnit::LINE);
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        std::size_t bytes = 0;
        read_units(fd, units, [&](std::string_view text, Round) {
            bytes += text.size();
            return true;
        });
        benchmark::DoNotOptimize(bytes);
    }
    close(fd);
    per_line(state);
}

void BM_split(benchmark::State& state, Job job) {
    const Workload& w = workload(job);
    for (auto _ : state) {
        std::size_t pos = 0, lines = 0;
        std::string_view line;
        while (next_line(w.text, pos, line)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    per_line(state);
}

void BM_parse(benchmark::State& state, Job job) {
    const Workload& w = workload(job);
    const bool csv = job == CSV_ADD;
    switch (mode_of(job)) {
        case Mode::WORKING_DAYS: parse_all<Mode::WORKING_DAYS>(w, csv, nullptr, &state); break;
        case Mode::CALENDAR_DAYS: parse_all<Mode::CALENDAR_DAYS>(w, csv, nullptr, &state); break;
        case Mode::BETWEEN: parse_all<Mode::BETWEEN>(w, csv, nullptr, &state); break;
        case Mode::CHECK: parse_all<Mode::CHECK>(w, csv, nullptr, &state); break;
        case Mode::LANDING: break;
    }
    per_line(state);
}

Parsed parsed(Job job) {
    const Workload& w = workload(job);
    Parsed p;
    const bool csv = job == CSV_ADD;
    switch (mode_of(job)) {
        case Mode::WORKING_DAYS: parse_all<Mode::WORKING_DAYS>(w, csv, &p, nullptr); break;
        case Mode::CALENDAR_DAYS: parse_all<Mode::CALENDAR_DAYS>(w, csv, &p, nullptr); break;
        case Mode::BETWEEN: parse_all<Mode::BETWEEN>(w, csv, &p, nullptr); break;
        case Mode::CHECK: parse_all<Mode::CHECK>(w, csv, &p, nullptr); break;
        case Mode::LANDING: break;
    }
    return p;
}

template <Mode MODE>
void count_all(benchmark::State& state, const fast_detail::View& f, const Parsed& p) {
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const fast_detail::Values& v : p.values) {
            std::int64_t answer = 0;
            fast_detail::answer_of<MODE>(f, v, answer);
            sum += answer;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_count(benchmark::State& state, Job job) {
    const Workload& w = workload(job);
    const Parsed p = parsed(job);
    const fast_detail::View f = fast_detail::view_of(w.fast);
    switch (mode_of(job)) {
        case Mode::WORKING_DAYS: count_all<Mode::WORKING_DAYS>(state, f, p); break;
        case Mode::CALENDAR_DAYS: count_all<Mode::CALENDAR_DAYS>(state, f, p); break;
        case Mode::BETWEEN: count_all<Mode::BETWEEN>(state, f, p); break;
        case Mode::CHECK: count_all<Mode::CHECK>(state, f, p); break;
        case Mode::LANDING: break;
    }
    per_line(state);
}

template <Mode MODE>
void format_all(benchmark::State& state, const fast_detail::View& f, const Parsed& p, bool csv) {
    std::vector<std::int64_t> answers;
    for (const fast_detail::Values& v : p.values) {
        std::int64_t answer = 0;
        if (!fast_detail::answer_of<MODE>(f, v, answer)) answer = 0;  // a holiday's names: a working day's text here
        answers.push_back(answer);
    }
    std::string out(p.values.size() * (csv ? FAST_ROW_MOST + FAST_ANSWER_MOST : FAST_ANSWER_MOST), '\0');
    for (auto _ : state) {
        char* o = out.data();
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (csv) {
                for (std::size_t k = 0; k < FAST_ROW_MOST; k += 16) std::memcpy(o + k, p.start[i] + k, 16);
                o += p.length[i];
                *o++ = ',';
            }
            fast_detail::write_answer<MODE>(f, answers[i], o);
            *o++ = '\n';
        }
        benchmark::DoNotOptimize(o);
    }
}

void BM_format(benchmark::State& state, Job job) {
    const Workload& w = workload(job);
    const Parsed p = parsed(job);
    const fast_detail::View f = fast_detail::view_of(w.fast);
    const bool csv = job == CSV_ADD;
    switch (mode_of(job)) {
        case Mode::WORKING_DAYS: format_all<Mode::WORKING_DAYS>(state, f, p, csv); break;
        case Mode::CALENDAR_DAYS: format_all<Mode::CALENDAR_DAYS>(state, f, p, csv); break;
        case Mode::BETWEEN: format_all<Mode::BETWEEN>(state, f, p, csv); break;
        case Mode::CHECK: format_all<Mode::CHECK>(state, f, p, csv); break;
        case Mode::LANDING: break;
    }
    per_line(state);
}

void BM_write(benchmark::State& state, Job job) {
    const Workload& w = workload(job);
    const int fd = memory_file(w.output);
    constexpr std::size_t BLOCK = 1 << 18;  // as a run writes its answers
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        for (std::size_t at = 0; at < w.output.size(); at += BLOCK) {
            const std::size_t n = std::min(BLOCK, w.output.size() - at);
            benchmark::DoNotOptimize(write(fd, w.output.data() + at, n));
        }
    }
    close(fd);
    per_line(state);
}

// The run, from a file in memory to another; the general way is the same
// run with every line through answer_line.
void whole_run(benchmark::State& state, Job job, bool general) {
    const Workload& w = workload(job);
    const int in = memory_file(w.text);
    const int out = memory_file(w.output);
    Counting c;  // the index of each run built in it, as a process builds it
    for (auto _ : state) {
        state.PauseTiming();
        c.cal = daycount::Calendar::shipped("ca");
        const Query q = c.query(job);
        lseek(in, 0, SEEK_SET);
        lseek(out, 0, SEEK_SET);
        out_reset(out);
        state.ResumeTiming();
        int status = 0;
        if (general) {
            daycount::internal::build_index(*q.calendar);
            std::string text(w.text.size(), '\0');
            benchmark::DoNotOptimize(pread(in, text.data(), text.size(), 0));
            std::size_t pos = 0;
            std::string_view line;
            std::string answers, error;
            while (next_line(text, pos, line)) answer_line(q, line, answers, error);
            out_write(answers);
        } else {
            status = job == CSV_ADD ? run_csv(q, csv_columns(), in) : run_batch(q, in);
        }
        if (status != 0) state.SkipWithError("the batch failed");
    }
    out_reset(1);
    close(in);
    close(out);
    per_line(state);
}

// What a run builds once: the stretch around the first lines' dates (with
// check's kinds of day), or the whole index of the calendar's years.
void BM_build_stretch(benchmark::State& state, Job job) {
    const Workload& w = workload(job);
    for (auto _ : state) {
        FastBatch fast = fast_batch(counting().query(job), std::nullopt);
        fast_choose_stretch(fast, w.text, false);
        benchmark::DoNotOptimize(fast.dense.days);
    }
}

void BM_build_index(benchmark::State& state) {
    const CalendarRules cal = builtin_calendar(CalendarId::CALIFORNIA);
    for (auto _ : state) {
        WorkdayIndex index(cal);
        workday_index_build(index);
        benchmark::DoNotOptimize(index.built.get());
    }
}

void BM_whole(benchmark::State& state, Job job) { whole_run(state, job, false); }
void BM_general(benchmark::State& state, Job job) { whole_run(state, job, true); }

}  // namespace

int main(int argc, char** argv) {
    const struct {
        const char* name;
        void (*run)(benchmark::State&, Job);
    } stages[] = {{"read", BM_read},     {"split", BM_split}, {"parse", BM_parse}, {"count", BM_count},
                  {"format", BM_format}, {"write", BM_write}, {"whole", BM_whole}, {"general", BM_general}};
    // By job, its stages together: one run shows them side by side.
    for (int job = ADD; job <= CSV_ADD; ++job)
        for (const auto& stage : stages) {
            if (job == CSV_ADD && stage.run == BM_general) continue;  // the CSV rows' general way: run_csv itself
            benchmark::RegisterBenchmark((std::string(JOB_NAMES[job]) + "/" + stage.name).c_str(), stage.run,
                                         static_cast<Job>(job))
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::RegisterBenchmark("build/stretch_add", BM_build_stretch, ADD)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("build/stretch_check", BM_build_stretch, CHECK)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("build/whole_index", BM_build_index)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

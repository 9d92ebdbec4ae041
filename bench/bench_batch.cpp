// bench_batch.cpp - where a batch's time goes, a line at a time: the
// stages of `daycalc add -`, `between -`, `check -` and `add --csv` on
// buffers in memory, each alone, and the whole run beside them.
//
// The workloads are those of bench/peer_batch.py's short counts and of the
// issue's goals: 1,000,000 lines, dates uniform over 1970-2060, counts N
// uniform in -1000..1000, the California calendar, fixed seeds.  The stages:
//
//   read    the input read from a file in memory (a memfd), handed on in
//           whole lines or records (read_units, taking nothing more)
//   split   the lines found and split into fields (next_line, split_line),
//           or the CSV records read into fields (csv_next)
//   parse   the dates and counts of the fields read (parse_date, parse_count)
//   count   the answers of the values read (workdays.h)
//   format  the answers written as text (format_date, numbers, names)
//   write   the output written to a file in memory, a block at a time
//   whole   the batch run (run_batch, run_csv) from that file to another,
//           as the program runs it, the index built beforehand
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
#include "input.h"
#include "lines.h"
#include "output.h"
#include "queries.h"
#include "workdays.h"

namespace {

constexpr int LINES = 1'000'000;

enum Job : int { ADD, ADD_CALENDAR_DAYS, BETWEEN, CHECK, CSV_ADD };
const char* const JOB_NAMES[] = {"add", "add_calendar_days", "between", "check", "csv_add"};

// One workload: its input text, and the values and answers of its lines.
struct Workload {
    std::string text;
    std::vector<Days> a, b;        // DATE (DATE1), DATE2
    std::vector<std::int64_t> n;   // N
    std::vector<Days> result;      // add's answers
    std::vector<std::int64_t> count;  // between's answers
    std::string output;            // the batch's output
};

struct Setup {
    Calendar cal = builtin_calendar(CalendarId::CALIFORNIA);
    WorkdayIndex index{cal};
    Setup() { workday_index_build(index); }
    Query query(Job job) {
        Query q;
        q.question = job == BETWEEN ? Question::BETWEEN : job == CHECK ? Question::CHECK : Question::ADD;
        q.calendar_days = job == ADD_CALENDAR_DAYS;
        q.calendar = &cal;
        q.index = &index;
        return q;
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

const Workload& workload(Job job) {
    static Workload loads[5];
    Workload& w = loads[job];
    if (!w.text.empty()) return w;
    std::mt19937_64 random(20261224 + job);
    std::uniform_int_distribution<Days> day(days_from_civil(1970, 1, 1), days_from_civil(2060, 12, 31));
    std::uniform_int_distribution<int> count(-1000, 1000);
    if (job == CSV_ADD) w.text = "id,start,n\n";
    Query q = setup().query(job);
    for (int i = 0; i < LINES; ++i) {
        const Days a = day(random);
        w.a.push_back(a);
        if (job == CSV_ADD) w.text += std::to_string(i) + ",";
        w.text += date_text(a);
        if (job == BETWEEN) {
            const Days b = day(random);
            w.b.push_back(b);
            w.text += " " + date_text(b);
        } else if (job != CHECK) {
            const int k = count(random);
            w.n.push_back(k);
            w.text += (job == CSV_ADD ? "," : " ") + std::to_string(k);
        }
        w.text += '\n';
    }
    std::string error;
    bool day_off;
    for (int i = 0; i < LINES; ++i) {
        std::string out;
        const std::string a = date_text(w.a[i]);
        const std::string b = job == BETWEEN ? date_text(w.b[i]) : job == CHECK ? "" : std::to_string(w.n[i]);
        answer(q, a, b, out, error, day_off);
        w.output += out + '\n';
        if (job == BETWEEN) w.count.push_back(std::stoll(out));
        if (job == ADD || job == ADD_CALENDAR_DAYS || job == CSV_ADD) {
            Days d = 0;
            std::string reason;
            parse_date(out, 0, d, reason);
            w.result.push_back(d);
        }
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
        std::size_t fields = 0;
        if (job == CSV_ADD) {
            CsvReader reader = csv_reader(w.text);
            CsvRecord row;
            while (csv_next(reader, row)) fields += row.fields.size();
        } else {
            std::size_t pos = 0;
            std::string_view line;
            while (next_line(w.text, pos, line)) fields += static_cast<std::size_t>(split_line(line).count);
        }
        benchmark::DoNotOptimize(fields);
    }
    per_line(state);
}

void BM_parse(benchmark::State& state, Job job) {
    const Workload& w = workload(job);
    // The fields as the split gives them.
    std::vector<std::string_view> first, second;
    std::size_t pos = 0;
    std::string_view line;
    if (job == CSV_ADD) next_line(w.text, pos, line);  // the header
    while (next_line(w.text, pos, line)) {
        if (job == CSV_ADD) line.remove_prefix(line.find(',') + 1);
        const std::size_t sep = line.find_first_of(" ,");
        first.push_back(line.substr(0, sep));
        second.push_back(sep == std::string_view::npos ? std::string_view() : line.substr(sep + 1));
    }
    std::string reason;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < first.size(); ++i) {
            Days d = 0, e = 0;
            std::int64_t n = 0;
            parse_date(first[i], 0, d, reason);
            if (job == BETWEEN)
                parse_date(second[i], 0, e, reason);
            else if (job != CHECK)
                parse_count(second[i], n, reason);
            sum += d + e + n;
        }
        benchmark::DoNotOptimize(sum);
    }
    per_line(state);
}

void BM_count(benchmark::State& state, Job job) {
    const Workload& w = workload(job);
    WorkdayIndex& index = setup().index;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int i = 0; i < LINES; ++i) {
            switch (job) {
                case ADD:
                case CSV_ADD: sum += add_working_days(index, w.a[i], w.n[i]).day; break;
                case ADD_CALENDAR_DAYS: sum += add_calendar_days(index, w.a[i], w.n[i], Land::ANY).day; break;
                case BETWEEN: sum += working_days_between(index, w.a[i], w.b[i]).count; break;
                case CHECK: sum += static_cast<int>(check_day(index, w.a[i]).kind); break;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    per_line(state);
}

void BM_format(benchmark::State& state, Job job) {
    const Workload& w = workload(job);
    WorkdayIndex& index = setup().index;
    std::vector<DayCheck> checks;
    if (job == CHECK)
        for (const Days d : w.a) checks.push_back(check_day(index, d));
    std::string out;
    out.reserve(w.output.size() + 64);
    for (auto _ : state) {
        out.clear();
        for (int i = 0; i < LINES; ++i) {
            if (job == BETWEEN) {
                out += std::to_string(w.count[i]);
            } else if (job == CHECK) {
                const DayCheck& c = checks[i];
                out += c.kind == DayKind::WORKING ? "working day" : c.kind == DayKind::WEEKEND ? "weekend" : c.holidays;
            } else {
                const std::size_t at = out.size();
                out.resize(at + DATE_TEXT_SIZE);
                format_date(w.result[i], out.data() + at);
            }
            out += '\n';
        }
        benchmark::DoNotOptimize(out.data());
    }
    per_line(state);
}

void BM_write(benchmark::State& state, Job job) {
    const Workload& w = workload(job);
    const int fd = memory_file(w.output);
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        for (std::size_t at = 0; at < w.output.size(); at += READ_BLOCK) {
            const std::size_t n = std::min(READ_BLOCK, w.output.size() - at);
            benchmark::DoNotOptimize(write(fd, w.output.data() + at, n));
        }
    }
    close(fd);
    per_line(state);
}

void BM_whole(benchmark::State& state, Job job) {
    const Workload& w = workload(job);
    const int in = memory_file(w.text);
    const int out = memory_file(w.output);
    const Query q = setup().query(job);
    CsvColumns columns;
    columns.date = "start";
    columns.other = "n";
    for (auto _ : state) {
        lseek(in, 0, SEEK_SET);
        lseek(out, 0, SEEK_SET);
        out_reset(out);
        const int status = job == CSV_ADD ? run_csv(q, columns, in) : run_batch(q, in);
        if (status != 0) state.SkipWithError("the batch failed");
    }
    out_reset(1);
    close(in);
    close(out);
    per_line(state);
}

}  // namespace

int main(int argc, char** argv) {
    const struct {
        const char* name;
        void (*run)(benchmark::State&, Job);
    } stages[] = {{"read", BM_read},     {"split", BM_split}, {"parse", BM_parse}, {"count", BM_count},
                  {"format", BM_format}, {"write", BM_write}, {"whole", BM_whole}};
    // By job, its stages together: one run shows them side by side.
    for (int job = ADD; job <= CSV_ADD; ++job)
        for (const auto& stage : stages)
            benchmark::RegisterBenchmark((std::string(JOB_NAMES[job]) + "/" + stage.name).c_str(), stage.run,
                                         static_cast<Job>(job))
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

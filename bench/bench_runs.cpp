// bench_runs.cpp - whole runs of the programs: hlist and a one-shot daycalc
// from start to exit, daycount from start to its first frame on a terminal,
// and daycalc's long listings beside cat of the same bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Spawns `program arg` with standard input, output and error on /dev/null
// (no terminal) and waits for its exit, once per iteration.
void run_to_exit(benchmark::State& state, const char* program, std::vector<std::string> args) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, program, &files, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("the program could not be started");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&files);
}

// The floor: a process start of the system's own `true`, dynamically
// linked against the C library only.
void BM_true(benchmark::State& state) { run_to_exit(state, "/bin/true", {}); }
BENCHMARK(BM_true)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_hlist_1990(benchmark::State& state) { run_to_exit(state, HLIST_PROGRAM, {"1990"}); }
BENCHMARK(BM_hlist_1990)->Unit(benchmark::kMicrosecond)->UseRealTime();

#ifdef DAYCALC_PROGRAM
// One query answered: the command line read, the calendar found, a count
// without the full index, the answer written.
void BM_daycalc_add(benchmark::State& state) {
    run_to_exit(state, DAYCALC_PROGRAM, {"add", "--cal", "ca", "2026-01-05", "10"});
}
BENCHMARK(BM_daycalc_add)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same with the shipped calendar file `us`, read and checked first.
void BM_daycalc_add_us(benchmark::State& state) {
    run_to_exit(state, DAYCALC_PROGRAM, {"add", "--cal", "us", "2026-01-05", "10"});
}
BENCHMARK(BM_daycalc_add_us)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same with a calendar file that extends uk (its substitute days and
// removals), its own shutdown and a removal: two files read and checked.
void BM_daycalc_add_extending(benchmark::State& state) {
    char folder[] = "/tmp/bench-runs.XXXXXX";
    const char* made = mkdtemp(folder);
    const std::string file = std::string(made ? made : "/tmp") + "/office.toml";
    if (FILE* f = std::fopen(file.c_str(), "w")) {
        std::fputs(
            "name = \"office\"\ndescription = \"uk and a shutdown\"\nextends = \"uk\"\n"
            "[[holiday]]\nname = \"Shutdown\"\nmonth = 12\nday = 27\ndays = 5\n"
            "[[remove]]\ndate = 2026-12-31\n",
            f);
        std::fclose(f);
    }
    run_to_exit(state, DAYCALC_PROGRAM, {"add", "--cal", file, "2026-01-05", "10"});
    std::remove(file.c_str());
    if (made) rmdir(made);
}
BENCHMARK(BM_daycalc_add_extending)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same one-shot query with the default calendar (us, found beside the
// program as --cal us finds it).
void BM_daycalc_add_default(benchmark::State& state) {
    run_to_exit(state, DAYCALC_PROGRAM, {"add", "2026-01-05", "10"});
}
BENCHMARK(BM_daycalc_add_default)->Unit(benchmark::kMicrosecond)->UseRealTime();

long long spawn_output(std::vector<std::string> argv, bool to_pipe);

// daycalc's path and `args`.
std::vector<std::string> with_program(const std::vector<std::string>& args) {
    std::vector<std::string> argv{DAYCALC_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// The one-shot start against /bin/true, one spawn of each in turn, so that
// the load of a shared machine weighs on both alike: the counter `ratio`
// is daycalc's median time over true's (the goal: at most 1.3).
void BM_daycalc_start_ratio(benchmark::State& state) {
    const std::vector<std::string> args = state.range(0) == 0
                                              ? std::vector<std::string>{"add", "2026-01-05", "10"}
                                              : std::vector<std::string>{"add", "--cal", "ca", "2026-01-05", "10"};
    std::vector<double> daycalc, truth;
    for (auto _ : state) {
        for (int which = 0; which < 2; ++which) {
            const auto begin = std::chrono::steady_clock::now();
            if (spawn_output(which == 0 ? std::vector<std::string>{"/bin/true"} : with_program(args), false) < 0) {
                state.SkipWithError("the program failed");
                return;
            }
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
            (which == 0 ? truth : daycalc).push_back(us);
        }
    }
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["true_us"] = median(truth);
    state.counters["daycalc_us"] = median(daycalc);
    state.counters["ratio"] = state.counters["daycalc_us"] / state.counters["true_us"];
    state.SetLabel(state.range(0) == 0 ? "the default calendar (us)" : "--cal ca");
}
BENCHMARK(BM_daycalc_start_ratio)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---------------------------------------------------------------- long listings
//
// A listing of the whole range beside `cat` of the same bytes from a file
// (in the page cache), each spawned with its standard output into a pipe
// that this process drains (as a reader of the listing would), or onto
// /dev/null (where only the making of the bytes counts): MB/s of each.

// The listings: daycalc's arguments.
const std::vector<std::string> LISTINGS[] = {
    {"days", "--cal", "fed", "1583-01-01", "9999-12-31"},
    {"between", "--cal", "fed", "--per", "month", "1583-01-01", "9999-12-31"},
    {"between", "--cal", "fed", "--per", "week", "1583-01-01", "9999-12-31"},
    {"days", "--cal", "fed", "--format", "csv", "1583-01-01", "9999-12-31"},
    {"days", "--cal", "fed", "--off", "1583-01-01", "9999-12-31"},
    {"days", "--cal", "fed", "--last-per", "month", "1583-01-01", "9999-12-31"},
};

// Runs `argv` to its exit with standard output into a pipe read here to
// its end (to_pipe) or onto /dev/null; the bytes it wrote (0 onto /dev/null),
// or -1 when it could not run or failed.
long long spawn_output(std::vector<std::string> argv, bool to_pipe) {
    int fds[2] = {-1, -1};
    if (to_pipe && pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    if (to_pipe) {
        posix_spawn_file_actions_adddup2(&files, fds[1], 1);
        posix_spawn_file_actions_addclose(&files, fds[0]);
    } else {
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    long long bytes = 0;
    if (to_pipe) {
        close(fds[1]);
        static char buffer[1 << 16];
        for (ssize_t n; started && (n = read(fds[0], buffer, sizeof buffer)) != 0;)
            if (n > 0) bytes += n;
        close(fds[0]);
    }
    if (!started) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? bytes : -1;
}

// The listing's bytes in a file, for cat: written once a run of the benchmarks.
std::string listing_file(int listing) {
    static std::string files[std::size(LISTINGS)];
    std::string& file = files[listing];
    if (!file.empty()) return file;
    char name[] = "/tmp/bench-listing.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return "";
    std::vector<std::string> argv = with_program(LISTINGS[listing]);
    posix_spawn_file_actions_t files_out;
    posix_spawn_file_actions_init(&files_out);
    posix_spawn_file_actions_adddup2(&files_out, fd, 1);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &files_out, nullptr, args.data(), environ) == 0) waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&files_out);
    close(fd);
    file = name;
    std::atexit([] {
        for (const std::string& f : files)
            if (!f.empty()) std::remove(f.c_str());
    });
    return file;
}

// state.range(0): the listing; range(1): 1 into a pipe, 0 onto /dev/null;
// range(2): 1 for cat of its bytes instead of daycalc.
void BM_listing(benchmark::State& state) {
    const int listing = static_cast<int>(state.range(0));
    const bool to_pipe = state.range(1) == 1, cat = state.range(2) == 1;
    const std::string file = listing_file(listing);
    struct stat info {};
    if (file.empty() || stat(file.c_str(), &info) != 0 || info.st_size == 0) {
        state.SkipWithError("the listing could not be written");
        return;
    }
    std::vector<std::string> argv = with_program(LISTINGS[listing]);
    if (cat) argv = {"/bin/cat", file};
    for (auto _ : state) {
        const long long bytes = spawn_output(argv, to_pipe);
        if (bytes < 0 || (to_pipe && bytes != info.st_size)) {
            state.SkipWithError("the run failed or wrote other bytes");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * info.st_size);
    std::string label;
    for (const std::string& a : LISTINGS[listing]) label += a + " ";
    state.SetLabel((cat ? "cat of " : "") + label + (to_pipe ? "| reader" : "> /dev/null"));
}
BENCHMARK(BM_listing)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(LISTINGS)) - 1, 1), {1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

// daycount on a fresh 80x25 pseudo-terminal, timed from the fork to the
// arrival of the frame's bottom-right corner (the last frame character
// drawn).  The child is then killed and reaped; that part is not timed.
void BM_daycount_first_frame(benchmark::State& state) {
    static const char corner[] = "\xE2\x95\x9D";  // U+255D, the frame's bottom-right corner
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid < 0) {
            state.SkipWithError("no pseudo-terminal");
            break;
        }
        if (pid == 0) {
            setenv("TERM", "xterm", 1);
            execl(DAYCOUNT_PROGRAM, DAYCOUNT_PROGRAM, "CA", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string seen;
        bool framed = false;
        const auto deadline = begin + std::chrono::seconds(5);
        while (!framed && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<std::size_t>(n));
            framed = seen.find(corner) != std::string::npos;
        }
        const auto end = std::chrono::steady_clock::now();
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(master);
        if (!framed) {
            state.SkipWithError("daycount drew no frame within 5 s");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
}
BENCHMARK(BM_daycount_first_frame)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();

// bench_runs.cpp - whole runs of the programs: hlist and a one-shot daycalc
// from start to exit, daycount from start to its first frame on a terminal.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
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
        std::fputs("name = \"office\"\ndescription = \"uk and a shutdown\"\nextends = \"uk\"\n"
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

// Faults of the programs' own output and of their start-up: a report that
// cannot be written (a full disk, a closed standard output), a calculator
// under a tight address-space limit.  The programs run without a terminal
// (a new session, standard input from /dev/null) unless a test says otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// How standard output of the program is set up.
enum class Stdout { DEV_FULL, CLOSED, PIPE };

struct Outcome {
    int status = -1;   // exit status, or -1 when ended by a signal
    int signal = 0;    // the signal that ended it
    std::string out;   // standard output (PIPE), or all the terminal got (on a terminal)
    std::string err;   // standard error
};

std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// Run `args` in a session of its own (no controlling terminal), with
// standard output as `how`; `address_space` > 0 limits it (bytes).
Outcome run(const std::vector<std::string>& args, Stdout how, rlim_t address_space = 0) {
    Outcome outcome;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return outcome;
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(err[1], 2);
        if (how == Stdout::DEV_FULL) {
            const int full = open("/dev/full", O_WRONLY);
            dup2(full, 1);
            close(full);
        } else if (how == Stdout::PIPE) {
            dup2(out[1], 1);
        } else {
            close(1);
        }
        for (int fd : {out[0], out[1], err[0], err[1], null}) close(fd);
        if (address_space > 0) {
            const rlimit limit{address_space, address_space};
            setrlimit(RLIMIT_AS, &limit);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    outcome.out = drain(out[0]);
    outcome.err = drain(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

// Run `args` on a terminal of its own (80x25, standard input and output, a
// new session with it as the controlling terminal) under an address-space
// limit (0: none), standard output closed if asked.  Once it has drawn for
// a while, two Esc keys end a calculator that started; a program still
// running after that is killed (status -1).
Outcome run_on_terminal(const std::vector<std::string>& args, rlim_t address_space, bool close_stdout = false,
                        const char* term = "xterm") {
    Outcome outcome;
    int err[2];
    if (pipe(err) != 0) return outcome;
    int master = -1;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        if (term != nullptr) {
            setenv("TERM", term, 1);
        } else {
            unsetenv("TERM");
        }
        setenv("LC_ALL", "C.UTF-8", 1);
        if (address_space > 0) {
            const rlimit limit{address_space, address_space};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (close_stdout) close(1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(err[1]);
    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    int escapes = 0;
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 50) > 0) {
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) outcome.out.append(buffer, static_cast<std::size_t>(n));  // what the terminal got
        }
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        const auto waited = std::chrono::steady_clock::now() - started;
        if (waited > std::chrono::milliseconds(300 * (escapes + 1)) && escapes < 2) {
            [[maybe_unused]] const ssize_t n = write(master, "\x1b", 1);
            ++escapes;
        }
        if (waited > std::chrono::seconds(10)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(master);
            close(err[0]);
            return outcome;
        }
    }
    // What the program wrote just before it ended.
    for (pollfd fd{master, POLLIN, 0}; poll(&fd, 1, 0) > 0;) {
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        outcome.out.append(buffer, static_cast<std::size_t>(n));
    }
    outcome.err = drain(err[0]);
    close(master);
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

// ---------------------------------------------------------------- hlist's report

struct WriteFault {
    const char* name;
    Stdout how;
    const char* reason;  // strerror of the failure
};

class ReportNotWritten : public testing::TestWithParam<WriteFault> {};

TEST_P(ReportNotWritten, SaysSoAndFails) {
    const WriteFault& fault = GetParam();
    const Outcome o = run({HLIST_PATH, "1990"}, fault.how);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 3) << o.err;
    EXPECT_EQ(o.err, std::string("hlist: cannot write the report: ") + fault.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Hlist, ReportNotWritten,
                         testing::Values(WriteFault{"DiskFull", Stdout::DEV_FULL, "No space left on device"},
                                         WriteFault{"StdoutClosed", Stdout::CLOSED, "Bad file descriptor"}),
                         [](const testing::TestParamInfo<WriteFault>& info) { return std::string(info.param.name); });

// From a terminal, the console opens the terminal for itself; with standard
// output closed that must not become standard output in its place.
TEST(ReportNotWritten, StdoutClosedOnATerminal) {
    const Outcome o = run_on_terminal({HLIST_PATH, "1990"}, 0, true);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.err, "hlist: cannot write the report: Bad file descriptor\n");
}

// A terminal that cannot place the cursor gets the report and no sequences.
TEST(ReportWritten, ADumbTerminalIsNotCleared) {
    for (const char* term : {"dumb", static_cast<const char*>(nullptr)}) {
        const Outcome o = run_on_terminal({HLIST_PATH, "1990"}, 0, false, term);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out.find('\x1b'), std::string::npos) << (term ? term : "TERM unset");
        EXPECT_NE(o.out.find("FEDERAL HOLIDAYS"), std::string::npos);
    }
    EXPECT_NE(run_on_terminal({HLIST_PATH, "1990"}, 0).out.find("\x1b[2J"), std::string::npos);
}

// The check costs the report nothing: the same bytes, status 0, no message.
TEST(ReportWritten, IsUnchanged) {
    const Outcome o = run({HLIST_PATH, "1990"}, Stdout::PIPE);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out.rfind("\r\n                  1990", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("\r\n Operation required "), std::string::npos);
    EXPECT_EQ(o.out.back(), 's');
}

// ---------------------------------------------------------------- memory

// Under a tight address-space limit each program either cannot load at all,
// runs, or ends with a message and status 1: never a signal (the C++
// run-time, short of memory, cannot even throw and aborts).  The limits
// walk across the edges where loading, the screen-save buffer and the first
// frames stop fitting.
TEST(ShortOfMemory, EndsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs far more address space than the limits here";
#endif
    for (const char* path : {DAYCOUNT_PATH, DAYCOUNT_PLAIN_PATH}) {
        const std::string program = std::string(path).substr(std::string(path).rfind('/') + 1);
        for (rlim_t limit = 2'900'000; limit <= 3'500'000; limit += 50'000) {
            const Outcome o = run_on_terminal({path, "FED"}, limit);
            SCOPED_TRACE(program + " under " + std::to_string(limit) + " bytes: " + o.err);
            EXPECT_EQ(o.signal, 0);
            if (o.status == 127 || o.status == 0) continue;  // cannot load, or ran and ended by Esc
            EXPECT_EQ(o.status, 1);
            const bool said_so = o.err == program + ": out of memory\n" ||
                                 o.err.rfind(program + ": cannot allocate the 522 bytes", 0) == 0;
            EXPECT_TRUE(said_so);
        }
    }
}

}  // namespace

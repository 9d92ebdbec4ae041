// run_program.h - processes for tests: run a program and collect what it
// did, and look at a running process from outside.
//
// run_program forks and execs args[0] (a path; no shell, no PATH search)
// with the given standard input and environment, its standard output and
// standard error each collected in a file of their own (files rather than pipes: nothing
// blocks however much a program writes, and a program sees a redirected
// output as it would from a shell's `>`), and waits for it to end.  On a
// pseudo-terminal (RunOptions::terminal) the program has the terminal for
// its own, as when started from a terminal window, and the run is bounded
// by a deadline.  Owns no state.  A run that could not be started at all
// has exited == false and signal == 0.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "eventually.h"
#include "test_files.h"

struct ProgramRun {
    bool exited = false;  // ended by exit (or return from main)
    int status = -1;      // the exit status [0:255], or -1 when it did not exit
    int signal = 0;       // the signal that ended it, or 0
    bool killed = false;  // on a terminal: still running at the deadline, so ended by SIGKILL
    std::string out;      // standard output; on a terminal, all the terminal was sent
    std::string err;      // standard error
};

// Where the program's standard output goes.
enum class StdoutTo {
    FILE,         // a file, collected in ProgramRun::out; on a terminal, the terminal
    DEV_FULL,     // /dev/full: every write fails with ENOSPC
    CLOSED,       // no descriptor 1 at all: writes fail with EBADF
    BROKEN_PIPE,  // a pipe whose reading end is closed: writes fail with EPIPE (and raise SIGPIPE)
};

// A pseudo-terminal of its own for the program: a new session with the
// terminal as its controlling terminal and as its standard input (and
// output, with StdoutTo::FILE).  Keys are typed on a clock, whether or not
// the program reads yet: what it has not read waits for it in the terminal.
struct PseudoTerminal {
    int columns = 80;  // the window size [1:65535]
    int rows = 25;
    std::vector<std::string> keys;           // typed one after another, the first key_gap after the start
    std::chrono::milliseconds key_gap{300};  // between two keys
    std::chrono::steady_clock::duration deadline = eventually_defaults::DEADLINE;  // then it is killed
};

struct RunOptions {
    std::string input;         // standard input, from a file of these bytes; /dev/null when empty;
                               // on a terminal, typed on it at the start
    bool new_session = false;  // setsid() first: no controlling terminal at all (unless on a terminal)
    std::vector<std::pair<std::string, std::string>> env;  // added to the environment
    std::vector<std::string> unset;                        // taken out of the environment
    StdoutTo stdout_to = StdoutTo::FILE;
    rlim_t address_space = 0;  // RLIMIT_AS (soft and hard) in bytes; 0: no limit
    std::optional<PseudoTerminal> terminal;
    std::size_t stack_bytes = 0;  // the program's stack limit (RLIMIT_STACK), 0 to keep this one's
    unsigned alarm_seconds = 0;   // SIGALRM ends a program still running after this long, 0 for never
};

// What is left in `file` from its start; closes it.
inline std::string take_file(std::FILE* file) {
    std::string text;
    if (!file) return text;
    std::fflush(file);
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    return text;
}

namespace run_program_detail {

// Everything the terminal at `master` (non-blocking) has been sent so far, onto `shown`.
inline void take_terminal_output(int master, std::string& shown) {
    char buffer[4096];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
}

// Typed on the terminal at `master`, as far as it takes it.
inline void type_on_terminal(int master, const std::string& keys) {
    std::size_t done = 0;
    while (done < keys.size()) {
        const ssize_t n = write(master, keys.data() + done, keys.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (!(n < 0 && errno == EINTR)) {
            return;
        }
    }
}

// The wait status of `pid` on the terminal at `master`: its keys typed on
// time, all it sends collected in run.out, killed at the deadline.
inline int serve_terminal(pid_t pid, int master, const std::string& input, const PseudoTerminal& terminal,
                          ProgramRun& run) {
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    type_on_terminal(master, input);
    const auto start = std::chrono::steady_clock::now();
    std::size_t typed = 0;
    int wstatus = 0;
    const bool ended = eventually(
        [&] {
            take_terminal_output(master, run.out);
            const auto waited = std::chrono::steady_clock::now() - start;
            if (typed < terminal.keys.size() && waited >= terminal.key_gap * static_cast<int>(typed + 1))
                type_on_terminal(master, terminal.keys[typed++]);
            return waitpid(pid, &wstatus, WNOHANG) == pid;
        },
        terminal.deadline);
    if (!ended) {
        kill(pid, SIGKILL);
        while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
        run.killed = true;
    }
    take_terminal_output(master, run.out);  // what it sent just before it ended
    close(master);
    return wstatus;
}

}  // namespace run_program_detail

// Runs args[0] with `args` and waits for it to end.
inline ProgramRun run_program(const std::vector<std::string>& args, const RunOptions& options = {}) {
    ProgramRun run;
    if (args.empty()) return run;
    const bool on_terminal = options.terminal.has_value();
    std::FILE* in = options.input.empty() || on_terminal ? nullptr : std::tmpfile();
    std::FILE* out = on_terminal ? nullptr : std::tmpfile();  // on a terminal the terminal's output is read instead
    std::FILE* err = std::tmpfile();
    const bool ready = err && (out || on_terminal);
    if (in) {
        std::fwrite(options.input.data(), 1, options.input.size(), in);
        std::fflush(in);
        std::rewind(in);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int master = -1;
    pid_t pid = -1;
    if (ready && on_terminal) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(options.terminal->columns);
        size.ws_row = static_cast<unsigned short>(options.terminal->rows);
        pid = forkpty(&master, nullptr, nullptr, &size);
    } else if (ready) {
        pid = fork();
    }
    if (pid == 0) {
        if (!on_terminal) {
            if (options.new_session) setsid();
            const int input = in ? fileno(in) : open("/dev/null", O_RDONLY);
            if (input < 0) _exit(126);
            dup2(input, 0);
        }
        dup2(fileno(err), 2);
        switch (options.stdout_to) {
            case StdoutTo::FILE:
                if (!on_terminal) dup2(fileno(out), 1);
                break;
            case StdoutTo::DEV_FULL: {
                const int full = open("/dev/full", O_WRONLY);
                if (full < 0) _exit(126);
                dup2(full, 1);
                break;
            }
            case StdoutTo::CLOSED: close(1); break;
            case StdoutTo::BROKEN_PIPE: {
                int ends[2];
                if (pipe(ends) != 0) _exit(126);
                dup2(ends[1], 1);
                close(ends[0]);
                break;
            }
        }
        signal(SIGPIPE, SIG_DFL);  // as a shell starts a program
        if (options.stack_bytes > 0) {
            rlimit stack{};
            getrlimit(RLIMIT_STACK, &stack);
            stack.rlim_cur = options.stack_bytes;
            if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(126);
        }
        if (options.alarm_seconds > 0) alarm(options.alarm_seconds);  // kept across execv
        for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        for (const std::string& name : options.unset) unsetenv(name.c_str());
        if (options.address_space > 0) {
            const rlimit limit{options.address_space, options.address_space};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid > 0) {
        int wstatus = 0;
        if (on_terminal) {
            wstatus = run_program_detail::serve_terminal(pid, master, options.input, *options.terminal, run);
        } else {
            while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
        }
        run.exited = WIFEXITED(wstatus);
        if (run.exited) run.status = WEXITSTATUS(wstatus);
        if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
    }
    if (in) std::fclose(in);
    if (out) run.out = take_file(out);
    run.err = take_file(err);
    return run;
}

// ---------------------------------------------------------------- a process seen from outside

// The state letter of /proc/<pid>/stat (R, S, T, Z, ...), or 0 when the
// process is gone.
inline char process_state(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos || close_paren + 2 >= stat.size()) return 0;
    return stat[close_paren + 2];
}

// Whether the process has ended (gone, or a zombie not yet reaped).
inline bool process_gone(pid_t pid) {
    const char state = process_state(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

// Whether a signal sent to the process waits to be delivered (one it
// blocks meanwhile included); false when it is gone.
inline bool signal_pending(pid_t pid) {
    const std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
    for (const char* field : {"\nSigPnd:", "\nShdPnd:"}) {
        const std::size_t at = status.find(field);
        if (at == std::string::npos) continue;
        if (std::strtoull(status.c_str() + at + std::strlen(field), nullptr, 16) != 0) return true;
    }
    return false;
}

// The CPU time the process has used, utime + stime in clock ticks, or -1
// when it is gone.
inline long long cpu_ticks(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos) return -1;
    std::vector<std::string> fields;  // from field 3, the state
    std::string field;
    for (std::size_t i = close_paren + 2; i < stat.size(); ++i) {
        if (stat[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += stat[i];
        }
    }
    fields.push_back(field);
    if (fields.size() < 13) return -1;
    return std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str());  // fields 14, 15 of stat
}

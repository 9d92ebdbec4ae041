// run_program.h - processes for tests: run a program and collect what it
// did, and look at a running process from outside.
//
// run_program forks and execs args[0] (a path; no shell, no PATH search)
// with the given standard input and environment, its standard output and
// standard error each collected in a file of their own (files rather than pipes: nothing
// blocks however much a program writes, and a program sees a redirected
// output as it would from a shell's `>`), and waits for it to end.  Owns no
// state.  A run that could not be started at all has exited == false and
// signal == 0.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "test_files.h"

struct ProgramRun {
    bool exited = false;  // ended by exit (or return from main)
    int status = -1;      // the exit status [0:255], or -1 when it did not exit
    int signal = 0;       // the signal that ended it, or 0
    std::string out;      // standard output
    std::string err;      // standard error
};

// Where the program's standard output goes.
enum class StdoutTo {
    FILE,         // a file, collected in ProgramRun::out
    DEV_FULL,     // /dev/full: every write fails with ENOSPC
    CLOSED,       // no descriptor 1 at all: writes fail with EBADF
    BROKEN_PIPE,  // a pipe whose reading end is closed: writes fail with EPIPE (and raise SIGPIPE)
};

struct RunOptions {
    std::string input;         // standard input, from a file of these bytes; /dev/null when empty
    bool new_session = false;  // setsid() first: no controlling terminal at all
    std::vector<std::pair<std::string, std::string>> env;  // added to the environment
    std::vector<std::string> unset;                        // taken out of the environment
    StdoutTo stdout_to = StdoutTo::FILE;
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

// Runs args[0] with `args` and waits for it to end.
inline ProgramRun run_program(const std::vector<std::string>& args, const RunOptions& options = {}) {
    ProgramRun run;
    if (args.empty()) return run;
    std::FILE* in = options.input.empty() ? nullptr : std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (in) {
        std::fwrite(options.input.data(), 1, options.input.size(), in);
        std::fflush(in);
        std::rewind(in);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = out && err ? fork() : -1;
    if (pid == 0) {
        if (options.new_session) setsid();
        const int input = in ? fileno(in) : open("/dev/null", O_RDONLY);
        if (input < 0) _exit(126);
        dup2(input, 0);
        dup2(fileno(err), 2);
        switch (options.stdout_to) {
            case StdoutTo::FILE: dup2(fileno(out), 1); break;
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
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid > 0) {
        int wstatus = 0;
        while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
        }
        run.exited = WIFEXITED(wstatus);
        if (run.exited) run.status = WEXITSTATUS(wstatus);
        if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
    }
    if (in) std::fclose(in);
    run.out = take_file(out);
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

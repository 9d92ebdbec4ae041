// run_program.h - run a program for a test: no shell, standard input from
// /dev/null, standard output collected.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;  // exit status, or -1 when ended by a signal
    std::string out;  // standard output (and standard error when merged)
};

enum class StderrTo { INHERITED, MERGED, DISCARDED };

// Runs args[0] (a path) with args and waits for it to end.
inline ProgramRun run_program(const std::vector<std::string>& args, StderrTo err = StderrTo::INHERITED) {
    ProgramRun run;
    int fds[2];
    if (args.empty() || pipe(fds) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(fds[1], 1);
        if (err == StderrTo::MERGED) dup2(fds[1], 2);
        if (err == StderrTo::DISCARDED) dup2(null, 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) run.out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
    return run;
}

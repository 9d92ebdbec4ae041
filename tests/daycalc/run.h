// run.h - run a program for a process test: no shell, the given bytes on
// standard input, standard output and standard error collected apart, the
// exit status.
//
// Standard output may also go to /dev/full, be closed, or be a pipe whose
// reading end is closed at once (so that writes fail with EPIPE).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct ProcessRun {
    int status = -1;  // exit status, or -1 when ended by a signal
    std::string out;
    std::string err;
};

enum class Stdout { PIPE, DEV_FULL, CLOSED, BROKEN_PIPE };

struct RunOptions {
    std::string input;                                      // standard input
    std::vector<std::pair<std::string, std::string>> env;   // set (an empty value: unset)
    Stdout stdout_to = Stdout::PIPE;
};

// Runs args[0] (a path) with args and waits for it to end.
inline ProcessRun run_process(const std::vector<std::string>& args, const RunOptions& opt = {}) {
    ProcessRun r;
    int in[2], out[2], err[2];
    if (args.empty() || pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(in[0], 0);
        dup2(err[1], 2);
        switch (opt.stdout_to) {
        case Stdout::PIPE:
        case Stdout::BROKEN_PIPE: dup2(out[1], 1); break;
        case Stdout::DEV_FULL: {
            const int full = open("/dev/full", O_WRONLY);
            dup2(full, 1);
            close(full);
            break;
        }
        case Stdout::CLOSED: close(1); break;
        }
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            if (fd > 2) close(fd);
        for (const auto& [name, value] : opt.env) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (opt.stdout_to == Stdout::BROKEN_PIPE) {
        close(out[0]);
        out[0] = -1;
    }
    // Feed standard input while collecting both outputs, so that no pipe fills up.
    std::size_t fed = 0;
    int in_fd = in[1];
    if (opt.input.empty()) {
        close(in_fd);
        in_fd = -1;
    } else {
        fcntl(in_fd, F_SETFL, O_NONBLOCK);
    }
    sighandler_t old = signal(SIGPIPE, SIG_IGN);
    while (true) {
        pollfd fds[3];
        int n = 0;
        if (out[0] >= 0) fds[n++] = {out[0], POLLIN, 0};
        if (err[0] >= 0) fds[n++] = {err[0], POLLIN, 0};
        if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
        if (n == 0) break;
        if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in_fd) {
                const ssize_t w = write(in_fd, opt.input.data() + fed, opt.input.size() - fed);
                if (w > 0) fed += static_cast<std::size_t>(w);
                if (w < 0 && errno != EAGAIN) fed = opt.input.size();
                if (fed == opt.input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            char buf[65536];
            const ssize_t got = read(fds[i].fd, buf, sizeof buf);
            std::string& to = fds[i].fd == out[0] ? r.out : r.err;
            if (got > 0) {
                to.append(buf, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                (fds[i].fd == out[0] ? out[0] : err[0]) = -1;
            }
        }
    }
    signal(SIGPIPE, old);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    return r;
}

// fault_launcher - runs a program in a tmux pane the way a job-control shell
// does, for the terminal fault tests.
//
//   fault_launcher [--orphaned] DIR PROGRAM [ARGS...]
//
// The program gets a process group of its own, made the terminal's
// foreground group, so that SIGTSTP really stops it (a process group whose
// parent is outside it is not orphaned).  With --orphaned it stays in the
// group of the pane's shell, the session leader, as when a terminal runs the
// program directly: the kernel then discards a SIGTSTP that would stop it.  Unlike a shell, the launcher keeps
// waiting while the program is stopped and leaves it the terminal, so that a
// SIGCONT sent from outside resumes it in the foreground.  Writes DIR/pid
// (the program's pid) and, when it has ended, DIR/status ("exit N" or
// "signal N").
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

void write_file(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".new";
    if (FILE* f = std::fopen(temporary.c_str(), "w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
        std::rename(temporary.c_str(), path.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool orphaned = argc > 1 && std::string(argv[1]) == "--orphaned";
    if (orphaned) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: fault_launcher [--orphaned] DIR PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string dir = argv[1];
    signal(SIGTTOU, SIG_IGN);  // tcsetpgrp from what becomes a background group

    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        if (!orphaned) {
            setpgid(0, 0);
            tcsetpgrp(STDIN_FILENO, getpid());
        }
        signal(SIGTTOU, SIG_DFL);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    if (!orphaned) {
        setpgid(child, child);
        tcsetpgrp(STDIN_FILENO, child);
    }
    write_file(dir + "/launcher.pid", std::to_string(getpid()) + "\n");
    write_file(dir + "/pid", std::to_string(child) + "\n");

    int status = 0;
    for (;;) {
        if (waitpid(child, &status, WUNTRACED | WCONTINUED) < 0) return 1;
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    write_file(dir + "/status", WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) + "\n"
                                                  : "signal " + std::to_string(WTERMSIG(status)) + "\n");
    return 0;
}

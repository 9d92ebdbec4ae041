// pane.h - one calculator in a private tmux server, for the fault tests.
//
// The pane runs a small sh script: it records `stty -g`, runs the program
// through fault_launcher (its own foreground process group, as a
// job-control shell would run it), records `stty -g` again, prints a marker
// line in the terminal's default colours and waits.  Sanitizer reports of
// the program land in the test's directory (the test fails on any).  The
// pane itself is the test kit's TmuxPane.
//
// FAULT_LAUNCHER_PATH comes from CMake.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"
#include "run_program.h"
#include "test_files.h"
#include "tmux_pane.h"

namespace pane {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto DEADLINE = eventually_defaults::DEADLINE;  // for anything the program should do promptly
constexpr const char* MARKER = "AFTER-THE-CALCULATOR";

using ::cpu_ticks;
using ::eventually;
using ::process_gone;
using ::process_state;
using ::read_file;
using ::sh_quoted;
using ::signal_pending;
using ::trimmed;

// ---------------------------------------------------------------- the pane

struct Pane {
    std::unique_ptr<TmuxPane> pane;    // the private tmux server and its pane
    std::unique_ptr<TempDir> scratch;  // the test's directory
    std::string dir;                   // its path: script, pid, status, stty, sanitizer reports
    pid_t pid = -1;                    // the program
    pid_t launcher = -1;
    pid_t shell = -1;  // the pane's sh
    // Shell lines run before the program, after the default environment
    // (LC_ALL=C.UTF-8: the pane inherits the tmux server's, not the test's);
    // set before start().
    std::string environment;
    // What start() waits to see on the screen: the first pass, unless a
    // test expects something else.
    std::string ready_text = "Enter starting date";

    // A tmux command against the pane's server; its standard output.
    std::string tmux(std::initializer_list<std::string> args) const {
        return pane ? pane->tmux(std::vector<std::string>(args)).out : std::string();
    }
    std::string target() const { return TmuxPane::target(); }

    // Start `program` with `argument` in an 80x25 pane; false if it never
    // showed its first pass (ready_text).
    // With `shell_survives_hangup` the pane's sh outlives the loss of its
    // terminal, so that the kernel sends the program no SIGHUP and only its
    // reads tell it that the terminal is gone.  With `orphaned` the program
    // shares the process group of the session leader (fault_launcher).
    bool start(const std::string& program, const std::string& argument, const std::string& name,
               bool shell_survives_hangup = false, bool orphaned = false) {
        scratch = std::make_unique<TempDir>("daycount-faults");
        if (scratch->path.empty()) return false;
        dir = scratch->path;
        pane = std::make_unique<TmuxPane>("faults-" + name);
        const std::string script =
            std::string(shell_survives_hangup ? "trap : HUP\n" : "") +
            "ulimit -c 0\n"
            "cd " +
            sh_quoted(dir) +
            " || exit 1\n"
            "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$PWD/sanitizer\"\n"
            "export UBSAN_OPTIONS=\"${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$PWD/sanitizer\"\n"
            "export LC_ALL=C.UTF-8\n" +
            environment +
            "\n"
            "stty -g > stty.before\n" +
            sh_quoted(FAULT_LAUNCHER_PATH) + (orphaned ? " --orphaned" : "") + " \"$PWD\" " + sh_quoted(program) + " " +
            sh_quoted(argument) +
            "\n"
            "stty -g > stty.after.new && mv stty.after.new stty.after\n"
            "printf '%s\\n' " +
            std::string(MARKER) +
            "\n"
            "touch finished\n"
            "stty -g > /dev/null 2>&1 && exec sleep 600\n";  // waits only while there is a terminal
        std::ofstream(dir + "/pane.sh") << script;
        if (!pane->start("sh " + sh_quoted(dir + "/pane.sh"))) return false;
        if (!eventually([&] { return !trimmed(read_file(dir + "/pid")).empty(); })) return false;
        pid = std::atoi(read_file(dir + "/pid").c_str());
        launcher = std::atoi(read_file(dir + "/launcher.pid").c_str());
        shell = std::atoi(pane_format("#{pane_pid}").c_str());
        return eventually([&] { return screen().find(ready_text) != std::string::npos; });
    }

    ~Pane() {
        pane.reset();  // kills the server
        // Nothing of ours may outlive the test; a leftover is killed here and
        // reported by the test's own check.
        for (pid_t p : {pid, launcher, shell})
            if (p > 0 && !process_gone(p)) kill(p, SIGKILL);
        scratch.reset();
    }

    std::string screen() const { return pane ? pane->capture() : std::string(); }
    std::string screen_with_colours() const { return pane ? pane->capture_coloured() : std::string(); }
    std::string pane_format(const std::string& format) const { return pane ? trimmed(pane->display(format)) : ""; }
    std::string tty() const { return pane_format("#{pane_tty}"); }

    bool screen_shows(const std::string& text, Clock::duration deadline = DEADLINE) const {
        return pane && pane->shows(text, deadline);
    }

    void keys(std::initializer_list<std::string> names) const {
        if (pane) pane->keys(std::vector<std::string>(names));
    }
    void text(const std::string& literal) const {
        if (pane) pane->type(literal);
    }
    void bytes(const std::vector<unsigned char>& raw) const {
        if (pane) pane->bytes(raw);
    }

    // `stty -g` of the pane's terminal, read from outside.
    std::string stty_now() const { return trimmed(run_program({"/bin/stty", "-F", tty(), "-g"}).out); }

    // Output from some other program on the pane's terminal.
    void write_to_terminal(const std::string& text) const {
        const int fd = open(tty().c_str(), O_WRONLY | O_NOCTTY);
        if (fd < 0) return;
        [[maybe_unused]] const ssize_t n = write(fd, text.data(), text.size());
        close(fd);
    }

    // Bytes typed and not yet read by the program.
    int unread_input() const {
        const int fd = open(tty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return -1;
        int n = -1;
        if (ioctl(fd, FIONREAD, &n) != 0) n = -1;
        close(fd);
        return n;
    }

    // One look, over 30 ms: the program has read everything typed, has no
    // signal waiting for it, and sleeps, using no CPU.
    bool quiet() const {
        auto asleep = [&] { return unread_input() == 0 && process_state(pid) == 'S' && !signal_pending(pid); };
        if (!asleep()) return false;
        const long long before = cpu_ticks(pid);
        std::this_thread::sleep_for(30ms);
        return asleep() && cpu_ticks(pid) == before;
    }
    // The program comes to be quiet().
    bool settled() const {
        return eventually([&] { return quiet(); });
    }

    // End the tmux server; then nothing of ours may be left running.
    bool all_gone() {
        if (pane) pane->kill_server();
        return eventually([&] { return process_gone(pid) && process_gone(launcher) && process_gone(shell); });
    }

    bool finished() const {
        return eventually([&] { return std::filesystem::exists(dir + "/finished"); });
    }
    std::string status() const { return trimmed(read_file(dir + "/status")); }

    // Sanitizer reports the program wrote, if any.
    std::string sanitizer_reports() const {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().rfind("sanitizer", 0) == 0) all += read_file(entry.path().string());
        return all;
    }
};

}  // namespace pane

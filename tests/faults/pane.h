// pane.h - one calculator in a private tmux server, for the fault tests.
//
// The pane runs a small sh script: it records `stty -g`, runs the program
// through fault_launcher (its own foreground process group, as a
// job-control shell would run it), records `stty -g` again, prints a marker
// line in the terminal's default colours and waits.  Sanitizer reports of
// the program land in the test's directory (the test fails on any).
//
// TMUX_PATH and FAULT_LAUNCHER_PATH come from CMake.
#pragma once

#include "run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace pane {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto DEADLINE = 15s;  // for anything the program should do promptly
constexpr const char* MARKER = "AFTER-THE-CALCULATOR";

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

inline std::string sh_quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Run a program (no shell) with stdin from /dev/null; its standard output.
inline std::string run(const std::vector<std::string>& args, int* status = nullptr) {
    ProgramRun r = run_program(args, StderrTo::DISCARDED);
    if (status) *status = r.status;
    return r.out;
}

inline bool eventually(const std::function<bool()>& ready, Clock::duration deadline = DEADLINE) {
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return ready();
}

// ---------------------------------------------------------------- processes

// The state letter of /proc/<pid>/stat, or 0 when the process is gone.
inline char process_state(pid_t pid) {
    const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos || close_paren + 2 >= stat.size()) return 0;
    return stat[close_paren + 2];
}

inline bool process_gone(pid_t pid) {
    const char state = process_state(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

// utime + stime in clock ticks, or -1 when gone.
inline long long cpu_ticks(pid_t pid) {
    const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos) return -1;
    std::vector<std::string> fields;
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

// ---------------------------------------------------------------- SGR state of a capture

// Whether, reading `capture` (capture-pane -e) as one stream, any graphic
// rendition is in force where `text` begins.
inline bool styled_at(const std::string& capture, const std::string& text, std::string& active) {
    const std::size_t at = capture.find(text);
    std::vector<int> on;  // SGR codes in force
    auto drop = [&on](auto&& pred) {
        std::vector<int> kept;
        for (int c : on)
            if (!pred(c)) kept.push_back(c);
        on = kept;
    };
    for (std::size_t i = 0; i < at && i < capture.size();) {
        if (capture[i] == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) ++end;
            if (end < capture.size() && capture[end] == 'm') {
                const std::string params = capture.substr(i + 2, end - i - 2);
                std::size_t from = 0;
                for (;;) {
                    const std::size_t semi = params.find(';', from);
                    const std::string p = params.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
                    const int n = p.empty() ? 0 : std::atoi(p.c_str());
                    if (n == 0) on.clear();
                    else if (n == 39) drop([](int c) { return (c >= 30 && c <= 38) || (c >= 90 && c <= 97); });
                    else if (n == 49) drop([](int c) { return (c >= 40 && c <= 48) || (c >= 100 && c <= 107); });
                    else if (n == 22) drop([](int c) { return c == 1 || c == 2; });
                    else if (n >= 23 && n <= 29) drop([n](int c) { return c == n - 20; });
                    else on.push_back(n);
                    if (semi == std::string::npos) break;
                    from = semi + 1;
                }
            }
            i = end + 1;
        } else {
            ++i;
        }
    }
    active.clear();
    for (int c : on) active += std::to_string(c) + " ";
    return !on.empty();
}

// ---------------------------------------------------------------- the pane

inline std::atomic<int> serial{0};

struct Pane {
    std::string server;  // the private tmux server's socket name
    std::string dir;     // the test's directory: script, pid, status, stty, sanitizer reports
    pid_t pid = -1;      // the program
    pid_t launcher = -1;
    pid_t shell = -1;    // the pane's sh
    // Shell lines run before the program, after the default environment
    // (LC_ALL=C.UTF-8: the pane inherits the tmux server's, not the test's);
    // set before start().
    std::string environment;
    // What start() waits to see on the screen: the first pass, unless a
    // test expects something else.
    std::string ready_text = "Enter starting date";

    std::vector<std::string> tmux_args(std::initializer_list<std::string> args) const {
        std::vector<std::string> all = {TMUX_PATH, "-L", server};
        all.insert(all.end(), args);
        return all;
    }
    std::string tmux(std::initializer_list<std::string> args, int* status = nullptr) const {
        return run(tmux_args(args), status);
    }
    std::string target() const { return "=calc:"; }

    // Start `program` with `argument` in an 80x25 pane; false if it never
    // showed its first pass (ready_text).
    // With `shell_survives_hangup` the pane's sh outlives the loss of its
    // terminal, so that the kernel sends the program no SIGHUP and only its
    // reads tell it that the terminal is gone.  With `orphaned` the program
    // shares the process group of the session leader (fault_launcher).
    bool start(const std::string& program, const std::string& argument, const std::string& name,
               bool shell_survives_hangup = false, bool orphaned = false) {
        char pattern[] = "/tmp/daycount-faults-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) return false;
        dir = made;
        server = "daycount-faults-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        const std::string script =
            std::string(shell_survives_hangup ? "trap : HUP\n" : "") +
            "ulimit -c 0\n"
            "cd " + sh_quoted(dir) + " || exit 1\n"
            "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$PWD/sanitizer\"\n"
            "export UBSAN_OPTIONS=\"${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$PWD/sanitizer\"\n"
            "export LC_ALL=C.UTF-8\n"
            + environment + "\n"
            "stty -g > stty.before\n"
            + sh_quoted(FAULT_LAUNCHER_PATH) + (orphaned ? " --orphaned" : "") + " \"$PWD\" " + sh_quoted(program) + " " + sh_quoted(argument) + "\n"
            "stty -g > stty.after.new && mv stty.after.new stty.after\n"
            "printf '%s\\n' " + std::string(MARKER) + "\n"
            "touch finished\n"
            "stty -g > /dev/null 2>&1 && exec sleep 600\n";  // waits only while there is a terminal
        std::ofstream(dir + "/pane.sh") << script;
        int status = 0;
        tmux({"-f", "/dev/null", "new-session", "-d", "-s", "calc", "-x", "80", "-y", "25", "sh " + dir + "/pane.sh"},
             &status);
        if (status != 0) return false;
        if (!eventually([&] { return !trimmed(slurp(dir + "/pid")).empty(); })) return false;
        pid = std::atoi(slurp(dir + "/pid").c_str());
        launcher = std::atoi(slurp(dir + "/launcher.pid").c_str());
        shell = std::atoi(pane_format("#{pane_pid}").c_str());
        return eventually([&] { return screen().find(ready_text) != std::string::npos; });
    }

    ~Pane() {
        if (!server.empty()) tmux({"kill-server"});
        // Nothing of ours may outlive the test; a leftover is killed here and
        // reported by the test's own check.
        for (pid_t p : {pid, launcher, shell})
            if (p > 0 && !process_gone(p)) kill(p, SIGKILL);
        if (!dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    }

    std::string screen() const { return tmux({"capture-pane", "-p", "-t", target()}); }
    std::string screen_with_colours() const { return tmux({"capture-pane", "-p", "-e", "-t", target()}); }
    std::string pane_format(const std::string& format) const {
        return trimmed(tmux({"display-message", "-p", "-t", target(), format}));
    }
    std::string tty() const { return pane_format("#{pane_tty}"); }

    bool screen_shows(const std::string& text, Clock::duration deadline = DEADLINE) const {
        return eventually([&] { return screen().find(text) != std::string::npos; }, deadline);
    }

    void keys(std::initializer_list<std::string> names) const {
        std::vector<std::string> args = tmux_args({"send-keys", "-t", target()});
        args.insert(args.end(), names);
        run(args);
    }
    void text(const std::string& literal) const { tmux({"send-keys", "-t", target(), "-l", literal}); }
    void bytes(const std::vector<unsigned char>& raw) const {
        std::vector<std::string> args = tmux_args({"send-keys", "-t", target(), "-H"});
        char hex[3];
        for (unsigned char b : raw) {
            std::snprintf(hex, sizeof hex, "%02x", b);
            args.emplace_back(hex);
        }
        run(args);
    }

    // `stty -g` of the pane's terminal, read from outside.
    std::string stty_now() const { return trimmed(run({"/bin/stty", "-F", tty(), "-g"})); }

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

    // The program has read everything typed and sleeps, using no CPU.
    bool settled() const {
        return eventually([&] {
            if (unread_input() != 0 || process_state(pid) != 'S') return false;
            const long long before = cpu_ticks(pid);
            std::this_thread::sleep_for(30ms);
            return unread_input() == 0 && process_state(pid) == 'S' && cpu_ticks(pid) == before;
        });
    }

    // End the tmux server; then nothing of ours may be left running.
    bool all_gone() {
        tmux({"kill-server"});
        return eventually([&] { return process_gone(pid) && process_gone(launcher) && process_gone(shell); });
    }

    bool finished() const {
        return eventually([&] { return std::filesystem::exists(dir + "/finished"); });
    }
    std::string status() const { return trimmed(slurp(dir + "/status")); }

    // Sanitizer reports the program wrote, if any.
    std::string sanitizer_reports() const {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().rfind("sanitizer", 0) == 0) all += slurp(entry.path().string());
        return all;
    }
};

}  // namespace pane

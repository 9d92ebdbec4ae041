// tmux_pane.h - the one pane driver of the terminal tests: a private tmux
// server (its own socket, so nothing of the user's tmux is touched) with
// one session "pane" of a given size, running one shell command.  Keys are
// typed with send-keys, the screen read back with capture-pane, with its
// colours through pc_screen.h.
//
// TMUX_PATH, the tmux program found by CMake, comes as a compile
// definition.  The server is killed when the TmuxPane goes.  Screen
// positions are 1-based, column first; tmux's own are 0-based.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "eventually.h"
#include "pc_screen.h"
#include "run_program.h"
#include "test_files.h"

class TmuxPane {
public:
    // A server named after `name` (and this process, and a serial number);
    // nothing runs before start().
    explicit TmuxPane(const std::string& name) {
        static std::atomic<int> serial{0};
        std::string word;
        for (char c : name) word += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        server_ = "daycount-" + word + "-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    }
    ~TmuxPane() { kill_server(); }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // Runs `command` (a shell command line) in a new detached session of
    // columns x rows; false when tmux refused.
    bool start(const std::string& command, int columns = 80, int rows = 25) const {
        return tmux({"-f", "/dev/null", "new-session", "-d", "-s", "pane", "-x", std::to_string(columns), "-y",
                     std::to_string(rows), command})
                   .status == 0;
    }

    // A tmux command against this server.
    ProgramRun tmux(std::vector<std::string> args) const {
        args.insert(args.begin(), {TMUX_PATH, "-u", "-L", server_});
        return run_program(args);
    }
    // The pane, as a target of tmux commands.
    static std::string target() { return "=pane:"; }

    // send-keys: key names (Enter, C-t, F1, ...) or other send-keys arguments.
    void keys(std::vector<std::string> names) const {
        names.insert(names.begin(), {"send-keys", "-t", target()});
        tmux(names);
    }
    // Typed as it stands, character by character.
    void type(const std::string& literal) const { tmux({"send-keys", "-t", target(), "-l", literal}); }
    // Raw bytes, as a terminal would send them.
    void bytes(const std::vector<unsigned char>& raw) const {
        std::vector<std::string> args = {"send-keys", "-t", target(), "-H"};
        char hex[3];
        for (unsigned char b : raw) {
            std::snprintf(hex, sizeof hex, "%02x", b);
            args.emplace_back(hex);
        }
        tmux(args);
    }

    // The screen as text, one line per row, each row whole (trailing blanks kept).
    std::string capture() const { return tmux({"capture-pane", "-p", "-N", "-t", target()}).out; }
    // The same with the SGR sequences of its colours.
    std::string capture_coloured() const { return tmux({"capture-pane", "-p", "-e", "-N", "-t", target()}).out; }
    Screen screen() const { return Screen(capture_coloured()); }
    // Row `row` as text, without its trailing blanks.
    std::string row_text(int row) const {
        const std::string r = std::to_string(row - 1);
        std::string t = tmux({"capture-pane", "-p", "-t", target(), "-S", r, "-E", r}).out;
        if (!t.empty() && t.back() == '\n') t.pop_back();
        return t;
    }

    // A tmux format (#{cursor_x}, #{alternate_on}, ...) for the pane, without its line end.
    std::string display(const std::string& format) const {
        std::string text = tmux({"display-message", "-p", "-t", target(), format}).out;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    // The cursor as a screen position; (0, 0) when tmux gave none.
    std::pair<int, int> cursor() const {
        const std::string s = display("#{cursor_x},#{cursor_y}");
        const std::size_t comma = s.find(',');
        if (comma == std::string::npos) return {0, 0};
        return {std::atoi(s.c_str()) + 1, std::atoi(s.c_str() + comma + 1) + 1};
    }

    // Whether the screen shows `text` somewhere within `deadline`.
    bool shows(const std::string& text,
               std::chrono::steady_clock::duration deadline = eventually_defaults::DEADLINE) const {
        return eventually([&] { return capture().find(text) != std::string::npos; }, deadline);
    }

    // Ends the server, and with it the session and the pane's terminal.
    void kill_server() const { tmux({"kill-server"}); }

private:
    std::string server_;
};

// The console on a real terminal: key_probe runs in a private tmux server
// (80x25); the tests type keys, read the pane back with its colours, send
// signals and kill the pane, as a person at the terminal would see it.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "eventually.h"
#include "pc_screen.h"
#include "run_program.h"
#include "test_files.h"
#include "tmux_pane.h"

namespace {

using namespace std::chrono_literals;

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// send-keys arguments written as one string, split at blanks ("-H c3 a9").
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string word; in >> word;) all.push_back(word);
    return all;
}

// The kit's pane with a scratch directory, and the probe run in it.
class Pane : public TmuxPane {
public:
    std::string dir;

    Pane() : TmuxPane("console-test") { dir = scratch_.path; }

    // The probe inside a shell that records the terminal's modes before and
    // after it, and its exit status; `before` runs first in the pane.
    void start_probe(const std::string& args, const std::string& before = "") const {
        start("ulimit -c 0; " + before + "stty -g > " + dir + "/before; " KEY_PROBE " --pid-file " + dir + "/pid " +
              args + "; echo $? > " + dir + "/rc; stty -g > " + dir + "/after; touch " + dir + "/done; exec sleep 600");
    }

    void keys(const std::string& args) const { TmuxPane::keys(words(args)); }

    bool screen_has(const std::string& text, std::chrono::milliseconds deadline = 5000ms) const {
        return shows(text, deadline);
    }
    int pid() const {
        eventually([&] { return !read_file(dir + "/pid").empty(); });
        return std::atoi(read_file(dir + "/pid").c_str());
    }
    bool finished() const {
        return eventually([&] { return exists(dir + "/done"); });
    }
    int exit_status() const { return std::atoi(read_file(dir + "/rc").c_str()); }
    // The terminal's modes after the probe, as `stty -g` saw them before it.
    void expect_modes_restored() const {
        const std::string before = read_file(dir + "/before"), after = read_file(dir + "/after");
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(before, after);
    }

    // The pane as rows of cells; an SGR code the renderer never sends fails the test.
    std::vector<std::vector<ScreenCell>> cells() const {
        const Screen screen = TmuxPane::screen();
        for (int code : screen.unusual_codes) ADD_FAILURE() << "unexpected SGR " << code;
        return screen.rows;
    }

private:
    TempDir scratch_{"console-test"};
};

std::u32string utf32(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        char32_t cp = b;
        std::size_t len = 1;
        if (b >= 0xF0)
            cp = b & 7, len = 4;
        else if (b >= 0xE0)
            cp = b & 15, len = 3;
        else if (b >= 0xC0)
            cp = b & 31, len = 2;
        for (std::size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += cp;
        i += len;
    }
    return out;
}

// The 256 glyphs as a person sees them on the PC, row by row (0x00 blank,
// 0xFF a no-break space).
const char* const GLYPH_ROWS[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno",  "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  "áíóúñÑªº¿⌐¬½¼¡«»",  "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  "αßΓπΣσµτΦΘΩδ∞φε∩",  "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

class Terminal : public ::testing::Test {};

TEST_F(Terminal, GlyphsAndColoursAsShown) {
    Pane pane;
    pane.start_probe("");
    ASSERT_TRUE(pane.screen_has("key probe")) << pane.capture();
    ASSERT_TRUE(pane.screen_has("stdout-ok"));
    EXPECT_EQ(pane.display("#{alternate_on} #{cursor_flag}"), "1 1");
    const auto rows = pane.cells();
    ASSERT_GE(rows.size(), 18u);
    for (int hi = 0; hi < 16; ++hi) {
        const std::u32string expected = utf32(GLYPH_ROWS[hi]);
        const auto& row = rows[1 + hi];
        ASSERT_GE(row.size(), 36u) << "row " << hi;
        for (int lo = 0; lo < 16; ++lo) {
            EXPECT_EQ(static_cast<std::uint32_t>(row[lo].code()), static_cast<std::uint32_t>(expected[lo]))
                << "glyph " << std::hex << hi * 16 + lo;
            EXPECT_TRUE(row[lo].default_fg);  // the normal attribute: the terminal's own colours
            EXPECT_TRUE(row[lo].default_bg);
        }
        for (int lo = 0; lo < 16; ++lo) {
            const int attr = hi * 16 + lo;
            const ScreenCell& cell = row[20 + lo];
            EXPECT_EQ(static_cast<int>(cell.code()), 'A' + lo);
            EXPECT_FALSE(cell.bold) << "bright is its own colour, not bold";
            if (attr == 0x07) {
                EXPECT_TRUE(cell.default_fg);
                EXPECT_TRUE(cell.default_bg);
                EXPECT_FALSE(cell.blink());
            } else {
                // Colours of their own, the bright ones as such (90-97), never the terminal's defaults.
                EXPECT_FALSE(cell.default_fg) << "attribute " << std::hex << attr;
                EXPECT_FALSE(cell.default_bg) << "attribute " << std::hex << attr;
                EXPECT_EQ(cell.attr, attr) << "attribute " << std::hex << attr;
            }
        }
    }
    pane.keys("C-x");
    ASSERT_TRUE(pane.finished());
    EXPECT_EQ(pane.exit_status(), 0);
}

TEST_F(Terminal, KeysArriveAsBiosCodes) {
    struct KeyCase {
        const char* send;  // send-keys arguments
        int code;          // -1: no key at all
    };
    const KeyCase cases[] = {
        {"Escape", 0x011B},
        {"C-t", 0x1414},
        {"C-l", 0x260C},
        {"Enter", 0x1C0D},
        {"BSpace", 0x0E08},
        {"a", 0x1E61},
        {"A", 0x1E41},
        {"y", 0x1579},
        {"N", 0x314E},
        {"/", 0x352F},
        {"+", 0x0D2B},
        {"-", 0x0C2D},
        {"7", 0x0837},
        {"0", 0x0B30},
        {"Space", 0x3920},
        {"Tab", 0x0F09},
        {"BTab", 0x0F00},
        {"Up", 0x4800},
        {"Down", 0x5000},
        {"Left", 0x4B00},
        {"Right", 0x4D00},
        {"Home", 0x4700},
        {"End", 0x4F00},
        {"PPage", 0x4900},
        {"NPage", 0x5100},
        {"IC", 0x5200},
        {"DC", 0x5300},
        {"C-Left", 0x7300},
        {"F1", 0x3B00},
        {"F4", 0x3E00},
        {"F5", 0x3F00},
        {"F10", 0x4400},
        {"S-F1", 0x5400},
        {"C-F2", 0x5F00},
        {"M-F1", 0x6800},
        {"M-a", 0x1E00},
        {"M-1", 0x7800},
        {"C-c", 0x2E03},
        {"C-z", 0x2C1A},
        {"C-\\", 0x2B1C},
        {"C-s", 0x1F13},
        {"C-q", 0x1011},
        {"C-v", 0x2F16},
        {"C-o", 0x180F},
        {"-H c3 a9", 0x0082},
        {"-H e2 95 94", 0x00C9},
        {"F12", -1},
        {"C-Up", -1},
        {"-H 1b 5b 32 30 30 7e", -1},
        {"-H e2 82 ac", -1},
        {"-H 1b 5b 39 39 3b 39 39 71", -1},
        {"-H ff", -1},
    };
    Pane pane;
    pane.start_probe("");
    ASSERT_TRUE(pane.screen_has("key probe"));
    int count = 0;
    for (const KeyCase& k : cases) {
        pane.keys(k.send);
        if (k.code < 0) pane.keys("z");  // nothing for the key itself; z comes next
        ++count;
        char expected[40];
        std::snprintf(expected, sizeof expected, "key %04X count %d ", k.code < 0 ? 0x2C7A : k.code, count);
        EXPECT_TRUE(pane.screen_has(expected, 3000ms)) << k.send << ": " << pane.capture().substr(19 * 81, 40);
        if (::testing::Test::HasFailure()) break;
    }
    pane.keys("C-x");
    ASSERT_TRUE(pane.finished());
    pane.expect_modes_restored();
}

TEST_F(Terminal, TheTerminalIsGivenBackOnEveryWayOut) {
    struct Ending {
        const char* what;
        const char* args;
        int signal;  // sent from outside; 0: a key ends it
        int status;  // as the shell reports it
    };
    const Ending endings[] = {
        {"Ctrl-X", "", 0, 0},
        {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", "", SIGHUP, 128 + SIGHUP},
        {"SIGINT", "", SIGINT, 128 + SIGINT},
        {"SIGQUIT", "", SIGQUIT, 128 + SIGQUIT},
        {"a crash", "--crash", 0, 128 + SIGSEGV},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        Pane pane;
        pane.start_probe(e.args, "echo MAINTEXT; ");
        ASSERT_TRUE(pane.screen_has("key probe"));
        if (e.signal != 0) {
            kill(pane.pid(), e.signal);
        } else {
            pane.keys("C-x");
        }
        ASSERT_TRUE(pane.finished());
        EXPECT_EQ(pane.exit_status(), e.status);
        pane.expect_modes_restored();
        // The user's screen is back, with the cursor visible.
        EXPECT_EQ(pane.display("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}"), "0 1 0");
        const std::string screen = pane.capture();
        EXPECT_NE(screen.find("MAINTEXT"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("key probe"), std::string::npos) << screen;
    }
}

// Job control needs an interactive shell: in a pane's own process group,
// which has no parent outside it, the kernel discards SIGTSTP.
TEST_F(Terminal, StopAndContinueGiveBackAndRetakeTheTerminal) {
    if (std::system("bash --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "bash is not installed";
    Pane pane;
    pane.start("env PS1='$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(pane.screen_has("$"));
    pane.type("echo MAINTEXT; stty -g > " + pane.dir + "/before");
    pane.keys("Enter");
    ASSERT_TRUE(eventually([&] { return !read_file(pane.dir + "/before").empty(); }));
    pane.type(std::string(KEY_PROBE) + " --pid-file " + pane.dir + "/pid");
    pane.keys("Enter");
    ASSERT_TRUE(pane.screen_has("key probe"));
    const int pid = pane.pid();
    auto state = [&] { return process_state(pid); };

    kill(pid, SIGTSTP);
    ASSERT_TRUE(eventually([&] { return state() == 'T'; })) << state();
    EXPECT_TRUE(eventually([&] { return pane.display("#{alternate_on} #{cursor_flag}") == "0 1"; }));
    EXPECT_TRUE(pane.screen_has("MAINTEXT"));

    // Continued while the shell holds the terminal: it waits, stopped, drawing nothing.
    kill(pid, SIGCONT);
    ASSERT_TRUE(eventually([&] { return state() == 'T'; })) << state();
    EXPECT_EQ(pane.display("#{alternate_on}"), "0");

    pane.keys("fg Enter");
    EXPECT_TRUE(eventually([&] { return pane.display("#{alternate_on}") == "1"; }));
    EXPECT_TRUE(pane.screen_has("key probe"));  // redrawn
    EXPECT_TRUE(pane.screen_has("ÇüéâäàåçêëèïîìÄÅ"));
    pane.keys("C-c");  // a key, not a signal
    EXPECT_TRUE(pane.screen_has("key 2E03 count 1"));
    pane.keys("C-z");
    EXPECT_TRUE(pane.screen_has("key 2C1A count 2"));

    pane.keys("C-x");
    ASSERT_TRUE(eventually([&] { return pane.display("#{alternate_on}") == "0"; }));
    pane.type("stty -g > " + pane.dir + "/after; touch " + pane.dir + "/done");
    pane.keys("Enter");
    ASSERT_TRUE(pane.finished());
    pane.expect_modes_restored();
}

TEST_F(Terminal, ResizeRedraws) {
    Pane pane;
    pane.start_probe("");
    ASSERT_TRUE(pane.screen_has("key probe"));
    pane.tmux({"resize-window", "-t", Pane::target(), "-x", "60", "-y", "20"});
    ASSERT_TRUE(eventually([&] { return pane.display("#{pane_width}x#{pane_height}") == "60x20"; }));
    pane.tmux({"resize-window", "-t", Pane::target(), "-x", "80", "-y", "25"});
    ASSERT_TRUE(eventually([&] { return pane.display("#{pane_width}x#{pane_height}") == "80x25"; }));
    pane.keys("q");  // the redraw happens in the key wait; this key shows it has run
    ASSERT_TRUE(pane.screen_has("key 1071 count 1"));
    const auto rows = pane.cells();
    ASSERT_GE(rows.size(), 18u);
    for (int hi = 0; hi < 16; ++hi) {
        const std::u32string expected = utf32(GLYPH_ROWS[hi]);
        ASSERT_GE(rows[1 + hi].size(), 36u);
        for (int lo = 0; lo < 16; ++lo)
            EXPECT_EQ(static_cast<std::uint32_t>(rows[1 + hi][lo].code()), static_cast<std::uint32_t>(expected[lo]));
        EXPECT_EQ(static_cast<int>(rows[1 + hi][35].code()), 'P');
    }
    pane.keys("C-x");
    ASSERT_TRUE(pane.finished());
}

TEST_F(Terminal, AKilledPaneEndsTheProgramAtOnce) {
    struct Setup {
        const char* what;
        bool wrapped;        // under a shell that stays, so the probe is not the session leader
        bool ignore_hangup;  // SIGHUP ignored from the start: only the read tells
    };
    const Setup setups[] = {
        {"probe as the pane's process", false, false},
        {"probe under a shell", true, false},
        {"probe under a shell, SIGHUP ignored", true, true},
    };
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.what);
        Pane pane;
        std::string command =
            std::string(s.ignore_hangup ? "trap '' HUP; " : "") + KEY_PROBE " --pid-file " + pane.dir + "/pid";
        if (s.wrapped) command += "; sleep 600";
        pane.start(command);
        ASSERT_TRUE(pane.screen_has("key probe"));
        const int pid = pane.pid();
        ASSERT_GT(pid, 0);
        pane.kill_server();
        const std::string proc = "/proc/" + std::to_string(pid) + "/stat";
        const bool gone = eventually([&] { return process_gone(pid); }, 1000ms);
        EXPECT_TRUE(gone) << read_file(proc);
        if (!gone) kill(pid, SIGKILL);
    }
}

TEST_F(Terminal, InPlaceTouchesOnlyTheCellsWritten) {
    Pane pane;
    pane.start_probe("--in-place",
                     "for i in $(seq 1 24); do echo \"line $i ....................................\"; done; ");
    ASSERT_TRUE(pane.screen_has("HELLO"));
    EXPECT_EQ(pane.display("#{alternate_on}"), "0");
    pane.keys("q");
    ASSERT_TRUE(pane.screen_has("1071 1"));
    pane.keys("C-x");
    ASSERT_TRUE(pane.finished());
    pane.expect_modes_restored();
    // The cursor stays where the console's was: after "2D18 2" on row 6.
    EXPECT_EQ(pane.display("#{cursor_x},#{cursor_y} #{cursor_flag}"), "35,5 1");
    const auto rows = pane.cells();
    ASSERT_GE(rows.size(), 25u);
    for (int row = 1; row <= 24; ++row) {
        std::string text;
        for (const ScreenCell& c : rows[row - 1]) text += c.code() < 0x80 ? static_cast<char>(c.code()) : '?';
        std::string expected = "line " + std::to_string(row) + " ....................................";
        if (row == 5) expected.replace(29, 5, "HELLO");
        if (row == 6) expected.replace(29, 6, "2D18 2");
        while (!text.empty() && text.back() == ' ') text.pop_back();
        EXPECT_EQ(text, expected) << "row " << row;
    }
    EXPECT_EQ(rows[4][29].attr, 0x1E);  // yellow on blue
    EXPECT_FALSE(rows[4][29].default_fg);
    EXPECT_FALSE(rows[4][29].default_bg);
    EXPECT_TRUE(rows[4][28].default_fg);
}

TEST_F(Terminal, RedirectedStdoutStillShowsTheScreen) {
    Pane pane;
    pane.start_probe("> " + pane.dir + "/out");
    ASSERT_TRUE(pane.screen_has("key probe"));
    ASSERT_TRUE(pane.screen_has("ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"));
    pane.keys("C-x");
    ASSERT_TRUE(pane.finished());
    EXPECT_EQ(read_file(pane.dir + "/out"), "stdout-ok");  // the text, and not a byte of the screen
}

TEST_F(Terminal, AProgramWithoutASessionClearsTheScreenAndHomesTheCursor) {
    for (const char* redirect : {"", " > OUT"}) {
        SCOPED_TRACE(redirect);
        Pane pane;
        std::string out = redirect;
        if (!out.empty()) out = " > " + pane.dir + "/out";
        pane.start("for i in $(seq 1 30); do echo \"line $i\"; done; stty -g > " + pane.dir +
                   "/before; " KEY_PROBE " --clear-only" + out + "; stty -g > " + pane.dir + "/after; touch " +
                   pane.dir + "/done; exec sleep 600");
        ASSERT_TRUE(pane.finished());
        pane.expect_modes_restored();
        const std::string screen = pane.capture();
        EXPECT_EQ(screen.find("line"), std::string::npos) << screen;
        if (out.empty()) {
            EXPECT_EQ(screen.substr(0, 12), "after clear\n") << screen;
            EXPECT_EQ(pane.display("#{cursor_x},#{cursor_y}"), "0,1");
        } else {
            EXPECT_EQ(read_file(pane.dir + "/out"), "after clear\n");
            EXPECT_EQ(pane.display("#{cursor_x},#{cursor_y}"), "0,0");
        }
    }
}

// No tmux needed: a process with no controlling terminal and no terminal on
// its standard input, as under cron or in CI.
TEST(NoTerminal, TheConsoleWorksWithoutOneAndSendsNothing) {
    for (const char* arg : {"--clear-only", ""}) {
        SCOPED_TRACE(arg);
        // A new session: no controlling terminal; standard input /dev/null.
        RunOptions options;
        options.new_session = true;
        std::vector<std::string> args{KEY_PROBE};
        if (*arg) args.emplace_back(arg);
        const ProgramRun run = run_program(args, options);
        ASSERT_TRUE(run.exited) << "signal " << run.signal;
        const std::string& text = run.out;
        if (*arg) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(text, "after clear\n");
        } else {
            EXPECT_EQ(run.status, 2);  // con_open refuses
            EXPECT_EQ(text, "");
        }
    }
}

}  // namespace

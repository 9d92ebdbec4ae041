// The calculators under the rest of the signals: every signal that ends a
// process, SIGSTOP with the shell resetting the terminal meanwhile, and a
// storm of stops and continues; run for real in a tmux pane.
#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>

#include "pane.h"
#include "pane_checks.h"

namespace {

using pane::Pane;
using pane::Program;
using namespace std::chrono_literals;

// ---------------------------------------------------------------- signals that end the process

// By number, as the real-time ones have no constant: SIGRTMIN and SIGRTMAX
// are known only at run time.
const int ENDING[] = {SIGUSR1, SIGUSR2, SIGPIPE,   SIGALRM, SIGVTALRM, SIGPROF, SIGXFSZ, SIGXCPU, SIGSYS, SIGTRAP,
                      SIGIO,   SIGPWR,  SIGSTKFLT, SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGABRT, -1,     -2};

int resolved(int sig) { return sig == -1 ? SIGRTMIN : sig == -2 ? SIGRTMAX : sig; }

class EndingSignal : public testing::TestWithParam<std::tuple<Program, int>> {};

TEST_P(EndingSignal, GivesTheTerminalBackAndDiesOfIt) {
    const auto [program, code] = GetParam();
    const int sig = resolved(code);
    Pane p;
    ASSERT_TRUE(p.start(program.path, "FED", "ending")) << p.screen();
    p.text("12/2");
    ASSERT_TRUE(p.settled());
    ASSERT_EQ(kill(p.pid, sig), 0);
    pane::expect_terminal_given_back(p);
    EXPECT_EQ(p.status(), "signal " + std::to_string(sig)) << "the exit status should show the signal";
    expect_clean_run(p);
}

std::string ending_case_name(const testing::TestParamInfo<EndingSignal::ParamType>& info) {
    const int code = std::get<1>(info.param);
    const std::string sig = code == -1 ? "RTMIN" : code == -2 ? "RTMAX" : sigabbrev_np(code);
    return std::string(std::get<0>(info.param).name) + "_SIG" + sig;
}

INSTANTIATE_TEST_SUITE_P(Calculators, EndingSignal,
                         testing::Combine(testing::Values(pane::DAYCOUNT, pane::DAYCOUNT_PLAIN),
                                          testing::ValuesIn(ENDING)),
                         ending_case_name);

// ---------------------------------------------------------------- stops

class Stopped : public testing::TestWithParam<Program> {};

// SIGSTOP cannot be caught: the terminal stays raw while the program is
// stopped, and the shell puts it back into cooked mode (and its own
// screen) before it prompts.  On SIGCONT the program must take it again.
TEST_P(Stopped, BySigstopWhileTheShellResetsTheTerminal) {
    const Program& program = GetParam();
    Pane p;
    ASSERT_TRUE(p.start(program.path, "FED", "sigstop")) << p.screen();
    ASSERT_TRUE(p.settled());
    const std::string raw = p.stty_now();
    const std::string before = pane::trimmed(pane::read_file(p.dir + "/stty.before"));
    ASSERT_EQ(kill(p.pid, SIGSTOP), 0);
    ASSERT_TRUE(pane::eventually([&] { return pane::process_state(p.pid) == 'T'; }));
    // What a job-control shell does before its prompt.
    run_program({"/bin/stty", "-F", p.tty(), before});
    p.write_to_terminal("\x1b[?1049l\x1b[?25h$ ");
    ASSERT_EQ(kill(p.pid, SIGCONT), 0);
    ASSERT_TRUE(p.settled());
    EXPECT_EQ(p.stty_now(), raw) << "the keyboard is not raw again after SIGCONT";
    EXPECT_EQ(p.pane_format("#{alternate_on}"), program.framed ? "1" : "0");
    EXPECT_TRUE(p.screen_shows("Enter starting date")) << p.screen();
    pane::expect_calculation_works(p);
    p.keys({"Escape"});  // Esc must still end it
    pane::expect_terminal_given_back(p);
    EXPECT_EQ(p.status(), "exit 0");
    expect_clean_run(p);
}

// Stops and continues as fast as they can be sent: whenever they land, the
// program's bytes go to the screen it believes it is on, and after it the
// user's screen shows nothing of the calculator's window.
TEST_P(Stopped, StormOfStopsAndContinues) {
    const Program& program = GetParam();
    Pane p;
    ASSERT_TRUE(p.start(program.path, "FED", "storm")) << p.screen();
    ASSERT_TRUE(p.settled());
    const std::string raw = p.stty_now();
    // A continue alone has the program redraw; a stop a little later may
    // land anywhere in that redraw.  The gap sweeps 0-255 microseconds.
    for (int i = 0; i < 10000; ++i) {
        kill(p.pid, SIGCONT);
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(i % 256);
        while (std::chrono::steady_clock::now() < until) {}
        kill(p.pid, SIGTSTP);
    }
    // The storm ends on a stop, and one under way when a SIGCONT came stops
    // the program after it: as the user would type fg again, it is
    // continued whenever it is seen stopped, until it waits for a key.  A
    // SIGCONT sent to a program that runs would have it redraw again, and
    // a look right after one sees it running.
    ASSERT_TRUE(pane::eventually([&] {
        if (pane::process_state(p.pid) == 'T') {
            kill(p.pid, SIGCONT);
            return false;
        }
        return p.quiet();
    })) << "state "
        << pane::process_state(p.pid) << ", signal pending " << pane::signal_pending(p.pid);
    EXPECT_EQ(p.stty_now(), raw) << "the keyboard is not raw after the storm";
    EXPECT_EQ(p.pane_format("#{alternate_on}"), program.framed ? "1" : "0");
    pane::expect_calculation_works(p);
    p.keys({"Escape"});
    pane::expect_terminal_given_back(p);
    if (program.framed) {
        const std::string screen = p.screen();
        for (const char* piece : {"\u2550", "\u2551", "Tolmerancivoxel", "Enter starting date", "December"})
            EXPECT_EQ(screen.find(piece), std::string::npos) << "the window drawn on the user's screen:\n" << screen;
    }
    expect_clean_run(p);
}

INSTANTIATE_TEST_SUITE_P(Calculators, Stopped, testing::Values(pane::DAYCOUNT, pane::DAYCOUNT_PLAIN),
                         pane::program_name);

}  // namespace

// What happens to the user's terminal when the calculators are signalled,
// stopped, resized or lose their terminal, run for real in a tmux pane.
//
// After each fault: the terminal modes are exactly those from before the
// program (stty -g), the cursor is visible, the normal screen is back, no
// colour leaks into text printed afterwards, and no process is left over.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <tuple>

#include "pane_checks.h"

namespace {

using pane::Pane;
using namespace std::chrono_literals;

using pane::DAYCOUNT;
using pane::DAYCOUNT_PLAIN;
using pane::expect_calculation_works;
using pane::expect_clean_run;
using pane::expect_terminal_given_back;
using pane::Program;

// Esc at the result ends the calculator.
void leave(const Pane& p) { p.keys({"Escape"}); }

// ---------------------------------------------------------------- deadly signals

class DeadlySignal : public testing::TestWithParam<std::tuple<Program, int>> {};

TEST_P(DeadlySignal, GivesTheTerminalBackAndDiesOfIt) {
    const auto [program, sig] = GetParam();
    Pane p;
    ASSERT_TRUE(p.start(program.path, "FED", "signal")) << p.screen();
    ASSERT_EQ(kill(p.pid, sig), 0);
    expect_terminal_given_back(p);
    EXPECT_EQ(p.status(), "signal " + std::to_string(sig)) << "the exit status should show the signal";
    expect_clean_run(p);
}

// In the middle of typing a date, with a colour in force on screen.
TEST_P(DeadlySignal, InTheMiddleOfAnEntry) {
    const auto [program, sig] = GetParam();
    Pane p;
    ASSERT_TRUE(p.start(program.path, "CA", "entry")) << p.screen();
    p.text("12/2");
    ASSERT_TRUE(p.settled());
    ASSERT_EQ(kill(p.pid, sig), 0);
    expect_terminal_given_back(p);
    EXPECT_EQ(p.status(), "signal " + std::to_string(sig));
    expect_clean_run(p);
}

std::string signal_case_name(const testing::TestParamInfo<DeadlySignal::ParamType>& info) {
    const int sig = std::get<1>(info.param);
    const char* name = sig == SIGTERM ? "SIGTERM" : sig == SIGHUP ? "SIGHUP" : sig == SIGINT ? "SIGINT" : "SIGQUIT";
    return std::string(std::get<0>(info.param).name) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Calculators, DeadlySignal,
                         testing::Combine(testing::Values(DAYCOUNT, DAYCOUNT_PLAIN),
                                          testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT)),
                         signal_case_name);

// ---------------------------------------------------------------- the other faults

class TerminalFault : public testing::TestWithParam<Program> {};

// The pane closed under the program: no terminal to give back, and the
// program must not linger on it (reads then fail or give 0 at once).
void expect_ends_when_pane_killed(const Program& program, bool shell_survives_hangup) {
    Pane p;
    ASSERT_TRUE(p.start(program.path, "FED", "killed", shell_survives_hangup)) << p.screen();
    const long long cpu_before = pane::cpu_ticks(p.pid);
    p.tmux({"kill-pane", "-t", p.target()});
    const bool ended = pane::eventually([&] { return pane::process_gone(p.pid); }, 1s);
    EXPECT_TRUE(ended) << "still running a second after its terminal went away, state " << pane::process_state(p.pid)
                       << ", CPU ticks used meanwhile " << pane::cpu_ticks(p.pid) - cpu_before;
    EXPECT_TRUE(pane::eventually([&] { return !p.status().empty(); })) << "the launcher saw no end";
    expect_clean_run(p);
}

// The shell dies of the hangup, and the kernel passes SIGHUP on to the
// program's process group.
TEST_P(TerminalFault, PaneKilledEndsTheProgramWithinASecond) { expect_ends_when_pane_killed(GetParam(), false); }

// The shell survives it: no signal reaches the program, only failing reads.
TEST_P(TerminalFault, PaneKilledWithoutHangupSignalEndsTheProgramWithinASecond) {
    expect_ends_when_pane_killed(GetParam(), true);
}

// Stopped from outside: the terminal is the user's while the program is
// stopped, and the program takes it again, redrawn, when continued.
TEST_P(TerminalFault, SuspendedAndContinued) {
    Pane p;
    ASSERT_TRUE(p.start(GetParam().path, "FED", "tstp")) << p.screen();
    const std::string before = pane::trimmed(pane::read_file(p.dir + "/stty.before"));
    ASSERT_EQ(kill(p.pid, SIGTSTP), 0);
    ASSERT_TRUE(pane::eventually([&] { return pane::process_state(p.pid) == 'T'; }))
        << "SIGTSTP did not stop it, state " << pane::process_state(p.pid);
    EXPECT_EQ(p.stty_now(), before) << "terminal modes while stopped";
    EXPECT_EQ(p.pane_format("#{cursor_flag}"), "1") << "cursor hidden while stopped";
    EXPECT_EQ(p.pane_format("#{alternate_on}"), "0") << "alternate screen on while stopped";

    // Someone else writes over the program's rows meanwhile (the shell, a job).
    p.write_to_terminal("\x1b[4;2H###########################\x1b[12;11H###########################");
    ASSERT_EQ(kill(p.pid, SIGCONT), 0);
    ASSERT_TRUE(pane::eventually([&] { return pane::process_state(p.pid) == 'S'; }));
    EXPECT_TRUE(p.screen_shows("Enter starting date")) << p.screen();
    ASSERT_TRUE(p.settled());
    EXPECT_NE(p.stty_now(), before) << "the keyboard is not raw again after SIGCONT";
    expect_calculation_works(p);
    leave(p);
    expect_terminal_given_back(p);
    EXPECT_EQ(p.status().rfind("exit ", 0), 0u) << p.status();
    expect_clean_run(p);
}

// Run straight from a terminal (its process group is the session leader's,
// which no job-control shell watches), SIGTSTP cannot stop the program: the
// kernel discards the stop.  The program must then carry on as it was, not
// in the cooked mode it restored for the stop.
TEST_P(TerminalFault, SuspendWithoutJobControlCarriesOn) {
    Pane p;
    ASSERT_TRUE(p.start(GetParam().path, "FED", "orphan", false, true)) << p.screen();
    const std::string before = pane::trimmed(pane::read_file(p.dir + "/stty.before"));
    ASSERT_EQ(kill(p.pid, SIGTSTP), 0);
    ASSERT_TRUE(p.settled());
    EXPECT_NE(pane::process_state(p.pid), 'T');
    EXPECT_TRUE(p.screen_shows("Enter starting date")) << p.screen();
    EXPECT_NE(p.stty_now(), before) << "the keyboard was left cooked";
    expect_calculation_works(p);
    leave(p);
    expect_terminal_given_back(p);
    expect_clean_run(p);
}

// Resized larger and smaller while waiting for a key, then back: the
// screen is whole again and the program answers as ever.
TEST_P(TerminalFault, ResizedWhileRunning) {
    Pane p;
    ASSERT_TRUE(p.start(GetParam().path, "FED", "resize")) << p.screen();
    ASSERT_TRUE(p.settled());
    const std::string first = p.screen();
    for (const auto& [columns, rows] : {std::pair{"120", "40"}, {"50", "12"}, {"80", "25"}}) {
        p.tmux({"resize-window", "-t", p.target(), "-x", columns, "-y", rows});
        const std::string size = std::string(columns) + "x" + rows;  // (clang 14 captures no structured binding)
        ASSERT_TRUE(pane::eventually([&] { return p.pane_format("#{pane_width}x#{pane_height}") == size; }));
        ASSERT_TRUE(p.settled());
        ASSERT_FALSE(pane::process_gone(p.pid)) << "ended by a resize to " << columns << "x" << rows;
    }
    EXPECT_TRUE(pane::eventually([&] { return p.screen() == first; })) << "before:\n"
                                                                       << first << "\nafter:\n"
                                                                       << p.screen();
    expect_calculation_works(p);
    leave(p);
    expect_terminal_given_back(p);
    expect_clean_run(p);
}

INSTANTIATE_TEST_SUITE_P(Calculators, TerminalFault, testing::Values(DAYCOUNT, DAYCOUNT_PLAIN),
                         [](const testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

}  // namespace

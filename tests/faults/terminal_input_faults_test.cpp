// What the terminal and the environment hand the calculators besides keys:
// a terminal's answer to somebody's query arriving as input, a TZ that
// points at the terminal, a locale that is not UTF-8 and a terminal type
// that cannot draw; run for real in a tmux pane.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "pane.h"
#include "pane_checks.h"

namespace {

using pane::Pane;
using pane::Program;

class TerminalInput : public testing::TestWithParam<Program> {};

// A colour query's reply (OSC 11, ended by BEL; then one ended by ST) comes
// in while the month is typed: none of it may reach the fields.
TEST_P(TerminalInput, AnOscReplyIsNotTypedIntoTheDate) {
    Pane p;
    ASSERT_TRUE(p.start(GetParam().path, "FED", "osc")) << p.screen();
    p.text("1");
    const std::string bel_reply = "\x1b]11;rgb:0000/0000/0000\x07";
    const std::string st_reply = "\x1b]10;rgb:ffff/ffff/ffff\x1b\\";
    p.bytes(std::vector<unsigned char>(bel_reply.begin(), bel_reply.end()));
    p.bytes(std::vector<unsigned char>(st_reply.begin(), st_reply.end()));
    ASSERT_TRUE(p.settled());
    const std::string keys = "2/24/1990\r+1\rn";
    p.bytes(std::vector<unsigned char>(keys.begin(), keys.end()));
    EXPECT_TRUE(p.screen_shows("December 26 1990")) << p.screen();
    p.keys({"Escape"});
    pane::expect_terminal_given_back(p);
    EXPECT_EQ(p.status(), "exit 0");
    expect_clean_run(p);
}

// TZ naming the terminal: a zone "file" that the C library would read from
// the terminal itself.  The calculator starts, and Ctrl-T answers at once
// (as UTC), again and again.
TEST_P(TerminalInput, TzNamingTheTerminalNeitherHangsNorBlocksCtrlT) {
    Pane p;
    p.environment = "export TZ=:/dev/tty";
    ASSERT_TRUE(p.start(GetParam().path, "FED", "tz")) << "stuck at start-up:\n" << p.screen();
    for (int pass = 0; pass < 3; ++pass) {
        std::time_t now = std::time(nullptr);
        char today[16];
        std::strftime(today, sizeof today, "%m/%d/%Y", std::gmtime(&now));
        p.keys({"C-t"});
        ASSERT_TRUE(p.screen_shows("Plus (+) or Minus (-)")) << "Ctrl-T did not answer:\n" << p.screen();
        EXPECT_TRUE(p.screen_shows(today)) << p.screen();
        p.keys({"Escape"});  // the Exit prompt
        ASSERT_TRUE(p.screen_shows("Any other key to start over")) << p.screen();
        p.text(" ");
        ASSERT_TRUE(p.screen_shows("Enter starting date")) << p.screen();
    }
    pane::expect_calculation_works(p);
    p.keys({"Escape"});
    pane::expect_terminal_given_back(p);
    EXPECT_EQ(p.status(), "exit 0");
    expect_clean_run(p);
}

// Outside a UTF-8 locale the frame is drawn with the terminal's line-drawing
// set and nothing but 7-bit text reaches the terminal; the terminal is left
// in ASCII for what comes after.
TEST_P(TerminalInput, OutsideUtf8TheFrameUsesTheLineDrawingSet) {
    const Program& program = GetParam();
    Pane p;
    p.environment = "export LC_ALL=C";
    ASSERT_TRUE(p.start(program.path, "FED", "ascii")) << p.screen();
    ASSERT_TRUE(p.settled());
    const std::string screen = p.screen();
    for (unsigned char c : screen) ASSERT_LT(c, 0x80) << "UTF-8 on a terminal outside UTF-8:\n" << screen;
    if (program.framed) {
        EXPECT_NE(screen.find("         lqqqq Tolmerancivoxel qqqqqqk\n"), std::string::npos) << screen;
        EXPECT_NE(screen.find("         mqqqqqqqqqqqqqqqqqqqqqqqqqqqj\n"), std::string::npos) << screen;
        EXPECT_NE(p.screen_with_colours().find("\x0elqqqq"), std::string::npos) << "not in the line-drawing set";
    }
    pane::expect_calculation_works(p);
    p.keys({"Escape"});
    pane::expect_terminal_given_back(p);
    EXPECT_EQ(p.status(), "exit 0");
    const std::string after = p.screen_with_colours();
    const std::size_t marker = after.find(pane::MARKER);
    ASSERT_NE(marker, std::string::npos);
    const std::size_t line = after.rfind('\n', marker);
    EXPECT_EQ(after.substr(line + 1, marker - line - 1).find('\x0e'), std::string::npos)
        << "text after the program in the line-drawing set";
    expect_clean_run(p);
}

// A terminal type that cannot place the cursor: refused with a message and
// status 2, the terminal untouched.
TEST_P(TerminalInput, ATerminalThatCannotDrawIsRefused) {
    for (const char* setting : {"export TERM=dumb", "unset TERM"}) {
        SCOPED_TRACE(setting);
        Pane p;
        p.environment = setting;
        p.ready_text = "cannot place the cursor";
        ASSERT_TRUE(p.start(GetParam().path, "FED", "dumb")) << p.screen();
        ASSERT_TRUE(p.finished()) << p.screen();
        EXPECT_EQ(p.status(), "exit 2");
        EXPECT_EQ(pane::read_file(p.dir + "/stty.before"), pane::read_file(p.dir + "/stty.after"));
        EXPECT_EQ(p.screen().find("Business-Day"), std::string::npos) << p.screen();
        expect_clean_run(p);
    }
}

INSTANTIATE_TEST_SUITE_P(Calculators, TerminalInput, testing::Values(pane::DAYCOUNT, pane::DAYCOUNT_PLAIN),
                         pane::program_name);

}  // namespace

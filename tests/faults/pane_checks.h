// pane_checks.h - the checks the tmux fault tests make of a pane once the
// calculator in it has ended, and a calculation that needs a raw keyboard.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pane.h"
#include "pc_screen.h"

namespace pane {

struct Program {
    const char* name;
    const char* path;
    bool framed;  // daycount: the alternate screen
};
inline const Program DAYCOUNT{"daycount", DAYCOUNT_PATH, true};
inline const Program DAYCOUNT_PLAIN{"daycount_plain", DAYCOUNT_PLAIN_PATH, false};

inline std::string program_name(const testing::TestParamInfo<Program>& info) { return info.param.name; }
// A failure names its program rather than dumping the record's bytes.
inline void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

// The terminal as the user had it, once the program has ended one way or another.
inline void expect_terminal_given_back(const Pane& p) {
    ASSERT_TRUE(p.finished()) << "the pane's script never got past the program\n" << p.screen();
    EXPECT_EQ(read_file(p.dir + "/stty.before"), read_file(p.dir + "/stty.after"))
        << "terminal modes differ after the program";
    EXPECT_EQ(p.pane_format("#{cursor_flag}"), "1") << "cursor left hidden";
    EXPECT_EQ(p.pane_format("#{alternate_on}"), "0") << "alternate screen left on";
    EXPECT_EQ(p.pane_format("#{keypad_cursor_flag}#{keypad_flag}"), "00") << "keypad modes left on";
    const std::string capture = p.screen_with_colours();
    ASSERT_NE(capture.find(MARKER), std::string::npos) << capture;
    const Screen screen(capture);
    const auto [column, row] = screen.find(MARKER);
    const ScreenCell* marker = screen.cell(column, row);
    ASSERT_NE(marker, nullptr) << capture;
    EXPECT_TRUE(marker->plain()) << "text printed after the program is drawn with " << marker->rendition();
}

inline void expect_clean_run(Pane& p) {
    EXPECT_EQ(p.sanitizer_reports(), "");
    EXPECT_TRUE(p.all_gone()) << "a process outlived the test";
}

// A calculation that needs the keyboard in raw mode: 12/24/1990 plus one
// working day under the federal holidays skips Christmas.
inline void expect_calculation_works(const Pane& p) {
    const std::string keys = "12/24/1990\r+1\rn";
    p.bytes(std::vector<unsigned char>(keys.begin(), keys.end()));
    EXPECT_TRUE(p.screen_shows("December 26 1990")) << p.screen();
    EXPECT_NE(p.screen().find("Wednesday"), std::string::npos) << p.screen();
}

}  // namespace pane

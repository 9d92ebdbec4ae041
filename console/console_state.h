// console_state.h - the console's program-wide state, shared by the screen
// model (console.cpp), the renderer (render.cpp) and the terminal session
// (terminal.cpp).  Not part of the public interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console.h"

namespace daycount::console {

// The 80x25 screen as the program sees it.  `written` tells the cells the
// program has put something into; the others are never sent to a terminal,
// so a program that draws in place leaves the rest of the user's screen alone.
struct ScreenModel {
    ConCell cells[SCREEN_ROWS][SCREEN_COLUMNS];  // [row - 1][column - 1]
    bool written[SCREEN_ROWS][SCREEN_COLUMNS];
};

struct ConsoleState {
    ScreenModel screen;
    int left, top, right, bottom;  // the window, absolute and inclusive [1:80] x [1:25]
    int x, y;                      // the cursor, relative to the window, from 1
    std::uint8_t attr;             // current attribute
    std::uint8_t normal_attr;      // the attribute captured at start (ATTR_NORMAL)
    KeyCode (*key_source)();       // test double for kbd_read, or null
};

// The one console state of the program.
extern ConsoleState console;

// What a cell holds before anything is written to it.
constexpr ConCell BLANK_CELL = {' ', ATTR_NORMAL};

// Standard output's text on the screen, as the video BIOS teletype writes
// it: what con_stdout_print does when standard output is the terminal.
void teletype_write(const char* text, std::size_t length);

// ------------------------------------------------ provided by terminal.cpp

// True when standard output is the terminal the console draws on.
bool terminal_is_stdout();

// Read one key from the terminal.  False when there is no terminal to read.
bool terminal_read_key(KeyCode& key);

// Forget the terminal session (for con_reset); does not touch the terminal.
void terminal_reset();

}  // namespace daycount::console

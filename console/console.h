// console.h - the PC text console and the BIOS keyboard, over a terminal.
//
// The truth is a model of the 80x25 colour text screen: cells of a CP437
// character and an attribute byte (bits 0-3 foreground, 4-6 background,
// 7 blink), a window, a cursor and the current and normal attributes.  Every
// con_ operation works on the model; a renderer sends the cells that changed
// to the terminal, in one write per flush, before each key read and at exit.
// Without a terminal the model still works and output goes nowhere.
//
// Program-wide state owned here: the one console state (see con_reset),
// direct_video, and the terminal session opened by con_open.
//
// Coordinates are 1-based, column first.  Window corners are absolute screen
// positions; cursor positions are relative to the current window.
#pragma once

#include <cstdint>

namespace daycount::console {

constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;

// A key as the BIOS delivers it: scan code in the high byte, character in
// the low byte (0 for function, cursor and Alt keys).
using KeyCode = std::uint16_t;

// The PC's normal attribute: light grey on black.  A terminal cannot report
// the colours under its cursor, so this is assumed at start and drawn in
// the terminal's own colours.
constexpr std::uint8_t ATTR_NORMAL = 0x07;

constexpr KeyCode KEY_ESC = 0x011B;     // scan 0x01, character 27
constexpr KeyCode KEY_CTRL_T = 0x1414;  // scan 0x14 (T), character 0x14
constexpr KeyCode KEY_CTRL_L = 0x260C;  // scan 0x26 (L), character 0x0C

// ---------------------------------------------------------------- the model

// Sets the window and puts the cursor at its top-left; corners off the
// screen or in the wrong order change nothing.
void con_window(int left, int top, int right, int bottom);

// Cursor to column x, row y of the window; a position outside it is ignored.
void con_goto(int x, int y);
int con_where_x();
int con_where_y();

// Write at the cursor in the current attribute and advance: past the right
// edge to column 1 of the next row, past the last row the window scrolls up
// (so writing the bottom-right cell scrolls).  CR goes to column 1, LF one
// row down in the same column, backspace one column left (not past 1)
// without erasing.  con_print takes printf conversions; returns the number
// of characters written.
void con_put_char(int c);
int con_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

void con_set_attr(int attr);
void con_normal_attr();  // back to the attribute captured at start

// Blank the window in the current attribute, cursor to (1, 1).
void con_clear();

// Copy a screen rectangle (absolute corners, inclusive) to or from buffer:
// two bytes per cell, character then attribute, row by row, so the buffer
// holds 2 (right - left + 1) (bottom - top + 1) bytes.  1 on success, 0
// without copying when the corners are off the screen or in the wrong order.
int con_save_rect(int left, int top, int right, int bottom, void* buffer);
int con_restore_rect(int left, int top, int right, int bottom, const void* buffer);

// 1: characters go straight to video memory; 0: through the video BIOS.
// Accepted and kept, but it changes nothing: every write goes into the
// screen model and reaches the terminal the same way, so the screen shows
// the same either way (programs set it as they would on the PC).
extern int direct_video;

// Write formatted text to standard output.  When standard output is the
// console's terminal the text appears at the console cursor, wrapping over
// the whole screen whatever the window, and the cells keep their
// attributes; otherwise it goes to standard output only.
int con_stdout_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One cell of the model, absolute 1-based position (tests read it).
struct ConCell {
    std::uint8_t ch;
    std::uint8_t attr;
};
ConCell con_cell(int column, int row);

// Zero the console state as at program start: whole-screen window, cursor at
// (1, 1), current and normal attribute ATTR_NORMAL, every cell never written,
// direct_video 1, no terminal session, no key source.
void con_reset();

// ---------------------------------------------------------------- keyboard

// Wait for a key and return its KeyCode (Ctrl-C, Ctrl-Z and Ctrl-\ arrive as
// keys, not signals).  Flushes the screen first.  Ends the program (status
// 1) when the terminal goes away.  Without a session it opens one in place
// (con_open(IN_PLACE)); without any terminal it answers KEY_ESC, so that
// every loop waiting for keys comes to an end.
KeyCode kbd_read();

// Test double: while set, kbd_read takes its keys from `source` instead of
// the terminal, and con_flush sends nothing, so a test run from a terminal
// leaves that terminal alone.  Null puts the terminal back.
void kbd_set_source(KeyCode (*source)());

// ---------------------------------------------------------------- the terminal

enum class ConMode {
    ALTERNATE,  // the terminal's alternate screen; the user's screen comes back on close
    IN_PLACE,   // the normal screen at the top-left, touching only the cells written
};

// Whether the program has a terminal for screen and keyboard: the
// controlling terminal, or a terminal on standard input.  Standard output
// plays no part: the screen reaches the terminal when it is redirected.
bool con_has_terminal();

// Whether the terminal type (TERM) can address the cursor: false when TERM
// is unset, empty or a type without cursor movement ("dumb" ...).  Every
// other type gets ANSI sequences.  Outside a UTF-8 locale (the user's
// LC_ALL / LC_CTYPE / LANG) the CP437 characters are drawn with the
// terminal's line-drawing set and ASCII instead of UTF-8.
bool con_terminal_can_draw();

// The terminal's size in columns and rows; false without a terminal.
bool con_terminal_size(int& columns, int& rows);

// Take the terminal for an interactive program: raw keyboard, the screen in
// `mode`.  False, with nothing changed, when there is no terminal.  The
// terminal is given back exactly as it was by con_close, at exit, on every
// signal that ends the process and can be caught (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM, the real-time signals ...; then the
// program dies of the signal) and, as far as can be, on a crash.  SIGTSTP
// gives it back and stops; every SIGCONT takes it again (raw keyboard, the
// alternate screen) and redraws, whatever stopped the program; SIGWINCH
// redraws.  True at once when a session is already open.
bool con_open(ConMode mode);

// Send the last frame and give the terminal back; the cursor stays where
// the console's is (IN_PLACE) or returns with the user's screen (ALTERNATE).
void con_close();

// Give the terminal back at once, sending nothing more of the screen: for a
// program ending on a failure (memory run out).  Allocates nothing.
void con_abandon();

// Send the cells that changed since the last flush, and the cursor, in one
// write.  Works without a session too, on the normal screen without raw
// mode: a whole-screen clear in the normal attribute then blanks the visible
// terminal and homes its cursor.  Does nothing without a terminal.
void con_flush();

}  // namespace daycount::console

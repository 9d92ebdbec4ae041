// input.h - the calculator's keyboard input layer: one key through a table
// of hot keys, a fixed-width digit field, a yes/no answer with a default,
// erasing the character left of the cursor, and the double-line frame.
//
// Program-wide state owned here: hot_keys (see input_reset).
//
// Results are signed 16-bit: the value read, INPUT_ESC when the user pressed
// Esc, INPUT_HOT_KEY when a hot-key handler answered the key.  Everything
// is written at the console cursor in the current attribute.
#pragma once

#include <cstdint>

#include "console.h"

namespace daycount::console {

constexpr std::int16_t INPUT_ESC = -27;     // Esc's character 27, negated
constexpr std::int16_t INPUT_HOT_KEY = -1;  // a hot-key handler filled in the data

using HotKeyHandler = std::int16_t (*)();

struct HotKeySlot {
    KeyCode key;            // 0 = none
    HotKeyHandler handler;  // null = none; the slot is free when either is empty
};

constexpr int HOT_KEY_SLOTS = 10;
extern HotKeySlot hot_keys[HOT_KEY_SLOTS];

// A character 1-255, or the negative result of a hot-key handler.  Keys
// without a character are swallowed unless a handler takes them.
std::int16_t get_key();

// Register, replace or (null handler) switch off the handler of `key`.
// 0 when stored, 1 when the table is full.
std::int16_t set_hot_key(KeyCode key, HotKeyHandler handler);

// Read at most `width` (1-4) digits; the number typed, INPUT_ESC or
// INPUT_HOT_KEY.  A width below 1 reads 1 digit, above 4 reads 4.
std::int16_t get_number(std::int16_t width);

// 1 for Y, 0 for N, INPUT_ESC for Esc; Enter answers the low byte of
// `default_answer`.  Lower case counts.  Nothing is shown.
std::int16_t get_yes_no(std::int16_t default_answer);

// Erase the character left of the cursor and move onto it.
void back_space();

// The CP437 characters of the double-line frame.
constexpr int FRAME_TOP_LEFT = 201;      // 0xC9
constexpr int FRAME_TOP_RIGHT = 187;     // 0xBB
constexpr int FRAME_BOTTOM_LEFT = 200;   // 0xC8
constexpr int FRAME_BOTTOM_RIGHT = 188;  // 0xBC
constexpr int FRAME_HORIZONTAL = 205;    // 0xCD
constexpr int FRAME_VERTICAL = 186;      // 0xBA

// The double-line frame inside the current window, whose absolute corners
// are given: as wide as the window, one row less high.
void draw_frame(int left, int top, int right, int bottom);

// Empty the hot-key table, as at program start.
void input_reset();

}  // namespace daycount::console

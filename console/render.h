// render.h - turning the screen model into terminal bytes.  Pure: no I/O;
// the terminal session (terminal.cpp) writes what this produces.
#pragma once

#include <cstdint>
#include <string>

#include "console_state.h"

namespace daycount::console {

// What the terminal is known to show.  A cell not `known` is sent the next
// time the model has something written there.
struct ShownScreen {
    ConCell cells[SCREEN_ROWS][SCREEN_COLUMNS];
    bool known[SCREEN_ROWS][SCREEN_COLUMNS];
    int cursor_column, cursor_row;  // where the terminal's cursor was left; 0 = unknown
};

// How the CP437 characters reach the terminal.
enum class Glyphs {
    UTF8,          // each as its Unicode glyph in UTF-8
    LINE_DRAWING,  // 7-bit only: the terminal's line-drawing set and ASCII (cp437_line_drawing)
};

// Where and how a frame is drawn.
struct RenderTarget {
    int columns = SCREEN_COLUMNS;  // the terminal's size: cells beyond it are not sent
    int rows = SCREEN_ROWS;
    bool may_erase_display = true;  // a blank screen may be drawn with ED (nothing of the user's lies beyond)
    Glyphs glyphs = Glyphs::UTF8;
};

// Forget what the terminal shows, so that the next frame sends every written cell.
void shown_forget(ShownScreen& shown);

// Append to `out` the bytes that bring the terminal from `shown` to the
// model, with the cursor at (cursor_column, cursor_row), absolute; update
// `shown`.  Appends nothing when nothing changed.  With LINE_DRAWING a frame
// leaves the terminal's character set as it found it: ASCII (ESC ( B).
void render_frame(const ScreenModel& model, int cursor_column, int cursor_row, const RenderTarget& target,
                  ShownScreen& shown, std::string& out);

// The SGR sequence that sets `attr` from any state.
std::string attr_sgr(std::uint8_t attr);

}  // namespace daycount::console

// console.cpp - the screen model of the PC text console: cells, window,
// cursor, attributes, rectangles, and the keyboard entry point.  Nothing
// here touches the terminal; con_flush (terminal.cpp) sends the model out.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "console.h"
#include "console_state.h"

namespace daycount::console {

namespace {

// The state at program start, as con_reset leaves it.
constexpr ConsoleState initial_console() {
    ConsoleState state{};
    for (auto& row : state.screen.cells)
        for (auto& cell : row) cell = BLANK_CELL;
    state.left = 1;
    state.top = 1;
    state.right = SCREEN_COLUMNS;
    state.bottom = SCREEN_ROWS;
    state.x = 1;
    state.y = 1;
    state.attr = ATTR_NORMAL;
    state.normal_attr = ATTR_NORMAL;
    return state;
}

}  // namespace

constinit ConsoleState console = initial_console();
int direct_video = 1;  // a no-op: see console.h

namespace {

bool on_screen(int column, int row) {
    return column >= 1 && column <= SCREEN_COLUMNS && row >= 1 && row <= SCREEN_ROWS;
}

// Corners on the screen and in order: left <= right, top <= bottom.
bool valid_rect(int left, int top, int right, int bottom) {
    return on_screen(left, top) && on_screen(right, bottom) && left <= right && top <= bottom;
}

void set_cell(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    console.screen.cells[row - 1][column - 1] = {ch, attr};
    console.screen.written[row - 1][column - 1] = true;
}

int window_width() { return console.right - console.left + 1; }
int window_height() { return console.bottom - console.top + 1; }

// Scroll the rectangle up one row; the new last row is blank in `attr`.
void scroll_up(int left, int top, int right, int bottom, std::uint8_t attr) {
    for (int row = top; row < bottom; ++row)
        for (int column = left; column <= right; ++column) {
            console.screen.cells[row - 1][column - 1] = console.screen.cells[row][column - 1];
            console.screen.written[row - 1][column - 1] = true;
        }
    for (int column = left; column <= right; ++column) set_cell(column, bottom, ' ', attr);
}

// Cursor one row down in the window, scrolling at the last row.
void window_line_feed() {
    if (console.y < window_height()) {
        ++console.y;
    } else {
        scroll_up(console.left, console.top, console.right, console.bottom, console.attr);
    }
}

std::string format_text(const char* format, va_list args) {
    char small[256];
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    std::string text;
    if (n < 0) {
        // a conversion the C library refused: nothing to write
    } else if (static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else {
        text.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
    return text;
}

}  // namespace

// At the cursor, over the whole screen whatever the window; a cell keeps its
// attribute, a new row scrolled in takes the normal one.
void teletype_write(const char* text, std::size_t length) {
    int column = console.left + console.x - 1;
    int row = console.top + console.y - 1;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\r': column = 1; break;
            case '\n':
                column = 1;
                ++row;
                break;  // text mode: a line feed is CR LF
            case '\b':
                if (column > 1) --column;
                break;
            case '\a': break;
            default: {
                ConCell& cell = console.screen.cells[row - 1][column - 1];
                cell.ch = c;
                console.screen.written[row - 1][column - 1] = true;
                ++column;
                if (column > SCREEN_COLUMNS) {
                    column = 1;
                    ++row;
                }
            }
        }
        if (row > SCREEN_ROWS) {
            scroll_up(1, 1, SCREEN_COLUMNS, SCREEN_ROWS, console.normal_attr);
            row = SCREEN_ROWS;
        }
    }
    // The cursor is shared; the window keeps it within its own bounds.
    int x = column - console.left + 1;
    int y = row - console.top + 1;
    console.x = x < 1 ? 1 : x > window_width() ? window_width() : x;
    console.y = y < 1 ? 1 : y > window_height() ? window_height() : y;
}

void con_reset() {
    terminal_reset();
    console = initial_console();
    direct_video = 1;
}

void con_window(int left, int top, int right, int bottom) {
    if (!valid_rect(left, top, right, bottom)) return;
    console.left = left;
    console.top = top;
    console.right = right;
    console.bottom = bottom;
    console.x = 1;
    console.y = 1;
}

void con_goto(int x, int y) {
    if (x < 1 || x > window_width() || y < 1 || y > window_height()) return;
    console.x = x;
    console.y = y;
}

int con_where_x() { return console.x; }
int con_where_y() { return console.y; }

void con_put_char(int c) {
    const auto ch = static_cast<std::uint8_t>(c);
    switch (ch) {
        case '\r': console.x = 1; return;
        case '\n': window_line_feed(); return;
        case '\b':
            if (console.x > 1) --console.x;
            return;
    }
    set_cell(console.left + console.x - 1, console.top + console.y - 1, ch, console.attr);
    if (++console.x > window_width()) {
        console.x = 1;
        window_line_feed();
    }
}

int con_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    for (unsigned char c : text) con_put_char(c);
    return static_cast<int>(text.size());
}

void con_set_attr(int attr) { console.attr = static_cast<std::uint8_t>(attr); }
void con_normal_attr() { console.attr = console.normal_attr; }

void con_clear() {
    for (int row = console.top; row <= console.bottom; ++row)
        for (int column = console.left; column <= console.right; ++column) set_cell(column, row, ' ', console.attr);
    console.x = 1;
    console.y = 1;
}

int con_save_rect(int left, int top, int right, int bottom, void* buffer) {
    if (!valid_rect(left, top, right, bottom) || buffer == nullptr) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
            const ConCell cell = console.screen.cells[row - 1][column - 1];
            *out++ = cell.ch;
            *out++ = cell.attr;
        }
    return 1;
}

int con_restore_rect(int left, int top, int right, int bottom, const void* buffer) {
    if (!valid_rect(left, top, right, bottom) || buffer == nullptr) return 0;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
            set_cell(column, row, in[0], in[1]);
            in += 2;
        }
    return 1;
}

ConCell con_cell(int column, int row) {
    if (!on_screen(column, row)) return BLANK_CELL;
    return console.screen.cells[row - 1][column - 1];
}

int con_stdout_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    if (terminal_is_stdout()) {
        teletype_write(text.data(), text.size());
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return static_cast<int>(text.size());
}

void kbd_set_source(KeyCode (*source)()) { console.key_source = source; }

KeyCode kbd_read() {
    if (console.key_source != nullptr) return console.key_source();
    con_flush();
    KeyCode key = 0;
    if (terminal_read_key(key)) return key;
    // No keyboard at all: answer Esc, so that every loop waiting for keys ends.
    return KEY_ESC;
}

}  // namespace daycount::console

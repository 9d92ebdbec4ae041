// input.cpp - the calculator's keyboard input layer.
//
// Every key comes through get_key, which consults the hot-key table before
// anything else sees the key.  The field and answer readers look only at
// the low byte (the character) of what get_key returns, so a hot-key
// handler's -1 reaches them as the character 255.
#include "input.h"

namespace daycount::console {

// ---------------------------------------------------------------- state

HotKeySlot hot_keys[HOT_KEY_SLOTS];  // zero at start: every slot free

void input_reset() {
    for (HotKeySlot& slot : hot_keys) slot = HotKeySlot{0, nullptr};
}

// ---------------------------------------------------------------- keys

namespace {

constexpr int CHAR_BACKSPACE = 8;
constexpr int CHAR_ENTER = '\r';
constexpr int CHAR_ESC = 27;
constexpr int CHAR_HOT_KEY = 0xFF;  // low byte of a handler's -1

constexpr int low_byte(int k) { return k & 0xFF; }

bool slot_is_free(const HotKeySlot& slot) { return slot.key == 0 || slot.handler == nullptr; }

}  // namespace

std::int16_t get_key() {
    for (;;) {
        int k = kbd_read();
        // A handler's result takes the key's place: the slots after it are
        // compared with the new value.
        for (const HotKeySlot& slot : hot_keys) {
            if (slot.handler != nullptr && slot.key == k) {
                k = slot.handler();
                if (k < 0) return static_cast<std::int16_t>(k);
            }
        }
        const int c = low_byte(k);
        if (c != 0) return static_cast<std::int16_t>(c);
        // No character: a function, cursor or Alt key, or Ctrl-Break.
    }
}

std::int16_t set_hot_key(KeyCode key, HotKeyHandler handler) {
    for (HotKeySlot& slot : hot_keys) {
        if (slot.key == key) {  // registered before, perhaps switched off
            slot.handler = handler;
            return 0;
        }
    }
    for (HotKeySlot& slot : hot_keys) {
        if (slot_is_free(slot)) {
            slot = HotKeySlot{key, handler};
            return 0;
        }
    }
    return 1;  // every slot holds a live hot key
}

// ---------------------------------------------------------------- fields

std::int16_t get_number(std::int16_t width) {
    // The calculator's widths are 2 and 4 (date) and 3 (days); the field
    // holds at most four digits and the key that ended it.
    if (width < 1) width = 1;
    if (width > 4) width = 4;

    char field[6] = {};  // digits typed, then the ending key
    int n = 0;           // digits held
    int b = 0;           // the last key's character

    for (bool ended = false; !ended;) {
        b = low_byte(get_key());
        if (n < width) {
            // Typing: digits go in until the field is full.
            if (b == CHAR_ESC) return INPUT_ESC;
            if (b == CHAR_HOT_KEY) return INPUT_HOT_KEY;
            if ((b == '/' || b == CHAR_ENTER) && n >= 1) {
                ended = true;
            } else if (b == CHAR_BACKSPACE && n >= 1) {
                back_space();
                field[--n] = 0;
            } else if (b >= '0' && b <= '9') {
                con_put_char(b);
                field[n++] = static_cast<char>(b);
            }
            // Anything else, and '/', Enter or backspace on an empty field,
            // is ignored.
        } else {
            // Full: only backspace, '/' and Enter count.  Esc and hot keys are
            // ignored here, though a hot key's handler has already run.
            if (b == '/' || b == CHAR_ENTER) {
                ended = true;
            } else if (b == CHAR_BACKSPACE) {
                back_space();
                field[--n] = 0;  // back to typing
            }
        }
    }

    field[n] = static_cast<char>(b);  // the ending key is kept, not shown
    int value = 0;
    for (int i = 0; i < n; ++i) value = value * 10 + (field[i] - '0');
    return static_cast<std::int16_t>(value);
}

std::int16_t get_yes_no(std::int16_t default_answer) {
    for (;;) {
        int c = low_byte(get_key());
        if (c == CHAR_ESC) return INPUT_ESC;
        if (c == CHAR_ENTER) c = low_byte(default_answer);
        if (c >= 0x61 && c <= 0x7F) c -= 0x20;  // lower case to upper case
        if (c == 'Y') return 1;
        if (c == 'N') return 0;
        // Any other key, a hot key's -1 among them, is ignored.
    }
}

// ---------------------------------------------------------------- screen

void back_space() {
    // At column 1 the first move is refused by con_goto, so the blank lands
    // on column 1 and the cursor comes back onto it.
    con_goto(con_where_x() - 1, con_where_y());
    con_put_char(' ');
    con_goto(con_where_x() - 1, con_where_y());
}

void draw_frame(int left, int top, int right, int bottom) {
    const int w = right - left;  // the frame is w + 1 columns wide
    const int h = bottom - top;  // and h rows high, one less than the window

    con_goto(1, 1);
    con_put_char(FRAME_TOP_LEFT);
    for (int i = 1; i < w; ++i) con_put_char(FRAME_HORIZONTAL);
    con_put_char(FRAME_TOP_RIGHT);

    con_goto(1, h);
    con_put_char(FRAME_BOTTOM_LEFT);
    for (int i = 1; i < w; ++i) con_put_char(FRAME_HORIZONTAL);
    con_put_char(FRAME_BOTTOM_RIGHT);

    // The last cell of each border row wraps the cursor to the next row but
    // never past the window's last row, so nothing scrolls.
    for (int r = 2; r <= h - 1; ++r) {
        con_goto(1, r);
        con_put_char(FRAME_VERTICAL);
        con_goto(w + 1, r);
        con_put_char(FRAME_VERTICAL);
    }
}

}  // namespace daycount::console

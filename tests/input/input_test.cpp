// The keyboard input layer, driven by a scripted keyboard against the screen
// model: keys through the hot-key table, digit fields, yes/no answers,
// erasing, and the frame of the calculator window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "input.h"
#include "scripted_keyboard.h"

using namespace daycount::console;

namespace {

// The calculator's window, absolute corners; 29 by 9 cells.
constexpr int LEFT = 10, TOP = 7, RIGHT = 38, BOTTOM = 15;
constexpr int WIDTH = RIGHT - LEFT + 1, HEIGHT = BOTTOM - TOP + 1;

constexpr std::uint8_t BACKDROP = '.';  // every cell before the test writes
constexpr std::uint8_t BACKDROP_ATTR = 0x07;
constexpr std::uint8_t INK = 0x1E;  // the attribute the tests write in

// Keys without a character, and the calculator's hot keys.
constexpr KeyCode KEY_UP = 0x4800;
constexpr KeyCode KEY_F1 = 0x3B00;
constexpr KeyCode KEY_ALT_X = 0x2D00;
constexpr KeyCode KEY_CTRL_BREAK = 0x0000;

// A script in text: plain characters are typed on the main keyboard, and
// <esc> <enter> <bs> <up> <f1> <altx> <break> <T> (Ctrl-T) <L> (Ctrl-L) <ff>
// (a key whose character is 255) name the other keys.
std::vector<KeyCode> keys_of(std::string_view script) {
    struct Named {
        std::string_view name;
        KeyCode key;
    };
    static const Named named[] = {
        {"<esc>", KEY_ESC},    {"<enter>", 0x1C0D},         {"<bs>", 0x0E08},    {"<up>", KEY_UP},    {"<f1>", KEY_F1},
        {"<altx>", KEY_ALT_X}, {"<break>", KEY_CTRL_BREAK}, {"<T>", KEY_CTRL_T}, {"<L>", KEY_CTRL_L}, {"<ff>", 0x00FF},
    };
    std::vector<KeyCode> keys;
    while (!script.empty()) {
        bool found = false;
        for (const Named& n : named) {
            if (script.starts_with(n.name)) {
                keys.push_back(n.key);
                script.remove_prefix(n.name.size());
                found = true;
                break;
            }
        }
        if (!found) {
            keys.push_back(scripted_keyboard::key_of(script.front()));
            script.remove_prefix(1);
        }
    }
    return keys;
}

void start_script(std::string_view script) {
    scripted_keyboard::start();
    for (KeyCode k : keys_of(script)) scripted_keyboard::push(k);
}

// Handlers that count their calls.
int calls_a = 0, calls_b = 0;
std::int16_t handler_a() {
    ++calls_a;
    return INPUT_HOT_KEY;  // as the calculator's: the data was filled in
}
std::int16_t handler_b() {
    ++calls_b;
    return INPUT_HOT_KEY;
}

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        con_reset();
        input_reset();
        calls_a = calls_b = 0;
        // A backdrop on the whole screen, so that every write shows.
        std::vector<std::uint8_t> screen(2 * SCREEN_COLUMNS * SCREEN_ROWS);
        for (std::size_t i = 0; i < screen.size(); i += 2) {
            screen[i] = BACKDROP;
            screen[i + 1] = BACKDROP_ATTR;
        }
        con_restore_rect(1, 1, SCREEN_COLUMNS, SCREEN_ROWS, screen.data());
        con_window(LEFT, TOP, RIGHT, BOTTOM);
        con_set_attr(INK);
    }
    void TearDown() override {
        kbd_set_source(nullptr);
        input_reset();
        con_reset();
    }

    // Characters of window row `row`, window columns `from` to `to`.
    static std::string window_text(int row, int from, int to) {
        std::string text;
        for (int column = from; column <= to; ++column)
            text += static_cast<char>(con_cell(LEFT + column - 1, TOP + row - 1).ch);
        return text;
    }
    static ConCell window_cell(int column, int row) { return con_cell(LEFT + column - 1, TOP + row - 1); }
};

// ---------------------------------------------------------------- get_key

TEST_F(Input, GetKeySwallowsKeysWithoutACharacter) {
    struct Case {
        const char* script;
        int expected;
        std::size_t keys_read;
    };
    const Case cases[] = {
        {"a", 'a', 1},    {"<up>a", 'a', 2},    {"<f1><altx><break><up>5", '5', 5},
        {"<esc>", 27, 1}, {"<enter>", '\r', 1}, {"<bs>", 8, 1},
        {"<ff>", 255, 1}, {"<T>", 0x14, 1},  // no handler registered: just its character
    };
    for (const Case& c : cases) {
        start_script(c.script);
        EXPECT_EQ(get_key(), c.expected) << c.script;
        EXPECT_EQ(scripted_keyboard::keys_read, c.keys_read) << c.script;
    }
}

TEST_F(Input, GetKeyMatchesHotKeysOnTheWholeKeyCode) {
    ASSERT_EQ(set_hot_key(KEY_CTRL_T, handler_a), 0);
    start_script("<T>");
    EXPECT_EQ(get_key(), INPUT_HOT_KEY);
    EXPECT_EQ(calls_a, 1);

    // The same character with another scan code is no hot key.
    scripted_keyboard::start({0x0014});
    EXPECT_EQ(get_key(), 0x14);
    EXPECT_EQ(calls_a, 1);

    // A key without a character is taken by its handler.
    ASSERT_EQ(set_hot_key(KEY_F1, handler_b), 0);
    start_script("<f1>");
    EXPECT_EQ(get_key(), INPUT_HOT_KEY);
    EXPECT_EQ(calls_b, 1);

    // Switched off: the key is an ordinary key again.
    ASSERT_EQ(set_hot_key(KEY_CTRL_T, nullptr), 0);
    start_script("<T>");
    EXPECT_EQ(get_key(), 0x14);
    EXPECT_EQ(calls_a, 1);
}

// Handlers that hand on another key: slot order decides what follows.
std::int16_t becomes_ctrl_l() { return static_cast<std::int16_t>(KEY_CTRL_L); }
std::int16_t becomes_enter() { return 0x1C0D; }
std::int16_t becomes_nothing() { return 0; }
std::int16_t becomes_minus_five() { return -5; }

TEST_F(Input, AHandlersResultReplacesTheKeyForTheSlotsAfterIt) {
    // Slot 0 turns Ctrl-T into Ctrl-L, slot 1 answers Ctrl-L.
    set_hot_key(KEY_CTRL_T, becomes_ctrl_l);
    set_hot_key(KEY_CTRL_L, becomes_minus_five);
    start_script("<T>");
    EXPECT_EQ(get_key(), -5);

    // The other way round the earlier slot never sees the new key.
    input_reset();
    set_hot_key(KEY_CTRL_L, becomes_minus_five);
    set_hot_key(KEY_CTRL_T, becomes_ctrl_l);
    start_script("<T>");
    EXPECT_EQ(get_key(), 0x0C);

    // A positive result is a key like any other; 0 is swallowed.
    input_reset();
    set_hot_key(KEY_CTRL_T, becomes_enter);
    set_hot_key(KEY_CTRL_L, becomes_nothing);
    start_script("<T>");
    EXPECT_EQ(get_key(), '\r');
    start_script("<L>x");
    EXPECT_EQ(get_key(), 'x');
    EXPECT_EQ(scripted_keyboard::keys_read, 2u);

    // A negative result ends the search: later slots are not consulted.
    input_reset();
    set_hot_key(KEY_CTRL_T, handler_a);
    set_hot_key(static_cast<KeyCode>(0xFFFF), handler_b);  // the bits of -1
    start_script("<T>");
    EXPECT_EQ(get_key(), INPUT_HOT_KEY);
    EXPECT_EQ(calls_b, 0);
}

// ---------------------------------------------------------------- set_hot_key

constexpr KeyCode some_key(int i) { return static_cast<KeyCode>(0x3B00 + 0x100 * i); }  // F1, F2, ...

TEST_F(Input, SetHotKeyFillsSlotsInOrderAndRefusesAnEleventh) {
    for (int i = 0; i < HOT_KEY_SLOTS; ++i) {
        ASSERT_EQ(set_hot_key(some_key(i), handler_a), 0) << i;
        EXPECT_EQ(hot_keys[i].key, some_key(i));
    }
    EXPECT_EQ(set_hot_key(KEY_CTRL_T, handler_b), 1);
    for (int i = 0; i < HOT_KEY_SLOTS; ++i) {
        EXPECT_EQ(hot_keys[i].key, some_key(i)) << "slot " << i;
        EXPECT_EQ(hot_keys[i].handler, handler_a) << "slot " << i;
    }
    // Switching off a key still in the full table succeeds.
    EXPECT_EQ(set_hot_key(some_key(9), nullptr), 0);
    EXPECT_EQ(hot_keys[9].handler, nullptr);
    // Replacing a handler in a full table succeeds, in the key's own slot.
    EXPECT_EQ(set_hot_key(some_key(4), handler_b), 0);
    EXPECT_EQ(hot_keys[4].handler, handler_b);
}

TEST_F(Input, ASwitchedOffSlotIsReusedByItsKeyOrTakenByAnother) {
    set_hot_key(KEY_CTRL_T, handler_a);  // slot 0
    set_hot_key(KEY_CTRL_L, handler_a);  // slot 1
    set_hot_key(KEY_CTRL_T, nullptr);
    EXPECT_EQ(hot_keys[0].key, KEY_CTRL_T) << "the key stays in its slot";
    EXPECT_EQ(hot_keys[0].handler, nullptr);

    // The same key registered again gets the same slot back.
    EXPECT_EQ(set_hot_key(KEY_CTRL_T, handler_b), 0);
    EXPECT_EQ(hot_keys[0].key, KEY_CTRL_T);
    EXPECT_EQ(hot_keys[0].handler, handler_b);
    EXPECT_EQ(hot_keys[2].key, 0) << "no second slot for the key";

    // Off again, and another key takes the first free slot: slot 0.
    set_hot_key(KEY_CTRL_T, nullptr);
    EXPECT_EQ(set_hot_key(KEY_F1, handler_b), 0);
    EXPECT_EQ(hot_keys[0].key, KEY_F1);
    EXPECT_EQ(hot_keys[0].handler, handler_b);

    // Ctrl-T is gone from the table: it now goes to slot 2.
    EXPECT_EQ(set_hot_key(KEY_CTRL_T, handler_a), 0);
    EXPECT_EQ(hot_keys[2].key, KEY_CTRL_T);

    // A key switched off finds its own slot even with a free slot before it.
    set_hot_key(KEY_F1, nullptr);      // slot 0 free
    set_hot_key(KEY_CTRL_L, nullptr);  // slot 1 free
    EXPECT_EQ(set_hot_key(KEY_CTRL_L, handler_b), 0);
    EXPECT_EQ(hot_keys[1].key, KEY_CTRL_L);
    EXPECT_EQ(hot_keys[1].handler, handler_b);
    EXPECT_EQ(hot_keys[0].key, KEY_F1);
    EXPECT_EQ(hot_keys[0].handler, nullptr);
}

TEST_F(Input, AFullTableAcceptsANewKeyOnceASlotIsSwitchedOff) {
    for (int i = 0; i < HOT_KEY_SLOTS; ++i) set_hot_key(some_key(i), handler_a);
    ASSERT_EQ(set_hot_key(KEY_CTRL_T, handler_b), 1);
    set_hot_key(some_key(3), nullptr);
    EXPECT_EQ(set_hot_key(KEY_CTRL_T, handler_b), 0);
    EXPECT_EQ(hot_keys[3].key, KEY_CTRL_T);
    // The key that was switched off has lost its slot and finds none.
    EXPECT_EQ(set_hot_key(some_key(3), handler_a), 1);
}

// ---------------------------------------------------------------- get_number

struct NumberCase {
    const char* script;
    int width;
    int expected;
    const char* shown;  // the field's cells afterwards, one more than the width
    int cursor;         // columns the cursor moved from the field's start
    std::size_t keys_read;
    int handler_calls;  // of the Ctrl-T handler
};

const NumberCase number_cases[] = {
    // Ending a field.
    {"12<enter>", 2, 12, "12.", 2, 3, 0},
    {"12/", 2, 12, "12.", 2, 3, 0},
    {"7/", 4, 7, "7....", 1, 2, 0},
    {"7<enter>", 4, 7, "7....", 1, 2, 0},
    {"0042<enter>", 4, 42, "0042.", 4, 5, 0},
    {"9999/", 4, 9999, "9999.", 4, 5, 0},
    {"5<enter>", 1, 5, "5.", 1, 2, 0},
    {"00<enter>", 2, 0, "00.", 2, 3, 0},
    {"999<enter>", 3, 999, "999.", 3, 4, 0},
    // '/', Enter and backspace wait for a digit.
    {"<enter>/<bs>12<enter>", 2, 12, "12.", 2, 6, 0},
    // Full: only '/', Enter and backspace count.
    {"123<esc>x<up>-<enter>", 2, 12, "12.", 2, 8, 0},
    {"12<T><enter>", 2, 12, "12.", 2, 4, 1},
    {"123<T><T>/", 3, 123, "123.", 3, 6, 2},
    {"12<ff><enter>", 2, 12, "12.", 2, 4, 0},
    // Backspace drops the last digit and blanks it.
    {"3<bs>4<enter>", 2, 4, "4..", 1, 4, 0},
    {"34<bs><enter>", 2, 3, "3 .", 1, 4, 0},
    {"34<bs><bs><bs><bs>9<enter>", 2, 9, "9 .", 1, 8, 0},
    {"1234<bs><bs>56/", 4, 1256, "1256.", 4, 9, 0},
    {"12<bs><T>", 2, INPUT_HOT_KEY, "1 .", 1, 4, 1},  // typing again: the hot key ends it
    {"7<bs><bs>8/", 1, 8, "8.", 1, 5, 0},
    // Esc and hot keys end a field that is not full.
    {"<esc>", 2, INPUT_ESC, "...", 0, 1, 0},
    {"5<esc>", 2, INPUT_ESC, "5..", 1, 2, 0},
    {"12<esc>", 3, INPUT_ESC, "12..", 2, 3, 0},
    {"1<T>", 3, INPUT_HOT_KEY, "1...", 1, 2, 1},
    {"<T>", 3, INPUT_HOT_KEY, "....", 0, 1, 1},
    {"1<ff>", 3, INPUT_HOT_KEY, "1...", 1, 2, 0},  // character 255 reads as a handler's -1
    // Other keys are ignored.
    {"a+-<up><f1> 1/", 2, 1, "1..", 1, 8, 0},
    {"<L>6<enter>", 2, 6, "6..", 1, 3, 0},  // Ctrl-L unregistered: character 12, ignored
};

TEST_F(Input, GetNumberTable) {
    for (const NumberCase& c : number_cases) {
        SetUp();
        set_hot_key(KEY_CTRL_T, handler_a);
        constexpr int x = 5, y = 3;
        con_goto(x, y);
        start_script(c.script);
        EXPECT_EQ(get_number(static_cast<std::int16_t>(c.width)), c.expected) << c.script;
        EXPECT_EQ(window_text(y, x, x + c.width), c.shown) << c.script;
        EXPECT_EQ(con_where_x(), x + c.cursor) << c.script;
        EXPECT_EQ(con_where_y(), y) << c.script;
        EXPECT_EQ(scripted_keyboard::keys_read, c.keys_read) << c.script;
        EXPECT_EQ(calls_a, c.handler_calls) << c.script;
        // Digits in the current attribute; a blanked digit too.
        for (int i = 0; i < c.width; ++i) {
            if (c.shown[i] != '.') {
                EXPECT_EQ(window_cell(x + i, y).attr, INK) << c.script << " cell " << i;
            }
        }
    }
}

TEST_F(Input, GetNumberStartsEachFieldEmpty) {
    start_script("12/3<enter>");
    EXPECT_EQ(get_number(2), 12);
    EXPECT_EQ(get_number(2), 3);
}

// ---------------------------------------------------------------- get_yes_no

TEST_F(Input, GetYesNoTable) {
    struct Case {
        int default_answer;
        const char* script;
        int expected;
        std::size_t keys_read;
    };
    const Case cases[] = {
        {'Y', "<enter>", 1, 1},
        {'Y', "y", 1, 1},
        {'Y', "Y", 1, 1},
        {'Y', "n", 0, 1},
        {'Y', "N", 0, 1},
        {'Y', "<esc>", INPUT_ESC, 1},
        {'Y', "abz1 <up><bs>/n", 0, 9},
        {'N', "<enter>", 0, 1},
        {'y', "<enter>", 1, 1},          // the default is folded like a key
        {0x1E4E, "<enter>", 0, 1},       // only the low byte: 'N'
        {0x4E59, "<enter>", 1, 1},       // 'Y' under an 'N'
        {'x', "<enter><enter>y", 1, 3},  // a default that is no answer: Enter is ignored
        {27, "<enter>n", 0, 2},          // a default of Esc's character does not escape
        {'Y', "<T>y", 1, 2},             // a hot key's -1 is ignored
        {'Y', "<ff>~n", 0, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        set_hot_key(KEY_CTRL_T, handler_a);
        con_goto(3, 4);
        start_script(c.script);
        EXPECT_EQ(get_yes_no(static_cast<std::int16_t>(c.default_answer)), c.expected)
            << c.script << " default 0x" << std::hex << c.default_answer;
        EXPECT_EQ(scripted_keyboard::keys_read, c.keys_read) << c.script;
        EXPECT_EQ(window_text(4, 1, WIDTH), std::string(WIDTH, '.')) << "nothing is shown";
        EXPECT_EQ(con_where_x(), 3);
    }
}

// ---------------------------------------------------------------- back_space

TEST_F(Input, BackSpaceBlanksTheCellLeftOfTheCursor) {
    struct Case {
        int x, y;  // cursor before
        int blanked;
        int x_after;
    };
    const Case cases[] = {
        {5, 3, 4, 4},
        {2, 3, 1, 1},
        {1, 3, 1, 1},  // column 1: that cell is blanked, the cursor stays
        {WIDTH, 3, WIDTH - 1, WIDTH - 1},
        {1, HEIGHT, 1, 1},  // bottom-left: no scroll
        {WIDTH, HEIGHT, WIDTH - 1, WIDTH - 1},
    };
    for (const Case& c : cases) {
        SetUp();
        con_goto(c.x, c.y);
        back_space();
        EXPECT_EQ(con_where_x(), c.x_after) << c.x << "," << c.y;
        EXPECT_EQ(con_where_y(), c.y) << c.x << "," << c.y;
        for (int row = 1; row <= HEIGHT; ++row) {
            for (int column = 1; column <= WIDTH; ++column) {
                const ConCell cell = window_cell(column, row);
                const bool blank = row == c.y && column == c.blanked;
                EXPECT_EQ(cell.ch, blank ? ' ' : BACKDROP) << column << "," << row;
                EXPECT_EQ(cell.attr, blank ? INK : BACKDROP_ATTR) << column << "," << row;
            }
        }
    }
}

// ---------------------------------------------------------------- draw_frame

// What draw_frame leaves in each cell of a window w + 1 wide and h + 1
// high: 0 for a cell it does not touch.
int frame_char(int column, int row, int w, int h) {
    const bool edge = column == 1 || column == w + 1;
    if (row == 1) return column == 1 ? FRAME_TOP_LEFT : column == w + 1 ? FRAME_TOP_RIGHT : FRAME_HORIZONTAL;
    if (row == h) return column == 1 ? FRAME_BOTTOM_LEFT : column == w + 1 ? FRAME_BOTTOM_RIGHT : FRAME_HORIZONTAL;
    if (row < h && edge) return FRAME_VERTICAL;
    return 0;
}

void check_frame(int left, int top, int right, int bottom) {
    const int w = right - left, h = bottom - top;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const bool inside = column >= left && column <= right && row >= top && row <= bottom;
            const int expected = inside ? frame_char(column - left + 1, row - top + 1, w, h) : 0;
            const ConCell cell = con_cell(column, row);
            if (expected != 0) {
                EXPECT_EQ(cell.ch, expected) << "screen " << column << "," << row;
                EXPECT_EQ(cell.attr, INK) << "screen " << column << "," << row;
            } else {
                EXPECT_EQ(cell.ch, BACKDROP) << "screen " << column << "," << row << " was touched";
                EXPECT_EQ(cell.attr, BACKDROP_ATTR) << "screen " << column << "," << row;
            }
        }
    }
}

TEST_F(Input, DrawFrameOnTheCalculatorWindow) {
    draw_frame(LEFT, TOP, RIGHT, BOTTOM);
    // Spelled out for this window: columns 1-29 of rows 1-8, row 9 untouched.
    EXPECT_EQ(window_cell(1, 1).ch, FRAME_TOP_LEFT);
    EXPECT_EQ(window_text(1, 2, 28), std::string(27, static_cast<char>(FRAME_HORIZONTAL)));
    EXPECT_EQ(window_cell(29, 1).ch, FRAME_TOP_RIGHT);
    EXPECT_EQ(window_cell(1, 8).ch, FRAME_BOTTOM_LEFT);
    EXPECT_EQ(window_text(8, 2, 28), std::string(27, static_cast<char>(FRAME_HORIZONTAL)));
    EXPECT_EQ(window_cell(29, 8).ch, FRAME_BOTTOM_RIGHT);
    for (int row = 2; row <= 7; ++row) {
        EXPECT_EQ(window_cell(1, row).ch, FRAME_VERTICAL) << row;
        EXPECT_EQ(window_text(row, 2, 28), std::string(27, '.')) << row;
        EXPECT_EQ(window_cell(29, row).ch, FRAME_VERTICAL) << row;
    }
    EXPECT_EQ(window_text(9, 1, 29), std::string(29, '.'));
    // And every cell of the screen, inside the window and out.
    check_frame(LEFT, TOP, RIGHT, BOTTOM);
}

TEST_F(Input, DrawFrameOnOtherWindowsNeverScrolls) {
    struct Window {
        int left, top, right, bottom;
    };
    const Window windows[] = {
        {1, 1, SCREEN_COLUMNS, SCREEN_ROWS},  // the whole screen: rows 1-24
        {70, 20, 80, 25},                     // the bottom-right corner
        {5, 5, 7, 7},                         // 3 x 3: two border rows, no sides
        {30, 2, 50, 4},
    };
    for (const Window& win : windows) {
        SetUp();
        con_window(win.left, win.top, win.right, win.bottom);
        draw_frame(win.left, win.top, win.right, win.bottom);
        check_frame(win.left, win.top, win.right, win.bottom);
    }
}

}  // namespace

// The screen model: window, cursor, writing, scrolling, rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console.h"
#include "console_state.h"
#include "output_capture.h"
#include "scripted_keyboard.h"

using namespace daycount::console;

namespace {

// Drives the console through its con_ calls and reads the result back cell by cell. The console is
// one global state, so it is reset before and after each test here, and nothing a test sets leaks
// into the next. Two coordinate systems meet: con_goto and con_where_x/y count from 1 within the
// current window, while con_cell, row_text and the rectangle calls count from 1 on the whole
// screen. A window position x therefore lies at screen column left + x - 1, and rows work the same
// way.
class Model : public ::testing::Test {
protected:
    void SetUp() override { con_reset(); }
    void TearDown() override { con_reset(); }

    // The characters of screen row `row`, columns `from` to `to`.
    static std::string row_text(int row, int from = 1, int to = SCREEN_COLUMNS) {
        // Both ends are included, so row_text(9, 11, 12) gives two characters.
        std::string text;
        for (int column = from; column <= to; ++column) text += static_cast<char>(con_cell(column, row).ch);
        return text;
    }
};

TEST_F(Model, StartsAsTheWholeBlankScreenInNormalAttribute) {
    EXPECT_EQ(con_where_x(), 1);
    EXPECT_EQ(con_where_y(), 1);
    EXPECT_EQ(direct_video, 1);
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            EXPECT_EQ(con_cell(column, row).ch, ' ');
            EXPECT_EQ(con_cell(column, row).attr, 0x07);
        }
    // The cells above were blank from the reset; a written character shows that the current
    // attribute starts at 0x07 too.
    con_put_char('A');
    EXPECT_EQ(con_cell(1, 1).attr, 0x07);
}

TEST_F(Model, WindowRejectsBadCornersAndHomesTheCursor) {
    con_window(10, 7, 38, 15);
    con_goto(5, 5);
    struct Corners {
        int left, top, right, bottom;
    };
    const Corners bad[] = {{0, 7, 38, 15},  {10, 0, 38, 15},  {10, 7, 81, 15}, {10, 7, 38, 26},
                           {39, 7, 38, 15}, {10, 16, 38, 15}, {-1, -1, 5, 5}};
    for (const Corners& c : bad) {
        con_window(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(con_where_x(), 5) << c.left << "," << c.top << "-" << c.right << "," << c.bottom;
        EXPECT_EQ(con_where_y(), 5);
    }
    con_put_char('X');  // still the old window: window (5,5) is screen (14,11)
    EXPECT_EQ(con_cell(14, 11).ch, 'X');

    con_window(1, 1, 1, 1);  // a single cell is a valid window
    EXPECT_EQ(con_where_x(), 1);
    EXPECT_EQ(con_where_y(), 1);
}

TEST_F(Model, GotoIsRelativeToTheWindowAndIgnoresPositionsOutsideIt) {
    con_window(10, 7, 38, 15);  // 29 x 9
    // The last valid position: 38 - 10 + 1 = 29 columns and 15 - 7 + 1 = 9 rows.
    con_goto(29, 9);
    EXPECT_EQ(con_where_x(), 29);
    EXPECT_EQ(con_where_y(), 9);
    // A bad position is dropped, not clamped: clamping (30,1) would give row 1, but the cursor has
    // to stay in row 9.
    const int outside[][2] = {{0, 1}, {1, 0}, {30, 1}, {1, 10}, {-3, 4}, {100, 100}};
    for (const auto& p : outside) {
        con_goto(p[0], p[1]);
        EXPECT_EQ(con_where_x(), 29) << p[0] << "," << p[1];
        EXPECT_EQ(con_where_y(), 9) << p[0] << "," << p[1];
    }
    con_goto(2, 3);
    con_print("Hi");
    // Window (2,3) is screen column 10 + 2 - 1 = 11, row 7 + 3 - 1 = 9.
    EXPECT_EQ(row_text(9, 11, 12), "Hi");
}

TEST_F(Model, WritingWrapsAtTheWindowEdgeAndScrollsOnlyTheWindow) {
    // A frame of '#' around a 5x3 window at (3,2)-(7,4) must survive scrolling.
    for (int column = 1; column <= 9; ++column)
        for (int row = 1; row <= 5; ++row) {
            // Still the whole screen as window, so these are screen positions. The 9x5 block
            // includes the inside of the later window, which is why unwritten cells there show
            // '#'.
            con_goto(column, row);
            con_put_char('#');
        }
    con_window(3, 2, 7, 4);
    con_set_attr(0x1E);
    con_print("abcdefgh");  // wraps after "abcde"
    EXPECT_EQ(row_text(2, 3, 7), "abcde");
    EXPECT_EQ(row_text(3, 3, 7), "fgh##");
    // Eight characters at five per row: five in row 1, three in row 2, and the cursor on the
    // fourth column.
    EXPECT_EQ(con_where_x(), 4);
    EXPECT_EQ(con_where_y(), 2);

    con_goto(1, 3);
    con_set_attr(0x4F);
    // The text starts in window row 3, screen row 4, and its fifth character fills the corner. The
    // scroll drops "abcde", moves "fgh##" from screen row 3 to 2 and "12345" from 4 to 3.
    con_print("12345");  // the bottom-right cell: the window scrolls at once
    EXPECT_EQ(row_text(2, 3, 7), "fgh##");
    EXPECT_EQ(row_text(3, 3, 7), "12345");
    EXPECT_EQ(row_text(4, 3, 7), "     ");
    // The row scrolled in is blank in the current attribute, not in that of the row it replaces.
    for (int column = 3; column <= 7; ++column) EXPECT_EQ(con_cell(column, 4).attr, 0x4F);
    EXPECT_EQ(con_cell(3, 2).attr, 0x1E);  // scrolled cells keep their attributes
    EXPECT_EQ(con_where_x(), 1);
    EXPECT_EQ(con_where_y(), 3);
    // Outside the window nothing moved.
    EXPECT_EQ(row_text(1, 1, 9), "#########");
    EXPECT_EQ(row_text(5, 1, 9), "#########");
    // The side columns 1-2 and 8-9 share rows with the window, so a scroll that moved whole screen
    // rows would show here.
    for (int row = 2; row <= 4; ++row) {
        EXPECT_EQ(row_text(row, 1, 2), "##");
        EXPECT_EQ(row_text(row, 8, 9), "##");
    }
}

TEST_F(Model, BottomRightOfTheScreenScrollsTheWholeScreen) {
    con_print("top");
    con_goto(80, 25);
    con_put_char('Z');
    // Z was written in row 25 and went up with the scroll that its own writing caused.
    EXPECT_EQ(row_text(24, 80, 80), "Z");
    EXPECT_EQ(row_text(25), std::string(80, ' '));
    EXPECT_EQ(row_text(1, 1, 3), "   ");  // "top" scrolled off
    EXPECT_EQ(con_where_x(), 1);
    EXPECT_EQ(con_where_y(), 25);
}

TEST_F(Model, ControlCharacters) {
    con_window(11, 6, 20, 8);  // 10 x 3
    // The carriage return goes to column 1 and erases nothing, so X replaces only the 'a'.
    con_print("abc\rX");
    EXPECT_EQ(row_text(6, 11, 13), "Xbc");
    con_print("\nY");  // down one row in the same column
    EXPECT_EQ(con_cell(12, 7).ch, 'Y');
    EXPECT_EQ(con_where_x(), 3);
    con_print("\b\b\b\b\b");  // backspace stops at column 1 and erases nothing
    EXPECT_EQ(con_where_x(), 1);
    EXPECT_EQ(con_cell(12, 7).ch, 'Y');
    con_set_attr(0x70);
    // From window row 2 the first line feed reaches row 3 and the second scrolls: Y goes from
    // screen row 7 to 6, and the new row 8 is blank in 0x70.
    con_print("\n\n");  // the second line feed at the last row scrolls
    EXPECT_EQ(con_where_y(), 3);
    EXPECT_EQ(con_cell(12, 6).ch, 'Y');
    EXPECT_EQ(con_cell(11, 8).attr, 0x70);
    // Every other byte is a glyph, 0 and 255 included.
    con_goto(1, 1);
    for (int c : {0x00, 0x01, 0x07, 0x1B, 0xCD, 0xFF}) con_put_char(c);
    // Unsigned, because 0xCD and 0xFF could turn negative in a plain char and then not equal the
    // cell's code.
    const unsigned char expect[] = {0x00, 0x01, 0x07, 0x1B, 0xCD, 0xFF};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(con_cell(11 + i, 6).ch, expect[i]) << i;
}

TEST_F(Model, PrintFormatsAndReturnsTheLength) {
    // 3 + 1 + 4 + 1 + 2 characters make 11; the twelfth column read below is still blank.
    EXPECT_EQ(con_print("%3d|%-4s|%02d", 7, "ab", 5), 11);
    EXPECT_EQ(row_text(1, 1, 12), "  7|ab  |05 ");
    const std::string longer(300, 'q');  // beyond any small internal buffer
    // Sixteen rows hold the 301 characters without a scroll. Three full rows of 80 take 240,
    // leaving 60 q's in screen row 13 and the '!' in column 61.
    con_window(1, 10, 80, 25);
    EXPECT_EQ(con_print("%s!", longer.c_str()), 301);
    EXPECT_EQ(con_cell(60, 13).ch, 'q');
    EXPECT_EQ(con_cell(61, 13).ch, '!');
}

TEST_F(Model, AttributesAndClear) {
    con_window(10, 7, 38, 15);
    con_set_attr(0x84);
    con_put_char('I');
    EXPECT_EQ(con_cell(10, 7).attr, 0x84);
    con_normal_attr();
    con_put_char('n');
    EXPECT_EQ(con_cell(11, 7).attr, 0x07);
    con_set_attr(0x1E);
    con_goto(4, 4);
    // The clear fills the window with the attribute current at that moment, so the 0x84 and 0x07
    // cells written above become 0x1E.
    con_clear();
    EXPECT_EQ(con_where_x(), 1);
    EXPECT_EQ(con_where_y(), 1);
    // One row and one column beyond the window on each side, to catch a clear that runs over its
    // edge.
    for (int row = 6; row <= 16; ++row)
        for (int column = 9; column <= 39; ++column) {
            const bool inside = row >= 7 && row <= 15 && column >= 10 && column <= 38;
            EXPECT_EQ(con_cell(column, row).attr, inside ? 0x1E : 0x07) << column << "," << row;
        }
}

TEST_F(Model, SaveRectLayoutIsCharThenAttrRowByRow) {
    con_goto(10, 7);
    con_set_attr(0x03);
    con_print("abc");
    con_goto(10, 8);
    con_set_attr(0x84);
    con_print("de");
    con_set_attr(0x70);
    con_print("f");
    std::vector<unsigned char> saved(2 * 3 * 2 + 1, 0xEE);
    ASSERT_EQ(con_save_rect(10, 7, 12, 8, saved.data()), 1);
    const std::vector<unsigned char> expected = {'a',  0x03, 'b',  0x03, 'c',  0x03, 'd',
                                                 0x84, 'e',  0x84, 'f',  0x70, 0xEE};
    EXPECT_EQ(saved, expected);  // and not a byte beyond the rectangle
}

TEST_F(Model, RestoreRectPutsBackExactlyWhatWasSaved) {
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            con_goto(column, row);
            // The attribute varies with column and row, so a cell put back in the wrong place is
            // likely to differ.
            con_set_attr((column * 7 + row) & 0xFF);
            // Writing to (80,25) would scroll the whole screen and shift the pattern, so that cell
            // keeps its blank.
            if (column != 80 || row != 25) con_put_char('A' + (column + row) % 26);
        }
    std::vector<ConCell> before;
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) before.push_back(con_cell(column, row));

    std::vector<unsigned char> saved(2 * 29 * 9);
    ASSERT_EQ(con_save_rect(10, 7, 38, 15, saved.data()), 1);
    con_window(10, 7, 38, 15);
    con_set_attr(0x1E);
    con_clear();
    con_print("scribble all over the window and let it scroll a few times too .......");
    // Twelve line feeds in a window of nine rows scroll it at least four times, wherever the
    // cursor starts.
    for (int i = 0; i < 12; ++i) con_print("line %d\n", i);
    // The corners are screen positions even with the window at (10,7), so the same four numbers
    // serve for saving and restoring.
    ASSERT_EQ(con_restore_rect(10, 7, 38, 15, saved.data()), 1);

    std::size_t i = 0;
    // Goes in the same order in which `before` was filled, so i stays on the matching cell. The
    // cells outside the rectangle are compared too.
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column, ++i) {
            EXPECT_EQ(con_cell(column, row).ch, before[i].ch) << column << "," << row;
            EXPECT_EQ(con_cell(column, row).attr, before[i].attr) << column << "," << row;
        }
}

TEST_F(Model, RectanglesWithBadCornersCopyNothing) {
    std::vector<unsigned char> buffer(64, 0xEE);
    const std::vector<unsigned char> untouched = buffer;
    struct Corners {
        int left, top, right, bottom;
    };
    const Corners bad[] = {{0, 1, 3, 3}, {1, 0, 3, 3}, {1, 1, 81, 1}, {1, 25, 2, 26}, {5, 1, 4, 1}, {1, 5, 1, 4}};
    con_print("keep");
    for (const Corners& c : bad) {
        EXPECT_EQ(con_save_rect(c.left, c.top, c.right, c.bottom, buffer.data()), 0);
        EXPECT_EQ(buffer, untouched);
        EXPECT_EQ(con_restore_rect(c.left, c.top, c.right, c.bottom, buffer.data()), 0);
    }
    EXPECT_EQ(row_text(1, 1, 5), "keep ");
    EXPECT_EQ(con_cell(1, 1).attr, 0x07);
}

TEST_F(Model, DirectVideoChangesNothing) {
    direct_video = 0;
    con_set_attr(0x1E);
    con_print("bios");
    EXPECT_EQ(row_text(1, 1, 4), "bios");
    EXPECT_EQ(con_cell(4, 1).attr, 0x1E);
    con_reset();
    EXPECT_EQ(direct_video, 1);
}

TEST_F(Model, StdoutPrintWithoutATerminalGoesToStandardOutputOnly) {
    con_goto(5, 5);
    OutputCapture out(STDOUT_FILENO);
    EXPECT_EQ(con_stdout_print("%02d\n", 7), 3);
    EXPECT_EQ(out.finish(), "07\n");
    // Neither the text nor its newline reaches the model: row 5 stays blank and the cursor does
    // not move.
    EXPECT_EQ(row_text(5, 1, 10), std::string(10, ' '));
    EXPECT_EQ(con_where_x(), 5);
}

// Standard output on the screen (con_stdout_print when it is the terminal).
TEST_F(Model, TeletypeWritesAtTheCursorOverTheWholeScreenKeepingAttributes) {
    con_window(10, 7, 38, 15);
    con_set_attr(0x1E);
    con_clear();
    con_goto(2, 3);  // screen (11, 9)
    // Differs from the 0x1E the clear left in the cells, so the check below can tell which of the
    // two is used.
    con_set_attr(0x84);
    teletype_write("12", 2);
    EXPECT_EQ(row_text(9, 11, 12), "12");
    EXPECT_EQ(con_cell(11, 9).attr, 0x1E);  // the cell's attribute, not the current one
    EXPECT_EQ(con_where_x(), 4);
    EXPECT_EQ(con_where_y(), 3);

    con_goto(28, 3);  // screen (37, 9): the text runs on past the window's edge
    // Window columns end at screen column 38, so "cd" lands in 39 and 40, outside it. The cursor
    // would be at window column 32 and is held at 29.
    teletype_write("abcd", 4);
    EXPECT_EQ(row_text(9, 37, 40), "abcd");
    EXPECT_EQ(con_cell(39, 9).attr, 0x07);
    EXPECT_EQ(con_where_x(), 29);  // the window keeps the cursor within it
    EXPECT_EQ(con_where_y(), 3);

    con_window(1, 1, 80, 25);
    con_goto(79, 25);
    // After "xy" the wrap scrolls once and z starts row 25; the line feed scrolls again and also
    // returns to column 1, unlike the one in con_print. So "xy" ends in row 23, z in row 24 and w
    // in column 1 of row 25.
    teletype_write("xyz\nw", 5);  // wraps at the screen's edge and scrolls the whole screen
    EXPECT_EQ(row_text(23, 79, 80), "xy");
    EXPECT_EQ(row_text(24, 1, 1), "z");
    EXPECT_EQ(row_text(25, 1, 2), "w ");
    EXPECT_EQ(con_cell(1, 25).attr, 0x07);
    EXPECT_EQ(row_text(7, 11, 12), "12");  // everything moved up two rows
}

TEST(Keyboard, ScriptedSourceAndEscWithoutAnyKeyboard) {
    // This test does not use the Model fixture, so it resets the console itself, here and at its
    // end.
    con_reset();
    scripted_keyboard::start({0x1E61, KEY_CTRL_T});
    EXPECT_EQ(kbd_read(), 0x1E61);
    EXPECT_EQ(kbd_read(), KEY_CTRL_T);
    EXPECT_EQ(kbd_read(), KEY_ESC);  // the script is used up
    kbd_set_source(nullptr);
    // ctest runs without a terminal; a keyboard that is not there answers Esc.
    if (!con_has_terminal()) {
        // Asked only without a terminal; with one, the answer would depend on what somebody types.
        EXPECT_EQ(kbd_read(), KEY_ESC);
    }
    con_reset();
}

}  // namespace

// The renderer: what bytes a frame sends, checked by size and by playing
// them into a small terminal emulator.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console.h"
#include "console_state.h"
#include "cp437.h"
#include "render.h"

using namespace daycount::console;

namespace {

// Just enough of a terminal to play the renderer's output: CUP, SGR, ED 2,
// cursor visibility, G0 designation and UTF-8 text.  Anything else fails the test.
struct Emulator {
    int columns, rows;
    // Row by row in one array: 1-based (column, row) is at (row - 1) * columns + column - 1.
    // `attr` uses the same index.
    std::vector<char32_t> glyph;
    // PC attributes, or -1 for a cell nothing was drawn in, a value no real attribute has.
    std::vector<int> attr;
    int row = 1, column = 1;
    bool cursor_visible = true;
    // Colour numbers in ANSI order, where 1 is red and 4 is blue; pen_attr turns them into PC
    // order.
    int fg = 7, bg = 0;
    // Set by SGR 0 and ended by a colour or blink. It keeps the terminal's own colours apart from
    // an explicit 37;40, which may look different on a user's terminal.
    bool bright = false, blink = false, default_colours = true;
    bool line_drawing = false;  // G0 is the line-drawing set: its glyphs are kept as LINE_DRAWING_BASE + byte
    // The start of Unicode's private use area, so a line-drawing 'q' is kept as 0xE071 and cannot
    // be mistaken for the letter q.
    static constexpr char32_t LINE_DRAWING_BASE = 0xE000;
    // Builds the PC attribute byte: blink in bit 7, background in bits 4-6, bright in bit 3,
    // foreground in bits 0-2.
    int pen_attr() const {
        if (default_colours) return 0x07;
        // Swaps the red and blue bits and keeps green. For "93;44" the foreground 3 becomes 6,
        // with bright 0x0E, and the background 4 becomes 1, which gives 0x1E.
        auto pc = [](int ansi) { return (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); };
        return (blink ? 0x80 : 0) | pc(bg) << 4 | (bright ? 8 : 0) | pc(fg);
    }

    // `fill` stands for what the user had on the screen before the first frame, so a cell the
    // renderer leaves alone can be recognised.
    Emulator(int c = SCREEN_COLUMNS, int r = SCREEN_ROWS, char32_t fill = U'?')
        : columns(c), rows(r), glyph(c * r, fill), attr(c * r, -1) {}

    char32_t at(int col, int r) const { return glyph[(r - 1) * columns + col - 1]; }
    int attr_at(int col, int r) const { return attr[(r - 1) * columns + col - 1]; }

    // Parameters act in order, so a leading 0 clears the old pen before the colours after it are
    // set.
    void sgr(const std::vector<int>& params) {
        for (int p : params) {
            if (p == 0) {
                fg = 7, bg = 0, bright = blink = false, default_colours = true;
            } else if (p == 5) {
                blink = true, default_colours = false;
            } else if (p >= 30 && p <= 37) {
                // Brightness comes from the choice between 30-37 and 90-97, so this range has to
                // switch it off. Bold (SGR 1) is not accepted and ends in the failure below.
                fg = p - 30, bright = false, default_colours = false;
            } else if (p >= 90 && p <= 97) {
                fg = p - 90, bright = true, default_colours = false;
            } else if (p >= 40 && p <= 47) {
                bg = p - 40, default_colours = false;
            } else {
                ADD_FAILURE() << "SGR " << p;
            }
        }
    }

    void play(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                ASSERT_LT(i + 1, bytes.size());
                if (bytes[i + 1] == '(') {  // G0: DEC special graphics or ASCII
                    ASSERT_LT(i + 2, bytes.size());
                    ASSERT_TRUE(bytes[i + 2] == '0' || bytes[i + 2] == 'B') << bytes[i + 2];
                    line_drawing = bytes[i + 2] == '0';
                    i += 3;
                    continue;
                }
                ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are sent";
                std::size_t j = i + 2;
                bool private_mode = false;
                if (j < bytes.size() && bytes[j] == '?') private_mode = true, ++j;
                std::vector<int> params;
                int n = -1;
                for (; j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';');
                     ++j) {
                    if (bytes[j] == ';') {
                        params.push_back(n < 0 ? 0 : n);
                        n = -1;
                    } else {
                        n = (n < 0 ? 0 : n * 10) + (bytes[j] - '0');
                    }
                }
                if (n >= 0 || !params.empty()) params.push_back(n < 0 ? 0 : n);
                ASSERT_LT(j, bytes.size());
                const char final = bytes[j];
                i = j + 1;
                if (private_mode) {
                    ASSERT_EQ(params, std::vector<int>{25});
                    ASSERT_TRUE(final == 'l' || final == 'h');
                    cursor_visible = final == 'h';
                } else if (final == 'H') {
                    row = params.size() > 0 ? params[0] : 1;
                    column = params.size() > 1 ? params[1] : 1;
                    ASSERT_GE(row, 1);
                    ASSERT_LE(row, rows);
                    ASSERT_GE(column, 1);
                    ASSERT_LE(column, columns);
                } else if (final == 'm') {
                    sgr(params.empty() ? std::vector<int>{0} : params);
                } else if (final == 'J') {
                    ASSERT_EQ(params, std::vector<int>{2});
                    ASSERT_TRUE(default_colours) << "erase only in the terminal's own colours";
                    std::fill(glyph.begin(), glyph.end(), U' ');
                    std::fill(attr.begin(), attr.end(), 0x07);
                } else {
                    FAIL() << "unexpected sequence ending in " << final;
                }
                continue;
            }
            ASSERT_GE(b, 0x20) << "control byte sent";
            char32_t cp = b;
            if (line_drawing) cp = LINE_DRAWING_BASE + b;
            std::size_t len = 1;
            if (b >= 0xF0)
                cp = b & 7, len = 4;
            else if (b >= 0xE0)
                cp = b & 15, len = 3;
            else if (b >= 0xC0)
                cp = b & 31, len = 2;
            for (std::size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
            i += len;
            ASSERT_LE(column, columns) << "relies on the terminal's wrap at row " << row;
            glyph[(row - 1) * columns + column - 1] = cp;
            attr[(row - 1) * columns + column - 1] = pen_attr();
            ++column;
        }
    }
};

// A test changes the model, takes the bytes from frame() and plays them into an Emulator, which is
// then compared with the model. `shown` carries what the terminal is taken to hold from one frame
// to the next.
class Render : public ::testing::Test {
protected:
    ShownScreen shown{};
    RenderTarget target;
    void SetUp() override {
        con_reset();
        // Nothing is known about the terminal yet, so the first frame may not leave out a written
        // cell as already shown.
        shown_forget(shown);
    }
    void TearDown() override { con_reset(); }

    std::string frame() {
        std::string out;
        // The cursor goes in as a screen position, worked out from the window's corner. The call
        // also brings `shown` up to date, so each result has to be played in order: a frame thrown
        // away leaves the emulator behind for good.
        render_frame(console.screen, console.left + console.x - 1, console.top + console.y - 1, target, shown, out);
        return out;
    }

    // Every written cell of the model is on the emulated screen as its glyph
    // and attribute; every cell never written still shows `untouched`.
    static void expect_screen_matches(const Emulator& term, char32_t untouched = U'?') {
        // Limited to the part that terminal and model share, so a smaller terminal can be checked
        // as well.
        for (int row = 1; row <= term.rows && row <= SCREEN_ROWS; ++row)
            for (int column = 1; column <= term.columns && column <= SCREEN_COLUMNS; ++column) {
                // The flags count from 0, unlike con_cell and the emulator, which count from 1.
                if (!console.screen.written[row - 1][column - 1]) {
                    EXPECT_EQ(term.at(column, row), untouched) << column << "," << row;
                    continue;
                }
                const ConCell cell = con_cell(column, row);
                EXPECT_EQ(term.at(column, row), CP437_GLYPHS[cell.ch]) << column << "," << row;
                EXPECT_EQ(term.attr_at(column, row), cell.attr) << column << "," << row;
            }
    }

    // Draw what the calculator draws at start: frame, title, banner.
    static void draw_calculator() {
        // 29 columns by 9 rows, one row more than the box needs: the corner written at (29,8)
        // moves the cursor on to row 9 and nothing scrolls.
        con_window(10, 7, 38, 15);
        con_goto(1, 1);
        con_put_char(201);
        // 27 bars between two corners fill the 29 columns exactly.
        for (int i = 0; i < 27; ++i) con_put_char(205);
        con_put_char(187);
        for (int row = 2; row <= 7; ++row) {
            con_goto(1, row);
            con_put_char(186);
            con_goto(29, row);
            con_put_char(186);
        }
        con_goto(1, 8);
        con_put_char(200);
        for (int i = 0; i < 27; ++i) con_put_char(205);
        con_put_char(188);
        con_goto(6, 1);
        con_set_attr(3);
        // Written over the top border: 17 characters from window column 6, which are screen
        // columns 15 to 31.
        con_print(" Tolmerancivoxel ");
        con_set_attr(30);
        for (int row = 2; row <= 4; ++row) {
            con_goto(2, row);
            // Padded to 27 characters, so the colour runs from column 2 to 28 and stops short of
            // the side lines. Row 4 gets the colour alone.
            con_print("%-27s", row == 2 ? "  Business-day calculator" : row == 3 ? "   counts days off" : "");
        }
        con_normal_attr();
        // Screen (11,9). The tests that draw this and then write a character rely on it.
        con_goto(2, 3);
    }
};

TEST(Sgr, EveryAttributeIsSetInFullAndTheNormalOneIsTheTerminalDefault) {
    const struct {
        int attr;
        const char* sgr;
    } table[] = {
        {0x07, "\x1b[0m"},       {0x03, "\x1b[0;36;40m"},   {0x1E, "\x1b[0;93;44m"},   {0x0E, "\x1b[0;93;40m"},
        {0x0C, "\x1b[0;91;40m"}, {0x84, "\x1b[0;5;31;40m"}, {0x8E, "\x1b[0;5;93;40m"}, {0x70, "\x1b[0;30;47m"},
        {0x0F, "\x1b[0;97;40m"}, {0x00, "\x1b[0;30;40m"},   {0x17, "\x1b[0;37;44m"},   {0x87, "\x1b[0;5;37;40m"},
        {0x08, "\x1b[0;90;40m"}, {0x41, "\x1b[0;34;41m"},   {0xFF, "\x1b[0;5;97;47m"},
    };
    for (const auto& row : table) EXPECT_EQ(attr_sgr(static_cast<std::uint8_t>(row.attr)), row.sgr) << row.attr;
}

TEST_F(Render, NothingWrittenSendsNoCellAndNothingChangedSendsNothing) {
    EXPECT_EQ(frame(), "");  // not even the cursor: it stays where the terminal had it
    // With nothing written, a moved cursor is not worth a byte either.
    con_goto(5, 5);
    EXPECT_EQ(frame(), "");
}

TEST_F(Render, CellsNeverWrittenAreNeverSent) {
    con_goto(40, 12);
    con_set_attr(0x1E);
    con_put_char('X');
    con_goto(1, 25);
    con_normal_attr();
    con_print("bottom");
    Emulator term;
    term.play(frame());
    expect_screen_matches(term);
    EXPECT_EQ(term.at(40, 12), U'X');
    // The neighbour was never written, so what the terminal had there stays.
    EXPECT_EQ(term.at(41, 12), U'?');
    // "bottom" takes columns 1 to 6 of the last row and the cursor follows it.
    EXPECT_EQ(term.row, 25);
    EXPECT_EQ(term.column, 7);
    EXPECT_TRUE(term.cursor_visible);
}

TEST_F(Render, CalculatorFirstFrameIsSmallAndOneCellChangeIsAFewDozenBytes) {
    draw_calculator();
    const std::string first = frame();
    // The box covers 29 x 8 = 232 cells, and a box character takes three bytes in UTF-8.
    EXPECT_LT(first.size(), 2048u);
    Emulator term;
    term.play(first);
    expect_screen_matches(term);
    EXPECT_EQ(term.at(10, 7), U'╔');
    EXPECT_EQ(term.at(38, 14), U'╝');
    EXPECT_EQ(term.attr_at(16, 7), 3);

    con_set_attr(0x84);
    con_put_char('7');
    const std::string one = frame();
    EXPECT_LE(one.size(), 48u) << one.size();
    // Played on top of the first frame: the few bytes have to be enough to bring the old picture
    // up to date.
    term.play(one);
    expect_screen_matches(term);
    EXPECT_EQ(term.attr_at(11, 9), 0x84);

    con_goto(3, 3);  // the cursor alone moves
    const std::string moved = frame();
    EXPECT_LE(moved.size(), 8u);
    term.play(moved);
    EXPECT_EQ(term.column, 12);
    EXPECT_EQ(term.row, 9);
}

TEST_F(Render, EveryGlyphInEveryAttributeComesOutRight) {
    for (int c = 0; c < 256; ++c) {
        con_goto(1 + c % 64, 1 + c / 64);
        con_set_attr(c);  // the character's own code as its attribute
        con_put_char(c);
    }
    for (int a = 0; a < 256; ++a) {
        con_goto(1 + a % 64, 6 + a / 64);
        con_set_attr(a);
        con_put_char(0xDB);
    }
    Emulator term;
    term.play(frame());
    expect_screen_matches(term);
    EXPECT_EQ(term.at(1, 1), U' ');  // 0x00 is a blank, never a NUL byte
    EXPECT_EQ(term.at(2, 1), U'☺');
    EXPECT_EQ(term.at(64, 4), U'\u00A0');
}

TEST_F(Render, IncrementalFramesKeepTheTerminalEqualToTheModel) {
    // A fixed seed, so that a failing run can be repeated.
    std::mt19937 random(20240601);
    Emulator term;
    for (int step = 0; step < 200; ++step) {
        // Left is at most 70 and top at most 20; with up to 9 columns and 4 rows added, the window
        // stays within the screen and is not rejected.
        const int left = 1 + random() % 70, top = 1 + random() % 20;
        con_window(left, top, left + static_cast<int>(random() % 10), top + static_cast<int>(random() % 5));
        con_set_attr(static_cast<int>(random() % 256));
        if (random() % 7 == 0) con_clear();
        // Up to 39 characters of any code, control characters included, in a window of at most 10
        // x 5, so wrapping and scrolling are mixed in.
        for (int n = static_cast<int>(random() % 40); n > 0; --n) con_put_char(static_cast<int>(random() % 256));
        // One emulator takes all the frames, so a wrong entry in `shown` can leave a wrong cell
        // behind for the check at the end.
        term.play(frame());
        if (::testing::Test::HasFailure()) break;
    }
    expect_screen_matches(term);
}

TEST_F(Render, WholeScreenClearUsesEraseOnlyInTheNormalAttribute) {
    con_print("text");
    Emulator term(80, 25, U'#');  // the user's screen
    term.play(frame());
    con_clear();
    const std::string cleared = frame();
    EXPECT_NE(cleared.find("\x1b[2J"), std::string::npos);
    // Blanking the 2000 cells with spaces would take at least 2000 bytes.
    EXPECT_LT(cleared.size(), 40u);
    term.play(cleared);
    // The erase blanks the whole terminal, so this passes only if the clear counts each cell as
    // written; one that did not would be expected to show '#'.
    expect_screen_matches(term, U'#');
    EXPECT_EQ(term.row, 1);
    EXPECT_EQ(term.column, 1);

    con_set_attr(0x1E);  // a coloured clear: blanks, never erase
    con_clear();
    const std::string coloured = frame();
    // The frame holds blanks and sequences but no text, so a J or K could only be the end of an
    // erase.
    EXPECT_EQ(coloured.find("J"), std::string::npos);
    EXPECT_EQ(coloured.find("K"), std::string::npos);
    term.play(coloured);
    expect_screen_matches(term);

    target.may_erase_display = false;  // in place on a larger terminal: blanks again
    // Back to the normal attribute, in which the first clear did use the erase; now only the
    // target's setting rules it out.
    con_normal_attr();
    con_clear();
    const std::string in_place = frame();
    EXPECT_EQ(in_place.find("J"), std::string::npos);
    term.play(in_place);
    expect_screen_matches(term);
}

TEST_F(Render, ASmallerTerminalGetsOnlyTheCellsItHas) {
    target.columns = 40;
    target.rows = 10;
    // Columns 30-60 and rows 5-20 cross both the right edge at 40 and the bottom edge at 10.
    con_window(30, 5, 60, 20);
    con_set_attr(0x70);
    con_clear();
    con_print("wide text that runs past column forty");
    Emulator term(40, 10);
    term.play(frame());  // the emulator fails on any position beyond 40x10
    expect_screen_matches(term);
}

TEST_F(Render, ForgettingTheTerminalRedrawsEveryWrittenCell) {
    draw_calculator();
    Emulator before;
    before.play(frame());
    shown_forget(shown);
    // Starts with '?' and -1 throughout, so a cell skipped as already shown would be missing here.
    Emulator after;  // a fresh screen, as after SIGCONT or a resize
    after.play(frame());
    expect_screen_matches(after);
    // Equal over the whole screen, the cells never written included.
    EXPECT_EQ(before.glyph, after.glyph);
    EXPECT_EQ(before.attr, after.attr);
}

// Outside a UTF-8 locale: 7-bit bytes only, the frame in the line-drawing
// set (double lines as single ones), text as ASCII, and every frame leaves
// the terminal in ASCII.
TEST_F(Render, OutsideUtf8TheFrameUsesTheLineDrawingSetAndTextIsAscii) {
    target.glyphs = Glyphs::LINE_DRAWING;
    draw_calculator();
    con_goto(2, 5);
    // A hex escape takes as many hex digits as follow it. The text works because j, a blank or
    // another backslash comes after each; a letter from a to f there would become part of the
    // code.
    con_print("d\x82j\x85 vu \xe1 \xf8 \xb1\xdb");  // e acute, a grave, sharp s, degree, shade, block
    const std::string first = frame();
    for (unsigned char b : first) ASSERT_LT(b, 0x80) << "an 8-bit byte sent";
    Emulator term;
    term.play(first);
    // The selection outlasts the frame, so text written afterwards would come out as lines.
    EXPECT_FALSE(term.line_drawing) << "the frame leaves the line-drawing set selected";
    // The value the emulator keeps for a byte sent while the line-drawing set is selected.
    auto graphic = [](char c) { return Emulator::LINE_DRAWING_BASE + static_cast<unsigned char>(c); };
    EXPECT_EQ(term.at(10, 7), graphic('l'));
    EXPECT_EQ(term.at(11, 7), graphic('q'));
    EXPECT_EQ(term.at(38, 7), graphic('k'));
    EXPECT_EQ(term.at(10, 10), graphic('x'));
    EXPECT_EQ(term.at(38, 10), graphic('x'));
    EXPECT_EQ(term.at(10, 14), graphic('m'));
    EXPECT_EQ(term.at(38, 14), graphic('j'));
    std::u32string title, text;
    for (int column = 15; column <= 31; ++column) title += term.at(column, 7);
    for (int column = 11; column <= 25; ++column) text += term.at(column, 11);
    EXPECT_EQ(title, U" Tolmerancivoxel ");
    // The accented letters lose their accents and the sharp s becomes B. The text starts at window
    // (2,5), screen (11,11), so index 0 is column 11.
    EXPECT_EQ(text.substr(0, 10), U"deja vu B ");
    // Degree, shade and block have characters of their own in the line-drawing set: f, a and 0.
    EXPECT_EQ(text[10], graphic('f'));
    EXPECT_EQ(text[12], graphic('a'));
    EXPECT_EQ(text[13], graphic('0'));
    EXPECT_EQ(term.attr_at(16, 7), 3);

    // Every code comes out as one 7-bit cell, whatever the set before it.
    for (int c = 0; c < 256; ++c) {
        // At most column 27 and row 7 of the 29 x 9 window, so no character wraps or scrolls.
        con_goto(1 + c % 27, 1 + c % 7);
        con_put_char(c);
        // One frame per character; play itself fails on a control byte.
        term.play(frame());
        EXPECT_FALSE(term.line_drawing) << c;
    }
}

// Every box character goes to the line-drawing character with its lines;
// double and single lines alike.
TEST(LineDrawing, BoxCharactersKeepTheirShape) {
    const struct {
        std::uint8_t code;
        char byte;
    } boxes[] = {
        {0xB3, 'x'}, {0xBA, 'x'}, {0xC4, 'q'}, {0xCD, 'q'}, {0xDA, 'l'}, {0xC9, 'l'}, {0xD6, 'l'}, {0xBF, 'k'},
        {0xBB, 'k'}, {0xB8, 'k'}, {0xC0, 'm'}, {0xC8, 'm'}, {0xD3, 'm'}, {0xD9, 'j'}, {0xBC, 'j'}, {0xBE, 'j'},
        {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xB4, 'u'}, {0xB9, 'u'}, {0xB6, 'u'}, {0xC1, 'v'}, {0xCA, 'v'},
        {0xD0, 'v'}, {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xC5, 'n'}, {0xCE, 'n'}, {0xD7, 'n'}, {0xD8, 'n'},
    };
    for (const auto& box : boxes) {
        const LineDrawingGlyph glyph = cp437_line_drawing(box.code);
        EXPECT_TRUE(glyph.graphics) << int(box.code);
        EXPECT_EQ(glyph.byte, box.byte) << int(box.code);
    }
    for (int c = 0; c < 256; ++c) {
        const LineDrawingGlyph glyph = cp437_line_drawing(static_cast<std::uint8_t>(c));
        EXPECT_GE(glyph.byte, 0x20) << c;
        EXPECT_LE(glyph.byte, 0x7E) << c;
        if (glyph.graphics) {
            EXPECT_GE(glyph.byte, '0') << c;
        }
        if (c >= 0x20 && c < 0x7F) {
            EXPECT_EQ(glyph.byte, c) << "ASCII stays itself";
        }
    }
}

}  // namespace

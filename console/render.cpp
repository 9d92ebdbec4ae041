// render.cpp - the renderer: screen model in, terminal bytes out.
//
// What the console sends to a terminal, all of it (CSI = ESC [):
//
//   CSI ? 1049 h / l   alternate screen on / off (con_open(ALTERNATE), close)
//   CSI ? 25 l / h     hide the cursor while a frame is drawn / show it after
//   CSI r ; c H        cursor to row r, column c (1-based, row first); CSI H is 1;1
//   CSI 0 m            the normal attribute 0x07: the terminal's own colours;
//                      also sent after every frame and on exit
//   CSI 0 ; [5 ;] f ; b m
//                      any other attribute, set in full from any state:
//                      5 blink (bit 7), f = 30-37 or bright 90-97 (bits 0-3),
//                      b = 40-47 (bits 4-6); PC colours are B-G-R from bit 0,
//                      ANSI ones R-G-B, so bits 0 and 2 trade places
//   CSI 2 J            erase the display: for a screen that is all blank in
//                      the normal attribute, and on the alternate screen
//                      before the redraw after a resize (coloured blanks are
//                      sent as blanks, which every terminal shows alike)
//   UTF-8 text         each cell's CP437 glyph, one column wide
//   ESC ( 0 / ESC ( B  outside a UTF-8 locale: the line-drawing set on and
//                      off around the box and block characters, and 7-bit
//                      text, the nearest ASCII (Glyphs::LINE_DRAWING); every
//                      frame ends with ASCII selected
//
// A frame is: CSI ?25l, then for each run of changed cells a CUP, an SGR
// where the attribute changes and the glyphs, then CSI 0m, a CUP to the
// console's cursor and CSI ?25h.  A frame with nothing changed is empty.
// Giving the terminal back sends CSI 0m, CSI ?25h and, for the alternate
// screen, CSI ?1049l.
//
// Nothing else: no EL, no scrolling regions, no auto-wrap changes, no
// cursor-key or keypad modes, no bracketed paste, no queries.

#include "render.h"

#include "cp437.h"

namespace daycount::console {

namespace {

// Bits 0 and 2 of a 3-bit PC colour trade places to give the ANSI colour.
int ansi_colour(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

void append_number(std::string& out, int n) {
    char digits[12];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (length > 0) out += digits[--length];
}

void append_cup(std::string& out, int column, int row) {
    out += "\x1b[";
    if (column != 1 || row != 1) {
        append_number(out, row);
        out += ';';
        append_number(out, column);
    }
    out += 'H';
}

void append_glyph(std::string& out, std::uint8_t ch) {
    char bytes[4];
    out.append(bytes, utf8_encode(CP437_GLYPHS[ch], bytes));
}

constexpr const char* LINE_DRAWING_ON = "\x1b(0";   // G0 = DEC special graphics
constexpr const char* LINE_DRAWING_OFF = "\x1b(B";  // G0 = ASCII

// The glyph in the line-drawing set or ASCII, switching the set as needed.
void append_line_drawing(std::string& out, std::uint8_t ch, bool& graphics) {
    const LineDrawingGlyph glyph = cp437_line_drawing(ch);
    if (glyph.graphics != graphics) out += glyph.graphics ? LINE_DRAWING_ON : LINE_DRAWING_OFF;
    graphics = glyph.graphics;
    out += glyph.byte;
}

bool same(ConCell a, ConCell b) { return a.ch == b.ch && a.attr == b.attr; }

// A 0x00, a space and a 0xFF all look blank; only the attribute shows.
bool blank_normal(ConCell cell) {
    return (cell.ch == 0x00 || cell.ch == ' ' || cell.ch == 0xFF) && cell.attr == ATTR_NORMAL;
}

// True when every cell is written and blank in the normal attribute while
// the terminal shows something else in at least one of them.
bool whole_screen_blanked(const ScreenModel& model, const ShownScreen& shown) {
    bool differs = false;
    for (int row = 0; row < SCREEN_ROWS; ++row)
        for (int column = 0; column < SCREEN_COLUMNS; ++column) {
            if (!model.written[row][column] || !blank_normal(model.cells[row][column])) return false;
            if (!shown.known[row][column] || !same(shown.cells[row][column], model.cells[row][column])) differs = true;
        }
    return differs;
}

}  // namespace

std::string attr_sgr(std::uint8_t attr) {
    if (attr == ATTR_NORMAL) return "\x1b[0m";
    std::string sgr = "\x1b[0;";
    if (attr & 0x80) sgr += "5;";
    append_number(sgr, (attr & 0x08 ? 90 : 30) + ansi_colour(attr & 7));
    sgr += ';';
    append_number(sgr, 40 + ansi_colour((attr >> 4) & 7));
    sgr += 'm';
    return sgr;
}

void shown_forget(ShownScreen& shown) {
    for (auto& row : shown.known)
        for (bool& known : row) known = false;
    shown.cursor_column = 0;
    shown.cursor_row = 0;
}

void render_frame(const ScreenModel& model, int cursor_column, int cursor_row, const RenderTarget& target,
                  ShownScreen& shown, std::string& out) {
    const int columns = target.columns < SCREEN_COLUMNS ? target.columns : SCREEN_COLUMNS;
    const int rows = target.rows < SCREEN_ROWS ? target.rows : SCREEN_ROWS;
    if (cursor_column > columns) cursor_column = columns;
    if (cursor_row > rows) cursor_row = rows;

    int pen_column = 0, pen_row = 0;  // where the next glyph lands; 0 = not known
    int pen_attr = -1;                // the terminal's attribute; -1 = not known
    bool graphics = false;            // the line-drawing set is selected
    bool drawing = false;
    auto begin_drawing = [&] {
        if (!drawing) out += "\x1b[?25l";
        drawing = true;
    };

    if (target.may_erase_display && whole_screen_blanked(model, shown)) {
        begin_drawing();
        out += "\x1b[0m\x1b[H\x1b[2J";
        pen_attr = ATTR_NORMAL;
        for (int row = 0; row < SCREEN_ROWS; ++row)
            for (int column = 0; column < SCREEN_COLUMNS; ++column) {
                shown.cells[row][column] = model.cells[row][column];
                shown.known[row][column] = true;
            }
        shown.cursor_column = 0;
    }

    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column) {
            const ConCell cell = model.cells[row - 1][column - 1];
            if (!model.written[row - 1][column - 1]) continue;
            if (shown.known[row - 1][column - 1] && same(shown.cells[row - 1][column - 1], cell)) continue;
            begin_drawing();
            if (pen_column != column || pen_row != row) append_cup(out, column, row);
            if (pen_attr != cell.attr) {
                out += attr_sgr(cell.attr);
                pen_attr = cell.attr;
            }
            if (target.glyphs == Glyphs::UTF8) {
                append_glyph(out, cell.ch);
            } else {
                append_line_drawing(out, cell.ch, graphics);
            }
            shown.cells[row - 1][column - 1] = cell;
            shown.known[row - 1][column - 1] = true;
            // After the last column the terminal holds a pending wrap; place
            // the cursor afresh rather than rely on it.
            pen_column = column < columns ? column + 1 : 0;
            pen_row = column < columns ? row : 0;
        }

    // The cursor goes to the console's once there is something of ours on
    // the screen; until then it stays where the terminal had it.
    const bool cursor_moved =
        shown.cursor_column != 0 && (shown.cursor_column != cursor_column || shown.cursor_row != cursor_row);
    if (graphics) out += LINE_DRAWING_OFF;
    if (drawing || cursor_moved) {
        if (pen_attr != -1 && pen_attr != ATTR_NORMAL) out += "\x1b[0m";
        if (pen_column != cursor_column || pen_row != cursor_row) append_cup(out, cursor_column, cursor_row);
        if (drawing) out += "\x1b[?25h";
        shown.cursor_column = cursor_column;
        shown.cursor_row = cursor_row;
    }
}

}  // namespace daycount::console

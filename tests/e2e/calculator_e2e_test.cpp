// daycount and daycount_plain on a real terminal: each test starts a private
// tmux server with one pane, runs the program there through a small shell
// wrapper, types with send-keys and reads the screen back with
// capture-pane, colours included.  Positions below are screen positions,
// 1-based, column first; tmux reports its cursor 0-based.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "eventually.h"
#include "pc_screen.h"
#include "run_program.h"
#include "test_files.h"
#include "tmux_pane.h"

namespace {

using namespace std::chrono_literals;
constexpr auto DEADLINE = 10s;

// ---------------------------------------------------------------- a pane

class Pane {
public:
    // A pane of columns x rows; nothing runs in it before start().
    Pane(int columns, int rows)
        : columns_(columns),
          rows_(rows),
          pane_(std::string("e2e-") + testing::UnitTest::GetInstance()->current_test_info()->name()) {}
    // Run `script` (sh) in the pane, then record its exit status in rc and
    // stay open, the screen as the script left it.
    bool start(const std::string& script) {
        if (dir_.path.empty()) return false;
        const std::string wrapped =
            "export LC_ALL=C.UTF-8; " + script + "; echo $? > " + sh_quoted(file("rc")) + "; exec sleep 600";
        return pane_.start(wrapped, columns_, rows_);
    }

    std::string file(const std::string& name) const { return dir_.file(name); }
    // A shell line that waits until the test calls go().
    std::string wait_for_go() const { return "while [ ! -e " + sh_quoted(file("go")) + " ]; do sleep 0.02; done"; }
    void go() const { std::ofstream(file("go")).put('\n'); }

    void type(const std::string& text) const { pane_.type(text); }
    void key(const std::string& name) const { pane_.keys({name}); }

    Screen screen() const { return pane_.screen(); }
    std::string plain_row(int row) const { return pane_.row_text(row); }
    // The cursor as a screen position, 1-based.
    std::pair<int, int> cursor() const { return pane_.cursor(); }

    // Wait until `text` stands at (column, row).
    bool shows(int column, int row, const std::string& text) const {
        return eventually([&] { return screen().text(column, row, static_cast<int>(text.size())) == text; }, DEADLINE);
    }
    // The wrapped program's exit status, once it has ended; -1 on timeout.
    int status() const {
        int rc = -1;
        eventually(
            [&] {
                const std::string s = read_file(file("rc"));
                if (s.empty() || s.back() != '\n') return false;
                rc = std::atoi(s.c_str());
                return true;
            },
            DEADLINE);
        return rc;
    }

private:
    int columns_, rows_;
    TmuxPane pane_;
    TempDir dir_{"daycount-e2e"};
};

const std::string DAYCOUNT = sh_quoted(DAYCOUNT_PATH);
const std::string PLAIN = sh_quoted(DAYCOUNT_PLAIN_PATH);

// ---------------------------------------------------------------- the tests

TEST(Daycount, WindowAndFrameAsSeen) {
    Pane pane(80, 25);
    ASSERT_TRUE(pane.start(DAYCOUNT));
    ASSERT_TRUE(pane.shows(11, 8, "  ( FED  Holidays Used)"));
    const Screen s = pane.screen();
    EXPECT_EQ(s.text(10, 7, 29), "╔════ Tolmerancivoxel ══════╗");
    for (int row = 8; row <= 13; ++row) {
        EXPECT_EQ(s.text(10, row, 1), "║") << "row " << row;
        EXPECT_EQ(s.text(38, row, 1), "║") << "row " << row;
    }
    EXPECT_EQ(s.text(10, 14, 29), "╚═══════════════════════════╝");
    EXPECT_EQ(s.attr_of(15, 7, 17), 3);   // cyan title
    EXPECT_EQ(s.attr_of(11, 8, 23), 14);  // yellow label
    EXPECT_EQ(s.text(11, 9, 27), "  /  /                     ");
    EXPECT_EQ(s.text(11, 10, 27), "Enter starting date        ");
    EXPECT_EQ(s.attr_of(11, 9, 27), 0x07);
    EXPECT_EQ(pane.cursor(), std::make_pair(11, 9));  // the month field
    // Nothing outside the frame: the alternate screen is otherwise blank.
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            if (column >= 10 && column <= 38 && row >= 7 && row <= 14) continue;
            ASSERT_EQ(s.text(column, row, 1), " ") << "(" << column << ", " << row << ")";
        }

    pane.key("Escape");
    ASSERT_TRUE(pane.shows(11, 11, "Any other key to start over"));
    EXPECT_EQ(pane.screen().attr_of(11, 10, 27), 15);
    EXPECT_EQ(pane.cursor(), std::make_pair(38, 11));
    pane.key("Escape");
    EXPECT_EQ(pane.status(), 0);
}

TEST(Daycount, CalculationFromKeysToResult) {
    Pane pane(80, 25);
    ASSERT_TRUE(pane.start(DAYCOUNT + " ca"));
    ASSERT_TRUE(pane.shows(11, 8, "  ( CA  Holidays Used)"));
    pane.type("12/24/1990");
    pane.key("Enter");
    ASSERT_TRUE(pane.shows(11, 10, "Plus (+) or Minus (-)"));
    EXPECT_EQ(pane.screen().text(11, 9, 10), "12/24/1990");
    EXPECT_EQ(pane.cursor(), std::make_pair(22, 9));
    pane.type("+1");
    pane.key("Enter");
    ASSERT_TRUE(pane.shows(11, 11, "Count days off (Y/N)?"));
    const Screen q = pane.screen();
    EXPECT_EQ(q.attr(27, 11), 12);  // the default answer in light red
    EXPECT_EQ(q.attr_of(11, 11, 16), 0x07);
    EXPECT_EQ(pane.cursor(), std::make_pair(32, 11));
    pane.type("n");
    ASSERT_TRUE(pane.shows(11, 10, "Wednesday  December 26 1990"));
    const Screen r = pane.screen();
    EXPECT_EQ(r.attr_of(11, 10, 27), 112);  // black on light grey
    EXPECT_EQ(r.text(11, 9, 16), "12/24/1990 +   1");
    EXPECT_EQ(r.text(11, 11, 27), "Days off are not counted.  ");
    EXPECT_EQ(pane.cursor(), std::make_pair(11, 9));
    pane.key("Escape");
    EXPECT_EQ(pane.status(), 0);
}

TEST(Daycount, CtrlTFillsTodaysDate) {
    Pane pane(80, 25);
    ASSERT_TRUE(pane.start(DAYCOUNT + " none"));
    ASSERT_TRUE(pane.shows(11, 8, "  ( NO  Holidays Used)"));
    char before[16], after[16];
    std::time_t now = std::time(nullptr);
    std::strftime(before, sizeof before, "%m/%d/%Y", std::localtime(&now));
    pane.key("C-t");
    ASSERT_TRUE(pane.shows(11, 10, "Plus (+) or Minus (-)"));
    now = std::time(nullptr);
    std::strftime(after, sizeof after, "%m/%d/%Y", std::localtime(&now));
    const std::string shown = pane.screen().text(11, 9, 10);  // the echoes alone, on the terminal
    EXPECT_TRUE(shown == before || shown == after) << shown;
    pane.key("Escape");
    ASSERT_TRUE(pane.shows(11, 10, "Press ESC to Exit"));
    pane.key("Escape");
    EXPECT_EQ(pane.status(), 0);
}

TEST(Daycount, EchoesLandInRedirectedStandardOutput) {
    Pane pane(80, 25);
    ASSERT_TRUE(pane.start(DAYCOUNT + " none > " + sh_quoted(pane.file("out"))));
    ASSERT_TRUE(pane.shows(11, 8, "  ( NO  Holidays Used)"));
    pane.type("6/1/1990");
    pane.key("Enter");
    ASSERT_TRUE(pane.shows(11, 10, "Plus (+) or Minus (-)"));
    pane.type("+0");
    pane.key("Enter");
    ASSERT_TRUE(pane.shows(11, 11, "Count days off"));
    pane.type("n");
    ASSERT_TRUE(pane.shows(11, 10, " Friday        June 1 1990"));
    // Only the digits typed are on the screen; the two-digit echoes are not.
    EXPECT_EQ(pane.screen().text(11, 9, 16), "6 /1 /1990 +   0");
    pane.key("Escape");
    EXPECT_EQ(pane.status(), 0);
    EXPECT_EQ(read_file(pane.file("out")), "06011990");
}

TEST(Daycount, UsersScreenComesBackWithTheCursor) {
    Pane pane(80, 25);
    ASSERT_TRUE(pane.start("printf 'the user was here\\n\\033[1;31min red\\033[0m, \\033[44mon blue\\033[0m\\n$ '; " +
                           pane.wait_for_go() + "; " + DAYCOUNT));
    ASSERT_TRUE(pane.shows(1, 3, "$ "));
    const auto capture = [&] {
        std::string all;
        for (const auto& row : pane.screen().rows)
            for (const ScreenCell& c : row) all += c.glyph + static_cast<char>(c.attr);
        return all;
    };
    const std::string screen_before = capture();
    const auto cursor_before = pane.cursor();
    EXPECT_EQ(cursor_before, std::make_pair(3, 3));
    pane.go();
    ASSERT_TRUE(pane.shows(11, 8, "  ( FED  Holidays Used)"));
    pane.type("06/01/1990");
    pane.key("Enter");
    ASSERT_TRUE(pane.shows(11, 10, "Plus (+) or Minus (-)"));
    pane.key("Escape");
    ASSERT_TRUE(pane.shows(11, 10, "Press ESC to Exit"));
    pane.key("Escape");
    EXPECT_EQ(pane.status(), 0);
    EXPECT_EQ(capture(), screen_before);
    EXPECT_EQ(pane.plain_row(1), "the user was here");
    EXPECT_EQ(pane.cursor(), cursor_before);
}

// A screen full of text, some of it in colour, as `cat` of a file puts it
// there: 25 rows, the last without a line end.
std::string full_screen_text() {
    std::string text;
    for (int row = 1; row <= 25; ++row) {
        std::string line = "row " + std::to_string(100 + row).substr(1) + ":";
        for (int column = static_cast<int>(line.size()) + 1; column <= 80; ++column)
            line += static_cast<char>('A' + (row + column) % 26);
        if (row % 3 == 0) line = "\033[32;45m" + line.substr(0, 40) + "\033[0m" + line.substr(40);
        text += line;
        if (row < 25) text += "\n";
    }
    return text;
}

TEST(DaycountPlain, ChangesOnlyItsOwnCellsAndLeavesTheCursor) {
    Pane pane(80, 25);
    std::ofstream(pane.file("screen")) << full_screen_text();
    ASSERT_TRUE(pane.start("cat " + sh_quoted(pane.file("screen")) + "; " + pane.wait_for_go() + "; " + PLAIN));
    ASSERT_TRUE(pane.shows(1, 25, "row 25:"));
    const Screen before = pane.screen();
    pane.go();
    ASSERT_TRUE(pane.shows(2, 2, "  ( FED  Holidays Used)"));

    const auto only_own_cells_changed = [&](const Screen& now) {
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column) {
                if (column >= 2 && column <= 28 && row >= 2 && row <= 7) continue;
                const ScreenCell* was = before.cell(column, row);
                const ScreenCell* is = now.cell(column, row);
                if (!was || !is) {
                    ADD_FAILURE() << "(" << column << ", " << row << ") not captured";
                    return;
                }
                if (was->glyph != is->glyph || was->attr != is->attr) {
                    ADD_FAILURE() << "(" << column << ", " << row << ") was " << was->glyph << " " << was->attr
                                  << ", is " << is->glyph << " " << is->attr;
                    return;
                }
            }
    };
    pane.type("06/01/1990");
    pane.key("Enter");
    pane.type("+1");
    pane.key("Enter");
    ASSERT_TRUE(pane.shows(2, 5, "Count days off"));
    pane.type("y");
    ASSERT_TRUE(pane.shows(2, 6, "Land on Day Off"));
    pane.type("n");
    ASSERT_TRUE(pane.shows(2, 7, "Land After Day Off"));
    pane.type("y");
    ASSERT_TRUE(pane.shows(2, 4, " Monday        June 4 1990"));
    const Screen result = pane.screen();
    EXPECT_EQ(result.text(2, 3, 16), "06/01/1990 +   1");
    EXPECT_EQ(result.attr_of(2, 4, 26), 112);
    EXPECT_EQ(result.text(2, 7, 27), "Land After Day Off.        ");
    EXPECT_EQ(pane.cursor(), std::make_pair(2, 3));
    only_own_cells_changed(result);

    pane.type("x");
    ASSERT_TRUE(pane.shows(2, 4, "Enter starting date"));
    pane.key("Escape");
    ASSERT_TRUE(pane.shows(2, 5, "Any other key to start over"));
    pane.key("Escape");
    EXPECT_EQ(pane.status(), 0);
    const Screen after = pane.screen();
    EXPECT_EQ(after.text(2, 4, 27), "Press ESC to Exit          ");
    EXPECT_EQ(after.attr_of(2, 4, 27), 15);
    EXPECT_EQ(after.attr_of(2, 5, 27), 15);
    EXPECT_EQ(pane.cursor(), std::make_pair(29, 5));
    only_own_cells_changed(after);
}

// Without a terminal, or with one too small, each program says why on
// standard error and leaves at once with a failure status.
TEST(Calculators, RefuseWithoutATerminal) {
    for (const std::string program : {DAYCOUNT_PATH, DAYCOUNT_PLAIN_PATH}) {
        SCOPED_TRACE(program);
        // A new session has no controlling terminal; stdin is /dev/null.
        RunOptions options;
        options.new_session = true;
        const ProgramRun p = run_program({program}, options);
        EXPECT_TRUE(p.exited);
        EXPECT_NE(p.status, 0);
        EXPECT_NE(p.err.find("terminal"), std::string::npos) << p.err;
        EXPECT_EQ(p.out, "");
    }
}

TEST(Calculators, RefuseATerminalTooSmall) {
    struct Case {
        std::string program;
        int columns, rows;
        const char* message;
    };
    const Case cases[] = {
        {DAYCOUNT, 37, 25, "at least 38 columns and 15 rows"},
        {DAYCOUNT, 80, 14, "at least 38 columns and 15 rows"},
        {PLAIN, 28, 25, "at least 29 columns and 7 rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " in " + std::to_string(c.columns) + "x" + std::to_string(c.rows));
        Pane pane(c.columns, c.rows);
        ASSERT_TRUE(pane.start(c.program + " 2> " + sh_quoted(pane.file("err"))));
        EXPECT_NE(pane.status(), 0);
        EXPECT_NE(read_file(pane.file("err")).find(c.message), std::string::npos) << read_file(pane.file("err"));
        for (const auto& row : pane.screen().rows)  // nothing drawn
            for (const ScreenCell& cell : row) ASSERT_EQ(cell.glyph, " ");
    }
}

}  // namespace

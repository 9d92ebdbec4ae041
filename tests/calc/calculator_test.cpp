// The calculator's main routine, both builds, run against the screen model
// with a scripted keyboard.  The screen is photographed at every key read,
// so each state can be checked where the calculator waits in it.
//
// The user's zone is 14 hours ahead of UTC, and the clock stands at
// 2026-03-10 20:00 UTC, which is already 2026-03-11 for the user.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "calculator.h"
#include "console.h"
#include "count.h"
#include "holidays.h"
#include "input.h"
#include "output_capture.h"
#include "scripted_keyboard.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calc;
using namespace daycount::console;

namespace {

constexpr const char* USER_ZONE = "XYZ-14";                    // UTC+14
constexpr std::time_t CLOCK_2026_03_10_2000_UTC = 1773172800;  // 2026-03-11 10:00 for the user
std::time_t clock_now = CLOCK_2026_03_10_2000_UTC;
std::time_t test_clock() { return clock_now; }

// ---------------------------------------------------------------- keys

// Script characters for the keys that have no character of their own here.
constexpr char CTRL_T = '\x14';
constexpr char CTRL_L = '\x0c';
constexpr char ESC = '\x1b';
constexpr char ESC_LOOKALIKE = '\x01';  // Ctrl-[: character 27 with the scan code of "[" (0x1A1B)

KeyCode key_for(char c) {
    switch (c) {
        case CTRL_T: return KEY_CTRL_T;
        case CTRL_L: return KEY_CTRL_L;
        case ESC: return KEY_ESC;
        case ESC_LOOKALIKE: return 0x1A1B;
    }
    return scripted_keyboard::key_of(c);
}

// ---------------------------------------------------------------- screen photographs

struct Snapshot {
    ConCell cells[SCREEN_ROWS][SCREEN_COLUMNS];  // [row - 1][column - 1], absolute
    int x, y;                                    // the cursor, in the window
};

Snapshot photograph() {
    Snapshot s{};
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) s.cells[row - 1][column - 1] = con_cell(column, row);
    s.x = con_where_x();
    s.y = con_where_y();
    return s;
}

std::vector<Snapshot> at_key;    // one per kbd_read, taken before the key is answered
std::vector<Snapshot> at_clock;  // one per clock reading (the start-up's table build)

KeyCode photographing_source() {
    at_key.push_back(photograph());
    return scripted_keyboard::source();
}

std::time_t photographing_clock() {
    at_clock.push_back(photograph());
    return clock_now;
}

// Where the calculator's position (x, y) lies on the screen.
struct Build {
    bool framed;
    int dx() const { return framed ? CALC_LEFT - 1 : 0; }
    int dy() const { return framed ? CALC_TOP - 1 : 0; }
    ConCell cell(const Snapshot& s, int x, int y) const { return s.cells[y + dy() - 1][x + dx() - 1]; }
    // Columns from..to of row y, as text.
    std::string text(const Snapshot& s, int y, int from = 2, int to = 28) const {
        std::string t;
        for (int x = from; x <= to; ++x) t += static_cast<char>(cell(s, x, y).ch);
        return t;
    }
    // Columns 2-28 of row y without the trailing blanks.
    std::string row(const Snapshot& s, int y) const {
        std::string t = text(s, y);
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    }
};

std::string build_name(const testing::TestParamInfo<bool>& info) { return info.param ? "Framed" : "Plain"; }

// A screen full of text in attributes of its own, as a user might have it.
void fill_screen() {
    static unsigned char screen[SCREEN_ROWS * SCREEN_COLUMNS * 2];
    for (int i = 0; i < SCREEN_ROWS * SCREEN_COLUMNS; ++i) {
        screen[2 * i] = static_cast<unsigned char>('a' + i % 26);
        screen[2 * i + 1] = static_cast<unsigned char>(0x10 + i % 0x60);
    }
    con_restore_rect(1, 1, SCREEN_COLUMNS, SCREEN_ROWS, screen);
}

bool same_cell(const ConCell& a, const ConCell& b) { return a.ch == b.ch && a.attr == b.attr; }

// ---------------------------------------------------------------- running the routine

struct RunResult {
    int status;
    std::string out;  // standard output: the date echoes
    std::string err;  // standard error
    std::string arg;  // the first argument after the run (upper-cased in place)
};

// Run the routine with `arg` as its first argument (none when null) and
// `script` as the keys typed.
RunResult run(bool framed, const char* arg, const std::string& script) {
    scripted_keyboard::start();
    for (char c : script) scripted_keyboard::push(key_for(c));
    kbd_set_source(photographing_source);
    std::string program = framed ? "daycount" : "daycount_plain";
    std::string argument = arg ? arg : "";
    char* argv[] = {program.data(), arg ? argument.data() : nullptr, nullptr};
    OutputCapture out(STDOUT_FILENO);
    OutputCapture err(STDERR_FILENO);
    const int status = run_calculator(arg ? 2 : 1, argv, framed);
    RunResult r{status, "", "", ""};
    r.err = err.finish();
    r.out = out.finish();
    r.arg = argv[1] ? argv[1] : "";
    return r;
}

class CalculatorTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        engine_reset();  // forgets the zone remembered by the last run
        setenv("TZ", USER_ZONE, 1);
        con_reset();
        input_reset();
        calculator_reset();
        clock_now = CLOCK_2026_03_10_2000_UTC;
        engine_clock = test_clock;
        at_key.clear();
        at_clock.clear();
    }
    void TearDown() override {
        kbd_set_source(nullptr);
        engine_reset();
    }
    Build b{GetParam()};
};

// ---------------------------------------------------------------- flows

// How a pass ended: what row 4 (and for the Exit prompt row 5) shows, in
// which attribute, and where the cursor waits.
enum class End { RESULT, INVALID_DATE, INVALID_OPERATION, EXIT_PROMPT };

struct EndState {
    int message_columns;  // columns 2.. of row 4 in the message's attribute
    int attr;
    int x, y;  // cursor while the key is awaited
};

EndState end_state(End end) {
    switch (end) {
        case End::RESULT: return {0, 112, 2, 3};  // as long as the line shown
        case End::INVALID_DATE: return {23, 132, 25, 4};
        case End::INVALID_OPERATION: return {24, 132, 26, 4};
        case End::EXIT_PROMPT: return {27, 15, 29, 5};
    }
    return {};
}

struct Flow {
    const char* name;
    const char* arg;      // first argument, or null
    const char* keys;     // ends with the Esc that ends the run
    const char* rows[6];  // rows 2-7 at the last key read, columns 2-28 without trailing blanks
    End end;
    const char* out;  // the "%02d" echoes on standard output
};

constexpr const char* FED = "  ( FED  Holidays Used)";
constexpr const char* NO = "  ( NO  Holidays Used)";
constexpr const char* CA = "  ( CA  Holidays Used)";
constexpr const char* EXIT_1 = "Press ESC to Exit";
constexpr const char* EXIT_2 = "Any other key to start over";
constexpr const char* ALL = "All days are counted.";
constexpr const char* NOT_COUNTED = "Days off are not counted.";
constexpr const char* LAND_ON = "O.K. to Land on Day Off.";
constexpr const char* NOT_ON = "Do Not Land on Day Off.";

// 1990-06-01 is a Friday, 1990-12-25 (Christmas) a Tuesday; in 2024
// February 12 (Lincoln Day, California only) and February 19 (Washington
// Birthday) are Mondays.
const Flow flows[] = {
    // Each kind of calculation and each landing option.
    {"working days skip a holiday",
     nullptr,
     "12/24/1990\r+1\rn\x1b",
     {FED, "12/24/1990 +   1", "Wednesday  December 26 1990", NOT_COUNTED, "", ""},
     End::RESULT,
     "12241990"},
    {"working days backwards",
     "none",
     "06/04/1990\r-1\rn\x1b",
     {NO, "06/04/1990 -   1", " Friday        June 1 1990", NOT_COUNTED, "", ""},
     End::RESULT,
     "06041990"},
    {"every day, landing on a day off",
     "none",
     "06/01/1990\r+1\ryy\x1b",
     {NO, "06/01/1990 +   1", "Saturday       June 2 1990", ALL, LAND_ON, ""},
     End::RESULT,
     "06011990"},
    {"every day, landing after a day off",
     "none",
     "06/01/1990\r+1\rYNY\x1b",
     {NO, "06/01/1990 +   1", " Monday        June 4 1990", ALL, NOT_ON, "Land After Day Off."},
     End::RESULT,
     "06011990"},
    {"every day, landing before a day off",
     "none",
     "06/01/1990\r+1\rynn\x1b",
     {NO, "06/01/1990 +   1", " Friday        June 1 1990", ALL, NOT_ON, "Land Before Day Off."},
     End::RESULT,
     "06011990"},
    {"Enter answers Y",
     "none",
     "06/01/1990\r+1\r\rn\r\x1b",
     {NO, "06/01/1990 +   1", " Monday        June 4 1990", ALL, NOT_ON, "Land After Day Off."},
     End::RESULT,
     "06011990"},
    {"Esc at the first question counts every day and lands anywhere",
     "none",
     "06/01/1990\r+1\r\x1b\x1b",
     {NO, "06/01/1990 +   1", "Saturday       June 2 1990", ALL, LAND_ON, ""},
     End::RESULT,
     "06011990"},
    {"Esc at the second question is a Y",
     "none",
     "06/01/1990\r+1\ry\x1b\x1b",
     {NO, "06/01/1990 +   1", "Saturday       June 2 1990", ALL, LAND_ON, ""},
     End::RESULT,
     "06011990"},
    {"Esc at the third question is a Y",
     "none",
     "06/01/1990\r+1\ryn\x1b\x1b",
     {NO, "06/01/1990 +   1", " Monday        June 4 1990", ALL, NOT_ON, "Land After Day Off."},
     End::RESULT,
     "06011990"},
    {"a count of 0 keeps a Saturday start",
     "none",
     "06/02/1990\r+0\rn\x1b",
     {NO, "06/02/1990 +   0", "Saturday       June 2 1990", NOT_COUNTED, "", ""},
     End::RESULT,
     "06021990"},
    {"keys other than a sign are dropped",
     "none",
     "06/01/1990\rx5\x14+1\rn\x1b",
     {NO, "06/01/1990 +   1", " Monday        June 4 1990", NOT_COUNTED, "", ""},
     End::RESULT,
     "06011990"},
    {"backspace corrects a digit",
     "none",
     "06/01/1990\r+12\b\b3\rn\x1b",
     {NO, "06/01/1990 +   3", "Wednesday      June 6 1990", NOT_COUNTED, "", ""},
     End::RESULT,
     "06011990"},

    // The calendar chosen by the first argument: six working days from Friday 2024-02-09.
    {"no argument: federal",
     nullptr,
     "02/09/2024\r+6\rn\x1b",
     {FED, "02/09/2024 +   6", " Tuesday   February 20 2024", NOT_COUNTED, "", ""},
     End::RESULT,
     "02092024"},
    {"ca: California",
     "ca",
     "02/09/2024\r+6\rn\x1b",
     {CA, "02/09/2024 +   6", "Wednesday  February 21 2024", NOT_COUNTED, "", ""},
     End::RESULT,
     "02092024"},
    {"NoNe: weekends only",
     "NoNe",
     "02/09/2024\r+6\rn\x1b",
     {NO, "02/09/2024 +   6", " Monday    February 19 2024", NOT_COUNTED, "", ""},
     End::RESULT,
     "02092024"},
    {"another argument: federal",
     "other",
     "02/09/2024\r+6\rn\x1b",
     {FED, "02/09/2024 +   6", " Tuesday   February 20 2024", NOT_COUNTED, "", ""},
     End::RESULT,
     "02092024"},
    {"fed in lower case",
     "fed",
     "02/09/2024\r+6\rn\x1b",
     {FED, "02/09/2024 +   6", " Tuesday   February 20 2024", NOT_COUNTED, "", ""},
     End::RESULT,
     "02092024"},

    // Refusals.
    {"February 30",
     nullptr,
     "02/30/1990\r\x1b",
     {FED, "02/30/1990", "INVALID DATE", "", "", ""},
     End::INVALID_DATE,
     "02301990"},
    {"a day of 0 is taken, the year still read",
     nullptr,
     "1/0/1990\r\x1b",
     {FED, "1 /0 /1990", "INVALID DATE", "", "", ""},
     End::INVALID_DATE,
     "01001990"},
    {"a two-digit year",
     nullptr,
     "1/1/90\r\x1b",
     {FED, "1 /1 /90", "INVALID DATE", "", "", ""},
     End::INVALID_DATE,
     "010190"},
    {"747 working days from 1973-01-01",
     nullptr,
     "01/01/1973\r+747\rn\x1b",
     {FED, "01/01/1973 + 747", "INVALID OPERATION", NOT_COUNTED, "", ""},
     End::INVALID_OPERATION,
     "01011973"},
    {"501 days from 2034",
     nullptr,
     "06/01/2034\r-501\ryy\x1b",
     {FED, "06/01/2034 - 501", "INVALID OPERATION", ALL, LAND_ON, ""},
     End::INVALID_OPERATION,
     "06012034"},
    {"999 working days back from 1973-09-11 end before 1970",
     "none",
     "09/11/1973\r-999\rn\x1b",
     {NO, "09/11/1973 - 999", "INVALID OPERATION", NOT_COUNTED, "", ""},
     End::INVALID_OPERATION,
     "09111973"},
    {"999 calendar days back from 1973-09-11 stay in 1970",
     "none",
     "09/11/1973\r-999\ryy\x1b",
     {NO, "09/11/1973 - 999", "Thursday   December 17 1970", ALL, LAND_ON, ""},
     End::RESULT,
     "09111973"},

    // Esc in every field and at the sign: the Exit prompt, then Esc ends.
    {"Esc in the month", nullptr, "\x1b\x1b", {FED, "  /  /", EXIT_1, EXIT_2, "", ""}, End::EXIT_PROMPT, ""},
    {"Esc in the day", nullptr, "06/\x1b\x1b", {FED, "06/  /", EXIT_1, EXIT_2, "", ""}, End::EXIT_PROMPT, "06"},
    {"Esc in the year",
     nullptr,
     "06/01/19\x1b\x1b",
     {FED, "06/01/19", EXIT_1, EXIT_2, "", ""},
     End::EXIT_PROMPT,
     "0601"},
    {"Esc at the sign",
     nullptr,
     "06/01/1990\r\x1b\x1b",
     {FED, "06/01/1990", EXIT_1, EXIT_2, "", ""},
     End::EXIT_PROMPT,
     "06011990"},
    {"Esc in the count",
     nullptr,
     "06/01/1990\r+12\x1b\x1b",
     {FED, "06/01/1990 + 12", EXIT_1, EXIT_2, "", ""},
     End::EXIT_PROMPT,
     "06011990"},
    {"Esc in a full count field is ignored",
     "none",
     "06/01/1990\r+123\x1b\rn\x1b",
     {NO, "06/01/1990 + 123", "Wednesday  November 21 1990", NOT_COUNTED, "", ""},
     End::RESULT,
     "06011990"},
    {"a character 27 in a field is Esc",
     nullptr,
     "\x01\x1b",
     {FED, "  /  /", EXIT_1, EXIT_2, "", ""},
     End::EXIT_PROMPT,
     ""},

    // Waiting points: any key but Esc starts a new pass from empty fields.
    {"a new pass after the Exit prompt",
     "none",
     "06/\x1bx06/01/1990\r+1\rn\x1b",
     {NO, "06/01/1990 +   1", " Monday        June 4 1990", NOT_COUNTED, "", ""},
     End::RESULT,
     "0606011990"},
    {"a new pass after an invalid date",
     "none",
     "02/30/1990\rx06/01/1990\r+1\rn\x1b",
     {NO, "06/01/1990 +   1", " Monday        June 4 1990", NOT_COUNTED, "", ""},
     End::RESULT,
     "0230199006011990"},
    {"a new pass after an invalid operation",
     nullptr,
     "01/01/1973\r+747\rnx\x1b\x1b",
     {FED, "  /  /", EXIT_1, EXIT_2, "", ""},
     End::EXIT_PROMPT,
     "01011973"},
    {"a character 27 at the result starts a new pass",
     "none",
     "06/01/1990\r+1\rn\x01\x1b\x1b",
     {NO, "  /  /", EXIT_1, EXIT_2, "", ""},
     End::EXIT_PROMPT,
     "06011990"},
    {"Land On in one pass, Do Not Land in the next",
     "none",
     "06/01/1990\r+1\ryyx06/01/1990\r+1\ryny\x1b",
     {NO, "06/01/1990 +   1", " Monday        June 4 1990", ALL, NOT_ON, "Land After Day Off."},
     End::RESULT,
     "0601199006011990"},
    {"Land After in one pass, Land Before in the next",
     "none",
     "06/01/1990\r+1\rynyx06/01/1990\r+1\rynn\x1b",
     {NO, "06/01/1990 +   1", " Friday        June 1 1990", ALL, NOT_ON, "Land Before Day Off."},
     End::RESULT,
     "0601199006011990"},

    // Hot keys.  Today is 2026-03-11 for the user (2026-03-10 in UTC).
    {"Ctrl-T in the empty month fills the user's today",
     nullptr,
     "\x14+0\rn\x1b",
     {FED, "  /  /     +   0", "Wednesday     March 11 2026", NOT_COUNTED, "", ""},
     End::RESULT,
     "03112026"},
    {"Ctrl-T after both month digits keeps the month",
     nullptr,
     "12\x14\r+0\rn\x1b",
     {FED, "12/  /     +   0", " Friday    December 11 2026", NOT_COUNTED, "", ""},
     End::RESULT,
     "12112026"},
    {"Ctrl-T after one month digit",
     nullptr,
     "1\x14+0\rn\x1b",
     {FED, "1 /  /     +   0", "Wednesday     March 11 2026", NOT_COUNTED, "", ""},
     End::RESULT,
     "03112026"},
    {"Ctrl-T in the day does nothing",
     "none",
     "06/\x14"
     "01/1990\r+1\rn\x1b",
     {NO, "06/01/1990 +   1", " Monday        June 4 1990", NOT_COUNTED, "", ""},
     End::RESULT,
     "06011990"},
    {"Ctrl-L before the first result does nothing",
     "none",
     "\x0c"
     "06/01/1990\r+1\rn\x1b",
     {NO, "06/01/1990 +   1", " Monday        June 4 1990", NOT_COUNTED, "", ""},
     End::RESULT,
     "06011990"},
    {"Ctrl-L chains results",
     "none",
     "06/01/1990\r+1\rnx\x0c+1\rnx\x0c+1\rn\x1b",
     {NO, "  /  /     +   1", "Wednesday      June 6 1990", NOT_COUNTED, "", ""},
     End::RESULT,
     "060119900604199006051990"},
    {"Ctrl-L after both month digits keeps the month",
     "none",
     "06/01/1990\r+1\rnx07\x0c\r+0\rn\x1b",
     {NO, "07/  /     +   0", "Wednesday      July 4 1990", NOT_COUNTED, "", ""},
     End::RESULT,
     "0601199007041990"},
    {"Ctrl-L in the day does nothing",
     "none",
     "06/01/1990\r+1\rnx06/\x0c"
     "02/1990\r+0\rn\x1b",
     {NO, "06/02/1990 +   0", "Saturday       June 2 1990", NOT_COUNTED, "", ""},
     End::RESULT,
     "0601199006021990"},
    {"no last result after an invalid operation",
     "none",
     "09/11/1973\r-999\rnx\x0c\x1b\x1b",
     {NO, "  /  /", EXIT_1, EXIT_2, "", ""},
     End::EXIT_PROMPT,
     "09111973"},
};

TEST_P(CalculatorTest, Flows) {
    for (const Flow& f : flows) {
        SCOPED_TRACE(f.name);
        SetUp();
        const RunResult r = run(b.framed, f.arg, f.keys);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, f.out);
        EXPECT_EQ(r.err, "");
        // The run ended at the last key of the script, not on the keyboard's
        // Esc once the script is used up.
        EXPECT_EQ(scripted_keyboard::keys_read, scripted_keyboard::keys.size());
        ASSERT_FALSE(at_key.empty());
        const Snapshot& last = at_key.back();
        for (int y = 2; y <= 7; ++y) EXPECT_EQ(b.row(last, y), f.rows[y - 2]) << "row " << y;

        // Attributes: the label, the message of the end state, the normal
        // attribute everywhere else in rows 2-7.
        const EndState e = end_state(f.end);
        EXPECT_EQ(last.x, e.x);
        EXPECT_EQ(last.y, e.y);
        const int message_columns = f.end == End::RESULT ? static_cast<int>(b.row(last, 4).size()) : e.message_columns;
        const int label_columns = static_cast<int>(std::string(f.rows[0]).size());
        for (int y = 2; y <= 7; ++y)
            for (int x = 2; x <= 28; ++x) {
                int want = 0x07;
                if (y == 2 && x < 2 + label_columns) want = 14;
                if (y == 4 && x < 2 + message_columns) want = e.attr;
                if (f.end == End::EXIT_PROMPT && y == 5) want = 15;
                EXPECT_EQ(b.cell(last, x, y).attr, want) << "(" << x << ", " << y << ")";
            }
    }
}

// ---------------------------------------------------------------- one calculation, state by state

TEST_P(CalculatorTest, EachStateShowsItsPromptAndCursor) {
    run(b.framed, "none", "06/01/1990\r+1\ryn\r\x1b");
    struct State {
        std::size_t read;  // which key read, from 0
        int row4_from, row4_to;
        const char* row4;
        int x, y;
    };
    const State states[] = {
        {0, 2, 28, "Enter starting date        ", 2, 3},    // month
        {3, 2, 28, "Enter starting date        ", 5, 3},    // day
        {6, 2, 28, "Enter starting date        ", 8, 3},    // year
        {11, 2, 28, "Plus (+) or Minus (-)      ", 13, 3},  // sign
        {12, 2, 28, "Number of days to count    ", 15, 3},  // count
        {14, 2, 28, "                           ", 23, 5},  // first question
        {15, 2, 28, "                           ", 24, 6},  // second question
        {16, 2, 28, "                           ", 29, 7},  // third question: where its text ends
    };
    ASSERT_EQ(at_key.size(), 18u);
    for (const State& s : states) {
        SCOPED_TRACE(s.read);
        const Snapshot& shot = at_key[s.read];
        EXPECT_EQ(b.text(shot, 4, s.row4_from, s.row4_to), s.row4);
        EXPECT_EQ(shot.x, s.x);
        EXPECT_EQ(shot.y, s.y);
    }
    EXPECT_EQ(b.row(at_key[0], 3), "  /  /");
    EXPECT_EQ(b.row(at_key[12], 3), "06/01/1990 +");

    // The questions: the default "Y" in light red, the rest in the normal attribute.
    struct Question {
        std::size_t read;
        int y;
        const char* text;
        int y_column;
    };
    const Question questions[] = {
        {14, 5, "Count days off (Y/N)?", 18},
        {15, 6, "Land on Day Off (Y/N)?", 19},
        {16, 7, "Land After Day Off (Y/N)?", 22},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.text);
        const Snapshot& shot = at_key[q.read];
        EXPECT_EQ(b.row(shot, q.y), q.text);
        for (int x = 2; x <= 28; ++x)
            EXPECT_EQ(b.cell(shot, x, q.y).attr, x == q.y_column ? 12 : 0x07) << "column " << x;
    }
    EXPECT_EQ(b.row(at_key[15], 5), "All days are counted.");
    EXPECT_EQ(b.row(at_key[16], 6), "Do Not Land on Day Off.");
}

// ---------------------------------------------------------------- start-up, exit, the screen

TEST_P(CalculatorTest, StartUpShowsTheBannerWhileTheTableIsBuilt) {
    engine_clock = photographing_clock;
    run(b.framed, nullptr, "\x1b\x1b");
    ASSERT_EQ(at_clock.size(), 1u);  // today's year for the federal table
    const Snapshot& shot = at_clock[0];
    const char* banner[] = {"       Version 2.0         ", "  Business-Day Calculator  ",
                            " Ctrl-T today, Ctrl-L last "};
    for (int y = 2; y <= 4; ++y) {
        EXPECT_EQ(b.text(shot, y), banner[y - 2]);
        for (int x = 2; x <= 28; ++x) EXPECT_EQ(b.cell(shot, x, y).attr, 30) << "(" << x << ", " << y << ")";
    }
    EXPECT_EQ(fed_holidays.first_year, 2026);
}

TEST_P(CalculatorTest, TodaysYearIsTheUsersForTheTable) {
    clock_now = 1798747200;  // 2026-12-31 20:00 UTC: already 2027 for the user
    run(b.framed, "fed", "\x1b\x1b");
    EXPECT_EQ(fed_holidays.first_year, 2027);
    EXPECT_EQ(fed_holidays.last_year, 2030);
    EXPECT_EQ(active_holidays, &fed_holidays);
    EXPECT_EQ(holidays_in_force, 1);
}

TEST_P(CalculatorTest, FirstArgumentChoosesTheHolidayStateAndIsUpperCased) {
    struct Case {
        const char* arg;
        const char* after;
        HolidayTable* table;
        int in_force;
        int ca_first_year;  // 2026 when the California table was built
    };
    const Case cases[] = {
        {nullptr, "", &fed_holidays, 1, 0},
        {"ca", "CA", &ca_holidays, 1, 2026},
        {"NoNe", "NONE", &fed_holidays, 0, 0},
        {"other", "OTHER", &fed_holidays, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg ? c.arg : "(none)");
        SetUp();
        const RunResult r = run(b.framed, c.arg, "\x1b\x1b");
        EXPECT_EQ(r.arg, c.after);
        EXPECT_EQ(active_holidays, c.table);
        EXPECT_EQ(holidays_in_force, c.in_force);
        EXPECT_EQ(ca_holidays.first_year, c.ca_first_year);
        EXPECT_EQ(fed_holidays.first_year, c.in_force && c.table == &fed_holidays ? 2026 : 0);
    }
}

TEST_P(CalculatorTest, HotKeysLiveOnlyInTheMonthField) {
    // After a result both are switched off; Ctrl-L was registered once a
    // result existed.
    run(b.framed, "none", "06/01/1990\r+1\rnx\x1b\x1b");
    int registered = 0;
    for (const HotKeySlot& slot : hot_keys) {
        if (slot.key == KEY_CTRL_T) {
            ++registered;
            EXPECT_NE(slot.handler, nullptr);  // Esc in the month field leaves it
        }
        if (slot.key == KEY_CTRL_L) {
            ++registered;
            EXPECT_EQ(slot.handler, nullptr);  // the Exit prompt removes it
        }
    }
    EXPECT_EQ(registered, 2);
    EXPECT_EQ(last_date.year, 1990);
    EXPECT_EQ(last_date.month, 6);
    EXPECT_EQ(last_date.day, 4);
}

TEST_P(CalculatorTest, OnlyItsOwnCellsChange) {
    fill_screen();
    con_goto(40, 20);
    const Snapshot before = photograph();
    run(b.framed, nullptr, "06/01/1990\r+1\rnx02/30/1990\rx01/01/1973\r+747\rnx06/\x1b\x1b");
    // The framed build writes inside its window, except row 9 (below the
    // frame); the unframed one only columns 2-28 of rows 2-7.
    auto allowed = [&](int column, int row) {
        if (b.framed) return column >= CALC_LEFT && column <= CALC_RIGHT && row >= CALC_TOP && row < CALC_BOTTOM;
        return column >= 2 && column <= 28 && row >= 2 && row <= 7;
    };
    ASSERT_EQ(at_key.size(), scripted_keyboard::keys.size());
    for (std::size_t i = 0; i < at_key.size(); ++i)
        for (int row = 1; row <= SCREEN_ROWS; ++row)
            for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
                if (allowed(column, row)) continue;
                ASSERT_TRUE(same_cell(at_key[i].cells[row - 1][column - 1], before.cells[row - 1][column - 1]))
                    << "read " << i << ": (" << column << ", " << row << ")";
            }

    const Snapshot after = photograph();
    if (b.framed) {
        // Everything put back, and the cursor where it was, on the whole screen.
        for (int row = 1; row <= SCREEN_ROWS; ++row)
            for (int column = 1; column <= SCREEN_COLUMNS; ++column)
                ASSERT_TRUE(same_cell(after.cells[row - 1][column - 1], before.cells[row - 1][column - 1]))
                    << "(" << column << ", " << row << ")";
        EXPECT_EQ(after.x, 40);
        EXPECT_EQ(after.y, 20);
        con_goto(80, 25);  // the window is the whole screen again
        EXPECT_EQ(con_where_x(), 80);
        EXPECT_EQ(direct_video, 1);
    } else {
        // Nothing cleared after the final Esc: the Exit prompt stays, the
        // cursor after it.
        EXPECT_EQ(b.row(after, 4), "Press ESC to Exit");
        EXPECT_EQ(after.x, 29);
        EXPECT_EQ(after.y, 5);
        EXPECT_EQ(direct_video, 0);
    }
}

TEST_P(CalculatorTest, UnframedCursorStaysWhereTheLastStateLeftIt) {
    struct Case {
        const char* keys;
        int x, y;
    };
    const Case cases[] = {
        {"\x1b\x1b", 29, 5},
        {"06/01/1990\r+1\rn\x1b", 2, 3},
        {"02/30/1990\r\x1b", 25, 4},
        {"01/01/1973\r+747\rn\x1b", 26, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SetUp();
        con_goto(60, 20);
        run(b.framed, nullptr, c.keys);
        if (b.framed) {
            EXPECT_EQ(con_where_x(), 60);
            EXPECT_EQ(con_where_y(), 20);
        } else {
            EXPECT_EQ(con_where_x(), c.x);
            EXPECT_EQ(con_where_y(), c.y);
        }
    }
}

TEST_P(CalculatorTest, FramedWindowHasItsFrameAndTitle) {
    fill_screen();
    const Snapshot before = photograph();
    run(b.framed, nullptr, "\x1b\x1b");
    const Snapshot& shot = at_key[0];
    if (!b.framed) {
        // No frame, no title: row 1 and column 1 keep the user's text.
        for (int x = 1; x <= 29; ++x) EXPECT_TRUE(same_cell(shot.cells[0][x - 1], before.cells[0][x - 1]));
        for (int y = 1; y <= 8; ++y) EXPECT_TRUE(same_cell(shot.cells[y - 1][0], before.cells[y - 1][0]));
        return;
    }
    std::string top, bottom;
    for (int x = 1; x <= 29; ++x) {
        top += static_cast<char>(b.cell(shot, x, 1).ch);
        bottom += static_cast<char>(b.cell(shot, x, 8).ch);
    }
    EXPECT_EQ(top, "\xC9\xCD\xCD\xCD\xCD Tolmerancivoxel \xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(bottom, "\xC8" + std::string(27, '\xCD') + "\xBC");
    for (int y = 2; y <= 7; ++y) {
        EXPECT_EQ(b.cell(shot, 1, y).ch, 186) << "row " << y;
        EXPECT_EQ(b.cell(shot, 29, y).ch, 186) << "row " << y;
        EXPECT_EQ(b.cell(shot, 1, y).attr, 0x07);
    }
    for (int x = 1; x <= 29; ++x) {
        EXPECT_EQ(b.cell(shot, x, 1).attr, x >= 6 && x <= 22 ? 3 : 0x07) << "column " << x;
        EXPECT_TRUE(same_cell(b.cell(shot, x, 9), before.cells[CALC_BOTTOM - 1][x + CALC_LEFT - 2]))
            << "row 9 is outside the frame";
    }
}

TEST_P(CalculatorTest, ScreenSaveBufferThatCannotBeAllocated) {
    static int allocations = 0;
    allocations = 0;
    calculator_alloc = [](std::size_t) -> void* {
        ++allocations;
        return nullptr;
    };
    con_goto(40, 20);
    const RunResult r = run(b.framed, nullptr, "\x1b\x1b");
    if (!b.framed) {  // saves nothing, so needs no buffer
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(r.status, 0);
        return;
    }
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("save the screen"), std::string::npos) << r.err;
    EXPECT_TRUE(at_key.empty());
    const Snapshot after = photograph();
    const ConCell blank = con_cell(1, 1);
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column)
            ASSERT_TRUE(same_cell(after.cells[row - 1][column - 1], blank)) << "(" << column << ", " << row << ")";
    EXPECT_EQ(after.x, 40);
    EXPECT_EQ(after.y, 20);
}

INSTANTIATE_TEST_SUITE_P(Builds, CalculatorTest, testing::Values(true, false), build_name);

}  // namespace

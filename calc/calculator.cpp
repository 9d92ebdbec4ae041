// calculator.cpp - the calculator's main routine, framed and unframed.
//
// One pass reads a start date (month, day, year), a sign, a count of 0-999
// and up to three yes/no options, checks them and shows the resulting date.
// A pass ends at one of four points where a raw key is awaited (the result,
// an invalid date, an invalid operation, the Exit prompt); Esc there ends the
// run, any other key starts the next pass.
//
// Positions are (column, row) of the window, 1-based; in the unframed build
// the window is the whole screen, so they are screen positions.  Every text
// that fills a row starts at column 2 and is 27 characters long.

#include "calculator.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

#include "console.h"
#include "count.h"
#include "input.h"

namespace daycount::calc {

using namespace console;
using namespace workdays;

// ---------------------------------------------------------------- program-wide state

DateRec entry_date{};
ClockRec entry_time{};
DateRec last_date{};

void* (*calculator_alloc)(std::size_t bytes) = std::malloc;

namespace {

unsigned char* screen_save = nullptr;  // CALC_SAVE_BYTES, held while the framed routine runs

// ---------------------------------------------------------------- texts and attributes

// A text that fills a row: exactly 27 characters.
template <std::size_t N>
consteval const char* row_text(const char (&text)[N]) {
    static_assert(N == 28, "a row text is 27 characters");
    return text;
}

constexpr const char* CLEARING_LINE = row_text("                           ");

constexpr const char* TITLE = " Tolmerancivoxel ";  // on the top border, from column 6
constexpr const char* BANNER[3] = {
    row_text("       Version 2.0         "),
    row_text("  Business-Day Calculator  "),
    row_text(" Ctrl-T today, Ctrl-L last "),
};

constexpr const char* LABEL_FORMAT = "  ( %s  Holidays Used)";
constexpr const char* DATE_MASK = row_text("  /  /                     ");
constexpr const char* ENTER_DATE = row_text("Enter starting date        ");
constexpr const char* SIGN_PROMPT = "Plus (+) or Minus (-)";  // 21: the last 6 columns keep their blanks
constexpr const char* COUNT_PROMPT = "Number of days to count";
constexpr const char* CALCULATING = "-- CALCULATING --";
constexpr const char* RESULT_FORMAT = "%s %s %d %d";                   // weekday, month, day, year
constexpr const char* INVALID_DATE = "INVALID DATE           ";        // columns 2-24
constexpr const char* INVALID_OPERATION = "INVALID OPERATION       ";  // columns 2-25
constexpr const char* EXIT_PROMPT[2] = {
    row_text("Press ESC to Exit          "),
    row_text("Any other key to start over"),
};

constexpr const char* ALL_DAYS_COUNTED = row_text("All days are counted.      ");
constexpr const char* DAYS_OFF_NOT_COUNTED = row_text("Days off are not counted.  ");
constexpr const char* MAY_LAND_ON_DAY_OFF = row_text("O.K. to Land on Day Off.   ");
constexpr const char* NOT_ON_DAY_OFF = row_text("Do Not Land on Day Off.    ");
constexpr const char* LAND_AFTER = row_text("Land After Day Off.        ");
constexpr const char* LAND_BEFORE = row_text("Land Before Day Off.       ");

constexpr int ATTR_TITLE = 3;            // cyan on black
constexpr int ATTR_BANNER = 30;          // yellow on blue
constexpr int ATTR_LABEL = 14;           // yellow on black
constexpr int ATTR_DEFAULT_ANSWER = 12;  // light red on black
constexpr int ATTR_REFUSAL = 132;        // blinking red on black
constexpr int ATTR_CALCULATING = 142;    // blinking yellow on black
constexpr int ATTR_RESULT = 112;         // black on light grey
constexpr int ATTR_EXIT_PROMPT = 15;     // bright white on black

constexpr int TEXT_COLUMN = 2;
constexpr int TITLE_COLUMN = 6;  // on the top border (row 1) of the framed window
constexpr int BANNER_ROW = 2;    // the banner's three rows from here; later the calendar label
constexpr int LABEL_ROW = 2;
constexpr int DATE_ROW = 3;      // the date, sign and count fields
constexpr int MONTH_COLUMN = 2;  // [2:3]
constexpr int DAY_COLUMN = 5;    // [5:6]
constexpr int YEAR_COLUMN = 8;   // [8:11]
constexpr int SIGN_COLUMN = 13;
constexpr int COUNT_COLUMN = 15;              // [15:17]
constexpr int MESSAGE_ROW = 4;                // prompts, messages and the result
constexpr int EXIT_PROMPT_ROW = MESSAGE_ROW;  // and the row under it

// The three questions, a row each, and where the cursor waits for the
// answer to the first two (the third waits where its text ends).
constexpr int DAYS_OFF_ROW = 5;
constexpr int LAND_ON_ROW = 6;
constexpr int LAND_AFTER_ROW = 7;
constexpr int DAYS_OFF_WAIT_COLUMN = 23;
constexpr int LAND_ON_WAIT_COLUMN = 24;

constexpr int CHAR_ESC = 27;  // Esc's character, as get_key returns it

// ---------------------------------------------------------------- writing

void write_row(int row, const char* text) {
    con_goto(TEXT_COLUMN, row);
    con_print("%s", text);
}

// A text in an attribute of its own, then back to the normal attribute.
void write_row_in(int attr, int row, const char* text) {
    con_set_attr(attr);
    write_row(row, text);
    con_normal_attr();
}

// ---------------------------------------------------------------- start-up

// The holiday calendar of the run, as its label shows it.
struct HolidayChoice {
    const char* label;  // "FED", "CA" or "NO"
    CalendarId id;
};

// The calendar named by the first argument, which is upper-cased in place;
// no argument and anything unknown mean the federal one.
HolidayChoice choose_calendar(int argc, char** argv) {
    constexpr HolidayChoice federal{"FED", CalendarId::FEDERAL};
    constexpr HolidayChoice california{"CA", CalendarId::CALIFORNIA};
    constexpr HolidayChoice none{"NO", CalendarId::NONE};
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) return federal;
    for (char* c = argv[1]; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    if (std::strcmp(argv[1], "FED") == 0) return federal;
    if (std::strcmp(argv[1], "CA") == 0) return california;
    if (std::strcmp(argv[1], "NONE") == 0) return none;
    return federal;
}

// Put the chosen calendar in force, its table built for the four years from
// today's year.
void use_calendar(const HolidayChoice& calendar) {
    if (calendar.id != CalendarId::NONE) get_today(entry_date);
    put_calendar_in_force(calendar.id, entry_date.year);
}

void write_banner() {
    con_set_attr(ATTR_BANNER);
    for (int i = 0; i < 3; ++i) write_row(BANNER_ROW + i, BANNER[i]);
    con_normal_attr();
    con_flush();  // shown while the holiday table is built
}

// ---------------------------------------------------------------- one pass

// Rows 2-7 as every pass starts, and the month field's hot keys.
void start_pass(const char* label) {
    write_row(LABEL_ROW, CLEARING_LINE);
    con_set_attr(ATTR_LABEL);
    con_goto(TEXT_COLUMN, LABEL_ROW);
    con_print(LABEL_FORMAT, label);
    con_normal_attr();
    write_row(DATE_ROW, DATE_MASK);
    write_row(MESSAGE_ROW, ENTER_DATE);
    for (int row = DAYS_OFF_ROW; row <= LAND_AFTER_ROW; ++row) write_row(row, CLEARING_LINE);
    if (last_date.year > 0) set_hot_key(KEY_CTRL_L, hot_last);
    set_hot_key(KEY_CTRL_T, hot_today);
}

// Read the day or the year into `field` while it is 0 (a hot key in the
// month field has filled it otherwise).  False on Esc.
template <typename Field>
bool read_field(Field& field, std::int16_t width) {
    while (field == 0) {
        std::int16_t value = get_number(width);
        if (value == INPUT_ESC) return false;
        if (value == INPUT_HOT_KEY) {
            clear_date();
            continue;
        }
        field = static_cast<Field>(value);
        break;
    }
    return true;
}

// The date, field by field, each echoed as "%02d" on standard output at
// its place.  False on Esc in a field.
bool read_date() {
    con_goto(MONTH_COLUMN, DATE_ROW);
    std::int16_t month = get_number(2);
    if (month == INPUT_ESC) return false;
    if (month >= 0) entry_date.month = static_cast<std::int8_t>(month);  // else a hot key set it
    con_goto(MONTH_COLUMN, DATE_ROW);
    con_stdout_print("%02d", entry_date.month);
    set_hot_key(KEY_CTRL_L, nullptr);
    set_hot_key(KEY_CTRL_T, nullptr);

    con_goto(DAY_COLUMN, DATE_ROW);
    if (!read_field(entry_date.day, 2)) return false;
    con_goto(DAY_COLUMN, DATE_ROW);
    con_stdout_print("%02d", entry_date.day);

    con_goto(YEAR_COLUMN, DATE_ROW);
    if (!read_field(entry_date.year, 4)) return false;
    con_goto(YEAR_COLUMN, DATE_ROW);
    con_stdout_print("%02d", entry_date.year);
    return true;
}

// The sign (into CF_PLUS) and the count.  False on Esc, or when the count
// field ends by a hot key.
bool read_sign_and_count(CountFlags& flags, std::int16_t& count) {
    write_row(MESSAGE_ROW, SIGN_PROMPT);
    con_goto(SIGN_COLUMN, DATE_ROW);
    std::int16_t sign;
    do {
        sign = get_key();
        if (sign == CHAR_ESC) return false;
    } while (sign != '+' && sign != '-');
    con_put_char(sign);
    if (sign == '+')
        flags |= CF_PLUS;
    else
        flags &= ~CF_PLUS;

    write_row(MESSAGE_ROW, COUNT_PROMPT);
    con_goto(COUNT_COLUMN, DATE_ROW);
    count = get_number(3);
    if (count == INPUT_ESC || count == INPUT_HOT_KEY) return false;
    con_goto(COUNT_COLUMN, DATE_ROW);
    con_print("%3d", count);
    write_row(MESSAGE_ROW, CLEARING_LINE);
    return true;
}

// One question: its text with the default "Y" in its own attribute, the
// cursor at `wait_column` (0: where the text ends), then the answer.
std::int16_t ask(int row, const char* before, const char* after, int wait_column) {
    con_goto(TEXT_COLUMN, row);
    con_print("%s", before);
    con_set_attr(ATTR_DEFAULT_ANSWER);
    con_put_char('Y');
    con_normal_attr();
    con_print("%s", after);
    if (wait_column) con_goto(wait_column, row);
    return get_yes_no('Y');
}

// The three questions; each answer writes only its own bit, and only the
// bits that count_days will read on this pass.
void ask_questions(CountFlags& flags) {
    std::int16_t answer = ask(DAYS_OFF_ROW, "Count days off (", "/N)?      ", DAYS_OFF_WAIT_COLUMN);
    if (answer == INPUT_ESC) {  // every day counts and may be the result
        flags |= CF_COUNT_DAYS_OFF | CF_LAND_ON_DAY_OFF;
        write_row(DAYS_OFF_ROW, ALL_DAYS_COUNTED);
        write_row(LAND_ON_ROW, MAY_LAND_ON_DAY_OFF);
        return;
    }
    if (answer == 0) {
        flags &= ~CF_COUNT_DAYS_OFF;
        write_row(DAYS_OFF_ROW, DAYS_OFF_NOT_COUNTED);
        return;
    }
    flags |= CF_COUNT_DAYS_OFF;
    write_row(DAYS_OFF_ROW, ALL_DAYS_COUNTED);

    answer = ask(LAND_ON_ROW, "Land on Day Off (", "/N)?     ", LAND_ON_WAIT_COLUMN);
    if (answer != 0) {  // Y or Esc
        flags |= CF_LAND_ON_DAY_OFF;
        write_row(LAND_ON_ROW, MAY_LAND_ON_DAY_OFF);
        return;
    }
    flags &= ~CF_LAND_ON_DAY_OFF;
    write_row(LAND_ON_ROW, NOT_ON_DAY_OFF);

    answer = ask(LAND_AFTER_ROW, "Land After Day Off (", "/N)?  ", 0);  // waits at (29, 7)
    if (answer != 0) {
        flags |= CF_LAND_AFTER;
        write_row(LAND_AFTER_ROW, LAND_AFTER);
    } else {
        flags &= ~CF_LAND_AFTER;
        write_row(LAND_AFTER_ROW, LAND_BEFORE);
    }
}

// The waiting points: a raw key, not through the hot-key table.

KeyCode refuse(const char* message) {  // cursor after the message: (25, 4) or (26, 4)
    write_row_in(ATTR_REFUSAL, MESSAGE_ROW, message);
    clear_date();
    return kbd_read();
}

KeyCode exit_prompt() {  // cursor after the second line: (29, 5)
    set_hot_key(KEY_CTRL_L, nullptr);
    con_set_attr(ATTR_EXIT_PROMPT);
    write_row(EXIT_PROMPT_ROW, EXIT_PROMPT[0]);
    write_row(EXIT_PROMPT_ROW + 1, EXIT_PROMPT[1]);
    con_normal_attr();
    clear_date();
    return kbd_read();
}

// One calculation; returns the key read at the point where it ended.
KeyCode run_pass(const char* label, CountFlags& flags) {
    start_pass(label);
    if (!read_date()) return exit_prompt();
    if (!valid_date(entry_date.month, entry_date.day, entry_date.year)) return refuse(INVALID_DATE);
    CalTime start = date_to_caltime(entry_date, entry_time);

    std::int16_t count = 0;
    if (!read_sign_and_count(flags, count)) return exit_prompt();
    ask_questions(flags);
    if (!operation_in_range(start, count, entry_date.year)) return refuse(INVALID_OPERATION);

    write_row_in(ATTR_CALCULATING, MESSAGE_ROW, CALCULATING);
    con_flush();  // shown while the count runs
    CalTime result = count_days(start, count, flags);
    // A backward working-day count from 1973 can pass 1970-01-01: no date
    // of this calculator, refused like a count out of range.
    if (result < 0) return refuse(INVALID_OPERATION);

    const DayParts& parts = caltime_parts(result);
    const DateRec shown{static_cast<std::int16_t>(parts.year + 1900), static_cast<std::int8_t>(parts.day),
                        static_cast<std::int8_t>(parts.month + 1)};
    write_row(MESSAGE_ROW, CLEARING_LINE);
    con_set_attr(ATTR_RESULT);
    con_goto(TEXT_COLUMN, MESSAGE_ROW);
    con_print(RESULT_FORMAT, day_names[parts.weekday], month_names[parts.month], parts.day, shown.year);
    con_normal_attr();
    con_goto(MONTH_COLUMN, DATE_ROW);
    KeyCode key = kbd_read();
    last_date = shown;
    clear_date();
    return key;
}

}  // namespace

// ---------------------------------------------------------------- operations

void clear_date() { entry_date = DateRec{0, 0, 0}; }

void clear_time() { entry_time = ClockRec{0, 0, 0, 0}; }

std::int16_t hot_today() {
    get_today(entry_date);
    return INPUT_HOT_KEY;
}

std::int16_t hot_last() {
    entry_date = last_date;
    return INPUT_HOT_KEY;
}

bool calculator_reserve_screen() {
    if (!screen_save) screen_save = static_cast<unsigned char*>(calculator_alloc(CALC_SAVE_BYTES));
    return screen_save != nullptr;
}

int run_calculator(int argc, char** argv, bool framed) {
    enter_gmt_zone();
    int start_x = 0;
    int start_y = 0;
    if (framed) {
        start_x = con_where_x();  // the window is still the whole screen
        start_y = con_where_y();
        if (!calculator_reserve_screen()) {
            std::fprintf(stderr, "daycount: cannot allocate the %zu bytes to save the screen under its window\n",
                         CALC_SAVE_BYTES);
            return CALC_FAILED;
        }
        con_save_rect(CALC_LEFT, CALC_TOP, CALC_RIGHT, CALC_BOTTOM, screen_save);
        con_window(CALC_LEFT, CALC_TOP, CALC_RIGHT, CALC_BOTTOM);
        draw_frame(CALC_LEFT, CALC_TOP, CALC_RIGHT, CALC_BOTTOM);
        con_goto(TITLE_COLUMN, 1);
        con_set_attr(ATTR_TITLE);
        con_print("%s", TITLE);  // the banner's attribute follows directly
    } else {
        direct_video = 0;  // every character through the video BIOS
    }
    write_banner();
    const HolidayChoice calendar = choose_calendar(argc, argv);
    use_calendar(calendar);
    clear_date();
    clear_time();

    CountFlags flags = 0;  // never cleared: each pass writes the bits it reads
    while (run_pass(calendar.label, flags) != KEY_ESC) {}

    if (framed) {
        con_normal_attr();
        con_clear();
        con_restore_rect(CALC_LEFT, CALC_TOP, CALC_RIGHT, CALC_BOTTOM, screen_save);
        con_window(1, 1, SCREEN_COLUMNS, SCREEN_ROWS);  // so the cursor goes back to a screen position
        con_goto(start_x, start_y);
        std::free(screen_save);
        screen_save = nullptr;
    }
    return CALC_OK;
}

namespace {

// calculator_main without its guard: the checks, the terminal, the run.
int calculator_program(int argc, char** argv, bool framed, const char* program) {
    if (!con_has_terminal()) {
        std::fprintf(stderr, "%s: needs a terminal for its screen and keyboard\n", program);
        return CALC_CANNOT_START;
    }
    if (!con_terminal_can_draw()) {
        const char* term = std::getenv("TERM");
        std::fprintf(stderr,
                     "%s: the terminal type (TERM=%s) cannot place the cursor; set TERM to the terminal's type\n",
                     program, term ? term : "");
        return CALC_CANNOT_START;
    }
    const int need_columns = framed ? CALC_FRAMED_COLUMNS : CALC_PLAIN_COLUMNS;
    const int need_rows = framed ? CALC_FRAMED_ROWS : CALC_PLAIN_ROWS;
    int columns = 0;
    int rows = 0;
    if (!con_terminal_size(columns, rows) || columns < need_columns || rows < need_rows) {
        std::fprintf(stderr, "%s: the terminal is %dx%d; it needs at least %d columns and %d rows\n", program, columns,
                     rows, need_columns, need_rows);
        return CALC_CANNOT_START;
    }
    if (framed && !calculator_reserve_screen()) {
        std::fprintf(stderr, "%s: cannot allocate the %zu bytes to save the screen under its window\n", program,
                     CALC_SAVE_BYTES);
        return CALC_FAILED;
    }
    remember_user_zone();  // the user's zone is read now, never while the terminal is raw
    if (!con_open(framed ? ConMode::ALTERNATE : ConMode::IN_PLACE)) {
        std::fprintf(stderr, "%s: cannot take the terminal\n", program);
        return CALC_CANNOT_START;
    }
    const int status = run_calculator(argc, argv, framed);
    con_close();
    return status;
}

// The program's name for the memory message, set before anything can run short.
const char* program_name = "daycount";

// Memory ran out.  Short of memory the C++ run-time may have no room left
// even to throw std::bad_alloc (it ends the program with SIGABRT instead),
// so the program ends here, before a throw: the terminal back, a message,
// CALC_FAILED.  Allocates nothing.
[[noreturn]] void out_of_memory() {
    con_abandon();
    char message[64];
    const int length = std::snprintf(message, sizeof message, "%s: out of memory\n", program_name);
    if (length > 0) {
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, message, static_cast<std::size_t>(length));
    }
    _exit(CALC_FAILED);
}

}  // namespace

int calculator_main(int argc, char** argv, bool framed) {
    const char* program = framed ? "daycount" : "daycount_plain";
    program_name = program;
    std::set_new_handler(out_of_memory);
    // Nothing may escape main: the terminal is given back and the program
    // says why it ends.
    try {
        return calculator_program(argc, argv, framed, program);
    } catch (const std::bad_alloc&) {
        con_abandon();
        std::fprintf(stderr, "%s: out of memory\n", program);
        return CALC_FAILED;
    } catch (...) {
        con_abandon();
        std::fprintf(stderr, "%s: internal error\n", program);
        return CALC_FAILED;
    }
}

void calculator_reset() {
    clear_date();
    clear_time();
    last_date = DateRec{0, 0, 0};
    std::free(screen_save);
    screen_save = nullptr;
    calculator_alloc = std::malloc;
}

}  // namespace daycount::calc

// calculator.h - the business-day calculator's main routine, shared by the
// framed build (daycount: a window with a frame at screen columns 10-38,
// rows 7-15, the screen under it saved and put back) and the unframed build
// (daycount_plain: the same texts at the top-left of the screen, through the
// video BIOS, nothing saved).
//
// Program-wide state owned here (all of it zero at start, see
// calculator_reset): entry_date, entry_time, last_date and the screen-save
// buffer.  The routine also sets the engine's holiday state and the input
// layer's hot keys.
#pragma once

#include <cstddef>
#include <cstdint>

#include "holidays.h"

namespace daycount::calc {

using namespace engine;

// The framed window, absolute screen corners, inclusive: 29 x 9 cells.
constexpr int CALC_LEFT = 10;
constexpr int CALC_TOP = 7;
constexpr int CALC_RIGHT = CALC_LEFT + 28;  // 38
constexpr int CALC_BOTTOM = CALC_TOP + 8;   // 15

// Bytes of the screen-save buffer: a character and an attribute per cell.
constexpr std::size_t CALC_SAVE_BYTES = 2 * (CALC_RIGHT - CALC_LEFT + 1) * (CALC_BOTTOM - CALC_TOP + 1);  // 522

// The smallest terminal each build can run in: the framed window ends at
// screen (38, 15); the unframed texts end at column 28 of row 7 and the
// cursor can stand at column 29.
constexpr int CALC_FRAMED_COLUMNS = CALC_RIGHT;
constexpr int CALC_FRAMED_ROWS = CALC_BOTTOM;
constexpr int CALC_PLAIN_COLUMNS = 29;
constexpr int CALC_PLAIN_ROWS = 7;

// Exit statuses of the programs.
constexpr int CALC_OK = 0;            // ended by the user with Esc
constexpr int CALC_FAILED = 1;        // the terminal went away, or memory ran out (with a message)
                                      // or, never meant to happen, an exception (with a message)
constexpr int CALC_CANNOT_START = 2;  // no terminal, too small, or one that cannot draw (with a message)

// The date being entered: cleared before every pass, filled field by field
// or all at once by a hot key.  At start-up it briefly holds today's date.
extern DateRec entry_date;
// Midnight, set once at start-up; with entry_date it gives the start CalTime.
extern ClockRec entry_time;
// The date of the last result shown (month 1-12); year 0 until the first.
extern DateRec last_date;

void clear_date();  // entry_date = year 0, day 0, month 0
void clear_time();  // entry_time = 00:00:00.00

// The hot-key handlers of the month field: Ctrl-T fills entry_date with
// today's date, Ctrl-L with last_date.  Both answer -1 (INPUT_HOT_KEY).
std::int16_t hot_today();
std::int16_t hot_last();

// The allocator of the screen-save buffer: std::malloc unless a test points
// it elsewhere; calculator_reset puts it back.
extern void* (*calculator_alloc)(std::size_t bytes);

// Allocate the screen-save buffer now if it is not held yet; false when the
// allocation fails.  The framed program calls it before it takes the
// terminal, so that a failure leaves the terminal untouched.
bool calculator_reserve_screen();

// The calculator: start-up, then one calculation per pass until Esc at a
// point where a key is awaited.  argv[1], when present, chooses the holiday
// calendar (FED, CA or NONE in any case; anything else means FED) and is
// upper-cased in place.  Returns CALC_OK after the final Esc; CALC_FAILED,
// with a message on standard error and nothing written to the screen, when
// the framed build cannot allocate its screen-save buffer.
int run_calculator(int argc, char** argv, bool framed);

// The whole program: refuses, with a message on standard error and
// CALC_CANNOT_START and the terminal untouched, when there is no terminal or it is smaller
// than CALC_*_COLUMNS x CALC_*_ROWS; otherwise takes the terminal (the
// alternate screen for the framed build, the screen in place for the
// unframed one), runs the calculator and gives the terminal back.  No
// exception leaves it: on one (memory running out) the terminal is given
// back, a message goes to standard error and the status is CALC_FAILED.
int calculator_main(int argc, char** argv, bool framed);

// Zero the calculator's program-wide state, as at program start, and free
// the screen-save buffer.
void calculator_reset();

}  // namespace daycount::calc

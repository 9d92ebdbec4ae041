// lister.h - the holiday lister behind hlist.
//
// Reads a year from the command line, builds one federal and one California
// table for the four years from it, and writes the first year's holidays of
// both calendars side by side, then the time the two builds took.  Every
// line ends in CR LF, written as such, whatever the stream.
//
// Program-wide state owned here: the lister's two tables, lister_federal and
// lister_california (zero at start, see lister_reset).
//
// Exit statuses: LISTER_OK after a report, LISTER_BUILD_FAILED after a
// FAILURE message, LISTER_BAD_ARGUMENT after "No year was entered" or
// "Invalid Year", LISTER_WRITE_FAILED when the report could not be written
// (a message on standard error names the failure).
#pragma once

#include <cstdint>
#include <cstdio>

#include "holidays.h"

namespace daycount::lister {

using namespace engine;

constexpr int LISTER_OK = 0;
constexpr int LISTER_BUILD_FAILED = 1;
constexpr int LISTER_BAD_ARGUMENT = 2;
constexpr int LISTER_WRITE_FAILED = 3;

constexpr int LISTER_FIRST_YEAR = 1970;
constexpr int LISTER_LAST_YEAR = 2034;

// The four messages, each written without a line end.
constexpr char MSG_NO_YEAR[] = "No year was entered";
constexpr char MSG_INVALID_YEAR[] = "Invalid Year";
constexpr char MSG_FEDERAL_FAILED[] = "FAILURE IN FEDERAL HOLIDAYS";
constexpr char MSG_CALIFORNIA_FAILED[] = "FAILURE IN CALIFORNIA HOLIDAYS";

// The report, by columns counted from 1:
//   heading  year right-aligned in 1-22, "FEDERAL HOLIDAYS" ending in 47,
//            "CALIFORNIA HOLIDAYS" ending in 70
//   row      name right-aligned in 1-22; federal weekday 24-33, month
//            35-44, day 46-47; blank 48-49; California weekday 50-59,
//            month 61-70, day 72-73
// The 9-character weekday and month texts stand in 10-column fields, so each
// is preceded by one blank.  "\n" is written as CR LF.
constexpr char HEADING_FORMAT[] = "\n%22d %24s %22s\n\n";                    // year, the two titles
constexpr char ROW_FEDERAL_FORMAT[] = "%22s %10s %10s %2d";                  // name, weekday, month, day
constexpr char ROW_CALIFORNIA_FORMAT[] = "  %10s %10s %2d\n";                // weekday, month, day
constexpr char ROW_CALIFORNIA_ONLY_FORMAT[] = "%22s %24s  %10s %10s %2d\n";  // name, gap, date
constexpr char CALIFORNIA_ONLY_GAP[] = "   ";                          // with the format's own blanks, 24 blanks in all
constexpr char ELAPSED_FORMAT[] = "\n Operation required %f seconds";  // no line end follows
constexpr char FEDERAL_TITLE[] = "FEDERAL HOLIDAYS";
constexpr char CALIFORNIA_TITLE[] = "CALIFORNIA HOLIDAYS";

// The lister's own tables.
extern HolidayTable lister_federal;
extern HolidayTable lister_california;

// Zero both tables, as at program start.
void lister_reset();

// The year in `text` read as a decimal number: leading white space skipped,
// one optional sign, then the digits up to the first other character; no
// digits read as 0.  Magnitudes beyond YEAR_READ_LIMIT read as that limit
// (with the sign), so a long digit string can never wrap into a valid year.
constexpr long YEAR_READ_LIMIT = 99999;
long read_year(const char* text);

// Write `text` to out with every "\n" as CR LF.
void write_text(std::FILE* out, const char* text);

// Write the report for `year` from the first year's slots of the two built
// tables, `seconds` being the time the builds took.  One row per California
// holiday, in its slot order: a holiday that is federal too (its rule says
// so) beside the next federal slot, a California-only one (Lincoln Day) on
// its own.
void write_report(std::FILE* out, int year, const HolidayTable& federal, const HolidayTable& california,
                  double seconds);

// What run_lister calls outside itself; tests replace them.
struct ListerServices {
    std::int16_t (*build_federal)(std::int16_t year, HolidayTable& table);
    std::int16_t (*build_california)(std::int16_t year, HolidayTable& table);
    void (*clear_screen)();  // blank the screen, cursor to the top-left; only before a report
};

// The whole run of hlist over its arguments, writing to out; returns the
// exit status.  Switches the process to GMT first.
int run_lister(int argc, const char* const* argv, std::FILE* out, const ListerServices& services);

}  // namespace daycount::lister

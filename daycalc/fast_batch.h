// fast_batch.h - the fast path of batches and CSV runs: lines and rows of
// the common shape read at fixed places and answered from a dense stretch
// of the day count, the answers written straight into a block of output.
//
// The common shape: a batch line of YYYY-MM-DD dates and a count of at
// most nine digits, the fields separated by one space, tab or comma, ended
// by its line end; a CSV row without quotes of at most FAST_ROW_MOST bytes
// whose date fields are YYYY-MM-DD and whose count is a plain number, with
// no blanks.  The stretch: the days around the dates of the input's first
// lines, at most DENSE_MOST_DAYS of them (workdays.h), so that a count is a
// table read or two.  A line or row of the common shape whose answer the
// stretch gives is answered here, with exactly the bytes that answer_line
// and a CSV run's general path write for it; every other line (another
// shape, a fault, a date or result outside the stretch, a holiday's name)
// is left to them.
//
// State: a FastBatch per run, owned by its driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "batch.h"
#include "queries.h"
#include "workdays.h"

// The bytes that must be readable from a line's or row's start for the
// fast path to look at it (it reads no further); nearer the end of the
// text, lines go the general way.
constexpr std::size_t FAST_LOOKAHEAD = 80;

// The longest CSV row, line end included, that the fast path reads.
constexpr std::size_t FAST_ROW_MOST = 64;

// The most bytes the fast path writes for one line (and for a row, besides
// the row's own bytes): an answer and a line end, and the bytes it copies
// past them in copies of a fixed size, which the next answer overwrites.
constexpr std::size_t FAST_ANSWER_MOST = 32;

// Lines of the input's start that choose the stretch.
constexpr int FAST_SAMPLE_LINES = 4096;

struct FastBatch {
    Question question = Question::ADD;
    bool calendar_days = false;
    Land land = Land::ANY;
    std::optional<std::int64_t> count;  // add - N, add --csv --count N: the N of every line
    Days first_day = 0, last_day = 0;   // the calendar's
    WorkdayIndex* index = nullptr;
    // CSV: the delimiter and the operands' fields.
    char delimiter = ',';
    CsvFields fields;
    // The stretch: its days, and the dense count over them (days 0: none).
    bool stretch_chosen = false;
    Days stretch_first = 0;
    std::uint32_t stretch_days = 0;
    std::vector<std::uint16_t> before, nth;
    DenseView dense;
    // For reading the dates of the stretch's years: sixteen slots a year,
    // slot 16 * (year - first_year) + month for months 1 to 12, each with
    // where its first day lies (days from the stretch's first) and its
    // length (0 for the slots of no month).
    int first_year = 0;
    std::vector<std::int32_t> slot_start;
    std::vector<std::uint8_t> slot_length;
    // For writing the stretch's days: the "YYYY-MM-" of each of its months,
    // and for each day its month (the high 16 bits) and its day of the
    // month as two characters (the low 16).
    std::vector<std::uint64_t> month_text;
    std::vector<std::uint32_t> day_text;
    // check: the DayKind of each day of the stretch.
    std::vector<std::uint8_t> day_kind;
};

// The fast path of query q; `count` for add - N and --count N, already
// known to be a count.
FastBatch fast_batch(const Query& q, std::optional<std::string_view> count);

// Chooses the stretch once, from the dates of up to FAST_SAMPLE_LINES lines
// (rows, for `csv`) at the start of `text`, and builds it: the days around
// the most of those dates that DENSE_MOST_DAYS can hold, as many days as
// the calendar and DENSE_MOST_DAYS allow.  No stretch when no line has the
// common shape or when no such span holds more than half of the dates; no
// dense count over it for calendar days landing anywhere, which need none.
void fast_choose_stretch(FastBatch& fast, std::string_view text, bool csv);

// Answers the batch lines from p on, up to the first that the fast path
// leaves alone, and while FAST_LOOKAHEAD bytes are left before `end` (the
// text's end, or further when the bytes after it can be read and hold no
// line end) and FAST_ANSWER_MOST bytes of room before `room_end`: each
// line's answer and a LF at o.  The lines answered; p and o past them.
std::size_t fast_lines(FastBatch& fast, const char*& p, const char* end, char*& o, const char* room_end);

// The same for CSV rows: each row's bytes, the delimiter, the answer and
// the row's line end at o, while FAST_ROW_MOST + FAST_ANSWER_MOST bytes of
// room are left.
std::size_t fast_rows(FastBatch& fast, const char*& p, const char* end, char*& o, const char* room_end);

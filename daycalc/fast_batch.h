// fast_batch.h - the fast path of batches and CSV runs: lines and rows of
// the common shape read at fixed places and answered from a dense stretch
// of the day count, the answers written straight into a block of output.
//
// The common shape: a batch line of YYYY-MM-DD dates and a count of at
// most nine digits, the fields separated by one space, tab or comma, ended
// by its line end; a CSV row without quotes of at most FAST_ROW_MOST bytes
// whose date fields are YYYY-MM-DD and whose count is a plain number, with
// no blanks.  The stretch: the days around the dates of the input's first
// lines, at most DENSE_MOST_DAYS of them, so that a count is a table read
// or two; outside it, the whole index once it is built (by the first line
// that needs it, or at once for an input without a stretch).  Both are the
// library's count, through its door daycount_internal.h: the dense tables
// (internal::dense_build, read as workdays/stretch.h reads them) and the
// whole index (internal::indexed_add and the others, inline).  A
// line or row of the common shape whose answer these give is answered here,
// with exactly the bytes that answer_line and a CSV run's general path
// write for it; every other line (another shape, a fault, a result outside
// the calendar, a holiday's name) is left to them.
//
// State: a FastBatch per run, owned by its driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "batch.h"
#include "queries.h"

namespace daycount::daycalc {

using internal::DayKind;
using internal::DenseView;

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

struct MarketBatch;  // market_batch.h

struct FastBatch {
    Question question = Question::ADD;
    bool inclusive = false;  // between --inclusive: DATE1 counts too
    bool calendar_days = false;
    Land land = Land::ANY;
    std::optional<std::int64_t> count;  // add - N, add --csv --count N: the N of every line
    Days first_day = 0, last_day = 0;   // the calendar's
    const Calendar* calendar = nullptr;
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
    // length (0 for the slots 0, 13, 14 and 15 of no month).
    int first_year = 0;
    std::vector<std::int32_t> slot_start;
    std::vector<std::uint8_t> slot_length;
    // For writing the stretch's days: the "YYYY-MM-" of each of its months,
    // and for each day its month (the high 16 bits) and its day of the
    // month as two characters (the low 16).
    std::vector<std::uint64_t> month_text;
    std::vector<std::uint32_t> day_text;
    // check: the DayKind of each day of the stretch, and the kinds below
    // which the fast path writes the answer: WEEKEND (a working day only)
    // when a weekend day has a name of its own (a joint calendar's "weekend
    // (uk)"), else HOLIDAY; a holiday's names are the general way's.
    std::vector<std::uint8_t> day_kind;
    std::uint8_t kinds_written = static_cast<std::uint8_t>(DayKind::HOLIDAY);
    // adjust, and add with conventions or periods: their loops (market_batch.h).
    std::shared_ptr<const MarketBatch> market;
};

// The fast path of query q; `count` for add - N and --count N, already
// known to be a count.
FastBatch fast_batch(const Query& q, std::optional<std::string_view> count);

// Chooses the stretch once, from the dates of up to FAST_SAMPLE_LINES lines
// (rows, for `csv`) at the start of `text`, and builds it: the days around
// the most of those dates that DENSE_MOST_DAYS can hold, as many days as
// the calendar and DENSE_MOST_DAYS allow.  No stretch when no line has the
// common shape or when no such span holds more than half of the dates: the
// whole index is built then, and counts for the fast path.  No dense count
// for calendar days landing anywhere, which need none.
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

// ---------------------------------------------------------------- the parts, inline: the hot path

// The pieces the loops of fast_batch.cpp are made of, here for the
// benchmark of the stages (bench/bench_batch.cpp).
namespace fast_detail {

// The operands of a line or row of the common shape.
struct Values {
    Days a = 0, b = 0;   // DATE or DATE1, DATE2
    std::int64_t n = 0;  // N
};

// What a run answers, as its loop is made for it.
enum class Mode : std::uint8_t {
    WORKING_DAYS,   // add
    CALENDAR_DAYS,  // add --calendar-days, landing anywhere
    LANDING,        // add --calendar-days --land after or before
    BETWEEN,
    CHECK,
};

// What the loops read of a FastBatch, copied into a local record: the
// answers written through char pointers could be its bytes for all the
// compiler knows, but never a local's.
struct View {
    Question question;
    bool inclusive;
    bool calendar_days;
    Land land;
    bool fixed_count;
    std::int64_t count;
    Days first_day, last_day;
    internal::IndexedCount whole;  // null until the whole index is built
    char delimiter;
    CsvFields fields;
    Days stretch_first;
    std::uint32_t stretch_days;
    DenseView dense;
    std::uint32_t slot_base;  // 16 * first_year
    const std::int32_t* slot_start;
    const std::uint8_t* slot_length;
    std::uint32_t slots;
    const std::uint64_t* month_text;
    const std::uint32_t* day_text;
    const std::uint8_t* day_kind;
    std::uint8_t kinds_written;
};

// The record of `f`, for one call of a loop.
inline View view_of(const FastBatch& f) {
    return {f.question,
            f.inclusive,
            f.calendar_days,
            f.land,
            f.count.has_value(),
            f.count.value_or(0),
            f.first_day,
            f.last_day,
            internal::indexed_count(*f.calendar),
            f.delimiter,
            f.fields,
            f.stretch_first,
            f.stretch_days,
            f.dense,
            static_cast<std::uint32_t>(16 * f.first_year),
            f.slot_start.data(),
            f.slot_length.data(),
            static_cast<std::uint32_t>(f.slot_length.size()),
            f.month_text.data(),
            f.day_text.data(),
            f.day_kind.data(),
            f.kinds_written};
}

// Whether c separates two fields of a batch line in the common shape.
inline bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Reads [+|-] and one to nine digits from p, up to a byte that is no digit
// (which it does not read past, though it looks at the eight bytes after
// the sign); false for anything else.
[[gnu::always_inline]] inline bool plain_count(const char*& p, std::int64_t& n) {
    const char* q = p;
    const bool negative = *q == '-';
    q += *q == '-' || *q == '+';
    std::uint64_t w;
    std::memcpy(&w, q, 8);
    std::uint64_t x = w ^ 0x3030303030303030ULL;  // digits to 0..9
    // The high bit of every byte that is no digit (a carry past one changes only bytes after it).
    const std::uint64_t not_digit = (x | (x + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
    std::int64_t value = 0;
    int length = 0;
    if (not_digit != 0) [[likely]] {
        length = __builtin_ctzll(not_digit) >> 3;
        if (length == 0) return false;
        // The digits moved up to the top bytes, zeros before them: eight digits, the first in byte 0.
        x <<= 8 * (8 - length);
        x = x * 10 + (x >> 8);  // pairs
        x = (((x & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
             (((x >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
            32;
        value = static_cast<std::int64_t>(x);
    } else {  // eight digits or more, the ninth the last the fast path takes
        for (; length < 10 && static_cast<unsigned>(static_cast<unsigned char>(q[length]) - '0') <= 9; ++length)
            value = value * 10 + (q[length] - '0');
        if (length > 9) return false;
    }
    n = negative ? -value : value;
    p = q + length;
    return true;
}

// The length of the line end at q (a byte after it readable): 1 for LF or
// a CR alone, 2 for CRLF, 0 for any other byte.
[[gnu::always_inline]] inline std::size_t line_end_at(const char* q) {
    if (*q == '\n') return 1;
    if (*q != '\r') return 0;
    return 1 + (q[1] == '\n');
}

// Writes n, within +-99,999,999 (between's counts reach 2,195,890), in
// decimal digits, a minus in front when negative, and up to eight bytes
// more, which the next answer overwrites; without a branch on its length,
// which is as good as random.
[[gnu::always_inline]] inline void write_count(std::int64_t n, char*& o) {
    const auto u = static_cast<std::uint32_t>(n < 0 ? -n : n);
    char digits[24] = {};
    using calendars::detail::two_digits;
    two_digits(u / 1000000, digits + 8);  // eight digits at 8..15, zeros in front
    two_digits(u / 10000 % 100, digits + 10);
    two_digits(u / 100 % 100, digits + 12);
    two_digits(u % 100, digits + 14);
    const std::size_t length =
        1 + (u >= 10) + (u >= 100) + (u >= 1000) + (u >= 10000) + (u >= 100000) + (u >= 1000000) + (u >= 10000000);
    *o = '-';
    o += n < 0;
    std::memcpy(o, digits + 16 - length, 8);
    o += length;
}

// Writes day d as YYYY-MM-DD at o: from the stretch's days when it lies in
// the stretch.
[[gnu::always_inline]] inline void write_date(const View& f, Days d, char*& o) {
    const auto i = static_cast<std::uint32_t>(d - f.stretch_first);
    if (i < f.stretch_days) [[likely]] {
        const std::uint32_t t = f.day_text[i];
        std::memcpy(o, &f.month_text[t >> 16], 8);
        const auto dd = static_cast<std::uint16_t>(t);
        std::memcpy(o + 8, &dd, 2);
    } else {
        format_date(d, o);
    }
    o += DATE_TEXT_SIZE;
}

// The answer to `v`: add's day, between's count, check's kind (0 a working
// day, 1 a weekend day), from the stretch, or from the whole index when it
// is built; false when neither gives it, or when the general way writes it
// (a holiday's names).
template <Mode MODE>
[[gnu::always_inline]] inline bool answer_of(const View& f, const Values& v, std::int64_t& answer) {
    const DenseView& d = f.dense;
    Days r = 0;
    switch (MODE) {
        case Mode::WORKING_DAYS:
            if (v.n == 0) {
                if (v.a < f.first_day || v.a > f.last_day) return false;
                r = v.a;
            } else if (!internal::dense_add_working(d, v.a, v.n, r)) {
                if (!f.whole.index || !internal::indexed_add(f.whole, v.a, v.n, r)) return false;
            }
            answer = r;
            return true;
        case Mode::CALENDAR_DAYS:
        case Mode::LANDING: {
            if (v.a < f.first_day || v.a > f.last_day) return false;
            const std::int64_t t = v.a + v.n;  // |n| < 10^9: no overflow
            if (t < f.first_day || t > f.last_day) return false;
            r = static_cast<Days>(t);
            if (MODE == Mode::LANDING && !internal::dense_land(d, r, f.land == Land::AFTER, r)) {
                if (!f.whole.index || !internal::indexed_add_calendar_days(f.whole, v.a, v.n, f.land, r)) return false;
            }
            answer = r;
            return true;
        }
        case Mode::BETWEEN: {
            // Inclusive, the between from the inclusive count's start (stretch.h).
            Days from = v.a;
            if (f.inclusive) from = static_cast<Days>(internal::inclusive_start(v.a, v.b));
            if (internal::dense_between(d, from, v.b, answer)) [[likely]]
                return true;
            return f.whole.index && internal::indexed_between(f.whole, v.a, v.b, f.inclusive, answer);
        }
        case Mode::CHECK: {
            const auto i = static_cast<std::uint32_t>(v.a - d.first_day);
            if (i < d.days) [[likely]] {
                answer = f.day_kind[i];
            } else {
                DayKind kind;
                if (!f.whole.index || !internal::indexed_day_kind(f.whole, v.a, kind)) return false;
                answer = static_cast<int>(kind);
            }
            return answer < f.kinds_written;  // a holiday (or a weekend day of some parts): its names, the general way
        }
    }
    return false;
}

// Writes an answer of answer_of at o.
template <Mode MODE>
[[gnu::always_inline]] inline void write_answer(const View& f, std::int64_t answer, char*& o) {
    switch (MODE) {
        case Mode::WORKING_DAYS:
        case Mode::CALENDAR_DAYS:
        case Mode::LANDING: write_date(f, static_cast<Days>(answer), o); return;
        case Mode::BETWEEN: write_count(answer, o); return;
        case Mode::CHECK: {
            // The text of either kind, in a copy of a fixed size (the bytes after it are overwritten next).
            static constexpr char TEXT[2][16] = {"working day", "weekend"};
            static constexpr std::size_t LENGTH[2] = {11, 7};
            std::memcpy(o, TEXT[answer], 16);
            o += LENGTH[answer];
            return;
        }
    }
}

// The day of the ten bytes at p when they are YYYY-MM-DD (four year digits)
// and a date: what plain_date reads, from the slots of the stretch's years
// when it lies in one of them.
[[gnu::always_inline]] inline bool read_date(const View& f, const char* p, Days& out) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);  // "YYYY-MM-", byte 0 lowest
    std::uint16_t w2;
    std::memcpy(&w2, p + 8, 2);                         // "DD"
    const std::uint64_t x = w ^ 0x2D30302D30303030ULL;  // digits to 0..9, the dashes to 0
    const std::uint32_t y = w2 ^ 0x3030u;
    if ((((x | (x + 0x7676767676767676ULL)) & 0x8080808080808080ULL) | (x & 0xFF0000FF00000000ULL)) != 0 ||
        ((y | (y + 0x7676u)) & 0x8080u) != 0)
        return false;
    // Each byte with ten times itself and the next: the year's two pairs, the month.
    const std::uint64_t pairs = x * 10 + (x >> 8);
    const auto year = static_cast<std::uint32_t>((pairs & 0xFF) * 100 + ((pairs >> 16) & 0xFF));
    const auto month = static_cast<std::uint32_t>((pairs >> 40) & 0xFF);
    const std::uint32_t day = (y & 0xFF) * 10 + (y >> 8);
    // (A month above 15 would fall in the slots of a later year.)
    const std::uint32_t slot = 16 * year + month - f.slot_base;
    if (slot < f.slots && month - 1 < 12 && day - 1 < f.slot_length[slot]) [[likely]] {
        out = f.stretch_first + f.slot_start[slot] + static_cast<Days>(day) - 1;
        return true;
    }
    return plain_date(p, out);
}

// The operands of the batch line at p, and where its line end ends.
template <Mode MODE, bool FIXED>
[[gnu::always_inline]] inline bool read_line(const View& f, const char* p, Values& v, const char*& after) {
    if (!read_date(f, p, v.a)) return false;
    const char* q = p + DATE_TEXT_SIZE;
    if constexpr (MODE == Mode::BETWEEN) {
        if (!is_separator(*q) || !read_date(f, q + 1, v.b)) return false;
        q += 1 + DATE_TEXT_SIZE;
    } else if constexpr (MODE == Mode::CHECK) {
    } else if constexpr (FIXED) {  // add - N
        v.n = f.count;
    } else {
        if (!is_separator(*q)) return false;
        ++q;
        if (!plain_count(q, v.n)) return false;
    }
    const std::size_t end = line_end_at(q);
    if (end == 0) return false;
    after = q + end;
    return true;
}

// Where the bytes of a row at p are line ends, quotes and delimiters, one
// bit a byte from the lowest, up to the 16 bytes that hold its first line
// end, within its first FAST_ROW_MOST bytes.
struct RowBytes {
    std::uint64_t line_ends = 0, quotes = 0, delimiters = 0;
};

[[gnu::always_inline]] inline bool row_bytes(const char* p, char delimiter, RowBytes& r) {
#if defined(__SSE2__)
    static_assert(FAST_ROW_MOST == 64);
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), quote = _mm_set1_epi8('"'),
                  delim = _mm_set1_epi8(delimiter);
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const auto bits = [&](__m128i eq) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(eq))) << (16 * k);
        };
        r.quotes |= bits(_mm_cmpeq_epi8(bytes, quote));
        r.delimiters |= bits(_mm_cmpeq_epi8(bytes, delim));
        r.line_ends = bits(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (r.line_ends != 0) return true;
    }
#else
    for (std::size_t i = 0; i < FAST_ROW_MOST; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        r.quotes |= p[i] == '"' ? bit : 0;
        r.delimiters |= p[i] == delimiter ? bit : 0;
        r.line_ends = p[i] == '\n' || p[i] == '\r' ? bit : 0;
        if (r.line_ends != 0) return true;
    }
#endif
    return false;
}

// The date of a field of exactly YYYY-MM-DD.
[[gnu::always_inline]] inline bool field_date(const View& f, std::string_view field, Days& out) {
    return field.size() == DATE_TEXT_SIZE && read_date(f, field.data(), out);
}

// The operands of the CSV row at p, and where its line end starts and its
// length; false for a row left alone.
template <Mode MODE, bool FIXED>
[[gnu::always_inline]] inline bool read_row(const View& f, const char* p, Values& v, std::size_t& end,
                                            std::size_t& line_end) {
    RowBytes r;
    if (!row_bytes(p, f.delimiter, r)) return false;
    end = static_cast<std::size_t>(__builtin_ctzll(r.line_ends));
    const std::uint64_t before_end = (std::uint64_t{1} << end) - 1;
    if (r.quotes & before_end) return false;
    // The fields up to the last that the columns name, from one delimiter to the next.
    std::uint64_t delimiters = r.delimiters & before_end;
    std::string_view date, other;
    std::size_t start = 0;
    for (int k = 0; k < f.fields.need; ++k) {
        if (delimiters == 0 && k + 1 < f.fields.need) return false;  // too few fields
        const std::size_t stop = delimiters ? static_cast<std::size_t>(__builtin_ctzll(delimiters)) : end;
        if (k == f.fields.date) date = {p + start, stop - start};
        if (k == f.fields.other) other = {p + start, stop - start};
        delimiters &= delimiters - 1;
        start = stop + 1;
    }
    if (!field_date(f, date, v.a)) return false;
    if constexpr (MODE == Mode::BETWEEN) {
        if (!field_date(f, other, v.b)) return false;
    } else if constexpr (MODE == Mode::CHECK) {
    } else if constexpr (FIXED) {  // --count N
        v.n = f.count;
    } else {
        const char* q = other.data();
        if (other.empty() || !plain_count(q, v.n) || q != other.data() + other.size()) return false;
    }
    line_end = line_end_at(p + end);
    return true;
}

}  // namespace fast_detail

}  // namespace daycount::daycalc

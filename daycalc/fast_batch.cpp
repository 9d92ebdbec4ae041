// fast_batch.cpp - the common lines and rows read at fixed places and
// answered from a dense stretch.
#include "fast_batch.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dates.h"
#include "lines.h"

namespace {

// The operands of a line or row of the common shape.
struct Values {
    Days a = 0, b = 0;     // DATE or DATE1, DATE2
    std::int64_t n = 0;    // N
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
    bool calendar_days;
    Land land;
    bool fixed_count;
    std::int64_t count;
    Days first_day, last_day;
    WorkdayIndex* index;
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
};

View view_of(const FastBatch& f) {
    return {f.question,
            f.calendar_days,
            f.land,
            f.count.has_value(),
            f.count.value_or(0),
            f.first_day,
            f.last_day,
            f.index,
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
            f.day_kind.data()};
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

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

// Writes n, within +-999,999 (between's counts over a stretch), in decimal
// digits, a minus in front when negative, and up to eight bytes more, which
// the next answer overwrites; without a branch on its length, which is as
// good as random.
[[gnu::always_inline]] inline void write_count(std::int64_t n, char*& o) {
    const auto u = static_cast<std::uint32_t>(n < 0 ? -n : n);
    char digits[24] = {};
    using dates_detail::two_digits;
    two_digits(u / 10000, digits + 10);  // six digits at 10..15, zeros in front
    two_digits(u / 100 % 100, digits + 12);
    two_digits(u % 100, digits + 14);
    const std::size_t length = 1 + (u >= 10) + (u >= 100) + (u >= 1000) + (u >= 10000) + (u >= 100000);
    *o = '-';
    o += n < 0;
    std::memcpy(o, digits + 16 - length, 8);
    o += length;
}

// The months and days of days first..last, for reading and writing their
// dates; first is the first day of a month.
void build_months(FastBatch& f, Days first, Days last) {
    f.stretch_first = first;
    f.stretch_days = static_cast<std::uint32_t>(last - first + 1);
    const CivilDate start = civil_from_days(first), end = civil_from_days(last);
    f.first_year = start.year;
    f.slot_start.assign(static_cast<std::size_t>(16 * (end.year - start.year + 1)), 0);
    f.slot_length.assign(f.slot_start.size(), 0);
    for (int year = start.year; year <= end.year; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const auto slot = static_cast<std::size_t>(16 * (year - start.year) + month);
            f.slot_start[slot] = days_from_civil(year, month, 1) - first;
            f.slot_length[slot] = static_cast<std::uint8_t>(days_in_month(year, month));
        }
    }
    f.day_text.resize(f.stretch_days);
    int year = start.year, month = start.month;
    for (Days m = first; m <= last;) {
        char text[DATE_TEXT_SIZE];
        format_date(m, text);
        std::uint64_t packed = 0;
        std::memcpy(&packed, text, 8);
        const int length = days_in_month(year, month);
        const auto index = static_cast<std::uint32_t>(f.month_text.size());
        f.month_text.push_back(packed);
        for (int day = 1; day <= length && m + day - 1 <= last; ++day) {
            std::uint16_t dd;
            dates_detail::two_digits(static_cast<std::uint32_t>(day), reinterpret_cast<char*>(&dd));
            f.day_text[static_cast<std::size_t>(m + day - 1 - first)] = index << 16 | dd;
        }
        m += length;
        if (++month > 12) month = 1, ++year;
    }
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
// day, 1 a weekend day); false when the stretch does not give it, or when
// the general way writes it (a holiday's names).
template <Mode MODE>
[[gnu::always_inline]] inline bool answer_of(const View& f, const Values& v, std::int64_t& answer) {
    const DenseView& d = f.dense;
    Days r = 0;
    switch (MODE) {
        case Mode::WORKING_DAYS:
            if (v.n == 0) {
                if (v.a < f.first_day || v.a > f.last_day) return false;
                r = v.a;
            } else if (!dense_add_working(d, v.a, v.n, r)) {
                return false;
            }
            answer = r;
            return true;
        case Mode::CALENDAR_DAYS:
        case Mode::LANDING: {
            if (v.a < f.first_day || v.a > f.last_day) return false;
            const std::int64_t t = v.a + v.n;  // |n| < 10^9: no overflow
            if (t < f.first_day || t > f.last_day) return false;
            r = static_cast<Days>(t);
            if (MODE == Mode::LANDING && !dense_land(d, r, f.land, r)) return false;
            answer = r;
            return true;
        }
        case Mode::BETWEEN: {
            const auto i = static_cast<std::uint32_t>(v.a - d.first_day);
            const auto j = static_cast<std::uint32_t>(v.b - d.first_day);
            if (i >= d.days || j >= d.days) return false;
            // As index_between: the working days before each end's next day
            // going forward, before each end going back.
            const std::uint32_t after = v.b > v.a;
            answer = std::int64_t{d.before[j + after]} - d.before[i + after];
            return true;
        }
        case Mode::CHECK: {
            const auto i = static_cast<std::uint32_t>(v.a - d.first_day);
            if (i >= d.days) return false;
            answer = f.day_kind[i];
            return answer != static_cast<int>(DayKind::HOLIDAY);  // a holiday: its names, the general way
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
    std::memcpy(&w2, p + 8, 2);  // "DD"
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
    const std::uint32_t slot = 16 * year + month - f.slot_base;
    if (slot < f.slots && day - 1 < f.slot_length[slot]) [[likely]] {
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

// Lines (rows) a group: read first, then answered, then written, so that
// the table reads of a group's answers overlap.
constexpr int GROUP = 16;

template <Mode MODE, bool FIXED>
std::size_t lines_of(const FastBatch& batch, const char*& p, const char* end, char*& o, const char* room_end) {
    const View f = view_of(batch);
    std::size_t answered = 0;
    const char* at = p;
    char* out = o;
    if (static_cast<std::size_t>(end - at) < FAST_LOOKAHEAD || static_cast<std::size_t>(room_end - out) < FAST_ANSWER_MOST)
        return 0;
    const char* const last_start = end - FAST_LOOKAHEAD;  // the last place a line may start
    const char* const last_out = room_end - FAST_ANSWER_MOST;
    while (at <= last_start && out <= last_out) {
        Values v;
        const char* next = nullptr;
        std::int64_t answer = 0;
        if (!read_line<MODE, FIXED>(f, at, v, next) || !answer_of<MODE>(f, v, answer)) break;
        write_answer<MODE>(f, answer, out);
        *out++ = '\n';
        at = next;
        ++answered;
    }
    p = at;
    o = out;
    return answered;
}

template <Mode MODE, bool FIXED>
std::size_t rows_of(const FastBatch& batch, const char*& p, const char* end, char*& o, const char* room_end) {
    const View f = view_of(batch);
    std::size_t answered = 0;
    const char* at = p;
    char* out = o;
    constexpr std::size_t ROOM = FAST_ROW_MOST + FAST_ANSWER_MOST;
    if (static_cast<std::size_t>(end - at) < FAST_LOOKAHEAD || static_cast<std::size_t>(room_end - out) < ROOM)
        return 0;
    const char* const last_start = end - FAST_LOOKAHEAD;
    const char* const last_out = room_end - ROOM;
    while (at <= last_start && out <= last_out) {
        Values v;
        std::size_t row_end = 0, line_end = 0;
        std::int64_t answer = 0;
        if (!read_row<MODE, FIXED>(f, at, v, row_end, line_end) || !answer_of<MODE>(f, v, answer)) break;
        // The row and what follows it, in copies of a fixed size (what follows is overwritten next).
        for (std::size_t i = 0; i < FAST_ROW_MOST; i += 16) std::memcpy(out + i, at + i, 16);
        out += row_end;
        *out++ = f.delimiter;
        write_answer<MODE>(f, answer, out);
        out[0] = at[row_end];
        out[1] = at[row_end + 1];  // the LF of a CRLF, or a byte that the next answer overwrites
        out += line_end;
        at += row_end + line_end;
        ++answered;
    }
    p = at;
    o = out;
    return answered;
}

using Loop = std::size_t (*)(const FastBatch&, const char*&, const char*, char*&, const char*);

// The loop of lines (rows, for `csv`) made for what `f` answers.
Loop loop_for(const FastBatch& f, bool csv) {
    const bool fixed = f.count.has_value();
    const auto pick = [&](auto lines, auto rows) -> Loop { return csv ? rows : lines; };
    switch (f.question) {
        case Question::ADD:
            if (!f.calendar_days)
                return fixed ? pick(lines_of<Mode::WORKING_DAYS, true>, rows_of<Mode::WORKING_DAYS, true>)
                             : pick(lines_of<Mode::WORKING_DAYS, false>, rows_of<Mode::WORKING_DAYS, false>);
            if (f.land == Land::ANY)
                return fixed ? pick(lines_of<Mode::CALENDAR_DAYS, true>, rows_of<Mode::CALENDAR_DAYS, true>)
                             : pick(lines_of<Mode::CALENDAR_DAYS, false>, rows_of<Mode::CALENDAR_DAYS, false>);
            return fixed ? pick(lines_of<Mode::LANDING, true>, rows_of<Mode::LANDING, true>)
                         : pick(lines_of<Mode::LANDING, false>, rows_of<Mode::LANDING, false>);
        case Question::BETWEEN: return pick(lines_of<Mode::BETWEEN, false>, rows_of<Mode::BETWEEN, false>);
        case Question::CHECK: return pick(lines_of<Mode::CHECK, false>, rows_of<Mode::CHECK, false>);
    }
    return nullptr;
}

}  // namespace

FastBatch fast_batch(const Query& q, std::optional<std::string_view> count) {
    FastBatch f;
    f.question = q.question;
    f.calendar_days = q.calendar_days;
    f.land = q.land;
    f.first_day = calendar_first_day(*q.calendar);
    f.last_day = calendar_last_day(*q.calendar);
    f.index = q.index;
    if (count) {
        std::int64_t n = 0;
        std::string reason;
        if (parse_count(*count, n, reason)) f.count = n;
    }
    if (q.question == Question::CHECK) workday_index_build(*q.index);  // weekends: a holiday on one?
    return f;
}

void fast_choose_stretch(FastBatch& f, std::string_view text, bool csv) {
    if (f.stretch_chosen) return;
    f.stretch_chosen = true;
    std::vector<Days> dates;
    const auto seen = [&](std::string_view field) {
        Days d = 0;
        if (field.size() == DATE_TEXT_SIZE && plain_date(field.data(), d)) dates.push_back(d);
    };
    std::size_t pos = 0;
    std::string_view line;
    for (int k = 0; k < FAST_SAMPLE_LINES && next_line(text, pos, line); ++k) {
        if (csv) {  // the date fields, by their delimiters
            int field = 0;
            for (std::size_t start = 0; start <= line.size() && field <= std::max(f.fields.date, f.fields.other);
                 ++field) {
                const std::size_t stop = std::min(line.find(f.delimiter, start), line.size());
                if (field == f.fields.date || (field == f.fields.other && f.question == Question::BETWEEN))
                    seen(line.substr(start, stop - start));
                start = stop + 1;
            }
        } else {
            seen(line.substr(0, DATE_TEXT_SIZE));
            if (f.question == Question::BETWEEN && line.size() > DATE_TEXT_SIZE)
                seen(line.substr(DATE_TEXT_SIZE + 1, DATE_TEXT_SIZE));
        }
    }
    if (dates.empty()) return;
    // The span of DENSE_MOST_DAYS that holds most of them (a few dates far
    // off go the general way); none when that is not most of them.
    const Days most = static_cast<Days>(DENSE_MOST_DAYS);
    std::sort(dates.begin(), dates.end());
    std::size_t best = 0, best_count = 0;
    for (std::size_t i = 0, j = 0; j < dates.size(); ++j) {
        while (dates[j] - dates[i] >= most) ++i;
        if (j - i + 1 > best_count) best = i, best_count = j - i + 1;
    }
    if (2 * best_count <= dates.size()) return;
    const Days lo = dates[best], hi = dates[best + best_count - 1];
    // The days around them, as many as fit: a count leaves the dates it starts from.
    const Days pad = (most - (hi - lo + 1)) / 2;
    Days first = lo - pad, last = hi + pad;
    if (first < f.first_day) {
        last = std::min(f.last_day, last + (f.first_day - first));
        first = f.first_day;
    }
    if (last > f.last_day) {
        first = std::max(f.first_day, first - (last - f.last_day));
        last = f.last_day;
    }
    // From the first of a month (the calendar's first day is one): of the
    // month it starts in, or of the next one when that would lose the
    // latest dates.
    const CivilDate start = civil_from_days(first);
    first = days_from_civil(start.year, start.month, 1);
    if (first + most - 1 < std::min(hi, last)) first += days_in_month(start.year, start.month);
    last = std::min(last, first + most - 1);
    build_months(f, first, last);
    if (f.question == Question::ADD && f.calendar_days && f.land == Land::ANY) return;  // nothing to count
    const auto days = static_cast<std::size_t>(last - first + 1);
    f.before.resize(days + 1);
    f.nth.resize(days);
    f.dense = workday_dense_build(*f.index, first, last, f.before.data(), f.nth.data());
    if (f.question == Question::CHECK) {  // the kind of each day, the days off from the whole index
        f.day_kind.resize(days);
        for (std::size_t i = 0; i < days; ++i)
            f.day_kind[i] = f.before[i + 1] != f.before[i]
                                ? static_cast<std::uint8_t>(DayKind::WORKING)
                                : static_cast<std::uint8_t>(check_day(*f.index, first + static_cast<Days>(i)).kind);
    }
}

std::size_t fast_lines(FastBatch& f, const char*& p, const char* end, char*& o, const char* room_end) {
    return loop_for(f, false)(f, p, end, o, room_end);
}

std::size_t fast_rows(FastBatch& f, const char*& p, const char* end, char*& o, const char* room_end) {
    return loop_for(f, true)(f, p, end, o, room_end);
}

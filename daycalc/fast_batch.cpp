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
    std::uint32_t month_base;
    const std::uint32_t* month_start;
    const std::uint8_t* month_length;
    std::uint32_t months;
    const std::uint64_t* month_text;
    const std::uint32_t* day_text;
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
            f.month_base,
            f.month_start.data(),
            f.month_length.data(),
            static_cast<std::uint32_t>(f.month_length.size()),
            f.month_text.data(),
            f.day_text.data()};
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

// Writes n in decimal digits, a minus in front when negative (and up to
// eight bytes more, which the next answer overwrites).
[[gnu::always_inline]] inline void write_count(std::int64_t n, char*& o) {
    char digits[32];
    char* const end = digits + 24;  // eight bytes read past the last digit stay inside
    char* at = end;
    std::uint64_t u = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    while (u >= 100) {
        at -= 2;
        dates_detail::two_digits(static_cast<std::uint32_t>(u % 100), at);
        u /= 100;
    }
    if (u >= 10) {
        at -= 2;
        dates_detail::two_digits(static_cast<std::uint32_t>(u), at);
    } else {
        *--at = static_cast<char>('0' + u);
    }
    *o = '-';
    o += n < 0;
    const auto length = static_cast<std::size_t>(end - at);
    if (length <= 8)
        std::memcpy(o, at, 8);  // a copy of a fixed size: no call
    else
        std::memcpy(o, at, length);
    o += length;
}

// The months and days of days first..last, for reading and writing their
// dates; first is the first day of a month.
void build_months(FastBatch& f, Days first, Days last) {
    f.stretch_first = first;
    f.stretch_days = static_cast<std::uint32_t>(last - first + 1);
    const CivilDate start = civil_from_days(first);
    int year = start.year, month = start.month;
    f.month_base = static_cast<std::uint32_t>(12 * year + month - 1);
    f.day_text.resize(f.stretch_days);
    for (Days m = days_from_civil(year, month, 1); m <= last;) {
        char text[DATE_TEXT_SIZE];
        format_date(m, text);
        std::uint64_t packed = 0;
        std::memcpy(&packed, text, 8);
        const int length = days_in_month(year, month);
        const auto index = static_cast<std::uint32_t>(f.month_text.size());
        f.month_text.push_back(packed);
        f.month_start.push_back(static_cast<std::uint32_t>(m - first));  // first is a month's first day
        f.month_length.push_back(static_cast<std::uint8_t>(length));
        for (int day = 1; day <= length && m + day - 1 <= last; ++day) {
            std::uint16_t dd;
            dates_detail::two_digits(static_cast<std::uint32_t>(day), reinterpret_cast<char*>(&dd));
            f.day_text[static_cast<std::size_t>(m + day - 1 - first)] = index << 16 | dd;
        }
        m += length;
        if (++month > 12) month = 1, ++year;
    }
    f.month_start.push_back(f.stretch_days);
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
template <Question QUESTION>
[[gnu::always_inline]] inline bool answer_of(const View& f, const Values& v, std::int64_t& answer) {
    const DenseView& d = f.dense;
    switch (QUESTION) {
        case Question::ADD: {
            Days r = 0;
            if (f.calendar_days) {
                if (v.a < f.first_day || v.a > f.last_day) return false;
                const std::int64_t t = v.a + v.n;  // |n| < 10^9: no overflow
                if (t < f.first_day || t > f.last_day) return false;
                if (f.land == Land::ANY)
                    r = static_cast<Days>(t);
                else if (!dense_land(d, static_cast<Days>(t), f.land, r))
                    return false;
            } else if (v.n == 0) {
                if (v.a < f.first_day || v.a > f.last_day) return false;
                r = v.a;
            } else if (!dense_add_working(d, v.a, v.n, r)) {
                return false;
            }
            answer = r;
            return true;
        }
        case Question::BETWEEN: {
            const auto i = static_cast<std::uint32_t>(v.a - d.first_day);
            const auto j = static_cast<std::uint32_t>(v.b - d.first_day);
            if (i >= d.days || j >= d.days) return false;
            // As index_between: the working days before each end's next day
            // going forward, before each end going back.
            const std::uint32_t after = v.b > v.a;
            answer = std::int64_t{d.before[j + after]} - d.before[i + after];
            return true;
        }
        case Question::CHECK: {
            const auto i = static_cast<std::uint32_t>(v.a - d.first_day);
            if (i >= d.days) return false;
            if (d.before[i + 1] != d.before[i]) {
                answer = 0;
                return true;
            }
            answer = 1;
            return check_day(*f.index, v.a).kind == DayKind::WEEKEND;  // a holiday: its names
        }
    }
    return false;
}

// Writes an answer of answer_of at o.
template <Question QUESTION>
[[gnu::always_inline]] inline void write_answer(const View& f, std::int64_t answer, char*& o) {
    switch (QUESTION) {
        case Question::ADD: write_date(f, static_cast<Days>(answer), o); return;
        case Question::BETWEEN: write_count(answer, o); return;
        case Question::CHECK:
            if (answer == 0) {
                std::memcpy(o, "working day", 11);
                o += 11;
            } else {
                std::memcpy(o, "weekend", 7);
                o += 7;
            }
            return;
    }
}

// The day of the ten bytes at p when they are YYYY-MM-DD (four year digits)
// and a date: what plain_date reads, from the stretch's months when the
// date lies in one of them.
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
    const std::uint32_t m = 12 * year + month - 1 - f.month_base;
    if (m < f.months && month - 1 < 12 && day - 1 < f.month_length[m]) [[likely]] {
        out = f.stretch_first + static_cast<Days>(f.month_start[m] + day - 1);
        return true;
    }
    return plain_date(p, out);
}

// The operands of the batch line at p, and where its line end ends.
template <Question QUESTION>
[[gnu::always_inline]] inline bool read_line(const View& f, const char* p, Values& v, const char*& after) {
    if (!read_date(f, p, v.a)) return false;
    const char* q = p + DATE_TEXT_SIZE;
    switch (QUESTION) {
        case Question::ADD:
            if (f.fixed_count) {
                v.n = f.count;
            } else {
                if (!is_separator(*q)) return false;
                ++q;
                if (!plain_count(q, v.n)) return false;
            }
            break;
        case Question::BETWEEN:
            if (!is_separator(*q) || !read_date(f, q + 1, v.b)) return false;
            q += 1 + DATE_TEXT_SIZE;
            break;
        case Question::CHECK: break;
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
template <Question QUESTION>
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
    if (f.fields.other >= 0) {
        if (QUESTION == Question::BETWEEN) {
            if (!field_date(f, other, v.b)) return false;
        } else {
            const char* q = other.data();
            if (other.empty() || !plain_count(q, v.n) || q != other.data() + other.size()) return false;
        }
    } else if (f.fixed_count) {
        v.n = f.count;
    }
    line_end = line_end_at(p + end);
    return true;
}

// Lines (rows) a group: read first, then answered, then written, so that
// the table reads of a group's answers overlap.
constexpr int GROUP = 16;

template <Question QUESTION>
std::size_t lines_of(const FastBatch& batch, const char*& p, const char* end, char*& o, const char* room_end) {
    const View f = view_of(batch);
    std::size_t answered = 0;
    const char* at = p;
    char* out = o;
    while (static_cast<std::size_t>(end - at) >= FAST_LOOKAHEAD &&
           static_cast<std::size_t>(room_end - out) >= FAST_ANSWER_MOST) {
        Values v;
        const char* next = nullptr;
        std::int64_t answer = 0;
        if (!read_line<QUESTION>(f, at, v, next) || !answer_of<QUESTION>(f, v, answer)) break;
        write_answer<QUESTION>(f, answer, out);
        *out++ = '\n';
        at = next;
        ++answered;
    }
    p = at;
    o = out;
    return answered;
}

template <Question QUESTION>
std::size_t rows_of(const FastBatch& batch, const char*& p, const char* end, char*& o, const char* room_end) {
    const View f = view_of(batch);
    std::size_t answered = 0;
    const char* at = p;
    char* out = o;
    while (static_cast<std::size_t>(end - at) >= FAST_LOOKAHEAD &&
           static_cast<std::size_t>(room_end - out) >= FAST_ROW_MOST + FAST_ANSWER_MOST) {
        Values v;
        std::size_t row_end = 0, line_end = 0;
        std::int64_t answer = 0;
        if (!read_row<QUESTION>(f, at, v, row_end, line_end) || !answer_of<QUESTION>(f, v, answer)) break;
        // The row and what follows it, in copies of a fixed size (what follows is overwritten next).
        for (std::size_t i = 0; i < FAST_ROW_MOST; i += 16) std::memcpy(out + i, at + i, 16);
        out += row_end;
        *out++ = f.delimiter;
        write_answer<QUESTION>(f, answer, out);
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
}

std::size_t fast_lines(FastBatch& f, const char*& p, const char* end, char*& o, const char* room_end) {
    switch (f.question) {
        case Question::ADD: return lines_of<Question::ADD>(f, p, end, o, room_end);
        case Question::BETWEEN: return lines_of<Question::BETWEEN>(f, p, end, o, room_end);
        case Question::CHECK: return lines_of<Question::CHECK>(f, p, end, o, room_end);
    }
    return 0;
}

std::size_t fast_rows(FastBatch& f, const char*& p, const char* end, char*& o, const char* room_end) {
    switch (f.question) {
        case Question::ADD: return rows_of<Question::ADD>(f, p, end, o, room_end);
        case Question::BETWEEN: return rows_of<Question::BETWEEN>(f, p, end, o, room_end);
        case Question::CHECK: return rows_of<Question::CHECK>(f, p, end, o, room_end);
    }
    return 0;
}

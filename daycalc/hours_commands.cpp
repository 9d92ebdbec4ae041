// hours_commands.cpp - daycalc hours: the questions of working time asked
// one at a time, in batches and in CSV files, and the schedule of a span.
#include "hours_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "batch.h"
#include "daycount/hours.h"
#include "input.h"
#include "output.h"
#include "program.h"
#include "queries.h"

namespace daycount::daycalc {

using namespace calendars;
using hours::HoursStatus;
using std::chrono::seconds;

namespace {

// ---------------------------------------------------------------- the questions

enum class HoursQuestion : std::uint8_t { ADD, BETWEEN, CHECK, NEXT_OPEN, NEXT_CLOSE, LIST };

// A question: its word, its operands as messages name them.
struct QuestionWord {
    HoursQuestion question;
    const char* word;
    const char* operands;  // "T DURATION"
    int count;             // how many [1:2]
    const char* first;     // the first operand's name
    const char* second;    // the second's, or ""
};

constexpr QuestionWord QUESTIONS[] = {
    {HoursQuestion::ADD, "add", "T DURATION", 2, "T", "DURATION"},
    {HoursQuestion::BETWEEN, "between", "T1 T2", 2, "T1", "T2"},
    {HoursQuestion::CHECK, "check", "T", 1, "T", ""},
    {HoursQuestion::NEXT_OPEN, "next-open", "T", 1, "T", ""},
    {HoursQuestion::NEXT_CLOSE, "next-close", "T", 1, "T", ""},
    {HoursQuestion::LIST, "list", "FROM TO", 2, "FROM", "TO"},
};
constexpr const char* QUESTION_LIST = "questions: add, between, check, next-open, next-close, list";

// What one set of operands is answered with.
struct HoursQuery {
    const QuestionWord* question = nullptr;
    const WorkingHours* hours = nullptr;
    internal::HoursCount count;         // its index and zone, counted on directly: no other thread holds them
    bool seconds = false;               // between: whole seconds
    hours::ZoneTable* table = nullptr;  // many answers: the zone's offsets (none: the zone itself)
    std::string (*outside_note)(int year) = nullptr;
    std::optional<std::int64_t>* now = nullptr;  // `now`, read at its first use in a run
};

hours::HoursIndex& index_of(const HoursQuery& q) { return *q.count.index; }
hours::Instant instant(std::int64_t t) { return hours::Instant{seconds{t}}; }

// The year of the zone's calendar an instant lies in (for the note of the
// calendars that cover it); beyond any time stamp's, as near as counts.
int year_of(const HoursQuery& q, std::int64_t t) {
    constexpr std::int64_t REACH = 300'000'000'000;  // some 9,500 years either way
    if (t < -REACH || t > REACH) return static_cast<int>(1970 + t / 31'556'952);
    return engine::civil_from_days(hours::civil_day(*q.count.zone, instant(t))).year;
}

// "outside the years of calendar 'NAME' (FIRST-LAST)", and the note.
std::string outside(const HoursQuery& q, std::int64_t t) {
    std::string reason = internal::outside_years(q.hours->calendar());
    if (q.outside_note) reason += q.outside_note(year_of(q, t));
    return reason;
}

// The instant of time stamp `text` (not yet checked to lie in the years).
bool parse_instant(const HoursQuery& q, std::string_view field, std::string_view text, std::int64_t& out,
                   std::string& error) {
    if (text == "now") {
        if (!q.now->has_value())
            *q.now = std::chrono::floor<seconds>(std::chrono::system_clock::now()).time_since_epoch().count();
        out = **q.now;
        return true;
    }
    hours::TimeStamp stamp;
    std::string reason;
    if (!hours::parse_time_stamp(text, stamp, reason)) {
        error = field_error(field, text, reason);
        return false;
    }
    const std::int64_t c = stamp.civil.time_since_epoch().count();
    if (stamp.offset) {
        out = c - stamp.offset->count();
        return true;
    }
    if (q.table != nullptr) {
        constexpr std::int64_t DAY = 86400;
        if (c - 3 * DAY < q.table->lo || c + 3 * DAY >= q.table->hi) hours::extend(*q.table, c - 3 * DAY, c + 3 * DAY);
        if (hours::unique_instant(*q.table, c, out)) return true;
    }
    hours::Instant found;
    if (!hours::instant_of(*q.count.zone, stamp.civil, found, reason)) {
        error = field_error(field, text, reason);
        return false;
    }
    out = found.time_since_epoch().count();
    return true;
}

bool inside(const HoursQuery& q, std::string_view field, std::string_view text, std::int64_t t, std::string& error) {
    if (hours::detail::inside(index_of(q), t)) return true;
    error = field_error(field, text, outside(q, t));
    return false;
}

bool read_instant(const HoursQuery& q, std::string_view field, std::string_view text, std::int64_t& out,
                  std::string& error) {
    return parse_instant(q, field, text, out, error) && inside(q, field, text, out, error);
}

// Appends the time stamp of instant t in the zone.
void append_instant(const HoursQuery& q, std::int64_t t, std::string& out) {
    if (q.table != nullptr && (t < q.table->lo || t >= q.table->hi)) hours::extend(*q.table, t, t + 1);
    const std::int64_t offset =
        q.table != nullptr ? hours::offset_at(*q.table, t) : q.count.zone->at(instant(t)).offset.count();
    char text[hours::TIME_STAMP_MOST_CHARS];
    out.append(text, hours::time_stamp_chars(instant(t), seconds{offset}, text));
}

void append_duration(const HoursQuery& q, seconds d, std::string& out) {
    if (q.seconds) {
        char text[24];
        out.append(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, d.count()).ptr - text));
        return;
    }
    out += hours::duration_text(d);
}

// The note for an answer beyond the years, after the library's message.
std::string with_note(const HoursQuery& q, std::string message, std::int64_t t) {
    if (q.outside_note) message += q.outside_note(year_of(q, t));
    return message;
}

// Answers operands a and b (unused by the questions of one): appends the
// answer without a line end to `out` and answers true, or answers false
// with a message in `error`.  `closed` tells a check of a closed instant.
bool answer(const HoursQuery& q, std::string_view a, std::string_view b, std::string& out, std::string& error,
            bool& closed) {
    closed = false;
    const QuestionWord& w = *q.question;
    hours::HoursIndex& index = index_of(q);
    std::int64_t t = 0;
    switch (w.question) {
        case HoursQuestion::ADD: {
            seconds d;
            std::string reason;
            if (!parse_instant(q, "T", a, t, error)) return false;
            if (!hours::parse_duration(b, d, reason)) {
                error = field_error("DURATION", b, reason);
                return false;
            }
            if (!inside(q, "T", a, t, error)) return false;
            const hours::InstantResult r = hours::add_working_time(index, instant(t), d);
            if (r.status != HoursStatus::OK) {
                const std::int64_t beyond = d.count() < 0 ? index.first_instant - 1 : index.end_instant;
                error = with_note(q, internal::hours_result_outside_message(*q.hours, t, d.count()), beyond);
                return false;
            }
            append_instant(q, r.at.time_since_epoch().count(), out);
            return true;
        }
        case HoursQuestion::BETWEEN: {
            std::int64_t u = 0;
            if (!parse_instant(q, "T1", a, t, error) || !parse_instant(q, "T2", b, u, error)) return false;
            if (!inside(q, "T1", a, t, error) || !inside(q, "T2", b, u, error)) return false;
            append_duration(q, hours::working_time_between(index, instant(t), instant(u)).working, out);
            return true;
        }
        case HoursQuestion::CHECK: {
            if (!read_instant(q, "T", a, t, error)) return false;
            closed = !hours::is_open(index, instant(t)).open;
            out += closed ? "closed" : "open";
            return true;
        }
        case HoursQuestion::NEXT_OPEN:
        case HoursQuestion::NEXT_CLOSE: {
            if (!read_instant(q, "T", a, t, error)) return false;
            const bool close = w.question == HoursQuestion::NEXT_CLOSE;
            const hours::InstantResult r =
                close ? hours::next_close(index, instant(t)) : hours::next_open(index, instant(t));
            if (r.status != HoursStatus::OK) {
                error = with_note(q, internal::next_outside_message(*q.hours, t, close), index.end_instant);
                return false;
            }
            append_instant(q, r.at.time_since_epoch().count(), out);
            return true;
        }
        case HoursQuestion::LIST: break;
    }
    return false;
}

// ---------------------------------------------------------------- the runs

int usage_error(const std::string& message) {
    say_error(usage_message(message, "hours"));
    return 2;
}

// Room kept for one answer in a run's block of answers.
constexpr std::size_t ANSWERS_BLOCK = 1 << 18;

// ---------------------------------------------------------------- the fast way of add

// The common lines of `hours add -` read without the general readers:
// "YYYY-MM-DDTHH:MM[:SS]" (or a blank for the T) without an offset, then
// one blank or comma, then a duration of whole units in the order h, m, s
// of at most nine digits each, then the line end.  Each is answered as
// the general way answers it; a line of any other form, or whose time is
// near a transition of the zone or outside the years, or whose answer is,
// goes the general way (which names its fault).

// The bytes of the text that must be readable from a line's start for the
// fast way to look at it; nearer the end of the text, lines go the
// general way.
constexpr std::size_t LOOKAHEAD = 72;

// The civil seconds of the time stamp at p (LOOKAHEAD bytes readable), and
// the bytes it takes; 0 for another form.
std::size_t fast_civil(const char* p, std::int64_t& civil) {
    engine::Days day;
    if ((p[10] != 'T' && p[10] != ' ') || p[13] != ':' || !plain_date(p, day)) return 0;
    const unsigned h0 = static_cast<unsigned char>(p[11]) - '0', h1 = static_cast<unsigned char>(p[12]) - '0',
                   m0 = static_cast<unsigned char>(p[14]) - '0', m1 = static_cast<unsigned char>(p[15]) - '0';
    if (h0 > 9 || h1 > 9 || m0 > 9 || m1 > 9) return 0;
    const unsigned hour = h0 * 10 + h1, minute = m0 * 10 + m1;
    unsigned second = 0;
    std::size_t length = 16;
    if (p[16] == ':') {
        const unsigned s0 = static_cast<unsigned char>(p[17]) - '0', s1 = static_cast<unsigned char>(p[18]) - '0';
        if (s0 > 9 || s1 > 9) return 0;
        second = s0 * 10 + s1;
        length = 19;
    }
    if (hour > 23 || minute > 59 || second > 59) return 0;
    civil = std::int64_t{day} * 86400 + hour * 3600 + minute * 60 + second;
    return length;
}

// The run of up to eight digits at p (LOOKAHEAD bytes readable): its
// length, and its value in `value`.  In a few operations on the eight
// bytes at once rather than a branch a digit.
[[gnu::always_inline]] inline unsigned digit_run(const char* p, std::uint64_t& value) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t x = w - 0x3030303030303030ULL;
    const std::uint64_t not_digit = (x | (x + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
    const unsigned n = not_digit == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(not_digit)) / 8;
    if (n == 0) return 0;
    // The digits moved to the high bytes, then summed by pairs, fours and eights.
    std::uint64_t v = x << (8 * (8 - n));
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
    v = (v * 10000 + (v >> 32)) & 0x00000000FFFFFFFFULL;
    value = v;
    return n;
}

// The duration of p..end, the rest of a line: its seconds; false for
// another form (a number of more than seven digits among them).
bool fast_duration(const char* p, const char* end, std::int64_t& out) {
    const char* q = p;
    const bool negative = *q == '-';
    q += *q == '-' || *q == '+';
    std::int64_t total = 0;
    int next_unit = 0;
    do {
        std::uint64_t v;
        const unsigned n = digit_run(q, v);
        if (n == 0 || n == 8) return false;
        q += n;
        const char unit = *q++;
        const int u = unit == 'h' ? 0 : unit == 'm' ? 1 : unit == 's' ? 2 : -1;
        if (u < next_unit) return false;
        total += static_cast<std::int64_t>(v) * (u == 0 ? 3600 : u == 1 ? 60 : 1);
        next_unit = u + 1;
    } while (q < end);
    out = negative ? -total : total;
    return q == end;
}

// The bytes of the line at p up to its line end (a LF or a CR), or to
// `end`: by sixteen bytes at once, so that the next line's start is known
// before this line is read (and the reading of the two overlaps).
std::size_t line_length(const char* p, const char* end) {
    const char* q = p;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    while (end - q >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        if (m != 0)
            return static_cast<std::size_t>(q - p) + static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(m)));
        q += 16;
    }
#endif
    while (q < end && *q != '\n' && *q != '\r') ++q;
    return static_cast<std::size_t>(q - p);
}

// A block of lines read the fast way, answered together.
struct FastBlock {
    static constexpr std::size_t LINES = 512;
    std::size_t lines = 0;
    std::uint8_t quick[LINES];     // by line: of the common form, its answer below
    std::string_view text[LINES];  // by line: its bytes (the general way's)
    hours::Instant t[LINES], answer[LINES];
    seconds d[LINES];
    std::uint16_t slot[LINES];  // by line of the common form: its place in t, d and answer
    std::size_t count = 0;      // lines of the common form
};

// Reads lines from p (the text to `end`) into the block until it is full
// or the text too near its end (LOOKAHEAD); `duration`: the one duration
// of every line (hours add - DURATION).
void fast_read(const HoursQuery& q, FastBlock& b, const char*& p, const char* end,
               std::optional<std::int64_t> duration) {
    hours::ZoneTable& table = *q.table;
    const hours::HoursIndex& index = index_of(q);
    constexpr std::int64_t DAY = 86400;
    while (b.lines < FastBlock::LINES && static_cast<std::size_t>(end - p) >= LOOKAHEAD) {
        const char* start = p;
        const char* line_end = start + line_length(start, end);
        p = line_end + (*line_end == '\r' && line_end + 1 < end && line_end[1] == '\n' ? 2 : line_end < end ? 1 : 0);
        b.text[b.lines] = std::string_view(start, static_cast<std::size_t>(line_end - start));
        std::int64_t civil, t, d;
        const std::size_t length = fast_civil(start, civil);
        const char* after = start + length;
        bool quick = length != 0 && after <= line_end;
        if (quick && duration) {
            d = *duration;
            for (const char* c = after; c < line_end; ++c) quick &= *c == ' ' || *c == '\t';
        } else if (quick) {
            quick = after < line_end && (*after == ' ' || *after == '\t' || *after == ',') &&
                    fast_duration(after + 1, line_end, d);
        }
        if (quick) {
            if (civil - 3 * DAY < table.lo || civil + 3 * DAY >= table.hi)
                hours::extend(table, civil - 3 * DAY, civil + 3 * DAY);
            quick = hours::unique_instant(table, civil, t) && hours::detail::inside(index, t);
        }
        b.quick[b.lines] = quick;
        if (quick) {
            b.slot[b.lines] = static_cast<std::uint16_t>(b.count);
            b.t[b.count] = instant(t);
            b.d[b.count++] = seconds{d};
        }
        ++b.lines;
    }
}

// Answers the block's lines of the common form by the span form (which
// waits on memory for a group at once); one without an answer goes the
// general way.
void fast_answer(const HoursQuery& q, FastBlock& b) {
    for (std::size_t from = 0; from < b.count;) {
        const hours::SpanResult r =
            hours::add_working_time(index_of(q), std::span(b.t + from, b.count - from),
                                    std::span(b.d + from, b.count - from), std::span(b.answer + from, b.count - from));
        from += r.answered;
        if (from == b.count) break;
        for (std::size_t i = 0; i < b.lines; ++i)
            if (b.quick[i] && b.slot[i] == from) b.quick[i] = 0;
        ++from;
    }
}

// The dates of a stretch of days as text, for writing many time stamps:
// a copy instead of a conversion each.
struct DateTexts {
    engine::Days first = 0;
    std::vector<char> text;  // DATE_TEXT_SIZE bytes a day from `first`

    // Holds the days first..last (and more: whole stretches of 20 years).
    void cover(engine::Days from, engine::Days to) {
        const auto have = static_cast<engine::Days>(text.size() / DATE_TEXT_SIZE);
        if (!text.empty() && from >= first && to < first + have) return;
        const engine::Days lo =
            std::max<engine::Days>(engine::CIVIL_FIRST_DAY, std::min(from, text.empty() ? from : first) - 7305);
        const engine::Days hi =
            std::min<engine::Days>(engine::CIVIL_LAST_DAY, std::max(to, text.empty() ? to : first + have) + 7305);
        text.resize(static_cast<std::size_t>(hi - lo + 1) * DATE_TEXT_SIZE);
        for (engine::Days d = lo; d <= hi; ++d)
            format_date(d, text.data() + static_cast<std::size_t>(d - lo) * DATE_TEXT_SIZE);
        first = lo;
    }
};

// Writes the time stamp of t with `offset` at o as time_stamp_chars does; its length.
std::size_t fast_stamp(hours::Instant t, std::int64_t offset, DateTexts& dates, char* o) {
    const std::int64_t local = t.time_since_epoch().count() + offset;
    const std::int64_t day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    if (offset % 60 != 0 || day < engine::CIVIL_FIRST_DAY || day > engine::CIVIL_LAST_DAY) [[unlikely]]
        return hours::time_stamp_chars(t, seconds{offset}, o);
    dates.cover(static_cast<engine::Days>(day), static_cast<engine::Days>(day));
    std::memcpy(o, dates.text.data() + static_cast<std::size_t>(day - dates.first) * DATE_TEXT_SIZE, DATE_TEXT_SIZE);
    const auto sod = static_cast<std::uint32_t>(local - day * 86400);
    using calendars::detail::two_digits;
    o[10] = 'T';
    two_digits(sod / 3600, o + 11);
    o[13] = ':';
    two_digits(sod / 60 % 60, o + 14);
    char* p = o + 16;
    if (sod % 60 != 0) {
        *p = ':';
        two_digits(sod % 60, p + 1);
        p += 3;
    }
    const auto a = static_cast<std::uint32_t>(offset < 0 ? -offset : offset);
    p[0] = offset < 0 ? '-' : '+';
    two_digits(a / 3600, p + 1);
    p[3] = ':';
    two_digits(a / 60 % 60, p + 4);
    return static_cast<std::size_t>(p + 6 - o);
}

// Answers input `in` line by line as it arrives; the exit status.  `count`:
// add's DURATION for every line (hours add - DURATION).
int run_batch(const HoursQuery& q, int in, std::optional<std::string_view> count) {
    std::string answers, error;
    answers.reserve(ANSWERS_BLOCK + 64 * FastBlock::LINES);
    long number = 0;
    bool failed = false, input_start = true;
    const int wanted = count ? 1 : q.question->count;
    const std::string names = count ? "T" : q.question->operands;
    // The general way: the line split into fields and answered by answer().
    const auto one = [&](std::string_view line, bool too_long) {
        ++number;
        error.clear();
        bool ok = true;
        if (too_long) {
            error = too_long_error(line);
            ok = false;
        } else if (!blank_line(line)) {
            const LineFields f = split_line(line);
            bool closed;
            if (f.count == wanted) {
                const std::string_view other = count ? *count : wanted == 2 ? f.field[1] : std::string_view();
                const std::size_t at = answers.size();
                ok = answer(q, f.field[0], other, answers, error, closed);
                if (!ok) answers.resize(at);
            } else {
                error = "expected " + names + ", found " + quoted_input(line);
                ok = false;
            }
        }
        answers += '\n';
        if (!ok) {
            failed = true;
            say_line_error(number, error);
        }
    };
    // add: blocks of lines of the common form, answered together.
    const bool fast = q.question->question == HoursQuestion::ADD;
    // The one duration of every line, when it has the common form.
    std::optional<std::int64_t> duration;
    if (count) {
        const std::string padded = std::string(*count) + std::string(LOOKAHEAD, ' ');
        std::int64_t d;
        if (fast_duration(padded.data(), padded.data() + count->size(), d)) duration = d;
    }
    const bool fast_lines = fast && (!count || duration);
    auto block = std::make_unique<FastBlock>();
    DateTexts dates;
    // The answers of a block of the common form go straight into a block of
    // bytes of their own, the zone's offset from its table; the general
    // way's through `answers`.
    constexpr std::size_t ANSWER_MOST = hours::TIME_STAMP_MOST_CHARS + 1;
    const std::unique_ptr<char[]> fast_out(new char[FastBlock::LINES * ANSWER_MOST]);
    std::vector<std::int64_t> offsets(FastBlock::LINES);
    const auto write_block = [&]() {
        FastBlock& b = *block;
        fast_answer(q, b);
        // The zone's offsets of the answers first, asking early for the text
        // of each one's date (a table too large to stay near): the answers
        // then wait on memory together.
        for (std::size_t k = 0; k < b.count; ++k) {
            const std::int64_t at = b.answer[k].time_since_epoch().count();
            offsets[k] = hours::offset_at(*q.table, at);
            const std::int64_t day = (at + offsets[k]) / 86400;
            if (!dates.text.empty() && day >= dates.first &&
                static_cast<std::size_t>(day - dates.first) * DATE_TEXT_SIZE < dates.text.size())
                __builtin_prefetch(dates.text.data() + static_cast<std::size_t>(day - dates.first) * DATE_TEXT_SIZE);
        }
        char* o = fast_out.get();
        for (std::size_t i = 0; i < b.lines; ++i) {
            if (!b.quick[i]) {
                answers.append(fast_out.get(), static_cast<std::size_t>(o - fast_out.get()));
                o = fast_out.get();
                one(b.text[i], false);
                continue;
            }
            ++number;
            o += fast_stamp(b.answer[b.slot[i]], offsets[b.slot[i]], dates, o);
            *o++ = '\n';
        }
        answers.append(fast_out.get(), static_cast<std::size_t>(o - fast_out.get()));
        b.lines = b.count = 0;
    };
    const InputEnd how = read_units(in, unit_scan(InputUnit::LINE), [&](std::string_view lines, Round round) {
        if (input_start && !lines.empty()) {
            input_start = false;
            if (lines.substr(0, 3) == "\xEF\xBB\xBF") lines.remove_prefix(3);
        }
        if (round == Round::TOO_LONG) {
            one(lines, true);
        } else {
            const char* p = lines.data();
            const char* const end = p + lines.size();
            while (p < end) {
                if (fast_lines) {
                    fast_read(q, *block, p, end, duration);
                    if (block->lines > 0) {
                        write_block();
                        if (answers.size() >= ANSWERS_BLOCK) {
                            if (!out_write(answers)) return false;
                            answers.clear();
                        }
                        continue;
                    }
                }
                // The general way: a line near the text's end, or every line of another question.
                std::size_t pos = static_cast<std::size_t>(p - lines.data());
                std::string_view line;
                next_line(lines, pos, line);
                p = lines.data() + pos;
                one(line, false);
                if (answers.size() >= ANSWERS_BLOCK) {
                    if (!out_write(answers)) return false;
                    answers.clear();
                }
            }
        }
        const bool written = out_write(answers);  // each round's answers go out before the next read waits
        answers.clear();
        return written;
    });
    if (how == InputEnd::FAILED) {
        out_finish(0);
        return 2;
    }
    return out_finish(failed ? 1 : 0);
}

// The columns of a CSV run, as given on the command line.
struct Columns {
    std::string date, other, result;
    std::optional<std::string> count;  // add --count DURATION
    char delimiter = ',';
};

int run_csv(const HoursQuery& q, const Columns& columns, int in, std::string_view name) {
    CsvReader reader;
    reader.delimiter = columns.delimiter;
    CsvRecord row;
    int date = -1, other = -1, need = 0;
    bool header = false, no_columns = false, failed = false;
    std::string answers, result, error;
    const bool two = q.question->count == 2 && !columns.count;
    const auto record = [&]() {
        if (row.blank) {  // written back as it stands
            answers += row.text;
            answers += row.line_end;
            return true;
        }
        if (!header) {
            if (row.unterminated) {
                say_error("the header (line " + std::to_string(row.line) + "): a quoted field has no closing quote");
                return false;
            }
            date = find_column(row.fields, "--date-column", columns.date, error);
            if (date >= 0 && two)
                other = find_column(row.fields,
                                    q.question->question == HoursQuestion::ADD ? "--count-column" : "--end-column",
                                    columns.other, error);
            if (date < 0 || (two && other < 0)) {
                say_error(error);
                return false;
            }
            need = std::max(date, other) + 1;
            header = true;
            answers += row.text;
            answers += columns.delimiter;
            csv_append_field(answers, columns.result, columns.delimiter);
            answers += row.line_end;
            return true;
        }
        result.clear();
        error.clear();
        bool ok = false, closed;
        if (row.unterminated)
            error = "a quoted field has no closing quote";
        else if (static_cast<int>(row.fields.size()) < need)
            error = "the row has " + std::to_string(row.fields.size()) + " fields, the columns need " +
                    std::to_string(need);
        else
            ok = answer(q, row.fields[static_cast<std::size_t>(date)],
                        other >= 0      ? row.fields[static_cast<std::size_t>(other)]
                        : columns.count ? std::string_view(*columns.count)
                                        : std::string_view(),
                        result, error, closed);
        if (!ok) {
            failed = true;
            result.clear();
            say_line_error(row.line, error);
        }
        answers += row.text;
        answers += columns.delimiter;
        csv_append_field(answers, result, columns.delimiter);
        answers += row.line_end;
        return true;
    };
    const InputEnd how = read_units(
        in, unit_scan(InputUnit::CSV_RECORD, columns.delimiter),
        [&](std::string_view records, Round) {
            csv_continue(reader, records);
            while (csv_next(reader, row)) {
                if (!record()) {
                    no_columns = true;
                    return false;
                }
            }
            // Nothing goes out before the header is read: a header without
            // the columns leaves the output empty.
            if (!header) return true;
            const bool written = out_write(answers);
            answers.clear();
            return written;
        },
        name);
    if (how == InputEnd::FAILED || no_columns) return 2;
    if (!header) {
        say_error("the CSV input is empty: it needs a header line");
        return 2;
    }
    out_write(answers);
    return out_finish(failed ? 1 : 0);
}

int run_csv_file(const CommandLine& line, const HoursQuery& q, int in) {
    const HoursQuestion question = q.question->question;
    if ((line.operands >= 1 && line.a != "-") || line.operands >= 2)
        return usage_error("--csv reads FILE or standard input: no operand but -");
    Columns cols{line.date_column, question == HoursQuestion::ADD ? line.count_column : line.end_column,
                 line.result_column.value_or("result"), line.count, line.delimiter.value_or(',')};
    if (cols.date.empty()) return usage_error("--csv needs --date-column");
    if (question == HoursQuestion::ADD && cols.count && !cols.other.empty())
        return usage_error("--count and --count-column: give one of them");
    if (question == HoursQuestion::ADD && !cols.count && cols.other.empty())
        return usage_error("--csv needs --count-column or --count");
    if (question == HoursQuestion::BETWEEN && cols.other.empty()) return usage_error("--csv needs --end-column");
    if (question != HoursQuestion::ADD && cols.count) return usage_error("--count goes with add");
    if (question != HoursQuestion::ADD && !line.count_column.empty())
        return usage_error("--count-column goes with add");
    if (question != HoursQuestion::BETWEEN && !line.end_column.empty())
        return usage_error("--end-column goes with between");
    if (cols.count) {
        seconds d;
        std::string reason;
        if (!hours::parse_duration(*cols.count, d, reason)) {
            say_error(field_error("--count", *cols.count, reason));
            return 2;
        }
    }
    const std::string& path = *line.csv;
    if (path.empty() || path == "-") return run_csv(q, cols, in, "standard input");
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        say_error("cannot open " + quoted_input(path) + ": " + std::strerror(errno));
        return 2;
    }
    const int status = run_csv(q, cols, fd, quoted_input(path));
    close(fd);
    return status;
}

// ---------------------------------------------------------------- the schedule

// What makes a working day closed all day, and a day off one.
std::string closed_reason(const daycount::Calendar& cal, engine::Days day) {
    const std::optional<std::string> off = cal.day_off(std::chrono::sys_days{std::chrono::days{day}});
    return off ? *off : "no openings";
}

void append_date(std::string& out, engine::Days d) {
    char text[DATE_TEXT_SIZE];
    format_date(d, text);
    out.append(text, DATE_TEXT_SIZE);
}

// One day of the schedule, in `format`.
void schedule_line(const HoursQuery& q, const daycount::Calendar& cal, const hours::DaySchedule& d,
                   HolidayFormat format, bool& any, std::string& out) {
    const std::string reason = d.openings.empty() ? closed_reason(cal, d.day) : std::string();
    switch (format) {
        case HolidayFormat::CSV:
            if (d.openings.empty()) {
                append_date(out, d.day);
                out += ",,,";
                csv_append_text(out, reason);
                out += "\r\n";
            }
            for (const hours::Interval& i : d.openings) {
                append_date(out, d.day);
                out += ',';
                append_instant(q, i.begin.time_since_epoch().count(), out);
                out += ',';
                append_instant(q, i.end.time_since_epoch().count(), out);
                out += ",\r\n";
            }
            break;
        case HolidayFormat::JSON:
            out += any ? ",\n  {" : "\n  {";
            any = true;
            out += "\"date\":\"";
            append_date(out, d.day);
            out += "\",\"openings\":[";
            for (std::size_t k = 0; k < d.openings.size(); ++k) {
                out += k ? ",{\"open\":\"" : "{\"open\":\"";
                append_instant(q, d.openings[k].begin.time_since_epoch().count(), out);
                out += "\",\"close\":\"";
                append_instant(q, d.openings[k].end.time_since_epoch().count(), out);
                out += "\"}";
            }
            out += ']';
            if (d.openings.empty()) {
                out += ",\"closed\":";
                json_append_string(out, reason);
            }
            out += '}';
            break;
        default:
            append_date(out, d.day);
            for (const hours::Interval& i : d.openings) {
                out += ' ';
                append_instant(q, i.begin.time_since_epoch().count(), out);
                out += '/';
                append_instant(q, i.end.time_since_epoch().count(), out);
            }
            if (d.openings.empty()) {
                out += ' ';
                out += reason;
            }
            out += '\n';
    }
}

int run_list(const CommandLine& line, const HoursQuery& q, const daycount::Calendar& cal) {
    Query days;
    days.calendar = &cal;
    days.today = local_today;
    days.outside_note = q.outside_note;
    engine::Days from = 0, to = 0;
    std::string error;
    if (!read_day(days, "FROM", line.a, from, error) || !read_day(days, "TO", line.b, to, error)) {
        say_error(error);
        return 2;
    }
    if (to < from) {
        say_error(field_error("TO", line.b, "before FROM " + date_text(from)));
        return 2;
    }
    const HolidayFormat format = line.format.value_or(HolidayFormat::TEXT);
    out_widen_pipe();
    std::string& out = out_state.buffer;
    if (format == HolidayFormat::CSV) out += "date,open,close,closed\r\n";
    if (format == HolidayFormat::JSON) out += '[';
    bool any = false;
    std::vector<hours::DaySchedule> schedule;
    // A year at a time, each written out as it fills a block.
    for (engine::Days first = from; first <= to;) {
        const engine::Days last = std::min<engine::Days>(to, first + 365);
        schedule.clear();
        hours::schedule_of_days(index_of(q), first, last, schedule);
        for (const hours::DaySchedule& d : schedule) schedule_line(q, cal, d, format, any, out);
        if (out.size() >= (1 << 16) && !out_flush()) break;
        first = last + 1;
    }
    if (format == HolidayFormat::JSON) out += any ? "\n]\n" : "]\n";
    return out_finish(0);
}

}  // namespace

// ---------------------------------------------------------------- the command

int run_hours(const CommandLine& line, const daycount::Calendar& cal, std::string (*outside_note)(int year), int in) {
    if (line.question.empty()) return usage_error(std::string("a question is needed (") + QUESTION_LIST + ")");
    const QuestionWord* word = nullptr;
    for (const QuestionWord& w : QUESTIONS)
        if (line.question == w.word) word = &w;
    if (word == nullptr)
        return usage_error("unknown question " + quoted_input(line.question) + " (" + QUESTION_LIST + ")");
    const bool list = word->question == HoursQuestion::LIST;
    if (line.format && !list) return usage_error("--format goes with list");
    if (line.seconds && word->question != HoursQuestion::BETWEEN) return usage_error("--seconds goes with between");

    // The hours and their zone (the library's checks and messages).
    std::optional<WorkingHours> working;
    try {
        daycount::HoursOptions options;
        options.openings = line.hours;
        options.zone = line.zone;
        working = WorkingHours::of(cal, options);
    } catch (const daycount::Error& e) {
        say_error(e.message());
        return 2;
    }
    std::optional<std::int64_t> now;
    HoursQuery q;
    q.question = word;
    q.hours = &*working;
    q.count = internal::hours_count(*working);
    q.seconds = line.seconds;
    q.outside_note = outside_note;
    q.now = &now;

    const bool has_a = line.operands >= 1, has_b = line.operands >= 2;
    // Many answers (a batch, a CSV file, a schedule): the zone's offsets from a table.
    hours::ZoneTable table(*q.count.zone);
    if (list) {
        if (line.csv || (has_a && line.a == "-"))
            return usage_error(std::string("list takes FROM TO, not ") + (line.csv ? "--csv" : "-"));
        if (!has_b) return usage_error("expected the operands FROM TO");
        q.table = &table;
        return run_list(line, q, cal);
    }
    if (line.csv) {
        q.table = &table;
        return run_csv_file(line, q, in);
    }
    if (!line.date_column.empty() || !line.count_column.empty() || !line.end_column.empty() || line.result_column)
        return usage_error("the column options need --csv");
    if (line.delimiter) return usage_error("--delimiter needs --csv");
    if (line.count) return usage_error("--count needs --csv (in a batch: daycalc hours add - DURATION)");
    if (has_a && line.a == "-") {
        q.table = &table;
        if (!has_b) return run_batch(q, in, std::nullopt);
        if (word->question != HoursQuestion::ADD)
            return usage_error("'-' reads the operands from standard input: no other operand");
        seconds d;
        std::string reason;
        if (!hours::parse_duration(line.b, d, reason)) {
            say_error(field_error("DURATION", line.b, reason));
            return 2;
        }
        return run_batch(q, in, std::string_view(line.b));  // one DURATION for every T read
    }
    if (line.operands < word->count) return usage_error(std::string("expected the operands ") + word->operands);
    if (word->count == 1 && has_b)
        return usage_error("unexpected argument " + quoted_input(line.b) + " (operands: " + word->operands + ")");

    std::string result, error;
    bool closed = false;
    if (!answer(q, line.a, line.b, result, error, closed)) {
        say_error(error);
        return 2;
    }
    result += '\n';
    out_put(result);
    return out_finish(closed ? 1 : 0);
}

}  // namespace daycount::daycalc

// market_batch.cpp - the loops of the fast path for adjust's and add's
// market lines and rows: read at fixed places, answered from the market
// calendar's tables, written as the general path writes them.
#include "market_batch.h"

#include <cstring>

namespace daycount::daycalc {

using namespace fast_detail;

namespace {

enum class Kind : std::uint8_t { ADJUST, ADD };

// The operands of a line or row: DATE, and add's N, with its unit when it
// is a period.
struct MarketValues {
    Days day = 0;
    std::int64_t n = 0;
    bool period = false;
    TimeUnit unit = TimeUnit::DAYS;
};

// A unit letter at q (then past it): d, w, m or y in either case.
[[gnu::always_inline]] inline bool unit_at(const char*& q, TimeUnit& unit) {
    switch (*q) {
        case 'd':
        case 'D': unit = TimeUnit::DAYS; break;
        case 'w':
        case 'W': unit = TimeUnit::WEEKS; break;
        case 'm':
        case 'M': unit = TimeUnit::MONTHS; break;
        case 'y':
        case 'Y': unit = TimeUnit::YEARS; break;
        default: return false;
    }
    ++q;
    return true;
}

// add's N of every line (add - N, --count N).
[[gnu::always_inline]] inline void fixed_count(const View& f, const MarketBatch& m, MarketValues& v) {
    if (m.fixed) {
        v.n = m.fixed->count;
        v.period = true;
        v.unit = m.fixed->unit;
    } else {
        v.n = f.count;
    }
}

// The answer to `v`, as market_answer (or, for a working-day count, answer)
// gives it; false where the general path answers (a result outside the
// calendar, whose message it writes).
template <Kind KIND>
[[gnu::always_inline]] inline bool market_answer_of(const View& f, const MarketBatch& m, const MarketValues& v,
                                                    Days& answer) {
    if constexpr (KIND == Kind::ADJUST) {
        if (m.moves == nullptr) {  // unadjusted: the date itself
            if (v.day < f.first_day || v.day > f.last_day) return false;
            answer = v.day;
            return true;
        }
        if (internal::table_adjust(m.tables, m.moves, v.day, answer)) [[likely]]
            return true;
        return v.day >= f.first_day && v.day <= f.last_day &&
               internal::market_adjust(*m.cal, v.day, m.convention, answer);
    } else {
        daycount::Period p{static_cast<std::int32_t>(v.n), v.unit};
        if (!v.period) {
            if (f.calendar_days) {
                if (!m.convention_given) return false;  // a landing rule: the general path's
                p.unit = TimeUnit::DAYS;
            } else if (v.n != 0) {
                // Working days, as the plain fast path counts them.
                std::int64_t day = 0;
                if (!answer_of<Mode::WORKING_DAYS>(f, Values{v.day, 0, v.n}, day)) return false;
                answer = static_cast<Days>(day);
                return true;
            } else if (!m.convention_given) {
                if (v.day < f.first_day || v.day > f.last_day) return false;
                answer = v.day;
                return true;
            }
        }
        // From the tables, inline, where they answer.
        bool found = false;
        switch (p.unit) {
            case TimeUnit::DAYS:
                found = internal::table_add<TimeUnit::DAYS>(m.tables, m.moves, v.day, p.count, false, answer);
                break;
            case TimeUnit::WEEKS:
                found = internal::table_add<TimeUnit::WEEKS>(m.tables, m.moves, v.day, p.count, false, answer);
                break;
            case TimeUnit::MONTHS:
                found =
                    internal::table_add<TimeUnit::MONTHS>(m.tables, m.moves, v.day, p.count, m.end_of_month, answer);
                break;
            case TimeUnit::YEARS:
                found = internal::table_add<TimeUnit::YEARS>(m.tables, m.moves, v.day, p.count, m.end_of_month, answer);
                break;
        }
        if (found) [[likely]]
            return true;
        return v.day >= f.first_day && v.day <= f.last_day &&
               internal::market_add_period(*m.cal, v.day, p, m.convention, m.end_of_month, answer);
    }
}

template <Kind KIND, bool FIXED>
[[gnu::always_inline]] inline bool read_market_line(const View& f, const MarketBatch& m, const char* p, MarketValues& v,
                                                    const char*& after) {
    if (!read_date(f, p, v.day)) return false;
    const char* q = p + DATE_TEXT_SIZE;
    if constexpr (KIND == Kind::ADD) {
        if constexpr (FIXED) {
            fixed_count(f, m, v);
        } else {
            if (!is_separator(*q)) return false;
            ++q;
            if (!plain_count(q, v.n)) return false;
            v.period = unit_at(q, v.unit);
        }
    }
    const std::size_t end = line_end_at(q);
    if (end == 0) return false;
    after = q + end;
    return true;
}

template <Kind KIND, bool FIXED>
[[gnu::always_inline]] inline bool read_market_row(const View& f, const MarketBatch& m, const char* p, MarketValues& v,
                                                   std::size_t& end, std::size_t& line_end) {
    RowBytes r;
    if (!row_bytes(p, f.delimiter, r)) return false;
    end = static_cast<std::size_t>(__builtin_ctzll(r.line_ends));
    const std::uint64_t before_end = (std::uint64_t{1} << end) - 1;
    if (r.quotes & before_end) return false;
    std::uint64_t delimiters = r.delimiters & before_end;
    std::string_view date, other;
    std::size_t start = 0;
    for (int k = 0; k < f.fields.need; ++k) {
        if (delimiters == 0 && k + 1 < f.fields.need) return false;
        const std::size_t stop = delimiters ? static_cast<std::size_t>(__builtin_ctzll(delimiters)) : end;
        if (k == f.fields.date) date = {p + start, stop - start};
        if (k == f.fields.other) other = {p + start, stop - start};
        delimiters &= delimiters - 1;
        start = stop + 1;
    }
    if (!field_date(f, date, v.day)) return false;
    if constexpr (KIND == Kind::ADD) {
        if constexpr (FIXED) {
            fixed_count(f, m, v);
        } else {
            const char* q = other.data();
            if (other.empty() || !plain_count(q, v.n)) return false;
            v.period = unit_at(q, v.unit);
            if (q != other.data() + other.size()) return false;
        }
    }
    line_end = line_end_at(p + end);
    return true;
}

template <Kind KIND, bool FIXED>
std::size_t market_lines(const FastBatch& batch, const char*& p, const char* end, char*& o, const char* room_end) {
    const View f = view_of(batch);
    const MarketBatch& m = *batch.market;
    std::size_t answered = 0;
    const char* at = p;
    char* out = o;
    if (static_cast<std::size_t>(end - at) < FAST_LOOKAHEAD ||
        static_cast<std::size_t>(room_end - out) < FAST_ANSWER_MOST)
        return 0;
    const char* const last_start = end - FAST_LOOKAHEAD;
    const char* const last_out = room_end - FAST_ANSWER_MOST;
    while (at <= last_start && out <= last_out) {
        MarketValues v;
        const char* next = nullptr;
        Days answer = 0;
        if (!read_market_line<KIND, FIXED>(f, m, at, v, next) || !market_answer_of<KIND>(f, m, v, answer)) break;
        write_date(f, answer, out);
        *out++ = '\n';
        at = next;
        ++answered;
    }
    p = at;
    o = out;
    return answered;
}

template <Kind KIND, bool FIXED>
std::size_t market_rows(const FastBatch& batch, const char*& p, const char* end, char*& o, const char* room_end) {
    const View f = view_of(batch);
    const MarketBatch& m = *batch.market;
    std::size_t answered = 0;
    const char* at = p;
    char* out = o;
    constexpr std::size_t ROOM = FAST_ROW_MOST + FAST_ANSWER_MOST;
    if (static_cast<std::size_t>(end - at) < FAST_LOOKAHEAD || static_cast<std::size_t>(room_end - out) < ROOM)
        return 0;
    const char* const last_start = end - FAST_LOOKAHEAD;
    const char* const last_out = room_end - ROOM;
    while (at <= last_start && out <= last_out) {
        MarketValues v;
        std::size_t row_end = 0, line_end = 0;
        Days answer = 0;
        if (!read_market_row<KIND, FIXED>(f, m, at, v, row_end, line_end) || !market_answer_of<KIND>(f, m, v, answer))
            break;
        for (std::size_t i = 0; i < FAST_ROW_MOST; i += 16) std::memcpy(out + i, at + i, 16);
        out += row_end;
        *out++ = f.delimiter;
        write_date(f, answer, out);
        out[0] = at[row_end];
        out[1] = at[row_end + 1];
        out += line_end;
        at += row_end + line_end;
        ++answered;
    }
    p = at;
    o = out;
    return answered;
}

}  // namespace

void market_fast_setup(FastBatch& f, const Query& q, std::optional<std::string_view> count) {
    if (q.market == nullptr) return;
    const bool fixed_period = count && period_operand(*count);
    const bool wanted =
        q.question == Question::ADJUST || (q.question == Question::ADD && (q.market->convention || fixed_period));
    if (!wanted) return;
    auto m = std::make_shared<MarketBatch>();
    m->cal = q.calendar;
    m->convention = q.market->convention.value_or(internal::DEFAULT_CONVENTION);
    m->convention_given = q.market->convention.has_value();
    m->end_of_month = q.market->end_of_month;
    if (fixed_period) {
        daycount::Period period;
        std::string reason;
        if (!internal::parse_period(*count, period, reason)) return;  // the general path tells why
        m->fixed = period;
    }
    m->tables = internal::market_tables(*q.calendar);  // the whole index too
    m->moves = internal::market_moves(m->tables, m->convention);
    f.market = std::move(m);
}

FastLoop market_loop_for(const FastBatch& f, bool csv) {
    const bool fixed = f.count.has_value() || f.market->fixed.has_value();
    if (f.question == Question::ADJUST)
        return csv ? market_rows<Kind::ADJUST, false> : market_lines<Kind::ADJUST, false>;
    if (fixed) return csv ? market_rows<Kind::ADD, true> : market_lines<Kind::ADD, true>;
    return csv ? market_rows<Kind::ADD, false> : market_lines<Kind::ADD, false>;
}

}  // namespace daycount::daycalc

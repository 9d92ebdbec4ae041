// fast_batch.cpp - the common lines and rows read at fixed places and
// answered from a dense stretch: the stretch built, and the loops.
#include "fast_batch.h"

#include <algorithm>
#include <cstring>

#include "lines.h"
#include "market_batch.h"

namespace daycount::daycalc {

using namespace fast_detail;
using internal::DENSE_MOST_DAYS;

namespace {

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
            calendars::detail::two_digits(static_cast<std::uint32_t>(day), reinterpret_cast<char*>(&dd));
            f.day_text[static_cast<std::size_t>(m + day - 1 - first)] = index << 16 | dd;
        }
        m += length;
        if (++month > 12) month = 1, ++year;
    }
}

template <Mode MODE, bool FIXED>
std::size_t lines_of(const FastBatch& batch, const char*& p, const char* end, char*& o, const char* room_end) {
    const View f = view_of(batch);
    std::size_t answered = 0;
    const char* at = p;
    char* out = o;
    if (static_cast<std::size_t>(end - at) < FAST_LOOKAHEAD ||
        static_cast<std::size_t>(room_end - out) < FAST_ANSWER_MOST)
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
    if (f.market) return market_loop_for(f, csv);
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
        case Question::ADJUST: break;  // market_loop_for's
    }
    return nullptr;
}

}  // namespace

FastBatch fast_batch(const Query& q, std::optional<std::string_view> count) {
    FastBatch f;
    f.question = q.question;
    f.calendar_days = q.calendar_days;
    f.land = q.land;
    f.inclusive = q.inclusive;
    f.first_day = internal::first_day(*q.calendar);
    f.last_day = internal::last_day(*q.calendar);
    f.calendar = q.calendar;
    if (count) {
        std::int64_t n = 0;
        std::string reason;
        if (parse_count(*count, n, reason)) f.count = n;
    }
    if (q.question == Question::CHECK) {
        internal::build_index(*q.calendar);  // weekends: a holiday on one?
        if (!internal::weekend_said_plainly(*q.calendar)) f.kinds_written = static_cast<std::uint8_t>(DayKind::WEEKEND);
    }
    market_fast_setup(f, q, count);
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
    // Without a stretch, the counts of the fast path are the whole index's.
    const auto whole_index = [&] {
        if (!(f.question == Question::ADD && f.calendar_days && f.land == Land::ANY))
            internal::build_index(*f.calendar);
    };
    if (dates.empty()) return whole_index();
    // The span of DENSE_MOST_DAYS that holds most of them (a few dates far
    // off go the general way); none when that is not most of them.
    const Days most = static_cast<Days>(DENSE_MOST_DAYS);
    std::sort(dates.begin(), dates.end());
    std::size_t best = 0, best_count = 0;
    for (std::size_t i = 0, j = 0; j < dates.size(); ++j) {
        while (dates[j] - dates[i] >= most) ++i;
        if (j - i + 1 > best_count) best = i, best_count = j - i + 1;
    }
    if (2 * best_count <= dates.size()) return whole_index();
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
    if ((f.question == Question::ADD && f.calendar_days && f.land == Land::ANY) || f.question == Question::ADJUST)
        return;  // nothing to count
    const auto days = static_cast<std::size_t>(last - first + 1);
    f.before.resize(days + 1);
    f.nth.resize(days);
    const std::uint32_t working = internal::dense_build(*f.calendar, first, last, f.before.data(), f.nth.data());
    f.dense = {first, static_cast<std::uint32_t>(last - first + 1), working, f.before.data(), f.nth.data()};
    if (f.question == Question::CHECK) {  // the kind of each day, the days off from the whole index
        f.day_kind.resize(days);
        const internal::IndexedCount whole = internal::indexed_count(*f.calendar);
        for (std::size_t i = 0; i < days; ++i) {
            DayKind kind = DayKind::WORKING;
            if (f.before[i + 1] == f.before[i]) internal::indexed_day_kind(whole, first + static_cast<Days>(i), kind);
            f.day_kind[i] = static_cast<std::uint8_t>(kind);
        }
    }
}

std::size_t fast_lines(FastBatch& f, const char*& p, const char* end, char*& o, const char* room_end) {
    return loop_for(f, false)(f, p, end, o, room_end);
}

std::size_t fast_rows(FastBatch& f, const char*& p, const char* end, char*& o, const char* room_end) {
    return loop_for(f, true)(f, p, end, o, room_end);
}

}  // namespace daycount::daycalc

// queries.cpp - add, between and check answered.
#include "queries.h"

#include "markets_commands.h"

namespace daycount::daycalc {

namespace {

bool read_date(const Query& q, std::string_view field, std::string_view text, Days& out, std::string& error) {
    std::string reason;
    int offset = 0;
    if (parse_date(text, relative_day(text, offset) ? q.today() : 0, out, reason)) return true;
    error = field_error(field, text, reason);
    return false;
}

bool inside(const Query& q, std::string_view field, std::string_view text, Days d, std::string& error) {
    if (d >= internal::first_day(*q.calendar) && d <= internal::last_day(*q.calendar)) return true;
    error = internal::outside_message(*q.calendar, field, text) + outside_note(q, civil_from_days(d).year);
    return false;
}

// Appends a signed decimal number.
void append_count(std::string& out, std::int64_t n) {
    char digits[24];
    int len = 0;
    std::uint64_t u = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    do {
        digits[len++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0) out += '-';
    while (len > 0) out += digits[--len];
}

void append_date(std::string& out, Days d) {
    const std::size_t at = out.size();
    out.resize(at + DATE_TEXT_SIZE);
    format_date(d, out.data() + at);
}

std::chrono::sys_days day_of(Days d) { return std::chrono::sys_days{std::chrono::days{d}}; }

}  // namespace

std::string outside_note(const Query& q, int year) { return q.outside_note ? q.outside_note(year) : std::string(); }

bool read_day(const Query& q, std::string_view field, std::string_view text, Days& out, std::string& error) {
    return read_date(q, field, text, out, error) && inside(q, field, text, out, error);
}

const char* operand_names(Question question) {
    switch (question) {
        case Question::ADD: return "DATE N";
        case Question::BETWEEN: return "DATE1 DATE2";
        case Question::CHECK:
        case Question::ADJUST: return "DATE";
    }
    return "";
}

int operand_count(Question question) { return question == Question::CHECK || question == Question::ADJUST ? 1 : 2; }

bool answer(const Query& q, std::string_view a, std::string_view b, std::string& out, std::string& error,
            bool& day_off) {
    const Calendar& cal = *q.calendar;
    day_off = false;
    if (q.market != nullptr && market_question(q, b)) return market_answer(q, a, b, out, error);
    switch (q.question) {
        case Question::ADD: {
            Days start;
            std::int64_t n;
            std::string reason;
            if (!read_date(q, "DATE", a, start, error)) return false;
            if (!parse_count(b, n, reason)) {
                error = field_error("N", b, reason);
                return false;
            }
            if (!inside(q, "DATE", a, start, error)) return false;
            const DayNumber from = start;
            DayNumber to = 0;
            const SpanFault fault = q.calendar_days
                                        ? cal.try_add_calendar_days(1, {&from, 0}, {&n, 0}, q.land, {&to, 0})
                                        : cal.try_add(1, {&from, 0}, {&n, 0}, {&to, 0});
            if (fault) {
                // The result lies before the calendar's years or after them:
                // a calendar-day count may land out of them from a day inside.
                const std::int64_t end = std::int64_t{start} + n;
                const Days first = internal::first_day(cal), last = internal::last_day(cal);
                const bool before = q.calendar_days ? end < first || (end <= last && q.land == Land::BEFORE) : n < 0;
                error = fault.message + outside_note(q, before ? cal.first_year() - 1 : cal.last_year() + 1);
                return false;
            }
            append_date(out, static_cast<Days>(to));
            return true;
        }
        // Both dates are checked inside the calendar first, for a message
        // naming the one outside: the count then has nothing to refuse.
        case Question::BETWEEN: {
            Days from, to;
            if (!read_date(q, "DATE1", a, from, error) || !read_date(q, "DATE2", b, to, error)) return false;
            if (!inside(q, "DATE1", a, from, error) || !inside(q, "DATE2", b, to, error)) return false;
            append_count(out, q.inclusive ? cal.between_inclusive(day_of(from), day_of(to))
                                          : cal.between(day_of(from), day_of(to)));
            return true;
        }
        case Question::CHECK: {
            Days d;
            if (!read_date(q, "DATE", a, d, error) || !inside(q, "DATE", a, d, error)) return false;
            const std::optional<std::string> off = cal.day_off(day_of(d));
            day_off = off.has_value();
            out += off ? std::string_view(*off) : std::string_view("working day");
            return true;
        }
        case Question::ADJUST: break;  // market_answer's
    }
    return false;
}

}  // namespace daycount::daycalc

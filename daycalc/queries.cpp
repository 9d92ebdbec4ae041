// queries.cpp - add, between and check answered.
#include "queries.h"

#include "dates.h"
#include "joint_calendars.h"
#include "markets_commands.h"

namespace daycount::daycalc {

using namespace calendars;

namespace {

bool read_date(const Query& q, std::string_view field, std::string_view text, Days& out, std::string& error) {
    std::string reason;
    int offset = 0;
    if (parse_date(text, relative_day(text, offset) ? q.today() : 0, out, reason)) return true;
    error = field_error(field, text, reason);
    return false;
}

bool inside(const Query& q, std::string_view field, std::string_view text, Days d, std::string& error) {
    if (d >= calendar_first_day(*q.calendar) && d <= calendar_last_day(*q.calendar)) return true;
    error = field_error(field, text, outside_calendar(q, civil_from_days(d).year));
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

}  // namespace

std::string outside_calendar(const CalendarRules& cal) {
    return "outside the years of calendar '" + cal.name + "' (" + std::to_string(cal.first_year) + "-" +
           std::to_string(cal.last_year) + ")";
}

std::string outside_calendar(const Query& q, int year) {
    std::string reason = outside_calendar(*q.calendar);
    if (q.outside_note) reason += q.outside_note(year);
    return reason;
}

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
    const CalendarRules& cal = *q.calendar;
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
            const DayResult r = q.calendar_days ? add_calendar_days(*q.index, start, n, q.land)
                                                : add_working_days(*q.index, start, n);
            if (r.status != CountStatus::OK) {
                // Before the calendar's years or after them: a calendar-day
                // count may land out of them from a day inside.
                const std::int64_t end = std::int64_t{start} + n;
                const bool before = q.calendar_days ? end < calendar_first_day(cal) ||
                                                          (end <= calendar_last_day(cal) && q.land == Land::BEFORE)
                                                    : n < 0;
                error = "the result of " + date_text(start) + " " + std::to_string(n) + " lies " +
                        outside_calendar(q, before ? cal.first_year - 1 : cal.last_year + 1);
                return false;
            }
            append_date(out, r.day);
            return true;
        }
        // Both dates are checked inside the calendar first, for a message
        // naming the one outside: the count then has nothing to refuse.
        // Inclusive, DATE1 counts too: to the count when it is the earlier
        // date, against it when it is the later one.
        case Question::BETWEEN: {
            Days from, to;
            if (!read_date(q, "DATE1", a, from, error) || !read_date(q, "DATE2", b, to, error)) return false;
            if (!inside(q, "DATE1", a, from, error) || !inside(q, "DATE2", b, to, error)) return false;
            std::int64_t count = working_days_between(*q.index, from, to).count;
            if (q.inclusive && check_day(*q.index, from).kind == DayKind::WORKING) count += to >= from ? 1 : -1;
            append_count(out, count);
            return true;
        }
        case Question::CHECK: {
            Days d;
            if (!read_date(q, "DATE", a, d, error) || !inside(q, "DATE", a, d, error)) return false;
            const DayCheck r = check_day(*q.index, d);
            day_off = r.kind != DayKind::WORKING;
            out += r.kind == DayKind::WORKING ? "working day" : r.kind == DayKind::WEEKEND ? weekend_name(cal, d) : r.holidays;
            return true;
        }
        case Question::ADJUST: break;  // market_answer's
    }
    return false;
}

}  // namespace daycount::daycalc

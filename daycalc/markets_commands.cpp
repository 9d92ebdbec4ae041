// markets_commands.cpp - add with periods and conventions, adjust, and
// schedule answered.
#include "markets_commands.h"

#include <algorithm>

#include "command_line.h"
#include "output.h"

namespace daycount::daycalc {

namespace {

void append_date(std::string& out, Days d) {
    const std::size_t at = out.size();
    out.resize(at + DATE_TEXT_SIZE);
    format_date(d, out.data() + at);
}

// "the result of DATE WHAT lies outside the years ..." with what the
// default calendar's note adds, on the side the answer left them.
std::string result_outside(const Query& q, Days day, std::string_view what, bool before) {
    return internal::result_outside_message(*q.calendar, day, what) +
           outside_note(q, before ? q.calendar->first_year() - 1 : q.calendar->last_year() + 1);
}

std::chrono::sys_days day_of(Days d) { return std::chrono::sys_days{std::chrono::days{d}}; }
Days day_number(std::chrono::sys_days d) { return static_cast<Days>(d.time_since_epoch().count()); }

bool zero_count(std::string_view n) { return n == "0" || n == "+0" || n == "-0"; }

}  // namespace

bool period_operand(std::string_view n) {
    // A count with a letter after it: a period, or a unit that is none (3x).
    if (n.size() < 2) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const bool count_first = (n[0] >= '0' && n[0] <= '9') || n[0] == '+' || n[0] == '-';
    return count_first && letter(n.back());
}

bool count_or_period(std::string_view field, std::string_view text, std::string& error) {
    std::string reason;
    if (period_operand(text)) {
        daycount::Period p;
        if (internal::parse_period(text, p, reason)) return true;
    } else {
        std::int64_t n = 0;
        if (parse_count(text, n, reason)) return true;
    }
    error = field_error(field, text, reason);
    return false;
}

bool market_question(const Query& q, std::string_view b) {
    if (q.question == Question::ADJUST) return true;
    if (q.question != Question::ADD) return false;
    if (period_operand(b)) return true;
    return q.market->convention && (q.calendar_days || zero_count(b));
}

bool market_answer(const Query& q, std::string_view a, std::string_view b, std::string& out, std::string& error) {
    const Calendar& cal = *q.calendar;
    const Convention convention = q.market->convention.value_or(internal::DEFAULT_CONVENTION);
    Days day, answer;
    if (q.question == Question::ADJUST) {
        if (!read_day(q, "DATE", a, day, error)) return false;
        if (!internal::market_adjust(cal, day, convention, answer)) {
            const bool before = day - internal::first_day(cal) < internal::last_day(cal) - day;
            error = result_outside(q, day, "(" + convention_name(convention) + ")", before);
            return false;
        }
        append_date(out, answer);
        return true;
    }
    // add: a period, a calendar-day count or a count of 0, then the convention.
    std::string reason;
    daycount::Period period;
    if (period_operand(b)) {
        if (!internal::parse_period(b, period, reason)) {
            error = field_error("N", b, reason);
            return false;
        }
    } else {
        std::int64_t n = 0;
        if (!parse_count(b, n, reason)) {
            error = field_error("N", b, reason);
            return false;
        }
        n = std::clamp<std::int64_t>(n, -internal::PERIOD_COUNT_LIMIT, internal::PERIOD_COUNT_LIMIT);
        period = {static_cast<std::int32_t>(n), TimeUnit::DAYS};
    }
    if (!read_day(q, "DATE", a, day, error)) return false;
    if (!internal::market_add_period(cal, day, period, convention, q.market->end_of_month, answer)) {
        error = result_outside(q, day, b, period.count < 0);
        return false;
    }
    append_date(out, answer);
    return true;
}

void format_schedule(const std::vector<ScheduleDate>& dates, HolidayFormat format, std::string& out) {
    static constexpr const char* KINDS[] = {"start", "regular", "stub"};
    if (format == HolidayFormat::CSV) out += "date,unadjusted\n";
    if (format == HolidayFormat::JSON) out += dates.empty() ? "[" : "[\n";
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const ScheduleDate& d = dates[i];
        switch (format) {
            case HolidayFormat::CSV:
                append_date(out, day_number(d.date));
                out += ',';
                append_date(out, day_number(d.unadjusted));
                break;
            case HolidayFormat::JSON:
                out += "  {\"date\":\"";
                append_date(out, day_number(d.date));
                out += "\",\"unadjusted\":\"";
                append_date(out, day_number(d.unadjusted));
                out += "\",\"period\":\"";
                out += KINDS[static_cast<int>(d.kind)];
                out += i + 1 < dates.size() ? "\"},\n" : "\"}\n";
                continue;
            default: append_date(out, day_number(d.date)); break;
        }
        out += '\n';
    }
    if (format == HolidayFormat::JSON) out += "]\n";
}

int run_schedule(const Query& q, const CommandLine& line) {
    ScheduleRequest rq;
    std::string error;
    Days from, to, day;
    if (!read_day(q, "FROM", line.a, from, error) || !read_day(q, "TO", line.b, to, error)) {
        say_error(error);
        return 2;
    }
    rq.from = day_of(from);
    rq.to = day_of(to);
    const struct {
        const std::optional<std::string>& text;
        const char* option;
        std::optional<std::chrono::sys_days>& into;
    } dates[] = {{line.first, "--first", rq.first}, {line.next_to_last, "--next-to-last", rq.next_to_last}};
    for (const auto& d : dates) {
        if (!d.text) continue;
        if (!read_day(q, d.option, *d.text, day, error)) {
            say_error(error);
            return 2;
        }
        d.into = day_of(day);
    }
    rq.every = *line.every;
    rq.direction = line.backward ? Direction::BACKWARD : Direction::FORWARD;
    rq.convention = line.convention.value_or(internal::DEFAULT_CONVENTION);
    rq.end_convention = line.end_convention;
    rq.end_of_month = line.end_of_month;
    // One schedule: from the day count, without the tables a batch would pay for.
    std::vector<ScheduleDate> dates_made;
    if (!internal::market_schedule(*q.calendar, rq, {"FROM", "TO", "--every", "--first", "--next-to-last"}, dates_made,
                                   error)) {
        say_error(error);
        return 2;
    }
    std::string text;
    format_schedule(dates_made, line.format.value_or(HolidayFormat::TEXT), text);
    out_put(text);
    return out_finish(0);
}

}  // namespace daycount::daycalc

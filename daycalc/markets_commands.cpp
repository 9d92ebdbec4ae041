// markets_commands.cpp - add with periods and conventions, adjust, and
// schedule answered.
#include "markets_commands.h"

#include "command_line.h"
#include "dates.h"
#include "market_state.h"
#include "output.h"

namespace daycount::daycalc {

using namespace calendars;

namespace {

void append_date(std::string& out, Days d) {
    const std::size_t at = out.size();
    out.resize(at + DATE_TEXT_SIZE);
    format_date(d, out.data() + at);
}

// The reason for an answer beyond the years, on the side it left them.
std::string beyond(const Query& q, bool before) {
    return outside_calendar(q, before ? q.calendar->first_year - 1 : q.calendar->last_year + 1);
}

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
        markets::Period p;
        if (markets::parse_period(text, p, reason)) return true;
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
    markets::MarketCalendar& cal = *q.market->cal;
    const markets::Convention convention = q.market->convention.value_or(markets::DEFAULT_CONVENTION);
    Days day;
    if (q.question == Question::ADJUST) {
        if (!read_day(q, "DATE", a, day, error)) return false;
        const workdays::DayResult r = markets::adjust(cal, day, convention);
        if (r.status != CountStatus::OK) {
            const bool before = day - cal.first_day < cal.last_day - day;
            error = "the result of " + date_text(day) + " (" + std::string(markets::convention_name(convention)) +
                    ") lies " + beyond(q, before);
            return false;
        }
        append_date(out, r.day);
        return true;
    }
    // add: a period, a calendar-day count or a count of 0, then the convention.
    std::string reason;
    markets::Period period;
    if (period_operand(b)) {
        if (!markets::parse_period(b, period, reason)) {
            error = field_error("N", b, reason);
            return false;
        }
    } else {
        std::int64_t n = 0;
        if (!parse_count(b, n, reason)) {
            error = field_error("N", b, reason);
            return false;
        }
        if (n > markets::PERIOD_COUNT_LIMIT || n < -markets::PERIOD_COUNT_LIMIT) n = n > 0 ? markets::PERIOD_COUNT_LIMIT : -markets::PERIOD_COUNT_LIMIT;
        period = {static_cast<std::int32_t>(n), markets::TimeUnit::DAYS};
    }
    if (!read_day(q, "DATE", a, day, error)) return false;
    const workdays::DayResult r = markets::add_period(cal, day, period, convention, q.market->end_of_month);
    if (r.status != CountStatus::OK) {
        error = "the result of " + date_text(day) + " " + std::string(b) + " lies " + beyond(q, period.count < 0);
        return false;
    }
    append_date(out, r.day);
    return true;
}

void format_schedule(const std::vector<markets::ScheduleDate>& dates, HolidayFormat format, std::string& out) {
    static constexpr const char* KINDS[] = {"start", "regular", "stub"};
    if (format == HolidayFormat::CSV) out += "date,unadjusted\n";
    if (format == HolidayFormat::JSON) out += dates.empty() ? "[" : "[\n";
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const markets::ScheduleDate& d = dates[i];
        switch (format) {
            case HolidayFormat::CSV:
                append_date(out, d.date);
                out += ',';
                append_date(out, d.unadjusted);
                break;
            case HolidayFormat::JSON:
                out += "  {\"date\":\"";
                append_date(out, d.date);
                out += "\",\"unadjusted\":\"";
                append_date(out, d.unadjusted);
                out += "\",\"period\":\"";
                out += KINDS[static_cast<int>(d.kind)];
                out += i + 1 < dates.size() ? "\"},\n" : "\"}\n";
                continue;
            default: append_date(out, d.date); break;
        }
        out += '\n';
    }
    if (format == HolidayFormat::JSON) out += "]\n";
}

int run_schedule(const Query& q, const CommandLine& line) {
    markets::ScheduleRequest rq;
    std::string error;
    Days day;
    if (!read_day(q, "FROM", line.a, rq.from, error) || !read_day(q, "TO", line.b, rq.to, error)) {
        say_error(error);
        return 2;
    }
    const struct {
        const std::optional<std::string>& text;
        const char* option;
        std::optional<Days>& into;
    } dates[] = {{line.first, "--first", rq.first}, {line.next_to_last, "--next-to-last", rq.next_to_last}};
    for (const auto& d : dates) {
        if (!d.text) continue;
        if (!read_day(q, d.option, *d.text, day, error)) {
            say_error(error);
            return 2;
        }
        d.into = day;
    }
    rq.every = *line.every;
    rq.direction = line.backward ? markets::Direction::BACKWARD : markets::Direction::FORWARD;
    rq.convention = line.convention.value_or(markets::DEFAULT_CONVENTION);
    rq.end_convention = line.end_convention;
    rq.end_of_month = line.end_of_month;
    // One schedule: from the day count, without the tables a batch would pay for.
    markets::MarketCalendar cal(*q.index);
    const markets::ScheduleResult r = markets::make_schedule(cal, rq);
    if (r.status != markets::ScheduleStatus::OK) {
        say_error(daycount::detail::schedule_fault_message(r.fault, {"FROM", "TO", "--every", "--first", "--next-to-last"}));
        return 2;
    }
    std::string text;
    format_schedule(r.dates, line.format.value_or(HolidayFormat::TEXT), text);
    out_put(text);
    return out_finish(0);
}

}  // namespace daycount::daycalc

// program.cpp - daycalc's commands chosen and run.
#include "program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "batch.h"
#include "command_line.h"
#include "hours_commands.h"
#include "listings.h"
#include "markets_commands.h"
#include "output.h"
#include "queries.h"
#include "spans.h"

namespace daycount::daycalc {

namespace {

// The local date read for `today` (0 = not read yet: 1970-01-01 is no date
// of the range).
Days local_today_cache = 0;

// The calendars that load, read for the first message that names them.
std::vector<internal::ListedCalendar> calendars_cache;
bool calendars_read = false;

// What a message of a day outside the default calendar adds: that it is
// the default, and the calendars that cover the day's year.
std::string default_calendar_note(int year) {
    if (!calendars_read) {
        calendars_cache = internal::list_calendars();
        calendars_read = true;
    }
    std::string names;
    for (const internal::ListedCalendar& c : calendars_cache)
        if (c.error.empty() && c.first_year <= year && year <= c.last_year)
            names += (names.empty() ? "" : ", ") + c.name;
    std::string note = ", the default calendar";
    if (!names.empty()) note += "; " + names + " cover " + std::to_string(year) + " (choose one with --cal)";
    return note;
}

// Whether an extra day off lies in the years of `cal`.
bool inside_years(const daycount::Calendar& cal, const daycount::ExtraDay& extra) {
    const int year = int{std::chrono::year_month_day{extra.date}.year()};
    return cal.first_year() <= year && year <= cal.last_year();
}

// `cal` with the weekend --weekend gives and the days off of each
// --holidays file (the library's readers); false with the message said.
// An extra day off outside the calendar's years is refused as the library
// refuses it, after the file's name.
bool apply_days_off(const CommandLine& line, daycount::Calendar& cal, bool chosen) {
    try {
        if (line.weekend) cal = cal.with_weekend(daycount::parse_weekend(*line.weekend, "--weekend"));
        for (const std::string& file : line.holidays) {
            const std::vector<daycount::ExtraDay> extra_days = daycount::read_extra_days(file);
            for (const daycount::ExtraDay& extra : extra_days) {
                if (inside_years(cal, extra)) continue;
                const Days day = static_cast<Days>(extra.date.time_since_epoch().count());
                say_error(file + ": " + internal::outside_message(cal, "extra day off", date_text(day)) +
                          (chosen ? "" : default_calendar_note(civil_from_days(day).year)));
                return false;
            }
            cal = cal.with_extra_days(extra_days);
        }
    } catch (const daycount::Error& e) {
        say_error(e.message());
        return false;
    }
    return true;
}

// The calendar --cal names, else DAYCALC_CAL, else the default, with the
// days off of --weekend and --holidays; `chosen` tells whether one was named.
std::optional<daycount::Calendar> load_calendar(const CommandLine& line, bool& chosen) {
    // The library's default when neither --cal nor DAYCALC_CAL names one.
    std::string name(DEFAULT_CALENDAR);
    std::string from;
    chosen = true;
    if (line.cal) {
        name = *line.cal;
    } else if (const char* env = std::getenv("DAYCALC_CAL"); env && *env) {
        name = env;
        from = "DAYCALC_CAL: ";
    } else {
        chosen = false;
    }
    std::optional<daycount::Calendar> cal;
    try {
        cal = daycount::Calendar::named(name);
    } catch (const daycount::Error& e) {
        // A joint calendar's fault names the option it was given by.
        if (from.empty() && e.message().rfind("joint calendar ", 0) == 0) from = "--cal: ";
        say_error(from + e.message());
        return std::nullopt;
    }
    if (!apply_days_off(line, *cal, chosen)) return std::nullopt;
    return cal;
}

int usage_error(const std::string& message, Command command) {
    say_error(usage_message(message, command_name(command)));
    return 2;
}

// Whether `text` is an N of add: a count, or a period (3m); false with
// the message said.
bool count_operand(std::string_view name, std::string_view text) {
    std::string error;
    if (count_or_period(name, text, error)) return true;
    say_error(error);
    return false;
}

// --csv: the columns checked, the file opened (none, or -: standard input
// `in`) and answered.
int run_csv_file(const CommandLine& line, const Query& q, int in) {
    const Command c = line.command;
    if ((line.operands >= 1 && line.a != "-") || line.operands >= 2)
        return usage_error("--csv reads FILE or standard input: no operand but -", c);
    CsvColumns cols{line.date_column, c == Command::ADD ? line.count_column : line.end_column,
                    line.result_column.value_or("result"), line.count, line.delimiter.value_or(',')};
    if (cols.date.empty()) return usage_error("--csv needs --date-column", c);
    if (c == Command::ADD && cols.count && !cols.other.empty())
        return usage_error("--count and --count-column: give one of them", c);
    if (c == Command::ADD && !cols.count && cols.other.empty())
        return usage_error("--csv needs --count-column or --count", c);
    if (c == Command::BETWEEN && cols.other.empty()) return usage_error("--csv needs --end-column", c);
    if (cols.count && !count_operand("--count", *cols.count)) return 2;
    const std::string& path = *line.csv;
    if (path.empty() || path == "-") return run_csv(q, cols, in);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        say_error("cannot open " + quoted_input(path) + ": " + std::strerror(errno));
        return 2;
    }
    const int status = run_csv(q, cols, fd, quoted_input(path));
    close(fd);
    return status;
}

// add, between and check: one answer, a batch, or a CSV file; between
// --per and days: a listing.
int run_question(const CommandLine& line, Question question, int in) {
    bool chosen = false;
    const std::optional<daycount::Calendar> cal = load_calendar(line, chosen);
    if (!cal) return 2;
    Query q;
    q.question = question;
    q.calendar = &*cal;
    q.calendar_days = line.calendar_days;
    q.land = line.land;
    q.inclusive = line.inclusive;
    q.today = local_today;
    if (!chosen) q.outside_note = default_calendar_note;
    const bool has_a = line.operands >= 1, has_b = line.operands >= 2;
    const Command c = line.command;
    // Periods and conventions (add, adjust), on the same calendar.
    const MarketQuery market_query{line.convention, line.end_of_month};
    if (c == Command::ADD || c == Command::ADJUST) q.market = &market_query;
    if (c == Command::SCHEDULE) {
        if (has_a && line.a == "-") return usage_error("schedule takes FROM TO, not -", c);
        if (!has_b) return usage_error("expected the operands FROM TO", c);
        if (!line.every) return usage_error("schedule needs --every PERIOD (1w, 1m, 3m, 6m, 1y ...)", c);
        return run_schedule(q, line);
    }

    if (c == Command::DAYS || line.per) {
        const char* operands = c == Command::DAYS ? "FROM TO" : "DATE1 DATE2";
        if (line.csv || (has_a && line.a == "-"))
            return usage_error(std::string(c == Command::DAYS ? "days" : "--per") + " takes " + operands + ", not " +
                                   (line.csv ? "--csv" : "-"),
                               c);
        if (!has_b) return usage_error(std::string("expected the operands ") + operands, c);
        if (c == Command::DAYS) return run_days(q, line.a, line.b, line.days);
        return run_per_period(q, line.a, line.b, *line.per, line.format.value_or(HolidayFormat::TEXT));
    }
    if (line.csv) return run_csv_file(line, q, in);
    if (!line.date_column.empty() || !line.count_column.empty() || !line.end_column.empty() || line.result_column)
        return usage_error("the column options need --csv", c);
    if (line.delimiter) return usage_error("--delimiter needs --csv", c);
    if (line.count) return usage_error("--count needs --csv (in a batch: daycalc add - N)", c);
    if (has_a && line.a == "-") {
        if (!has_b) return run_batch(q, in);
        if (c != Command::ADD) return usage_error("'-' reads the operands from standard input: no other operand", c);
        if (!count_operand("N", line.b)) return 2;
        return run_batch(q, in, line.b);  // one N for every date read
    }
    if (line.operands < operand_count(q.question))
        return usage_error(std::string("expected the operands ") + operand_names(q.question), c);

    std::string result, error;
    bool day_off = false;
    if (!answer(q, line.a, line.b, result, error, day_off)) {
        say_error(error);
        return 2;
    }
    result += '\n';
    out_put(result);
    return out_finish(day_off ? 1 : 0);
}

}  // namespace

Days local_today() {
    if (local_today_cache == 0) {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        local_today_cache = days_from_civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    }
    return local_today_cache;
}

void program_reset() {
    local_today_cache = 0;
    calendars_cache.clear();
    calendars_read = false;
}

int run_daycalc(int argc, const char* const* argv, int in) {
    const ParsedLine parsed = read_command_line(argc, argv);
    switch (parsed.read) {
        case LineRead::PRINT: out_put(parsed.text); return out_finish(0);
        case LineRead::REFUSED: say_error(parsed.text); return 2;
        case LineRead::RUN: break;
    }
    const CommandLine& line = parsed.line;
    Question question = Question::ADD;
    switch (line.command) {
        case Command::CALENDARS: return line.show ? run_show_calendar(*line.show) : run_calendars();
        case Command::HOLIDAYS: {
            bool chosen = false;
            const std::optional<daycount::Calendar> cal = load_calendar(line, chosen);
            if (!cal) return 2;
            return run_holidays(*cal, line.a,
                                line.operands >= 2 ? std::optional<std::string_view>(line.b) : std::nullopt,
                                line.format.value_or(HolidayFormat::TEXT), chosen ? nullptr : default_calendar_note);
        }
        case Command::HOURS: {
            bool chosen = false;
            const std::optional<daycount::Calendar> cal = load_calendar(line, chosen);
            if (!cal) return 2;
            return run_hours(line, *cal, chosen ? nullptr : default_calendar_note, in);
        }
        case Command::ADD: question = Question::ADD; break;
        case Command::ADJUST: question = Question::ADJUST; break;
        case Command::SCHEDULE: break;  // run_question's, on the calendar
        case Command::BETWEEN:
        case Command::DAYS: question = Question::BETWEEN; break;
        case Command::CHECK: question = Question::CHECK; break;
    }
    return run_question(line, question, in);
}

}  // namespace daycount::daycalc

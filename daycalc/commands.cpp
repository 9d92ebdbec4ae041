// commands.cpp - daycalc's command line and commands.
#include "commands.h"

#include <unistd.h>

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "calendar_source.h"
#include "dates.h"
#include "holiday_format.h"
#include "lines.h"
#include "message_text.h"
#include "output.h"

namespace {

// The local date, read at the first `today` of a run (0 = not read yet:
// 1970-01-01 is no date of the range).
Days local_today_cache = 0;

Days local_today() {
    if (local_today_cache == 0) {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        local_today_cache = days_from_civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    }
    return local_today_cache;
}

bool read_date(std::string_view field, std::string_view text, Days& out, std::string& error) {
    std::string reason;
    if (parse_date(text, text == "today" ? local_today() : 0, out, reason)) return true;
    error = field_error(field, text, reason);
    return false;
}

std::string calendar_years(const WorkCalendar& cal) {
    return std::to_string(cal.first_year) + "-" + std::to_string(cal.last_year);
}

std::string outside_calendar(const WorkCalendar& cal) {
    return "outside the years of calendar '" + cal.name + "' (" + calendar_years(cal) + ")";
}

bool inside(const WorkCalendar& cal, std::string_view field, std::string_view text, Days d, std::string& error) {
    if (d >= calendar_first_day(cal) && d <= calendar_last_day(cal)) return true;
    error = field_error(field, text, outside_calendar(cal));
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

void commands_reset() { local_today_cache = 0; }

bool answer(const Query& q, std::string_view a, std::string_view b, std::string& out, std::string& error,
            bool& day_off) {
    const WorkCalendar& cal = *q.calendar;
    day_off = false;
    switch (q.command) {
    case Command::ADD: {
        Days start;
        std::int64_t n;
        std::string reason;
        if (!read_date("DATE", a, start, error)) return false;
        if (!parse_count(b, n, reason)) {
            error = field_error("N", b, reason);
            return false;
        }
        if (!inside(cal, "DATE", a, start, error)) return false;
        const DayResult r =
            q.calendar_days ? add_calendar_days(*q.index, start, n, q.land) : add_working_days(*q.index, start, n);
        if (r.status != CountStatus::OK) {
            error = "the result of " + date_text(start) + " " + std::to_string(n) + " lies " + outside_calendar(cal);
            return false;
        }
        append_date(out, r.day);
        return true;
    }
    case Command::BETWEEN: {
        Days from, to;
        if (!read_date("DATE1", a, from, error) || !read_date("DATE2", b, to, error)) return false;
        if (!inside(cal, "DATE1", a, from, error) || !inside(cal, "DATE2", b, to, error)) return false;
        const CountResult r = working_days_between(*q.index, from, to);
        if (r.status != CountStatus::OK) {
            error = "the dates lie " + outside_calendar(cal);
            return false;
        }
        append_count(out, r.count);
        return true;
    }
    case Command::CHECK: {
        Days d;
        if (!read_date("DATE", a, d, error) || !inside(cal, "DATE", a, d, error)) return false;
        const DayCheck r = check_day(*q.index, d);
        if (r.status != CountStatus::OK) {
            error = field_error("DATE", a, outside_calendar(cal));
            return false;
        }
        day_off = r.kind != DayKind::WORKING;
        out += r.kind == DayKind::WORKING ? "working day" : r.kind == DayKind::WEEKEND ? "weekend" : r.holidays;
        return true;
    }
    }
    return false;
}

namespace {

// ---------------------------------------------------------------- reading standard input

// Reads up to `size` bytes into buf; -1 with errno on a failure.
ssize_t read_some(int fd, char* buf, std::size_t size) {
    for (;;) {
        const ssize_t n = read(fd, buf, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

constexpr std::size_t READ_BLOCK = 1 << 20;  // bytes of standard input read at once

bool read_all(int fd, std::string& text) {
    std::size_t have = 0;
    for (;;) {
        text.resize(have + READ_BLOCK);
        const ssize_t n = read_some(fd, text.data() + have, READ_BLOCK);
        if (n < 0) {
            text.resize(have);
            say_error(std::string("cannot read standard input: ") + std::strerror(errno));
            return false;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    text.resize(have);
    return true;
}

// ---------------------------------------------------------------- batch lines

const char* operand_names(Command c) {
    return c == Command::ADD ? "DATE N" : c == Command::BETWEEN ? "DATE1 DATE2" : "DATE";
}

// One batch line answered: its answer or an empty line, and the failure's
// message.  False when it could not be answered.
bool batch_line(const Query& q, std::string_view line, long number) {
    const int wanted = q.command == Command::CHECK ? 1 : 2;
    std::string& out = out_state.buffer;
    std::string error;
    const LineFields f = split_line(line);
    bool day_off;
    bool ok = false;
    if (f.count == wanted) {
        ok = answer(q, f.field[0], wanted == 2 ? f.field[1] : std::string_view(), out, error, day_off);
    } else if (f.count == 0) {
        error = "empty line, expected " + std::string(operand_names(q.command));
    } else {
        error = "expected " + std::string(operand_names(q.command)) + ", found " + quoted_input(line);
    }
    out += '\n';
    if (!ok) say_error("line " + std::to_string(number) + ": " + error);
    return ok;
}

// Answers standard input line by line as it arrives; the exit status.
int run_batch(const Query& q, int in) {
    workday_index_build(*q.index);
    std::string text;
    std::size_t have = 0;  // bytes in text; text[0..have) holds no complete line yet after each round
    long number = 0;
    bool failed = false;
    for (;;) {
        if (text.size() < have + READ_BLOCK) text.resize(have + READ_BLOCK);
        const ssize_t n = read_some(in, text.data() + have, READ_BLOCK);
        if (n < 0) {
            say_error(std::string("cannot read standard input: ") + std::strerror(errno));
            out_finish(0);
            return 2;
        }
        const bool end = n == 0;
        have += static_cast<std::size_t>(n);
        std::string_view all(text.data(), have);
        // Complete lines only, but for the last line of the input.
        const std::size_t last_nl = all.rfind('\n');
        const std::size_t usable = end ? have : last_nl == std::string_view::npos ? 0 : last_nl + 1;
        std::size_t pos = 0;
        std::string_view line;
        while (pos < usable && next_line(all.substr(0, usable), pos, line)) {
            if (!batch_line(q, line, ++number)) failed = true;
            if (out_state.buffer.size() >= READ_BLOCK && !out_flush()) break;
        }
        if (!out_flush() || end) break;  // each round's answers go out before the next read waits
        text.erase(0, usable);
        have -= usable;
    }
    return out_finish(failed ? 1 : 0);
}

// ---------------------------------------------------------------- CSV

// The index of the column `wanted` names in the header: a header name, or a
// number from 1.  -1 with a message when there is none.
int find_column(const std::vector<std::string>& header, const std::string& option, const std::string& wanted,
                std::string& error) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == wanted) return static_cast<int>(i);
    if (!wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos && wanted.size() < 6) {
        const int k = std::atoi(wanted.c_str());
        if (k >= 1 && static_cast<std::size_t>(k) <= header.size()) return k - 1;
    }
    std::string names;
    for (std::size_t i = 0; i < header.size(); ++i) names += (i ? ", " : "") + header[i];
    error = field_error(option, wanted, "no such column (the header has " + std::to_string(header.size()) +
                                          " columns: " + names + ")");
    return -1;
}

struct CsvColumns {
    std::string date, other, result;  // as given; other: --count-column or --end-column
};

int run_csv(const Query& q, const CsvColumns& columns, int in) {
    std::string text;
    if (!read_all(in, text)) return 2;
    CsvReader reader = csv_reader(text);
    CsvRecord row;
    if (!csv_next(reader, row)) {
        say_error("the CSV input is empty: it needs a header line");
        return 2;
    }
    std::string error;
    const int date_col = find_column(row.fields, "--date-column", columns.date, error);
    const bool two = q.command != Command::CHECK;
    const int other_col = two && date_col >= 0
                              ? find_column(row.fields, q.command == Command::ADD ? "--count-column" : "--end-column",
                                            columns.other, error)
                              : 0;
    if (date_col < 0 || other_col < 0) {
        say_error(error);
        return 2;
    }
    workday_index_build(*q.index);
    std::string& out = out_state.buffer;
    out += row.text;
    out += ',';
    csv_append_field(out, columns.result);
    out += row.line_end;
    bool failed = false;
    std::string result;
    const int need = std::max(date_col, other_col) + 1;  // fields a row must have
    while (!out_stopped() && csv_next(reader, row)) {
        result.clear();
        error.clear();
        bool ok = false, day_off;
        if (row.unterminated)
            error = "a quoted field has no closing quote";
        else if (static_cast<int>(row.fields.size()) < need)
            error = "the row has " + std::to_string(row.fields.size()) + " fields, the columns need " +
                    std::to_string(need);
        else
            ok = answer(q, row.fields[date_col], two ? std::string_view(row.fields[other_col]) : std::string_view(),
                        result, error, day_off);
        if (!ok) {
            failed = true;
            say_error("line " + std::to_string(row.line) + ": " + error);
        }
        out += row.text;
        out += ',';
        (q.command == Command::CHECK ? csv_append_text : csv_append_field)(out, result);  // check: names
        out += row.line_end;
        if (out.size() >= READ_BLOCK) out_flush();
    }
    return out_finish(failed ? 1 : 0);
}

// ---------------------------------------------------------------- the command line

struct Settings {
    std::string cal;
    std::string a, b;  // the operands
    bool calendar_days = false;
    std::string land = "any";
    std::string format = "text";
    bool csv = false;
    std::string date_column, count_column, end_column, result_column = "result";
};

const char* const CAL_HELP =
    "Calendar: fed (the default), ca, none, a calendar file's NAME or a PATH (DAYCALC_CAL sets the default)";

bool load_calendar(const CLI::Option* cal_option, const Settings& s, WorkCalendar& cal) {
    std::string name = "fed";
    std::string from;
    if (cal_option->count() > 0) {
        name = s.cal;
    } else if (const char* env = std::getenv("DAYCALC_CAL"); env && *env) {
        name = env;
        from = "DAYCALC_CAL: ";
    }
    std::string error;
    if (find_calendar(name, cal, error)) return true;
    say_error(from + error);
    return false;
}

int usage_error(const std::string& message, const std::string& command) {
    say_error(message + " (see: daycalc " + command + (command.empty() ? "" : " ") + "--help)");
    return 2;
}

int run_holidays(const WorkCalendar& cal, const Settings& s, bool last_given) {
    int first = 0, last = 0;
    std::string reason;
    if (!parse_year(s.a, first, reason)) {
        say_error(field_error("YEAR", s.a, reason));
        return 2;
    }
    if (last_given && !parse_year(s.b, last, reason)) {
        say_error(field_error("LAST_YEAR", s.b, reason));
        return 2;
    }
    if (!last_given) last = first;
    if (last < first) {
        say_error(field_error("LAST_YEAR", s.b, "before YEAR " + std::to_string(first)));
        return 2;
    }
    if (first < cal.first_year || last > cal.last_year) {
        say_error(field_error(first < cal.first_year ? "YEAR" : "LAST_YEAR", first < cal.first_year ? s.a : s.b,
                              outside_calendar(cal)));
        return 2;
    }
    HolidayList list;
    list.calendar = cal.name;
    for (int y = first; y <= last; ++y) observed_holidays(cal, y, list.holidays);
    std::string text;
    if (s.format == "csv")
        format_csv(list, text);
    else if (s.format == "json")
        format_json(list, text);
    else if (s.format == "ics") {
        std::int64_t stamp = 0;
        if (!ics_stamp(std::getenv("SOURCE_DATE_EPOCH"), std::time(nullptr), stamp, reason)) {
            say_error(reason);
            return 2;
        }
        format_ics(list, stamp, text);
    } else
        format_text(list, text);
    out_put(text);
    return out_finish(0);
}

int run_calendars() {
    std::string text;
    for (const CalendarListing& c : list_calendars()) {
        text += c.name + '\t' + std::to_string(c.first_year) + '-' + std::to_string(c.last_year) + '\t' +
                c.description + '\t' + c.origin + '\n';
    }
    out_put(text);
    return out_finish(0);
}

// The operands and options of one command, as CLI11 knows them.
struct CommandLine {
    CLI::App* sub = nullptr;
    CLI::Option* a = nullptr;  // the first operand (DATE, DATE1, YEAR)
    CLI::Option* b = nullptr;  // the second (N, DATE2, LAST_YEAR), or none
    CLI::Option* cal = nullptr;
};

// The options of the command `c.sub`, bound to `s`.
void add_command_options(CommandLine& c, Settings& s) {
    CLI::App* sub = c.sub;
    const std::string name = sub->get_name();
    if (name == "calendars") {
        sub->footer(
            "Lines of NAME, FIRST-LAST years, DESCRIPTION and ORIGIN, separated by tabs.\n\n"
            "Examples:\n"
            "  daycalc calendars\n"
            "  daycalc calendars | cut -f1                 the names alone");
        return;
    }
    c.cal = sub->add_option("--cal", s.cal, CAL_HELP);
    if (name == "holidays") {
        c.a = sub->add_option("YEAR", s.a, "First year")->required();
        c.b = sub->add_option("LAST_YEAR", s.b, "Last year (YEAR when not given)");
        sub->add_option("--format", s.format, "Output format")->check(CLI::IsMember({"text", "csv", "json", "ics"}));
        sub->footer(
            "Examples:\n"
            "  daycalc holidays 2026\n"
            "  daycalc holidays --cal ca --format csv 2026 2030\n"
            "  daycalc holidays --format ics 2026 > holidays.ics");
        return;
    }
    if (name == "add") {
        c.a = sub->add_option("DATE", s.a, "Start: YYYY-MM-DD, MM/DD/YYYY, today, or - for lines from standard input");
        c.b = sub->add_option("N", s.b, "Days to count: 10, +10 or -10");
        CLI::Option* days = sub->add_flag("--calendar-days", s.calendar_days, "Count calendar days, not working days");
        sub->add_option("--land", s.land, "Where a calendar-day count ending on a day off lands")
            ->check(CLI::IsMember({"any", "after", "before"}))
            ->needs(days);
        sub->footer(
            "Examples:\n"
            "  daycalc add 2026-01-05 10                   2026-01-20 (Martin Luther King Day skipped)\n"
            "  daycalc add 2026-01-05 -3                   2025-12-30\n"
            "  daycalc add --calendar-days --land after 2026-01-05 26   2026-02-02\n"
            "  daycalc add --cal ca - < lines.txt          'DATE N' lines, one answer each\n"
            "  daycalc add --csv --date-column start --count-column days < in.csv > out.csv");
    } else if (name == "between") {
        c.a = sub->add_option("DATE1", s.a, "From: YYYY-MM-DD, MM/DD/YYYY, today, or -");
        c.b = sub->add_option("DATE2", s.b, "To: YYYY-MM-DD, MM/DD/YYYY or today");
        sub->footer(
            "Examples:\n"
            "  daycalc between 2026-01-05 2026-01-20       10\n"
            "  daycalc between 2026-01-20 2026-01-05       -10\n"
            "  daycalc between - < pairs.txt               'DATE1 DATE2' lines");
    } else {
        c.a = sub->add_option("DATE", s.a, "YYYY-MM-DD, MM/DD/YYYY, today, or -");
        sub->footer(
            "Examples:\n"
            "  daycalc check 2026-12-25                    Christmas (exit status 1)\n"
            "  daycalc check --cal none 2026-12-25         working day (exit status 0)\n"
            "  daycalc check - < dates.txt                 one line for each date");
    }
    sub->add_flag("--csv", s.csv, "Read CSV with a header from standard input, write it with a result column");
    sub->add_option("--date-column", s.date_column, "--csv: the column of the dates (a header name or a number from 1)");
    if (name == "add") sub->add_option("--count-column", s.count_column, "--csv: the column of the counts N");
    if (name == "between") sub->add_option("--end-column", s.end_column, "--csv: the column of the dates DATE2");
    sub->add_option("--result-column", s.result_column, "--csv: the name of the result column (default: result)");
}

}  // namespace

int run_daycalc(int argc, const char* const* argv, int in) {
    Settings s;
    CLI::App app{"daycalc: business-day arithmetic over the years 1583 to 9999", "daycalc"};
    app.set_version_flag("--version", "daycalc " DAYCALC_VERSION);
    app.require_subcommand(1);
    app.footer(
        "Examples:\n"
        "  daycalc add 2026-01-05 10             10 working days after January 5\n"
        "  daycalc between 2026-01-01 2026-12-31 working days of 2026 after New Year's Day\n"
        "  daycalc check --cal ca today          is today a working day in California?\n"
        "  daycalc holidays --format ics 2026    the federal holidays of 2026 for a calendar program\n"
        "  daycalc add - < starts.txt            one answer for each 'DATE N' line\n"
        "\nSee daycalc(1) for the rules of each count.");

    CLI::App* add = app.add_subcommand("add", "The date N working days (or calendar days) from DATE");
    CLI::App* between = app.add_subcommand("between", "The working days from DATE1 to DATE2");
    CLI::App* check = app.add_subcommand("check", "Whether DATE is a working day, a weekend day or a holiday");
    CLI::App* holidays = app.add_subcommand("holidays", "The holidays observed in YEAR (to LAST_YEAR)");
    CLI::App* calendars = app.add_subcommand("calendars", "The calendars that --cal can name");

    // Only the command that the first argument names gets its options: a
    // one-shot run does not pay for setting up the others.  (The command
    // word comes first; before it stand only --help and --version, which
    // need no command's options.)
    CommandLine line;
    for (CLI::App* sub : {add, between, check, holidays, calendars})
        if (argc > 1 && sub->get_name() == argv[1]) line.sub = sub;
    if (line.sub) add_command_options(line, s);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out_put(app.help());
        return out_finish(0);
    } catch (const CLI::CallForAllHelp&) {
        out_put(app.help("", CLI::AppFormatMode::All));
        return out_finish(0);
    } catch (const CLI::CallForVersion& e) {
        out_put(std::string(e.what()) + "\n");
        return out_finish(0);
    } catch (const CLI::ParseError& e) {
        if (!line.sub && argc > 1 && argv[1][0] != '-')
            return usage_error("unknown command " + quoted_input(argv[1]) +
                                   " (commands: add, between, check, holidays, calendars)",
                               "");
        std::string command;
        for (const CLI::App* sub : app.get_subcommands()) command = sub->get_name();
        return usage_error(e.what(), command);
    }

    if (calendars->parsed()) return run_calendars();

    CLI::App* sub = app.get_subcommands().front();
    const std::string name = sub->get_name();
    WorkCalendar cal;
    if (!load_calendar(line.cal, s, cal)) return 2;
    if (holidays->parsed()) return run_holidays(cal, s, line.b->count() > 0);

    WorkdayIndex index(cal);
    Query q;
    q.command = add->parsed() ? Command::ADD : between->parsed() ? Command::BETWEEN : Command::CHECK;
    q.calendar = &cal;
    q.index = &index;
    q.calendar_days = s.calendar_days;
    q.land = s.land == "after" ? Land::AFTER : s.land == "before" ? Land::BEFORE : Land::ANY;
    const bool has_a = line.a->count() > 0;
    const bool has_b = line.b && line.b->count() > 0;
    const bool wants_b = line.b != nullptr;

    if (s.csv) {
        if ((has_a && s.a != "-") || has_b) return usage_error("--csv reads standard input: no operand but -", name);
        CsvColumns cols{s.date_column, q.command == Command::ADD ? s.count_column : s.end_column, s.result_column};
        if (cols.date.empty()) return usage_error("--csv needs --date-column", name);
        if (q.command != Command::CHECK && cols.other.empty())
            return usage_error(std::string("--csv needs ") +
                                   (q.command == Command::ADD ? "--count-column" : "--end-column"),
                               name);
        return run_csv(q, cols, in);
    }
    if (!s.date_column.empty() || !s.count_column.empty() || !s.end_column.empty())
        return usage_error("the column options need --csv", name);
    if (has_a && s.a == "-") {
        if (has_b) return usage_error("'-' reads the operands from standard input: no other operand", name);
        return run_batch(q, in);
    }
    if (!has_a || (wants_b && !has_b))
        return usage_error(std::string("expected the operands ") + operand_names(q.command), name);

    std::string result, error;
    bool day_off = false;
    if (!answer(q, s.a, s.b, result, error, day_off)) {
        say_error(error);
        return 2;
    }
    result += '\n';
    out_put(result);
    return out_finish(day_off ? 1 : 0);
}

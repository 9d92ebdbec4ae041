// command_line.cpp - daycalc's command line through CLI11, and its help texts.
#include "command_line.h"

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include "message_text.h"

namespace {

struct CommandWord {
    Command command;
    const char* name;
    const char* summary;  // its line in the program's help
};

// In Command order.
constexpr CommandWord COMMANDS[] = {
    {Command::ADD, "add", "The date N working days (or calendar days) from DATE"},
    {Command::BETWEEN, "between", "The working days from DATE1 to DATE2"},
    {Command::CHECK, "check", "Whether DATE is a working day, a weekend day or a holiday"},
    {Command::HOLIDAYS, "holidays", "The holidays observed in YEAR (to LAST_YEAR)"},
    {Command::CALENDARS, "calendars", "The calendars that --cal can name"},
};
constexpr int COMMAND_COUNT = sizeof COMMANDS / sizeof COMMANDS[0];

// The options as CLI11 fills them in.
struct Settings {
    std::string cal;
    std::string a, b;
    bool calendar_days = false;
    std::string land = "any";
    std::string format = "text";
    std::string csv, delimiter, count;
    std::string date_column, count_column, end_column, result_column;
    std::string show;
};

// The operands and options of one command, as CLI11 knows them.
struct CommandOptions {
    CLI::Option* a = nullptr;  // the first operand, or none
    CLI::Option* b = nullptr;  // the second, or none
    CLI::Option* cal = nullptr;
    CLI::Option* show = nullptr;
    CLI::Option* csv = nullptr;
    CLI::Option* delimiter = nullptr;
    CLI::Option* count = nullptr;
    CLI::Option* result_column = nullptr;
};

const char* const CAL_HELP =
    "Calendar: fed (the default), ca, none, a calendar file's NAME or a PATH (DAYCALC_CAL sets the default)";

// The footer, operands and options of command `c`, bound to `s`.
CommandOptions add_command_options(CLI::App& sub, Command c, Settings& s) {
    CommandOptions o;
    if (c == Command::CALENDARS) {
        o.show = sub.add_option("--show", s.show, "Print one calendar, named as --cal names it, as a calendar file");
        sub.footer(
            "Lines of NAME, FIRST-LAST years, DESCRIPTION and ORIGIN, separated by tabs;\n"
            "with --show, the one calendar as a calendar file (see daycalc-calendar(5)).\n\n"
            "Examples:\n"
            "  daycalc calendars\n"
            "  daycalc calendars | cut -f1                 the names alone\n"
            "  daycalc calendars --show ca > mine.toml     California's calendar, as a file to edit");
        return o;
    }
    o.cal = sub.add_option("--cal", s.cal, CAL_HELP);
    switch (c) {
        case Command::HOLIDAYS:
            o.a = sub.add_option("YEAR", s.a, "First year")->required();
            o.b = sub.add_option("LAST_YEAR", s.b, "Last year (YEAR when not given)");
            sub.add_option("--format", s.format, "Output format")->check(CLI::IsMember({"text", "csv", "json", "ics"}));
            sub.footer(
                "Examples:\n"
                "  daycalc holidays 2026\n"
                "  daycalc holidays --cal ca --format csv 2026 2030\n"
                "  daycalc holidays --format ics 2026 > holidays.ics");
            return o;
        case Command::ADD: {
            o.a = sub.add_option("DATE", s.a,
                                 "Start: YYYY-MM-DD, MM/DD/YYYY, today, or - for lines from standard input");
            o.b = sub.add_option("N", s.b, "Days to count: 10, +10 or -10");
            CLI::Option* days =
                sub.add_flag("--calendar-days", s.calendar_days, "Count calendar days, not working days");
            sub.add_option("--land", s.land, "Where a calendar-day count ending on a day off lands")
                ->check(CLI::IsMember({"any", "after", "before"}))
                ->needs(days);
            sub.footer(
                "Examples:\n"
                "  daycalc add 2026-01-05 10                   2026-01-20 (Martin Luther King Day skipped)\n"
                "  daycalc add 2026-01-05 -3                   2025-12-30\n"
                "  daycalc add --calendar-days --land after 2026-01-05 26   2026-02-02\n"
                "  daycalc add --cal ca - < lines.txt          'DATE N' lines, one answer each\n"
                "  daycalc add - 10 < dates.txt                10 working days from each date of the lines\n"
                "  daycalc add --csv --date-column start --count-column days < in.csv > out.csv");
            break;
        }
        case Command::BETWEEN:
            o.a = sub.add_option("DATE1", s.a, "From: YYYY-MM-DD, MM/DD/YYYY, today, or -");
            o.b = sub.add_option("DATE2", s.b, "To: YYYY-MM-DD, MM/DD/YYYY or today");
            sub.footer(
                "Examples:\n"
                "  daycalc between 2026-01-05 2026-01-20       10\n"
                "  daycalc between 2026-01-20 2026-01-05       -10\n"
                "  daycalc between - < pairs.txt               'DATE1 DATE2' lines");
            break;
        case Command::CHECK:
            o.a = sub.add_option("DATE", s.a, "YYYY-MM-DD, MM/DD/YYYY, today, or -");
            sub.footer(
                "Examples:\n"
                "  daycalc check 2026-12-25                    Christmas (exit status 1)\n"
                "  daycalc check --cal none 2026-12-25         working day (exit status 0)\n"
                "  daycalc check - < dates.txt                 one line for each date");
            break;
        case Command::CALENDARS: break;
    }
    o.csv = sub.add_option("--csv", s.csv,
                           "Read CSV with a header from FILE (no FILE, or -: standard input), write it with a "
                           "result column")
                ->expected(0, 1)
                ->type_name("[FILE]");
    o.delimiter = sub.add_option("--delimiter", s.delimiter, "--csv: the fields' delimiter: , (the default), ; | or tab")
                      ->check(CLI::IsMember({",", ";", "|", "tab", "\t"}));
    sub.add_option("--date-column", s.date_column, "--csv: the column of the dates (a header name or a number from 1)");
    if (c == Command::ADD) {
        sub.add_option("--count-column", s.count_column, "--csv: the column of the counts N");
        o.count = sub.add_option("--count", s.count, "--csv: the N of every row, instead of --count-column");
    }
    if (c == Command::BETWEEN) sub.add_option("--end-column", s.end_column, "--csv: the column of the dates DATE2");
    o.result_column =
        sub.add_option("--result-column", s.result_column, "--csv: the name of the result column (default: result)");
    return o;
}

Land land_value(const std::string& word) {
    return word == "after" ? Land::AFTER : word == "before" ? Land::BEFORE : Land::ANY;
}

HolidayFormat format_value(const std::string& word) {
    return word == "csv" ? HolidayFormat::CSV
           : word == "json" ? HolidayFormat::JSON
           : word == "ics"  ? HolidayFormat::ICS
                            : HolidayFormat::TEXT;
}

}  // namespace

const char* command_name(Command command) { return COMMANDS[static_cast<int>(command)].name; }

std::string usage_message(std::string_view message, std::string_view command) {
    return std::string(message) + " (see: daycalc " + std::string(command) + (command.empty() ? "" : " ") + "--help)";
}

ParsedLine read_command_line(int argc, const char* const* argv) {
    ParsedLine parsed;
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

    CLI::App* subs[COMMAND_COUNT];
    for (int i = 0; i < COMMAND_COUNT; ++i) subs[i] = app.add_subcommand(COMMANDS[i].name, COMMANDS[i].summary);

    // Only the command that the first argument names gets its options: a
    // one-shot run does not pay for setting up the others.
    int named = -1;
    for (int i = 0; i < COMMAND_COUNT; ++i)
        if (argc > 1 && subs[i]->get_name() == argv[1]) named = i;
    CommandOptions options;
    if (named >= 0) options = add_command_options(*subs[named], COMMANDS[named].command, s);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.read = LineRead::PRINT;
        parsed.text = app.help();
        return parsed;
    } catch (const CLI::CallForVersion& e) {
        parsed.read = LineRead::PRINT;
        parsed.text = std::string(e.what()) + "\n";
        return parsed;
    } catch (const CLI::ParseError& e) {
        parsed.read = LineRead::REFUSED;
        if (named < 0 && argc > 1 && argv[1][0] != '-') {
            parsed.text = usage_message("unknown command " + quoted_input(argv[1]) +
                                            " (commands: add, between, check, holidays, calendars)",
                                        "");
            return parsed;
        }
        std::string command;
        for (const CLI::App* sub : app.get_subcommands()) command = sub->get_name();
        parsed.text = usage_message(e.what(), command);
        return parsed;
    }

    CommandLine& line = parsed.line;
    const CLI::App* chosen = app.get_subcommands().front();  // require_subcommand(1): there is one
    for (int i = 0; i < COMMAND_COUNT; ++i)
        if (subs[i] == chosen) line.command = COMMANDS[i].command;
    if (options.cal && options.cal->count() > 0) line.cal = s.cal;
    line.operands = (options.a && options.a->count() > 0) + (options.b && options.b->count() > 0);
    line.a = s.a;
    line.b = s.b;
    line.calendar_days = s.calendar_days;
    line.land = land_value(s.land);
    line.format = format_value(s.format);
    if (options.csv && options.csv->count() > 0) line.csv = s.csv;
    if (options.delimiter && options.delimiter->count() > 0)
        line.delimiter = s.delimiter == "tab" ? '\t' : s.delimiter.front();
    if (options.count && options.count->count() > 0) line.count = s.count;
    line.date_column = s.date_column;
    line.count_column = s.count_column;
    line.end_column = s.end_column;
    if (options.result_column && options.result_column->count() > 0) line.result_column = s.result_column;
    if (options.show && options.show->count() > 0) line.show = s.show;
    return parsed;
}

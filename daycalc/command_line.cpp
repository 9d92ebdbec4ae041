// command_line.cpp - daycalc's command line through CLI11, and its help texts.
//
// CLI11 finds the options and operands; what it would refuse in its own
// words (an option given twice, a value not among the allowed ones, an
// argument too many) it is left to accept, and read_command_line checks
// and words each fault itself.
#include "command_line.h"

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include <algorithm>

namespace daycount::daycalc {

using namespace calendars;

namespace {

// The options as CLI11 fills them in.
struct Settings {
    std::string cal;
    std::string weekend;
    std::vector<std::string> holidays;
    std::string a, b;
    bool calendar_days = false;
    std::string land;
    bool inclusive = false;
    std::string per;
    bool off = false;
    std::string first_per, last_per;
    std::string format;
    std::string csv, delimiter, count;
    std::string date_column, count_column, end_column, result_column;
    std::string show;
    std::string question, hours, zone;  // hours
    bool seconds = false;
    std::string convention, end_convention, every, first, next_to_last;
    bool end_of_month = false, backward = false;
};

// The operands and options of one command, as CLI11 knows them.
struct CommandOptions {
    CLI::Option* a = nullptr;  // the first operand, or none
    CLI::Option* b = nullptr;  // the second, or none
    CLI::Option* cal = nullptr;
    CLI::Option* weekend = nullptr;
    CLI::Option* show = nullptr;
    CLI::Option* calendar_days = nullptr;
    CLI::Option* land = nullptr;
    CLI::Option* per = nullptr;
    CLI::Option* off = nullptr;
    CLI::Option* first_per = nullptr;
    CLI::Option* last_per = nullptr;
    CLI::Option* format = nullptr;
    CLI::Option* csv = nullptr;
    CLI::Option* delimiter = nullptr;
    CLI::Option* count = nullptr;
    CLI::Option* result_column = nullptr;
    CLI::Option* question = nullptr;
    CLI::Option* hours = nullptr;
    CLI::Option* zone = nullptr;
    CLI::Option* convention = nullptr;
    CLI::Option* end_convention = nullptr;
    CLI::Option* every = nullptr;
    CLI::Option* first = nullptr;
    CLI::Option* next_to_last = nullptr;
    CLI::Option* end_of_month = nullptr;
    CLI::Option* backward = nullptr;
    std::vector<CLI::Option*> all;  // every option of the command (but --help), for the ones given twice
};

// What an operand or option of a command takes.
enum class Takes : std::uint8_t {
    OPERAND,        // an operand: its name is its place in the usage (DATE, N)
    VALUE,          // an option with a value, given at most once
    VALUE_OR_NONE,  // the same with its value optional (--csv [FILE])
    VALUES,         // an option with a value, given as often as wanted (--holidays FILE)
    FLAG,           // an option without a value, given at most once
};

// One operand or option of a command: its name and help, where CLI11
// fills in its value, and where read_command_line finds it (none for an
// option it reads from Settings alone).
struct OptionRow {
    Takes takes;
    const char* name;
    const char* help;
    const char* value_name = nullptr;                     // VALUE, VALUE_OR_NONE, VALUES: what the help calls the value
    std::string Settings::*text = nullptr;                // OPERAND, VALUE, VALUE_OR_NONE
    bool Settings::*flag = nullptr;                       // FLAG
    std::vector<std::string> Settings::*texts = nullptr;  // VALUES
    CLI::Option* CommandOptions::*found = nullptr;
};

// The rows, by what they take.
constexpr OptionRow value(const char* name, const char* help, const char* value_name, std::string Settings::*text,
                          CLI::Option* CommandOptions::*found = nullptr) {
    return {.takes = Takes::VALUE, .name = name, .help = help, .value_name = value_name, .text = text, .found = found};
}
constexpr OptionRow flag(const char* name, const char* help, bool Settings::*into,
                         CLI::Option* CommandOptions::*found = nullptr) {
    return {.takes = Takes::FLAG, .name = name, .help = help, .flag = into, .found = found};
}
// An operand: the first (`a`) or the second.
constexpr OptionRow operand(const char* name, const char* help, bool first) {
    return {.takes = Takes::OPERAND,
            .name = name,
            .help = help,
            .text = first ? &Settings::a : &Settings::b,
            .found = first ? &CommandOptions::a : &CommandOptions::b};
}
// --format, with the formats it takes.
constexpr OptionRow format_option(const char* help) {
    return value("--format", help, "FORMAT", &Settings::format, &CommandOptions::format);
}

// The options of every command but calendars.
constexpr OptionRow CAL =
    value("--cal",
          "Calendar: us (the default: the US federal holidays as federal offices observe them, from 1971), fed, ca or "
          "none (the calculators' calendars, from 1583), nyse, uk, target, a calendar file's NAME or a PATH, or "
          "calendars joined by + (nyse+uk: open where both are); DAYCALC_CAL sets the default",
          "NAME|FILE", &Settings::cal, &CommandOptions::cal);
constexpr OptionRow WEEKEND = value("--weekend",
                                    "The weekend days instead of the calendar's: day names or their first three "
                                    "letters (fri,sat), none, seven digits from Monday, 1 a working day (1111100), "
                                    "or a spreadsheet's WORKDAY.INTL weekend: intl:1 to intl:7, intl:11 to intl:17, "
                                    "or intl: and seven digits from Monday, 1 a day off (intl:0000011)",
                                    "DAYS", &Settings::weekend, &CommandOptions::weekend);
constexpr OptionRow HOLIDAYS{
    .takes = Takes::VALUES,
    .name = "--holidays",
    .help = "Extra days off from FILE, one YYYY-MM-DD a line and a name after it if wanted; may be given again",
    .value_name = "FILE",
    .texts = &Settings::holidays};

// The options of a command that reads CSV.
constexpr OptionRow CSV{
    .takes = Takes::VALUE_OR_NONE,
    .name = "--csv",
    .help = "Read CSV with a header from FILE (no FILE, or -: standard input), write it with a result column",
    .value_name = "[FILE]",
    .text = &Settings::csv,
    .found = &CommandOptions::csv};
constexpr OptionRow DELIMITER = value("--delimiter", "--csv: the fields' delimiter: , (the default), ; | or tab",
                                      "CHAR", &Settings::delimiter, &CommandOptions::delimiter);
constexpr OptionRow DATE_COLUMN =
    value("--date-column", "--csv: the column of the dates (a header name or a number from 1)", "COLUMN",
          &Settings::date_column);
constexpr OptionRow RESULT_COLUMN = value("--result-column", "--csv: the name of the result column (default: result)",
                                          "NAME", &Settings::result_column, &CommandOptions::result_column);

// The market dates' options.
constexpr OptionRow convention_option(const char* help) {
    return value("--convention", help, "NAME", &Settings::convention, &CommandOptions::convention);
}
constexpr OptionRow END_OF_MONTH = flag(
    "--end-of-month", "Months and years from the last working day of a month land on the last working day of a month",
    &Settings::end_of_month, &CommandOptions::end_of_month);

// The operands and options of each command, in the order of its help.
constexpr OptionRow ADD_OPTIONS[] = {
    CAL,
    WEEKEND,
    HOLIDAYS,
    operand("DATE", "Start: YYYY-MM-DD, MM/DD/YYYY, today, or - for lines from standard input", true),
    operand("N", "Working days to count (10, +10 or -10), or a period of calendar time: 10d, 2w, 3m, 1y", false),
    flag("--calendar-days", "Count calendar days, not working days", &Settings::calendar_days,
         &CommandOptions::calendar_days),
    value("--land", "With --calendar-days: where a count ending on a day off lands: any (the default), after or before",
          "WHERE", &Settings::land, &CommandOptions::land),
    convention_option("How a period's day (or a calendar-day count's, or DATE for N 0) moves off a day off: "
                      "following (the default for periods), modified-following, preceding, ... (daycalc adjust "
                      "--help lists them)"),
    END_OF_MONTH,
    CSV,
    DELIMITER,
    DATE_COLUMN,
    value("--count-column", "--csv: the column of the counts N", "COLUMN", &Settings::count_column),
    value("--count", "--csv: the N of every row, instead of --count-column", "N", &Settings::count,
          &CommandOptions::count),
    RESULT_COLUMN,
};
constexpr OptionRow ADJUST_OPTIONS[] = {
    CAL,
    WEEKEND,
    HOLIDAYS,
    operand("DATE", "YYYY-MM-DD, MM/DD/YYYY, today, or -", true),
    convention_option("How a day off moves: following (the default), or another convention listed below"),
    CSV,
    DELIMITER,
    DATE_COLUMN,
    RESULT_COLUMN,
};
constexpr OptionRow BETWEEN_OPTIONS[] = {
    CAL,
    WEEKEND,
    HOLIDAYS,
    operand("DATE1", "From: YYYY-MM-DD, MM/DD/YYYY, today, or -", true),
    operand("DATE2", "To: YYYY-MM-DD, MM/DD/YYYY or today", false),
    flag("--inclusive", "Count DATE1 too, as a spreadsheet's NETWORKDAYS does", &Settings::inclusive),
    value("--per", "A line for each month, week (ISO) or year from DATE1 to DATE2, both counted", "PERIOD",
          &Settings::per, &CommandOptions::per),
    format_option("With --per: output format: text (the default), csv or json"),
    CSV,
    DELIMITER,
    DATE_COLUMN,
    value("--end-column", "--csv: the column of the dates DATE2", "COLUMN", &Settings::end_column),
    RESULT_COLUMN,
};
constexpr OptionRow DAYS_OPTIONS[] = {
    CAL,
    WEEKEND,
    HOLIDAYS,
    operand("FROM", "First day: YYYY-MM-DD, MM/DD/YYYY or today", true),
    operand("TO", "Last day (on or after FROM)", false),
    flag("--off", "The days off instead, each with 'weekend' or its holidays", &Settings::off, &CommandOptions::off),
    value("--first-per", "Only the first working day of each month, week (ISO) or year", "PERIOD", &Settings::first_per,
          &CommandOptions::first_per),
    value("--last-per", "Only the last working day of each month, week (ISO) or year", "PERIOD", &Settings::last_per,
          &CommandOptions::last_per),
    format_option("Output format: text (the default), csv or json"),
};
constexpr OptionRow CHECK_OPTIONS[] = {
    CAL, WEEKEND,   HOLIDAYS,    operand("DATE", "YYYY-MM-DD, MM/DD/YYYY, today, or -", true),
    CSV, DELIMITER, DATE_COLUMN, RESULT_COLUMN,
};
constexpr OptionRow HOLIDAYS_OPTIONS[] = {
    CAL,
    WEEKEND,
    HOLIDAYS,
    operand("YEAR", "First year", true),
    operand("LAST_YEAR", "Last year (YEAR when not given)", false),
    format_option("Output format: text (the default), csv, json or ics"),
};
// hours: its question first, then the question's operands.
constexpr OptionRow HOURS_OPTIONS[] = {
    CAL,
    WEEKEND,
    HOLIDAYS,
    {.takes = Takes::OPERAND,
     .name = "QUESTION",
     .help = "add, between, check, next-open, next-close or list",
     .text = &Settings::question,
     .found = &CommandOptions::question},
    operand("T", "A time stamp (2027-01-08T16:00, 2027-01-08 16:00-05:00, now), FROM (list: a date), or -", true),
    operand("DURATION", "add: 8h, 90m, 1h30m, -2h; between: T2; list: TO", false),
    value("--hours", "The openings of every working day instead of the calendar's (09:00-12:00,13:00-17:00)",
          "OPENINGS", &Settings::hours, &CommandOptions::hours),
    value("--zone", "The time zone of a calendar that names none (America/New_York); by default the local one", "NAME",
          &Settings::zone, &CommandOptions::zone),
    flag("--seconds", "between: the working time in whole seconds, not H:MM", &Settings::seconds),
    format_option("list: output format: text (the default), csv or json"),
    CSV,
    DELIMITER,
    value("--date-column", "--csv: the column of the time stamps T (between: T1)", "COLUMN", &Settings::date_column),
    value("--count-column", "--csv: add: the column of the durations", "COLUMN", &Settings::count_column),
    value("--count", "--csv: add: the duration of every row, instead of --count-column", "DURATION", &Settings::count,
          &CommandOptions::count),
    value("--end-column", "--csv: between: the column of the time stamps T2", "COLUMN", &Settings::end_column),
    RESULT_COLUMN,
};
constexpr OptionRow SCHEDULE_OPTIONS[] = {
    CAL,
    WEEKEND,
    HOLIDAYS,
    operand("FROM", "The first date: YYYY-MM-DD, MM/DD/YYYY or today", true),
    operand("TO", "The last date (after FROM)", false),
    value("--every", "The step between dates: 1w, 2w, 1m, 3m, 6m, 1y ... (a positive count)", "PERIOD",
          &Settings::every, &CommandOptions::every),
    flag("--backward", "Step back from TO (a short period at the front), not forward from FROM", &Settings::backward,
         &CommandOptions::backward),
    value("--first", "The first date after FROM, for an irregular first period", "DATE", &Settings::first,
          &CommandOptions::first),
    value("--next-to-last", "The last date before TO, for an irregular last period", "DATE", &Settings::next_to_last,
          &CommandOptions::next_to_last),
    convention_option("How every date but TO moves off a day off: following (the default), modified-following, ... "
                      "(daycalc adjust --help lists them)"),
    value("--end-convention", "How TO moves off a day off (--convention when not given)", "NAME",
          &Settings::end_convention, &CommandOptions::end_convention),
    END_OF_MONTH,
    format_option("Output format: text (the default: the dates), csv or json (each with its unadjusted date)"),
};
constexpr OptionRow CALENDARS_OPTIONS[] = {
    value("--show", "Print one calendar, named as --cal names it, as a calendar file", "NAME|FILE", &Settings::show,
          &CommandOptions::show),
};

// A command: its word, its line in the program's help, its usage, its
// operands and options and the footer of its help.  A new command is an
// enumerator of Command and a row here.
struct CommandWord {
    Command command;
    const char* name;
    const char* summary;  // its line in the program's help
    const char* usage;    // the forms of its usage line, after "daycalc NAME [OPTIONS] "
    std::span<const OptionRow> options;
    const char* footer;
};

// In Command order.
constexpr CommandWord COMMANDS[] = {
    {Command::ADD, "add", "The date N working days (or calendar days) from DATE",
     "DATE N\n"
     "       daycalc add [OPTIONS] -        'DATE N' lines from standard input\n"
     "       daycalc add [OPTIONS] --csv --date-column C --count-column C",
     ADD_OPTIONS,
     "Examples:\n"
     "  daycalc add 2026-01-05 10                   2026-01-20 (Martin Luther King Day skipped)\n"
     "  daycalc add 2026-01-05 -3                   2025-12-30\n"
     "  daycalc add --calendar-days --land after 2026-01-05 26   2026-02-02\n"
     "  daycalc add --cal ca - < lines.txt          'DATE N' lines, one answer each\n"
     "  daycalc add - 10 < dates.txt                10 working days from each date of the lines\n"
     "  daycalc add --csv --date-column start --count-column days < in.csv > out.csv\n"
     "  daycalc add --cal nyse 2023-01-31 1m           2023-02-28 (a month's days, the month's last day)\n"
     "  daycalc add --cal nyse --end-of-month --convention modified-following 2023-04-28 1m   2023-05-31\n"
     "  daycalc add 2026-01-05 10d                      2026-01-15: 10 calendar days, then following"},
    {Command::ADJUST, "adjust", "DATE moved off a day off by a business-day convention",
     "DATE\n"
     "       daycalc adjust [OPTIONS] -     'DATE' lines from standard input\n"
     "       daycalc adjust [OPTIONS] --csv --date-column C",
     ADJUST_OPTIONS,
     "A working day stays as it is.  The conventions (--convention NAME):\n"
     "@CONVENTIONS@\n"
     "Examples:\n"
     "  daycalc adjust --cal nyse 2023-06-10                          2023-06-12 (a Saturday: following)\n"
     "  daycalc adjust --cal nyse --convention nearest 2023-06-10     2023-06-09\n"
     "  daycalc adjust --cal nyse --convention modified-following 2023-09-30   2023-09-29\n"
     "  daycalc adjust --cal nyse+uk - < dates.txt                    one answer for each date"},
    {Command::BETWEEN, "between", "The working days from DATE1 to DATE2, or of each month, week or year",
     "DATE1 DATE2\n"
     "       daycalc between [OPTIONS] -    'DATE1 DATE2' lines from standard input\n"
     "       daycalc between [OPTIONS] --csv --date-column C --end-column C",
     BETWEEN_OPTIONS,
     "Without --inclusive DATE1 is not counted: the working days after DATE1 up to and\n"
     "including DATE2, so that 'daycalc add DATE1 COUNT' gives DATE2 when it is a working\n"
     "day.  --inclusive counts both dates.  --per counts both ends of each period.\n\n"
     "Examples:\n"
     "  daycalc between 2027-02-01 2027-02-28              18: February 2 to 28\n"
     "  daycalc between --inclusive 2027-02-01 2027-02-28  19: February 1 to 28\n"
     "  daycalc between 2026-01-20 2026-01-05              -10\n"
     "  daycalc between --per month 2027-01-01 2027-12-31  '2027-01 19' ... '2027-12 21'\n"
     "  daycalc between - < pairs.txt                      'DATE1 DATE2' lines"},
    {Command::DAYS, "days", "The working days (or the days off) from FROM to TO, one a line", "FROM TO", DAYS_OPTIONS,
     "FROM and TO are both listed when they are working days.\n\n"
     "Examples:\n"
     "  daycalc days 2027-12-20 2027-12-31          the working days of the last two weeks of 2027\n"
     "  daycalc days --off 2027-12-20 2027-12-31    the days off: '2027-12-24 Christmas Day' ...\n"
     "  daycalc days --last-per month 2027-01-01 2027-12-31   pay days: 2027-01-29 ...\n"
     "  daycalc days --format csv 2027-01-01 2027-12-31 > days.csv"},
    {Command::CHECK, "check", "Whether DATE is a working day, a weekend day or a holiday",
     "DATE\n"
     "       daycalc check [OPTIONS] -      'DATE' lines from standard input\n"
     "       daycalc check [OPTIONS] --csv --date-column C",
     CHECK_OPTIONS,
     "Examples:\n"
     "  daycalc check 2026-12-25                    Christmas Day (exit status 1)\n"
     "  daycalc check --cal none 2026-12-25         working day (exit status 0)\n"
     "  daycalc check - < dates.txt                 one line for each date"},
    {Command::HOLIDAYS, "holidays", "The holidays observed in YEAR (to LAST_YEAR)", "YEAR [LAST_YEAR]",
     HOLIDAYS_OPTIONS,
     "A holiday observed on another day than its own is marked: text '(observed; falls on\n"
     "Sunday, 2027-07-04)', the CSV column and JSON member 'actual', the iCalendar DESCRIPTION.\n\n"
     "Examples:\n"
     "  daycalc holidays 2026\n"
     "  daycalc holidays --cal ca --format csv 2026 2030\n"
     "  daycalc holidays --format ics 2026 > holidays.ics"},
    {Command::SCHEDULE, "schedule", "The dates of a schedule from FROM to TO, every PERIOD, adjusted",
     "FROM TO --every PERIOD", SCHEDULE_OPTIONS,
     "One adjusted date a line, FROM's and TO's included (csv and json: each with its\n"
     "unadjusted date).  Forward from FROM the last period may be short (a stub);\n"
     "--backward steps from TO, the first may be.  The dates are QuantLib's Schedule's,\n"
     "whose surprises daycalc(1) lists; no date is listed twice.\n\n"
     "Examples:\n"
     "  daycalc schedule --cal nyse --every 3m --convention modified-following 2023-03-15 2024-03-31\n"
     "      2023-03-15 2023-06-15 2023-09-15 2023-12-15 2024-03-15 2024-03-28 (a line each)\n"
     "  daycalc schedule --cal nyse --every 3m --backward 2023-03-15 2024-03-31\n"
     "  daycalc schedule --cal nyse+uk --every 6m --format csv 2024-01-31 2034-01-31 > dates.csv"},
    {Command::CALENDARS, "calendars", "The calendars that --cal can name", "", CALENDARS_OPTIONS,
     "Lines of NAME, FIRST-LAST years, DESCRIPTION and ORIGIN, separated by tabs;\n"
     "with --show, the one calendar as a calendar file (see daycalc-calendar(5)).\n\n"
     "Examples:\n"
     "  daycalc calendars\n"
     "  daycalc calendars | cut -f1                 the names alone\n"
     "  daycalc calendars --show ca > mine.toml     California's calendar, as a file to edit"},
    {Command::HOURS, "hours", "Working time: the opening hours of the calendar's working days",
     "QUESTION OPERANDS\n"
     "       daycalc hours [OPTIONS] add T DURATION     the instant DURATION of working time from T\n"
     "       daycalc hours [OPTIONS] between T1 T2      the working time from T1 to T2\n"
     "       daycalc hours [OPTIONS] check T            open or closed (exit status 1)\n"
     "       daycalc hours [OPTIONS] next-open T        T when open, else the next opening\n"
     "       daycalc hours [OPTIONS] next-close T       the end of the opening T is in, or of the next\n"
     "       daycalc hours [OPTIONS] list FROM TO       each day's openings\n"
     "       daycalc hours [OPTIONS] QUESTION -         operands from the lines of standard input",
     HOURS_OPTIONS,
     "Working time is the time inside the openings of working days (09:00-17:00: 17:00 is\n"
     "closed), in the calendar's time zone: a calendar file's [hours], zone and short days,\n"
     "or --hours and --zone.  A time stamp without an offset is the zone's wall-clock time;\n"
     "answers are written in the zone with its offset (2027-01-08T17:00-05:00).\n\n"
     "Examples:\n"
     "  daycalc hours --cal nyse add 2027-11-24T15:00 2h          2027-11-26T10:30-05:00\n"
     "  daycalc hours --hours 09:00-17:00 --zone America/Chicago between 2027-01-08T16:00 2027-01-11T10:00   2:00\n"
     "  daycalc hours --cal nyse check now                         open or closed\n"
     "  daycalc hours --cal nyse list 2027-11-22 2027-11-26        the week of Thanksgiving\n"
     "  daycalc hours --cal nyse add - 8h < tickets.txt           8 working hours from each line's T"},
};
constexpr int COMMAND_COUNT = sizeof COMMANDS / sizeof COMMANDS[0];
static_assert(COMMAND_COUNT == static_cast<int>(Command::HOURS) + 1);
static_assert(
    [] {
        for (int i = 0; i < COMMAND_COUNT; ++i)
            if (static_cast<int>(COMMANDS[i].command) != i) return false;
        return true;
    }(),
    "COMMANDS is in Command order");

const char* const COMMAND_LIST = "commands: add, adjust, between, days, check, holidays, schedule, calendars, hours";

// The conventions and their rules (markets.h), as a help's lines.
std::string convention_lines() {
    std::string lines;
    const std::vector<std::string> names = convention_names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string line = "  " + names[i];
        // The rule after the name, wrapped at 88 columns under itself.
        std::size_t column = line.size() < 32 ? 32 : line.size() + 2;
        line.resize(column, ' ');
        std::size_t at = 0;
        const std::string rule_text = convention_rule(static_cast<Convention>(i));
        const std::string_view rule = rule_text;
        while (at < rule.size()) {
            std::size_t end = std::min(rule.size(), at + (88 - column));
            if (end < rule.size())
                end = rule.rfind(' ', end) == std::string_view::npos || rule.rfind(' ', end) <= at
                          ? end
                          : rule.rfind(' ', end);
            line += rule.substr(at, end - at);
            at = end;
            while (at < rule.size() && rule[at] == ' ') ++at;
            if (at < rule.size()) line += "\n" + std::string(column, ' ');
        }
        lines += line + "\n";
    }
    return lines;
}

// The usage lines: each command's operands as it needs them.
class UsageFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App* app, std::string) const override {
        for (const CommandWord& c : COMMANDS)
            if (app->get_name() == c.name)
                return std::string("Usage: daycalc ") + c.name + " [OPTIONS]" + (*c.usage ? " " : "") + c.usage + "\n";
        return "Usage: daycalc COMMAND [OPTIONS] OPERANDS\n       daycalc --help | --version\n";
    }
};

// The operands and options of command `word`, bound to `s`, and its footer.
// Every option but the repeatable ones is kept in `all`, to be checked for
// being given twice (CLI11 takes the last one).
CommandOptions add_command_options(CLI::App& sub, const CommandWord& word, Settings& s) {
    CommandOptions o;
    sub.allow_extras();  // read_command_line words the arguments left over
    for (const OptionRow& row : word.options) {
        CLI::Option* opt = nullptr;
        switch (row.takes) {
            case Takes::OPERAND: opt = sub.add_option(row.name, s.*row.text, row.help); break;
            case Takes::VALUE:
            case Takes::VALUE_OR_NONE:
                opt = sub.add_option(row.name, s.*row.text, row.help)->type_name(row.value_name);
                opt->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
                if (row.takes == Takes::VALUE_OR_NONE) opt->expected(0, 1);
                o.all.push_back(opt);
                break;
            case Takes::VALUES:
                opt = sub.add_option(row.name, s.*row.texts, row.help)
                          ->type_name(row.value_name)
                          ->expected(1)
                          ->allow_extra_args(false)
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
                break;
            case Takes::FLAG:
                opt = sub.add_flag(row.name, s.*row.flag, row.help);
                o.all.push_back(opt);
                break;
        }
        if (row.found != nullptr) o.*row.found = opt;
    }
    std::string footer = word.footer;
    if (const std::size_t at = footer.find("@CONVENTIONS@\n"); at != std::string::npos)
        footer.replace(at, 14, convention_lines() + "\n");
    sub.footer(footer);
    return o;
}

bool given(const CLI::Option* option) { return option != nullptr && option->count() > 0; }

// A value of an option among `words`: its index, or -1 with the message.
int word_value(const std::string& option, const std::string& value, std::initializer_list<const char*> words,
               std::string& error) {
    int i = 0;
    for (const char* w : words) {
        if (value == w) return i;
        ++i;
    }
    std::string list;
    i = 0;
    for (const char* w : words) {
        list += i == 0 ? "" : i + 1 == static_cast<int>(words.size()) ? " or " : ", ";
        list += w;
        ++i;
    }
    error = field_error(option, value, "not " + list);
    return -1;
}

// The message for a fault CLI11 found while reading (an option without its
// value, a flag given one), in daycalc's words.  Its own messages begin
// with the option's name: "--cal: 1 required TEXT missing", "Could not
// convert: --csv = x".
std::string parse_fault(const CLI::ParseError& e) {
    const std::string what = e.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && what.find(": ") != std::string::npos)
        return what.substr(0, what.find(": ")) + " needs a value";
    const std::string convert = "Could not convert: ";
    if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr && what.rfind(convert, 0) == 0) {
        const std::string rest = what.substr(convert.size());
        return rest.substr(0, rest.find(" = ")) + " takes no value";
    }
    std::string lower = what;
    if (!lower.empty() && lower[0] >= 'A' && lower[0] <= 'Z') lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    return "cannot read the command line: " + lower;
}

// Whether an argument left over is an option (not "-", nor a negative number).
bool looks_like_option(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

// The faults of the market dates' options: a convention or a step that is
// none, options that do not go together.
std::string market_fault(const CommandOptions& o, const Settings& s, CommandLine& line) {
    std::string reason;
    const struct {
        const CLI::Option* option;
        const std::string* value;
        std::optional<Convention>* into;
    } conventions[] = {{o.convention, &s.convention, &line.convention},
                       {o.end_convention, &s.end_convention, &line.end_convention}};
    for (const auto& c : conventions) {
        if (!given(c.option)) continue;
        Convention convention;
        if (!internal::parse_convention(*c.value, convention, reason))
            return field_error(c.option->get_name(), *c.value, reason);
        *c.into = convention;
    }
    if (given(o.convention) && given(o.land)) return "--convention and --land: give one of them";
    if (given(o.every)) {
        daycount::Period every;
        if (!internal::parse_period(s.every, every, reason)) return field_error("--every", s.every, reason);
        if (every.count <= 0)
            return field_error("--every", s.every,
                               "not a step forward: a schedule steps by a positive period (1w, 3m, 1y)");
        line.every = every;
    }
    return "";
}

// The faults of a command line CLI11 has read: an argument left over, an
// option given twice, a value not allowed, options that do not go
// together.  "" for none, else the first one found.
std::string line_fault(const CLI::App& sub, const CommandWord& word, const CommandOptions& o, const Settings& s,
                       CommandLine& line) {
    for (const std::string& arg : sub.remaining()) {
        if (arg == "--") continue;
        if (looks_like_option(arg)) return "unknown option " + quoted_input(arg);
        return "unexpected argument " + quoted_input(arg) + (*word.usage ? " (operands: " : " (no operands") +
               std::string(word.usage).substr(0, std::string(word.usage).find('\n')) + ")";
    }
    for (const CLI::Option* opt : o.all)
        if (opt->count() > 1) return opt->get_name() + " given twice";
    std::string error;
    if (given(o.land)) {
        const int land = word_value("--land", s.land, {"any", "after", "before"}, error);
        if (land < 0) return error;
        line.land = static_cast<Land>(land);
        if (!given(o.calendar_days)) return "--land needs --calendar-days";
    }
    if (given(o.format)) {
        const bool holidays = word.command == Command::HOLIDAYS;
        const int format = holidays ? word_value("--format", s.format, {"text", "csv", "json", "ics"}, error)
                                    : word_value("--format", s.format, {"text", "csv", "json"}, error);
        if (format < 0) return error;
        line.format = static_cast<HolidayFormat>(format);
        line.days.format = *line.format;
    }
    if (given(o.delimiter)) {
        if (s.delimiter == "tab" || s.delimiter == "\t")
            line.delimiter = '\t';
        else if (s.delimiter == "," || s.delimiter == ";" || s.delimiter == "|")
            line.delimiter = s.delimiter.front();
        else
            return field_error("--delimiter", s.delimiter, "not a comma, a semicolon, | or tab");
    }
    const struct {
        const CLI::Option* option;
        const std::string* value;
    } periods[] = {{o.per, &s.per}, {o.first_per, &s.first_per}, {o.last_per, &s.last_per}};
    for (const auto& p : periods) {
        Period period;
        if (!given(p.option)) continue;
        if (!period_by_name(*p.value, period)) {
            word_value(p.option->get_name(), *p.value, {"month", "week", "year"}, error);
            return error;
        }
        if (p.option == o.per)
            line.per = period;
        else
            line.days.per = period;
    }
    if (given(o.first_per) && given(o.last_per)) return "--first-per and --last-per: give one of them";
    if (given(o.off) && (given(o.first_per) || given(o.last_per)))
        return std::string("--off and ") + (given(o.first_per) ? "--first-per" : "--last-per") + ": give one of them";
    line.days.pick = given(o.off)         ? DayPick::OFF
                     : given(o.first_per) ? DayPick::FIRST
                     : given(o.last_per)  ? DayPick::LAST
                                          : DayPick::WORKING;
    if (word.command == Command::BETWEEN && given(o.format) && !given(o.per)) return "--format needs --per";
    return market_fault(o, s, line);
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
    app.formatter(std::make_shared<UsageFormatter>());
    app.set_version_flag("--version", "daycalc " DAYCALC_VERSION);
    app.require_subcommand(1);
    app.footer(
        "The calendar: us (the default: the US federal holidays as federal offices observe\n"
        "them, from 1971), or the one that --cal or DAYCALC_CAL names (daycalc calendars\n"
        "lists them; fed, ca and none are the calculators' calendars, from 1583).\n\n"
        "Examples:\n"
        "  daycalc add 2026-01-05 10             10 working days after January 5\n"
        "  daycalc between --inclusive 2027-02-01 2027-02-28   the working days of February 2027\n"
        "  daycalc days --last-per month 2027-01-01 2027-12-31 the last working day of each month\n"
        "  daycalc check --cal ca today          is today a working day in California?\n"
        "  daycalc holidays --format ics 2026    the federal holidays of 2026 for a calendar program\n"
        "  daycalc add - < starts.txt            one answer for each 'DATE N' line\n"
        "\nSee daycalc(1) for the rules of each count.");

    // Only the command that the first argument names is set up, with its
    // options: a one-shot run does not pay for the others.  The program's
    // own help (no command named) lists them all.
    int named = -1;
    for (int i = 0; i < COMMAND_COUNT; ++i)
        if (argc > 1 && std::string_view(argv[1]) == COMMANDS[i].name) named = i;
    CLI::App* subs[COMMAND_COUNT] = {};
    for (int i = 0; i < COMMAND_COUNT; ++i)
        if (named < 0 || i == named) subs[i] = app.add_subcommand(COMMANDS[i].name, COMMANDS[i].summary);
    parsed.read = LineRead::REFUSED;
    if (argc < 2) {
        parsed.text = usage_message(std::string("a command is needed (") + COMMAND_LIST + ")", "");
        return parsed;
    }
    const std::string first = argv[1];
    if (named < 0 && first != "-h" && first != "--help" && first != "--version") {
        parsed.text =
            usage_message(looks_like_option(first)
                              ? "the command comes first, before " + quoted_input(first) + " (" + COMMAND_LIST + ")"
                              : "unknown command " + quoted_input(first) + " (" + COMMAND_LIST + ")",
                          "");
        return parsed;
    }
    CommandOptions options;
    if (named >= 0) options = add_command_options(*subs[named], COMMANDS[named], s);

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
        parsed.text = usage_message(parse_fault(e), named >= 0 ? COMMANDS[named].name : "");
        return parsed;
    }
    if (named < 0) {  // --version or --help after something else: CLI11 took both
        parsed.text = usage_message(std::string("a command is needed (") + COMMAND_LIST + ")", "");
        return parsed;
    }

    CommandLine& line = parsed.line;
    const CommandWord& word = COMMANDS[named];
    line.command = word.command;
    const std::string fault = line_fault(*subs[named], word, options, s, line);
    if (!fault.empty()) {
        parsed.text = usage_message(fault, word.name);
        return parsed;
    }
    parsed.read = LineRead::RUN;
    if (given(options.cal)) line.cal = s.cal;
    if (given(options.weekend)) line.weekend = s.weekend;
    line.holidays = s.holidays;
    line.operands = given(options.a) + given(options.b);
    line.a = s.a;
    line.b = s.b;
    line.calendar_days = s.calendar_days;
    line.inclusive = s.inclusive;
    if (given(options.csv)) line.csv = s.csv;
    if (given(options.count)) line.count = s.count;
    line.date_column = s.date_column;
    line.count_column = s.count_column;
    line.end_column = s.end_column;
    if (given(options.result_column)) line.result_column = s.result_column;
    if (given(options.show)) line.show = s.show;
    line.question = s.question;
    if (given(options.hours)) line.hours = s.hours;
    if (given(options.zone)) line.zone = s.zone;
    line.seconds = s.seconds;
    line.end_of_month = s.end_of_month;
    line.backward = s.backward;
    if (given(options.first)) line.first = s.first;
    if (given(options.next_to_last)) line.next_to_last = s.next_to_last;
    return parsed;
}

}  // namespace daycount::daycalc

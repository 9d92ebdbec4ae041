// calendar_file.cpp - the calendar file loader: TOML through toml++ (used
// header-only, without exceptions, in this file alone), then every key
// checked against the format of daycalc-calendar(5).
#include "calendar_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

namespace {

constexpr const char* WEEKDAY_NAMES[7] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
constexpr const char* MONTH_NAMES[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

constexpr const char* ROOT_KEYS = "name, description, weekend, first_year, last_year, holiday";
constexpr const char* HOLIDAY_KEYS = "name, month, day, weekday, nth, easter, date, offset, observe, from, to";

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// What a value of this TOML type is called in a message.
const char* type_name(toml::node_type type) {
    switch (type) {
        case toml::node_type::table: return "a table";
        case toml::node_type::array: return "an array";
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a floating-point number";
        case toml::node_type::boolean: return "a boolean";
        case toml::node_type::date: return "a date";
        case toml::node_type::time: return "a time";
        case toml::node_type::date_time: return "a date-time";
        default: return "nothing";
    }
}

// One file being read: where messages point, and the first one.
struct Reader {
    const std::string& file;
    std::string& error;

    // Sets the message for a fault at `line` (a line of 0, which toml++ gives
    // nodes it made up, is reported as 1); answers false for `return fail(...)`.
    bool fail(std::uint32_t line, const std::string& what) {
        error = file + ":" + std::to_string(line == 0 ? 1 : line) + ": " + what;
        return false;
    }
    bool fail(const toml::node& node, const std::string& what) { return fail(node.source().begin.line, what); }

    bool wrong_type(const toml::node& node, std::string_view key, const char* wanted) {
        return fail(node, "'" + std::string(key) + "' must be " + wanted + ", not " + type_name(node.type()));
    }

    // An integer value in [lo, hi]; `range` says which values are allowed.
    bool integer(const toml::node& node, std::string_view key, std::int64_t lo, std::int64_t hi,
                 const char* range, int& out) {
        const auto* value = node.as_integer();
        if (!value) return wrong_type(node, key, "an integer");
        const std::int64_t v = value->get();
        if (v < lo || v > hi) return fail(node, std::string(key) + " " + std::to_string(v) + " " + range);
        out = static_cast<int>(v);
        return true;
    }

    bool year(const toml::node& node, std::string_view key, int& out) {
        return integer(node, key, RULE_FIRST_YEAR, RULE_LAST_YEAR, "is outside the years 1583 to 9999", out);
    }

    // A name or a description: a string of 1 to `max` bytes without control
    // characters (it is printed on one line).
    bool text(const toml::node& node, std::string_view key, std::size_t max, std::string& out) {
        const auto* value = node.as_string();
        if (!value) return wrong_type(node, key, "a string");
        const std::string& s = value->get();
        if (s.empty()) return fail(node, "'" + std::string(key) + "' is empty");
        if (s.size() > max)
            return fail(node, "'" + std::string(key) + "' is longer than " + std::to_string(max) + " bytes");
        for (const char c : s)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return fail(node, "'" + std::string(key) + "' holds a control character");
        out = s;
        return true;
    }

    bool weekday(const toml::node& node, std::string_view key, int& out) {
        const auto* value = node.as_string();
        if (!value) return wrong_type(node, key, "a weekday's name");
        out = weekday_by_name(value->get());
        if (out < 0)
            return fail(node, "'" + value->get() + "' is not a weekday (Sunday to Saturday, or Sun to Sat)");
        return true;
    }

    bool weekend(const toml::node& node, WeekdayMask& out) {
        const auto* list = node.as_array();
        if (!list) return wrong_type(node, "weekend", "an array of weekday names");
        WeekdayMask mask = 0;
        for (const toml::node& element : *list) {
            int day = 0;
            if (!weekday(element, "weekend", day)) return false;
            mask = static_cast<WeekdayMask>(mask | (1u << day));
        }
        if (mask == ALL_WEEKDAYS) return fail(node, "all seven days of the week are weekend days");
        out = mask;
        return true;
    }

    bool observe(const toml::node& node, Observe& out) {
        const auto* value = node.as_string();
        if (!value) return wrong_type(node, "observe", "a string");
        constexpr std::pair<const char*, Observe> ways[] = {
            {"none", Observe::NONE}, {"nearest", Observe::NEAREST}, {"next", Observe::NEXT},
            {"previous", Observe::PREVIOUS}};
        for (const auto& [word, way] : ways) {
            if (equal_ignoring_case(value->get(), word)) {
                out = way;
                return true;
            }
        }
        return fail(node, "'" + value->get() + "' is not a way to observe (none, nearest, next or previous)");
    }

    bool holiday(const toml::table& table, WorkCalendar& cal);
};

// The keys of one [[holiday]] table, as found.
struct HolidayKeys {
    const toml::node* name = nullptr;
    const toml::node* month = nullptr;
    const toml::node* day = nullptr;
    const toml::node* weekday = nullptr;
    const toml::node* nth = nullptr;
    const toml::node* easter = nullptr;
    const toml::node* date = nullptr;
    const toml::node* offset = nullptr;
    const toml::node* observe = nullptr;
    const toml::node* from = nullptr;
    const toml::node* to = nullptr;
};

bool Reader::holiday(const toml::table& table, WorkCalendar& cal) {
    HolidayKeys keys;
    for (auto&& [key, node] : table) {
        const std::string_view k = key.str();
        const toml::node** slot = k == "name"      ? &keys.name
                                  : k == "month"   ? &keys.month
                                  : k == "day"     ? &keys.day
                                  : k == "weekday" ? &keys.weekday
                                  : k == "nth"     ? &keys.nth
                                  : k == "easter"  ? &keys.easter
                                  : k == "date"    ? &keys.date
                                  : k == "offset"  ? &keys.offset
                                  : k == "observe" ? &keys.observe
                                  : k == "from"    ? &keys.from
                                  : k == "to"      ? &keys.to
                                                   : nullptr;
        if (!slot)
            return fail(key.source().begin.line,
                        "unknown key '" + std::string(k) + "' in a holiday (keys: " + HOLIDAY_KEYS + ")");
        *slot = &node;
    }
    const std::uint32_t line = table.source().begin.line;
    if (!keys.name) return fail(line, "a holiday without a 'name'");
    std::string name;
    if (!text(*keys.name, "name", CALENDAR_NAME_MAX, name)) return false;
    const std::string quoted = "the holiday '" + name + "'";

    HolidayRule rule;
    // Which kind of date: exactly one of day, weekday/nth, easter, date.
    const toml::node* kinds[4] = {keys.day, keys.weekday ? keys.weekday : keys.nth, keys.easter, keys.date};
    const char* kind_keys[4] = {"day", keys.weekday ? "weekday" : "nth", "easter", "date"};
    int kind = -1;
    for (int k = 0; k < 4; ++k) {
        if (!kinds[k]) continue;
        if (kind >= 0)
            return fail(*kinds[k], quoted + " has two kinds of date: '" + kind_keys[kind] + "' and '" +
                                       kind_keys[k] + "'");
        kind = k;
    }
    if (kind < 0)
        return fail(keys.month ? keys.month->source().begin.line : line,
                    quoted + " has no date: give month and day, month, weekday and nth, easter, or date");
    // Keys that do not go with the kind found.
    const auto refuse = [&](const toml::node* node, const char* key, const char* why) {
        return fail(*node, "'" + std::string(key) + "' does not go with '" + kind_keys[kind] + "' in " + quoted +
                               why);
    };
    if (keys.month && (kind == 2 || kind == 3)) return refuse(keys.month, "month", "");
    if (keys.offset && kind == 2) return refuse(keys.offset, "offset", " (easter gives the days from Easter)");
    if (keys.from && kind == 3) return refuse(keys.from, "from", " (a holiday of one day)");
    if (keys.to && kind == 3) return refuse(keys.to, "to", " (a holiday of one day)");

    int value = 0;
    if (kind == 0 || kind == 1) {
        if (!keys.month) return fail(*kinds[kind], quoted + " has no 'month'");
        if (!integer(*keys.month, "month", 1, 12, "is not a month (1 to 12)", value)) return false;
        rule.month = static_cast<std::int8_t>(value);
    }
    const char* offset_range = "is beyond 180 days either way";
    static_assert(RULE_MAX_OFFSET == 180);
    switch (kind) {
        case 0: {  // a fixed date; February 29 gives no holiday in a common year
            rule.kind = RuleKind::FIXED_DATE;
            if (!integer(*keys.day, "day", 1, 31, "is not a day of a month (1 to 31)", value)) return false;
            if (value > days_in_month(2000, rule.month))  // 2000: a leap year
                return fail(*keys.day, std::string(MONTH_NAMES[rule.month - 1]) + " has no day " +
                                           std::to_string(value));
            rule.day = static_cast<std::int8_t>(value);
            break;
        }
        case 1: {
            rule.kind = RuleKind::NTH_WEEKDAY;
            if (!keys.weekday) return fail(*keys.nth, quoted + " has an 'nth' but no 'weekday'");
            if (!keys.nth) return fail(*keys.weekday, quoted + " has a 'weekday' but no 'nth'");
            if (!weekday(*keys.weekday, "weekday", value)) return false;
            rule.weekday = static_cast<std::int8_t>(value);
            if (!integer(*keys.nth, "nth", -1, 5, "is not 1 to 5, or -1 for the last", value)) return false;
            if (value == 0) return fail(*keys.nth, "nth 0 is not 1 to 5, or -1 for the last");
            rule.nth = static_cast<std::int8_t>(value);
            break;
        }
        case 2: {
            rule.kind = RuleKind::EASTER;
            if (!integer(*keys.easter, "easter", -RULE_MAX_OFFSET, RULE_MAX_OFFSET, offset_range, value))
                return false;
            rule.offset = static_cast<std::int16_t>(value);
            break;
        }
        case 3: {
            rule.kind = RuleKind::ONE_DAY;
            const auto* date = keys.date->as_date();
            if (!date) return wrong_type(*keys.date, "date", "a date (like 2025-01-09)");
            const toml::date d = date->get();
            char shown[16];  // YYYY-MM-DD
            std::snprintf(shown, sizeof shown, "%04u-%02u-%02u", unsigned{d.year}, unsigned{d.month},
                          unsigned{d.day});
            if (d.year < RULE_FIRST_YEAR || d.year > RULE_LAST_YEAR)
                return fail(*keys.date, std::string("date ") + shown + " is outside the years 1583 to 9999");
            if (!civil_date_valid(d.year, d.month, d.day))
                return fail(*keys.date, std::string("date ") + shown + " is no real date");
            if (d.year < cal.first_year || d.year > cal.last_year)
                return fail(*keys.date, std::string("date ") + shown + " is outside the calendar's years " +
                                            std::to_string(cal.first_year) + " to " +
                                            std::to_string(cal.last_year));
            rule.year = static_cast<std::int16_t>(d.year);
            rule.month = static_cast<std::int8_t>(d.month);
            rule.day = static_cast<std::int8_t>(d.day);
            rule.from = rule.to = rule.year;
            break;
        }
    }
    if (keys.offset) {
        if (!integer(*keys.offset, "offset", -RULE_MAX_OFFSET, RULE_MAX_OFFSET, offset_range, value)) return false;
        rule.offset = static_cast<std::int16_t>(value);
    }
    if (keys.observe && !observe(*keys.observe, rule.observe)) return false;
    if (kind != 3) {
        int from = cal.first_year, to = cal.last_year;
        if (keys.from && !year(*keys.from, "from", from)) return false;
        if (keys.to && !year(*keys.to, "to", to)) return false;
        if (from > to)
            return fail(keys.from ? *keys.from : *keys.to,
                        "from " + std::to_string(from) + " is after to " + std::to_string(to));
        rule.from = static_cast<std::int16_t>(from);
        rule.to = static_cast<std::int16_t>(to);
    }
    cal.names.push_back(std::move(name));
    rule.name = cal.names.back();
    cal.rules.push_back(rule);
    return true;
}

bool read_calendar(Reader& in, const toml::table& root, WorkCalendar& cal) {
    const toml::node *name = nullptr, *description = nullptr, *weekend = nullptr, *first_year = nullptr,
                     *last_year = nullptr, *holidays = nullptr;
    for (auto&& [key, node] : root) {
        const std::string_view k = key.str();
        const toml::node** slot = k == "name"          ? &name
                                  : k == "description" ? &description
                                  : k == "weekend"     ? &weekend
                                  : k == "first_year"  ? &first_year
                                  : k == "last_year"   ? &last_year
                                  : k == "holiday"     ? &holidays
                                                       : nullptr;
        if (!slot) return in.fail(key.source().begin.line, "unknown key '" + std::string(k) + "' (keys: " + ROOT_KEYS + ")");
        *slot = &node;
    }
    if (!name) return in.fail(1, "no 'name' of the calendar");
    if (!in.text(*name, "name", CALENDAR_NAME_MAX, cal.name)) return false;
    if (!description) return in.fail(1, "no 'description' of the calendar");
    if (!in.text(*description, "description", CALENDAR_DESCRIPTION_MAX, cal.description)) return false;
    if (!weekend) return in.fail(1, "no 'weekend' days of the calendar (weekend = [] for none)");
    if (!in.weekend(*weekend, cal.weekend)) return false;
    if (first_year && !in.year(*first_year, "first_year", cal.first_year)) return false;
    if (last_year && !in.year(*last_year, "last_year", cal.last_year)) return false;
    if (cal.first_year > cal.last_year)
        return in.fail(first_year ? *first_year : *last_year,
                       "first_year " + std::to_string(cal.first_year) + " is after last_year " +
                           std::to_string(cal.last_year));
    if (!holidays) return true;
    const auto* list = holidays->as_array();
    if (!list) return in.wrong_type(*holidays, "holiday", "an array of tables ([[holiday]])");
    for (const toml::node& element : *list) {
        const auto* table = element.as_table();
        if (!table) return in.wrong_type(element, "holiday", "a table ([[holiday]])");
        if (!in.holiday(*table, cal)) return false;
    }
    return true;
}

}  // namespace

int weekday_by_name(std::string_view name) {
    for (int w = 0; w < 7; ++w) {
        const std::string_view full = WEEKDAY_NAMES[w];
        if (equal_ignoring_case(name, full) || equal_ignoring_case(name, full.substr(0, 3))) return w;
    }
    return -1;
}

bool parse_calendar_file(std::string_view text, const std::string& file, WorkCalendar& out, std::string& error) {
    Reader in{file, error};
    toml::parse_result parsed = toml::parse(text, std::string_view(file));
    if (!parsed) {
        const toml::parse_error& fault = parsed.error();
        return in.fail(fault.source().begin.line, std::string(fault.description()));
    }
    WorkCalendar cal;
    cal.origin = file;
    if (!read_calendar(in, parsed.table(), cal)) return false;
    out = std::move(cal);
    return true;
}

bool load_calendar_file(const std::string& path, WorkCalendar& out, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char chunk[16384];
    std::size_t got = 0;
    do {  // up to one byte beyond the limit, to tell a file that is too long
        got = std::fread(chunk, 1, sizeof chunk, f);
        text.append(chunk, got);
    } while (got == sizeof chunk && text.size() <= CALENDAR_FILE_MAX);
    const bool failed = std::ferror(f);
    const int fault = errno;
    std::fclose(f);
    if (failed) {
        error = "cannot read " + path + ": " + std::strerror(fault);
        return false;
    }
    if (text.size() > CALENDAR_FILE_MAX) {
        error = "cannot read " + path + ": longer than " + std::to_string(CALENDAR_FILE_MAX) +
                " bytes, which no calendar file is";
        return false;
    }
    return parse_calendar_file(text, path, out, error);
}

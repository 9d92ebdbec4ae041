// calendar_table.cpp - a build tool: the shipped calendar files compiled
// into a C++ source (shipped_tables.h), each file's bytes beside its
// calendar as the loader reads it.
//
//   calendar_table OUT.cpp FILE.toml...
//
// Each file is read by the loader (load_calendar_file), so the tables hold
// what reading the file gives; a file the loader refuses, or one that
// extends a calendar file (whose base could change), is an error.  Exit
// status 0, or 1 with a message.
#include <cstdio>
#include <string>
#include <string_view>

#include "calendar_file.h"

namespace daycount::calendars {

using namespace engine;

namespace {

// `text` as a C++ string literal: printable ASCII as it is, the rest escaped.
std::string literal(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c < 0x7f && c != '?') {  // '?' left out: no trigraphs
            out += ch;
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03o", c);
            out += esc;
        }
    }
    return out + "\"";
}

// The bytes of a file as a char array's initializer, 16 a line.
std::string bytes(std::string_view text) {
    std::string out = "{";
    for (std::size_t i = 0; i < text.size(); ++i) {
        char b[16];
        std::snprintf(b, sizeof b, "%s%d,", i % 16 == 0 ? "\n    " : "", static_cast<signed char>(text[i]));
        out += b;
    }
    return out + "\n}";
}

std::string rule_initializer(const HolidayRule& r) {
    std::string by_day;
    for (const Observe way : r.by_weekday) by_day += std::to_string(static_cast<int>(way)) + ",";
    char fields[512];
    std::snprintf(fields, sizeof fields,
                  ".kind = static_cast<RuleKind>(%d), .month = %d, .day = %d, .weekday = %d, .nth = %d, "
                  ".offset = %d, .observe = static_cast<Observe>(%d), .by_weekday = by_day({%s}), .days = %d, "
                  ".from = %d, .to = %d, .year = %d, .federal = %s, .extra = %s",
                  static_cast<int>(r.kind), r.month, r.day, r.weekday, r.nth, r.offset, static_cast<int>(r.observe),
                  by_day.c_str(), r.days, r.from, r.to, r.year, r.federal ? "true" : "false",
                  r.extra ? "true" : "false");
    return "    {.name = " + literal(r.name) + ", " + fields + "},\n";
}

std::string openings_initializer(const DayOpenings& openings) {
    std::string out = "DayOpenings{";
    for (const Opening& o : openings) out += "{" + std::to_string(o.begin) + ", " + std::to_string(o.end) + "},";
    return out + "}";
}

// The statements that give `cal` its working hours.
std::string hours_initializer(const CalendarHours& h) {
    std::string out;
    if (!h.zone.empty())
        out += "    cal.hours.zone = " + literal(h.zone) +
               ";\n    cal.hours.zone_line = " + std::to_string(h.zone_line) + ";\n";
    if (h.working) out += "    cal.hours.working = " + openings_initializer(*h.working) + ";\n";
    for (std::size_t w = 0; w < h.days.size(); ++w)
        if (h.days[w])
            out += "    cal.hours.days[" + std::to_string(w) + "] = " + openings_initializer(*h.days[w]) + ";\n";
    for (const ShortDayRule& s : h.short_days) {
        std::string rule = rule_initializer(s.rule);  // "    {...},\n"
        rule = rule.substr(4, rule.size() - 6);
        out += "    cal.hours.short_days.push_back({" + literal(s.name) + ", HolidayRule" + rule + ", " +
               openings_initializer(s.openings) + "});\n";
    }
    return out;
}

bool read_file(const std::string& path, std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return true;
}

// The tool's run: OUT.cpp from FILE.toml..., its exit status.
int write_tables(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: calendar_table OUT.cpp FILE.toml...\n");
        return 1;
    }
    std::string out =
        "// shipped_tables.cpp - made by calendar_table from the shipped calendar files: not to be edited.\n"
        "#include \"shipped_tables.h\"\n\n"
        "#include <array>\n#include <initializer_list>\n\n"
        "namespace daycount::calendars {\n\n"
        "using namespace engine;\n\n"
        "namespace {\n\n"
        "constexpr std::array<Observe, 7> by_day(std::initializer_list<int> ways) {\n"
        "    std::array<Observe, 7> out{};\n"
        "    int w = 0;\n"
        "    for (const int way : ways) out[static_cast<std::size_t>(w++)] = static_cast<Observe>(way);\n"
        "    return out;\n"
        "}\n";
    std::string files;
    for (int i = 2; i < argc; ++i) {
        const std::string path = argv[i];
        std::string text, error;
        CalendarRules cal;
        // No base finder: a file that extends a calendar file is refused.
        if (!read_file(path, text) || !load_calendar_file(path, cal, error)) {
            std::fprintf(stderr, "calendar_table: %s\n",
                         error.empty() ? ("cannot read " + path).c_str() : error.c_str());
            return 1;
        }
        const std::string n = std::to_string(i - 2);
        out +=
            "\n// " + path.substr(path.rfind('/') + 1) + "\nconstexpr char TEXT_" + n + "[] = " + bytes(text) + ";\n";
        out += "constexpr HolidayRule RULES_" + n + "[] = {\n";
        for (const HolidayRule& r : cal.rules) out += rule_initializer(r);
        out += "};\n";
        out += "CalendarRules calendar_" + n + "() {\n    CalendarRules cal;\n";
        out += "    cal.name = " + literal(cal.name) + ";\n";
        out += "    cal.description = " + literal(cal.description) + ";\n";
        out += "    cal.weekend = " + std::to_string(cal.weekend) + ";\n";
        out += "    cal.first_year = " + std::to_string(cal.first_year) + ";\n";
        out += "    cal.last_year = " + std::to_string(cal.last_year) + ";\n";
        out += "    for (const HolidayRule& rule : RULES_" + n + ") calendar_add_rule(cal, rule);\n";
        for (const Removal& r : cal.removals)
            out += "    cal.removals.push_back({" + std::to_string(r.day) + ", " + literal(r.name) + "});\n";
        out += hours_initializer(cal.hours);
        out += "    return cal;\n}\n";
        const std::string file = path.substr(path.rfind('/') + 1);
        files += "    {" + literal(file.substr(0, file.rfind('.'))) + ", {TEXT_" + n + ", sizeof TEXT_" + n +
                 "}, calendar_" + n + "},\n";
    }
    out += "\nconstexpr KnownCalendarFile FILES[] = {\n" + files +
           "};\n\n}  // namespace\n\n"
           "const std::span<const KnownCalendarFile> SHIPPED_CALENDAR_FILES = FILES;\n\n"
           "}  // namespace daycount::calendars\n";
    // Written beside it first: a run that fails leaves no file behind.
    const std::string target = argv[1], temporary = target + ".new";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0 ||
        std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "calendar_table: cannot write %s\n", target.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

}  // namespace daycount::calendars

int main(int argc, char** argv) { return daycount::calendars::write_tables(argc, argv); }

// lister.cpp - the holiday lister: reading the year, the run, the report.
#include "lister.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <span>
#include <string>

namespace daycount::lister {

HolidayTable lister_federal;
HolidayTable lister_california;

void lister_reset() {
    std::memset(&lister_federal, 0, sizeof lister_federal);
    std::memset(&lister_california, 0, sizeof lister_california);
}

long read_year(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long value = 0;  // [0, YEAR_READ_LIMIT]
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > YEAR_READ_LIMIT) value = YEAR_READ_LIMIT;
    }
    return negative ? -value : value;
}

void write_text(std::FILE* out, const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') std::fputc('\r', out);
        std::fputc(*p, out);
    }
}

namespace {

// printf into a line buffer, then out with CR LF line ends.
__attribute__((format(printf, 2, 3))) void print_text(std::FILE* out, const char* format, ...) {
    char line[256];  // the longest line is 73 characters
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    write_text(out, line);
}

// Weekday text, month text and day of month of a slot's instant.  Copied out
// at once: the one DayParts is overwritten by the next breakdown.
struct SlotDate {
    const char* weekday;  // 9 characters
    const char* month;    // 9 characters
    int day;              // [1:31]
};

SlotDate slot_date(const HolidayTable& table, int slot) {
    const DayParts& parts = caltime_parts(table.times[slot]);
    return SlotDate{day_names[parts.weekday], month_names[parts.month], parts.day};
}

void print_row(std::FILE* out, const HolidayTable& federal, int federal_slot, const HolidayTable& california,
               int california_slot) {
    const SlotDate left = slot_date(federal, federal_slot);  // federal side first
    print_text(out, ROW_FEDERAL_FORMAT, federal.names[federal_slot], left.weekday, left.month, left.day);
    const SlotDate right = slot_date(california, california_slot);
    print_text(out, ROW_CALIFORNIA_FORMAT, right.weekday, right.month, right.day);
}

}  // namespace

void write_report(std::FILE* out, int year, const HolidayTable& federal, const HolidayTable& california,
                  double seconds) {
    print_text(out, HEADING_FORMAT, year, FEDERAL_TITLE, CALIFORNIA_TITLE);
    const std::span<const HolidayRule> california_rules = builtin_calendar(CalendarId::CALIFORNIA).rules;
    int federal_slot = 0;
    for (int slot = 0; slot < static_cast<int>(california_rules.size()); ++slot) {
        if (california_rules[slot].federal) {
            print_row(out, federal, federal_slot++, california, slot);
        } else {
            const SlotDate only = slot_date(california, slot);
            print_text(out, ROW_CALIFORNIA_ONLY_FORMAT, california.names[slot], CALIFORNIA_ONLY_GAP, only.weekday,
                       only.month, only.day);
        }
    }
    print_text(out, ELAPSED_FORMAT, seconds);
}

int run_lister(int argc, const char* const* argv, std::FILE* out, const ListerServices& services) {
    enter_gmt_zone();
    if (argc < 2) {
        write_text(out, MSG_NO_YEAR);
        return LISTER_BAD_ARGUMENT;
    }
    const long year = read_year(argv[1]);  // only the first argument counts
    if (year < LISTER_FIRST_YEAR || year > LISTER_LAST_YEAR) {
        write_text(out, MSG_INVALID_YEAR);
        return LISTER_BAD_ARGUMENT;
    }

    const auto first_year = static_cast<std::int16_t>(year);
    const auto started = static_cast<CalTime>(engine_clock());  // whole seconds
    const std::int16_t federal_ok = services.build_federal(first_year, lister_federal);
    const std::int16_t california_ok = services.build_california(first_year, lister_california);
    const auto finished = static_cast<CalTime>(engine_clock());

    if (!federal_ok) {
        write_text(out, MSG_FEDERAL_FAILED);
        return LISTER_BUILD_FAILED;
    }
    if (!california_ok) {
        write_text(out, MSG_CALIFORNIA_FAILED);
        return LISTER_BUILD_FAILED;
    }

    std::fflush(out);
    services.clear_screen();
    errno = 0;
    write_report(out, first_year, lister_federal, lister_california, static_cast<double>(finished - started));
    // A full disk or a closed standard output shows only here: stdio keeps
    // the failure in the stream's error state, and errno says which it was.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        const int failure = errno != 0 ? errno : EIO;
        std::fprintf(stderr, "hlist: cannot write the report: %s\n", std::strerror(failure));
        return LISTER_WRITE_FAILED;
    }
    return LISTER_OK;
}

}  // namespace daycount::lister

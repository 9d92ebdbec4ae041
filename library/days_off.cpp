// days_off.cpp - the ad hoc weekend and extra days off, read from text.
#include "daycount/days_off.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ascii.h"
#include "calendar_file.h"
#include "dates.h"
#include "daycount/error.h"
#include "message_text.h"

namespace daycount {
inline namespace v2 {

// The readers of the calendar layer.
using calendars::field_error;
using calendars::parse_date;
using calendars::quoted_input;
using calendars::shown_file_name;
using calendars::weekday_by_name;
using engine::Days;
using engine::equal_ignoring_case;

namespace {

constexpr std::string_view WEEKEND_FORMS =
    "day names or their first three letters (fri,sat), none, or seven "
    "digits from Monday, 1 a working day (1111100)";

// Whether `text` is seven digits 0 and 1: numpy's weekmask.
bool weekmask_shape(std::string_view text) {
    return text.size() == 7 && std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '1'; });
}

constexpr std::string_view INTL_PREFIX = "intl:";
constexpr std::string_view INTL_FORMS =
    "after intl: come the weekend codes of WORKDAY.INTL and NETWORKDAYS.INTL, "
    "1-7 and 11-17, or seven digits from Monday, 1 a day off (0000011)";

// The weekend of the spreadsheets' WORKDAY.INTL and NETWORKDAYS.INTL
// argument `code` (what follows "intl:"): a number 1-7 for two days off in a
// row, Saturday and Sunday (1) to Friday and Saturday (7); 11-17 for one,
// Sunday (11) to Saturday (17); or seven digits from Monday with 1 for a
// day OFF (numpy's mask the other way round).  False for anything else.
bool intl_weekend(std::string_view code, std::uint8_t& days) {
    days = 0;
    if (weekmask_shape(code)) {
        for (int i = 0; i < 7; ++i)
            if (code[i] == '1') days |= static_cast<std::uint8_t>(1u << ((i + 1) % 7));
        return true;
    }
    int n = 0;
    if (code.size() == 1 && code[0] >= '1' && code[0] <= '7') {
        n = code[0] - '0';
    } else if (code.size() == 2 && code[0] == '1' && code[1] >= '1' && code[1] <= '7') {
        n = 10 + (code[1] - '0');
    } else {
        return false;
    }
    // 1: Saturday (6) and Sunday; 2: Sunday and Monday; ... 7: Friday and Saturday.
    // 11: Sunday (0); 12: Monday; ... 17: Saturday.
    if (n <= 7) {
        const int w = (n + 5) % 7;
        days = static_cast<std::uint8_t>((1u << w) | (1u << ((w + 1) % 7)));
    } else {
        days = static_cast<std::uint8_t>(1u << (n - 11));
    }
    return true;
}

// YYYY-MM-DD: four digits, '-', two digits, '-', two digits.
bool iso_shape(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Whether a name holds a control character (which would garble a listing).
bool has_control(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

}  // namespace

Weekend parse_weekend(std::string_view text, std::string_view field) {
    const auto fail = [&](const std::string& reason) { throw Error(field_error(field, text, reason)); };
    std::uint8_t days = 0;
    if (text.size() >= INTL_PREFIX.size() && equal_ignoring_case(text.substr(0, INTL_PREFIX.size()), INTL_PREFIX)) {
        const std::string_view code = text.substr(INTL_PREFIX.size());
        if (code.empty()) fail("no code; " + std::string(INTL_FORMS));
        if (!intl_weekend(code, days))
            fail("'" + std::string(code) + "' is no weekend code; " + std::string(INTL_FORMS));
    } else if (weekmask_shape(text)) {
        // Monday first: digit i is weekday (i + 1) % 7.
        for (int i = 0; i < 7; ++i)
            if (text[i] == '0') days |= static_cast<std::uint8_t>(1u << ((i + 1) % 7));
    } else if (equal_ignoring_case(engine::trim_blanks(text), "none")) {
        days = 0;
    } else {
        if (engine::trim_blanks(text).empty()) fail("empty; a weekend is " + std::string(WEEKEND_FORMS));
        std::string_view rest = text;
        for (;;) {
            const std::size_t comma = rest.find(',');
            const std::string_view item = engine::trim_blanks(rest.substr(0, comma));
            const int w = weekday_by_name(item);
            if (w < 0)
                fail((item.empty() ? std::string("an empty day name") : quoted_input(item) + " is no day name") +
                     "; a weekend is " + std::string(WEEKEND_FORMS));
            days |= static_cast<std::uint8_t>(1u << w);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    if (days == 0b1111111) fail("every day of the week would be a day off");
    return Weekend{days};
}

std::string weekmask(Weekend weekend) {
    std::string mask(7, '1');
    for (int i = 0; i < 7; ++i)
        if (weekend.days & (1u << ((i + 1) % 7))) mask[i] = '0';
    return mask;
}

std::vector<ExtraDay> parse_extra_days(std::string_view text, std::string_view file) {
    std::vector<ExtraDay> days;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t line = 0;
    while (!text.empty()) {
        ++line;
        const std::size_t end = text.find('\n');
        std::string_view row = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (row.ends_with('\r')) row.remove_suffix(1);
        const auto fail = [&](const std::string& reason) {
            throw Error(shown_file_name(file) + ":" + std::to_string(line) + ": " + reason);
        };
        if (engine::trim_blanks(row).empty() || row.front() == '#') continue;
        std::size_t cut = 0;
        while (cut < row.size() && !engine::is_blank(row[cut])) ++cut;
        const std::string_view date = row.substr(0, cut);
        const std::string_view name = engine::trim_blanks(row.substr(cut));
        Days day = 0;
        std::string reason;
        if (!iso_shape(date)) fail(field_error("date", date, "not a date (YYYY-MM-DD)"));
        if (!parse_date(date, 0, day, reason)) fail(field_error("date", date, reason));
        if (name.size() > EXTRA_DAY_NAME_MAX)
            fail("the name of " + std::string(date) + " is longer than " + std::to_string(EXTRA_DAY_NAME_MAX) +
                 " bytes");
        if (has_control(name)) fail("the name of " + std::string(date) + " holds a control character");
        days.push_back({std::chrono::sys_days{std::chrono::days{day}},
                        name.empty() ? std::string(EXTRA_DAY_NAME) : std::string(name)});
    }
    return days;
}

std::vector<ExtraDay> read_extra_days(const std::string& path) {
    const auto fail = [&](const std::string& reason) {
        throw Error("cannot read " + shown_file_name(path) + ": " + reason);
    };
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(std::strerror(errno));
    std::string text;
    char buffer[1 << 16];
    int fault = 0;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fault = errno;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > EXTRA_DAYS_FILE_MAX) break;
    }
    close(fd);
    if (fault != 0) fail(std::strerror(fault));
    if (text.size() > EXTRA_DAYS_FILE_MAX)
        fail("longer than " + std::to_string(EXTRA_DAYS_FILE_MAX) + " bytes, which no list of days off is");
    return parse_extra_days(text, path);
}

}  // namespace v2
}  // namespace daycount

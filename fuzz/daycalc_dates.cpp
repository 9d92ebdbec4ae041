// daycalc_dates.cpp - fuzz target: daycalc's date and count readers with
// arbitrary text.
//
// A date that reads is a day of the range, and writing it back as
// YYYY-MM-DD reads the same day again; the text of a date read as
// YYYY-MM-DD has the same fields as the date it names, and plain_date reads
// what parse_date reads.  A count that reads lies within the count limit
// and is the number that its digits write.
#include <cstdint>
#include <string>
#include <string_view>

#include "dates.h"
#include "fuzz_data.h"

using namespace daycount::engine;
using namespace daycount::calendars;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr Days TODAY = 20000;
    Days day = 0;
    std::string reason;
    if (parse_date(text, TODAY, day, reason)) {
        FUZZ_CHECK(day >= CIVIL_FIRST_DAY && day <= CIVIL_LAST_DAY, "'%.*s' gave day %d", static_cast<int>(size),
                   text.data(), day);
        const std::string written = date_text(day);
        Days again = 0;
        FUZZ_CHECK(parse_date(written, TODAY, again, reason) && again == day, "%s does not read back", written.c_str());
        // Read as YYYY-MM-DD (zeros in front of a field may make other shapes
        // of ten characters, 2026-010-5): the same fields.
        if (size == 10 && text[4] == '-' && text[7] == '-')
            FUZZ_CHECK(written == text, "%s read from %.10s", written.c_str(), text.data());
    } else {
        FUZZ_CHECK(!reason.empty(), "a refused date without a reason");
    }
    // The fast reading of YYYY-MM-DD takes nothing that parse_date refuses,
    // and gives its day.
    if (size >= 10) {
        Days fast = 0, slow = 0;
        if (plain_date(text.data(), fast))
            FUZZ_CHECK(parse_date(text.substr(0, 10), TODAY, slow, reason) && slow == fast,
                       "plain_date reads %.10s as day %d", text.data(), fast);
    }
    std::int64_t n = 0;
    if (parse_count(text, n, reason)) {
        FUZZ_CHECK(n >= -COUNT_LIMIT && n <= COUNT_LIMIT, "count %lld", static_cast<long long>(n));
        std::string digits = std::to_string(n < 0 ? -n : n);
        std::string_view body = text;
        if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
        while (body.size() > 1 && body[0] == '0') body.remove_prefix(1);
        FUZZ_CHECK(body == digits, "'%.*s' read as %lld", static_cast<int>(size), text.data(),
                   static_cast<long long>(n));
    }
    int year = 0;
    if (parse_year(text, year, reason))
        FUZZ_CHECK(year >= CIVIL_FIRST_YEAR && year <= CIVIL_LAST_YEAR, "year %d", year);
    return 0;
}

// hours_text.cpp - fuzz target: the readers of working time's operands
// (hours_text.h, engine/openings.h) with arbitrary text.
//
// Openings that read are openings of a day (a start in the day, an end
// after it and at most a day on), in order and joined as normalize_openings
// leaves them, and written back they read the same.  A duration that reads
// lies within the longest.  A time stamp that reads names a real date and
// time of day and an offset of less than a day; with its offset it is an
// instant that, written with that offset, reads back to the same civil time
// and offset.  Every refusal has a reason.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_data.h"
#include "hours_text.h"

using namespace daycount::hours;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string reason;

    DayOpenings openings;
    if (parse_openings(text, openings, reason)) {
        FUZZ_CHECK(!openings.empty(), "no openings read from '%.*s'", static_cast<int>(size), text.data());
        for (std::size_t i = 0; i < openings.size(); ++i) {
            const Opening& o = openings[i];
            FUZZ_CHECK(o.begin >= 0 && o.begin < DAY_SECONDS && o.end > o.begin && o.end <= o.begin + DAY_SECONDS,
                       "opening %d-%d", o.begin, o.end);
            if (i > 0) FUZZ_CHECK(openings[i - 1].begin <= o.begin, "openings out of order");
        }
        DayOpenings again = openings;
        normalize_openings(again);
        FUZZ_CHECK(again == openings, "openings read are not normalized");
        const std::string written = openings_text(openings);
        DayOpenings back;
        FUZZ_CHECK(parse_openings(written, back, reason) && back == openings, "openings %s do not read back",
                   written.c_str());
    } else {
        FUZZ_CHECK(!reason.empty(), "refused openings without a reason");
    }

    reason.clear();
    std::chrono::seconds d;
    if (parse_duration(text, d, reason))
        FUZZ_CHECK(d.count() >= -DURATION_MOST_SECONDS && d.count() <= DURATION_MOST_SECONDS, "duration %lld",
                   static_cast<long long>(d.count()));
    else
        FUZZ_CHECK(!reason.empty(), "refused duration without a reason");

    reason.clear();
    TimeStamp stamp;
    if (parse_time_stamp(text, stamp, reason)) {
        const auto day = std::chrono::floor<std::chrono::days>(stamp.civil);
        const std::chrono::year_month_day ymd{day};
        FUZZ_CHECK(ymd.ok() && int{ymd.year()} >= 0 && int{ymd.year()} <= 9999, "date of a time stamp");
        const std::chrono::seconds offset = stamp.offset.value_or(std::chrono::seconds{0});
        FUZZ_CHECK(offset.count() > -86400 && offset.count() < 86400, "offset %lld",
                   static_cast<long long>(offset.count()));
        Instant t;
        FUZZ_CHECK(time_stamp_instant(stamp, Zone(), t, reason), "a time stamp read has no instant: %s",
                   reason.c_str());
        char written[TIME_STAMP_MOST_CHARS + 1];
        const std::size_t n = time_stamp_chars(t, offset, written);
        FUZZ_CHECK(n <= TIME_STAMP_MOST_CHARS, "a time stamp of %zu characters", n);
        TimeStamp back;
        FUZZ_CHECK(parse_time_stamp(std::string_view(written, n), back, reason) && back.civil == stamp.civil &&
                       back.offset && *back.offset == offset,
                   "time stamp %.*s does not read back", static_cast<int>(n), written);
    } else {
        FUZZ_CHECK(!reason.empty(), "refused time stamp without a reason");
    }
    return 0;
}

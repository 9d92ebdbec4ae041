// day_count.cpp - fuzz target: count_days, valid_date and operation_in_range
// with arbitrary arguments, holiday state and table contents.
//
// Every input must run without a crash or undefined behaviour.  Where the
// calculator can reach an answer (a date valid_date accepts, a count of 0 to
// 999 that operation_in_range lets through) it is compared with a naive walk,
// one calendar day at a time, over a set of holidays collected from the
// holiday tables of every year.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "count.h"
#include "fuzz_data.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calc;

namespace {

// The observed holiday midnights of one calendar, 1970 to the first days of
// 2038, sorted.
struct HolidaySet {
    std::vector<CalTime> days;
};

HolidaySet collect(std::int16_t (*build)(std::int16_t, HolidayTable&), int per_year) {
    HolidaySet set;
    HolidayTable table{};
    for (int year = 1970; year <= LAST_FIRST_YEAR; year += TABLE_YEARS) {
        build(static_cast<std::int16_t>(year), table);
        set.days.insert(set.days.end(), table.times, table.times + TABLE_YEARS * per_year);
    }
    // No table holds 2038; the longest count the calculator accepts reaches
    // its first week, where New Years (a Friday in 2038) lies in both
    // calendars; M.L. King Birthday (January 18) is the only other holiday
    // before the end of the CalTime domain.
    set.days.push_back(2145916800);  // 2038-01-01
    set.days.push_back(2147385600);  // 2038-01-18
    std::sort(set.days.begin(), set.days.end());
    set.days.erase(std::unique(set.days.begin(), set.days.end()), set.days.end());
    return set;
}

const HolidaySet& federal_set() {
    static const HolidaySet set = collect(build_federal_holidays, FEDERAL_HOLIDAYS_PER_YEAR);
    return set;
}

const HolidaySet& california_set() {
    static const HolidaySet set = collect(build_california_holidays, CALIFORNIA_HOLIDAYS_PER_YEAR);
    return set;
}

std::int64_t day_number(std::int64_t t) {
    return t >= 0 ? t / SECONDS_PER_DAY : -((-t + SECONDS_PER_DAY - 1) / SECONDS_PER_DAY);
}

int weekday_of(std::int64_t t) { return static_cast<int>(((day_number(t) + 4) % 7 + 7) % 7); }

bool day_off(std::int64_t t, const HolidaySet* holidays) {
    const int w = weekday_of(t);
    if (w == 0 || w == 6) return true;
    return holidays && t >= 0 && std::binary_search(holidays->days.begin(), holidays->days.end(), t);
}

// The count done the naive way, in 64 bits.
std::int64_t walk(CalTime start, int count, CountFlags flags, const HolidaySet* holidays) {
    const int d = (flags & CF_PLUS) ? 1 : -1;
    std::int64_t t = start;
    if (flags & CF_COUNT_DAYS_OFF) {
        t += std::int64_t{count} * d * SECONDS_PER_DAY;
        if (flags & CF_LAND_ON_DAY_OFF) return t;
        const int s = (flags & CF_LAND_AFTER) ? 1 : -1;
        while (day_off(t, holidays)) t += s * SECONDS_PER_DAY;
        return t;
    }
    for (int n = 0; n < count;) {
        t += d * SECONDS_PER_DAY;
        if (!day_off(t, holidays)) ++n;
    }
    return t;
}

int month_length(int year, int month) {
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return lengths[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
}

bool accepted_date(int month, int day, int year) {
    return year >= 1973 && year <= 2034 && month >= 1 && month <= 12 && day >= 1 && day <= month_length(year, month);
}

void check_valid_date(std::int16_t month, std::int16_t day, std::int16_t year) {
    const int got = valid_date(month, day, year);
    FUZZ_CHECK(got == (accepted_date(month, day, year) ? 1 : 0), "valid_date(%d, %d, %d) = %d", month, day, year, got);
}

// The range rule, with its limit as a wrapping signed 32-bit value.
bool in_range(CalTime start, std::int16_t count, std::int16_t year) {
    const auto limit = static_cast<CalTime>(static_cast<std::uint32_t>((std::int64_t{count} + 350) * SECONDS_PER_DAY));
    return !(limit > start) && !(year > 2033 && count > 500);
}

void check_range(CalTime start, std::int16_t count, std::int16_t year) {
    const bool got = operation_in_range(start, count, year);
    FUZZ_CHECK(got == in_range(start, count, year), "operation_in_range(%d, %d, %d) = %d", start, count, year, got);
}

// Holiday state as the calculator may have left it: no holidays, or either
// table, never built or built for any year.
const HolidaySet* set_up_holidays(FuzzBytes& in) {
    engine_reset();
    const std::uint8_t choice = take_u8(in);
    const bool california = choice & 1;
    active_holidays = california ? &ca_holidays : &fed_holidays;
    holidays_in_force = (choice & 2) ? 0 : 1;
    if (choice & 4) {
        const std::int16_t year = take_i16(in);
        // The builders take the first year of a table; outside 1970-2034 it
        // is not one the calculator builds, so keep to that.
        const auto first = static_cast<std::int16_t>(1970 + static_cast<std::uint16_t>(year) % 65);
        if (california)
            build_california_holidays(first, ca_holidays);
        else
            build_federal_holidays(first, fed_holidays);
    }
    if (!holidays_in_force) return nullptr;
    return california ? &california_set() : &federal_set();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in = fuzz_bytes(data, size);
    const HolidaySet* holidays = set_up_holidays(in);
    int long_counts = 0;  // any-count cases so far; one per input keeps inputs quick
    while (!fuzz_empty(in)) {
        switch (take_u8(in) % 4) {
            case 0: check_valid_date(take_i16(in), take_i16(in), take_i16(in)); break;
            case 1: check_range(take_i32(in), take_i16(in), take_i16(in)); break;
            case 2: {  // anything at all: no crash, no undefined behaviour, no endless loop
                const CalTime start = take_i32(in) / SECONDS_PER_DAY * SECONDS_PER_DAY;
                // Mostly counts around the calculator's, now and then any 16-bit
                // count (up to 46,000 days of stepping, a quarter of a second).
                const bool any = (take_u8(in) & 15) == 0 && ++long_counts <= 1;
                const std::int16_t count = any ? take_i16(in) : static_cast<std::int16_t>(take_in(in, -1100, 1100));
                const CountFlags flags = take_u16(in);
                const CalTime got = count_days(start, count, flags);
                FUZZ_CHECK(got == count_days_by_steps(start, count, flags),
                           "count_days(%d, %d, %#x) differs from count_days_by_steps", start, count, flags);
                break;
            }
            case 3: {  // what the calculator can ask: compared with the walk
                const int year = take_in(in, 1973, 2034);
                const int month = take_in(in, 1, 12);
                const int day = take_in(in, 1, month_length(year, month));
                const auto count = static_cast<std::int16_t>(take_in(in, 0, 999));
                const CountFlags flags = take_u16(in);
                const DateRec date{static_cast<std::int16_t>(year), static_cast<std::int8_t>(day),
                                   static_cast<std::int8_t>(month)};
                FUZZ_CHECK(valid_date(static_cast<std::int16_t>(month), static_cast<std::int16_t>(day),
                                      static_cast<std::int16_t>(year)) == 1,
                           "valid_date refuses %d/%d/%d", month, day, year);
                const CalTime start = date_to_caltime(date, ClockRec{});
                if (!operation_in_range(start, count, static_cast<std::int16_t>(year))) break;
                const CalTime got = count_days(start, count, flags);
                const std::int64_t want = walk(start, count, flags, holidays);
                FUZZ_CHECK(got == want, "count_days(%d/%d/%d, %d, %#x) = %d, the walk gives %lld", month, day, year,
                           count, flags, got, static_cast<long long>(want));
                break;
            }
        }
    }
    return 0;
}

// calendar.cpp - fuzz target: calendar time conversions with arbitrary
// arguments, inside and outside the range the programs use.
//
// References: the C library's gmtime_r and timegm (proleptic Gregorian, which
// equals the every-fourth-year rule from 1901 to 2099, so every CalTime,
// negative ones included, can be compared).
#include <cstdint>
#include <cstring>
#include <ctime>

#include "fuzz_data.h"
#include "holidays.h"

using namespace daycount::engine;

namespace {

int month_length(int year, int month) {  // month 1-12
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return lengths[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
}

std::int64_t utc_seconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&tm));
}

int weekday_of(int year, int month, int day) {
    const std::int64_t days = utc_seconds(year, month, day, 0, 0, 0) / SECONDS_PER_DAY;
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

// caltime_parts against gmtime_r, for any instant.
void check_parts(CalTime t) {
    const std::time_t tt = t;
    std::tm ref{};
    gmtime_r(&tt, &ref);
    const DayParts p = caltime_parts(t);
    FUZZ_CHECK(p.second == ref.tm_sec && p.minute == ref.tm_min && p.hour == ref.tm_hour && p.day == ref.tm_mday &&
                   p.month == ref.tm_mon && p.year == ref.tm_year && p.weekday == ref.tm_wday &&
                   p.year_day == ref.tm_yday && p.dst == 0,
               "caltime_parts(%d) = %d-%d-%d %d:%d:%d wd %d yd %d dst %d, gmtime_r %d-%d-%d %d:%d:%d "
               "wd %d yd %d",
               t, p.year, p.month, p.day, p.hour, p.minute, p.second, p.weekday, p.year_day, p.dst, ref.tm_year,
               ref.tm_mon, ref.tm_mday, ref.tm_hour, ref.tm_min, ref.tm_sec, ref.tm_wday, ref.tm_yday);
}

// date_to_caltime on any record; where the month is a real one and the years
// stay within 1901-2099 it must agree with timegm, wrapped to 32 bits.
void check_date(const DateRec& date, const ClockRec& clock) {
    const CalTime t = date_to_caltime(date, clock);
    if (date.month < 1 || date.month > 12 || date.year < 1902 || date.year > 2098) return;
    const std::int64_t ref = utc_seconds(date.year, date.month, date.day, clock.hours, clock.minutes, clock.seconds);
    const auto wrapped = static_cast<CalTime>(static_cast<std::uint32_t>(ref));
    FUZZ_CHECK(t == wrapped, "date_to_caltime(%d-%d-%d %d:%d:%d) = %d, expected %d", date.year, date.month, date.day,
               clock.hours, clock.minutes, clock.seconds, t, wrapped);
}

// A real date and time within the CalTime domain goes there and back.
void check_round_trip(int year, int month, int day, int hour, int minute, int second) {
    const DateRec date{static_cast<std::int16_t>(year), static_cast<std::int8_t>(day), static_cast<std::int8_t>(month)};
    const ClockRec clock{static_cast<std::uint8_t>(minute), static_cast<std::uint8_t>(hour), 0,
                         static_cast<std::uint8_t>(second)};
    const std::int64_t ref = utc_seconds(year, month, day, hour, minute, second);
    if (ref < 0 || ref > INT32_MAX) return;
    const CalTime t = date_to_caltime(date, clock);
    FUZZ_CHECK(t == ref, "date_to_caltime(%d-%d-%d %d:%d:%d) = %d, expected %lld", year, month, day, hour, minute,
               second, t, static_cast<long long>(ref));
    const DayParts p = caltime_parts(t);
    FUZZ_CHECK(p.year + 1900 == year && p.month + 1 == month && p.day == day && p.hour == hour && p.minute == minute &&
                   p.second == second,
               "round trip of %d-%d-%d %d:%d:%d gave %d-%d-%d %d:%d:%d", year, month, day, hour, minute, second,
               p.year + 1900, p.month + 1, p.day, p.hour, p.minute, p.second);
    if (hour == 0 && minute == 0 && second == 0)
        FUZZ_CHECK(t % SECONDS_PER_DAY == 0, "midnight %d-%d-%d is %d", year, month, day, t);
}

// nth_weekday with any n, month and year (the weekday must be 0-6); for the
// rules the calendars use, the day is checked.
void check_nth_weekday(std::int16_t weekday, std::int16_t month, std::int16_t n, std::int16_t year) {
    const int day = nth_weekday(weekday, month, n, year);
    if (month < 1 || month > 12 || year < 1970 || year > 2037) return;
    if (n >= 1 && n <= 4) {
        FUZZ_CHECK(day >= 7 * (n - 1) + 1 && day <= 7 * n && weekday_of(year, month, day) == weekday,
                   "nth_weekday(%d, %d, %d, %d) = %d", weekday, month, n, year, day);
    } else if (n < 0) {
        const int length = month_length(year, month);
        FUZZ_CHECK(day > length - 7 && day <= length && weekday_of(year, month, day) == weekday,
                   "nth_weekday(%d, %d, %d, %d) = %d (last)", weekday, month, n, year, day);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in = fuzz_bytes(data, size);
    while (!fuzz_empty(in)) {
        switch (take_u8(in) % 5) {
            case 0: check_parts(take_i32(in)); break;
            case 1: {
                DateRec date{};
                date.year = take_i16(in);
                date.day = static_cast<std::int8_t>(take_u8(in));
                date.month = static_cast<std::int8_t>(take_u8(in));
                ClockRec clock{};
                clock.minutes = take_u8(in);
                clock.hours = take_u8(in);
                clock.hundredths = take_u8(in);
                clock.seconds = take_u8(in);
                check_date(date, clock);
                break;
            }
            case 2: {
                const int year = take_in(in, 1970, 2038);
                const int month = take_in(in, 1, 12);
                const int day = take_in(in, 1, month_length(year, month));
                const bool midnight = take_u8(in) & 1;
                const int hour = midnight ? 0 : take_in(in, 0, 23);
                const int minute = midnight ? 0 : take_in(in, 0, 59);
                const int second = midnight ? 0 : take_in(in, 0, 59);
                check_round_trip(year, month, day, hour, minute, second);
                break;
            }
            case 3: {
                const auto weekday = static_cast<std::int16_t>(take_u8(in) % 7);
                const std::int16_t month = take_i16(in);
                const std::int16_t n = take_i16(in);
                const std::int16_t year = take_i16(in);
                check_nth_weekday(weekday, month, n, year);
                break;
            }
            case 4: {  // the calendar's own edge: the days around the ends of the domain
                const int days = take_in(in, -3, 3);
                check_parts(static_cast<CalTime>(days * SECONDS_PER_DAY + take_in(in, 0, 86399)));
                check_parts(static_cast<CalTime>(INT32_MAX - take_in(in, 0, 3 * 86400)));
                check_parts(static_cast<CalTime>(INT32_MIN + take_in(in, 0, 3 * 86400)));
                break;
            }
        }
    }
    return 0;
}

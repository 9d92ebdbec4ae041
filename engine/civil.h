// civil.h - civil dates over the whole Gregorian range the suite counts in.
//
// A day is a count of days since 1970-01-01 (negative before it) in the
// proleptic Gregorian calendar; the conversions are the standard library's
// calendar types.  daycalc counts over 1583-01-01 .. 9999-12-31; the four-year
// holiday tables of the calculators (holidays.h) keep their own CalTime
// arithmetic and share only weekday_of_day with this file.
//
// Owns no state.  Nothing here fails: a date is taken as given (check it
// with civil_date_valid first).
#pragma once

#include <chrono>
#include <cstdint>

namespace daycount::engine {

using Days = std::int32_t;  // days since 1970-01-01; 1583-01-01 is -141349, 9999-12-31 is 2932896

constexpr int CIVIL_FIRST_YEAR = 1583;  // the first whole Gregorian year
constexpr int CIVIL_LAST_YEAR = 9999;   // the last year of four digits

struct CivilDate {
    std::int16_t year;  // the full year [1583:9999] in daycalc's range
    std::int8_t month;  // [1:12]
    std::int8_t day;    // [1:31]
};

// The English names of the weekdays, 0 = Sunday (weekday_of_day), and of
// the months, 0 = January: the ones every listing and message uses.
inline constexpr const char* WEEKDAY_NAMES[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
inline constexpr const char* MONTH_NAMES[12] = {"January", "February", "March",     "April",   "May",      "June",
                                                "July",    "August",   "September", "October", "November", "December"};

// Weekday of day d, 0 = Sunday .. 6 = Saturday.  1970-01-01 was a Thursday.
constexpr int weekday_of_day(std::int64_t d) {
    const auto w = static_cast<int>((d + 4) % 7);
    return w < 0 ? w + 7 : w;
}

constexpr bool gregorian_leap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Days in `month` [1:12] of `year`.
inline constexpr std::int8_t MONTH_LENGTHS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int days_in_month(int year, int month) {
    return month == 2 && gregorian_leap(year) ? 29 : MONTH_LENGTHS[month - 1];
}

// Whether year-month-day is a real date of daycalc's range.
constexpr bool civil_date_valid(int year, int month, int day) {
    return year >= CIVIL_FIRST_YEAR && year <= CIVIL_LAST_YEAR && month >= 1 && month <= 12 && day >= 1 &&
           day <= days_in_month(year, month);
}

// The day of a date; the month must be [1:12], the day counts on linearly.
constexpr Days days_from_civil(int year, int month, int day) {
    using namespace std::chrono;
    const sys_days first{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / 1};
    return static_cast<Days>(first.time_since_epoch().count() + day - 1);
}

constexpr CivilDate civil_from_days(Days d) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{std::chrono::days{d}}};
    return CivilDate{static_cast<std::int16_t>(int{ymd.year()}), static_cast<std::int8_t>(unsigned{ymd.month()}),
                     static_cast<std::int8_t>(unsigned{ymd.day()})};
}

constexpr Days CIVIL_FIRST_DAY = days_from_civil(CIVIL_FIRST_YEAR, 1, 1);  // -141349
constexpr Days CIVIL_LAST_DAY = days_from_civil(CIVIL_LAST_YEAR, 12, 31);  // 2932896
static_assert(CIVIL_FIRST_DAY == -141349 && CIVIL_LAST_DAY == 2932896);

// Western Easter Sunday of a Gregorian year (the anonymous Gregorian
// computus: the Paschal full moon from the Metonic cycle with the solar and
// lunar corrections of the century, then the Sunday after it).
constexpr Days easter_sunday(int year) {
    const int golden = year % 19;  // [0:18] place in the 19-year lunar cycle
    const int century = year / 100;
    const int in_century = year % 100;
    const int leap_skips = century / 4;  // century leap years kept
    const int century_rest = century % 4;
    const int moon_shift = (century + 8) / 25;  // lunar correction
    const int moon_fix = (century - moon_shift + 1) / 3;
    const int epact = (19 * golden + century - leap_skips - moon_fix + 15) % 30;  // [0:29]
    const int quarter = in_century / 4;
    const int quarter_rest = in_century % 4;
    const int to_sunday = (32 + 2 * century_rest + 2 * quarter - epact - quarter_rest) % 7;  // [0:6]
    const int late = (golden + 11 * epact + 22 * to_sunday) / 451;  // 1 in the rare years the moon rule
                                                                    // moves Easter a week earlier
    const int month = (epact + to_sunday - 7 * late + 114) / 31;    // 3 or 4
    const int day = (epact + to_sunday - 7 * late + 114) % 31 + 1;
    return days_from_civil(year, month, day);
}

}  // namespace daycount::engine

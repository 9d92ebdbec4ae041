// periods.h - periods of calendar time (10d, 2w, 3m, 1y) added to a date,
// then moved by a convention, with the end-of-month rule.
//
//   add_period(nyse, 2023-01-31, 1m, following, false)   2023-02-28
//   add_period(nyse, 2023-04-28, 1m, following, true)    2023-05-31: April 28 is April's last working
//                                                        day, so the answer is May's
//   add_period(nyse, 2023-04-28, 1m, following, false)   2023-05-30: May 28 is a Sunday, May 29
//                                                        Memorial Day
//
// The rules, as QuantLib's Calendar::advance (1.29) has them for months,
// years and weeks:
//   - d days and w weeks are that many calendar days (7 a week) from the
//     date; m months and y years (12 months) land on the same day of the
//     month, or on the last day of a shorter month (January 31 plus 1m is
//     February 28 or 29; February 29 plus 1y is February 28).
//   - The day reached is then moved by the convention.
//   - End of month (months and years only): when the date lies on or after
//     the last working day of its month (is_end_of_month: a Saturday the
//     31st does), the answer is the last working day of the month reached,
//     whatever the convention (unadjusted too).
//   - A count of 0 gives the date moved by the convention, end of month or
//     not (QuantLib's advance by 0 adjusts).
// Working days (QuantLib's advance in Days) are not a period: the day
// count's add_working (a bare count N in daycalc) counts them.
//
// Owns no state.  Results as market_calendar.h's: a date outside the
// calendar's years is START_OUTSIDE, a day reached outside them (the period's
// day, or where the convention moves it) RESULT_OUTSIDE.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "conventions.h"
#include "market_calendar.h"

namespace daycount::markets {

enum class TimeUnit : std::uint8_t { DAYS, WEEKS, MONTHS, YEARS };

struct Period {
    std::int32_t count = 0;  // [-PERIOD_COUNT_LIMIT:PERIOD_COUNT_LIMIT]; negative: back in time
    TimeUnit unit = TimeUnit::DAYS;

    friend bool operator==(const Period&, const Period&) = default;
};

// The largest count a period is read with: any larger one leaves the years
// 1583 .. 9999 in days already.
inline constexpr std::int32_t PERIOD_COUNT_LIMIT = 999'999'999;

// The period `text` writes: an optional sign, decimal digits and a unit
// letter in either case: d (days), w (weeks), m (months), y (years): "3m",
// "-2w", "10D".  False with a reason for the user that does not repeat the
// text (the caller names field and value); a bare number is refused (a
// caller that takes one as working days checks it first).
bool parse_period(std::string_view text, Period& out, std::string& reason);

// The period as parse_period reads it: "3m", "-2w", "1y", "10d".
std::string period_text(Period period);

// Months and years: the periods the end-of-month rule applies to.
constexpr bool monthly(TimeUnit unit) { return unit == TimeUnit::MONTHS || unit == TimeUnit::YEARS; }

// The calendar day `period` from `day`, before any convention: days and
// weeks counted, months and years clipped to the month's last day; NO_DAY
// beyond the years 1583 .. 9999.
Days period_day(const MarketCalendar& cal, Days day, Period period);

// `day` plus `period`, moved by convention c, with the end-of-month rule
// when `end_of_month` is set.
DayResult add_period(MarketCalendar& cal, Days day, Period period, Convention c, bool end_of_month);

// out[i] = add_period(days[i], period, c, end_of_month); `out` as long as
// `days` (the caller checks).
SpanResult add_period(MarketCalendar& cal, std::span<const Days> days, Period period, Convention c, bool end_of_month,
                      std::span<Days> out);

// out[i] = add_period(days[i], {counts[i], unit}, c, end_of_month); the spans
// as long as `days` (the caller checks).
SpanResult add_period(MarketCalendar& cal, std::span<const Days> days, std::span<const std::int32_t> counts,
                      TimeUnit unit, Convention c, bool end_of_month, std::span<Days> out);

}  // namespace daycount::markets

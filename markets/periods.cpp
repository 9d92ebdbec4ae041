// periods.cpp - periods read and written, and added to dates: from the
// window's month tables where they answer, else month by civil arithmetic.
#include "periods.h"

#include <algorithm>

namespace daycount::markets {

namespace {

constexpr std::string_view PERIOD_FORMS = "a period is a count and a unit: d days, w weeks, m months, y years "
                                          "(10d, 2w, 3m, 1y)";

std::int64_t months_of(Period p) { return p.unit == TimeUnit::YEARS ? std::int64_t{p.count} * 12 : p.count; }

// The whole rule without the tables' shortcut.
DayResult add_period_by_count(MarketCalendar& cal, Days day, Period p, Convention c, bool end_of_month) {
    if (!market_inside(cal, day)) return {CountStatus::START_OUTSIDE, 0};
    if (p.count == 0) return adjust(cal, day, c);
    const Days reached = period_day(cal, day, p);
    if (reached == NO_DAY || !market_inside(cal, reached)) return {CountStatus::RESULT_OUTSIDE, 0};
    if (end_of_month && monthly(p.unit) && is_end_of_month(cal, day)) {
        const DayResult last = last_working_day_of_month(cal, reached);
        return last.status == CountStatus::OK ? last : DayResult{CountStatus::RESULT_OUTSIDE, 0};
    }
    const DayResult r = adjust(cal, reached, c);
    return r.status == CountStatus::START_OUTSIDE ? DayResult{CountStatus::RESULT_OUTSIDE, 0} : r;
}

// add_period of months (years counted as 12) from a day of the window, to
// a month of the window, count not 0: the month tables.  Falls back to the
// whole rule elsewhere.
[[gnu::always_inline]] inline DayResult add_months_fast(MarketCalendar& cal, Days day, std::int64_t months,
                                                        Period p, Convention c, bool end_of_month) {
    const auto i = static_cast<std::uint32_t>(day - cal.window_first);
    if (i < cal.window_days && months != 0) [[likely]] {
        const std::uint32_t s = cal.month_of[i];
        const std::int64_t t = std::int64_t{s} + months;
        if (static_cast<std::uint64_t>(t) < cal.month_last_working.size()) [[likely]] {
            const auto ut = static_cast<std::size_t>(t);
            if (end_of_month && day >= cal.month_last_working[s]) {
                const Days last = cal.month_last_working[ut];
                if (last != NO_DAY) return {CountStatus::OK, last};
            } else {
                const Days first = cal.month_first[ut];
                const Days length = cal.month_first[ut + 1] - first;
                const Days reached = first + std::min(day - cal.month_first[s], length - 1);
                return adjust(cal, reached, c);  // inside the window, so inside the years
            }
        }
    }
    return add_period_by_count(cal, day, p, c, end_of_month);
}

[[gnu::always_inline]] inline DayResult add_one(MarketCalendar& cal, Days day, Period p, Convention c,
                                                bool end_of_month) {
    switch (p.unit) {
    case TimeUnit::DAYS:
    case TimeUnit::WEEKS: {
        const std::int64_t reached = std::int64_t{day} + (p.unit == TimeUnit::WEEKS ? 7 * std::int64_t{p.count} : p.count);
        // Inside the window, both days lie in the years.
        if (static_cast<std::uint64_t>(std::int64_t{day} - cal.window_first) < cal.window_days &&
            static_cast<std::uint64_t>(reached - cal.window_first) < cal.window_days) [[likely]]
            return adjust(cal, static_cast<Days>(reached), c);
        return add_period_by_count(cal, day, p, c, end_of_month);
    }
    case TimeUnit::MONTHS:
    case TimeUnit::YEARS:
        return add_months_fast(cal, day, months_of(p), p, c, end_of_month);
    }
    return {CountStatus::START_OUTSIDE, 0};
}

}  // namespace

bool parse_period(std::string_view text, Period& out, std::string& reason) {
    if (text.empty()) {
        reason = "empty; " + std::string(PERIOD_FORMS);
        return false;
    }
    std::size_t at = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+') ++at;
    const std::size_t digits_from = at;
    std::int64_t count = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        count = count * 10 + (text[at] - '0');
        if (count > PERIOD_COUNT_LIMIT) {
            reason = "a count beyond " + std::to_string(PERIOD_COUNT_LIMIT) + ", which no period ends inside the years";
            return false;
        }
        ++at;
    }
    if (at == digits_from) {
        reason = "no count; " + std::string(PERIOD_FORMS);
        return false;
    }
    if (at == text.size()) {
        reason = "no unit; " + std::string(PERIOD_FORMS);
        return false;
    }
    TimeUnit unit;
    switch (text[at]) {
    case 'd': case 'D': unit = TimeUnit::DAYS; break;
    case 'w': case 'W': unit = TimeUnit::WEEKS; break;
    case 'm': case 'M': unit = TimeUnit::MONTHS; break;
    case 'y': case 'Y': unit = TimeUnit::YEARS; break;
    default:
        reason = "'" + std::string(text.substr(at)) + "' is no unit; " + std::string(PERIOD_FORMS);
        return false;
    }
    if (at + 1 != text.size()) {
        reason = "'" + std::string(text.substr(at)) + "' is no unit; " + std::string(PERIOD_FORMS);
        return false;
    }
    out = Period{static_cast<std::int32_t>(negative ? -count : count), unit};
    return true;
}

std::string period_text(Period period) {
    static constexpr char UNITS[] = {'d', 'w', 'm', 'y'};
    return std::to_string(period.count) + UNITS[static_cast<int>(period.unit)];
}

Days period_day(const MarketCalendar& cal, Days day, Period period) {
    switch (period.unit) {
    case TimeUnit::DAYS:
    case TimeUnit::WEEKS: {
        const std::int64_t reached =
            std::int64_t{day} + (period.unit == TimeUnit::WEEKS ? 7 * std::int64_t{period.count} : period.count);
        return reached < FIRST_DAY || reached > LAST_DAY ? NO_DAY : static_cast<Days>(reached);
    }
    case TimeUnit::MONTHS:
    case TimeUnit::YEARS:
        return add_months(cal, day, months_of(period));
    }
    return NO_DAY;
}

DayResult add_period(MarketCalendar& cal, Days day, Period period, Convention c, bool end_of_month) {
    return add_one(cal, day, period, c, end_of_month);
}

SpanResult add_period(MarketCalendar& cal, std::span<const Days> days, Period period, Convention c, bool end_of_month,
                      std::span<Days> out) {
    const std::size_t n = days.size();
    for (std::size_t i = 0; i < n; ++i) {
        const DayResult r = add_one(cal, days[i], period, c, end_of_month);
        if (r.status != CountStatus::OK) [[unlikely]]
            return {r.status, i};
        out[i] = r.day;
    }
    return {CountStatus::OK, n};
}

SpanResult add_period(MarketCalendar& cal, std::span<const Days> days, std::span<const std::int32_t> counts,
                      TimeUnit unit, Convention c, bool end_of_month, std::span<Days> out) {
    const std::size_t n = days.size();
    for (std::size_t i = 0; i < n; ++i) {
        const DayResult r = add_one(cal, days[i], Period{counts[i], unit}, c, end_of_month);
        if (r.status != CountStatus::OK) [[unlikely]]
            return {r.status, i};
        out[i] = r.day;
    }
    return {CountStatus::OK, n};
}

}  // namespace daycount::markets

// periods.cpp - periods read and written, and added to dates: from the
// window's month tables where they answer, else month by civil arithmetic.
#include "periods.h"

#include "span_kernels.h"

#include <algorithm>

namespace daycount::markets {

namespace {

constexpr std::string_view PERIOD_FORMS =
    "a period is a count and a unit: d days, w weeks, m months, y years "
    "(10d, 2w, 3m, 1y)";

std::int64_t months_of(Period p) { return p.unit == TimeUnit::YEARS ? std::int64_t{p.count} * 12 : p.count; }

}  // namespace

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
        case 'd':
        case 'D': unit = TimeUnit::DAYS; break;
        case 'w':
        case 'W': unit = TimeUnit::WEEKS; break;
        case 'm':
        case 'M': unit = TimeUnit::MONTHS; break;
        case 'y':
        case 'Y': unit = TimeUnit::YEARS; break;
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
        case TimeUnit::YEARS: return add_months(cal, day, months_of(period));
    }
    return NO_DAY;
}

DayResult add_period(MarketCalendar& cal, Days day, Period period, Convention c, bool end_of_month) {
    const auto at = static_cast<std::uint32_t>(day - cal.window_first);
    if (at < cal.window_days) {
        const MarketTables t = market_tables(cal);
        const std::int8_t* moves = c == Convention::UNADJUSTED ? nullptr : t.moves[static_cast<int>(c)];
        Days answer;
        bool found = false;
        switch (period.unit) {
            case TimeUnit::DAYS: found = table_add<TimeUnit::DAYS>(t, moves, day, period.count, false, answer); break;
            case TimeUnit::WEEKS: found = table_add<TimeUnit::WEEKS>(t, moves, day, period.count, false, answer); break;
            case TimeUnit::MONTHS:
                found = table_add<TimeUnit::MONTHS>(t, moves, day, period.count, end_of_month, answer);
                break;
            case TimeUnit::YEARS:
                found = table_add<TimeUnit::YEARS>(t, moves, day, period.count, end_of_month, answer);
                break;
        }
        if (found) return {CountStatus::OK, answer};
    }
    return add_period_by_count(cal, day, period, c, end_of_month);
}

SpanResult add_period(MarketCalendar& cal, std::span<const Days> days, Period period, Convention c, bool end_of_month,
                      std::span<Days> out) {
    const Days* in = days.data();
    Days* to = out.data();
    const auto scalar = [&](std::size_t from, std::size_t n) {
        return add_kernel(
            cal, n, [in = in + from](std::size_t i) { return in[i]; },
            [count = period.count](std::size_t) { return count; },
            [to = to + from](std::size_t i, Days d) { to[i] = d; }, period.unit, c, end_of_month);
    };
    // Days and weeks: the day reached moved, eight at a time.
    const std::int64_t shift = period_shift(period);
    if (shift == 0 || c == Convention::UNADJUSTED) return scalar(0, days.size());
    const MarketTables t = market_tables(cal);
    return gathered_then(t, t.moves[static_cast<int>(c)], in, static_cast<Days>(shift), to, days.size(), scalar);
}

SpanResult add_period(MarketCalendar& cal, std::span<const Days> days, std::span<const std::int32_t> counts,
                      TimeUnit unit, Convention c, bool end_of_month, std::span<Days> out) {
    const Days* in = days.data();
    const std::int32_t* n = counts.data();
    Days* to = out.data();
    return add_kernel(
        cal, days.size(), [in](std::size_t i) { return in[i]; }, [n](std::size_t i) { return n[i]; },
        [to](std::size_t i, Days d) { to[i] = d; }, unit, c, end_of_month);
}

}  // namespace daycount::markets

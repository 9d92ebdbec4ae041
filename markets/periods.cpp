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

// The day reached moved by the tables (moves null: unadjusted).
[[gnu::always_inline]] inline bool table_move(const MarketTables& t, const std::int8_t* moves, Days day, Days& out) {
    if (moves == nullptr) {
        out = day;
        return true;
    }
    return table_adjust(t, moves, day, out);
}

// add_period from the tables, for a count of `days` (days and weeks):
// true with the answer when they hold it (the date and the day reached
// inside the window, the count not 0, the move in a byte); false where the
// whole rule must answer.
[[gnu::always_inline]] inline bool table_add_days(const MarketTables& t, const std::int8_t* moves, Days day,
                                                  std::int64_t days, Days& out) {
    const std::int64_t reached = std::int64_t{day} + days;
    if (table_place(t, day) >= t.days || days == 0 || static_cast<std::uint64_t>(reached - t.first) >= t.days)
        [[unlikely]]
        return false;
    return table_move(t, moves, static_cast<Days>(reached), out);
}

// The same for a count of months (months and years, as 12).
[[gnu::always_inline]] inline bool table_add_months(const MarketTables& t, const std::int8_t* moves, Days day,
                                                    std::int64_t months, bool end_of_month, Days& out) {
    const std::uint32_t at = table_place(t, day);
    if (at >= t.days || months == 0) [[unlikely]]
        return false;
    const std::uint32_t s = table_month(t, at);
    const std::int64_t target = std::int64_t{s} + months;
    if (static_cast<std::uint64_t>(target) >= t.months) [[unlikely]]
        return false;
    const auto m = static_cast<std::size_t>(target);
    if (end_of_month && day >= t.month_last_working[s]) {
        out = t.month_last_working[m];
        return out != NO_DAY;
    }
    const Days first = t.month_first[m];
    const Days length = t.month_first[m + 1] - first;
    return table_move(t, moves, first + std::min(day - t.month_first[s], length - 1), out);
}

template <TimeUnit UNIT>
[[gnu::always_inline]] inline bool table_add(const MarketTables& t, const std::int8_t* moves, Days day,
                                             std::int64_t count, bool end_of_month, Days& out) {
    if constexpr (UNIT == TimeUnit::DAYS) return table_add_days(t, moves, day, count, out);
    if constexpr (UNIT == TimeUnit::WEEKS) return table_add_days(t, moves, day, 7 * count, out);
    if constexpr (UNIT == TimeUnit::MONTHS) return table_add_months(t, moves, day, count, end_of_month, out);
    if constexpr (UNIT == TimeUnit::YEARS) return table_add_months(t, moves, day, 12 * count, end_of_month, out);
}

// The loop of the span forms, one for each unit.
template <TimeUnit UNIT, class CountOf>
SpanResult add_span(MarketCalendar& cal, std::span<const Days> days, CountOf count_of, Convention c,
                    bool end_of_month, std::span<Days> out) {
    const MarketTables t = market_tables(cal);
    const std::int8_t* moves = c == Convention::UNADJUSTED ? nullptr : t.moves[static_cast<int>(c)];
    const std::size_t n = days.size();
    const Days* in = days.data();
    Days* to = out.data();
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t count = count_of(i);
        Days answer;
        if (!table_add<UNIT>(t, moves, in[i], count, end_of_month, answer)) [[unlikely]] {
            const DayResult r = add_period_by_count(cal, in[i], Period{count, UNIT}, c, end_of_month);
            if (r.status != CountStatus::OK) return {r.status, i};
            answer = r.day;
        }
        to[i] = answer;
    }
    return {CountStatus::OK, n};
}

template <class CountOf>
SpanResult add_span(MarketCalendar& cal, std::span<const Days> days, CountOf count_of, TimeUnit unit, Convention c,
                    bool end_of_month, std::span<Days> out) {
    switch (unit) {
    case TimeUnit::DAYS: return add_span<TimeUnit::DAYS>(cal, days, count_of, c, false, out);
    case TimeUnit::WEEKS: return add_span<TimeUnit::WEEKS>(cal, days, count_of, c, false, out);
    case TimeUnit::MONTHS: return add_span<TimeUnit::MONTHS>(cal, days, count_of, c, end_of_month, out);
    case TimeUnit::YEARS: return add_span<TimeUnit::YEARS>(cal, days, count_of, c, end_of_month, out);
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
    return add_span(
        cal, days, [count = period.count](std::size_t) { return count; }, period.unit, c, end_of_month, out);
}

SpanResult add_period(MarketCalendar& cal, std::span<const Days> days, std::span<const std::int32_t> counts,
                      TimeUnit unit, Convention c, bool end_of_month, std::span<Days> out) {
    return add_span(
        cal, days, [counts = counts.data()](std::size_t i) { return counts[i]; }, unit, c, end_of_month, out);
}

}  // namespace daycount::markets

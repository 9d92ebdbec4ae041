// market_calendar.cpp - the market calendar's answers from the day count,
// and the tables of its window, made by the same rules.
#include "market_calendar.h"

#include <algorithm>

#include "span_kernels.h"

namespace daycount::markets {

namespace {

// The rules' view of the day count: every day of the calendar's years.
struct CountView {
    MarketCalendar& cal;
    bool inside(Days day) const { return market_inside(cal, day); }
    Days first_day() const { return cal.first_day; }
    Days last_day() const { return cal.last_day; }
    DayResult next_or_same(Days day) const { return markets::next_or_same(*cal.count, day); }
    DayResult previous_or_same(Days day) const { return markets::previous_or_same(*cal.count, day); }
    Days month_first(Days day) const { return month_first_day(day); }
    Days month_last(Days day) const { return month_last_day(day); }
};

// The rules' view of the window while its tables are made: the working days
// around each day of the window, as the count gave them, and its months.
struct WindowView {
    const MarketCalendar& cal;
    const std::vector<Days>& next;      // next[i]: next_or_same of day window_first + i, or NO_DAY
    const std::vector<Days>& previous;  // previous[i], or NO_DAY
    std::size_t at(Days day) const { return static_cast<std::size_t>(day - cal.window_first); }
    bool inside(Days) const { return true; }
    Days first_day() const { return cal.first_day; }
    Days last_day() const { return cal.last_day; }
    DayResult next_or_same(Days day) const { return result(next[at(day)]); }
    DayResult previous_or_same(Days day) const { return result(previous[at(day)]); }
    std::uint32_t month(Days day) const { return window_month(cal, static_cast<std::uint32_t>(at(day))); }
    Days month_first(Days day) const { return cal.month_first[month(day)]; }
    Days month_last(Days day) const { return cal.month_first[month(day) + 1] - 1; }
    static DayResult result(Days day) {
        return day == NO_DAY ? DayResult{CountStatus::RESULT_OUTSIDE, 0} : DayResult{CountStatus::OK, day};
    }
};

Days or_no_day(DayResult r) { return r.status == CountStatus::OK ? r.day : NO_DAY; }

}  // namespace

Days month_first_day(Days day) {
    const CivilDate c = civil_from_days(day);
    return day - (c.day - 1);
}

Days month_last_day(Days day) {
    const CivilDate c = civil_from_days(day);
    return day + (days_in_month(c.year, c.month) - c.day);
}

DayResult adjust_by_count(MarketCalendar& cal, Days day, Convention c) {
    CountView view{cal};
    return adjust_by_rule(view, day, c);
}

DayResult last_working_day_of_month(MarketCalendar& cal, Days day) {
    const auto i = static_cast<std::uint32_t>(day - cal.window_first);
    if (i < cal.window_days) {
        const Days last = cal.month_last_working[window_month(cal, i)];
        return last == NO_DAY ? DayResult{CountStatus::RESULT_OUTSIDE, 0} : DayResult{CountStatus::OK, last};
    }
    return previous_or_same(*cal.count, month_last_day(day));
}

bool is_end_of_month(MarketCalendar& cal, Days day) {
    const DayResult last = last_working_day_of_month(cal, day);
    return last.status != CountStatus::OK || last.day <= day;
}

Days add_months(const MarketCalendar& cal, Days day, std::int64_t months) {
    const auto i = static_cast<std::uint32_t>(day - cal.window_first);
    if (i < cal.window_days) {
        const std::int64_t s = window_month(cal, i);
        const std::int64_t t = s + months;
        if (t >= 0 && t + 1 < static_cast<std::int64_t>(cal.month_first.size())) {
            const Days first = cal.month_first[static_cast<std::size_t>(t)];
            const Days length = cal.month_first[static_cast<std::size_t>(t) + 1] - first;
            return first + std::min(day - cal.month_first[static_cast<std::size_t>(s)], length - 1);
        }
    }
    const CivilDate c = civil_from_days(day);
    const std::int64_t month = std::int64_t{c.year} * 12 + (c.month - 1) + months;
    if (month < std::int64_t{FIRST_YEAR} * 12 || month >= (std::int64_t{LAST_YEAR} + 1) * 12) return NO_DAY;
    const int year = static_cast<int>(month / 12);
    const int m = static_cast<int>(month % 12) + 1;
    return days_from_civil(year, m, std::min<int>(c.day, days_in_month(year, m)));
}

void market_calendar_build(MarketCalendar& cal, int first_year, int last_year) {
    DayCount& count = *cal.count;
    count_build(count);
    first_year = std::max(first_year, count_first_year(count));
    last_year = std::min(last_year, count_last_year(count));
    last_year = std::min(last_year, first_year + WINDOW_MOST_YEARS - 1);
    cal.window_days = 0;
    for (auto& table : cal.moves) table.clear();
    cal.month_of_16.clear();
    cal.month_first.clear();
    cal.month_last_working.clear();
    if (first_year > last_year) return;

    const Days first = days_from_civil(first_year, 1, 1);
    const Days last = days_from_civil(last_year, 12, 31);
    const auto days = static_cast<std::size_t>(last - first + 1);
    const int months = (last_year - first_year + 1) * 12;
    cal.window_first = first;
    cal.window_first_year = first_year;
    cal.month_of_16.resize((days + 15) / 16);
    cal.month_first.resize(static_cast<std::size_t>(months) + 1);
    cal.month_last_working.resize(static_cast<std::size_t>(months));
    for (int s = 0; s < months; ++s) {
        const int year = first_year + s / 12, month = s % 12 + 1;
        const Days month_first = days_from_civil(year, month, 1);
        const int length = days_in_month(year, month);
        cal.month_first[static_cast<std::size_t>(s)] = month_first;
        // The 16 days from each 16th day that lies in this month.
        const auto from = static_cast<std::size_t>(month_first - first);
        for (std::size_t k = (from + 15) / 16; k * 16 < from + static_cast<std::size_t>(length); ++k) {
            const std::size_t next_month = from + static_cast<std::size_t>(length) - k * 16;  // > 0
            cal.month_of_16[k] =
                static_cast<std::uint32_t>(s) << 5 | static_cast<std::uint32_t>(std::min<std::size_t>(next_month, 16));
        }
        cal.month_last_working[static_cast<std::size_t>(s)] =
            or_no_day(previous_or_same(count, month_first + length - 1));
    }
    cal.month_first[static_cast<std::size_t>(months)] = last + 1;

    // The working days around each day, in two sweeps over the window with
    // one question to the count at each end.
    std::vector<Days> next(days), previous(days);
    Days before = or_no_day(previous_or_same(count, first));
    for (std::size_t i = 0; i < days; ++i) {
        const Days day = first + static_cast<Days>(i);
        const DayResult on = next_or_same(count, day);
        if (on.status == CountStatus::OK && on.day == day) before = day;
        previous[i] = before;
    }
    Days after = or_no_day(next_or_same(count, last));
    for (std::size_t i = days; i-- > 0;) {
        const Days day = first + static_cast<Days>(i);
        if (previous[i] == day) after = day;
        next[i] = after;
    }
    // Every convention's move of every day, by its rule.
    WindowView view{cal, next, previous};
    for (const ConventionInfo& info : CONVENTIONS) {
        if (info.convention == Convention::UNADJUSTED) continue;
        std::vector<std::int8_t>& table = cal.moves[static_cast<int>(info.convention)];
        // Four bytes of far moves past the last place: the gathers read four
        // bytes at each place (span_kernels.h), and at `days` for a day
        // outside the window.
        table.assign(days + 4, MarketCalendar::FAR_MOVE);
        for (std::size_t i = 0; i < days; ++i) {
            const Days day = first + static_cast<Days>(i);
            const DayResult r = adjust_by_rule(view, day, info.convention);
            const std::int64_t move = std::int64_t{r.day} - day;
            table[i] = r.status == CountStatus::OK && move > MarketCalendar::FAR_MOVE && move <= 127
                           ? static_cast<std::int8_t>(move)
                           : MarketCalendar::FAR_MOVE;
        }
    }
    cal.window_days = static_cast<std::uint32_t>(days);
}

SpanResult adjust(MarketCalendar& cal, std::span<const Days> days, Convention c, std::span<Days> out) {
    const std::size_t n = days.size();
    const Days* in = days.data();
    Days* to = out.data();
    if (c == Convention::UNADJUSTED) {
        // Each day itself, once all are known to lie inside the years (a
        // loop without an early exit, which the compiler vectorizes).
        const Days first = cal.first_day;
        const auto span = static_cast<std::uint32_t>(cal.last_day - cal.first_day);
        bool outside = false;
        for (std::size_t i = 0; i < n; ++i)
            outside |= static_cast<std::uint32_t>(in[i]) - static_cast<std::uint32_t>(first) > span;
        std::size_t i = 0;
        if (outside)
            while (static_cast<std::uint32_t>(in[i]) - static_cast<std::uint32_t>(first) <= span) ++i;
        else
            i = n;
        std::copy(in, in + i, to);
        return {i == n ? CountStatus::OK : CountStatus::START_OUTSIDE, i};
    }
    const MarketTables t = market_tables(cal);
    return gathered_then(t, t.moves[static_cast<int>(c)], in, Days{0}, to, n, [&](std::size_t from, std::size_t count) {
        return adjust_kernel(
            cal, count, [in = in + from](std::size_t i) { return in[i]; },
            [to = to + from](std::size_t i, Days d) { to[i] = d; }, c);
    });
}

}  // namespace daycount::markets

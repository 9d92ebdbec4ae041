// span_kernels.h - the loops of the span forms: a date moved by a
// convention, and a period added, for every date of a span, from the
// market calendar's tables (market_calendar.h) where they answer, from the
// day count where they do not.
//
// The loops take the dates through accessors, so that one loop serves the
// layer's spans of Days and the library's of std::chrono::sys_days (64-bit
// day numbers, checked against the calendar's years before they are
// narrowed): in(i) gives date i as a day number, out(i, day) writes
// answer i.  The table reads are the ones adjust and add_period make for a
// single date, inline.
//
// Owns no state.  Results as market_calendar.h's SpanResult: the answers
// before the first date that fails are written.
#pragma once

#include <algorithm>
#include <cstdint>

#include "market_calendar.h"
#include "periods.h"

namespace daycount::markets {

// The whole rule of add_period without the tables' shortcut (periods.cpp).
DayResult add_period_by_count(MarketCalendar& cal, Days day, Period period, Convention c, bool end_of_month);

// Whether a 64-bit day number lies in the calendar's years.
[[gnu::always_inline]] inline bool market_inside_wide(const MarketCalendar& cal, std::int64_t day) {
    return static_cast<std::uint64_t>(day - cal.first_day) <=
           static_cast<std::uint64_t>(std::int64_t{cal.last_day} - cal.first_day);
}

// ---------------------------------------------------------------- periods from the tables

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

// ---------------------------------------------------------------- eight at a time

// Whether the processor has AVX2's gathers (span_simd.cpp): true at start
// where it has; tests set it false to run the loops without them too.
extern bool markets_gathers;

// The leading dates of in[0..n) plus `shift` days, moved by the tables'
// `moves` (not null), 16 (8 for the wide ones) at a time with AVX2's
// gathers: each group answered whole while every date of it, and every
// day reached, lies in the window and moves within a byte; how many dates
// were answered (0 without the gathers).  |shift| below 2^24.
std::size_t gathered_moves(const MarketTables& t, const std::int8_t* moves, const Days* in, Days shift, Days* out,
                           std::size_t n);
std::size_t gathered_moves(const MarketTables& t, const std::int8_t* moves, const std::int64_t* in, std::int64_t shift,
                           std::int64_t* out, std::size_t n);

constexpr std::int64_t GATHERED_SHIFT_MOST = std::int64_t{1} << 24;

// The span in[0..n) answered by the gathers where they answer and by
// `scalar(from, count)` (the loop below over dates from .. from + count - 1)
// where they do not: a group the gathers leave (a date outside the window,
// a far move) goes to the scalar loop, then the gathers go on.
template <class Day, class Scalar>
SpanResult gathered_then(const MarketTables& t, const std::int8_t* moves, const Day* in, Day shift, Day* out,
                         std::size_t n, Scalar scalar) {
    if (!markets_gathers || moves == nullptr || t.days == 0) return scalar(0, n);
    constexpr std::size_t GROUP = 16;
    std::size_t i = 0;
    while (i < n) {
        i += gathered_moves(t, moves, in + i, shift, out + i, n - i);
        if (i == n) break;
        const std::size_t m = std::min(GROUP, n - i);
        const SpanResult r = scalar(i, m);
        if (r.status != CountStatus::OK) return {r.status, i + r.index};
        i += m;
    }
    return {CountStatus::OK, n};
}

// ---------------------------------------------------------------- the loops

// The place of day number `day` in the tables, or a number >= t.days
// outside them: modulo 2^32 for the layer's Days (as table_place), in 64
// bits for a wider day number, which may lie anywhere.
template <class Day>
[[gnu::always_inline]] inline std::uint64_t wide_place(const MarketTables& t, Day day) {
    if constexpr (sizeof(Day) <= sizeof(std::uint32_t))
        return static_cast<std::uint32_t>(day) - static_cast<std::uint32_t>(t.first);
    else
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(day) - t.first);
}

// out(i, adjust(in(i), c)) for i < n; in(i) gives Days or a wider integer.
template <class In, class Out>
SpanResult adjust_kernel(MarketCalendar& cal, std::size_t n, In in, Out out, Convention c) {
    if (c == Convention::UNADJUSTED) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t day = in(i);
            if (!market_inside_wide(cal, day)) [[unlikely]]
                return {CountStatus::START_OUTSIDE, i};
            out(i, static_cast<Days>(day));
        }
        return {CountStatus::OK, n};
    }
    const MarketTables t = market_tables(cal);
    const std::int8_t* moves = t.moves[static_cast<int>(c)];
    for (std::size_t i = 0; i < n; ++i) {
        const auto day = in(i);
        const std::uint64_t at = wide_place(t, day);
        Days answer;
        bool hit = false;
        if (at < t.days) [[likely]] {
            const std::int8_t move = moves[at];
            answer = static_cast<Days>(day) + move;
            hit = move != MarketCalendar::FAR_MOVE;
        }
        if (!hit) [[unlikely]] {
            if (!market_inside_wide(cal, day)) return {CountStatus::START_OUTSIDE, i};
            const DayResult r = adjust_by_count(cal, static_cast<Days>(day), c);
            if (r.status != CountStatus::OK) return {r.status, i};
            answer = r.day;
        }
        out(i, answer);
    }
    return {CountStatus::OK, n};
}

// out(i, add_period(in(i), {count(i), UNIT}, c, end_of_month)) for i < n.
template <TimeUnit UNIT, class In, class Count, class Out>
SpanResult add_kernel(MarketCalendar& cal, std::size_t n, In in, Count count_of, Out out, Convention c,
                      bool end_of_month) {
    const MarketTables t = market_tables(cal);
    const std::int8_t* moves = c == Convention::UNADJUSTED ? nullptr : t.moves[static_cast<int>(c)];
    for (std::size_t i = 0; i < n; ++i) {
        const auto day = in(i);
        const std::int32_t count = count_of(i);
        Days answer;
        if (wide_place(t, day) >= t.days ||
            !table_add<UNIT>(t, moves, static_cast<Days>(day), count, end_of_month, answer)) [[unlikely]] {
            if (!market_inside_wide(cal, day)) return {CountStatus::START_OUTSIDE, i};
            const DayResult r = add_period_by_count(cal, static_cast<Days>(day), Period{count, UNIT}, c, end_of_month);
            if (r.status != CountStatus::OK) return {r.status, i};
            answer = r.day;
        }
        out(i, answer);
    }
    return {CountStatus::OK, n};
}

// The days a period of days or weeks adds, for the gathers; 0 for months
// and years, a count of 0, or a shift beyond GATHERED_SHIFT_MOST.
inline std::int64_t period_shift(Period p) {
    const std::int64_t days = p.unit == TimeUnit::DAYS    ? p.count
                              : p.unit == TimeUnit::WEEKS ? 7 * std::int64_t{p.count}
                                                          : 0;
    return days > -GATHERED_SHIFT_MOST && days < GATHERED_SHIFT_MOST ? days : 0;
}

// The same for a unit known at run time.
template <class In, class Count, class Out>
SpanResult add_kernel(MarketCalendar& cal, std::size_t n, In in, Count count_of, Out out, TimeUnit unit, Convention c,
                      bool end_of_month) {
    switch (unit) {
        case TimeUnit::DAYS: return add_kernel<TimeUnit::DAYS>(cal, n, in, count_of, out, c, false);
        case TimeUnit::WEEKS: return add_kernel<TimeUnit::WEEKS>(cal, n, in, count_of, out, c, false);
        case TimeUnit::MONTHS: return add_kernel<TimeUnit::MONTHS>(cal, n, in, count_of, out, c, end_of_month);
        case TimeUnit::YEARS: return add_kernel<TimeUnit::YEARS>(cal, n, in, count_of, out, c, end_of_month);
    }
    return {CountStatus::START_OUTSIDE, 0};
}

}  // namespace daycount::markets

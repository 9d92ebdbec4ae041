// stretch.h - a dense stretch of the day count: for the days of a few
// decades, the working days before each day and the day of each working
// day by its ordinal (workday_dense_build, workdays.h, makes the tables),
// so that a count inside the stretch is two table reads.  For counts asked
// very often over a few decades (daycalc's batches).
//
// Owns no state: a DenseView points into its owner's tables.  The queries
// answer false where the stretch does not hold the answer (a day or a
// result outside it), for the caller to ask the whole count.
#pragma once

#include <cstdint>

#include "civil.h"

namespace daycount::workdays {

using engine::Days;

// The day that the count from `from` to `to` with both ends counted counts
// after: the day before `from` going forward (to >= from), the day after it
// going back, so that `from` itself counts (to the count forward, against
// it backward).  Every inclusive count is a between from this day
// (working_days_inclusive, workdays.h, and dense_between).
constexpr std::int64_t inclusive_start(std::int64_t from, std::int64_t to) { return to >= from ? from - 1 : from + 1; }

// The tables of a stretch.
struct DenseView {
    Days first_day = 0;                     // the stretch
    std::uint32_t days = 0;                 // its days; 0: no stretch, every query answers false
    std::uint32_t working = 0;              // its working days
    const std::uint16_t* before = nullptr;  // before[i]: working days among first_day .. first_day + i - 1
    const std::uint16_t* nth = nullptr;     // nth[k]: the day (less first_day) of working day k
};

// n working days from start (n != 0); false when start or the result lies
// outside the stretch.
[[gnu::always_inline]] inline bool dense_add_working(const DenseView& d, std::int64_t start, std::int64_t n,
                                                     Days& out) {
    const auto i = static_cast<std::uint32_t>(start - d.first_day);
    if (i >= d.days) return false;
    // The ordinal of the result: the working days up to the start, plus n,
    // less one going forward and less the start itself going back.  No
    // branch on the sign: in a batch it is as good as random.
    const std::uint32_t forward = n > 0;
    const std::int64_t k = std::int64_t{d.before[i + forward]} + n - forward;
    if (static_cast<std::uint64_t>(k) >= d.working) return false;
    out = d.first_day + d.nth[k];
    return true;
}

// Where a calendar-day count that ends on `day` lands, AFTER (the first
// working day on or after it) or not (the last on or before it); false
// when the day or the landing lies outside the stretch.
[[gnu::always_inline]] inline bool dense_land(const DenseView& d, Days day, bool after, Days& out) {
    const auto i = static_cast<std::uint32_t>(day - d.first_day);
    if (i >= d.days) return false;
    const std::int64_t k = after ? std::int64_t{d.before[i]} : std::int64_t{d.before[i + 1]} - 1;
    if (static_cast<std::uint64_t>(k) >= d.working) return false;
    out = d.first_day + d.nth[k];
    return true;
}

// The working days after `from` up to `to`, negative backwards, as
// working_days_between counts them; false when either lies outside the
// stretch.  An inclusive count is this from inclusive_start(from, to).
[[gnu::always_inline]] inline bool dense_between(const DenseView& d, Days from, Days to, std::int64_t& out) {
    // (Days and the stretch's places in 32 bits: days of the years 1583-9999
    // and one either side, whose differences fit.)
    const auto i = static_cast<std::uint32_t>(from - d.first_day);
    const auto j = static_cast<std::uint32_t>(to - d.first_day);
    if (i >= d.days || j >= d.days) return false;
    // The working days before each end's next day going forward, before
    // each end going back (as the index counts).
    const std::uint32_t after = to > from;
    out = std::int64_t{d.before[j + after]} - d.before[i + after];
    return true;
}

}  // namespace daycount::workdays

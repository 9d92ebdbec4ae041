// hours_index.h - the index of working time, and the hot path of its
// queries.  Included by working_time.h; nothing else includes it.
//
// The index counts in grid days: days of 86,400 seconds that start at the
// zone's usual midnight (its offset in or near 2000), whatever the clocks
// do later; grid day g starts at instant g * 86400 - grid_offset.  A grid day
// is not a civil day (in summer, New York's grid days start at 01:00 on
// the wall clock), but it needs no zone to find: the grid day of an
// instant is a division.
//
// For every grid day the stretch keeps one word:
//
//   bits 63..24  its position: the working time before its start, counted
//                from where the stretch was first built (at POSITION_BIAS)
//   bits 23..0   its shape: the working time inside it, as up to four
//                intervals of seconds into it (more are rare: then the
//                long way), from a table of the few shapes a calendar has
//                (a weekday's openings in winter and in summer, a short
//                day, a day the clocks change, a closed day...)
//
// Every day's openings become instants once, through the zone, when the
// stretch is built (day_intervals); their union is cut into the grid days.
// The position of an instant is then its grid day's word plus a sum over
// four lanes.  The way back, from a position to the instant where it is
// reached, starts at a sampled table: select[k] is the first grid day whose
// end reaches position k * 2^select_shift (the sample a little over a
// day's usual working time), and the answer lies at most WINDOW grid days
// on, counted in one go by comparing words (the position sits above the
// shape, so a word compares as its position does).  A week's weekend and a
// holiday fit in the window; a longer closed stretch takes the long way.
//
// Memory: 8 bytes a grid day and 4 a sample, some 4 KB a calendar-year; a
// stretch is built only over the years that queries reach.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace daycount::hours::detail {

inline constexpr int SHAPE_BITS = 24;
inline constexpr std::uint64_t SHAPE_MASK = (std::uint64_t{1} << SHAPE_BITS) - 1;
inline constexpr int SHAPE_LANES = 4;
inline constexpr int WINDOW = 8;

// Positions start here, so that they stay inside 40 bits either way over
// the widest years (a position moves by less than 2^38 over them, and a
// target by a duration of less than that more).
inline constexpr std::int64_t POSITION_BIAS = std::int64_t{1} << 39;
inline constexpr std::int64_t WIDEST_YEARS_SECONDS =
    (2932897LL + 141349LL + 2) * 86400;  // 1583-01-01 .. 10000-01-01, a day either side
static_assert(2 * WIDEST_YEARS_SECONDS < POSITION_BIAS &&
              POSITION_BIAS + 2 * WIDEST_YEARS_SECONDS < (std::int64_t{1} << 40));

// Grid days are counted from this many days before 1970-01-01, so that
// every grid day of every calendar's years has a number from 0 up.
inline constexpr std::int64_t GRID_BIAS_DAYS = std::int64_t{1} << 18;
static_assert(GRID_BIAS_DAYS > 141349 + 2);

// The working time inside one grid day: lanes of [begin, begin + length)
// seconds into it, in order; unused lanes are empty (length 0) and sit at
// the day's end with after = total.
struct alignas(64) Shape {
    std::int32_t begin[SHAPE_LANES];
    std::int32_t length[SHAPE_LANES];
    std::int32_t after[SHAPE_LANES];  // working seconds of the day up to the end of lane i
    std::int32_t total;               // working seconds of the day
    std::uint32_t more;               // 1 for a day of more than four intervals (then the long way,
                                      // over Stretch::pieces), else 0
};

// An interval of a grid day, seconds into it: [begin, end).
struct Piece {
    std::int32_t begin, end;
    friend bool operator==(const Piece&, const Piece&) = default;
};

// The built part of the index: consecutive grid days.
struct Stretch {
    std::uint64_t first_grid = 0;  // the grid day of days[0], from GRID_BIAS_DAYS before 1970
    std::uint64_t grid_days = 0;   // how many
    // days[g]: position << SHAPE_BITS | shape; days[grid_days]: the
    // position at the stretch's end, shape 0; then WINDOW words above every
    // position (so that a window never reads past the end).
    std::vector<std::uint64_t> days;
    int select_shift = 15;
    std::uint64_t select_first = 0;          // the sample of select[0]: its position >> select_shift
    std::vector<std::uint32_t> select;       // per sample k: the first grid day whose end position is at least
                                             // (select_first + k) << select_shift
    std::vector<Shape> shapes;               // [0]: closed all day
    std::vector<std::vector<Piece>> pieces;  // per shape: its intervals, all of them
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> shape_ids;  // by a hash of the pieces
};

[[gnu::always_inline]] inline bool inside(const HoursIndex& index, std::int64_t t) {
    return static_cast<std::uint64_t>(t - index.first_instant) <
           static_cast<std::uint64_t>(index.end_instant - index.first_instant);
}

// Whether a duration can end inside the years (a longer one cannot).
[[gnu::always_inline]] inline bool in_reach(const HoursIndex& index, std::int64_t d) {
    const auto span = static_cast<std::uint64_t>(index.end_instant - index.first_instant);
    return static_cast<std::uint64_t>(d) + span <= 2 * span;
}

// Where an instant of the years lies: its grid day less the stretch's
// first (any value, when it lies outside the stretch) and its seconds into it.
struct GridPlace {
    std::uint64_t g;
    std::int32_t x;
};

[[gnu::always_inline]] inline GridPlace grid_place(const HoursIndex& index, const Stretch& s, std::int64_t t) {
    const auto shifted = static_cast<std::uint64_t>(t + index.grid_offset);
    const std::uint64_t day = shifted / 86400;
    return {day - s.first_grid, static_cast<std::int32_t>(shifted - day * 86400)};
}

[[gnu::always_inline]] inline std::int64_t grid_start(const HoursIndex& index, const Stretch& s, std::uint64_t g) {
    return static_cast<std::int64_t>((g + s.first_grid) * 86400) - index.grid_offset;
}

// The working seconds of a shape before x: a sum over the lanes, no branch
// (where x falls among a day's openings is as good as random).
[[gnu::always_inline]] inline std::int32_t lanes_before(const Shape& sh, std::int32_t x) {
    std::int32_t sum = 0;
    for (int i = 0; i < SHAPE_LANES; ++i) {
        const std::int32_t in = std::max(x - sh.begin[i], 0);
        sum += std::min(in, sh.length[i]);
    }
    return sum;
}

// The position of the instant at `p`: false when it lies outside the
// stretch or in a shape of more than four intervals.
[[gnu::always_inline]] inline bool position_at(const Stretch& s, GridPlace p, std::uint64_t& out) {
    if (p.g >= s.grid_days) return false;
    const std::uint64_t word = s.days[p.g];
    const Shape& sh = s.shapes[word & SHAPE_MASK];
    if (sh.more != 0) [[unlikely]]
        return false;
    out = (word >> SHAPE_BITS) + static_cast<std::uint64_t>(lanes_before(sh, p.x));
    return true;
}

// The instant at which position w is reached: with back = 0 the first (a
// close, when w is reached at one), with back = 1 the last (an opening,
// when w is reached at a close and kept until it).  False when the answer
// is not found in the window after the sample: the caller takes the long
// way.  No branch on the direction.
[[gnu::always_inline]] inline bool reach(const HoursIndex& index, const Stretch& s, std::uint64_t w, unsigned back,
                                         std::int64_t& at) {
    const std::uint64_t k = (w >> s.select_shift) - s.select_first;
    if (k >= s.select.size()) return false;
    const std::uint64_t g0 = s.select[k];
    // The grid days after g0 that end before w (back: that start at or
    // before w) come first: their count is the day of the answer.
    const std::uint64_t key = (w + back) << SHAPE_BITS;
    const std::uint64_t* next = s.days.data() + g0 + 1;
    unsigned n = 0;
    for (int j = 0; j < WINDOW; ++j) n += next[j] < key;
    const std::uint64_t g = g0 + n;
    if (n == WINDOW || g >= s.grid_days) [[unlikely]]
        return false;
    const std::uint64_t word = s.days[g];
    const auto r = static_cast<std::int64_t>(w - (word >> SHAPE_BITS));  // forward (0, total], back [0, total)
    const Shape& sh = s.shapes[word & SHAPE_MASK];
    if (r < 0 || sh.more != 0) [[unlikely]]
        return false;
    // The lane it is reached in: those that end before it come first.
    const std::int64_t rb = r + back;
    const unsigned i = (sh.after[0] < rb) + (sh.after[1] < rb) + (sh.after[2] < rb);
    at = grid_start(index, s, g) + sh.begin[i] + sh.length[i] - (sh.after[i] - r);
    return true;
}

}  // namespace daycount::hours::detail

namespace daycount::hours {

// The queries in full, for what the inline paths do not answer at once
// (nothing built yet, an instant beyond the stretch, a long closed
// stretch, a day of many intervals, a faulty instant): hours_index.cpp.
InstantResult add_working_time_other(HoursIndex& index, Instant t, std::chrono::seconds d);
DurationResult working_time_between_other(HoursIndex& index, Instant from, Instant to);
OpenResult is_open_other(HoursIndex& index, Instant t);

namespace detail {

// The answers the index gives at once, or false (then the long way).
[[gnu::always_inline]] inline bool add_at_once(const HoursIndex& index, std::int64_t t, std::int64_t d,
                                               std::int64_t& at) {
    const Stretch* s = index.stretch.get();
    if (s == nullptr || !inside(index, t) || d == 0 || !in_reach(index, d)) return false;
    std::uint64_t w;
    return position_at(*s, grid_place(index, *s, t), w) &&
           reach(index, *s, w + static_cast<std::uint64_t>(d), d < 0, at) && inside(index, at);
}

[[gnu::always_inline]] inline bool between_at_once(const HoursIndex& index, std::int64_t a, std::int64_t b,
                                                   std::int64_t& out) {
    const Stretch* s = index.stretch.get();
    if (s == nullptr || !inside(index, a) || !inside(index, b)) return false;
    std::uint64_t pa, pb;
    if (!position_at(*s, grid_place(index, *s, a), pa) || !position_at(*s, grid_place(index, *s, b), pb)) return false;
    out = static_cast<std::int64_t>(pb - pa);
    return true;
}

}  // namespace detail

inline InstantResult add_working_time(HoursIndex& index, Instant t, std::chrono::seconds d) {
    std::int64_t at;
    if (detail::add_at_once(index, t.time_since_epoch().count(), d.count(), at)) [[likely]]
        return {HoursStatus::OK, Instant{std::chrono::seconds{at}}};
    return add_working_time_other(index, t, d);
}

inline DurationResult working_time_between(HoursIndex& index, Instant from, Instant to) {
    std::int64_t working;
    if (detail::between_at_once(index, from.time_since_epoch().count(), to.time_since_epoch().count(), working))
        [[likely]]
        return {HoursStatus::OK, std::chrono::seconds{working}};
    return working_time_between_other(index, from, to);
}

inline bool try_add_working_time(const HoursIndex& index, Instant t, std::chrono::seconds d, Instant& out) {
    std::int64_t at;
    if (d.count() == 0 && detail::inside(index, t.time_since_epoch().count())) {
        out = t;
        return true;
    }
    if (!detail::add_at_once(index, t.time_since_epoch().count(), d.count(), at)) return false;
    out = Instant{std::chrono::seconds{at}};
    return true;
}

inline bool try_working_time_between(const HoursIndex& index, Instant from, Instant to, std::chrono::seconds& out) {
    std::int64_t working;
    if (!detail::between_at_once(index, from.time_since_epoch().count(), to.time_since_epoch().count(), working))
        return false;
    out = std::chrono::seconds{working};
    return true;
}

inline bool try_is_open(const HoursIndex& index, Instant t, bool& out) {
    using namespace detail;
    const Stretch* s = index.stretch.get();
    const std::int64_t tc = t.time_since_epoch().count();
    if (s != nullptr && inside(index, tc)) [[likely]] {
        const GridPlace p = grid_place(index, *s, tc);
        if (p.g < s->grid_days) [[likely]] {
            const Shape& sh = s->shapes[s->days[p.g] & SHAPE_MASK];
            if (sh.more == 0) [[likely]] {
                bool open = false;
                for (int i = 0; i < SHAPE_LANES; ++i)
                    open |= static_cast<std::uint32_t>(p.x - sh.begin[i]) < static_cast<std::uint32_t>(sh.length[i]);
                out = open;
                return true;
            }
        }
    }
    return false;
}

inline OpenResult is_open(HoursIndex& index, Instant t) {
    bool open;
    if (try_is_open(index, t, open)) [[likely]]
        return {HoursStatus::OK, open};
    return is_open_other(index, t);
}

}  // namespace daycount::hours

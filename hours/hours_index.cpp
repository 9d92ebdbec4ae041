// hours_index.cpp - building the index of working time, and the queries
// the long way: what the inline paths of hours_index.h leave.
#include "working_time.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace daycount::hours {

using namespace detail;
using std::chrono::seconds;

namespace {

constexpr std::int64_t DAY = 86400;
// The first stretch: from a month before the first instant asked about to
// a year after it; then each growth adds at least a quarter of it (so that
// growing costs little a day) and at least a year.
constexpr std::uint64_t FIRST_BEFORE = 31, FIRST_AFTER = 366, LEAST_GROWTH = 366;

std::int64_t count_of(Instant t) { return t.time_since_epoch().count(); }
Instant instant(std::int64_t s) { return Instant{seconds{s}}; }

std::uint64_t position_of(std::uint64_t word) { return word >> SHAPE_BITS; }

std::uint64_t grid_of(const HoursIndex& index, std::int64_t t) {
    return static_cast<std::uint64_t>(t + index.grid_offset) / DAY;
}
std::int64_t grid_day_start(const HoursIndex& index, std::uint64_t grid) {
    return static_cast<std::int64_t>(grid * DAY) - index.grid_offset;
}
std::uint64_t first_grid_of(const HoursIndex& index) { return grid_of(index, index.first_instant); }
std::uint64_t last_grid_of(const HoursIndex& index) { return grid_of(index, index.end_instant - 1); }

// ---------------------------------------------------------------- civil times to instants

// opening_instant for the civil times of a run of days in order, asking the
// zone only near its transitions: between two transitions the offset is
// one, and a civil time whose instant by that offset lies more than two
// days from both (more than any change of offset) is that instant alone.
class Converter {
public:
    explicit Converter(const Zone& zone) : zone_(zone) {}

    std::int64_t operator()(CivilTime c) {
        constexpr std::int64_t MARGIN = 2 * DAY;
        const std::int64_t u = c.time_since_epoch().count() - offset_;
        if (u >= lo_ + MARGIN && u < hi_ - MARGIN) return u;
        const Instant found = opening_instant(zone_, c);
        offset_ = zone_.at(found).offset.count();
        const auto before = zone_.previous_transition(found);
        const auto after = zone_.next_transition(found);
        lo_ = before ? count_of(before->at) : std::numeric_limits<std::int64_t>::min() / 2;
        hi_ = after ? count_of(after->at) : std::numeric_limits<std::int64_t>::max() / 2;
        return count_of(found);
    }

private:
    const Zone& zone_;
    std::int64_t offset_ = 0;
    std::int64_t lo_ = 0, hi_ = 0;  // the offset holds over [lo_, hi_); empty at first
};

// ---------------------------------------------------------------- shapes

std::uint64_t hash_pieces(const std::vector<Piece>& pieces) {
    std::uint64_t h = 1469598103934665603ULL;
    for (const Piece& p : pieces) {
        h = (h ^ static_cast<std::uint32_t>(p.begin)) * 1099511628211ULL;
        h = (h ^ static_cast<std::uint32_t>(p.end)) * 1099511628211ULL;
    }
    return h;
}

std::uint32_t shape_id(Stretch& s, const std::vector<Piece>& pieces) {
    const std::uint64_t h = hash_pieces(pieces);
    std::vector<std::uint32_t>& same_hash = s.shape_ids[h];
    for (const std::uint32_t id : same_hash)
        if (s.pieces[id] == pieces) return id;
    Shape sh{};
    std::int32_t after = 0;
    for (const Piece& p : pieces) after += p.end - p.begin;
    sh.total = after;
    after = 0;
    for (int i = 0; i < SHAPE_LANES; ++i) {
        if (static_cast<std::size_t>(i) < pieces.size()) {
            sh.begin[i] = pieces[static_cast<std::size_t>(i)].begin;
            sh.length[i] = pieces[static_cast<std::size_t>(i)].end - pieces[static_cast<std::size_t>(i)].begin;
            after += sh.length[i];
            sh.after[i] = after;
        } else {
            sh.begin[i] = static_cast<std::int32_t>(DAY);
            sh.length[i] = 0;
            sh.after[i] = sh.total;
        }
    }
    sh.more = pieces.size() > SHAPE_LANES;
    const auto id = static_cast<std::uint32_t>(s.shapes.size());
    if (id > SHAPE_MASK) std::abort();  // more shapes than days: cannot happen
    s.shapes.push_back(sh);
    s.pieces.push_back(pieces);
    same_hash.push_back(id);
    return id;
}

// ---------------------------------------------------------------- laying out grid days

// The shapes of grid days lo..hi: the openings of the working days whose
// openings can reach them (a day's lie within its midnight and the
// midnight two days on), as instants, cut to the years, joined, cut into
// grid days.
void lay_out(HoursIndex& index, Stretch& s, std::uint64_t lo, std::uint64_t hi, std::vector<std::uint32_t>& shapes) {
    const std::int64_t t_lo = grid_day_start(index, lo), t_hi = grid_day_start(index, hi + 1);
    const Days first = std::max<Days>(civil_day(index.zone, instant(t_lo)) - 2, index.first_day);
    const Days last = std::min<Days>(civil_day(index.zone, instant(t_hi)), index.last_day);
    std::vector<std::uint8_t> working;
    if (first <= last) working_days(*index.days, first, last, working);

    // The openings as instants, in order of their starts (a day's start no
    // earlier than the day before's), joined.
    std::vector<std::pair<std::int64_t, std::int64_t>> open;
    Converter convert(index.zone);
    for (Days day = first; day <= last; ++day) {
        if (!working[static_cast<std::size_t>(day - first)]) continue;
        const CivilTime midnight{std::chrono::days{day}};
        for (const Opening& o : openings_of(*index.hours, day)) {
            const std::int64_t b = std::max(convert(midnight + seconds{o.begin}), index.first_instant);
            const std::int64_t e = std::min(convert(midnight + seconds{o.end}), index.end_instant);
            if (e <= b) continue;
            if (!open.empty() && b <= open.back().second)
                open.back().second = std::max(open.back().second, e);
            else
                open.emplace_back(b, e);
        }
    }

    shapes.clear();
    std::vector<Piece> pieces;
    std::size_t j = 0;
    for (std::uint64_t g = lo; g <= hi; ++g) {
        const std::int64_t start = grid_day_start(index, g), end = start + DAY;
        while (j < open.size() && open[j].second <= start) ++j;
        pieces.clear();
        for (std::size_t k = j; k < open.size() && open[k].first < end; ++k)
            pieces.push_back({static_cast<std::int32_t>(std::max(open[k].first, start) - start),
                              static_cast<std::int32_t>(std::min(open[k].second, end) - start)});
        shapes.push_back(pieces.empty() ? 0 : shape_id(s, pieces));
    }
}

// The sampled table of positions, over the whole stretch.
void build_select(Stretch& s) {
    const std::uint64_t p0 = position_of(s.days[0]), end = position_of(s.days[s.grid_days]);
    s.select_first = p0 >> s.select_shift;
    const std::uint64_t samples = (end >> s.select_shift) - s.select_first + 1;
    s.select.assign(samples, 0);
    std::uint64_t g = 0;
    for (std::uint64_t k = 0; k < samples; ++k) {
        const std::uint64_t target = (s.select_first + k) << s.select_shift;
        while (position_of(s.days[g + 1]) < target) ++g;  // stops at the last day: its end is `end`
        s.select[k] = static_cast<std::uint32_t>(g);
    }
}

void set_shape_words(Stretch& s, std::uint64_t from, const std::vector<std::uint32_t>& shapes, std::uint64_t position) {
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        s.days[from + i] = position << SHAPE_BITS | shapes[i];
        position += static_cast<std::uint64_t>(s.shapes[shapes[i]].total);
    }
}

std::uint64_t total_of(const Stretch& s, const std::vector<std::uint32_t>& shapes) {
    std::uint64_t total = 0;
    for (const std::uint32_t id : shapes) total += static_cast<std::uint64_t>(s.shapes[id].total);
    return total;
}

// Grows the stretch to hold grid days want_lo..want_hi (cut to the years).
void extend(HoursIndex& index, std::uint64_t want_lo, std::uint64_t want_hi) {
    const std::uint64_t gmin = first_grid_of(index), gmax = last_grid_of(index);
    want_lo = std::clamp(want_lo, gmin, gmax);
    want_hi = std::clamp(want_hi, want_lo, gmax);
    std::vector<std::uint32_t> front, back;
    if (!index.stretch) {
        auto s = std::make_unique<Stretch>();
        s->shapes.push_back(Shape{});
        s->pieces.emplace_back();
        s->shape_ids[hash_pieces({})].push_back(0);
        Shape& closed = s->shapes[0];
        for (int i = 0; i < SHAPE_LANES; ++i) closed.begin[i] = static_cast<std::int32_t>(DAY);
        // A sample a little over a usual day's working time.
        s->select_shift =
            std::max(6, static_cast<int>(std::bit_width(static_cast<std::uint64_t>(index.usual_day_seconds))));
        lay_out(index, *s, want_lo, want_hi, back);
        s->first_grid = want_lo;
        s->grid_days = back.size();
        s->days.assign(s->grid_days + 1 + WINDOW, ~std::uint64_t{0});
        set_shape_words(*s, 0, back, POSITION_BIAS);
        s->days[s->grid_days] = (POSITION_BIAS + total_of(*s, back)) << SHAPE_BITS;
        index.stretch = std::move(s);
        build_select(*index.stretch);
        return;
    }
    Stretch& s = *index.stretch;
    const std::uint64_t cur_lo = s.first_grid, cur_hi = s.first_grid + s.grid_days - 1;
    const std::uint64_t growth = std::max<std::uint64_t>(s.grid_days / 4, LEAST_GROWTH);
    std::uint64_t new_lo = cur_lo, new_hi = cur_hi;
    if (want_lo < cur_lo) new_lo = std::max(gmin, std::min(want_lo, cur_lo > growth ? cur_lo - growth : 0));
    if (want_hi > cur_hi) new_hi = std::min(gmax, std::max(want_hi, cur_hi + growth));
    if (new_lo == cur_lo && new_hi == cur_hi) return;
    if (new_lo < cur_lo) lay_out(index, s, new_lo, cur_lo - 1, front);
    if (new_hi > cur_hi) lay_out(index, s, cur_hi + 1, new_hi, back);

    std::vector<std::uint64_t> days(s.grid_days + front.size() + back.size() + 1 + WINDOW, ~std::uint64_t{0});
    const std::uint64_t p0 = position_of(s.days[0]), end = position_of(s.days[s.grid_days]);
    std::copy(s.days.begin(), s.days.begin() + static_cast<std::ptrdiff_t>(s.grid_days),
              days.begin() + static_cast<std::ptrdiff_t>(front.size()));
    s.days = std::move(days);
    set_shape_words(s, 0, front, p0 - total_of(s, front));
    set_shape_words(s, front.size() + s.grid_days, back, end);
    s.first_grid = new_lo;
    s.grid_days += front.size() + back.size();
    s.days[s.grid_days] = (end + total_of(s, back)) << SHAPE_BITS;
    build_select(s);
}

// Makes the stretch hold grid days lo..hi (cut to the years).
void cover_grid(HoursIndex& index, std::uint64_t lo, std::uint64_t hi) {
    const Stretch* s = index.stretch.get();
    if (s != nullptr && lo >= s->first_grid && hi < s->first_grid + s->grid_days) return;
    if (s == nullptr) {
        extend(index, lo > FIRST_BEFORE ? lo - FIRST_BEFORE : 0, hi + FIRST_AFTER);
        return;
    }
    extend(index, lo, hi);
}

void cover_instant(HoursIndex& index, std::int64_t t) {
    const std::uint64_t g = grid_of(index, t);
    cover_grid(index, g, g);
}

// ---------------------------------------------------------------- the long way

const std::vector<Piece>& pieces_at(const Stretch& s, std::uint64_t g) { return s.pieces[s.days[g] & SHAPE_MASK]; }

// The position of t, an instant the stretch holds.
std::uint64_t position_long(const HoursIndex& index, const Stretch& s, std::int64_t t) {
    const GridPlace p = grid_place(index, s, t);
    std::uint64_t in = 0;
    for (const Piece& piece : pieces_at(s, p.g))
        if (p.x > piece.begin) in += static_cast<std::uint64_t>(std::min(p.x, piece.end) - piece.begin);
    return position_of(s.days[p.g]) + in;
}

// Covers t and gives its position.
std::uint64_t position_covered(HoursIndex& index, std::int64_t t) {
    cover_instant(index, t);
    return position_long(index, *index.stretch, t);
}

// How many grid days a stretch needs beyond its end to hold `more`
// working seconds, guessed from a usual day's.
std::uint64_t days_for(const HoursIndex& index, std::uint64_t more) {
    return more / static_cast<std::uint64_t>(index.usual_day_seconds) * 5 / 4 + 16;
}

// The instant at which position w is reached (back: the last; else the
// first), growing the stretch as far as it takes; RESULT_OUTSIDE when the
// years end first.
HoursStatus reach_long(HoursIndex& index, std::uint64_t w, bool back, std::int64_t& at) {
    const std::uint64_t gmin = first_grid_of(index), gmax = last_grid_of(index);
    for (;;) {
        Stretch& s = *index.stretch;
        const std::uint64_t lo = s.first_grid, hi = s.first_grid + s.grid_days - 1;
        const std::uint64_t p0 = position_of(s.days[0]), end = position_of(s.days[s.grid_days]);
        // Forward, w must lie in (p0, end]; back, in [p0, end).
        if (back ? w < p0 : w <= p0) {
            if (lo == gmin) {
                if (back) return HoursStatus::RESULT_OUTSIDE;
                at = index.first_instant;  // reached from the start on (asked for nothing past it)
                return HoursStatus::OK;
            }
            const std::uint64_t need = days_for(index, p0 - w);
            extend(index, lo > need ? lo - need : 0, hi);
            continue;
        }
        if (back ? w >= end : w > end) {
            if (hi == gmax) return HoursStatus::RESULT_OUTSIDE;
            extend(index, lo, hi + days_for(index, w - end));
            continue;
        }
        const std::uint64_t* words = s.days.data();
        std::uint64_t g;
        if (!back) {  // the first grid day whose end reaches w
            const std::uint64_t key = w << SHAPE_BITS;
            g = static_cast<std::uint64_t>(
                std::partition_point(words + 1, words + s.grid_days + 1, [key](std::uint64_t v) { return v < key; }) -
                (words + 1));
        } else {  // the last grid day that starts at or before w
            const std::uint64_t key = (w + 1) << SHAPE_BITS;
            g = static_cast<std::uint64_t>(
                    std::partition_point(words, words + s.grid_days, [key](std::uint64_t v) { return v < key; }) -
                    words) -
                1;
        }
        const std::int64_t r = static_cast<std::int64_t>(w - position_of(words[g]));
        std::int64_t before = 0;
        for (const Piece& piece : pieces_at(s, g)) {
            const std::int64_t length = piece.end - piece.begin;
            if (back ? r < before + length : r <= before + length) {
                at = grid_start(index, s, g) + piece.begin + (r - before);
                return HoursStatus::OK;
            }
            before += length;
        }
        std::abort();  // a day whose end position passes w holds w
    }
}

}  // namespace

// ---------------------------------------------------------------- the index

HoursIndex::HoursIndex() = default;
HoursIndex::HoursIndex(HoursIndex&&) noexcept = default;
HoursIndex& HoursIndex::operator=(HoursIndex&&) noexcept = default;
HoursIndex::~HoursIndex() = default;

HoursIndex::HoursIndex(const OpeningHours& hours_, const Zone& zone_, DayCount& days_)
    : hours(&hours_), days(&days_), zone(zone_) {
    first_day = hours::first_day(days_);
    last_day = hours::last_day(days_);
    first_instant = count_of(day_start(zone, first_day));
    end_instant = count_of(day_start(zone, last_day + 1));
    // The zone's offset at 2000-01-01 12:00 UTC, or as near as the years come.
    const std::int64_t noon_2000 = 946728000;
    const std::int64_t near = std::clamp(noon_2000, first_instant, end_instant - 1);
    grid_offset = zone.at(instant(near)).offset.count() + GRID_BIAS_DAYS * DAY;
    const std::uint8_t weekend = weekend_days(days_);
    std::int64_t week = 0;
    for (int w = 0; w < 7; ++w)
        if (!((weekend >> w) & 1)) week += wall_seconds(hours_.weekdays[static_cast<std::size_t>(w)]);
    usual_day_seconds = std::max<std::int64_t>(1, week / 7);
    may_open = hours::may_open(hours_, weekend);
}

void cover_days(HoursIndex& index, Days first, Days last) {
    first = std::max(first, index.first_day);
    last = std::min(last, index.last_day);
    if (last < first) return;
    const std::int64_t lo = std::max(count_of(day_start(index.zone, first)) - DAY, index.first_instant);
    const std::int64_t hi = std::min(count_of(day_start(index.zone, last + 1)) + DAY, index.end_instant) - 1;
    extend(index, grid_of(index, lo), grid_of(index, hi));
}

Coverage index_coverage(const HoursIndex& index) {
    const Stretch* s = index.stretch.get();
    if (s == nullptr) return {0, -1, 0};
    const std::int64_t lo = std::max(grid_start(index, *s, 0), index.first_instant);
    const std::int64_t hi = std::min(grid_start(index, *s, s->grid_days), index.end_instant) - 1;
    std::size_t bytes = sizeof(Stretch) + s->days.capacity() * sizeof(std::uint64_t) +
                        s->select.capacity() * sizeof(std::uint32_t) + s->shapes.capacity() * sizeof(Shape);
    for (const auto& p : s->pieces) bytes += sizeof p + p.capacity() * sizeof(Piece);
    return {civil_day(index.zone, instant(lo)), civil_day(index.zone, instant(hi)), bytes};
}

// ---------------------------------------------------------------- the queries the long way

InstantResult add_working_time_other(HoursIndex& index, Instant t, seconds d) {
    const std::int64_t tc = count_of(t), dc = d.count();
    if (!inside(index, tc)) return {HoursStatus::START_OUTSIDE, {}};
    if (dc == 0) return {HoursStatus::OK, t};
    if (!in_reach(index, dc) || !index.may_open) return {HoursStatus::RESULT_OUTSIDE, {}};
    const std::uint64_t w = position_covered(index, tc) + static_cast<std::uint64_t>(dc);
    std::int64_t at = 0;
    const HoursStatus status = reach_long(index, w, dc < 0, at);
    if (status != HoursStatus::OK || !inside(index, at)) return {HoursStatus::RESULT_OUTSIDE, {}};
    return {HoursStatus::OK, instant(at)};
}

DurationResult working_time_between_other(HoursIndex& index, Instant from, Instant to) {
    const std::int64_t a = count_of(from), b = count_of(to);
    if (!inside(index, a) || !inside(index, b)) return {HoursStatus::START_OUTSIDE, {}};
    cover_grid(index, grid_of(index, std::min(a, b)), grid_of(index, std::max(a, b)));
    const Stretch& s = *index.stretch;
    return {HoursStatus::OK,
            seconds{static_cast<std::int64_t>(position_long(index, s, b) - position_long(index, s, a))}};
}

OpenResult is_open_other(HoursIndex& index, Instant t) {
    const std::int64_t tc = count_of(t);
    if (!inside(index, tc)) return {HoursStatus::START_OUTSIDE, false};
    cover_instant(index, tc);
    const Stretch& s = *index.stretch;
    const GridPlace p = grid_place(index, s, tc);
    for (const Piece& piece : pieces_at(s, p.g))
        if (p.x >= piece.begin && p.x < piece.end) return {HoursStatus::OK, true};
    return {HoursStatus::OK, false};
}

InstantResult next_open(HoursIndex& index, Instant t) {
    const std::int64_t tc = count_of(t);
    if (!inside(index, tc)) return {HoursStatus::START_OUTSIDE, {}};
    if (!index.may_open) return {HoursStatus::RESULT_OUTSIDE, {}};
    // The last instant at which t's position is still reached: t when it
    // is open (the position grows from it on), else the next opening.
    const std::uint64_t w = position_covered(index, tc);
    std::int64_t at = 0;
    if (!reach(index, *index.stretch, w, 1, at)) {
        if (reach_long(index, w, true, at) != HoursStatus::OK) return {HoursStatus::RESULT_OUTSIDE, {}};
    }
    if (!inside(index, at)) return {HoursStatus::RESULT_OUTSIDE, {}};
    return {HoursStatus::OK, instant(at)};
}

InstantResult next_close(HoursIndex& index, Instant t) {
    const InstantResult open = next_open(index, t);
    if (open.status != HoursStatus::OK) return open;
    const std::int64_t o = count_of(open.at);
    const std::uint64_t gmax = last_grid_of(index);
    cover_instant(index, o);
    const std::uint64_t w = position_long(index, *index.stretch, o);
    // Open all the time from o up to the start of grid day m (counted
    // from 1970 less the bias)?  True up to some day, false after it.
    auto open_to = [&](std::uint64_t m) {
        const Stretch& s = *index.stretch;
        return position_of(s.days[m - s.first_grid]) - w == static_cast<std::uint64_t>(grid_day_start(index, m) - o);
    };
    // The opening o lies in; when it reaches the end of its grid day, the
    // days after it that are open from their start on, found by doubling
    // steps and then halving them.
    std::uint64_t m = grid_of(index, o);
    {
        const Stretch& s = *index.stretch;
        const std::int32_t x = grid_place(index, s, o).x;
        for (const Piece& piece : pieces_at(s, m - s.first_grid)) {
            if (x >= piece.begin && x < piece.end && piece.end < DAY) {
                const std::int64_t close = grid_day_start(index, m) + piece.end;
                if (!inside(index, close)) return {HoursStatus::RESULT_OUTSIDE, {}};
                return {HoursStatus::OK, instant(close)};
            }
        }
    }
    std::uint64_t yes = m + 1;  // open up to its start
    std::uint64_t step = 1;
    std::uint64_t no = 0;  // 0: not found yet
    while (no == 0) {
        const std::uint64_t probe = yes + step;
        if (probe > gmax + 1) {
            cover_grid(index, yes, gmax);
            if (open_to(gmax + 1)) return {HoursStatus::RESULT_OUTSIDE, {}};  // open to the end of the years
            no = gmax + 1;
            break;
        }
        cover_grid(index, yes, probe - 1);
        if (open_to(probe)) {
            yes = probe;
            step *= 2;
        } else {
            no = probe;
        }
    }
    while (no - yes > 1) {
        const std::uint64_t mid = yes + (no - yes) / 2;
        (open_to(mid) ? yes : no) = mid;
    }
    // Open up to the start of grid day `yes`, not to the start of the next:
    // it closes inside `yes`, at the end of an opening from its start, or at its start.
    const Stretch& s = *index.stretch;
    const std::vector<Piece>& pieces = pieces_at(s, yes - s.first_grid);
    std::int64_t close = grid_day_start(index, yes);
    if (!pieces.empty() && pieces.front().begin == 0) close += pieces.front().end;
    if (!inside(index, close)) return {HoursStatus::RESULT_OUTSIDE, {}};
    return {HoursStatus::OK, instant(close)};
}

// ---------------------------------------------------------------- spans

namespace {

// Covers the instants of `t` that lie in the years, from the earliest to
// the latest.
void cover_span(HoursIndex& index, std::span<const Instant> t) {
    std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
    for (const Instant i : t) {
        const std::int64_t c = count_of(i);
        if (!inside(index, c)) continue;
        lo = std::min(lo, c);
        hi = std::max(hi, c);
    }
    if (lo <= hi) cover_grid(index, grid_of(index, lo), grid_of(index, hi));
}

// Asks the processor early for the grid day's word of an instant, so that
// a span's queries wait on memory side by side rather than one by one.
[[gnu::always_inline]] inline void prefetch_day(const HoursIndex& index, Instant t) {
    const Stretch* s = index.stretch.get();
    if (s == nullptr) return;
    const GridPlace p = grid_place(index, *s, count_of(t));
    if (p.g < s->grid_days) __builtin_prefetch(s->days.data() + p.g);
}

constexpr std::size_t AHEAD = 8;

}  // namespace

SpanResult add_working_time(HoursIndex& index, std::span<const Instant> t, std::span<const seconds> d,
                            std::span<Instant> out) {
    const std::size_t n = std::min({t.size(), d.size(), out.size()});
    cover_span(index, t.first(n));
    // In groups: first ask for what each query of the group reads, stage by
    // stage (its grid day's word, then its answer's sample, then the window
    // after it), so that the group waits on memory once, not once a query
    // (a query's reads depend on each other: the processor alone would wait
    // for each in turn).
    // The positions found for a group are kept for its answers, which
    // then only reach.
    constexpr std::size_t GROUP = 16;
    std::uint64_t k[GROUP], target[GROUP];
    bool ready[GROUP];
    std::size_t i = 0;
    while (i < n) {
        if (i + GROUP <= n && index.stretch) {
            const Stretch& s = *index.stretch;
            for (std::size_t j = 0; j < GROUP; ++j) {
                const GridPlace p = grid_place(index, s, count_of(t[i + j]));
                if (p.g < s.grid_days) __builtin_prefetch(s.days.data() + p.g);
            }
            for (std::size_t j = 0; j < GROUP; ++j) {
                k[j] = ~std::uint64_t{0};
                const std::int64_t tc = count_of(t[i + j]), dc = d[i + j].count();
                std::uint64_t w;
                ready[j] =
                    inside(index, tc) && dc != 0 && in_reach(index, dc) && position_at(s, grid_place(index, s, tc), w);
                if (!ready[j]) continue;
                target[j] = w + static_cast<std::uint64_t>(dc);
                k[j] = (target[j] >> s.select_shift) - s.select_first;
                if (k[j] < s.select.size()) __builtin_prefetch(s.select.data() + k[j]);
            }
            for (std::size_t j = 0; j < GROUP; ++j)
                if (k[j] < s.select.size()) __builtin_prefetch(s.days.data() + s.select[k[j]] + 1);
            for (std::size_t j = 0; j < GROUP; ++j, ++i) {
                std::int64_t at;
                if (ready[j] && reach(index, s, target[j], d[i].count() < 0, at) && inside(index, at)) [[likely]] {
                    out[i] = instant(at);
                    continue;
                }
                const InstantResult r = add_working_time_other(index, t[i], d[i]);
                if (r.status != HoursStatus::OK) return {i, r.status};
                out[i] = r.at;
            }
            continue;
        }
        std::int64_t at;
        if (add_at_once(index, count_of(t[i]), d[i].count(), at)) [[likely]] {
            out[i] = instant(at);
            ++i;
            continue;
        }
        const InstantResult r = add_working_time_other(index, t[i], d[i]);
        if (r.status != HoursStatus::OK) return {i, r.status};
        out[i] = r.at;
        ++i;
    }
    return {n, HoursStatus::OK};
}

SpanResult working_time_between(HoursIndex& index, std::span<const Instant> from, std::span<const Instant> to,
                                std::span<seconds> out) {
    const std::size_t n = std::min({from.size(), to.size(), out.size()});
    cover_span(index, from.first(n));
    cover_span(index, to.first(n));
    for (std::size_t i = 0; i < n; ++i) {
        if (i + AHEAD < n) {
            prefetch_day(index, from[i + AHEAD]);
            prefetch_day(index, to[i + AHEAD]);
        }
        std::int64_t working;
        if (between_at_once(index, count_of(from[i]), count_of(to[i]), working)) [[likely]] {
            out[i] = seconds{working};
            continue;
        }
        const DurationResult r = working_time_between_other(index, from[i], to[i]);
        if (r.status != HoursStatus::OK) return {i, r.status};
        out[i] = r.working;
    }
    return {n, HoursStatus::OK};
}

SpanResult is_open(HoursIndex& index, std::span<const Instant> t, std::span<bool> out) {
    const std::size_t n = std::min(t.size(), out.size());
    cover_span(index, t.first(n));
    for (std::size_t i = 0; i < n; ++i) {
        const OpenResult r = is_open(index, t[i]);
        if (r.status != HoursStatus::OK) [[unlikely]]
            return {i, r.status};
        out[i] = r.open;
    }
    return {n, HoursStatus::OK};
}

}  // namespace daycount::hours

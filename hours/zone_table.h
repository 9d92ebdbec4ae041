// zone_table.h - a zone's offsets over a stretch of years as a table, for
// many conversions at once: the offset of an instant, and the instant of a
// civil time, each a search of a short sorted table instead of a question
// to the zone library (some 90 ns each).
//
// The table holds the zone's transitions from `lo` to `hi` and the offset
// in force between each two.  A civil time within two days of a
// transition (where it may be skipped or repeated) is left to the zone
// (instant_of, with its error naming the gap); so is anything beyond the
// table, which grows by whole stretches of years toward what is asked
// (extend).  The answers are the zone's, exactly.
//
// State: the table, owned by its caller (not to be shared between threads
// while it grows).
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "zone.h"

namespace daycount::hours {

struct ZoneTable {
    Zone zone;
    std::int64_t lo = 0, hi = 0;   // the instants [lo, hi) the table answers for (none at first)
    std::vector<std::int64_t> at;  // the transitions in [lo, hi), in order
    std::vector<std::int64_t>
        offset;  // offset[i]: the offset (civil less absolute) before at[i]; offset[at.size()] after the last
    std::vector<std::int64_t> civil;  // civil[i] = at[i] + offset[i]: where the clocks stood at the transition
    // By day of 86,400 seconds from `lo`: the offset in force all that day
    // and the two days either side, as its place in `offsets`, or NEAR for
    // a day near a transition (then the search above answers).  A question
    // of one read of a byte (a table of some 40 KB a century).
    std::vector<std::uint8_t> by_day;
    std::vector<std::int32_t> offsets;  // the zone's offsets in [lo, hi), each once
    static constexpr std::uint8_t NEAR = 255;

    ZoneTable() = default;
    explicit ZoneTable(const Zone& z) : zone(z) {}
};

// Makes the table answer for [from, to) too: it then holds at least that,
// grown by at least 20 years either way where it grows (so that a run of
// queries grows it a few times at most).
void extend(ZoneTable& table, std::int64_t from, std::int64_t to);

// The offset in force at instant t: from the table when it holds t, else
// the zone's.
[[gnu::always_inline]] inline std::int64_t offset_at(const ZoneTable& table, std::int64_t t) {
    if (t < table.lo || t >= table.hi) [[unlikely]]
        return table.zone.at(Instant{std::chrono::seconds{t}}).offset.count();
    const std::uint8_t day = table.by_day[static_cast<std::size_t>((t - table.lo) / 86400)];
    if (day != ZoneTable::NEAR) [[likely]]
        return table.offsets[day];
    const auto i = static_cast<std::size_t>(std::upper_bound(table.at.begin(), table.at.end(), t) - table.at.begin());
    return table.offset[i];
}

// The instant of civil time c (seconds as if the zone were UTC) when the
// table knows it to be the one instant of c: true with it in `out`, false
// for a civil time the clocks skip or show twice, or beyond the table (ask
// instant_of).
[[gnu::always_inline]] inline bool unique_instant(const ZoneTable& table, std::int64_t c, std::int64_t& out) {
    constexpr std::int64_t MARGIN = 2 * 86400;
    // The instant of c lies within a day of c read as UTC: on a day whose
    // offset holds two days either side, it is c less that offset.
    if (c >= table.lo + MARGIN && c < table.hi - MARGIN) [[likely]] {
        const std::uint8_t day = table.by_day[static_cast<std::size_t>((c - table.lo) / 86400)];
        if (day != ZoneTable::NEAR) [[likely]] {
            out = c - table.offsets[day];
            return true;
        }
    }
    if (c < table.lo + MARGIN || c >= table.hi - MARGIN) return false;
    // Near a transition: c read with the offset of each period around it;
    // the instant is c's alone when exactly one period holds its reading.
    const auto i =
        static_cast<std::size_t>(std::upper_bound(table.civil.begin(), table.civil.end(), c) - table.civil.begin());
    int found = 0;
    for (std::size_t k = i > 2 ? i - 2 : 0; k <= i + 2 && k <= table.at.size(); ++k) {
        const std::int64_t u = c - table.offset[k];
        const std::int64_t from = k == 0 ? table.lo : table.at[k - 1];
        const std::int64_t to = k == table.at.size() ? table.hi : table.at[k];
        if (u >= from && u < to) {
            out = u;
            ++found;
        }
    }
    return found == 1;
}

}  // namespace daycount::hours

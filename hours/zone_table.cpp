// zone_table.cpp - a zone's transitions over a stretch of years, laid out
// as a table.
#include "zone_table.h"

namespace daycount::hours {

namespace {

constexpr std::int64_t LEAST_GROWTH = 20LL * 366 * 86400;

Instant instant(std::int64_t t) { return Instant{std::chrono::seconds{t}}; }

// The transitions of [from, to) and the offsets after each, in order.
void transitions(const Zone& zone, std::int64_t from, std::int64_t to, std::vector<std::int64_t>& at,
                 std::vector<std::int64_t>& after) {
    std::int64_t t = from - 1;
    while (const std::optional<Transition> next = zone.next_transition(instant(t))) {
        const std::int64_t n = next->at.time_since_epoch().count();
        if (n >= to) break;
        at.push_back(n);
        after.push_back(zone.at(next->at).offset.count());
        t = n;
    }
}

}  // namespace

void extend(ZoneTable& table, std::int64_t from, std::int64_t to) {
    if (from >= to) return;
    if (table.lo < table.hi && from >= table.lo && to <= table.hi) return;
    std::int64_t lo = from, hi = to;
    if (table.lo < table.hi) {
        lo = std::min(from, table.lo - LEAST_GROWTH);
        hi = std::max(to, table.hi + LEAST_GROWTH);
        if (from >= table.lo) lo = table.lo;
        if (to <= table.hi) hi = table.hi;
    } else {
        lo -= LEAST_GROWTH;
        hi += LEAST_GROWTH;
    }
    // Laid out whole again: a few hundred transitions at the most.
    std::vector<std::int64_t> at, after;
    transitions(table.zone, lo, hi, at, after);
    table.at = at;
    table.offset.assign(1, table.zone.at(instant(lo)).offset.count());
    table.offset.insert(table.offset.end(), after.begin(), after.end());
    table.civil.resize(at.size());
    // Kept in order (two transitions a day apart may not be): a civil time
    // between such is within the margin of both.
    for (std::size_t i = 0; i < at.size(); ++i)
        table.civil[i] = std::max(at[i] + table.offset[i], i > 0 ? table.civil[i - 1] : at[i] + table.offset[i]);
    table.lo = lo;
    table.hi = hi;
    // Each day's offset, NEAR within two days of a transition (every day
    // NEAR for a zone of more offsets than a byte can tell).
    constexpr std::int64_t DAY = 86400;
    const auto days = static_cast<std::size_t>((hi - lo + DAY - 1) / DAY);
    table.offsets.clear();
    for (const std::int64_t o : table.offset)
        if (std::find(table.offsets.begin(), table.offsets.end(), o) == table.offsets.end())
            table.offsets.push_back(static_cast<std::int32_t>(o));
    table.by_day.assign(days, ZoneTable::NEAR);
    if (table.offsets.size() >= ZoneTable::NEAR) return;
    std::size_t next = 0;  // the first transition at or after the day's start
    for (std::size_t d = 0; d < days; ++d) {
        const std::int64_t start = lo + static_cast<std::int64_t>(d) * DAY;
        while (next < at.size() && at[next] < start) ++next;
        const bool near = (next < at.size() && at[next] < start + 3 * DAY) ||
                          (next > 0 && at[next - 1] >= start - 2 * DAY);
        if (near) continue;
        table.by_day[d] = static_cast<std::uint8_t>(
            std::find(table.offsets.begin(), table.offsets.end(), table.offset[next]) - table.offsets.begin());
    }
}

}  // namespace daycount::hours

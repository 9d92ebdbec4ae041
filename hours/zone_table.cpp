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
    const bool empty = table.lo >= table.hi;
    if (!empty && from >= table.lo && to <= table.hi) return;
    // It grows by at least 20 years and by half of what it holds, so that
    // inputs spread over the years grow it a few times only; only its new
    // parts ask the zone.
    const std::int64_t growth = empty ? LEAST_GROWTH : std::max(LEAST_GROWTH, (table.hi - table.lo) / 2);
    const std::int64_t lo = empty ? from - growth : from < table.lo ? std::min(from, table.lo - growth) : table.lo;
    const std::int64_t hi = empty ? to + growth : to > table.hi ? std::max(to, table.hi + growth) : table.hi;
    std::vector<std::int64_t> at, after;  // the transitions of [lo, hi) and the offsets after each
    if (empty) {
        transitions(table.zone, lo, hi, at, after);
    } else {
        transitions(table.zone, lo, table.lo, at, after);
        at.insert(at.end(), table.at.begin(), table.at.end());
        after.insert(after.end(), table.offset.begin() + 1, table.offset.end());
        transitions(table.zone, table.hi, hi, at, after);
    }
    table.at = std::move(at);
    table.offset.assign(1, table.zone.at(instant(lo)).offset.count());
    table.offset.insert(table.offset.end(), after.begin(), after.end());
    table.civil.resize(table.at.size());
    // Kept in order (two transitions a day apart may not be): a civil time
    // between such is within the margin of both.
    for (std::size_t i = 0; i < table.at.size(); ++i)
        table.civil[i] =
            std::max(table.at[i] + table.offset[i], i > 0 ? table.civil[i - 1] : table.at[i] + table.offset[i]);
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
        while (next < table.at.size() && table.at[next] < start) ++next;
        const bool near = (next < table.at.size() && table.at[next] < start + 3 * DAY) ||
                          (next > 0 && table.at[next - 1] >= start - 2 * DAY);
        if (near) continue;
        table.by_day[d] = static_cast<std::uint8_t>(
            std::find(table.offsets.begin(), table.offsets.end(), table.offset[next]) - table.offsets.begin());
    }
}

}  // namespace daycount::hours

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
}

}  // namespace daycount::hours

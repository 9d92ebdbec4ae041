// The table of a zone's offsets (zone_table.h) against the zone itself:
// every quarter hour of the days around each transition of the test
// zones, and days far from them, grown from both ends.
#include <gtest/gtest.h>

#include "zone_table.h"

namespace {

using namespace daycount::hours;

TEST(ZoneTable, AnswersAsTheZoneAroundEveryTransition) {
    for (const char* name : {"America/New_York", "Australia/Lord_Howe", "Pacific/Apia", "Africa/Cairo",
                             "Asia/Kathmandu", "Europe/Berlin", "UTC"}) {
        SCOPED_TRACE(name);
        Zone zone;
        std::string reason;
        ASSERT_TRUE(load_zone(name, zone, reason)) << reason;
        ZoneTable table(zone);
        // 2011-2016, then grown back to 2005 and on to 2030.
        const auto at = [](int y) {
            return Instant{std::chrono::sys_days{std::chrono::year{y} / 1 / 1}}.time_since_epoch().count();
        };
        extend(table, at(2011), at(2016));
        extend(table, at(2005), at(2006));
        extend(table, at(2029), at(2030));
        ASSERT_LE(table.lo, at(2005));
        ASSERT_GE(table.hi, at(2030));
        int unique = 0, refused = 0;
        for (std::int64_t t = at(2005); t < at(2030); t += 900) {
            // Near a transition every quarter hour, elsewhere one a day.
            const auto next = zone.next_transition(Instant{std::chrono::seconds{t}});
            const bool near = next && next->at.time_since_epoch().count() - t < 3 * 86400;
            if (!near && t % 86400 != 0) continue;
            ASSERT_EQ(offset_at(table, t), zone.at(Instant{std::chrono::seconds{t}}).offset.count()) << t;
            // The civil time of t, and one half an hour on (in a gap, some).
            const std::int64_t shown = zone.at(Instant{std::chrono::seconds{t}}).civil.time_since_epoch().count();
            for (const std::int64_t c : {shown, shown + 1800}) {
                std::int64_t u = 0;
                const CivilLookup found = zone.at(CivilTime{std::chrono::seconds{c}});
                if (unique_instant(table, c, u)) {
                    ++unique;
                    ASSERT_EQ(found.kind, CivilKind::UNIQUE) << c;
                    ASSERT_EQ(u, found.pre.time_since_epoch().count()) << c;
                } else {
                    ++refused;
                    ASSERT_NE(found.kind, CivilKind::UNIQUE) << c;  // only a time skipped or shown twice is left
                }
            }
        }
        EXPECT_GT(unique, 1000);
        if (std::string(name) == "UTC") {
            EXPECT_EQ(refused, 0);
        }
    }
}

}  // namespace

// zone_test.cpp - zones: loading by name (and refusing), the local zone,
// and the lookups both ways in the zones whose clocks do odd things.
//
// The tests run with TZDIR at the pinned copy of the zones they use
// (zoneinfo/README.md): a zone not in it does not load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "zone.h"

namespace {

using namespace daycount::hours;
using std::chrono::seconds;

Zone zone(const char* name) {
    Zone z;
    std::string reason;
    EXPECT_TRUE(load_zone(name, z, reason)) << name << ": " << reason;
    return z;
}

Instant utc(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return Instant{civil(y, m, d, hh, mm, ss).time_since_epoch()};
}

// The civil time, offset, daylight saving and abbreviation of an instant,
// checked where the caller stands.
void expect_time(const char* file, int line, const Zone& z, Instant t, CivilTime civil_time, int offset, bool dst,
                 const char* abbreviation) {
    ::testing::ScopedTrace trace(file, line, z.name());
    const InstantLookup found = z.at(t);
    EXPECT_EQ(found.civil, civil_time);
    EXPECT_EQ(found.offset.count(), offset);
    EXPECT_EQ(found.dst, dst);
    EXPECT_EQ(found.abbreviation, abbreviation);
}
#define EXPECT_TIME(...) expect_time(__FILE__, __LINE__, __VA_ARGS__)

// Restores an environment variable when it goes.
class SetEnv {
public:
    SetEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~SetEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Zone, LoadsByNameAndRefusesWhatIsNoZoneName) {
    EXPECT_EQ(zone("America/New_York").name(), "America/New_York");
    EXPECT_EQ(zone("UTC").name(), "UTC");
    EXPECT_EQ(Zone().name(), "UTC");
    EXPECT_EQ(zone("Asia/Kathmandu"), zone("Asia/Kathmandu"));
    EXPECT_FALSE(zone("Asia/Kathmandu") == zone("Europe/Berlin"));

    for (const char* bad : {"Mars/Olympus_Mons", "america/new_york", "America/", "", "/etc/localtime",
                            "../zoneinfo/UTC", "America//New_York", ":America/New_York", "America/New York"}) {
        Zone z = zone("Europe/Berlin");
        std::string reason;
        EXPECT_FALSE(load_zone(bad, z, reason)) << bad;
        EXPECT_EQ(z.name(), "Europe/Berlin") << "unchanged on failure";
        // Never UTC in its place, and the message says where names come from.
        EXPECT_NE(reason.find("IANA time zone database"), std::string::npos) << reason;
        EXPECT_NE(reason.find("TZDIR"), std::string::npos) << reason;
    }
}

TEST(Zone, ComesFromTzdir) {
    // On the machine, but not in the pinned copy the tests read.
    Zone z;
    std::string reason;
    EXPECT_FALSE(load_zone("Europe/Paris", z, reason));
    EXPECT_NE(reason.find("unknown time zone"), std::string::npos) << reason;
}

TEST(Zone, LocalZoneAsDateFindsIt) {
    {
        SetEnv tz("TZ", "America/Chicago");
        Zone z;
        std::string reason;
        ASSERT_TRUE(local_zone(z, reason)) << reason;
        EXPECT_EQ(z.name(), "America/Chicago");
        EXPECT_EQ(z.at(utc(2027, 1, 8, 12)).offset.count(), -6 * 3600);
    }
    {
        SetEnv tz("TZ", ":Europe/Berlin");
        Zone z;
        std::string reason;
        ASSERT_TRUE(local_zone(z, reason)) << reason;
        EXPECT_EQ(z.name(), "Europe/Berlin");
        EXPECT_EQ(z.at(utc(2027, 7, 8, 12)).offset.count(), 2 * 3600);
    }
    {
        // A zone file by its path.
        const char* dir = std::getenv("TZDIR");
        ASSERT_NE(dir, nullptr) << "the tests run with TZDIR at tests/hours/zoneinfo";
        const std::string path = std::string(dir) + "/Asia/Kathmandu";
        SetEnv tz("TZ", path.c_str());
        Zone z;
        std::string reason;
        ASSERT_TRUE(local_zone(z, reason)) << reason;
        EXPECT_EQ(z.name(), "Asia/Kathmandu");
        EXPECT_EQ(z.at(utc(2027, 7, 8, 12)).offset.count(), 20700);
    }
    {
        SetEnv tz("TZ", "");  // set and empty: UTC, as the C library takes it
        Zone z = zone("Asia/Kathmandu");
        std::string reason;
        ASSERT_TRUE(local_zone(z, reason)) << reason;
        EXPECT_EQ(z.name(), "UTC");
    }
    {
        SetEnv tz("TZ", "Nowhere/Zone");
        Zone z;
        std::string reason;
        EXPECT_FALSE(local_zone(z, reason));
        EXPECT_NE(reason.find("TZ='Nowhere/Zone'"), std::string::npos) << reason;
        EXPECT_NE(reason.find("IANA time zone database"), std::string::npos) << reason;
    }
    {
        // The machine's own /etc/localtime (or UTC without one): whatever
        // it is, it loads.
        SetEnv tz("TZ", nullptr);
        Zone z;
        std::string reason;
        EXPECT_TRUE(local_zone(z, reason)) << reason;
        EXPECT_FALSE(z.name().empty());
    }
}

TEST(Zone, InstantsToCivilTimes) {
    const Zone ny = zone("America/New_York"), ktm = zone("Asia/Kathmandu"), lhi = zone("Australia/Lord_Howe"),
               apia = zone("Pacific/Apia"), cairo = zone("Africa/Cairo"), berlin = zone("Europe/Berlin");
    EXPECT_TIME(ny, utc(2027, 1, 8, 21), civil(2027, 1, 8, 16), -18000, false, "EST");
    EXPECT_TIME(ny, utc(2027, 3, 14, 6, 59, 59), civil(2027, 3, 14, 1, 59, 59), -18000, false, "EST");
    EXPECT_TIME(ny, utc(2027, 3, 14, 7), civil(2027, 3, 14, 3), -14400, true, "EDT");
    EXPECT_TIME(ny, utc(2027, 11, 7, 5, 30), civil(2027, 11, 7, 1, 30), -14400, true, "EDT");   // the first 01:30
    EXPECT_TIME(ny, utc(2027, 11, 7, 6, 30), civil(2027, 11, 7, 1, 30), -18000, false, "EST");  // the second
    EXPECT_TIME(ny, utc(1583, 1, 3, 14), civil(1583, 1, 3, 9, 3, 58), -17762, false, "LMT");    // -4:56:02
    EXPECT_TIME(ny, utc(9999, 12, 31, 22), civil(9999, 12, 31, 17), -18000, false, "EST");      // by its rule
    EXPECT_TIME(ktm, utc(2027, 1, 8, 4, 15), civil(2027, 1, 8, 10), 20700, false, "+0545");
    EXPECT_TIME(lhi, utc(2027, 4, 3, 14, 59, 59), civil(2027, 4, 4, 1, 59, 59), 39600, true, "+11");
    EXPECT_TIME(lhi, utc(2027, 4, 3, 15), civil(2027, 4, 4, 1, 30), 37800, false, "+1030");
    EXPECT_TIME(apia, utc(2011, 12, 30, 9, 59, 59), civil(2011, 12, 29, 23, 59, 59), -36000, true, "-10");
    EXPECT_TIME(apia, utc(2011, 12, 30, 10), civil(2011, 12, 31), 50400, true, "+14");
    EXPECT_TIME(cairo, utc(2014, 5, 15, 22), civil(2014, 5, 16, 1), 10800, true, "EEST");
    EXPECT_TIME(berlin, utc(2027, 3, 28, 1), civil(2027, 3, 28, 3), 7200, true, "CEST");
}

struct CivilCase {
    const char* zone;
    CivilTime civil_time;
    CivilKind kind;
    Instant pre, trans, post;
};

TEST(Zone, CivilTimesToInstants) {
    const CivilCase cases[] = {
        // Unique: one instant.
        {"America/New_York", civil(2027, 1, 8, 16), CivilKind::UNIQUE, utc(2027, 1, 8, 21), utc(2027, 1, 8, 21),
         utc(2027, 1, 8, 21)},
        // The clocks skip 02:00-03:00: read with EST past the gap, with EDT before it.
        {"America/New_York", civil(2027, 3, 14, 2, 30), CivilKind::SKIPPED, utc(2027, 3, 14, 7, 30),
         utc(2027, 3, 14, 7), utc(2027, 3, 14, 6, 30)},
        // They show 01:00-02:00 twice: EDT's first, EST's second.
        {"America/New_York", civil(2027, 11, 7, 1, 30), CivilKind::REPEATED, utc(2027, 11, 7, 5, 30),
         utc(2027, 11, 7, 6), utc(2027, 11, 7, 6, 30)},
        // Half an hour at Lord Howe, both ways.
        {"Australia/Lord_Howe", civil(2027, 10, 3, 2, 15), CivilKind::SKIPPED, utc(2027, 10, 2, 15, 45),
         utc(2027, 10, 2, 15, 30), utc(2027, 10, 2, 15, 15)},
        {"Australia/Lord_Howe", civil(2027, 4, 4, 1, 45), CivilKind::REPEATED, utc(2027, 4, 3, 14, 45),
         utc(2027, 4, 3, 15), utc(2027, 4, 3, 15, 15)},
        // A whole day skipped: Samoa went from -10 to +14.
        {"Pacific/Apia", civil(2011, 12, 30, 12), CivilKind::SKIPPED, utc(2011, 12, 30, 22), utc(2011, 12, 30, 10),
         utc(2011, 12, 29, 22)},
        // No midnight in Cairo on 2014-05-16: the day starts at 01:00.
        {"Africa/Cairo", civil(2014, 5, 16), CivilKind::SKIPPED, utc(2014, 5, 15, 22), utc(2014, 5, 15, 22),
         utc(2014, 5, 15, 21)},
        // Kathmandu: +05:45 all year.
        {"Asia/Kathmandu", civil(2027, 7, 1, 10), CivilKind::UNIQUE, utc(2027, 7, 1, 4, 15), utc(2027, 7, 1, 4, 15),
         utc(2027, 7, 1, 4, 15)},
    };
    for (const CivilCase& c : cases) {
        SCOPED_TRACE(std::string(c.zone));
        const CivilLookup found = zone(c.zone).at(c.civil_time);
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(found.pre, c.pre);
        EXPECT_EQ(found.trans, c.trans);
        EXPECT_EQ(found.post, c.post);
    }
}

TEST(Zone, Transitions) {
    const Zone ny = zone("America/New_York");
    const auto spring = ny.next_transition(utc(2027, 1, 1));
    ASSERT_TRUE(spring);
    EXPECT_EQ(spring->at, utc(2027, 3, 14, 7));
    EXPECT_EQ(spring->before, civil(2027, 3, 14, 2));
    EXPECT_EQ(spring->after, civil(2027, 3, 14, 3));
    const auto fall = ny.next_transition(spring->at);  // strictly after
    ASSERT_TRUE(fall);
    EXPECT_EQ(fall->at, utc(2027, 11, 7, 6));
    EXPECT_EQ(fall->before, civil(2027, 11, 7, 2));
    EXPECT_EQ(fall->after, civil(2027, 11, 7, 1));
    const auto back = ny.previous_transition(fall->at);  // at or before
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at, fall->at);
    EXPECT_FALSE(zone("UTC").next_transition(utc(2027, 1, 1)));
    // Past the years the zone library lists (to 2437), by the zone's rule:
    // the second Sunday in March and the first in November.
    const auto far = ny.next_transition(utc(9999, 6, 1));
    ASSERT_TRUE(far);
    EXPECT_EQ(far->at, utc(9999, 11, 7, 6));
    EXPECT_EQ(far->before, civil(9999, 11, 7, 2));
    const auto far_back = ny.previous_transition(utc(2500, 6, 1));
    ASSERT_TRUE(far_back);
    EXPECT_EQ(far_back->at, utc(2500, 3, 14, 7));
    EXPECT_EQ(far_back->after, civil(2500, 3, 14, 3));
    // Kathmandu's last change, 1986: none after it.
    EXPECT_FALSE(zone("Asia/Kathmandu").next_transition(utc(2027, 1, 1)));
}

TEST(Zone, ReadingCivilTimes) {
    const Zone ny = zone("America/New_York");
    Instant t;
    std::string reason;
    ASSERT_TRUE(instant_of(ny, civil(2027, 11, 7, 1, 30), t, reason));
    EXPECT_EQ(t, utc(2027, 11, 7, 5, 30)) << "the first of the two";
    EXPECT_FALSE(instant_of(ny, civil(2027, 3, 14, 2, 30), t, reason));
    EXPECT_EQ(reason, "it does not exist in America/New_York: the clocks go from 2027-03-14T02:00 to 2027-03-14T03:00");
    EXPECT_FALSE(instant_of(zone("Pacific/Apia"), civil(2011, 12, 30, 9), t, reason));
    EXPECT_EQ(reason, "it does not exist in Pacific/Apia: the clocks go from 2011-12-30T00:00 to 2011-12-31T00:00");
    EXPECT_FALSE(instant_of(zone("Australia/Lord_Howe"), civil(2027, 10, 3, 2, 0, 1), t, reason));
    EXPECT_EQ(reason,
              "it does not exist in Australia/Lord_Howe: the clocks go from 2027-10-03T02:00 to 2027-10-03T02:30");

    // The ends of openings: the transition in a gap, the first occurrence
    // where the clocks repeat, never decreasing.
    EXPECT_EQ(opening_instant(ny, civil(2027, 3, 14, 2)), utc(2027, 3, 14, 7));
    EXPECT_EQ(opening_instant(ny, civil(2027, 3, 14, 2, 59, 59)), utc(2027, 3, 14, 7));
    EXPECT_EQ(opening_instant(ny, civil(2027, 3, 14, 3)), utc(2027, 3, 14, 7));
    EXPECT_EQ(opening_instant(ny, civil(2027, 11, 7, 1, 59, 59)), utc(2027, 11, 7, 5, 59, 59));
    EXPECT_EQ(opening_instant(ny, civil(2027, 11, 7, 2)), utc(2027, 11, 7, 7));
}

}  // namespace

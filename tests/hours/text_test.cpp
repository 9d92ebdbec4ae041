// text_test.cpp - openings, durations and time stamps read and written:
// what each form reads to, what it is written as, and the reason given for
// each kind of bad text.
#include <gtest/gtest.h>

#include <string>

#include "hours_text.h"
#include "opening_hours.h"

namespace {

using namespace daycount::hours;
using std::chrono::seconds;

constexpr DaySeconds H = 3600, M = 60;

struct OpeningCase {
    const char* text;
    Opening read;
    const char* written;
};

TEST(OpeningText, ReadsAndWrites) {
    const OpeningCase cases[] = {
        {"09:00-17:00", {9 * H, 17 * H}, "09:00-17:00"},
        {"9:00-12:00", {9 * H, 12 * H}, "09:00-12:00"},
        {" 09:00 - 17:00 ", {9 * H, 17 * H}, "09:00-17:00"},
        {"22:00-06:00", {22 * H, 30 * H}, "22:00-06:00"},  // past midnight, on the day it starts
        {"00:00-24:00", {0, 24 * H}, "00:00-24:00"},
        {"22:00-00:00", {22 * H, 24 * H}, "22:00-24:00"},
        {"09:30:15-16:00", {9 * H + 30 * M + 15, 16 * H}, "09:30:15-16:00"},
        {"23:59-00:01", {23 * H + 59 * M, 24 * H + M}, "23:59-00:01"},
    };
    for (const OpeningCase& c : cases) {
        Opening o;
        std::string reason;
        ASSERT_TRUE(parse_opening(c.text, o, reason)) << c.text << ": " << reason;
        EXPECT_EQ(o, c.read) << c.text;
        EXPECT_EQ(opening_text(o), c.written) << c.text;
    }
}

struct BadCase {
    const char* text;
    const char* reason;
};

TEST(OpeningText, RefusesBadOpenings) {
    const BadCase cases[] = {
        {"25:00", "'25:00' is no time of day: times run from 00:00 to 24:00"},
        {"25:00-26:00", "'25:00' is no time of day: times run from 00:00 to 24:00"},
        {"09:00-24:30", "'24:30' is no time of day: times run from 00:00 to 24:00"},
        {"09:60-10:00", "'09:60' is no time of day: times run from 00:00 to 24:00"},
        {"09:00-09:00", "an opening ends where it starts: write 00:00-24:00 for the whole day"},
        {"00:00-00:00", "an opening ends where it starts: write 00:00-24:00 for the whole day"},
        {"24:00-09:00", "an opening starts before 24:00 (00:00 is the start of a day)"},
        {"09:00", "an opening is two times of day, such as 09:00-17:00"},
        {"9-17", "'9' is no time of day: write HH:MM, such as 09:00"},
        {"09:00-17:00-18:00", "'17:00-18:00' is no time of day: write HH:MM, such as 09:00"},
        {"", "an opening is two times of day, such as 09:00-17:00"},
        {"09:00-", "an opening is two times of day, such as 09:00-17:00"},
        {"09:0-10:00", "'09:0' is no time of day: write HH:MM, such as 09:00"},
    };
    for (const BadCase& c : cases) {
        Opening o;
        std::string reason;
        EXPECT_FALSE(parse_opening(c.text, o, reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
}

TEST(OpeningText, DaysOfOpeningsJoinWhatOverlaps) {
    struct Case {
        const char* text;
        DayOpenings read;
        const char* written;
    } const cases[] = {
        {"09:00-12:00,13:00-17:00", {{9 * H, 12 * H}, {13 * H, 17 * H}}, "09:00-12:00,13:00-17:00"},
        {"13:00-17:00, 09:00-12:00", {{9 * H, 12 * H}, {13 * H, 17 * H}}, "09:00-12:00,13:00-17:00"},
        {"09:00-12:00,11:00-17:00", {{9 * H, 17 * H}}, "09:00-17:00"},
        {"09:00-12:00,12:00-17:00", {{9 * H, 17 * H}}, "09:00-17:00"},  // touching: one
        {"08:00-18:00,10:00-11:00", {{8 * H, 18 * H}}, "08:00-18:00"},
        {"00:00-03:00,17:00-02:00", {{0, 3 * H}, {17 * H, 26 * H}}, "00:00-03:00,17:00-02:00"},
        // Joined they would hold 30 hours, more than one opening can: two,
        // overlapping, that count once.
        {"00:00-24:00,22:00-06:00", {{0, 24 * H}, {22 * H, 30 * H}}, "00:00-24:00,22:00-06:00"},
    };
    for (const auto& c : cases) {
        DayOpenings o;
        std::string reason;
        ASSERT_TRUE(parse_openings(c.text, o, reason)) << c.text << ": " << reason;
        EXPECT_EQ(o, c.read) << c.text;
        EXPECT_EQ(openings_text(o), c.written) << c.text;
    }
    DayOpenings o;
    std::string reason;
    ASSERT_TRUE(parse_openings("00:00-24:00,22:00-06:00", o, reason));
    EXPECT_EQ(wall_seconds(o), 30 * H);
    EXPECT_FALSE(parse_openings("", o, reason));
    EXPECT_EQ(reason, "no openings: write one or more such as 09:00-12:00,13:00-17:00");
    EXPECT_FALSE(parse_openings("09:00-12:00,,13:00-17:00", o, reason));
    EXPECT_EQ(reason, "an opening is missing between commas: write them such as 09:00-12:00,13:00-17:00");
    EXPECT_FALSE(parse_openings("09:00-12:00,25:00-26:00", o, reason));
    EXPECT_EQ(reason, "'25:00' is no time of day: times run from 00:00 to 24:00");
}

TEST(DurationText, ReadsAndWrites) {
    struct Case {
        const char* text;
        std::int64_t read;
        const char* written;
    } const cases[] = {
        {"8h", 8 * H, "8:00"},
        {"90m", 90 * M, "1:30"},
        {"1h30m", 90 * M, "1:30"},
        {"45s", 45, "0:00:45"},
        {"-2h", -2 * H, "-2:00"},
        {"+2h", 2 * H, "2:00"},
        {"1h30m15s", 5415, "1:30:15"},
        {"1H30M", 90 * M, "1:30"},
        {"0h", 0, "0:00"},
        {"200000h", 200000LL * H, "200000:00"},
        {"1h0m1s", H + 1, "1:00:01"},
        {"-45s", -45, "-0:00:45"},
        {"2h45s", 2 * H + 45, "2:00:45"},
        {"1500m", 1500 * M, "25:00"},
    };
    for (const auto& c : cases) {
        seconds d;
        std::string reason;
        ASSERT_TRUE(parse_duration(c.text, d, reason)) << c.text << ": " << reason;
        EXPECT_EQ(d.count(), c.read) << c.text;
        EXPECT_EQ(duration_text(d), c.written) << c.text;
    }
}

TEST(DurationText, RefusesBadDurations) {
    const BadCase cases[] = {
        {"8", "a duration needs a unit: h, m or s, such as 8h, 90m or 45s"},
        {"1h30", "a duration needs a unit: h, m or s, such as 8h, 90m or 45s"},
        {"-", "no duration: write one such as 8h, 90m, 1h30m or 45s"},
        {"", "no duration: write one such as 8h, 90m, 1h30m or 45s"},
        {"1.5h", "a duration counts whole hours, minutes and seconds: 1h30m, not 1.5h"},
        {"30m1h", "a duration gives hours, minutes and seconds in that order, each once, such as 1h30m"},
        {"1h1h", "a duration gives hours, minutes and seconds in that order, each once, such as 1h30m"},
        {"8d", "a duration is hours, minutes and seconds, such as 8h, 90m, 1h30m or 45s"},
        {"h", "a duration is hours, minutes and seconds, such as 8h, 90m, 1h30m or 45s"},
        {"8 h", "a duration is hours, minutes and seconds, such as 8h, 90m, 1h30m or 45s"},
        {"999999999999h", "too long a duration: no calendar's years hold that much time"},
        {"99999999999999999999s", "too long a duration: no calendar's years hold that much time"},
    };
    for (const BadCase& c : cases) {
        seconds d;
        std::string reason;
        EXPECT_FALSE(parse_duration(c.text, d, reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
}

Instant utc(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return Instant{civil(y, m, d, hh, mm, ss).time_since_epoch()};
}

Zone zone(const char* name) {
    Zone z;
    std::string reason;
    EXPECT_TRUE(load_zone(name, z, reason)) << name << ": " << reason;
    return z;
}

TEST(TimeStampText, Reads) {
    const Zone ny = zone("America/New_York");
    struct Case {
        const char* text;
        Instant read;
    } const cases[] = {
        {"2027-01-08T16:00", utc(2027, 1, 8, 21)},
        {"2027-01-08t16:00", utc(2027, 1, 8, 21)},
        {"2027-01-08 16:00:30", utc(2027, 1, 8, 21, 0, 30)},
        {"2027-01-08  16:00", utc(2027, 1, 8, 21)},
        {"2027-01-08", utc(2027, 1, 8, 5)},  // a date alone: its midnight
        {"2027-01-08T16:00Z", utc(2027, 1, 8, 16)},
        {"2027-01-08T16:00z", utc(2027, 1, 8, 16)},
        {"2027-01-08T16:00+01:00", utc(2027, 1, 8, 15)},
        {"2027-01-08T16:00-0530", utc(2027, 1, 8, 21, 30)},
        {"2027-01-08T16:00:59+05", utc(2027, 1, 8, 11, 0, 59)},
        {"1583-01-03T09:03:58-04:56:02", utc(1583, 1, 3, 14)},  // as an offset of seconds is written
        {"2027-11-07T01:30", utc(2027, 11, 7, 5, 30)},          // the first of two 01:30s
        {"2027-11-07T01:30-05:00", utc(2027, 11, 7, 6, 30)},    // the second, by its offset
        {"2027-03-14T02:30-05:00", utc(2027, 3, 14, 7, 30)},    // skipped on the clock, but an instant all the same
        {"1583-01-03T09:03:58", utc(1583, 1, 3, 14)},           // before 1883: local mean time
    };
    for (const auto& c : cases) {
        Instant t;
        std::string reason;
        ASSERT_TRUE(read_time_stamp(c.text, ny, t, reason)) << c.text << ": " << reason;
        EXPECT_EQ(t, c.read) << c.text;
    }
}

TEST(TimeStampText, RefusesBadTimeStamps) {
    const Zone ny = zone("America/New_York");
    const BadCase cases[] = {
        {"2027-03-14T02:30",
         "it does not exist in America/New_York: the clocks go from 2027-03-14T02:00 to 2027-03-14T03:00"},
        {"2027-02-30T10:00", "no such date: 2027-02-30"},
        {"2027-13-01", "no such date: 2027-13-01"},
        {"2027-01-08T24:00", "24:00 is no time of a day: write the next day's 00:00"},
        {"2027-01-08T23:59:60", "leap seconds are not counted: write 23:59:59 or the next minute"},
        {"2027-01-08T16:61", "no such time of day: times run from 00:00:00 to 23:59:59"},
        {"2027-01-08T16:00:00.5", "fractions of a second are not counted: write whole seconds"},
        {"2027-01-08T16:00+24:00", "an offset from UTC is less than a day: -23:59 to +23:59"},
        {"2027-01-08T16:00+1",
         "an offset from UTC is Z, +HH:MM, +HHMM or +HH (or -): write a time stamp such as "
         "2027-01-08T16:00 or 2027-01-08 16:00:30-05:00"},
        {"2027-1-8", "write a time stamp such as 2027-01-08T16:00 or 2027-01-08 16:00:30-05:00"},
        {"2027-01-08T4pm", "write a time stamp such as 2027-01-08T16:00 or 2027-01-08 16:00:30-05:00"},
        {"tomorrow", "write a time stamp such as 2027-01-08T16:00 or 2027-01-08 16:00:30-05:00"},
        {"", "write a time stamp such as 2027-01-08T16:00 or 2027-01-08 16:00:30-05:00"},
    };
    for (const BadCase& c : cases) {
        Instant t;
        std::string reason;
        EXPECT_FALSE(read_time_stamp(c.text, ny, t, reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
    // Written with an offset, a stamp needs no zone: it is never refused
    // for the zone's gaps.
    TimeStamp stamp;
    std::string reason;
    ASSERT_TRUE(parse_time_stamp("2027-03-14T02:30", stamp, reason));
    EXPECT_FALSE(stamp.offset);
    EXPECT_EQ(stamp.civil, civil(2027, 3, 14, 2, 30));
}

TEST(TimeStampText, WritesCivilTimeWithItsOffset) {
    struct Case {
        const char* zone;
        Instant t;
        const char* written;
    } const cases[] = {
        {"America/New_York", utc(2027, 1, 8, 22), "2027-01-08T17:00-05:00"},
        {"America/New_York", utc(2027, 1, 8, 22, 0, 30), "2027-01-08T17:00:30-05:00"},
        {"America/New_York", utc(2027, 7, 8, 21), "2027-07-08T17:00-04:00"},
        {"America/New_York", utc(2027, 11, 7, 5, 30), "2027-11-07T01:30-04:00"},
        {"America/New_York", utc(2027, 11, 7, 6, 30), "2027-11-07T01:30-05:00"},
        {"America/New_York", utc(1583, 1, 3, 14), "1583-01-03T09:03:58-04:56:02"},
        {"Asia/Kathmandu", utc(2027, 1, 8, 4, 15), "2027-01-08T10:00+05:45"},
        {"Australia/Lord_Howe", utc(2027, 4, 3, 15), "2027-04-04T01:30+10:30"},
        {"UTC", utc(2027, 1, 8, 16), "2027-01-08T16:00+00:00"},
        {"Pacific/Apia", utc(2011, 12, 30, 10), "2011-12-31T00:00+14:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(time_stamp_text(c.t, zone(c.zone)), c.written) << c.zone;
        // What is written reads back to the same instant, by its offset.
        Instant back;
        std::string reason;
        ASSERT_TRUE(read_time_stamp(c.written, Zone(), back, reason)) << c.written << ": " << reason;
        EXPECT_EQ(back, c.t) << c.written;
    }
}

}  // namespace

// count_days_agreement_test.cpp - inside the calculators' years the wide
// day count gives count_days' answers: every start 1973-2034, a spread of
// counts 0-999 and every flag word, in the three built-in calendars.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "count.h"
#include "workdays.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calc;

namespace {

// The calculator's holiday state for a calendar, as its start-up leaves it.
void use_calendar(CalendarId id) {
    engine_reset();
    if (id == CalendarId::NONE) return;
    if (id == CalendarId::CALIFORNIA) {
        active_holidays = &ca_holidays;
        build_california_holidays(1990, ca_holidays);
    } else {
        active_holidays = &fed_holidays;
        build_federal_holidays(1990, fed_holidays);
    }
    holidays_in_force = 1;
}

class CountDaysAgreement : public ::testing::TestWithParam<CalendarId> {
protected:
    void TearDown() override { engine_reset(); }
};

TEST_P(CountDaysAgreement, EveryStartEveryFlagWord) {
    const CalendarRules cal = builtin_calendar(GetParam());
    WorkdayIndex index(cal);
    workday_index_build(index);
    use_calendar(GetParam());
    const std::int16_t counts[] = {0,  1,  2,  3,  4,   5,   6,   7,   8,   10,  13,
                                   20, 22, 31, 64, 100, 183, 250, 365, 500, 777, 999};
    const Days first = days_from_civil(1973, 1, 1), last = days_from_civil(2034, 12, 31);
    for (Days start = first; start <= last; ++start) {
        for (std::int16_t count : counts) {
            for (CountFlags flags = 0; flags < 16; ++flags) {
                const CalTime got = count_days(static_cast<CalTime>(start * SECONDS_PER_DAY), count, flags);
                if (got < 0) continue;  // before 1970 (or wrapped past 2038): the calculator refuses it
                const std::int64_t n = (flags & CF_PLUS) ? count : -count;
                DayResult ours;
                if (!(flags & CF_COUNT_DAYS_OFF)) {
                    ours = add_working_days(index, start, n);
                } else {
                    const Land land = (flags & CF_LAND_ON_DAY_OFF) ? Land::ANY
                                      : (flags & CF_LAND_AFTER)    ? Land::AFTER
                                                                   : Land::BEFORE;
                    ours = add_calendar_days(index, start, n, land);
                }
                ASSERT_EQ(got % SECONDS_PER_DAY, 0);
                ASSERT_EQ(ours.status, CountStatus::OK)
                    << "start " << start << " count " << count << " flags " << flags;
                ASSERT_EQ(ours.day, got / SECONDS_PER_DAY)
                    << "start " << start << " count " << count << " flags " << flags;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Calendars, CountDaysAgreement,
                         ::testing::Values(CalendarId::FEDERAL, CalendarId::CALIFORNIA, CalendarId::NONE),
                         [](const ::testing::TestParamInfo<CalendarId>& info) {
                             return std::string(CALENDARS[static_cast<int>(info.param)].name);
                         });

}  // namespace

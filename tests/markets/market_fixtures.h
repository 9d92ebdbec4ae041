// market_fixtures.h - calendars for the market date tests, and dates as
// text: a shipped calendar with its day count and market calendar, and a
// small hand-made one that reaches the corners (a holiday on a month's last
// day and in mid-month, a run of days off longer than a table's byte, the
// first and last days of its years off).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "calendar_source.h"
#include "market_calendar.h"

namespace markets_test {

using namespace daycount::markets;
using namespace daycount::engine;
using daycount::calendars::shipped_calendar;

inline Days day_of(const std::string& text) {
    return days_from_civil(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)));
}

inline std::string text_of(Days day) {
    const CivilDate c = civil_from_days(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

// A day answer as text: the date, or "-" when it lies outside the years
// ("start outside" when the date given does).
inline std::string text_of(DayResult r) {
    switch (r.status) {
        case CountStatus::OK: return text_of(r.day);
        case CountStatus::RESULT_OUTSIDE: return "-";
        case CountStatus::START_OUTSIDE: return "start outside";
    }
    return "?";
}

// A calendar with its day count and market calendar (the tables built over
// the default window unless told otherwise); it does not move.
struct MarketFixture {
    daycount::engine::CalendarRules calendar;
    DayCount count;
    MarketCalendar market;

    explicit MarketFixture(daycount::engine::CalendarRules cal)
        : calendar(std::move(cal)), count(calendar), market(count) {}
    MarketFixture(const MarketFixture&) = delete;
    MarketFixture& operator=(const MarketFixture&) = delete;
};

inline std::unique_ptr<MarketFixture> shipped(const std::string& name) {
    daycount::engine::CalendarRules cal;
    EXPECT_TRUE(shipped_calendar(name, cal)) << name;
    return std::make_unique<MarketFixture>(std::move(cal));
}

// 2020-2030, Saturday and Sunday off, and one-day holidays: Wednesday
// 2020-01-01 and Thursday 01-02 (the years' first days), Friday 2024-03-15
// (mid-month), Friday 2024-05-31 (a month's last day), Monday 2024-07-01 (a
// month's first), Wednesday 2024-12-25 (a working day either side), 200
// days from 2026-01-01 (a run beyond a byte), Tuesday 2030-12-31 (the
// years' last day).
inline daycount::engine::CalendarRules corners_calendar() {
    daycount::engine::CalendarRules cal;
    cal.name = "corners";
    cal.description = "market date corners";
    cal.origin = "test";
    cal.first_year = 2020;
    cal.last_year = 2030;
    const struct {
        int year, month, day, days;
    } holidays[] = {{2020, 1, 1, 1}, {2020, 1, 2, 1},   {2024, 3, 15, 1},  {2024, 5, 31, 1},
                    {2024, 7, 1, 1}, {2024, 12, 25, 1}, {2026, 1, 1, 200}, {2030, 12, 31, 1}};
    for (const auto& h : holidays) {
        HolidayRule r;
        r.name = "Day off";
        r.kind = RuleKind::ONE_DAY;
        r.year = r.from = r.to = static_cast<std::int16_t>(h.year);
        r.month = static_cast<std::int8_t>(h.month);
        r.day = static_cast<std::int8_t>(h.day);
        r.days = static_cast<std::int16_t>(h.days);
        calendar_add_rule(cal, r);
    }
    return cal;
}

}  // namespace markets_test

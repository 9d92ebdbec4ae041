// count_fixture.h - dates, calendars and an independent day list for the
// day-count tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "count.h"

using namespace daycount::engine;
using namespace daycount::workdays;
using namespace daycount::calc;

namespace count_test {

struct Date {
    int year, month, day;
};

// The midnight of a date, through the engine's conversion.
inline CalTime midnight(Date d) {
    DateRec rec{static_cast<std::int16_t>(d.year), static_cast<std::int8_t>(d.day), static_cast<std::int8_t>(d.month)};
    return date_to_caltime(rec, ClockRec{});
}

// Days since 1970-01-01 of a date, by the civil-from-days formula, with no
// help from the engine.
constexpr std::int64_t oracle_days(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// 0 = Sunday; 1970-01-01 was a Thursday.
constexpr int oracle_weekday(std::int64_t day) { return static_cast<int>(((day + 4) % 7 + 7) % 7); }

// "1990-06-04 Mon" for failure messages, computed without the engine.
inline std::string show(CalTime t) {
    std::int64_t z = floor_div(t, SECONDS_PER_DAY) + 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    static const char* const names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %s%s", y, m, d,
                  names[oracle_weekday(floor_div(t, SECONDS_PER_DAY))],
                  t % SECONDS_PER_DAY != 0 ? " (not a midnight)" : "");
    return text;
}

inline const char* name_of(CalendarId c) {
    return c == CalendarId::NONE ? "none" : c == CalendarId::FEDERAL ? "federal" : "California";
}

// The calculator's holiday state as its start-up leaves it: zeroed, then
// the chosen calendar in force with its table built for `table_year`.
inline void use_calendar(CalendarId c, int table_year = 1990) {
    engine_reset();
    put_calendar_in_force(c, static_cast<std::int16_t>(table_year));
}

// Every day from 1965-01-01 to 2038-01-19 marked as working day or day off,
// built once per calendar from freshly built tables (one for each first
// year 1970-2034, all entries united), so it owes nothing to the lookup's
// rebuilding or to the order in which days are asked about.
class DayList {
public:
    static constexpr std::int64_t FIRST_DAY = oracle_days(1965, 1, 1);
    static constexpr std::int64_t LAST_DAY = oracle_days(2038, 1, 19);

    explicit DayList(CalendarId c) : off_(LAST_DAY - FIRST_DAY + 1) {
        for (std::int64_t day = FIRST_DAY; day <= LAST_DAY; ++day) {
            const int w = oracle_weekday(day);
            off_[day - FIRST_DAY] = (w == 0 || w == 6);
        }
        if (c == CalendarId::NONE) return;
        auto table = std::make_unique<HolidayTable>();
        const int per_year = c == CalendarId::CALIFORNIA ? CALIFORNIA_HOLIDAYS_PER_YEAR : FEDERAL_HOLIDAYS_PER_YEAR;
        for (int first = 1970; first <= LAST_FIRST_YEAR; ++first) {
            *table = HolidayTable{};
            if (c == CalendarId::CALIFORNIA)
                build_california_holidays(static_cast<std::int16_t>(first), *table);
            else
                build_federal_holidays(static_cast<std::int16_t>(first), *table);
            for (int slot = 0; slot < TABLE_YEARS * per_year; ++slot)
                mark(floor_div(table->times[slot], SECONDS_PER_DAY));
        }
        // The holidays of 2038 that fall inside the CalTime domain lie in no
        // table but are still days off: New Years (a Friday in both
        // calendars) and M.L. King Birthday, Monday January 18.
        mark(oracle_days(2038, 1, 1));
        mark(oracle_days(2038, 1, 18));
    }

    bool covers(std::int64_t day) const { return day >= FIRST_DAY && day <= LAST_DAY; }
    bool off(std::int64_t day) const { return off_.at(static_cast<std::size_t>(day - FIRST_DAY)); }

    // The result of a count walked over the list; ok is false when the walk
    // leaves the list.
    CalTime count(CalTime start, int count, CountFlags flags, bool& ok) const {
        const int d = (flags & CF_PLUS) ? 1 : -1;
        std::int64_t day = floor_div(start, SECONDS_PER_DAY);
        ok = true;
        if (flags & CF_COUNT_DAYS_OFF) {
            day += static_cast<std::int64_t>(count) * d;
            if (!(flags & CF_LAND_ON_DAY_OFF)) {
                const int s = (flags & CF_LAND_AFTER) ? 1 : -1;
                while (covers(day) && off(day)) day += s;
            }
        } else {
            for (int n = 0; n < count && covers(day);) {
                day += d;
                if (covers(day) && !off(day)) ++n;
            }
        }
        ok = covers(day);
        return static_cast<CalTime>(day * SECONDS_PER_DAY);
    }

private:
    void mark(std::int64_t day) {
        if (covers(day)) off_[day - FIRST_DAY] = true;
    }
    std::vector<bool> off_;
};

}  // namespace count_test

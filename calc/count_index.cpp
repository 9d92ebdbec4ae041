// count_index.cpp - the day-count index and the constant-time count_days.
#include "count_index.h"

#include <cstring>

CountIndex count_index;

namespace {

constexpr CalTime INDEX_FIRST_TIME = INDEX_FIRST_DAY * SECONDS_PER_DAY;  // 1969-01-01
constexpr std::int32_t FIRST_DAY_2038 = 24837;                          // 2038-01-01
constexpr int FIRST_TABLE_YEAR = 1970;

// Scratch for a build: the holiday marks of one calendar and a table of
// its own, so that the calculator's tables are left untouched.
std::uint8_t holiday_marks[INDEX_DAYS];
HolidayTable scratch_table;

// 2038 repeats the calendar of 2027 (both common years beginning on a
// Friday), 4018 days earlier, and every holiday rule looks only at
// weekdays and dates.
constexpr std::int32_t DAYS_2027_TO_2038 = 4018;

// Marks in holiday_marks every day that is_holiday answers 1 for with
// calendar `cal`.  The tables for 1970, 1974 ... 2034 hold every observed
// holiday of 1970-2037; a day of those years is a holiday exactly when one
// of them falls on it (the lookup's answer does not depend on the years its
// table covered before).  No table covers the rest: before 1970 the lookup
// answers 0, and in 2038 it applies the rules of the year, which give the
// holidays of 2027 moved to 2038.
void mark_holidays(CalendarId cal) {
    std::memset(holiday_marks, 0, sizeof holiday_marks);
    const int per_year = static_cast<int>(calendar_info(cal).rules.size());
    for (int first = FIRST_TABLE_YEAR; first <= LAST_FIRST_YEAR; first += TABLE_YEARS) {
        build_holiday_table(cal, static_cast<std::int16_t>(first), scratch_table);
        for (int slot = 0; slot < TABLE_YEARS * per_year; ++slot) {
            const CalTime t = scratch_table.times[slot];
            if (t < 0) continue;
            const std::int32_t day = t / SECONDS_PER_DAY;
            if (day < FIRST_DAY_2038) holiday_marks[day - INDEX_FIRST_DAY] = 1;
            const std::int32_t day_2038 = day + DAYS_2027_TO_2038;
            if (day_2038 >= FIRST_DAY_2038 && day_2038 <= INDEX_LAST_DAY)
                holiday_marks[day_2038 - INDEX_FIRST_DAY] = 1;
        }
    }
}

// Weekday of index day i (0 = Sunday).
int weekday_of(std::int32_t i) { return weekday_of_day(INDEX_FIRST_DAY + i); }

// Fills one calendar's counts from holiday_marks.
void fill_calendar(CalendarIndex& ix) {
    std::uint16_t n = 0;
    int w = weekday_of(0);
    for (std::int32_t i = 0; i < INDEX_DAYS; ++i) {
        ix.before[i] = n;
        if (workday[w] != 0 && holiday_marks[i] == 0) ix.nth[n++] = static_cast<std::uint16_t>(i);
        w = w == 6 ? 0 : w + 1;
    }
    ix.before[INDEX_DAYS] = n;
    ix.working_days = n;
}

void build_calendar(CalendarId cal) {
    CalendarIndex& ix = count_index.calendars[static_cast<int>(cal)];
    mark_holidays(cal);  // no rules for NONE: no marks
    fill_calendar(ix);
    count_index.built[static_cast<int>(cal)] = true;
}

}  // namespace

void count_index_build() {
    for (int cal = 0; cal < CALENDAR_COUNT; ++cal)
        if (!count_index.built[cal]) build_calendar(static_cast<CalendarId>(cal));
}

void count_index_reset() { std::memset(&count_index, 0, sizeof count_index); }

CalendarId calendar_in_force() {
    return holidays_in_force == 0 ? CalendarId::NONE : active_holidays->calendar;
}

namespace {

// The index day of the midnight t, or -1 when t is no midnight in the index.
std::int32_t index_day(CalTime t) {
    // Unsigned: an instant before the index wraps to a large value.
    const std::uint32_t since_first =
        static_cast<std::uint32_t>(t) - static_cast<std::uint32_t>(INDEX_FIRST_TIME);
    const std::uint32_t day = since_first / SECONDS_PER_DAY;
    if (day >= static_cast<std::uint32_t>(INDEX_DAYS) || since_first % SECONDS_PER_DAY != 0)
        return -1;
    return static_cast<std::int32_t>(day);
}

// The midnight of index day i, which lies in [0, INDEX_DAYS).
CalTime index_time(std::int32_t i) { return (INDEX_FIRST_DAY + i) * SECONDS_PER_DAY; }

}  // namespace

int index_day_off(CalendarId cal, CalTime t) {
    if (!count_index.built[static_cast<int>(cal)]) count_index_build();
    const std::int32_t i = index_day(t);
    if (i < 0) return -1;
    const CalendarIndex& ix = count_index.calendars[static_cast<int>(cal)];
    return ix.before[i + 1] == ix.before[i] ? 1 : 0;
}

namespace {

// The first count in a calendar builds its part of the index (kept out of
// line, so that the counts after it run without the call's set-up).
[[gnu::noinline, gnu::cold]] bool build_and_count(CalTime start, std::int16_t count,
                                                  CountFlags flags, CalTime& result) {
    build_calendar(calendar_in_force());
    return count_days_indexed(start, count, flags, result);
}

}  // namespace

bool count_days_indexed(CalTime start, std::int16_t count, CountFlags flags, CalTime& result) {
    if (holidays_in_force != 0 && active_holidays == nullptr) return false;
    const CalendarId cal = calendar_in_force();
    if (!count_index.built[static_cast<int>(cal)]) return build_and_count(start, count, flags, result);
    const CalendarIndex& ix = count_index.calendars[static_cast<int>(cal)];
    const std::int32_t day = index_day(start);
    if (day < 0) return false;

    std::int32_t k;  // the ordinal of the working day that is the result
    if (flags & CF_COUNT_DAYS_OFF) {
        // Every calendar day counts; the offset is formed in 16 bits, as
        // the stepping rule forms it (-32768 negated stays -32768).
        const auto offset = static_cast<std::int16_t>((flags & CF_PLUS) ? count : -count);
        const std::int32_t target = day + offset;
        if (target < 0 || target >= INDEX_DAYS) return false;
        if (flags & CF_LAND_ON_DAY_OFF) {
            result = index_time(target);
            return true;
        }
        if (flags & CF_LAND_AFTER) {
            k = ix.before[target];  // the first working day on or after target
        } else {
            k = ix.before[target + 1] - 1;  // the last working day on or before target
        }
    } else {
        // Only working days count; the start itself never does.
        if (count <= 0) {
            result = start;
            return true;
        }
        if (flags & CF_PLUS) {
            k = ix.before[day + 1] + count - 1;
        } else {
            k = ix.before[day] - count;
        }
    }
    if (k < 0 || k >= ix.working_days) return false;  // outside the index: the caller steps
    result = index_time(ix.nth[k]);
    return true;
}

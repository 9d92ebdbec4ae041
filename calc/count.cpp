// count.cpp - the day-count engine and the calculator's two checks.
//
// Day arithmetic is the 32-bit arithmetic of CalTime: a sum or product
// that leaves the signed 32-bit range wraps modulo 2^32 (it is formed in 64
// bits and cut back), never overflows.
#include "count.h"

#include <algorithm>
#include <array>
#include <memory>

namespace daycount::calc {

const std::uint8_t workday[7] = {0, 1, 1, 1, 1, 1, 0};

namespace {

// t moved by `days` whole days, wrapped as 32-bit arithmetic would wrap.
CalTime add_days(CalTime t, std::int64_t days) {
    const std::int64_t moved = static_cast<std::int64_t>(t) + days * SECONDS_PER_DAY;
    return static_cast<CalTime>(static_cast<std::uint32_t>(moved));
}

// The weekday one step of `step` (+1 or -1) from w, kept in [0, 6].
int next_weekday(int w, int step) { return (w + step + 7) % 7; }

// A day off: Saturday, Sunday, or a holiday of the table in force.  The
// weekday decides first, so the table is asked only about working days.
bool is_day_off(CalTime t, int w) { return workday[w] == 0 || is_holiday(t, *active_holidays) != 0; }

}  // namespace

CalTime count_days_by_steps(CalTime start, std::int16_t count, CountFlags flags) {
    const int d = (flags & CF_PLUS) ? 1 : -1;
    CalTime t = start;

    if (flags & CF_COUNT_DAYS_OFF) {
        // Every calendar day counts: one jump.  The day offset is a 16-bit
        // value (-32768 negated stays -32768).
        const auto offset = static_cast<std::int16_t>(count * d);
        t = add_days(t, offset);
        if (flags & CF_LAND_ON_DAY_OFF) return t;

        // Move a day-off result to the nearest working day in the landing
        // direction, which does not depend on the count's direction.  The
        // landed day itself is tested first.
        const int s = (flags & CF_LAND_AFTER) ? 1 : -1;
        int w = caltime_parts(t).weekday;  // read before any is_holiday call
        while (is_day_off(t, w)) {
            t = add_days(t, s);
            w = next_weekday(w, s);
        }
        return t;
    }

    // Only working days count.  The start is never counted; every day
    // stepped onto goes to is_holiday, weekends included, before the
    // weekday decides.  The weekday is carried, never recomputed.
    int w = caltime_parts(start).weekday;
    for (int n = 0; n < count;) {
        t = add_days(t, d);
        w = next_weekday(w, d);
        if (is_holiday(t, *active_holidays) == 0 && workday[w] != 0) ++n;
    }
    return t;
}

// ---------------------------------------------------------------- the wide count

namespace {

// The first year whose rules the calculators' lookup applies.
constexpr int FIRST_RULE_YEAR = 1970;
// The years of the calculators' counts: those of the days a CalTime holds.
constexpr int COUNT_FIRST_YEAR = 1901;
constexpr int COUNT_LAST_YEAR = 2038;

// Every count the calculators run lies in 1969-2038 (from a start in
// 1973-2034): a dense index answers those; the wide count the rest.
constexpr Days DENSE_FIRST_DAY = days_from_civil(1969, 1, 1);

// The calculators' calendars and their counts, one per built-in calendar,
// made on first use.
struct CountCalendar {
    CalendarRules calendar;
    WorkdayIndex index;
};
std::array<std::unique_ptr<CountCalendar>, CALENDAR_COUNT> count_calendars;
// Their dense indexes of the days the calculators reach, at fixed places;
// dense_working[c] is 0 (a stretch answering nothing) until calendar c's
// count is made.
constexpr std::uint32_t DENSE_DAYS = COUNT_LAST_DAY - DENSE_FIRST_DAY + 1;
struct DenseTables {
    std::uint16_t before[DENSE_DAYS + 1];
    std::uint16_t nth[DENSE_DAYS];
};
DenseTables dense_tables[CALENDAR_COUNT];
std::uint32_t dense_days[CALENDAR_COUNT];
std::uint32_t dense_working[CALENDAR_COUNT];

[[gnu::noinline, gnu::cold]] CountCalendar& make_count(CalendarId id) {
    auto made = std::make_unique<CountCalendar>();
    made->calendar = count_calendar(id);
    made->index = WorkdayIndex(made->calendar);
    workday_index_build(made->index);
    const auto c = static_cast<std::size_t>(id);
    dense_working[c] =
        workday_dense_build(made->index, DENSE_FIRST_DAY, COUNT_LAST_DAY, dense_tables[c].before, dense_tables[c].nth);
    dense_days[c] = DENSE_DAYS;
    auto& slot = count_calendars[static_cast<std::size_t>(id)];
    slot = std::move(made);
    return *slot;
}

CountCalendar& count_of(CalendarId id) {
    const auto& slot = count_calendars[static_cast<std::size_t>(id)];
    if (slot) [[likely]]
        return *slot;
    return make_count(id);
}

}  // namespace

CalendarRules count_calendar(CalendarId id) {
    CalendarRules cal = builtin_calendar(id);
    cal.first_year = COUNT_FIRST_YEAR;
    cal.last_year = COUNT_LAST_YEAR;
    for (HolidayRule& rule : cal.rules) {
        rule.from = static_cast<std::int16_t>(std::max<int>(rule.from, FIRST_RULE_YEAR));
        rule.to = static_cast<std::int16_t>(std::min<int>(rule.to, COUNT_LAST_YEAR));
    }
    return cal;
}

WorkdayIndex& count_index(CalendarId id) { return count_of(id).index; }

void count_reset() {
    for (auto& slot : count_calendars) slot.reset();
    for (std::size_t c = 0; c < CALENDAR_COUNT; ++c) dense_days[c] = dense_working[c] = 0;
}

CalendarId calendar_in_force() { return holidays_in_force == 0 ? CalendarId::NONE : active_holidays->calendar; }

namespace {

// count_days_indexed by the wide count, for a start (a midnight) or a result
// outside the dense stretch.
[[gnu::noinline]] bool count_days_wide(CalTime start, std::int16_t count, CountFlags flags, CalTime& result) {
    if (start % SECONDS_PER_DAY != 0) return false;  // no midnight: the steps
    const CalendarId cal = calendar_in_force();
    WorkdayIndex& index = count_index(cal);
    const Days day = start / SECONDS_PER_DAY;  // every midnight of a CalTime is a day of the count
    DayResult r;
    if (flags & CF_COUNT_DAYS_OFF) {
        const auto offset = static_cast<std::int16_t>((flags & CF_PLUS) ? count : -count);
        if (flags & CF_LAND_ON_DAY_OFF) {
            result = add_days(start, offset);  // the jump alone, wrapped as the steps wrap it
            return true;
        }
        r = add_calendar_days(index, day, offset, (flags & CF_LAND_AFTER) ? Land::AFTER : Land::BEFORE);
    } else {
        if (count <= 0) {
            result = start;
            return true;
        }
        r = add_working_days(index, day, (flags & CF_PLUS) ? count : -count);
    }
    if (r.status != CountStatus::OK || r.day < COUNT_FIRST_DAY || r.day > COUNT_LAST_DAY) return false;
    result = r.day * SECONDS_PER_DAY;
    return true;
}

}  // namespace

bool count_days_indexed(CalTime start, std::int16_t count, CountFlags flags, CalTime& result) {
    if (holidays_in_force != 0 && active_holidays == nullptr) return false;
    const auto c = static_cast<std::size_t>(calendar_in_force());
    // The dense stretch answers when start is one of its midnights and the
    // result lies in it: i is start's place in it (modulo 2^32: any other
    // instant lies past it or is no midnight).
    const std::uint32_t since =
        static_cast<std::uint32_t>(start) - static_cast<std::uint32_t>(DENSE_FIRST_DAY * SECONDS_PER_DAY);
    const std::uint32_t i = since / SECONDS_PER_DAY;
    const std::uint32_t days = dense_days[c];
    if (i >= days || since % SECONDS_PER_DAY != 0) [[unlikely]]
        return count_days_wide(start, count, flags, result);
    const DenseTables& t = dense_tables[c];
    std::int64_t k;  // the ordinal of the working day that is the result
    if (flags & CF_COUNT_DAYS_OFF) {
        // Every calendar day counts; the offset is formed in 16 bits, as
        // the steps form it (-32768 negated stays -32768).
        const auto offset = static_cast<std::int16_t>((flags & CF_PLUS) ? count : -count);
        const std::int64_t target = std::int64_t{i} + offset;
        if (target < 0 || target >= days) [[unlikely]]
            return count_days_wide(start, count, flags, result);
        if (flags & CF_LAND_ON_DAY_OFF) {
            result = (DENSE_FIRST_DAY + static_cast<Days>(target)) * SECONDS_PER_DAY;
            return true;
        }
        // The first working day on or after the day, or the last on or before it.
        k = (flags & CF_LAND_AFTER) ? std::int64_t{t.before[target]} : std::int64_t{t.before[target + 1]} - 1;
    } else {
        // Only working days count; the start itself never does.
        if (count <= 0) {
            result = start;
            return true;
        }
        k = (flags & CF_PLUS) ? std::int64_t{t.before[i + 1]} + count - 1 : std::int64_t{t.before[i]} - count;
    }
    if (static_cast<std::uint64_t>(k) >= dense_working[c]) [[unlikely]]
        return count_days_wide(start, count, flags, result);
    result = (DENSE_FIRST_DAY + t.nth[k]) * SECONDS_PER_DAY;
    return true;
}

CalTime count_days(CalTime start, std::int16_t count, CountFlags flags) {
    CalTime result;
    if (count_days_indexed(start, count, flags, result)) return result;
    return count_days_by_steps(start, count, flags);
}

std::int16_t valid_date(std::int16_t month, std::int16_t day, std::int16_t year) {
    // Unsigned 16-bit comparisons: a negative field counts as too large.
    const auto m = static_cast<std::uint16_t>(month);
    const auto dd = static_cast<std::uint16_t>(day);
    const auto y = static_cast<std::uint16_t>(year);

    if (m > 12) return 0;
    if (dd > 31) return 0;
    if (y > LAST_START_YEAR) return 0;
    if (m == 2 && dd > 28 && y % 4 != 0) return 0;
    if (m == 2 && dd > 29) return 0;
    if (dd > 30 && (m == 4 || m == 6 || m == 9 || m == 11)) return 0;
    if (y < FIRST_START_YEAR) return 0;
    if (m == 0) return 0;
    if (dd == 0) return 0;
    return 1;
}

bool operation_in_range(CalTime start, std::int16_t count, std::int16_t year) {
    // The start must lie at least count + RANGE_MARGIN_DAYS days after
    // 1970-01-01, so a backward count stays (mostly) inside the calendar; the
    // limit is a signed 32-bit value.
    const CalTime limit = add_days(0, static_cast<std::int64_t>(count) + RANGE_MARGIN_DAYS);
    if (limit > start) return false;
    // From 2034 on, long counts would run past 2037.
    if (year > LONG_COUNT_LAST_YEAR && count > LONG_COUNT_LIMIT) return false;
    return true;
}

}  // namespace daycount::calc

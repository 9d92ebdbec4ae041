// holidays.cpp - calendar time, name tables, the two holiday calendars and
// the holiday lookup.
#include "holidays.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace daycount::engine {

// ================================================================ calendar time

namespace {

// January first; February with 28 days, the leap day is added by is_leap.
constexpr std::int16_t month_lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Every fourth year is a leap year, centuries included; for 1970-2038 this
// is the Gregorian calendar (2000 is a leap year under both rules).
bool is_leap(std::int64_t year) { return year % 4 == 0; }

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days from 1970-01-01 to January 1 of `year`; negative before 1970.
std::int64_t days_before_year(std::int64_t year) {
    // leap years in [1970, year) by the divisible-by-4 rule
    std::int64_t leaps = floor_div(year - 1, 4) - floor_div(1969, 4);
    return (year - 1970) * 365 + leaps;
}

// Days from 1970-01-01 to the given date; fields count on linearly, as in
// date_to_caltime.  Months outside 1-12 are a caller's fault: only the real
// months before `month` are walked.
std::int64_t days_from_date(std::int64_t year, int month, int day) {
    std::int64_t days = days_before_year(year);
    for (int m = 1; m < month && m <= 12; ++m) days += month_lengths[m - 1];
    days += day - 1;
    if (month > 2 && is_leap(year)) ++days;
    return days;
}

DayParts the_parts;  // the one DayParts of the program

}  // namespace

CalTime date_to_caltime(const DateRec& date, const ClockRec& clock) {
    std::int64_t days = days_from_date(date.year, date.month, date.day);
    std::int64_t t = days * SECONDS_PER_DAY + clock.hours * 3600 + clock.minutes * 60 + clock.seconds;
    return static_cast<CalTime>(static_cast<std::uint32_t>(t));  // wraps outside the domain
}

DayParts& caltime_parts(CalTime t) {
    std::int64_t d = floor_div(t, SECONDS_PER_DAY);  // whole days since 1970-01-01
    std::int64_t secs = t - d * SECONDS_PER_DAY;     // [0, 86399]
    DayParts& p = the_parts;
    p.second = static_cast<std::int16_t>(secs % 60);
    p.minute = static_cast<std::int16_t>(secs / 60 % 60);
    p.hour = static_cast<std::int16_t>(secs / 3600);
    p.weekday = static_cast<std::int16_t>(weekday_of_day(d));

    // 1968-01-01 begins a four-year cycle of 1461 days whose first year is leap.
    std::int64_t since_1968 = d + 731;  // 366 days of 1968, 365 of 1969
    std::int64_t cycle = floor_div(since_1968, 1461);
    std::int64_t in_cycle = since_1968 - cycle * 1461;  // [0, 1460]
    std::int64_t year = 1968 + cycle * 4;
    if (in_cycle >= 366) {
        in_cycle -= 366;
        year += 1 + in_cycle / 365;
        in_cycle %= 365;
    }
    p.year = static_cast<std::int16_t>(year - 1900);
    p.year_day = static_cast<std::int16_t>(in_cycle);  // [0, 365]

    std::int64_t yd = in_cycle;
    int month = 0;
    if (is_leap(year)) {
        if (yd == 59) {  // February 29
            p.month = 1;
            p.day = 29;
            p.dst = 0;
            return p;
        }
        if (yd > 59) --yd;  // later days shift back onto the common-year walk
    }
    while (yd >= month_lengths[month]) yd -= month_lengths[month++];
    p.month = static_cast<std::int16_t>(month);
    p.day = static_cast<std::int16_t>(yd + 1);
    p.dst = 0;
    return p;
}

std::int16_t nth_weekday(std::int16_t weekday, std::int16_t month, std::int16_t n, std::int16_t year) {
    constexpr ClockRec midnight{};
    std::int64_t t;
    if (n >= 0) {
        t = date_to_caltime(DateRec{year, 1, static_cast<std::int8_t>(month)}, midnight);
        while (caltime_parts(static_cast<CalTime>(t)).weekday != weekday) t += SECONDS_PER_DAY;
        t += static_cast<std::int64_t>(n - 1) * 7 * SECONDS_PER_DAY;
    } else {
        // the last day of the month: day 1 of the month after, minus one day
        DateRec next = month >= 12 ? DateRec{static_cast<std::int16_t>(year + 1), 1, 1}
                                   : DateRec{year, 1, static_cast<std::int8_t>(month + 1)};
        t = date_to_caltime(next, midnight) - std::int64_t{SECONDS_PER_DAY};
        while (caltime_parts(static_cast<CalTime>(t)).weekday != weekday) t -= SECONDS_PER_DAY;
    }
    return caltime_parts(static_cast<CalTime>(static_cast<std::uint32_t>(t))).day;
}

// ---------------------------------------------------------------- today

namespace {

std::time_t real_clock() { return std::time(nullptr); }

// The user's zone as UTC offsets, worked out once by enter_gmt_zone: the
// offset at `first` and each change after it, in order.  Reading the zone
// again later would switch TZ back and forth, and every switch makes the C
// library read the zone file anew, from wherever TZ points (a terminal in
// raw mode blocks it).
struct ZoneShift {
    std::time_t from;  // the first second of the new offset
    long offset;       // seconds east of UTC
};
constexpr std::time_t ZONE_SPAN = 400LL * 86400;  // the changes recorded: a year and more ahead
constexpr std::time_t ZONE_STEP = 86400;          // no zone changes its offset twice within a day
constexpr int ZONE_SHIFTS = 16;

struct UserZone {
    bool captured;      // enter_gmt_zone has run
    bool recorded;      // the offsets below are known
    bool had_tz;        // TZ was set when the program started
    std::string tz;     // its value then ("UTC0" for a zone file that is no regular file)
    std::time_t first;  // the offsets are known for [first, last]
    std::time_t last;
    long first_offset;
    ZoneShift shifts[ZONE_SHIFTS];
    int count;
};

UserZone user_zone{};

long offset_at(std::time_t t) {
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

// A zone "file" the C library would read but that is no regular file (a
// terminal, a FIFO) could block the read; the library would find no zone in
// it and use UTC, so UTC is what it gives here, unread.
bool zone_file_unreadable(const char* tz) {
    if (tz == nullptr) return false;
    if (*tz == ':') ++tz;
    if (*tz != '/') return false;
    struct stat status {};
    return stat(tz, &status) != 0 || !S_ISREG(status.st_mode);
}

// Record the offsets of the current zone (the user's) from a day before
// `now` to ZONE_SPAN after it; each change is found to the second.
void record_offsets(std::time_t now) {
    user_zone.first = now - 86400;
    user_zone.last = now + ZONE_SPAN;
    user_zone.first_offset = offset_at(user_zone.first);
    user_zone.count = 0;
    long last = user_zone.first_offset;
    for (std::time_t t = user_zone.first + ZONE_STEP; t <= user_zone.last && user_zone.count < ZONE_SHIFTS;
         t += ZONE_STEP) {
        const long offset = offset_at(t);
        if (offset == last) continue;
        std::time_t low = t - ZONE_STEP, high = t;  // the old offset at low, the new one at high
        while (high - low > 1) {
            const std::time_t middle = low + (high - low) / 2;
            (offset_at(middle) == last ? low : high) = middle;
        }
        user_zone.shifts[user_zone.count++] = ZoneShift{high, offset};
        last = offset;
    }
    if (user_zone.count == ZONE_SHIFTS) user_zone.last = user_zone.shifts[ZONE_SHIFTS - 1].from;
    user_zone.recorded = true;
}

// Into the user's zone, record its offsets around `now`, back to GMT.
void record_user_zone(std::time_t now) {
    if (user_zone.had_tz)
        setenv("TZ", user_zone.tz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    record_offsets(now);
    setenv("TZ", "GMT0", 1);
    tzset();
}

long user_offset(std::time_t t) {
    long offset = user_zone.first_offset;
    for (int i = 0; i < user_zone.count && user_zone.shifts[i].from <= t; ++i) offset = user_zone.shifts[i].offset;
    return offset;
}

}  // namespace

std::time_t (*engine_clock)() = real_clock;

void enter_gmt_zone() {
    if (!user_zone.captured) {
        // The user's zone is read here, once; an unreadable zone file is
        // UTC, as the C library would take it, without reading it.
        const char* tz = std::getenv("TZ");
        user_zone.captured = true;
        user_zone.had_tz = tz != nullptr;
        user_zone.tz = zone_file_unreadable(tz) ? "UTC0" : tz ? tz : "";
    }
    setenv("TZ", "GMT0", 1);
    tzset();
}

void remember_user_zone() {
    if (!user_zone.captured) enter_gmt_zone();
    // Around the real time: the engine clock is read only where the program
    // reads the time.
    if (!user_zone.recorded) record_user_zone(std::time(nullptr));
}

void get_today(DateRec& today) {
    const std::time_t now = engine_clock();
    if (user_zone.captured) {
        // Past the offsets recorded (a clock set far off, a program running
        // for more than a year) the zone is read again around the new time.
        if (!user_zone.recorded || now < user_zone.first || now > user_zone.last) record_user_zone(now);
        const std::time_t local = now + user_offset(now);
        const CivilDate date = civil_from_days(static_cast<Days>(floor_div(local, SECONDS_PER_DAY)));
        today = DateRec{date.year, date.day, date.month};
        return;
    }
    std::tm local{};
    localtime_r(&now, &local);
    today.year = static_cast<std::int16_t>(local.tm_year + 1900);
    today.day = static_cast<std::int8_t>(local.tm_mday);
    today.month = static_cast<std::int8_t>(local.tm_mon + 1);
}

// ---------------------------------------------------------------- name tables

const char day_names[7][10] = {
    " Sunday  ", " Monday  ", " Tuesday ", "Wednesday", "Thursday ", " Friday  ", "Saturday ",
};

const char month_names[12][10] = {
    "  January", " February", "    March", "    April", "      May", "     June",
    "     July", "   August", "September", "  October", " November", " December",
};

// ================================================================ holiday tables

namespace {

// The instant of a day's midnight, or NO_HOLIDAY_TIME for a day whose
// midnight no CalTime holds (no lookup can ask about it).
CalTime midnight_of(Days day) {
    const std::int64_t t = std::int64_t{day} * SECONDS_PER_DAY;
    return t < 0 || t > INT32_MAX ? NO_HOLIDAY_TIME : static_cast<CalTime>(t);
}

}  // namespace

void fill_holiday_table(const CalendarRules& cal, std::int16_t year, HolidayTable& table) {
    const int per_year = table_slots_per_year(cal.rules);
    if (year > LAST_FIRST_YEAR) year = LAST_FIRST_YEAR;
    std::vector<RuleHoliday> given;
    for (int k = 0; k < TABLE_YEARS; ++k) {
        given.clear();
        rule_year_holidays(cal, year + k, given);  // in rule order, a rule with no day that year left out
        std::size_t next = 0;
        int slot = k * per_year;
        for (std::size_t j = 0; j < cal.rules.size(); ++j) {
            const HolidayRule& rule = cal.rules[j];
            const std::size_t length = std::min<std::size_t>(rule.name.size(), HOLIDAY_NAME_SIZE - 1);
            for (int i = 0; i < rule.days; ++i, ++slot) {  // a slot for each day of its run
                std::memcpy(table.names[slot], rule.name.data(), length);
                table.names[slot][length] = '\0';
                const bool has_day = next < given.size() && given[next].rule == static_cast<int>(j);
                table.times[slot] = has_day ? midnight_of(given[next++].day) : NO_HOLIDAY_TIME;
            }
        }
    }
    table.first_year = year;
    table.last_year = static_cast<std::int16_t>(year + TABLE_YEARS - 1);
}

std::int16_t build_holiday_table(CalendarId id, std::int16_t year, HolidayTable& table) {
    fill_holiday_table(builtin_calendar(id), year, table);
    table.calendar = id;
    return 1;
}

namespace {

// The first year whose rules the lookup applies: nothing before 1970 is a
// holiday.
constexpr int FIRST_RULE_YEAR = 1970;

// A built-in calendar as the lookup asks it: its rules, and which of them
// give days that can fall in the year before or after their own.
struct LookupRules {
    const CalendarRules* cal = nullptr;
    std::vector<std::uint8_t> reach_before, reach_after;  // by rule
};

const LookupRules& lookup_rules(CalendarId id) {
    static const auto all = [] {
        std::array<LookupRules, CALENDAR_COUNT> made;
        for (int i = 0; i < CALENDAR_COUNT; ++i) {
            LookupRules& r = made[static_cast<std::size_t>(i)];
            r.cal = &builtin_calendar(static_cast<CalendarId>(i));
            for (const HolidayRule& rule : r.cal->rules) {
                r.reach_before.push_back(rule_may_reach_year_before(rule));
                r.reach_after.push_back(rule_may_reach_year_after(rule));
            }
        }
        return made;
    }();
    return all[static_cast<std::size_t>(id)];
}

// Whether `day` is the observed day of a holiday that rule year `rule_year`
// gives by a rule that `select` chooses (every rule when null): the
// holidays of the years around a table that it does not hold.
bool observed_from(const CalendarRules& cal, int rule_year, Days day, const std::vector<std::uint8_t>* select) {
    if (rule_year < FIRST_RULE_YEAR) return false;
    if (select != nullptr && std::find(select->begin(), select->end(), 1) == select->end()) return false;
    static std::vector<RuleHoliday> given;  // scratch, kept to spare the allocation
    given.clear();
    rule_year_holidays(cal, rule_year, given, select);
    for (const RuleHoliday& h : given)
        if (h.day == day) return true;
    return false;
}

}  // namespace

std::int16_t build_federal_holidays(std::int16_t year, HolidayTable& table) {
    return build_holiday_table(CalendarId::FEDERAL, year, table);
}

std::int16_t build_california_holidays(std::int16_t year, HolidayTable& table) {
    return build_holiday_table(CalendarId::CALIFORNIA, year, table);
}

HolidayTable fed_holidays;
HolidayTable ca_holidays = {{}, {}, 0, 0, CalendarId::CALIFORNIA};
HolidayTable* active_holidays = &fed_holidays;
std::int16_t holidays_in_force;

std::int16_t is_holiday(CalTime t, HolidayTable& table) {
    if (holidays_in_force == 0) return 0;
    // Tested before the cut: the last second of 1969 would otherwise cut back
    // to instant 0, New Years 1970.
    const bool before_1970 = t < 0;
    t -= t % SECONDS_PER_DAY;                                                 // the remainder takes the sign of t
    int year = before_1970 ? FIRST_RULE_YEAR : caltime_parts(t).year + 1900;  // before 1970 counts as 1970
    if (year < table.first_year || year > table.last_year)
        build_holiday_table(table.calendar, static_cast<std::int16_t>(year), table);
    if (before_1970) return 0;  // nothing before 1970 is a holiday
    const LookupRules& rules = lookup_rules(table.calendar);
    const CalendarRules& cal = *rules.cal;
    // The entries fill the first four years' slots; New Years 1970 is one
    // of them at instant 0, so the scan goes by the count, not by the end mark.
    const int entries = TABLE_YEARS * table_slots_per_year(cal.rules);
    for (int slot = 0; slot < entries; ++slot)
        if (table.times[slot] == t) return 1;
    // A day of `year` may be observed for the rule years before and after
    // it; those the table does not hold are asked of the rules directly (the
    // year before the table's first, the year after its last, and 2038, a
    // year no table covers), so the answer never depends on the years the
    // table covered before.
    const Days day = t / SECONDS_PER_DAY;
    if (year - 1 < table.first_year && observed_from(cal, year - 1, day, &rules.reach_after)) return 1;
    if (year > table.last_year && observed_from(cal, year, day, nullptr)) return 1;
    if (year + 1 > table.last_year && observed_from(cal, year + 1, day, &rules.reach_before)) return 1;
    return 0;
}

void engine_reset() {
    std::memset(&the_parts, 0, sizeof the_parts);
    std::memset(&fed_holidays, 0, sizeof fed_holidays);
    std::memset(&ca_holidays, 0, sizeof ca_holidays);
    ca_holidays.calendar = CalendarId::CALIFORNIA;
    active_holidays = &fed_holidays;
    holidays_in_force = 0;
    engine_clock = real_clock;
    user_zone = UserZone{};
}

static_assert(std::size(FEDERAL_RULES) == FEDERAL_HOLIDAYS_PER_YEAR);
static_assert(std::size(CALIFORNIA_RULES) == CALIFORNIA_HOLIDAYS_PER_YEAR);

// Every built-in calendar can be held by a table (a HolidayTable names its
// calendar by CalendarId): a calendar that does not fit does not compile.
static_assert(std::all_of(std::begin(CALENDARS), std::end(CALENDARS), calendar_fits_the_tables));

}  // namespace daycount::engine

// calendar_file.cpp - fuzz target: the calendar file loader on any bytes,
// and the writer on what it loads.
//
// The input is the file's text.  A refused file must give one message
// "f.toml:LINE: ..." with a line inside the text; a loaded one must hold only
// rule rows in their ranges, and its holidays must be observed inside the
// calendar's years, in order, in its first, last and a middle year.  A
// loaded calendar written out, with the input's bytes as its comment, loads
// back with every field the same.
//
// The loader runs on a thread with a stack of 256 KiB, the least daycalc
// is to work with: a file that drives the TOML reader into recursion as
// deep as its size (dotted keys, arrays, inline tables) overflows it at the
// sizes a fuzzer's inputs reach, not only at a megabyte of them.
#include "calendar_file.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_data.h"

using namespace daycount::engine;
using namespace daycount::calendars;

namespace {

void check_refused(std::string_view text, const std::string& error) {
    constexpr std::string_view prefix = "f.toml:";
    FUZZ_CHECK(error.compare(0, prefix.size(), prefix) == 0, "message without the file: %s", error.c_str());
    const long line = std::strtol(error.c_str() + prefix.size(), nullptr, 10);
    const long lines = 1 + static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    FUZZ_CHECK(line >= 1 && line <= lines, "line %ld of a text of %ld lines: %s", line, lines, error.c_str());
}

void check_rule(const CalendarRules& cal, const HolidayRule& rule) {
    FUZZ_CHECK(!rule.name.empty() && rule.name.size() <= CALENDAR_NAME_MAX, "holiday name of %zu bytes",
               rule.name.size());
    FUZZ_CHECK(rule.offset >= -RULE_MAX_OFFSET && rule.offset <= RULE_MAX_OFFSET, "offset %d", rule.offset);
    FUZZ_CHECK(rule.from >= RULE_FIRST_YEAR && rule.to <= RULE_LAST_YEAR && rule.from <= rule.to, "years %d to %d",
               rule.from, rule.to);
    FUZZ_CHECK(rule.days >= 1 && rule.days <= RULE_MAX_DAYS, "a run of %d days", rule.days);
    FUZZ_CHECK(rule.days == 1 || (rule.observe == Observe::NONE &&
                                  (rule.kind == RuleKind::FIXED_DATE || rule.kind == RuleKind::ONE_DAY)),
               "a run of %d days of kind %d observed %d", rule.days, static_cast<int>(rule.kind),
               static_cast<int>(rule.observe));
    FUZZ_CHECK(!rule.extra || (rule.kind == RuleKind::ONE_DAY && rule.days == 1 && rule.offset == 0 &&
                               rule.observe == Observe::NONE),
               "an extra day off of kind %d, %d days, offset %d, observed %d", static_cast<int>(rule.kind), rule.days,
               rule.offset, static_cast<int>(rule.observe));
    for (const Observe way : rule.by_weekday)
        FUZZ_CHECK(
            way == Observe::NONE || way == Observe::NEXT || way == Observe::PREVIOUS || way == Observe::NEXT_FREE,
            "a weekend day observed %d", static_cast<int>(way));
    switch (rule.kind) {
        case RuleKind::FIXED_DATE:
            FUZZ_CHECK(
                rule.month >= 1 && rule.month <= 12 && rule.day >= 1 && rule.day <= days_in_month(2000, rule.month),
                "fixed date %d-%d", rule.month, rule.day);
            break;
        case RuleKind::NTH_WEEKDAY:
            FUZZ_CHECK(rule.month >= 1 && rule.month <= 12 && rule.weekday >= 0 && rule.weekday <= 6 &&
                           ((rule.nth >= 1 && rule.nth <= 5) || rule.nth == -1),
                       "nth weekday %d %d %d", rule.month, rule.weekday, rule.nth);
            break;
        case RuleKind::EASTER: break;
        case RuleKind::ONE_DAY:
            FUZZ_CHECK(civil_date_valid(rule.year, rule.month, rule.day) && rule.year >= cal.first_year &&
                           rule.year <= cal.last_year && rule.from == rule.year && rule.to == rule.year,
                       "one day %d-%d-%d", rule.year, rule.month, rule.day);
            break;
    }
}

void check_loaded(const CalendarRules& cal) {
    FUZZ_CHECK(cal.first_year >= RULE_FIRST_YEAR && cal.last_year <= RULE_LAST_YEAR && cal.first_year <= cal.last_year,
               "calendar years %d to %d", cal.first_year, cal.last_year);
    FUZZ_CHECK((cal.weekend & ALL_WEEKDAYS) != ALL_WEEKDAYS && cal.weekend <= ALL_WEEKDAYS, "weekend %d", cal.weekend);
    FUZZ_CHECK(!cal.name.empty() && cal.name.size() <= CALENDAR_NAME_MAX, "name of %zu bytes", cal.name.size());
    for (const HolidayRule& rule : cal.rules) check_rule(cal, rule);
    // Working hours: a zone's name of the database's shape, normalized
    // openings of a day, short days' rules as holidays' (but for `extra`).
    FUZZ_CHECK(cal.hours.zone.empty() || zone_name_shape(cal.hours.zone), "zone '%s'", cal.hours.zone.c_str());
    const auto check_openings = [](const DayOpenings& openings) {
        DayOpenings again = openings;
        normalize_openings(again);
        FUZZ_CHECK(again == openings, "openings not normalized");
        for (const Opening& o : openings)
            FUZZ_CHECK(o.begin >= 0 && o.begin < DAY_SECONDS && o.end > o.begin && o.end <= o.begin + DAY_SECONDS,
                       "opening %d-%d", o.begin, o.end);
    };
    if (cal.hours.working) check_openings(*cal.hours.working);
    for (int w = 0; w < 7; ++w) {
        const auto& day = cal.hours.days[static_cast<std::size_t>(w)];
        if (!day) continue;
        check_openings(*day);
        FUZZ_CHECK(day->empty() || !(cal.weekend >> w & 1), "openings on weekend day %d", w);
    }
    FUZZ_CHECK(cal.hours.short_days.empty() || has_opening_hours(cal.hours), "short days without opening hours");
    for (const ShortDayRule& s : cal.hours.short_days) {
        HolidayRule named = s.rule;
        named.name = s.name;
        check_rule(cal, named);
        FUZZ_CHECK(!s.rule.extra, "an extra day off with hours");
        check_openings(s.openings);
    }
    for (std::size_t i = 0; i < cal.removals.size(); ++i) {
        const Days day = cal.removals[i].day;
        FUZZ_CHECK(day >= calendar_first_day(cal) && day <= calendar_last_day(cal), "a removal on day %d", day);
        if (i > 0) FUZZ_CHECK(cal.removals[i - 1].day <= day, "removals out of order");
    }

    const Days first = calendar_first_day(cal), last = calendar_last_day(cal);
    std::vector<ObservedHoliday> list;
    for (const int year : {cal.first_year, (cal.first_year + cal.last_year) / 2, cal.last_year}) {
        list.clear();
        observed_holidays(cal, year, list);
        for (std::size_t i = 0; i < list.size(); ++i) {
            FUZZ_CHECK(list[i].day >= first && list[i].day <= last && civil_from_days(list[i].day).year == year,
                       "holiday of %d on day %d", year, list[i].day);
            FUZZ_CHECK(list[i].rule >= 0 && static_cast<std::size_t>(list[i].rule) < cal.rules.size(), "rule %d",
                       list[i].rule);
            FUZZ_CHECK(list[i].name == cal.rules[list[i].rule].name, "name of rule %d", list[i].rule);
            if (i > 0) FUZZ_CHECK(list[i - 1].day <= list[i].day, "holidays of %d out of order", year);
        }
    }
}

void check_written(const CalendarRules& cal, std::string_view comment) {
    std::string text;
    write_calendar_file(cal, comment, text);
    CalendarRules back;
    std::string error;
    FUZZ_CHECK(parse_calendar_file(text, "w.toml", back, error), "the written calendar does not load: %s",
               error.c_str());
    FUZZ_CHECK(same_calendar(back, cal), "the written calendar loads back otherwise");
}

constexpr std::size_t LOADER_STACK = 256 * 1024;

void* load(void* input) {
    const std::string_view text = *static_cast<const std::string_view*>(input);
    CalendarRules cal;
    std::string error;
    if (parse_calendar_file(text, "f.toml", cal, error)) {
        check_loaded(cal);
        check_written(cal, text);
    } else {
        check_refused(text, error);
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pthread_attr_t small_stack;
    pthread_attr_init(&small_stack);
    FUZZ_CHECK(pthread_attr_setstacksize(&small_stack, LOADER_STACK) == 0, "no stack of %zu bytes", LOADER_STACK);
    pthread_t loader;
    FUZZ_CHECK(pthread_create(&loader, &small_stack, load, &text) == 0, "no thread for the loader");
    pthread_join(loader, nullptr);
    pthread_attr_destroy(&small_stack);
    return 0;
}

// table_bound.cpp - compiled, never run: a built-in calendar that the
// calculators' four-year tables cannot hold must not compile.  Built by
// ctest four times: as it is (it compiles), and with TOO_MANY_RULES,
// TOO_LONG_A_NAME or TOO_LONG_A_RUN (it must not).
#include <array>

#include "holidays.h"

using namespace daycount::engine;

#if defined(TOO_MANY_RULES)
constexpr std::size_t RULE_COUNT = HOLIDAY_SLOTS / TABLE_YEARS + 1;
#else
constexpr std::size_t RULE_COUNT = HOLIDAY_SLOTS / TABLE_YEARS;  // the most that fit
#endif

constexpr auto RULES = [] {
    std::array<HolidayRule, RULE_COUNT> rules{};
#if defined(TOO_LONG_A_NAME)
    rules[0].name = "A holiday of a long name!";  // 25 bytes: no room for the NUL
#else
    rules[0].name = "A holiday of a long name";                  // 24 bytes: the longest that fits
#endif
#if defined(TOO_LONG_A_RUN)
    rules[1].days = 2;  // a slot for each of its days: one too many
#endif
    return rules;
}();

static_assert(calendar_fits_the_tables(BuiltinCalendar{CalendarId::NONE, "test", "a calendar of the tables' size",
                                                       SATURDAY_SUNDAY, RULES}));

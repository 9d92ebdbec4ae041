// year_count.h - the day count a year at a time: the queries answered
// before (or without) the holiday index, and the observed holidays of each
// year that the index is built from.
//
// A query lays out the holidays of the years at its two ends as bit masks
// of working days, and takes the working days of the whole years between
// from a per-year count kept as it is computed.  The holidays of the rules
// of a fixed date or an nth weekday repeat in years of the same kind
// (periodic_memo): one count of 100,000 working days (about 380 years) costs
// some 20 us in a built-in calendar and some 60 us with Easter rules.
//
// State: everything lives in the YearCounts of one WorkdayIndex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calendar_rules.h"
#include "week.h"

namespace daycount::workdays {

using namespace engine;

namespace detail {

// The periodic rules' holidays of one kind of year, days counted from its
// January 1.
struct YearMemo {
    bool known = false;
    std::vector<RuleHoliday> days;  // by day, then by rule
    int count = 0;                  // the year's working days with the periodic rules alone
};

// The holidays of one kind of rules given for one rule year, by the
// calendar year they are observed in.
struct KeptRuleYear {
    int year = 0;
    bool known = false;
    std::vector<RuleHoliday> days;  // those of calendar year `year` - 1 + k in [part[k], part[k + 1]),
                                    // each part in the order the evaluator gives them
    std::uint32_t part[5] = {};
};

// What the year-at-a-time queries keep of one calendar.
struct YearCounts {
    const CalendarRules* cal = nullptr;
    Days first_day = 0, last_day = 0;  // the calendar's
    WeekShape week;
    // The rules of each kind: [0] the periodic rules, [1] the others.
    std::vector<std::uint8_t> select[2];
    bool any_other = false;  // a rule of Easter or of one day
    // Whether some rule of a kind gives days in the year before its own
    // ([kind][0]), in the year after ([kind][1]), in the year after that ([kind][2]).
    bool reaches[2][3] = {};
    // Whether the periodic rules' holidays repeat by kind of year: not with
    // removals, nor when rules take substitute days from one another unless
    // all are periodic; and the rule years before and after a year whose
    // days decide its holidays (and so its kind).
    bool periodic_repeats = true;
    int memo_back = 1, memo_ahead = 1;
    int memo_kinds = 7 << 3;
    // The years in which a periodic rule comes into force or goes out of
    // it (its `from`, the year after its `to`), ascending: between two, the
    // same periodic rules are in force.
    std::vector<int> periodic_bounds;
    std::vector<std::int16_t> year_count;  // working days of each year; -1 until computed
    std::vector<RuleHoliday> scratch;
    std::vector<RuleHoliday> memo_scratch;
    std::vector<RuleHoliday> sort_scratch;
    std::vector<RuleHoliday> kept_scratch;
    // Memos of the periodic rules' holidays (periodic_memo): for each
    // stretch of years between two periodic_bounds, one per kind of year
    // (memo_kinds: the weekday of January 1, and which of the years from
    // memo_back before to memo_ahead after are leap years).
    std::vector<std::vector<YearMemo>> memos;  // by stretch, made when first asked for
    // The rule years given last, for each kind ([kind][year % 8]), and the
    // evaluator's days of the rule years (calendars with substitute days):
    // counts over years one after another give each rule year once.
    KeptRuleYear kept[2][8];
    RuleYearMemo given;
    std::int64_t years_laid_out = 0;  // year layouts done for queries since the start
};

void year_counts_init(YearCounts& y, const CalendarRules& cal);

// The holidays observed on the days of `year` inside the calendar, by day
// and then by rule.
void year_holidays(YearCounts& y, int year, std::vector<RuleHoliday>& out);

// The memo whose days are all the holidays of `year` (a calendar whose
// rules are all periodic), or -1; and those days, filled when new.  Years
// of one memo have the same holidays at the same days from January 1.
int whole_year_memo(YearCounts& y, int year);
const YearMemo& year_memo(YearCounts& y, int memo, int year);

// The joined names of the holidays of one day (in rule order, each name
// once, HOLIDAY_NAME_SEPARATOR between; in a joint calendar with the parts
// that observe each: holiday_day_names).
std::string joined_names(const CalendarRules& cal, const RuleHoliday* first, const RuleHoliday* end);

// The k-th (k >= 1) working day on or after day a (inside the calendar);
// RESULT_OUTSIDE past the calendar's last day.
struct LazyDay {
    bool found;
    Days day;
};
LazyDay lazy_nth_forward(YearCounts& y, Days a, std::int64_t k);
// The k-th (k >= 1) working day on or before day b (inside the calendar).
LazyDay lazy_nth_backward(YearCounts& y, Days b, std::int64_t k);
// Working days from a to b, both inside the calendar (0 when a > b).
std::int64_t lazy_working_between(YearCounts& y, Days a, Days b);
bool lazy_is_working(YearCounts& y, Days day);
// The names of the holidays observed on `day`, "" for none.
std::string lazy_holiday_names(YearCounts& y, Days day);

}  // namespace detail

}  // namespace daycount::workdays

// year_count.cpp - the day count a year at a time.
#include "year_count.h"

#include <algorithm>

#include "bits.h"
#include "holiday_index.h"

namespace daycount::workdays {

namespace detail {

namespace {

// The days of one year (clipped to the calendar), working days as bits.
struct YearMask {
    Days first = 0;         // its first day inside the calendar
    Days last = -1;         // its last day inside the calendar
    std::uint64_t bits[6];  // bit i of word j: day first + 64 * j + i; 6 * 64 >= 366
};

// Kinds of year: the weekday of January 1, and whether the year before, the
// year and the year after are leap years.
constexpr int MEMO_KINDS = 7 * 8;

// Appends the holidays that the rules of one kind (periodic: of a fixed date
// or an nth weekday; or the others) observe on the days of `year` inside
// the calendar, by the rule evaluator: the rules of the years before and
// after only where they can reach.
void rule_holidays(YearCounts& y, int year, bool periodic, std::vector<RuleHoliday>& out) {
    const Days first = std::max(year_first_day(year), y.first_day);
    const Days last = std::min(year_first_day(year + 1) - 1, y.last_day);
    const int kind = periodic ? 0 : 1;
    const std::size_t begin = out.size();
    rule_year_holidays(*y.cal, year - 1, out, &y.select[1][kind]);
    rule_year_holidays(*y.cal, year, out, &y.select[0][kind]);
    rule_year_holidays(*y.cal, year + 1, out, &y.select[2][kind]);
    out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
                             [&](const RuleHoliday& h) { return h.day < first || h.day > last; }),
              out.end());
}

// Which memo of the periodic rules' holidays serves `year`, or -1 when
// none can: the rules of a fixed date or an nth weekday give the same days,
// counted from January 1, in every year with the same weekday of January 1
// and the same leap years before, at and after it, as long as each rule is
// in force in all three years or in none, and all three lie in the calendar.
int periodic_memo(YearCounts& y, int year) {
    const CalendarRules& cal = *y.cal;
    if (!y.periodic_repeats || year - 1 < cal.first_year || year + 1 > cal.last_year || cal.rules.size() > 64)
        return -1;
    std::uint64_t in_force = 0;
    for (std::size_t r = 0; r < cal.rules.size(); ++r) {
        if (!y.select[0][0][r]) continue;
        const HolidayRule& rule = cal.rules[r];
        if (rule.from <= year - 1 && rule.to >= year + 1)
            in_force |= 1ULL << r;
        else if (!(rule.to < year - 1 || rule.from > year + 1))
            return -1;  // comes into force or goes out of it around this year
    }
    std::size_t set = 0;
    while (set < y.memo_rules.size() && y.memo_rules[set] != in_force) ++set;
    if (set == y.memo_rules.size()) {
        y.memo_rules.push_back(in_force);
        y.memos.emplace_back(MEMO_KINDS);
    }
    const int kind = weekday_of_day(year_first_day(year)) * 8 + gregorian_leap(year - 1) * 4 +
                     gregorian_leap(year) * 2 + gregorian_leap(year + 1);
    return static_cast<int>(set) * MEMO_KINDS + kind;
}

// Sorts holidays by day, then by rule, entries of the same day and rule
// kept in their order: a handful of entries nearly in order by insertion;
// a year of a calendar whose rules give thousands of days (runs of `days`,
// many rules) by a stable sort, as insertion would take time quadratic in
// them (minutes for a calendar text of 100 KB).
void sort_holidays(std::vector<RuleHoliday>& out) {
    const auto before = [](const RuleHoliday& a, const RuleHoliday& b) {
        return a.day < b.day || (a.day == b.day && a.rule < b.rule);
    };
    if (out.size() > 64) {
        std::stable_sort(out.begin(), out.end(), before);
        return;
    }
    for (std::size_t i = 1; i < out.size(); ++i) {
        const RuleHoliday h = out[i];
        std::size_t j = i;
        for (; j > 0 && (out[j - 1].day > h.day || (out[j - 1].day == h.day && out[j - 1].rule > h.rule)); --j)
            out[j] = out[j - 1];
        out[j] = h;
    }
}

// The memo `memo` (from periodic_memo for `year`), filled if it is new.
YearMemo& memo_for(YearCounts& y, int memo, int year) {
    YearMemo& m = y.memos[static_cast<std::size_t>(memo / MEMO_KINDS)][static_cast<std::size_t>(memo % MEMO_KINDS)];
    if (m.known) return m;
    const Days jan1 = year_first_day(year);
    std::vector<RuleHoliday>& list = y.memo_scratch;
    list.clear();
    rule_holidays(y, year, true, list);
    sort_holidays(list);
    m.count = weekdays_between(y.week, jan1, year_first_day(year + 1) - 1);
    Days previous = jan1 - 1;
    for (const RuleHoliday& h : list) {
        if (h.day != previous && !is_weekend(y.week, h.day)) --m.count;
        previous = h.day;
        m.days.push_back({h.day - jan1, h.rule, h.own - jan1});
    }
    m.known = true;
    return m;
}

// The working days of `year` (inside the calendar), counted once.
int year_working_days(YearCounts& y, int year) {
    std::int16_t& known = y.year_count[static_cast<std::size_t>(year - y.cal->first_year)];
    if (known >= 0) return known;
    ++y.years_laid_out;
    const int memo = periodic_memo(y, year);
    if (memo >= 0) {
        // The periodic rules' count, less the other rules' holidays on
        // working weekdays that no other holiday has taken.
        const YearMemo& m = memo_for(y, memo, year);
        int count = m.count;
        if (y.any_other) {
            const Days jan1 = year_first_day(year);
            y.scratch.clear();
            rule_holidays(y, year, false, y.scratch);
            for (std::size_t i = 0; i < y.scratch.size(); ++i) {
                const Days day = y.scratch[i].day;
                if (is_weekend(y.week, day)) continue;
                bool taken = false;
                for (const RuleHoliday& p : m.days) taken |= p.day == day - jan1;
                for (std::size_t j = 0; j < i; ++j) taken |= y.scratch[j].day == day;
                count -= !taken;
            }
        }
        return known = static_cast<std::int16_t>(count);
    }
    const Days first = std::max(year_first_day(year), y.first_day);
    const Days last = std::min(year_first_day(year + 1) - 1, y.last_day);
    year_holidays(y, year, y.scratch);
    int count = weekdays_between(y.week, first, last);
    Days previous = first - 1;
    for (const RuleHoliday& h : y.scratch) {
        if (h.day != previous && !is_weekend(y.week, h.day)) --count;
        previous = h.day;
    }
    return known = static_cast<std::int16_t>(count);
}

// The working days of `year` as bits.
void year_mask(YearCounts& y, int year, YearMask& m) {
    m.first = std::max(year_first_day(year), y.first_day);
    m.last = std::min(year_first_day(year + 1) - 1, y.last_day);
    const int w0 = weekday_of_day(m.first);
    for (int j = 0; j < 6; ++j) m.bits[j] = y.week.pattern[(w0 + 64 * j) % 7];
    const int days = m.last - m.first + 1;
    for (int j = 0; j < 6; ++j) {
        const int in_word = std::clamp(days - 64 * j, 0, 64);
        m.bits[j] &= low_bits(in_word);
    }
    year_holidays(y, year, y.scratch);
    ++y.years_laid_out;
    for (const RuleHoliday& h : y.scratch) {
        const int off = h.day - m.first;
        m.bits[off >> 6] &= ~(1ULL << (off & 63));
    }
}

// Working days of the mask's days from a to b (both inside it; none when a > b).
std::int64_t mask_count(const YearMask& m, Days a, Days b) {
    if (a > b) return 0;
    const int lo = a - m.first, hi = b - m.first + 1;  // [lo, hi)
    std::int64_t count = 0;
    for (int j = lo >> 6; j <= (hi - 1) >> 6; ++j) {
        std::uint64_t bits = m.bits[j];
        if (j == lo >> 6) bits &= ~low_bits(lo & 63);
        if (j == (hi - 1) >> 6) bits &= low_bits(hi - 64 * j);
        count += bit_count(bits);
    }
    return count;
}

// The k-th (k >= 1) working day of the mask on or after day a; the caller
// knows there are that many.
Days mask_nth_forward(const YearMask& m, Days a, std::int64_t k) {
    const int lo = a - m.first;
    for (int j = lo >> 6;; ++j) {
        std::uint64_t bits = m.bits[j];
        if (j == lo >> 6) bits &= ~low_bits(lo & 63);
        const int here = bit_count(bits);
        if (here >= k) return m.first + 64 * j + select_in_word(bits, static_cast<unsigned>(k - 1));
        k -= here;
    }
}

// The k-th (k >= 1) working day of the mask on or before day b; the caller
// knows there are that many.
Days mask_nth_backward(const YearMask& m, Days b, std::int64_t k) {
    const int hi = b - m.first + 1;
    for (int j = (hi - 1) >> 6;; --j) {
        std::uint64_t bits = m.bits[j];
        if (j == (hi - 1) >> 6) bits &= low_bits(hi - 64 * j);
        const int here = bit_count(bits);
        if (here >= k) return m.first + 64 * j + select_in_word(bits, static_cast<unsigned>(here - k));
        k -= here;
    }
}

}  // namespace

void year_counts_init(YearCounts& y, const CalendarRules& cal) {
    y.cal = &cal;
    y.first_day = calendar_first_day(cal);
    y.last_day = calendar_last_day(cal);
    y.week = week_shape(cal.weekend);
    const std::size_t n = cal.rules.size();
    for (auto& by_kind : y.select)
        for (auto& s : by_kind) s.assign(n, 0);
    // Rules that take days from one another are evaluated together: as one
    // kind, without memos.
    y.periodic_repeats = !calendar_couples_rules(cal) && cal.removals.empty();
    for (std::size_t r = 0; r < n; ++r) {
        const HolidayRule& rule = cal.rules[r];
        const int kind =
            !y.periodic_repeats || rule.kind == RuleKind::FIXED_DATE || rule.kind == RuleKind::NTH_WEEKDAY ? 0 : 1;
        if (kind == 1) y.any_other = true;
        y.select[0][kind][r] = 1;
        y.select[1][kind][r] = rule_may_reach_year_after(rule);   // given for the year before
        y.select[2][kind][r] = rule_may_reach_year_before(rule);  // given for the year after
    }
    y.year_count.assign(static_cast<std::size_t>(cal.last_year - cal.first_year + 1), -1);
}

void year_holidays(YearCounts& y, int year, std::vector<RuleHoliday>& out) {
    out.clear();
    const int memo = periodic_memo(y, year);
    if (memo < 0) {
        rule_holidays(y, year, true, out);
    } else {
        const Days jan1 = year_first_day(year);
        for (const RuleHoliday& h : memo_for(y, memo, year).days) out.push_back({h.day + jan1, h.rule, h.own + jan1});
    }
    if (y.any_other) rule_holidays(y, year, false, out);
    sort_holidays(out);
}

std::string joined_names(const CalendarRules& cal, const RuleHoliday* first, const RuleHoliday* end) {
    return holiday_day_names(cal, first, end);
}

LazyDay lazy_nth_forward(YearCounts& y, Days a, std::int64_t k) {
    int year = civil_from_days(a).year;
    YearMask m;
    year_mask(y, year, m);
    const std::int64_t here = mask_count(m, a, m.last);
    if (here >= k) return {true, mask_nth_forward(m, a, k)};
    k -= here;
    for (++year; year <= y.cal->last_year; ++year) {
        const int count = year_working_days(y, year);
        if (count >= k) {
            year_mask(y, year, m);
            return {true, mask_nth_forward(m, m.first, k)};
        }
        k -= count;
    }
    return {false, 0};
}

LazyDay lazy_nth_backward(YearCounts& y, Days b, std::int64_t k) {
    int year = civil_from_days(b).year;
    YearMask m;
    year_mask(y, year, m);
    const std::int64_t here = mask_count(m, m.first, b);
    if (here >= k) return {true, mask_nth_backward(m, b, k)};
    k -= here;
    for (--year; year >= y.cal->first_year; --year) {
        const int count = year_working_days(y, year);
        if (count >= k) {
            year_mask(y, year, m);
            return {true, mask_nth_backward(m, m.last, k)};
        }
        k -= count;
    }
    return {false, 0};
}

std::int64_t lazy_working_between(YearCounts& y, Days a, Days b) {
    if (a > b) return 0;
    const int first_year = civil_from_days(a).year;
    const int last_year = civil_from_days(b).year;
    YearMask m;
    year_mask(y, first_year, m);
    if (first_year == last_year) return mask_count(m, a, b);
    std::int64_t count = mask_count(m, a, m.last);
    for (int year = first_year + 1; year < last_year; ++year) count += year_working_days(y, year);
    year_mask(y, last_year, m);
    return count + mask_count(m, m.first, b);
}

bool lazy_is_working(YearCounts& y, Days day) {
    if (is_weekend(y.week, day)) return false;
    year_holidays(y, civil_from_days(day).year, y.scratch);
    for (const RuleHoliday& h : y.scratch)
        if (h.day == day) return false;
    return true;
}

std::string lazy_holiday_names(YearCounts& y, Days day) {
    year_holidays(y, civil_from_days(day).year, y.scratch);
    const auto same = std::equal_range(y.scratch.begin(), y.scratch.end(), RuleHoliday{day, 0, day},
                                       [](const RuleHoliday& a, const RuleHoliday& b) { return a.day < b.day; });
    if (same.first == same.second) return {};
    return joined_names(*y.cal, &*same.first, &*same.first + (same.second - same.first));
}

}  // namespace detail

}  // namespace daycount::workdays

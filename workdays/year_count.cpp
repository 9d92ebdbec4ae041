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

// A rule year's holidays of one kind (periodic: of a fixed date or an nth
// weekday; or the others), given by the evaluator once and kept while the
// years around it are asked for.
const KeptRuleYear& kept_rule_year(YearCounts& y, int kind, int year) {
    KeptRuleYear& k = y.kept[kind][static_cast<std::size_t>(year) % 8];
    if (k.known && k.year == year) return k;
    std::vector<RuleHoliday>& given = y.kept_scratch;
    given.clear();
    rule_year_holidays(*y.cal, year, given, &y.select[kind], &y.given);
    // By the calendar year each is observed in (year - 1 .. year + 2, as
    // far as a rule reaches), in their order within each.
    const Days starts[3] = {year_first_day(year), year_first_day(year + 1), year_first_day(year + 2)};
    const auto part_of = [&](Days day) { return static_cast<int>(std::upper_bound(starts, starts + 3, day) - starts); };
    std::uint32_t count[4] = {};
    for (const RuleHoliday& h : given) ++count[part_of(h.day)];
    k.part[0] = 0;
    for (int p = 0; p < 4; ++p) k.part[p + 1] = k.part[p] + count[p];
    k.days.resize(given.size());
    std::uint32_t at[4] = {k.part[0], k.part[1], k.part[2], k.part[3]};
    for (const RuleHoliday& h : given) k.days[at[part_of(h.day)]++] = h;
    k.year = year;
    k.known = true;
    return k;
}

// Appends the holidays that the rules of one kind observe on the days of
// `year` inside the calendar: those of the rule years from two before to
// one after it, in that order, each only when its rules can reach `year`.
void rule_holidays(YearCounts& y, int year, bool periodic, std::vector<RuleHoliday>& out) {
    const int kind = periodic ? 0 : 1;
    const bool* reaches = y.reaches[kind];
    const bool from[4] = {reaches[2], reaches[1], true, reaches[0]};  // rule years year - 2 .. year + 1
    for (int k = 0; k < 4; ++k) {
        const int rule_year = year - 2 + k;
        if (!from[k] || rule_year < y.cal->first_year || rule_year > y.cal->last_year) continue;
        const KeptRuleYear& kept = kept_rule_year(y, kind, rule_year);
        const int part = year - rule_year + 1;
        out.insert(out.end(), kept.days.begin() + kept.part[part], kept.days.begin() + kept.part[part + 1]);
    }
}

// Which memo of the periodic rules' holidays serves `year`, or -1 when
// none can: the rules of a fixed date or an nth weekday give the same days,
// counted from January 1, in every year with the same weekday of January 1
// and the same leap years around it, as long as each rule is in force in
// all the rule years that reach it or in none, and all lie in the calendar;
// and so do the substitute days they take from one another.
int periodic_memo(YearCounts& y, int year) {
    const CalendarRules& cal = *y.cal;
    const int first = year - y.memo_back, last = year + y.memo_ahead;
    if (!y.periodic_repeats || first < cal.first_year || last > cal.last_year) return -1;
    const auto stretch_of = [&](int from_year) {
        return std::upper_bound(y.periodic_bounds.begin(), y.periodic_bounds.end(), from_year) -
               y.periodic_bounds.begin();
    };
    const auto stretch = static_cast<std::size_t>(stretch_of(first));
    if (static_cast<std::size_t>(stretch_of(last)) != stretch) return -1;  // a rule comes into force or goes out of it
    if (stretch >= y.memos.size()) y.memos.resize(stretch + 1);
    if (y.memos[stretch].empty()) y.memos[stretch].resize(static_cast<std::size_t>(y.memo_kinds));
    int kind = weekday_of_day(year_first_day(year));
    for (int around = first; around <= last; ++around) kind = kind * 2 + gregorian_leap(around);
    return static_cast<int>(stretch) * y.memo_kinds + kind;
}

// Sorts holidays by day, then by rule, entries of the same day and rule
// kept in their order: a handful nearly in order by insertion; thousands
// (a calendar of many rules) by their day, as counting sorts do, then
// each day's by rule where they are not in order already: time linear in
// them, as a year of a calendar of 20,000 rules needs.
void sort_holidays(std::vector<RuleHoliday>& out, std::vector<RuleHoliday>& scratch) {
    const auto before = [](const RuleHoliday& a, const RuleHoliday& b) {
        return a.day < b.day || (a.day == b.day && a.rule < b.rule);
    };
    if (out.size() <= 32) {
        for (std::size_t i = 1; i < out.size(); ++i) {
            const RuleHoliday h = out[i];
            std::size_t j = i;
            for (; j > 0 && before(h, out[j - 1]); --j) out[j] = out[j - 1];
            out[j] = h;
        }
        return;
    }
    if (std::is_sorted(out.begin(), out.end(), before)) return;
    Days lo = out.front().day, hi = lo;
    for (const RuleHoliday& h : out) {
        lo = std::min(lo, h.day);
        hi = std::max(hi, h.day);
    }
    if (hi - lo >= 4096) {
        std::stable_sort(out.begin(), out.end(), before);
        return;
    }
    std::vector<std::uint32_t> start(static_cast<std::size_t>(hi - lo) + 2, 0);
    for (const RuleHoliday& h : out) ++start[static_cast<std::size_t>(h.day - lo) + 1];
    for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    scratch.resize(out.size());
    {
        std::vector<std::uint32_t> at(start.begin(), start.end() - 1);
        for (const RuleHoliday& h : out) scratch[at[static_cast<std::size_t>(h.day - lo)]++] = h;
    }
    for (std::size_t d = 0; d + 1 < start.size(); ++d) {
        const auto first = scratch.begin() + start[d], last = scratch.begin() + start[d + 1];
        if (last - first > 1 && !std::is_sorted(first, last, before)) std::stable_sort(first, last, before);
    }
    out.swap(scratch);
}

// The memo `memo` (from periodic_memo for `year`), filled if it is new.
YearMemo& memo_for(YearCounts& y, int memo, int year) {
    YearMemo& m = y.memos[static_cast<std::size_t>(memo / y.memo_kinds)][static_cast<std::size_t>(memo % y.memo_kinds)];
    if (m.known) return m;
    const Days jan1 = year_first_day(year);
    std::vector<RuleHoliday>& list = y.memo_scratch;
    list.clear();
    rule_holidays(y, year, true, list);
    sort_holidays(list, y.sort_scratch);
    m.count = weekdays_between(y.week, jan1, year_first_day(year + 1) - 1);
    Days previous = jan1 - 1;
    for (const RuleHoliday& h : list) {
        const int off = h.day - jan1;
        if (h.day != previous && !is_weekend(y.week, h.day)) --m.count;
        previous = h.day;
        m.days.push_back({off, h.rule, h.own - jan1});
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
            std::uint64_t off[6] = {};  // bit i of word j: day 64 * j + i of the year holds a holiday
            for (const RuleHoliday& p : m.days) off[p.day >> 6] |= 1ULL << (p.day & 63);
            y.scratch.clear();
            rule_holidays(y, year, false, y.scratch);
            for (const RuleHoliday& h : y.scratch) {
                const int i = h.day - jan1;
                const std::uint64_t bit = 1ULL << (i & 63);
                if (is_weekend(y.week, h.day) || (off[i >> 6] & bit)) continue;
                off[i >> 6] |= bit;
                --count;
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
    for (auto& s : y.select) s.assign(n, 0);
    // Rules that take days from one another are evaluated together: as one
    // kind.  So are all with removals, whose days do not repeat.
    const bool couples = calendar_couples_rules(cal);
    const bool kinds_apart = !couples && cal.removals.empty();
    bool all_periodic = true;
    for (std::size_t r = 0; r < n; ++r) {
        const HolidayRule& rule = cal.rules[r];
        const bool periodic = (rule.kind == RuleKind::FIXED_DATE || rule.kind == RuleKind::NTH_WEEKDAY) && !rule.extra;
        all_periodic &= periodic;
        const int kind = !kinds_apart || periodic ? 0 : 1;
        if (kind == 1) y.any_other = true;
        y.select[kind][r] = 1;
        y.reaches[kind][0] |= rule_may_reach_year_before(rule);
        y.reaches[kind][1] |= rule_may_reach_year_after(rule);
        y.reaches[kind][2] |= rule_may_reach_two_years_after(rule);
        if (kind == 0) {
            y.periodic_bounds.push_back(rule.from);
            y.periodic_bounds.push_back(rule.to + 1);
        }
    }
    std::sort(y.periodic_bounds.begin(), y.periodic_bounds.end());
    y.periodic_bounds.erase(std::unique(y.periodic_bounds.begin(), y.periodic_bounds.end()), y.periodic_bounds.end());
    // The rule years a year's periodic holidays come from: two before it
    // to one after, as the rules reach; with substitute days, each of those
    // looks at the days of the rule years from two before it to one after.
    const int before = y.reaches[0][2] ? 2 : y.reaches[0][1] ? 1 : 0;
    const int after = y.reaches[0][0] ? 1 : 0;
    y.memo_back = couples ? before + 2 : before;
    y.memo_ahead = couples ? after + 1 : after;
    y.memo_kinds = 7 << (y.memo_back + y.memo_ahead + 1);
    y.periodic_repeats = kinds_apart || (couples && all_periodic && cal.removals.empty());
    y.year_count.assign(static_cast<std::size_t>(cal.last_year - cal.first_year + 1), -1);
}

int whole_year_memo(YearCounts& y, int year) { return y.any_other ? -1 : periodic_memo(y, year); }

const YearMemo& year_memo(YearCounts& y, int memo, int year) { return memo_for(y, memo, year); }

void year_holidays(YearCounts& y, int year, std::vector<RuleHoliday>& out) {
    out.clear();
    const int memo = periodic_memo(y, year);
    if (memo < 0) {
        rule_holidays(y, year, true, out);
    } else {
        const Days jan1 = year_first_day(year);
        for (const RuleHoliday& h : memo_for(y, memo, year).days) out.push_back({h.day + jan1, h.rule, h.own + jan1});
        if (!y.any_other) return;  // in order already
    }
    if (y.any_other) rule_holidays(y, year, false, out);
    sort_holidays(out, y.sort_scratch);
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

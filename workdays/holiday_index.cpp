// holiday_index.cpp - building the holiday index, and the rare parts of its
// queries.
#include "holiday_index.h"

#include <algorithm>
#include <unordered_map>

#include "year_count.h"

namespace daycount::workdays {

namespace detail {

Probe probe_long(const NumberSet& s, std::uint32_t lo, std::uint32_t n, std::uint8_t key) {
    Probe p{lo, false};
    for (std::uint32_t i = lo; i < lo + n; ++i) {
        p.less += s.low[i] < key;
        p.equal |= s.low[i] == key;
    }
    return p;
}

std::uint32_t in_bucket_long(const NumberSet& h, std::uint32_t lo, std::uint32_t n, std::uint32_t in) {
    std::uint32_t k = 0;
    for (std::uint32_t j = 0; j < n; ++j) k += h.low[lo + j] - j <= in;
    return in + k;
}

DayResult land_after_holiday(const HolidayIndex& d, std::uint32_t weekday) {
    const std::uint32_t ordinal = weekday - probe(d.holiday_lists[0], weekday).less;  // working days before it
    if (ordinal >= d.total) return {CountStatus::RESULT_OUTSIDE, 0};
    return {CountStatus::OK, select(d, ordinal)};
}

DayResult land_before_holiday(const HolidayIndex& d, std::uint32_t weekday) {
    const std::uint32_t upto = weekday - probe(d.holiday_lists[0], weekday).less;  // working days up to it
    if (upto == 0) return {CountStatus::RESULT_OUTSIDE, 0};
    return {CountStatus::OK, select(d, upto - 1)};
}

DayCheck holiday_check(const HolidayIndex& d, std::uint32_t list, std::uint32_t x) {
    const Probe h = probe(d.holiday_lists[list], x);
    return {CountStatus::OK, DayKind::HOLIDAY, d.names[d.holiday_names[list][h.less]]};
}

namespace {

// The list of `values` (ascending, all below `limit`).
void fill_numbers(NumberSet& s, const std::vector<std::uint32_t>& values, std::uint32_t limit) {
    // Past the limit's bucket, its end and the two buckets select looks at
    // after a sampled one.
    const std::size_t buckets = (limit >> BUCKET_SHIFT) + 4;
    s.starts.assign(buckets, 0);
    s.lows.assign(values.size() + PROBE_WIDTH, 0);
    std::size_t i = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        s.starts[b] = static_cast<std::uint32_t>(i);
        for (; i < values.size() && values[i] >> BUCKET_SHIFT == b; ++i)
            s.lows[i] = static_cast<std::uint8_t>(values[i]);
    }
    s.start = s.starts.data();
    s.low = s.lows.data();
}

// Calls found(first, end) for each day of `holidays` (by day, then by
// rule): first..end, that day's, in rule order.
template <typename Found>
void for_each_day(const std::vector<RuleHoliday>& holidays, Found found) {
    const RuleHoliday* h = holidays.data();
    const RuleHoliday* end = h + holidays.size();
    while (h != end) {
        const RuleHoliday* same = h + 1;
        while (same != end && same->day == h->day) ++same;
        found(h, same);
        h = same;
    }
}

// Calls found(first, end) for the holidays of each day of the years
// first_year..last_year that has some (first..end: that day's, in rule order).
template <typename Found>
void for_each_holiday_day(YearCounts& years, int first_year, int last_year, Found found) {
    std::vector<RuleHoliday> holidays;
    for (int year = first_year; year <= last_year; ++year) {
        year_holidays(years, year, holidays);
        for_each_day(holidays, found);
    }
}

}  // namespace

void holiday_index_build(YearCounts& years, HolidayIndex& d) {
    const CalendarRules& cal = *years.cal;
    const WeekShape& week = years.week;
    d.first_day = years.first_day;
    d.last_day = years.last_day;
    d.weekend = week.weekend;
    d.weekdays_per_week = week.weekdays_per_week;
    d.weekdays_first = static_cast<std::uint32_t>(weekdays_before(week, d.first_day));
    for (int w = 0; w < 7; ++w)
        d.weekdays_from_first[w] = static_cast<std::uint32_t>(week.weekdays_before[w]) - d.weekdays_first;
    d.week_magic = d.weekdays_per_week > 0 ? (1ULL << 40) / static_cast<unsigned>(d.weekdays_per_week) + 1 : 0;
    for (int w = 0, k = 0; w < 7; ++w)
        if (!((d.weekend >> w) & 1)) d.nth_weekday[k++] = static_cast<std::uint8_t>(w);

    d.names.clear();
    for (std::size_t r = 0; r < cal.rules.size(); ++r) {  // a rule's name, in a joint calendar with its part
        const RuleHoliday one{0, static_cast<int>(r), 0};
        d.names.push_back(joined_names(cal, &one, &one + 1));
    }
    std::unordered_map<std::string, std::uint32_t> shared;  // joined names of days with several holidays
    // The name of a day of several holidays by the rules that give them, in
    // their order: the days of the same rules in the years after are found
    // without joining their names again (a day of many rules would cost as
    // much as all of them, in every year).
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> by_rules;  // hash of the rules: entries of `days`
    struct DayOfRules {
        std::vector<int> rules;
        std::uint32_t name;
    };
    std::vector<DayOfRules> days;
    std::vector<std::uint32_t> weekday_list, weekend_list;
    d.holiday_names[0].clear();
    d.holiday_names[1].clear();
    // The name of the day whose holidays are h..same.
    const auto name_of = [&](const RuleHoliday* h, const RuleHoliday* same) {
        auto name = static_cast<std::uint32_t>(h->rule);
        if (same - h == 1) return name;
        std::uint64_t hash = 0x9e3779b97f4a7c15ULL;
        for (const RuleHoliday* r = h; r != same; ++r)
            hash = (hash ^ static_cast<std::uint32_t>(r->rule)) * 0x100000001b3ULL + (hash >> 29);
        const auto same_rules = [&](const DayOfRules& known) {
            return known.rules.size() == static_cast<std::size_t>(same - h) &&
                   std::equal(known.rules.begin(), known.rules.end(), h,
                              [](int rule, const RuleHoliday& r) { return rule == r.rule; });
        };
        std::vector<std::uint32_t>& candidates = by_rules[hash];
        const auto known =
            std::find_if(candidates.begin(), candidates.end(), [&](std::uint32_t i) { return same_rules(days[i]); });
        if (known != candidates.end()) return days[*known].name;
        std::string joined = joined_names(cal, h, same);
        if (joined != d.names[static_cast<std::size_t>(h->rule)]) {
            auto found = shared.find(joined);
            if (found == shared.end()) {
                found = shared.emplace(joined, static_cast<std::uint32_t>(d.names.size())).first;
                d.names.push_back(std::move(joined));
            }
            name = found->second;
        }
        DayOfRules day_of{{}, name};
        for (const RuleHoliday* r = h; r != same; ++r) day_of.rules.push_back(r->rule);
        candidates.push_back(static_cast<std::uint32_t>(days.size()));
        days.push_back(std::move(day_of));
        return name;
    };
    const auto add = [&](Days day, std::uint32_t name) {
        const Place at = place(d, day);
        (at.weekend_day ? weekend_list : weekday_list).push_back(at.weekend_day ? at.weekend : at.weekday);
        d.holiday_names[at.weekend_day].push_back(name);
    };
    // The years whose holidays are those of a memo (years of the same kind,
    // periodic rules alone) take its days and their names, worked out once
    // for it: a year then costs its days, not its holidays.
    struct MemoDay {
        Days day;  // from January 1
        std::uint32_t name;
    };
    std::unordered_map<int, std::vector<MemoDay>> memo_days;
    std::vector<RuleHoliday> holidays;
    for (int year = cal.first_year; year <= cal.last_year; ++year) {
        const Days jan1 = year_first_day(year);
        const int memo = whole_year_memo(years, year);
        if (memo >= 0) {
            const auto tried = memo_days.try_emplace(memo);
            std::vector<MemoDay>& kept = tried.first->second;
            if (tried.second) {
                const std::vector<RuleHoliday>& list = year_memo(years, memo, year).days;
                for_each_day(list, [&](const RuleHoliday* h, const RuleHoliday* same) {
                    kept.push_back({h->day, name_of(h, same)});
                });
            }
            for (const MemoDay& m : kept) add(jan1 + m.day, m.name);
            continue;
        }
        year_holidays(years, year, holidays);
        for_each_day(holidays, [&](const RuleHoliday* h, const RuleHoliday* same) { add(h->day, name_of(h, same)); });
    }
    const Place after_last = place(d, d.last_day + 1);
    d.weekdays = after_last.weekday;
    d.total = after_last.weekday - static_cast<std::uint32_t>(weekday_list.size());
    fill_numbers(d.holiday_lists[0], weekday_list, after_last.weekday);
    fill_numbers(d.holiday_lists[1], weekend_list, after_last.weekend);
    d.select_bucket.assign((d.total >> SELECT_SHIFT) + 1, 0);
    std::uint32_t b = 0;
    for (std::uint32_t c = 0; c < d.select_bucket.size(); ++c) {
        while (bucket_rank(d.holiday_lists[0], b + 1) <= c << SELECT_SHIFT) ++b;
        d.select_bucket[c] = static_cast<std::uint16_t>(b);
    }
}

std::uint32_t dense_index_build(YearCounts& years, Days first, Days last, std::uint16_t* before, std::uint16_t* nth) {
    const auto days = static_cast<std::uint32_t>(last - first + 1);
    std::vector<std::uint8_t> off(days);
    for (std::uint32_t i = 0; i < days; ++i) off[i] = is_weekend(years.week, first + static_cast<Days>(i));
    for_each_holiday_day(years, civil_from_days(first).year, civil_from_days(last).year,
                         [&](const RuleHoliday* h, const RuleHoliday*) {
                             if (h->day >= first && h->day <= last) off[static_cast<std::size_t>(h->day - first)] = 1;
                         });
    std::uint32_t working = 0;
    for (std::uint32_t i = 0; i < days; ++i) {
        before[i] = static_cast<std::uint16_t>(working);
        if (!off[i]) nth[working++] = static_cast<std::uint16_t>(i);
    }
    before[days] = static_cast<std::uint16_t>(working);
    return working;
}

}  // namespace detail

}  // namespace daycount::workdays

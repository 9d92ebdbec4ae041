// workdays.cpp - the day count's queries in full: a year at a time until
// the index is built, then from the index (holiday_index.h).
#include "workdays.h"

#include "year_count.h"

namespace daycount::workdays {

using namespace detail;

WorkdayIndex::WorkdayIndex() = default;
WorkdayIndex::WorkdayIndex(const CalendarRules& cal)
    : calendar(&cal), first_day(calendar_first_day(cal)), last_day(calendar_last_day(cal)) {}
WorkdayIndex::WorkdayIndex(WorkdayIndex&&) noexcept = default;
WorkdayIndex& WorkdayIndex::operator=(WorkdayIndex&&) noexcept = default;
WorkdayIndex::~WorkdayIndex() = default;

namespace {

YearCounts& years_of(WorkdayIndex& index) {
    if (!index.years) {
        index.years = std::make_unique<YearCounts>();
        year_counts_init(*index.years, *index.calendar);
    }
    return *index.years;
}

// Whether a day of 64 bits lies in the calendar's years.
bool inside_wide(const WorkdayIndex& index, std::int64_t day) {
    return static_cast<std::uint64_t>(day - index.first_day) <=
           static_cast<std::uint64_t>(static_cast<std::int64_t>(index.last_day) - index.first_day);
}

// The index for a query when it is built, null when the query is answered
// a year at a time: after queries that laid out about half as many years as
// the index has, the whole index is built.
const HolidayIndex* index_for_query(WorkdayIndex& index) {
    if (index.built) return index.built.get();
    const YearCounts& y = years_of(index);
    if (index.build_on_demand && 2 * y.years_laid_out > index.calendar->last_year - index.calendar->first_year + 1)
        workday_index_build(index);
    return index.built.get();
}

DayResult lazy_result(LazyDay found) {
    return found.found ? DayResult{CountStatus::OK, found.day} : DayResult{CountStatus::RESULT_OUTSIDE, 0};
}

}  // namespace

void workday_year_holidays(WorkdayIndex& index, int year, std::vector<RuleHoliday>& out) {
    out.clear();
    if (year < index.calendar->first_year || year > index.calendar->last_year) return;
    year_holidays(years_of(index), year, out);
}

void workday_index_build(WorkdayIndex& index) {
    if (index.built) return;
    auto built = std::make_unique<HolidayIndex>();
    holiday_index_build(years_of(index), *built);
    index.built = std::move(built);
}

std::uint32_t workday_dense_build(WorkdayIndex& index, Days first, Days last, std::uint16_t* before,
                                  std::uint16_t* nth) {
    return dense_index_build(years_of(index), first, last, before, nth);
}

DayResult add_working_other(WorkdayIndex& index, Days start, std::int64_t n) {
    if (!inside(index, start)) return {CountStatus::START_OUTSIDE, 0};
    if (!count_in_reach(n)) return {CountStatus::RESULT_OUTSIDE, 0};
    if (n == 0) return {CountStatus::OK, start};
    if (const HolidayIndex* d = index_for_query(index)) return index_add_working(*d, start, n);
    YearCounts& y = years_of(index);
    if (n > 0) {
        if (start == index.last_day) return {CountStatus::RESULT_OUTSIDE, 0};
        return lazy_result(lazy_nth_forward(y, start + 1, n));
    }
    if (start == index.first_day) return {CountStatus::RESULT_OUTSIDE, 0};
    return lazy_result(lazy_nth_backward(y, start - 1, -n));
}

DayResult add_calendar_other(WorkdayIndex& index, Days start, std::int64_t n, Land land) {
    if (!inside(index, start)) return {CountStatus::START_OUTSIDE, 0};
    if (!count_in_reach(n)) return {CountStatus::RESULT_OUTSIDE, 0};
    const std::int64_t t = start + n;
    if (!inside_wide(index, t)) return {CountStatus::RESULT_OUTSIDE, 0};
    const auto day = static_cast<Days>(t);
    if (land == Land::ANY) return {CountStatus::OK, day};
    if (const HolidayIndex* d = index_for_query(index)) return index_land(*d, day, land);
    YearCounts& y = years_of(index);
    if (lazy_is_working(y, day)) return {CountStatus::OK, day};
    return lazy_result(land == Land::AFTER ? lazy_nth_forward(y, day, 1) : lazy_nth_backward(y, day, 1));
}

CountResult between_other(WorkdayIndex& index, Days from, Days to) {
    if (!inside(index, from) || !inside(index, to)) return {CountStatus::START_OUTSIDE, 0};
    if (from == to) return {CountStatus::OK, 0};
    if (const HolidayIndex* d = index_for_query(index)) return {CountStatus::OK, index_between(*d, from, to)};
    YearCounts& y = years_of(index);
    if (to > from) return {CountStatus::OK, lazy_working_between(y, from + 1, to)};
    return {CountStatus::OK, -lazy_working_between(y, to, from - 1)};
}

DayCheck check_other(WorkdayIndex& index, Days day) {
    if (!inside(index, day)) return {CountStatus::START_OUTSIDE, DayKind::WORKING, {}};
    if (const HolidayIndex* d = index_for_query(index)) return index_check(*d, day);
    YearCounts& y = years_of(index);
    std::string names = lazy_holiday_names(y, day);
    if (!names.empty()) return {CountStatus::OK, DayKind::HOLIDAY, std::move(names)};
    return {CountStatus::OK, is_weekend(y.week, day) ? DayKind::WEEKEND : DayKind::WORKING, {}};
}

}  // namespace daycount::workdays

// calendar.cpp - daycount::Calendar: its counts over the engine's day count
// (workdays.h), one date at a time, a span at a time and over strided day
// numbers, each count's checks written once as the element of the span
// kernel (span_kernel.h).
#include "daycount/calendar.h"

#include <algorithm>
#include <bit>
#include <map>

#include "calendar_file.h"
#include "dates.h"
#include "daycount/version.h"
#include "daycount_internal.h"
#include "joint_calendars.h"
#include "months.h"
#include "span_kernel.h"
#include "year_count.h"

static_assert(DAYCOUNT_ABI_VERSION == 2, "the inline namespace of the public headers is v2: rename it with the ABI");

namespace daycount {
inline namespace v2 {

using detail::CalendarState;
using detail::ElementFault;
using detail::inside;
using detail::run_one;
using detail::run_span;
using detail::with_index;
using std::chrono::sys_days;
// The engine's terms of a count.
using calendars::date_text;
using calendars::write_calendar_file;
using engine::CalendarRules;
using engine::civil_from_days;
using engine::Days;
using engine::days_from_civil;
using engine::days_in_month;
using engine::HolidayRule;
using engine::labelled_holidays;
using engine::LabelledHoliday;
using engine::RuleHoliday;
using engine::RuleKind;
using engine::weekday_of_day;
using engine::weekend_name;
using workdays::workday_index_build;
using workdays::WorkdayIndex;

namespace {

std::int64_t day_number(sys_days d) { return d.time_since_epoch().count(); }
sys_days day_of(std::int64_t d) { return sys_days{std::chrono::days{d}}; }

workdays::Land engine_land(Land land) {
    switch (land) {
        case Land::AFTER: return workdays::Land::AFTER;
        case Land::BEFORE: return workdays::Land::BEFORE;
        case Land::ANY: break;
    }
    return workdays::Land::ANY;
}

void check_sizes(std::size_t out, std::initializer_list<std::size_t> inputs) {
    for (std::size_t size : inputs)
        if (size != out)
            throw Error("the spans differ in length: " + std::to_string(size) + " inputs for " + std::to_string(out) +
                        " results");
}

// The single forms: the element's answer, or its fault thrown.
template <class Element>
void answer_one(const CalendarState& s, Element&& element) {
    ElementFault fault;
    if (!run_one(s, fault, element)) throw Error(detail::fault_message(s.calendar, fault));
}

// The throwing span forms: the kernel's fault thrown at its element.
void thrown(SpanFault fault) {
    if (fault) throw Error(fault.message, fault.index);
}

}  // namespace

const char* version() { return DAYCOUNT_VERSION_STRING; }

// ---------------------------------------------------------------- the state

namespace detail {

CalendarState::CalendarState(CalendarRules cal, daycount::CalendarDefinition def)
    : calendar(std::move(cal)), definition(std::move(def)), index(calendar) {}

void build_whole_index(const CalendarState& state) {
    if (state.built.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> guard(state.lock);
    workday_index_build(state.index);
    state.built.store(true, std::memory_order_release);
}

daycount::Calendar calendar_from_state(std::shared_ptr<const CalendarState> state) {
    return daycount::Calendar(std::move(state));
}

const CalendarState& state_of(const daycount::Calendar& cal) noexcept { return *cal.state_; }

}  // namespace detail

// ---------------------------------------------------------------- what it is

Calendar::Calendar(std::shared_ptr<const CalendarState> state) : state_(std::move(state)) {}

const std::string& Calendar::name() const { return state_->calendar.name; }
const std::string& Calendar::description() const { return state_->calendar.description; }
const std::string& Calendar::origin() const { return state_->calendar.origin; }
int Calendar::first_year() const { return state_->calendar.first_year; }
int Calendar::last_year() const { return state_->calendar.last_year; }
Weekend Calendar::weekend() const { return Weekend{state_->calendar.weekend}; }
const CalendarDefinition& Calendar::definition() const { return state_->definition; }

std::string Calendar::toml() const {
    std::string text;
    write_calendar_file(state_->calendar, "", text);
    return text;
}

std::int64_t Calendar::holidays_a_year_at_most() const {
    std::int64_t recurring = 0;
    std::map<int, std::int64_t> one_off;  // by year
    for (const HolidayRule& rule : state_->calendar.rules) {
        if (rule.kind == RuleKind::ONE_DAY)
            one_off[rule.year] += rule.days;
        else
            recurring += rule.days;
    }
    // A run from late in one year reaches into the next.
    std::int64_t most = 0;
    for (const auto& [year, days] : one_off) {
        const auto before = one_off.find(year - 1);
        most = std::max(most, days + (before != one_off.end() ? before->second : 0));
    }
    return recurring + most;
}

// ---------------------------------------------------------------- one date

sys_days Calendar::add(sys_days start, std::int64_t n) const {
    std::int64_t r = 0;
    answer_one(*state_, [&](WorkdayIndex& index, ElementFault& f) {
        return detail::count_add<false>(index, day_number(start), n, r, f);
    });
    return day_of(r);
}

sys_days Calendar::add_calendar_days(sys_days start, std::int64_t n, Land land) const {
    std::int64_t r = 0;
    answer_one(*state_, [&](WorkdayIndex& index, ElementFault& f) {
        return detail::count_add_calendar_days<false>(index, day_number(start), n, engine_land(land), r, f);
    });
    return day_of(r);
}

std::int64_t Calendar::between(sys_days from, sys_days to) const {
    std::int64_t r = 0;
    answer_one(*state_, [&](WorkdayIndex& index, ElementFault& f) {
        return detail::count_between<false, false>(index, day_number(from), day_number(to), r, f);
    });
    return r;
}

std::int64_t Calendar::between_inclusive(sys_days from, sys_days to) const {
    std::int64_t r = 0;
    answer_one(*state_, [&](WorkdayIndex& index, ElementFault& f) {
        return detail::count_between<false, true>(index, day_number(from), day_number(to), r, f);
    });
    return r;
}

bool Calendar::is_working_day(sys_days day) const {
    bool r = false;
    answer_one(*state_, [&](WorkdayIndex& index, ElementFault& f) {
        return detail::count_is_working_day<false>(index, day_number(day), r, f);
    });
    return r;
}

std::optional<std::string> Calendar::day_off(sys_days day) const {
    const CalendarState& s = *state_;
    const std::int64_t d = day_number(day);
    if (!inside(s.index, d)) throw Error(detail::outside_message(s.calendar, "DATE", d));
    workdays::DayCheck check =
        with_index(s, [&](WorkdayIndex& index) { return workdays::check_day(index, static_cast<Days>(d)); });
    switch (check.kind) {
        case workdays::DayKind::WORKING: break;
        case workdays::DayKind::WEEKEND: return weekend_name(s.calendar, static_cast<Days>(d));
        case workdays::DayKind::HOLIDAY: return std::move(check.holidays);
    }
    return std::nullopt;
}

std::vector<ListedHoliday> Calendar::holiday_listing(int first_year, int last_year) const {
    const CalendarRules& cal = state_->calendar;
    if (last_year < first_year)
        throw Error(
            internal::before_message("LAST_YEAR", std::to_string(last_year), "YEAR", std::to_string(first_year)));
    if (first_year < cal.first_year || last_year > cal.last_year) {
        const bool early = first_year < cal.first_year;
        throw Error(calendars::field_error(early ? "YEAR" : "LAST_YEAR", std::to_string(early ? first_year : last_year),
                                           engine::outside_years(cal)));
    }
    std::vector<LabelledHoliday> observed;
    for (int y = first_year; y <= last_year; ++y) labelled_holidays(cal, y, observed);
    std::vector<ListedHoliday> out;
    out.reserve(observed.size());
    for (LabelledHoliday& h : observed)
        out.push_back(
            {day_of(h.day), std::move(h.name), h.own != h.day ? std::optional<sys_days>(day_of(h.own)) : std::nullopt});
    return out;
}

std::vector<Holiday> Calendar::holidays(int first_year, int last_year) const {
    std::vector<Holiday> out;
    for (ListedHoliday& h : holiday_listing(first_year, last_year)) out.push_back({h.date, std::move(h.name)});
    return out;
}

// ---------------------------------------------------------------- a span of days

namespace {

// The span from..to, both inside the calendar's years, from first.
void check_span(const CalendarState& s, sys_days from, sys_days to) {
    const std::int64_t a = day_number(from), b = day_number(to);
    if (!inside(s.index, a)) throw Error(detail::outside_message(s.calendar, "FROM", a));
    if (!inside(s.index, b)) throw Error(detail::outside_message(s.calendar, "TO", b));
    if (b < a) throw Error(internal::before_message("TO", date_text(b), "FROM", date_text(a)));
}

}  // namespace

std::vector<sys_days> Calendar::working_days(sys_days from, sys_days to) const {
    const CalendarState& s = *state_;
    check_span(s, from, to);
    std::vector<sys_days> out;
    detail::with_years(s, [&](WorkdayIndex& index) {
        detail::for_each_month(
            index, static_cast<Days>(day_number(from)), static_cast<Days>(day_number(to)),
            [&](Days first, std::uint64_t, std::uint64_t working, const RuleHoliday*, const RuleHoliday*) {
                for (; working != 0; working &= working - 1) out.push_back(day_of(first + std::countr_zero(working)));
            });
        return 0;
    });
    return out;
}

std::vector<Holiday> Calendar::days_off(sys_days from, sys_days to) const {
    const CalendarState& s = *state_;
    check_span(s, from, to);
    std::vector<Holiday> out;
    detail::with_years(s, [&](WorkdayIndex& index) {
        detail::for_each_month(
            index, static_cast<Days>(day_number(from)), static_cast<Days>(day_number(to)),
            [&](Days first, std::uint64_t all, std::uint64_t working, const RuleHoliday* h, const RuleHoliday* end) {
                for (std::uint64_t off = all & ~working; off != 0; off &= off - 1) {
                    const Days d = first + std::countr_zero(off);
                    while (h != end && h->day < d) ++h;
                    const RuleHoliday* same = h;
                    while (same != end && same->day == d) ++same;
                    out.push_back({day_of(d), h == same ? weekend_name(s.calendar, d)
                                                        : workdays::detail::joined_names(s.calendar, h, same)});
                    h = same;
                }
            });
        return 0;
    });
    return out;
}

// ---------------------------------------------------------------- many dates

void Calendar::add(std::span<const sys_days> starts, std::span<const std::int64_t> n, std::span<sys_days> out) const {
    check_sizes(out.size(), {starts.size(), n.size()});
    thrown(run_span(*state_, out.size(), [&](WorkdayIndex& index, std::size_t i, ElementFault& f) {
        std::int64_t r;
        if (!detail::count_add<false>(index, day_number(starts[i]), n[i], r, f)) return false;
        out[i] = day_of(r);
        return true;
    }));
}

void Calendar::add_calendar_days(std::span<const sys_days> starts, std::span<const std::int64_t> n, Land land,
                                 std::span<sys_days> out) const {
    check_sizes(out.size(), {starts.size(), n.size()});
    const workdays::Land to = engine_land(land);
    thrown(run_span(*state_, out.size(), [&](WorkdayIndex& index, std::size_t i, ElementFault& f) {
        std::int64_t r;
        if (!detail::count_add_calendar_days<false>(index, day_number(starts[i]), n[i], to, r, f)) return false;
        out[i] = day_of(r);
        return true;
    }));
}

void Calendar::between(std::span<const sys_days> from, std::span<const sys_days> to,
                       std::span<std::int64_t> out) const {
    check_sizes(out.size(), {from.size(), to.size()});
    thrown(run_span(*state_, out.size(), [&](WorkdayIndex& index, std::size_t i, ElementFault& f) {
        return detail::count_between<false, false>(index, day_number(from[i]), day_number(to[i]), out[i], f);
    }));
}

void Calendar::between_inclusive(std::span<const sys_days> from, std::span<const sys_days> to,
                                 std::span<std::int64_t> out) const {
    check_sizes(out.size(), {from.size(), to.size()});
    thrown(run_span(*state_, out.size(), [&](WorkdayIndex& index, std::size_t i, ElementFault& f) {
        return detail::count_between<false, true>(index, day_number(from[i]), day_number(to[i]), out[i], f);
    }));
}

void Calendar::is_working_day(std::span<const sys_days> days, std::span<bool> out) const {
    check_sizes(out.size(), {days.size()});
    thrown(run_span(*state_, out.size(), [&](WorkdayIndex& index, std::size_t i, ElementFault& f) {
        return detail::count_is_working_day<false>(index, day_number(days[i]), out[i], f);
    }));
}

// ---------------------------------------------------------------- many day numbers

SpanFault Calendar::try_add(std::size_t size, Strided<const DayNumber> starts, Strided<const std::int64_t> n,
                            Strided<DayNumber> out) const {
    return run_span(*state_, size, [&](WorkdayIndex& index, std::size_t i, ElementFault& f) {
        const DayNumber d = starts[i];
        const std::int64_t k = n[i];
        if (d == MISSING_DAY) [[unlikely]] {
            out[i] = MISSING_DAY;
            return true;
        }
        std::int64_t r;
        if (!detail::count_add<true>(index, d, k, r, f)) return false;
        out[i] = r;
        return true;
    });
}

SpanFault Calendar::try_add_calendar_days(std::size_t size, Strided<const DayNumber> starts,
                                          Strided<const std::int64_t> n, Land land, Strided<DayNumber> out) const {
    const workdays::Land to = engine_land(land);
    return run_span(*state_, size, [&](WorkdayIndex& index, std::size_t i, ElementFault& f) {
        const DayNumber d = starts[i];
        const std::int64_t k = n[i];
        if (d == MISSING_DAY) [[unlikely]] {
            out[i] = MISSING_DAY;
            return true;
        }
        std::int64_t r;
        if (!detail::count_add_calendar_days<true>(index, d, k, to, r, f)) return false;
        out[i] = r;
        return true;
    });
}

SpanFault Calendar::try_between(std::size_t size, Strided<const DayNumber> from, Strided<const DayNumber> to,
                                Strided<std::int64_t> out) const {
    return run_span(*state_, size, [&](WorkdayIndex& index, std::size_t i, ElementFault& f) {
        std::int64_t r;
        if (!detail::count_between<true, false>(index, from[i], to[i], r, f)) return false;
        out[i] = r;
        return true;
    });
}

SpanFault Calendar::try_between_inclusive(std::size_t size, Strided<const DayNumber> from, Strided<const DayNumber> to,
                                          Strided<std::int64_t> out) const {
    return run_span(*state_, size, [&](WorkdayIndex& index, std::size_t i, ElementFault& f) {
        std::int64_t r;
        if (!detail::count_between<true, true>(index, from[i], to[i], r, f)) return false;
        out[i] = r;
        return true;
    });
}

SpanFault Calendar::try_is_working_day(std::size_t size, Strided<const DayNumber> days, Strided<bool> out) const {
    return run_span(*state_, size, [&](WorkdayIndex& index, std::size_t i, ElementFault& f) {
        bool r;
        if (!detail::count_is_working_day<true>(index, days[i], r, f)) return false;
        out[i] = r;
        return true;
    });
}

}  // namespace v2
}  // namespace daycount

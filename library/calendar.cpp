// calendar.cpp - daycount::Calendar: its counts over the engine's day count
// (workdays.h), one date at a time and a span at a time.
#include "daycount/calendar.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "calendar_file.h"
#include "dates.h"
#include "joint_calendars.h"
#include "daycount/version.h"
#include "state.h"

static_assert(DAYCOUNT_ABI_VERSION == 2, "the inline namespace of the public headers is v2: rename it with the ABI");

namespace daycount {
inline namespace v2 {

using std::chrono::sys_days;
using detail::CalendarState;
using detail::inclusive_count;
using detail::inside;
using detail::with_index;
// The engine's terms of a count.
using calendars::field_error;
using calendars::write_calendar_file;
using engine::CalendarRules;
using engine::Days;
using engine::HolidayRule;
using engine::LabelledHoliday;
using engine::labelled_holidays;
using engine::RuleKind;
using engine::weekend_name;
using workdays::add_working_days;
using workdays::check_day;
using workdays::CountStatus;
using workdays::DayCheck;
using workdays::DayKind;
using workdays::DayResult;
using workdays::workday_index_build;
using workdays::WorkdayIndex;
using workdays::working_days_between;

namespace {

std::int64_t day_number(sys_days d) { return d.time_since_epoch().count(); }
sys_days day_of(Days d) { return sys_days{std::chrono::days{d}}; }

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

std::string date_text(std::int64_t day) {
    // year_month_day holds the years -32767 .. 32767.
    constexpr std::int64_t REACH = 11'000'000;
    if (day < -REACH || day > REACH) return "day " + std::to_string(day) + " from 1970-01-01";
    const std::chrono::year_month_day ymd{sys_days{std::chrono::days{day}}};
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int{ymd.year()}, unsigned{ymd.month()}, unsigned{ymd.day()});
    return text;
}

namespace {
std::string outside_calendar(const CalendarRules& cal) {
    return "outside the years of calendar '" + cal.name + "' (" + std::to_string(cal.first_year) + "-" +
           std::to_string(cal.last_year) + ")";
}
}  // namespace

std::string outside_message(const CalendarRules& cal, std::string_view field, std::int64_t day) {
    return field_error(field, date_text(day), outside_calendar(cal));
}

std::string result_outside_message(const CalendarRules& cal, std::int64_t start, std::int64_t n) {
    return "the result of " + date_text(start) + " " + std::to_string(n) + " lies " + outside_calendar(cal);
}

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
    const CalendarState& s = *state_;
    const std::int64_t d = day_number(start);
    if (!inside(s.index, d)) throw Error(detail::outside_message(s.calendar, "DATE", d));
    const DayResult r = with_index(s, [&](WorkdayIndex& index) { return add_working_days(index, Days(d), n); });
    if (r.status != CountStatus::OK) throw Error(detail::result_outside_message(s.calendar, d, n));
    return day_of(r.day);
}

sys_days Calendar::add_calendar_days(sys_days start, std::int64_t n, Land land) const {
    const CalendarState& s = *state_;
    const std::int64_t d = day_number(start);
    if (!inside(s.index, d)) throw Error(detail::outside_message(s.calendar, "DATE", d));
    const DayResult r = with_index(
        s, [&](WorkdayIndex& index) { return workdays::add_calendar_days(index, Days(d), n, engine_land(land)); });
    if (r.status != CountStatus::OK) throw Error(detail::result_outside_message(s.calendar, d, n));
    return day_of(r.day);
}

std::int64_t Calendar::between(sys_days from, sys_days to) const {
    const CalendarState& s = *state_;
    const std::int64_t a = day_number(from), b = day_number(to);
    if (!inside(s.index, a)) throw Error(detail::outside_message(s.calendar, "DATE1", a));
    if (!inside(s.index, b)) throw Error(detail::outside_message(s.calendar, "DATE2", b));
    return with_index(s, [&](WorkdayIndex& index) { return working_days_between(index, Days(a), Days(b)).count; });
}

std::int64_t Calendar::between_inclusive(sys_days from, sys_days to) const {
    const CalendarState& s = *state_;
    const std::int64_t a = day_number(from), b = day_number(to);
    if (!inside(s.index, a)) throw Error(detail::outside_message(s.calendar, "DATE1", a));
    if (!inside(s.index, b)) throw Error(detail::outside_message(s.calendar, "DATE2", b));
    return with_index(s, [&](WorkdayIndex& index) { return inclusive_count(index, Days(a), Days(b)); });
}

bool Calendar::is_working_day(sys_days day) const {
    const CalendarState& s = *state_;
    const std::int64_t d = day_number(day);
    if (!inside(s.index, d)) throw Error(detail::outside_message(s.calendar, "DATE", d));
    return with_index(s, [&](WorkdayIndex& index) { return check_day(index, Days(d)).kind == DayKind::WORKING; });
}

std::vector<ListedHoliday> Calendar::holiday_listing(int first_year, int last_year) const {
    const CalendarRules& cal = state_->calendar;
    if (last_year < first_year)
        throw Error(field_error("LAST_YEAR", std::to_string(last_year), "before YEAR " + std::to_string(first_year)));
    if (first_year < cal.first_year || last_year > cal.last_year) {
        const bool early = first_year < cal.first_year;
        throw Error(field_error(early ? "YEAR" : "LAST_YEAR", std::to_string(early ? first_year : last_year),
                                detail::outside_calendar(cal)));
    }
    std::vector<LabelledHoliday> observed;
    for (int y = first_year; y <= last_year; ++y) labelled_holidays(cal, y, observed);
    std::vector<ListedHoliday> out;
    out.reserve(observed.size());
    for (LabelledHoliday& h : observed)
        out.push_back({day_of(h.day), std::move(h.name),
                       h.own != h.day ? std::optional<sys_days>(day_of(h.own)) : std::nullopt});
    return out;
}

std::vector<Holiday> Calendar::holidays(int first_year, int last_year) const {
    std::vector<Holiday> out;
    for (ListedHoliday& h : holiday_listing(first_year, last_year)) out.push_back({h.date, std::move(h.name)});
    return out;
}

// ---------------------------------------------------------------- a span of days

namespace {

// Runs day(index, d, check) for every day d of from..to, both inside the
// calendar's years, from first.
template <class Day>
void for_each_day(const CalendarState& s, sys_days from, sys_days to, Day&& day) {
    const std::int64_t a = day_number(from), b = day_number(to);
    if (!inside(s.index, a)) throw Error(detail::outside_message(s.calendar, "FROM", a));
    if (!inside(s.index, b)) throw Error(detail::outside_message(s.calendar, "TO", b));
    if (b < a) throw Error(field_error("TO", detail::date_text(b), "before FROM " + detail::date_text(a)));
    with_index(
        s,
        [&](WorkdayIndex& index) {
            for (std::int64_t d = a; d <= b; ++d) {
                DayCheck check = check_day(index, static_cast<Days>(d));
                day(check, d);
            }
            return 0;
        },
        static_cast<std::size_t>(b - a + 1));
}

}  // namespace

std::vector<sys_days> Calendar::working_days(sys_days from, sys_days to) const {
    std::vector<sys_days> out;
    for_each_day(*state_, from, to, [&](DayCheck& check, std::int64_t d) {
        if (check.kind == DayKind::WORKING) out.push_back(day_of(static_cast<Days>(d)));
    });
    return out;
}

std::vector<Holiday> Calendar::days_off(sys_days from, sys_days to) const {
    std::vector<Holiday> out;
    for_each_day(*state_, from, to, [&](DayCheck& check, std::int64_t d) {
        if (check.kind == DayKind::WORKING) return;
        out.push_back({day_of(static_cast<Days>(d)),
                       check.kind == DayKind::HOLIDAY ? std::move(check.holidays)
                                                      : weekend_name(state_->calendar, static_cast<Days>(d))});
    });
    return out;
}

// ---------------------------------------------------------------- many dates

namespace {

// Runs answer(index, i) for every i < size on the calendar's count.
template <class Answer>
void for_each_date(const CalendarState& s, std::size_t size, Answer&& answer) {
    with_index(
        s,
        [&](WorkdayIndex& index) {
            for (std::size_t i = 0; i < size; ++i) answer(index, i);
            return 0;
        },
        size);
}

// A date of a span inside the calendar's years, else the fault at its place.
Days checked(const CalendarState& s, std::string_view field, sys_days date, std::size_t i) {
    const std::int64_t d = day_number(date);
    if (!inside(s.index, d)) throw Error(detail::outside_message(s.calendar, field, d), i);
    return static_cast<Days>(d);
}

}  // namespace

void Calendar::add(std::span<const sys_days> starts, std::span<const std::int64_t> n, std::span<sys_days> out) const {
    check_sizes(out.size(), {starts.size(), n.size()});
    const CalendarState& s = *state_;
    for_each_date(s, out.size(), [&](WorkdayIndex& index, std::size_t i) {
        const Days d = checked(s, "DATE", starts[i], i);
        const DayResult r = add_working_days(index, d, n[i]);
        if (r.status != CountStatus::OK) throw Error(detail::result_outside_message(s.calendar, d, n[i]), i);
        out[i] = day_of(r.day);
    });
}

void Calendar::add_calendar_days(std::span<const sys_days> starts, std::span<const std::int64_t> n, Land land,
                                 std::span<sys_days> out) const {
    check_sizes(out.size(), {starts.size(), n.size()});
    const CalendarState& s = *state_;
    const workdays::Land to = engine_land(land);
    for_each_date(s, out.size(), [&](WorkdayIndex& index, std::size_t i) {
        const Days d = checked(s, "DATE", starts[i], i);
        const DayResult r = workdays::add_calendar_days(index, d, n[i], to);
        if (r.status != CountStatus::OK) throw Error(detail::result_outside_message(s.calendar, d, n[i]), i);
        out[i] = day_of(r.day);
    });
}

void Calendar::between(std::span<const sys_days> from, std::span<const sys_days> to,
                       std::span<std::int64_t> out) const {
    check_sizes(out.size(), {from.size(), to.size()});
    const CalendarState& s = *state_;
    for_each_date(s, out.size(), [&](WorkdayIndex& index, std::size_t i) {
        const Days a = checked(s, "DATE1", from[i], i), b = checked(s, "DATE2", to[i], i);
        out[i] = working_days_between(index, a, b).count;
    });
}

void Calendar::between_inclusive(std::span<const sys_days> from, std::span<const sys_days> to,
                                 std::span<std::int64_t> out) const {
    check_sizes(out.size(), {from.size(), to.size()});
    const CalendarState& s = *state_;
    for_each_date(s, out.size(), [&](WorkdayIndex& index, std::size_t i) {
        const Days a = checked(s, "DATE1", from[i], i), b = checked(s, "DATE2", to[i], i);
        out[i] = inclusive_count(index, a, b);
    });
}

void Calendar::is_working_day(std::span<const sys_days> days, std::span<bool> out) const {
    check_sizes(out.size(), {days.size()});
    const CalendarState& s = *state_;
    for_each_date(s, out.size(), [&](WorkdayIndex& index, std::size_t i) {
        out[i] = check_day(index, checked(s, "DATE", days[i], i)).kind == DayKind::WORKING;
    });
}

}  // namespace v2
}  // namespace daycount

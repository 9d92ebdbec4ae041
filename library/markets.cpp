// markets.cpp - the market dates of daycount/markets.h over the markets
// layer (markets/): conventions, periods and schedules on a calendar's day
// count, the span forms a chunk of dates at a time, and joint calendars.
#include "daycount/markets.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "dates.h"
#include "joint_calendars.h"
#include "market_state.h"
#include "span_kernels.h"

namespace daycount {
inline namespace v2 {

namespace detail {

markets::MarketCalendar& market_tables(const CalendarState& s) {
    std::call_once(s.markets_once, [&] {
        build_whole_index(s);
        auto cal = std::make_shared<markets::MarketCalendar>(s.index);
        markets::market_calendar_build(*cal);
        s.markets = std::move(cal);
    });
    return *static_cast<markets::MarketCalendar*>(s.markets.get());
}

namespace {
std::string outside_years(const CalendarRules& cal) {
    return "outside the years of calendar '" + cal.name + "' (" + std::to_string(cal.first_year) + "-" +
           std::to_string(cal.last_year) + ")";
}
}  // namespace

std::string adjust_outside_message(const CalendarRules& cal, std::int64_t day, markets::Convention convention) {
    return "the result of " + date_text(day) + " (" + std::string(markets::convention_name(convention)) + ") lies " +
           outside_years(cal);
}

std::string period_outside_message(const CalendarRules& cal, std::int64_t day, markets::Period period) {
    return "the result of " + date_text(day) + " " + markets::period_text(period) + " lies " + outside_years(cal);
}

std::string schedule_fault_message(const markets::ScheduleFault& fault, const ScheduleFieldNames& names) {
    std::string_view field;
    switch (fault.field) {
        case markets::ScheduleField::FROM: field = names.from; break;
        case markets::ScheduleField::TO: field = names.to; break;
        case markets::ScheduleField::EVERY: field = names.every; break;
        case markets::ScheduleField::FIRST: field = names.first; break;
        case markets::ScheduleField::NEXT_TO_LAST: field = names.next_to_last; break;
    }
    return calendars::field_error(field, fault.value, fault.reason);
}

}  // namespace detail

using std::chrono::sys_days;
using detail::CalendarState;
using detail::inside;
using detail::with_index;
using engine::CalendarRules;
using engine::Days;
using workdays::CountStatus;
using workdays::DayResult;
using workdays::WorkdayIndex;

namespace {

// The public enumerations are the layer's, value for value.
static_assert(static_cast<int>(Convention::HALF_MONTH_MODIFIED_FOLLOWING) ==
              static_cast<int>(markets::Convention::HALF_MONTH_MODIFIED_FOLLOWING));
static_assert(static_cast<int>(TimeUnit::YEARS) == static_cast<int>(markets::TimeUnit::YEARS));
static_assert(static_cast<int>(Direction::BACKWARD) == static_cast<int>(markets::Direction::BACKWARD));
static_assert(static_cast<int>(PeriodKind::STUB) == static_cast<int>(markets::PeriodKind::STUB));

markets::Convention ours(Convention c) { return static_cast<markets::Convention>(c); }
markets::Period ours(Period p) { return {p.count, static_cast<markets::TimeUnit>(p.unit)}; }

std::int64_t day_number(sys_days d) { return d.time_since_epoch().count(); }
sys_days day_of(Days d) { return sys_days{std::chrono::days{d}}; }

// A date given, inside the calendar's years, else the fault.
Days checked(const CalendarState& s, std::string_view field, sys_days date, std::size_t index = Error::NO_INDEX) {
    const std::int64_t d = day_number(date);
    if (!inside(s.index, d)) throw Error(detail::outside_message(s.calendar, field, d), index);
    return static_cast<Days>(d);
}

void check_sizes(std::size_t out, std::initializer_list<std::size_t> inputs) {
    for (std::size_t size : inputs)
        if (size != out)
            throw Error("the spans differ in length: " + std::to_string(size) + " inputs for " + std::to_string(out) +
                        " results");
}

// One date from the count, without the tables (a single question need not
// pay for them): under the state's lock until its index is built.
template <class Answer>
DayResult one_date(const CalendarState& s, Answer answer) {
    return with_index(s, [&](WorkdayIndex& index) {
        markets::MarketCalendar cal(index);
        return answer(cal);
    });
}

// A span form over the layer's loops (span_kernels.h), the dates read and
// written as sys_days: `kernel(cal, in, out)` runs the loop;
// `fault(i, status)` is the message of a result outside the years at i.
template <class Kernel, class Fault>
void over_span(const CalendarState& s, std::span<const sys_days> days, std::span<sys_days> out, Kernel kernel,
               Fault fault) {
    check_sizes(out.size(), {days.size()});
    markets::MarketCalendar& cal = detail::market_tables(s);
    const sys_days* in = days.data();
    sys_days* to = out.data();
    const markets::SpanResult r = kernel(
        cal, [in](std::size_t i) { return day_number(in[i]); },
        [to](std::size_t i, Days d) { to[i] = day_of(d); });
    if (r.status == CountStatus::START_OUTSIDE)
        throw Error(detail::outside_message(s.calendar, "DATE", day_number(in[r.index])), r.index);
    if (r.status != CountStatus::OK) throw Error(fault(r.index), r.index);
}

}  // namespace

// ---------------------------------------------------------------- conventions and periods

Convention convention_named(std::string_view name, std::string_view field) {
    markets::Convention c;
    std::string reason;
    if (!markets::parse_convention(name, c, reason)) throw Error(calendars::field_error(field, name, reason));
    return static_cast<Convention>(c);
}

std::string convention_name(Convention convention) { return std::string(markets::convention_name(ours(convention))); }

std::vector<std::string> convention_names() {
    std::vector<std::string> names;
    for (const markets::ConventionInfo& c : markets::CONVENTIONS) names.emplace_back(c.name);
    return names;
}

Period period_named(std::string_view text, std::string_view field) {
    markets::Period p;
    std::string reason;
    if (!markets::parse_period(text, p, reason)) throw Error(calendars::field_error(field, text, reason));
    return {p.count, static_cast<TimeUnit>(p.unit)};
}

std::string period_text(Period period) { return markets::period_text(ours(period)); }

// ---------------------------------------------------------------- one date

sys_days adjust(const Calendar& cal, sys_days day, Convention convention) {
    const CalendarState& s = cal.state();
    const Days d = checked(s, "DATE", day);
    const DayResult r = one_date(s, [&](markets::MarketCalendar& m) { return markets::adjust(m, d, ours(convention)); });
    if (r.status != CountStatus::OK) throw Error(detail::adjust_outside_message(s.calendar, d, ours(convention)));
    return day_of(r.day);
}

sys_days add_period(const Calendar& cal, sys_days day, Period period, Convention convention, bool end_of_month) {
    const CalendarState& s = cal.state();
    const Days d = checked(s, "DATE", day);
    const DayResult r = one_date(
        s, [&](markets::MarketCalendar& m) { return markets::add_period(m, d, ours(period), ours(convention), end_of_month); });
    if (r.status != CountStatus::OK) throw Error(detail::period_outside_message(s.calendar, d, ours(period)));
    return day_of(r.day);
}

bool is_end_of_month(const Calendar& cal, sys_days day) {
    const CalendarState& s = cal.state();
    const Days d = checked(s, "DATE", day);
    bool end = false;
    one_date(s, [&](markets::MarketCalendar& m) {
        end = markets::is_end_of_month(m, d);
        return DayResult{CountStatus::OK, d};
    });
    return end;
}

sys_days last_working_day_of_month(const Calendar& cal, sys_days day) {
    const CalendarState& s = cal.state();
    const Days d = checked(s, "DATE", day);
    const DayResult r = one_date(s, [&](markets::MarketCalendar& m) { return markets::last_working_day_of_month(m, d); });
    if (r.status != CountStatus::OK)
        throw Error("DATE '" + detail::date_text(d) + "': no working day of calendar '" + s.calendar.name +
                    "' on or before the end of its month");
    return day_of(r.day);
}

// ---------------------------------------------------------------- many dates

// A span of sys_days as the 64-bit day numbers it holds, for the gathers: a
// time_point holds its duration, a duration its count, and nothing else.
// (Where the standard library counts days in 32 bits, WebAssembly's, the
// gathers are left out.)
static_assert(std::is_standard_layout_v<sys_days> && sizeof(sys_days) == sizeof(sys_days::rep));
const std::int64_t* day_numbers(const sys_days* d) { return reinterpret_cast<const std::int64_t*>(d); }
std::int64_t* day_numbers(sys_days* d) { return reinterpret_cast<std::int64_t*>(d); }

// The gathers where they answer (span_kernels.h), `kernel(m, from, count)`
// over the dates from `from` elsewhere.
template <class Kernel>
markets::SpanResult with_gathers(markets::MarketCalendar& m, markets::Convention c, std::int64_t shift,
                                 std::span<const sys_days> days, std::span<sys_days> out, Kernel kernel) {
    if constexpr (sizeof(sys_days::rep) != sizeof(std::int64_t)) return kernel(m, 0, days.size());  // WebAssembly's
    const markets::MarketTables t = markets::market_tables(m);
    const std::int8_t* moves = c == markets::Convention::UNADJUSTED ? nullptr : t.moves[static_cast<int>(c)];
    return markets::gathered_then(t, moves, day_numbers(days.data()), shift, day_numbers(out.data()), days.size(),
                                  [&](std::size_t from, std::size_t count) { return kernel(m, from, count); });
}

void adjust(const Calendar& cal, std::span<const sys_days> days, Convention convention, std::span<sys_days> out) {
    const CalendarState& s = cal.state();
    const markets::Convention c = ours(convention);
    over_span(
        s, days, out,
        [&](markets::MarketCalendar& m, auto in, auto to) {
            return with_gathers(m, c, 0, days, out, [&](markets::MarketCalendar& cal, std::size_t from, std::size_t n) {
                return markets::adjust_kernel(
                    cal, n, [&](std::size_t i) { return in(from + i); }, [&](std::size_t i, Days d) { to(from + i, d); },
                    c);
            });
        },
        [&](std::size_t i) { return detail::adjust_outside_message(s.calendar, day_number(days[i]), c); });
}

void add_period(const Calendar& cal, std::span<const sys_days> days, Period period, Convention convention,
                bool end_of_month, std::span<sys_days> out) {
    const CalendarState& s = cal.state();
    const markets::Period p = ours(period);
    const markets::Convention c = ours(convention);
    over_span(
        s, days, out,
        [&](markets::MarketCalendar& m, auto in, auto to) {
            const auto scalar = [&](markets::MarketCalendar& cal, std::size_t from, std::size_t n) {
                return markets::add_kernel(
                    cal, n, [&](std::size_t i) { return in(from + i); }, [count = p.count](std::size_t) { return count; },
                    [&](std::size_t i, Days d) { to(from + i, d); }, p.unit, c, end_of_month);
            };
            // Days and weeks: the day reached moved, eight at a time.
            const std::int64_t shift = markets::period_shift(p);
            if (shift == 0) return scalar(m, 0, days.size());
            return with_gathers(m, c, shift, days, out, scalar);
        },
        [&](std::size_t i) { return detail::period_outside_message(s.calendar, day_number(days[i]), p); });
}

void add_period(const Calendar& cal, std::span<const sys_days> days, std::span<const std::int32_t> counts,
                TimeUnit unit, Convention convention, bool end_of_month, std::span<sys_days> out) {
    check_sizes(out.size(), {days.size(), counts.size()});
    const CalendarState& s = cal.state();
    const auto u = static_cast<markets::TimeUnit>(unit);
    const std::int32_t* n = counts.data();
    over_span(
        s, days, out,
        [&](markets::MarketCalendar& m, auto in, auto to) {
            return markets::add_kernel(
                m, days.size(), in, [n](std::size_t i) { return n[i]; }, to, u, ours(convention), end_of_month);
        },
        [&](std::size_t i) { return detail::period_outside_message(s.calendar, day_number(days[i]), {n[i], u}); });
}

// ---------------------------------------------------------------- schedules

std::vector<ScheduleDate> schedule(const Calendar& cal, const ScheduleRequest& request) {
    const CalendarState& s = cal.state();
    const auto field_day = [&](std::string_view field, sys_days d) { return checked(s, field, d); };
    markets::ScheduleRequest rq;
    rq.from = field_day("FROM", request.from);
    rq.to = field_day("TO", request.to);
    rq.every = ours(request.every);
    rq.direction = static_cast<markets::Direction>(request.direction);
    if (request.first) rq.first = field_day("first", *request.first);
    if (request.next_to_last) rq.next_to_last = field_day("next_to_last", *request.next_to_last);
    rq.convention = ours(request.convention);
    if (request.end_convention) rq.end_convention = ours(*request.end_convention);
    rq.end_of_month = request.end_of_month;
    const markets::ScheduleResult r = markets::make_schedule(detail::market_tables(s), rq);
    if (r.status != markets::ScheduleStatus::OK) throw Error(detail::schedule_fault_message(r.fault, {}));
    std::vector<ScheduleDate> out;
    out.reserve(r.dates.size());
    for (const markets::ScheduleDate& d : r.dates)
        out.push_back({day_of(d.date), day_of(d.unadjusted), static_cast<PeriodKind>(d.kind)});
    return out;
}

// ---------------------------------------------------------------- joint calendars

Calendar joined(std::span<const Calendar> calendars) {
    std::vector<const CalendarRules*> parts;
    for (const Calendar& c : calendars) parts.push_back(&c.state().calendar);
    CalendarRules joint;
    std::string error;
    if (!engine::join_calendars(parts, joint, error)) throw Error(error);
    // A calendar left alone is that calendar.
    for (const Calendar& c : calendars)
        if (engine::same_calendar(c.state().calendar, joint)) return c;
    // A source that finds it again: the calendars' own, when each is a
    // plain named one.
    CalendarDefinition definition;
    for (const Calendar& c : calendars) {
        const CalendarDefinition& d = c.definition();
        if (d.source.empty() || d.weekend || !d.extra_days.empty()) {
            definition.source.clear();
            break;
        }
        definition.source += (definition.source.empty() ? "" : "+") + d.source;
    }
    return detail::calendar_from_state(std::make_shared<const CalendarState>(std::move(joint), std::move(definition)));
}

Calendar joined(const Calendar& a, const Calendar& b) {
    const Calendar both[] = {a, b};
    return joined(std::span<const Calendar>(both));
}

}  // namespace v2
}  // namespace daycount

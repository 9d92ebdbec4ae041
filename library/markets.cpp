// markets.cpp - the market dates of daycount/markets.h over the markets
// layer (markets/): conventions, periods and schedules on a calendar's day
// count, the span forms a chunk of dates at a time, and joint calendars.
#include "daycount/markets.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "dates.h"
#include "daycount_internal.h"
#include "joint_calendars.h"
#include "market_state.h"
#include "span_kernel.h"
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
        s.markets_made.store(true, std::memory_order_release);
    });
    return *static_cast<markets::MarketCalendar*>(s.markets.get());
}

markets::MarketCalendar* market_tables_made(const CalendarState& s) {
    if (!s.markets_made.load(std::memory_order_acquire)) return nullptr;
    return static_cast<markets::MarketCalendar*>(s.markets.get());
}

}  // namespace detail

using detail::CalendarState;
using detail::inside;
using detail::with_index;
using engine::CalendarRules;
using engine::Days;
using std::chrono::sys_days;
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
        cal, [in](std::size_t i) { return day_number(in[i]); }, [to](std::size_t i, Days d) { to[i] = day_of(d); });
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

std::string convention_rule(Convention convention) {
    return std::string(markets::CONVENTIONS[static_cast<int>(ours(convention))].rule);
}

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
    const CalendarState& s = detail::state_of(cal);
    const Days d = checked(s, "DATE", day);
    const DayResult r =
        one_date(s, [&](markets::MarketCalendar& m) { return markets::adjust(m, d, ours(convention)); });
    if (r.status != CountStatus::OK) throw Error(detail::adjust_outside_message(s.calendar, d, ours(convention)));
    return day_of(r.day);
}

sys_days add_period(const Calendar& cal, sys_days day, Period period, Convention convention, bool end_of_month) {
    const CalendarState& s = detail::state_of(cal);
    const Days d = checked(s, "DATE", day);
    const DayResult r = one_date(s, [&](markets::MarketCalendar& m) {
        return markets::add_period(m, d, ours(period), ours(convention), end_of_month);
    });
    if (r.status != CountStatus::OK) throw Error(detail::period_outside_message(s.calendar, d, ours(period)));
    return day_of(r.day);
}

bool is_end_of_month(const Calendar& cal, sys_days day) {
    const CalendarState& s = detail::state_of(cal);
    const Days d = checked(s, "DATE", day);
    bool end = false;
    one_date(s, [&](markets::MarketCalendar& m) {
        end = markets::is_end_of_month(m, d);
        return DayResult{CountStatus::OK, d};
    });
    return end;
}

sys_days last_working_day_of_month(const Calendar& cal, sys_days day) {
    const CalendarState& s = detail::state_of(cal);
    const Days d = checked(s, "DATE", day);
    const DayResult r =
        one_date(s, [&](markets::MarketCalendar& m) { return markets::last_working_day_of_month(m, d); });
    if (r.status != CountStatus::OK)
        throw Error("DATE '" + calendars::date_text(d) + "': no working day of calendar '" + s.calendar.name +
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
    const CalendarState& s = detail::state_of(cal);
    const markets::Convention c = ours(convention);
    over_span(
        s, days, out,
        [&](markets::MarketCalendar& m, auto in, auto to) {
            return with_gathers(m, c, 0, days, out, [&](markets::MarketCalendar& cal, std::size_t from, std::size_t n) {
                return markets::adjust_kernel(
                    cal, n, [&](std::size_t i) { return in(from + i); },
                    [&](std::size_t i, Days d) { to(from + i, d); }, c);
            });
        },
        [&](std::size_t i) { return detail::adjust_outside_message(s.calendar, day_number(days[i]), c); });
}

void add_period(const Calendar& cal, std::span<const sys_days> days, Period period, Convention convention,
                bool end_of_month, std::span<sys_days> out) {
    const CalendarState& s = detail::state_of(cal);
    const markets::Period p = ours(period);
    const markets::Convention c = ours(convention);
    over_span(
        s, days, out,
        [&](markets::MarketCalendar& m, auto in, auto to) {
            const auto scalar = [&](markets::MarketCalendar& cal, std::size_t from, std::size_t n) {
                return markets::add_kernel(
                    cal, n, [&](std::size_t i) { return in(from + i); },
                    [count = p.count](std::size_t) { return count; }, [&](std::size_t i, Days d) { to(from + i, d); },
                    p.unit, c, end_of_month);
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
    const CalendarState& s = detail::state_of(cal);
    const auto u = static_cast<markets::TimeUnit>(unit);
    const std::int32_t* n = counts.data();
    over_span(
        s, days, out,
        [&](markets::MarketCalendar& m, auto in, auto to) {
            return markets::add_kernel(
                m, days.size(), in, [n](std::size_t i) { return n[i]; }, to, u, ours(convention), end_of_month);
        },
        [&](std::size_t i) {
            return detail::period_outside_message(s.calendar, day_number(days[i]), {n[i], u});
        });
}

// ---------------------------------------------------------------- schedules

namespace {

// The layer's request of a public one, its dates as `day(field, date)`
// gives them.
template <class Day>
markets::ScheduleRequest layer_request(const ScheduleRequest& request, Day day) {
    markets::ScheduleRequest rq;
    rq.from = day("FROM", request.from);
    rq.to = day("TO", request.to);
    rq.every = ours(request.every);
    rq.direction = static_cast<markets::Direction>(request.direction);
    if (request.first) rq.first = day("first", *request.first);
    if (request.next_to_last) rq.next_to_last = day("next_to_last", *request.next_to_last);
    rq.convention = ours(request.convention);
    if (request.end_convention) rq.end_convention = ours(*request.end_convention);
    rq.end_of_month = request.end_of_month;
    return rq;
}

std::vector<ScheduleDate> public_dates(const std::vector<markets::ScheduleDate>& dates) {
    std::vector<ScheduleDate> out;
    out.reserve(dates.size());
    for (const markets::ScheduleDate& d : dates)
        out.push_back({day_of(d.date), day_of(d.unadjusted), static_cast<PeriodKind>(d.kind)});
    return out;
}

}  // namespace

std::vector<ScheduleDate> schedule(const Calendar& cal, const ScheduleRequest& request) {
    const CalendarState& s = detail::state_of(cal);
    const markets::ScheduleRequest rq =
        layer_request(request, [&](std::string_view field, sys_days d) { return checked(s, field, d); });
    const markets::ScheduleResult r = markets::make_schedule(detail::market_tables(s), rq);
    if (r.status != markets::ScheduleStatus::OK) throw Error(detail::schedule_fault_message(r.fault, {}));
    return public_dates(r.dates);
}

// ---------------------------------------------------------------- day numbers

namespace {

using detail::ElementFault;

std::string adjust_words(const CalendarRules& cal, const ElementFault& f) {
    return detail::adjust_outside_message(cal, f.day, static_cast<markets::Convention>(f.n));
}

template <markets::TimeUnit UNIT>
std::string period_words(const CalendarRules& cal, const ElementFault& f) {
    return detail::period_outside_message(cal, f.day, {static_cast<std::int32_t>(f.n), UNIT});
}
constexpr std::string (*PERIOD_WORDS[])(const CalendarRules&, const ElementFault&) = {
    period_words<markets::TimeUnit::DAYS>, period_words<markets::TimeUnit::WEEKS>,
    period_words<markets::TimeUnit::MONTHS>, period_words<markets::TimeUnit::YEARS>};
static_assert(std::size(PERIOD_WORDS) == static_cast<std::size_t>(TimeUnit::YEARS) + 1);

std::string unit_words(const CalendarRules&, const ElementFault& f) {
    return "UNIT " + std::to_string(f.n) + ": no such unit of time (0 days, 1 weeks, 2 months, 3 years)";
}

// Runs element(cal, i, fault) for i = 0 .. size - 1 on the state's market
// calendar with its tables, up to the first that returns false: that
// element's place and message (span_kernel.h's run_span, for the market
// dates).
template <class Element>
SpanFault run_market_span(const CalendarState& s, std::size_t size, Element&& element) {
    if (size == 0) return {};
    markets::MarketCalendar& cal = detail::market_tables(s);
    ElementFault fault;  // set by the element that fails
    for (std::size_t i = 0; i < size; ++i)
        if (!element(cal, i, fault)) [[unlikely]]
            return {i, detail::fault_message(s.calendar, fault)};
    return {};
}

}  // namespace

SpanFault try_adjust(const Calendar& cal, std::size_t size, Strided<const DayNumber> days, Convention convention,
                     Strided<DayNumber> out) {
    const CalendarState& s = detail::state_of(cal);
    const markets::Convention c = ours(convention);
    return run_market_span(s, size, [&](markets::MarketCalendar& m, std::size_t i, ElementFault& f) {
        const DayNumber d = days[i];
        if (d == MISSING_DAY) {
            out[i] = MISSING_DAY;
            return true;
        }
        if (!markets::market_inside_wide(m, d)) [[unlikely]]
            return f.outside("DATE", d);
        const DayResult r = markets::adjust(m, static_cast<Days>(d), c);
        if (r.status != CountStatus::OK) [[unlikely]]
            return f.other(adjust_words, "DATE", d, static_cast<int>(c));
        out[i] = r.day;
        return true;
    });
}

SpanFault try_add_period(const Calendar& cal, std::size_t size, Strided<const DayNumber> days,
                         Strided<const std::int64_t> counts, Strided<const TimeUnit> units, Convention convention,
                         bool end_of_month, Strided<DayNumber> out) {
    const CalendarState& s = detail::state_of(cal);
    const markets::Convention c = ours(convention);
    const auto period_of = [](std::int64_t count, std::uint8_t unit) {
        return markets::Period{static_cast<std::int32_t>(std::clamp<std::int64_t>(count, -markets::PERIOD_COUNT_LIMIT,
                                                                                  markets::PERIOD_COUNT_LIMIT)),
                               static_cast<markets::TimeUnit>(unit)};
    };
    // One period for all (a broadcast count and unit): read once.
    if (size > 0 && counts.stride == 0 && units.stride == 0 &&
        static_cast<std::uint8_t>(units[0]) <= static_cast<std::uint8_t>(TimeUnit::YEARS)) {
        const auto unit = static_cast<std::uint8_t>(units[0]);
        const markets::Period p = period_of(counts[0], unit);
        return run_market_span(s, size, [&](markets::MarketCalendar& m, std::size_t i, ElementFault& f) {
            const DayNumber d = days[i];
            if (d == MISSING_DAY) {
                out[i] = MISSING_DAY;
                return true;
            }
            if (!markets::market_inside_wide(m, d)) [[unlikely]]
                return f.outside("DATE", d);
            const DayResult r = markets::add_period(m, static_cast<Days>(d), p, c, end_of_month);
            if (r.status != CountStatus::OK) [[unlikely]]
                return f.other(PERIOD_WORDS[unit], "DATE", d, p.count);
            out[i] = r.day;
            return true;
        });
    }
    return run_market_span(s, size, [&](markets::MarketCalendar& m, std::size_t i, ElementFault& f) {
        const DayNumber d = days[i];
        if (d == MISSING_DAY) {
            out[i] = MISSING_DAY;
            return true;
        }
        if (!markets::market_inside_wide(m, d)) [[unlikely]]
            return f.outside("DATE", d);
        const auto unit = static_cast<std::uint8_t>(units[i]);
        if (unit > static_cast<std::uint8_t>(TimeUnit::YEARS)) [[unlikely]]
            return f.other(unit_words, "UNIT", d, unit);
        const markets::Period p = period_of(counts[i], unit);
        const DayResult r = markets::add_period(m, static_cast<Days>(d), p, c, end_of_month);
        if (r.status != CountStatus::OK) [[unlikely]]
            return f.other(PERIOD_WORDS[unit], "DATE", d, p.count);
        out[i] = r.day;
        return true;
    });
}

// ---------------------------------------------------------------- for daycalc (daycount_internal.h)

namespace internal {

using detail::state_of;

static_assert(PERIOD_COUNT_LIMIT == markets::PERIOD_COUNT_LIMIT);
static_assert(static_cast<int>(DEFAULT_CONVENTION) == static_cast<int>(markets::DEFAULT_CONVENTION));

bool parse_convention(std::string_view text, Convention& out, std::string& reason) {
    markets::Convention c;
    if (!markets::parse_convention(text, c, reason)) return false;
    out = static_cast<Convention>(c);
    return true;
}

bool parse_period(std::string_view text, Period& out, std::string& reason) {
    markets::Period p;
    if (!markets::parse_period(text, p, reason)) return false;
    out = {p.count, static_cast<TimeUnit>(p.unit)};
    return true;
}

namespace {

// `answer(market calendar)` on the tables once made, else on the count
// alone: once the index is built, over one market calendar of the state's
// that only reads it; before, over one of its own under the lock.
template <class Answer>
auto on_market(const CalendarState& s, Answer answer) {
    if (markets::MarketCalendar* m = detail::market_tables_made(s)) return answer(*m);
    if (s.built.load(std::memory_order_acquire)) {
        void* made = s.market_count_made.load(std::memory_order_acquire);
        if (made == nullptr) {  // (std::call_once costs more than the question, a question at a time)
            std::lock_guard<std::mutex> guard(s.lock);
            if (!s.market_count) s.market_count = std::make_shared<markets::MarketCalendar>(s.index);
            made = s.market_count.get();
            s.market_count_made.store(made, std::memory_order_release);
        }
        return answer(*static_cast<markets::MarketCalendar*>(made));
    }
    return with_index(s, [&](WorkdayIndex& index) {
        markets::MarketCalendar m(index);
        return answer(m);
    });
}

bool answered(const DayResult& r, Days& out) {
    if (r.status != CountStatus::OK) return false;
    out = r.day;
    return true;
}

}  // namespace

bool market_adjust(const Calendar& cal, Days day, Convention convention, Days& out) {
    return answered(
        on_market(state_of(cal), [&](markets::MarketCalendar& m) { return markets::adjust(m, day, ours(convention)); }),
        out);
}

bool market_add_period(const Calendar& cal, Days day, Period period, Convention convention, bool end_of_month,
                       Days& out) {
    return answered(on_market(state_of(cal),
                              [&](markets::MarketCalendar& m) {
                                  return markets::add_period(m, day, ours(period), ours(convention), end_of_month);
                              }),
                    out);
}

bool market_schedule(const Calendar& cal, const ScheduleRequest& request, const ScheduleFieldNames& names,
                     std::vector<ScheduleDate>& out, std::string& error) {
    const markets::ScheduleRequest rq =
        layer_request(request, [](std::string_view, sys_days d) { return static_cast<Days>(day_number(d)); });
    const markets::ScheduleResult r =
        on_market(state_of(cal), [&](markets::MarketCalendar& m) { return markets::make_schedule(m, rq); });
    if (r.status != markets::ScheduleStatus::OK) {
        error = detail::schedule_fault_message(r.fault, names);
        return false;
    }
    out = public_dates(r.dates);
    return true;
}

MarketTables market_tables(const Calendar& cal) { return markets::market_tables(detail::market_tables(state_of(cal))); }

}  // namespace internal

// ---------------------------------------------------------------- joint calendars

Calendar joined(std::span<const Calendar> calendars) {
    std::vector<const CalendarRules*> parts;
    for (const Calendar& c : calendars) parts.push_back(&detail::state_of(c).calendar);
    CalendarRules joint;
    std::string error;
    if (!engine::join_calendars(parts, joint, error)) throw Error(error);
    // A calendar left alone is that calendar.
    for (const Calendar& c : calendars)
        if (engine::same_calendar(detail::state_of(c).calendar, joint)) return c;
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

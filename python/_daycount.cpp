// _daycount.cpp - the C++ half of the Python module daycount: the calendar
// and the loops over day numbers.
//
// The Python half (daycount/__init__.py) turns what the caller passes into
// C-contiguous int64 day numbers (numpy's datetime64[D] viewed as int64: days
// since 1970-01-01, as the engine counts them), broadcasts them, and makes
// the result array; the loops here run over those buffers without the GIL
// and answer None, or (flat index, message) for the first element that
// cannot be answered.  An input of one element stands for every element
// (a broadcast scalar).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dates.h"
#include "daycount/daycount.h"
#include "market_state.h"
#include "message_text.h"
#include "state.h"

#ifndef DAYCOUNT_CALENDARS_FROM_MODULE
#error "the build names the installed calendar folder relative to the module's folder"
#endif

namespace py = pybind11;

namespace daycount::python {

using calendars::CalendarFolders;
using detail::CalendarState;
using detail::inside;
using engine::Days;
using workdays::CountStatus;
using workdays::DayKind;
using workdays::DayResult;
using workdays::WorkdayIndex;

namespace {

// numpy's NaT in an int64 view of datetime64.
constexpr std::int64_t NAT = std::numeric_limits<std::int64_t>::min();

using Days64 = py::array_t<std::int64_t, py::array::c_style>;
using Flags = py::array_t<bool, py::array::c_style>;
using Fault = std::optional<std::pair<std::size_t, std::string>>;

CalendarFolders module_folders() { return daycount::detail::calendar_folders_from(DAYCOUNT_CALENDARS_FROM_MODULE); }

std::vector<std::pair<std::int64_t, std::string>> day_list(const std::vector<daycount::ExtraDay>& days) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    for (const daycount::ExtraDay& d : days) out.emplace_back(d.date.time_since_epoch().count(), d.name);
    return out;
}

// The calendar from its definition: its source (a name or a path), its
// weekend as text (None: the source's), and extra days as (day number, name).
daycount::Calendar make_calendar(const std::string& source, const std::optional<std::string>& weekend,
                                 const std::vector<std::pair<std::int64_t, std::string>>& extra_days) {
    daycount::CalendarDefinition def;
    def.source = source;
    if (weekend) def.weekend = daycount::parse_weekend(*weekend, "weekend");
    for (const auto& [day, name] : extra_days)
        def.extra_days.push_back({std::chrono::sys_days{std::chrono::days{day}}, name});
    return daycount::detail::define_in(module_folders(), def);
}

// A checked input: `size` elements, one standing for all.
struct Input {
    const std::int64_t* data;
    std::size_t step;  // 0 for a broadcast element, 1 otherwise
};

Input input(const Days64& a, std::size_t size, const char* what) {
    const auto n = static_cast<std::size_t>(a.size());
    if (n != 1 && n != size)
        throw std::invalid_argument(std::string("daycount: ") + what + " holds " + std::to_string(n) +
                                    " elements for " + std::to_string(size) + " results");
    return {a.data(), n == 1 ? std::size_t{0} : std::size_t{1}};
}

// Runs `answer(index, i)` for every element without the GIL, stopping at
// the first fault it reports.
template <class Answer>
Fault run(const CalendarState& s, std::size_t size, Answer&& answer) {
    Fault fault;
    {
        py::gil_scoped_release unlocked;
        daycount::detail::with_index(
            s,
            [&](WorkdayIndex& index) {
                for (std::size_t i = 0; i < size && !fault; ++i) answer(index, i, fault);
                return 0;
            },
            size);
    }
    return fault;
}

std::string outside(const CalendarState& s, const char* field, std::int64_t day) {
    return day == NAT ? std::string(field) + " is NaT (not a time)"
                      : detail::outside_message(s.calendar, field, day);
}

// land: 0 any, 1 after, 2 before; calendar_days false: working days.
Fault add(const daycount::Calendar& cal, const Days64& dates, const Days64& counts, Days64 out,
          bool calendar_days, int land) {
    const CalendarState& s = cal.state();
    const auto size = static_cast<std::size_t>(out.size());
    const Input d = input(dates, size, "dates"), n = input(counts, size, "counts");
    std::int64_t* result = out.mutable_data();
    using workdays::Land;
    const Land to = land == 1 ? Land::AFTER : land == 2 ? Land::BEFORE : Land::ANY;
    return run(s, size, [&](WorkdayIndex& index, std::size_t i, Fault& fault) {
        const std::int64_t start = d.data[i * d.step], k = n.data[i * n.step];
        if (start == NAT) {
            result[i] = NAT;
            return;
        }
        if (!inside(index, start)) {
            fault.emplace(i, outside(s, "DATE", start));
            return;
        }
        const DayResult r = calendar_days ? workdays::add_calendar_days(index, static_cast<Days>(start), k, to)
                                          : workdays::add_working_days(index, static_cast<Days>(start), k);
        if (r.status != CountStatus::OK) {
            fault.emplace(i, detail::result_outside_message(s.calendar, start, k));
            return;
        }
        result[i] = r.day;
    });
}

Fault between(const daycount::Calendar& cal, const Days64& from, const Days64& to, Days64 out, bool inclusive) {
    const CalendarState& s = cal.state();
    const auto size = static_cast<std::size_t>(out.size());
    const Input a = input(from, size, "begin dates"), b = input(to, size, "end dates");
    std::int64_t* result = out.mutable_data();
    return run(s, size, [&](WorkdayIndex& index, std::size_t i, Fault& fault) {
        const std::int64_t x = a.data[i * a.step], y = b.data[i * b.step];
        if (!inside(index, x)) {
            fault.emplace(i, outside(s, "DATE1", x));
            return;
        }
        if (!inside(index, y)) {
            fault.emplace(i, outside(s, "DATE2", y));
            return;
        }
        const Days f = static_cast<Days>(x), t = static_cast<Days>(y);
        result[i] = inclusive ? detail::inclusive_count(index, f, t) : workdays::working_days_between(index, f, t).count;
    });
}

Fault is_working_day(const daycount::Calendar& cal, const Days64& dates, Flags out) {
    const CalendarState& s = cal.state();
    const auto size = static_cast<std::size_t>(out.size());
    const Input d = input(dates, size, "dates");
    bool* result = out.mutable_data();
    return run(s, size, [&](WorkdayIndex& index, std::size_t i, Fault& fault) {
        const std::int64_t day = d.data[i * d.step];
        if (!inside(index, day)) {
            fault.emplace(i, outside(s, "DATE", day));
            return;
        }
        result[i] = workdays::check_day(index, static_cast<Days>(day)).kind == DayKind::WORKING;
    });
}

// ---------------------------------------------------------------- market dates
//
// Conventions, periods and schedules (daycount/markets.h) over the
// calendar's market tables (library/market_state.h), made by the first of
// these calls on a calendar; NaT gives NaT.

using Counts = py::array_t<std::int64_t, py::array::c_style>;
using Units = py::array_t<std::uint8_t, py::array::c_style>;

markets::Convention convention_of(const std::string& name, const char* field) {
    markets::Convention c;
    std::string reason;
    if (!markets::parse_convention(name, c, reason)) throw daycount::Error(calendars::field_error(field, name, reason));
    return c;
}

// Runs `answer(cal, i)` for every element without the GIL on the
// calendar's market tables, stopping at the first fault it reports.
template <class Answer>
Fault run_market(const CalendarState& s, std::size_t size, Answer&& answer) {
    Fault fault;
    py::gil_scoped_release unlocked;
    markets::MarketCalendar& cal = detail::market_tables(s);
    for (std::size_t i = 0; i < size && !fault; ++i) answer(cal, i, fault);
    return fault;
}

Fault adjust(const daycount::Calendar& calendar, const Days64& dates, Days64 out, const std::string& convention) {
    const CalendarState& s = calendar.state();
    const markets::Convention c = convention_of(convention, "convention");
    const auto size = static_cast<std::size_t>(out.size());
    const Input d = input(dates, size, "dates");
    std::int64_t* result = out.mutable_data();
    return run_market(s, size, [&](markets::MarketCalendar& cal, std::size_t i, Fault& fault) {
        const std::int64_t day = d.data[i * d.step];
        if (day == NAT) {
            result[i] = NAT;
            return;
        }
        if (!inside(s.index, day)) {
            fault.emplace(i, outside(s, "DATE", day));
            return;
        }
        const DayResult r = markets::adjust(cal, static_cast<Days>(day), c);
        if (r.status != CountStatus::OK) {
            fault.emplace(i, detail::adjust_outside_message(s.calendar, day, c));
            return;
        }
        result[i] = r.day;
    });
}

// counts and units broadcast with the dates: a period each (units as
// markets::TimeUnit).
Fault add_period(const daycount::Calendar& calendar, const Days64& dates, const Counts& counts, const Units& units,
                 Days64 out, const std::string& convention, bool end_of_month) {
    const CalendarState& s = calendar.state();
    const markets::Convention c = convention_of(convention, "convention");
    const auto size = static_cast<std::size_t>(out.size());
    const Input d = input(dates, size, "dates"), n = input(counts, size, "periods");
    const auto u_size = static_cast<std::size_t>(units.size());
    if (u_size != 1 && u_size != size) throw std::invalid_argument("daycount: the units differ from the periods");
    const std::uint8_t* u = units.data();
    const std::size_t u_step = u_size == 1 ? 0 : 1;
    std::int64_t* result = out.mutable_data();
    return run_market(s, size, [&](markets::MarketCalendar& cal, std::size_t i, Fault& fault) {
        const std::int64_t day = d.data[i * d.step], k = n.data[i * n.step];
        if (day == NAT) {
            result[i] = NAT;
            return;
        }
        if (!inside(s.index, day)) {
            fault.emplace(i, outside(s, "DATE", day));
            return;
        }
        const auto unit = static_cast<markets::TimeUnit>(u[i * u_step]);
        const markets::Period p{static_cast<std::int32_t>(std::clamp<std::int64_t>(k, -markets::PERIOD_COUNT_LIMIT,
                                                                                     markets::PERIOD_COUNT_LIMIT)),
                                unit};
        const DayResult r = markets::add_period(cal, static_cast<Days>(day), p, c, end_of_month);
        if (r.status != CountStatus::OK) {
            fault.emplace(i, detail::period_outside_message(s.calendar, day, p));
            return;
        }
        result[i] = r.day;
    });
}

// The schedule's dates, unadjusted dates and kinds (0 start, 1 regular,
// 2 stub) as lists; ValueError naming the field at fault.
py::tuple schedule(const daycount::Calendar& calendar, std::int64_t from, std::int64_t to, const std::string& every,
                   bool backward, std::optional<std::int64_t> first, std::optional<std::int64_t> next_to_last,
                   const std::string& convention, const std::optional<std::string>& end_convention, bool end_of_month) {
    const CalendarState& s = calendar.state();
    const struct {
        const char* field;
        std::optional<std::int64_t> day;
    } given[] = {{"FROM", from}, {"TO", to}, {"first", first}, {"next_to_last", next_to_last}};
    for (const auto& g : given)
        if (g.day && !inside(s.index, *g.day)) throw daycount::Error(outside(s, g.field, *g.day));
    markets::ScheduleRequest rq;
    rq.from = static_cast<Days>(from);
    rq.to = static_cast<Days>(to);
    std::string reason;
    if (!markets::parse_period(every, rq.every, reason))
        throw daycount::Error(calendars::field_error("every", every, reason));
    rq.direction = backward ? markets::Direction::BACKWARD : markets::Direction::FORWARD;
    if (first) rq.first = static_cast<Days>(*first);
    if (next_to_last) rq.next_to_last = static_cast<Days>(*next_to_last);
    rq.convention = convention_of(convention, "convention");
    if (end_convention) rq.end_convention = convention_of(*end_convention, "end_convention");
    rq.end_of_month = end_of_month;
    markets::ScheduleResult r;
    {
        py::gil_scoped_release unlocked;
        r = markets::make_schedule(detail::market_tables(s), rq);
    }
    if (r.status != markets::ScheduleStatus::OK)
        throw daycount::Error(detail::schedule_fault_message(r.fault, {}));
    std::vector<std::int64_t> dates, unadjusted;
    std::vector<int> kinds;
    for (const markets::ScheduleDate& d : r.dates) {
        dates.push_back(d.date);
        unadjusted.push_back(d.unadjusted);
        kinds.push_back(static_cast<int>(d.kind));
    }
    return py::make_tuple(dates, unadjusted, kinds);
}

// A period's text as (count, unit); ValueError "period 'TEXT': reason".
std::pair<std::int64_t, int> parse_period(const std::string& text) {
    markets::Period p;
    std::string reason;
    if (!markets::parse_period(text, p, reason)) throw daycount::Error(calendars::field_error("period", text, reason));
    return {p.count, static_cast<int>(p.unit)};
}

}  // namespace

}  // namespace daycount::python

PYBIND11_MODULE(_daycount, m) {
    using namespace daycount::python;
    m.doc() = "The C++ half of daycount: the calendar and the loops (see the package daycount).";
    m.attr("__version__") = DAYCOUNT_VERSION_STRING;
    m.attr("DEFAULT_CALENDAR") = std::string(daycount::DEFAULT_CALENDAR);
    m.attr("EXTRA_DAY_NAME") = std::string(daycount::EXTRA_DAY_NAME);
    py::register_exception<daycount::Error>(m, "Error", PyExc_ValueError);

    py::class_<daycount::Calendar>(m, "Calendar", "A calendar (daycount::Calendar); daycount.Calendar wraps it.")
        .def(py::init(&make_calendar), py::arg("source"), py::arg("weekend"), py::arg("extra_days"))
        .def_property_readonly("name", &daycount::Calendar::name)
        .def_property_readonly("description", &daycount::Calendar::description)
        .def_property_readonly("origin", &daycount::Calendar::origin)
        .def_property_readonly("first_year", &daycount::Calendar::first_year)
        .def_property_readonly("last_year", &daycount::Calendar::last_year)
        .def_property_readonly("weekmask", [](const daycount::Calendar& c) { return daycount::weekmask(c.weekend()); })
        .def_property_readonly("source", [](const daycount::Calendar& c) { return c.definition().source; })
        .def_property_readonly("weekend_given",
                               [](const daycount::Calendar& c) -> std::optional<std::string> {
                                   const auto& w = c.definition().weekend;
                                   if (!w) return std::nullopt;
                                   return daycount::weekmask(*w);
                               })
        .def_property_readonly("extra_days", [](const daycount::Calendar& c) { return day_list(c.definition().extra_days); })
        .def_static(
            "from_toml",
            [](const std::string& text, const std::string& file) { return daycount::Calendar::from_toml(text, file); },
            py::arg("text"), py::arg("file"))
        .def("toml", &daycount::Calendar::toml)
        .def(
            "holidays",
            [](const daycount::Calendar& c, int first, int last) {
                std::vector<std::pair<std::int64_t, std::string>> out;
                for (const daycount::Holiday& h : c.holidays(first, last))
                    out.emplace_back(h.date.time_since_epoch().count(), h.name);
                return out;
            },
            py::arg("first_year"), py::arg("last_year"));

    // The arrays are taken as they are (noconvert): a copy made to fit
    // would take the answers away from the caller's array.
    m.def("add", &add, py::arg("cal"), py::arg("dates").noconvert(), py::arg("counts").noconvert(),
          py::arg("out").noconvert(), py::arg("calendar_days"), py::arg("land"));
    m.def("between", &between, py::arg("cal"), py::arg("begin").noconvert(), py::arg("end").noconvert(),
          py::arg("out").noconvert(), py::arg("inclusive"));
    m.def("is_working_day", &is_working_day, py::arg("cal"), py::arg("dates").noconvert(),
          py::arg("out").noconvert());
    m.def(
        "quoted_input", [](const std::string& text) { return daycount::calendars::quoted_input(text); }, py::arg("text"),
        "Text in single quotes for a message, short and with its control characters escaped, as the library's.");
    m.def(
        "read_extra_days", [](const std::string& path) { return day_list(daycount::read_extra_days(path)); },
        py::arg("path"));

    // Market dates.
    m.def("adjust", &adjust, py::arg("cal"), py::arg("dates").noconvert(), py::arg("out").noconvert(),
          py::arg("convention"));
    m.def("add_period", &add_period, py::arg("cal"), py::arg("dates").noconvert(), py::arg("counts").noconvert(),
          py::arg("units").noconvert(), py::arg("out").noconvert(), py::arg("convention"), py::arg("end_of_month"));
    m.def("schedule", &schedule, py::arg("cal"), py::arg("start"), py::arg("end"), py::arg("every"),
          py::arg("backward"), py::arg("first"), py::arg("next_to_last"), py::arg("convention"),
          py::arg("end_convention"), py::arg("end_of_month"));
    m.def("parse_period", &parse_period, py::arg("text"));
    m.def(
        "convention_name",
        [](const std::string& text) {
            return std::string(daycount::markets::convention_name(convention_of(text, "convention")));
        },
        py::arg("text"));
    m.def("conventions", [] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const daycount::markets::ConventionInfo& c : daycount::markets::CONVENTIONS)
            out.emplace_back(c.name, c.rule);
        return out;
    });
    m.def(
        "joined", [](const std::vector<daycount::Calendar>& cals) { return daycount::joined(cals); },
        py::arg("calendars"));
}

// _daycount.cpp - the C++ half of the Python module daycount: the calendar
// and the counts over numpy's buffers.
//
// The Python half (daycount/__init__.py) turns what the caller passes into
// int64 day numbers (numpy's datetime64[D] viewed as int64: days since
// 1970-01-01, as the library counts them), broadcasts them, and makes the
// result array; the counts here are the library's day-number forms
// (Calendar::try_add and the others, calendar.h) over those buffers as
// strided columns, run without the GIL, and answer None, or (flat index,
// message) for the first element that cannot be answered.  An input of one
// element stands for every element (a broadcast scalar, stride 0), and a
// row of any stride is read where it lies.  NaT is the library's
// MISSING_DAY: add passes it through, the others refuse it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "daycount/daycount.h"
#include "daycount_internal.h"

#ifndef DAYCOUNT_CALENDARS_FROM_MODULE
#error "the build names the installed calendar folder relative to the module's folder"
#endif

namespace py = pybind11;

namespace daycount::python {

namespace {

using Days64 = py::array_t<std::int64_t>;
using Days64Out = py::array_t<std::int64_t, py::array::c_style>;
using FlagsOut = py::array_t<bool, py::array::c_style>;
using Fault = std::optional<std::pair<std::size_t, std::string>>;

std::vector<std::pair<std::int64_t, std::string>> day_list(const std::vector<daycount::ExtraDay>& days) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    for (const daycount::ExtraDay& d : days) out.emplace_back(d.date.time_since_epoch().count(), d.name);
    return out;
}

// The calendar from its definition: its source (a name or a path), its
// weekend as text (None: the source's), and extra days as (day number,
// name), found from the module's folder.
daycount::Calendar make_calendar(const std::string& source, const std::optional<std::string>& weekend,
                                 const std::vector<std::pair<std::int64_t, std::string>>& extra_days) {
    daycount::CalendarDefinition def;
    def.source = source;
    if (weekend) def.weekend = daycount::parse_weekend(*weekend, "weekend");
    for (const auto& [day, name] : extra_days)
        def.extra_days.push_back({std::chrono::sys_days{std::chrono::days{day}}, name});
    return internal::define_from(DAYCOUNT_CALENDARS_FROM_MODULE, def);
}

// An input of `size` elements as a column: one element stands for all
// (stride 0); a row is read with its own stride.
Strided<const std::int64_t> column(const Days64& a, std::size_t size, const char* what) {
    const auto n = static_cast<std::size_t>(a.size());
    if (n != 1 && n != size)
        throw std::invalid_argument(std::string("daycount: ") + what + " holds " + std::to_string(n) +
                                    " elements for " + std::to_string(size) + " results");
    if (n == 1) return {a.data(), 0};
    if (a.ndim() != 1 || a.strides(0) % static_cast<py::ssize_t>(sizeof(std::int64_t)) != 0)
        throw std::invalid_argument(std::string("daycount: ") + what + " must be one row of whole int64 elements");
    return {a.data(), static_cast<std::ptrdiff_t>(a.strides(0) / static_cast<py::ssize_t>(sizeof(std::int64_t)))};
}

// Runs a count of the library without the GIL; its fault, if any.
template <class Count>
Fault run(Count&& count) {
    SpanFault fault;
    {
        py::gil_scoped_release unlocked;
        fault = count();
    }
    if (!fault) return std::nullopt;
    return std::make_pair(fault.index, std::move(fault.message));
}

// land: 0 any, 1 after, 2 before; calendar_days false: working days.
Fault add(const daycount::Calendar& cal, const Days64& dates, const Days64& counts, Days64Out out, bool calendar_days,
          int land) {
    const auto size = static_cast<std::size_t>(out.size());
    const auto d = column(dates, size, "dates"), n = column(counts, size, "counts");
    const Strided<DayNumber> result{out.mutable_data()};
    const Land to = land == 1 ? Land::AFTER : land == 2 ? Land::BEFORE : Land::ANY;
    return run([&] {
        return calendar_days ? cal.try_add_calendar_days(size, d, n, to, result) : cal.try_add(size, d, n, result);
    });
}

Fault between(const daycount::Calendar& cal, const Days64& from, const Days64& to, Days64Out out, bool inclusive) {
    const auto size = static_cast<std::size_t>(out.size());
    const auto a = column(from, size, "begin dates"), b = column(to, size, "end dates");
    const Strided<std::int64_t> result{out.mutable_data()};
    return run([&] {
        return inclusive ? cal.try_between_inclusive(size, a, b, result) : cal.try_between(size, a, b, result);
    });
}

Fault is_working_day(const daycount::Calendar& cal, const Days64& dates, FlagsOut out) {
    const auto size = static_cast<std::size_t>(out.size());
    const auto d = column(dates, size, "dates");
    const Strided<bool> result{out.mutable_data()};
    return run([&] { return cal.try_is_working_day(size, d, result); });
}

// ---------------------------------------------------------------- market dates
//
// Conventions, periods and schedules (daycount/markets.h): the span forms
// over day numbers (try_adjust, try_add_period) and schedule(), on the
// calendar's market tables, made by the first of these calls on a
// calendar; NaT gives NaT.

using Units = py::array_t<std::uint8_t, py::array::c_style>;

Fault adjust(const daycount::Calendar& cal, const Days64& dates, Days64Out out, const std::string& convention) {
    const Convention c = convention_named(convention, "convention");
    const auto size = static_cast<std::size_t>(out.size());
    const auto d = column(dates, size, "dates");
    const Strided<DayNumber> result{out.mutable_data()};
    return run([&] { return try_adjust(cal, size, d, c, result); });
}

// counts and units broadcast with the dates: a period each (units as
// TimeUnit's values).
Fault add_period(const daycount::Calendar& cal, const Days64& dates, const Days64& counts, const Units& units,
                 Days64Out out, const std::string& convention, bool end_of_month) {
    const Convention c = convention_named(convention, "convention");
    const auto size = static_cast<std::size_t>(out.size());
    const auto d = column(dates, size, "dates"), n = column(counts, size, "periods");
    const auto u_size = static_cast<std::size_t>(units.size());
    if (u_size != 1 && u_size != size) throw std::invalid_argument("daycount: the units differ from the periods");
    // TimeUnit is a byte: the units' bytes are its values.
    static_assert(sizeof(TimeUnit) == sizeof(std::uint8_t));
    const Strided<const TimeUnit> u{reinterpret_cast<const TimeUnit*>(units.data()), u_size == 1 ? 0 : 1};
    const Strided<DayNumber> result{out.mutable_data()};
    return run([&] { return try_add_period(cal, size, d, n, u, c, end_of_month, result); });
}

// The schedule's dates, unadjusted dates and kinds (0 start, 1 regular,
// 2 stub) as lists; ValueError naming the field at fault: a date outside
// the years first, then the period and the conventions.
py::tuple schedule(const daycount::Calendar& cal, std::int64_t from, std::int64_t to, const std::string& every,
                   bool backward, std::optional<std::int64_t> first, std::optional<std::int64_t> next_to_last,
                   const std::string& convention, const std::optional<std::string>& end_convention, bool end_of_month) {
    const struct {
        const char* field;
        std::optional<std::int64_t> day;
    } given[] = {{"FROM", from}, {"TO", to}, {"first", first}, {"next_to_last", next_to_last}};
    for (const auto& g : given) {
        if (!g.day) continue;
        if (*g.day == MISSING_DAY) throw daycount::Error(internal::missing_message(g.field));
        if (*g.day < internal::first_day(cal) || *g.day > internal::last_day(cal))
            throw daycount::Error(internal::outside_message(cal, g.field, calendars::date_text(*g.day)));
    }
    const auto day = [](std::int64_t d) { return std::chrono::sys_days{std::chrono::days{d}}; };
    ScheduleRequest rq;
    rq.from = day(from);
    rq.to = day(to);
    rq.every = period_named(every, "every");
    rq.direction = backward ? Direction::BACKWARD : Direction::FORWARD;
    if (first) rq.first = day(*first);
    if (next_to_last) rq.next_to_last = day(*next_to_last);
    rq.convention = convention_named(convention, "convention");
    if (end_convention) rq.end_convention = convention_named(*end_convention, "end_convention");
    rq.end_of_month = end_of_month;
    std::vector<ScheduleDate> made;
    {
        py::gil_scoped_release unlocked;
        made = daycount::schedule(cal, rq);
    }
    std::vector<std::int64_t> dates, unadjusted;
    std::vector<int> kinds;
    for (const ScheduleDate& d : made) {
        dates.push_back(d.date.time_since_epoch().count());
        unadjusted.push_back(d.unadjusted.time_since_epoch().count());
        kinds.push_back(static_cast<int>(d.kind));
    }
    return py::make_tuple(dates, unadjusted, kinds);
}

// A period's text as (count, unit); ValueError "period 'TEXT': reason".
std::pair<std::int64_t, int> parse_period(const std::string& text) {
    const Period p = period_named(text, "period");
    return {p.count, static_cast<int>(p.unit)};
}

}  // namespace

// Working time (hours_bindings.cpp).
void bind_hours(py::module_& m);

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
        .def_property_readonly("extra_days",
                               [](const daycount::Calendar& c) { return day_list(c.definition().extra_days); })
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
    m.def("is_working_day", &is_working_day, py::arg("cal"), py::arg("dates").noconvert(), py::arg("out").noconvert());
    m.def(
        "quoted_input", [](const std::string& text) { return daycount::calendars::quoted_input(text); },
        py::arg("text"),
        "Text in single quotes for a message, short and with its control characters escaped, as the library's.");
    // The library's words for years that cannot be listed, for those the
    // module refuses itself (beyond what a C++ int holds).
    m.def(
        "outside_message",
        [](const daycount::Calendar& c, const std::string& field, const std::string& value) {
            return daycount::internal::outside_message(c, field, value);
        },
        py::arg("cal"), py::arg("field"), py::arg("value"),
        "\"FIELD 'VALUE': outside the years of calendar 'NAME' (FIRST-LAST)\", as the library says it.");
    m.def(
        "before_message",
        [](const std::string& field, const std::string& value, const std::string& other_field,
           const std::string& other_value) {
            return daycount::internal::before_message(field, value, other_field, other_value);
        },
        py::arg("field"), py::arg("value"), py::arg("other_field"), py::arg("other_value"),
        "\"FIELD 'VALUE': before OTHER OTHER_VALUE\", as the library says it.");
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
            return daycount::convention_name(daycount::convention_named(text, "convention"));
        },
        py::arg("text"));
    m.def("conventions", [] {
        std::vector<std::pair<std::string, std::string>> out;
        const std::vector<std::string> names = daycount::convention_names();
        for (std::size_t i = 0; i < names.size(); ++i)
            out.emplace_back(names[i], daycount::convention_rule(static_cast<daycount::Convention>(i)));
        return out;
    });
    m.def(
        "joined", [](const std::vector<daycount::Calendar>& cals) { return daycount::joined(cals); },
        py::arg("calendars"));

    bind_hours(m);
}

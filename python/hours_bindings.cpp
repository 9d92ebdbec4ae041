// hours_bindings.cpp - the C++ half of the Python module's working time:
// the working hours of a calendar, and the loops over instants.
//
// The Python half (daycount/_hours.py) hands over C-contiguous int64
// counts of a unit finer than a second or the second itself (`per_second`
// of them a second: 1 for datetime64[s], 10**9 for [ns]), and says
// whether they are wall-clock times of the calendar's zone (naive) or
// instants.  The loops here run without the GIL, through the library's
// span forms (daycount/hours.h), and answer None, or (flat index, message)
// for the first element that cannot be answered.  numpy's NaT is NaT in,
// NaT out; an input of one element stands for every element.
//
// A fraction of a second is dropped: an instant counts from the start of
// its second, a duration loses its fraction toward zero.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "daycount/daycount.h"

namespace py = pybind11;

namespace daycount::python {

namespace {

using std::chrono::local_seconds;
using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr std::int64_t NAT = std::numeric_limits<std::int64_t>::min();

using Counts = py::array_t<std::int64_t, py::array::c_style>;
using Flags = py::array_t<bool, py::array::c_style>;
using Fault = std::optional<std::pair<std::size_t, std::string>>;

// A checked input: `size` elements, one standing for all.
struct Input {
    const std::int64_t* data;
    std::size_t step;
    std::int64_t per_second;
    std::int64_t at(std::size_t i) const { return data[i * step]; }
};

Input input(const Counts& a, std::size_t size, const char* what, std::int64_t per_second) {
    const auto n = static_cast<std::size_t>(a.size());
    if (n != 1 && n != size)
        throw std::invalid_argument(std::string("daycount: ") + what + " holds " + std::to_string(n) +
                                    " elements for " + std::to_string(size) + " results");
    if (per_second < 1) throw std::invalid_argument("daycount: a unit of a second or finer");
    return {a.data(), n == 1 ? std::size_t{0} : std::size_t{1}, per_second};
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// The instants of `times` (NaT elements stand in as `stand_in` and are
// marked in `missing`), whole seconds; wall-clock times read in the zone.
// False with the fault of a wall-clock time the clocks skip.
bool instants_of(const WorkingHours& h, const Input& times, std::size_t size, bool naive, std::vector<sys_seconds>& out,
                 std::vector<std::uint8_t>& missing, Fault& fault) {
    out.resize(size);
    missing.assign(size, 0);
    std::vector<local_seconds> local;
    if (naive) local.resize(size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::int64_t t = times.at(i);
        if (t == NAT) missing[i] = 1;
        const std::int64_t s = t == NAT ? 0 : floor_div(t, times.per_second);
        if (naive)
            local[i] = local_seconds{seconds{s}};
        else
            out[i] = sys_seconds{seconds{s}};
    }
    if (!naive) return true;
    // The missing ones stand in as a time the clocks never skip: 1970-01-02
    // at noon of the zone (no zone skips a noon of 1970).
    for (std::size_t i = 0; i < size; ++i)
        if (missing[i]) local[i] = local_seconds{seconds{86400 + 43200}};
    try {
        h.instant_of(local, out);
    } catch (const Error& e) {
        fault.emplace(e.index(), e.message());
        return false;
    }
    return true;
}

// Puts the first instant present in place of the missing ones, which ask
// nothing; false when none is present (then nothing is asked at all).
bool stand_ins(std::vector<sys_seconds>& instants, const std::vector<std::uint8_t>& missing) {
    std::size_t first = 0;
    while (first < missing.size() && missing[first]) ++first;
    if (first == missing.size()) return false;
    for (std::size_t i = 0; i < missing.size(); ++i)
        if (missing[i]) instants[i] = instants[first];
    return true;
}

// The answers as the unit and kind of the times given: instants, or the
// zone's wall-clock times; NaT where the input was missing.
void write_times(const WorkingHours& h, const std::vector<sys_seconds>& answers,
                 const std::vector<std::uint8_t>& missing, bool naive, std::int64_t per_second, std::int64_t* out) {
    std::vector<local_seconds> local;
    if (naive) {
        local.resize(answers.size());
        h.local_time(answers, local);
    }
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (missing[i]) {
            out[i] = NAT;
            continue;
        }
        const std::int64_t s = naive ? local[i].time_since_epoch().count() : answers[i].time_since_epoch().count();
        out[i] = s * per_second;
    }
}

// Runs `body` without the GIL, turning a fault of the library into one of
// an element.
template <class Body>
Fault run(Body&& body) {
    Fault fault;
    py::gil_scoped_release unlocked;
    try {
        body(fault);
    } catch (const Error& e) {
        fault.emplace(e.index() == Error::NO_INDEX ? 0 : e.index(), e.message());
    }
    return fault;
}

Fault add_hours(const WorkingHours& h, const Counts& times, std::int64_t per_second, bool naive,
                const Counts& durations, std::int64_t duration_per_second, Counts out) {
    const auto size = static_cast<std::size_t>(out.size());
    const Input t = input(times, size, "times", per_second),
                d = input(durations, size, "durations", duration_per_second);
    std::int64_t* result = out.mutable_data();
    return run([&](Fault& fault) {
        std::vector<sys_seconds> instants;
        std::vector<std::uint8_t> missing;
        if (!instants_of(h, t, size, naive, instants, missing, fault)) return;
        std::vector<seconds> ds(size);
        for (std::size_t i = 0; i < size; ++i) {
            const std::int64_t v = d.at(i);
            if (v == NAT) missing[i] = 1;
            ds[i] = missing[i] ? seconds{0} : seconds{v / d.per_second};  // toward zero
        }
        std::vector<sys_seconds> answers(size);
        if (stand_ins(instants, missing)) h.add(instants, ds, answers);
        write_times(h, answers, missing, naive, per_second, result);
    });
}

Fault hours_between(const WorkingHours& h, const Counts& begin, const Counts& end, std::int64_t per_second, bool naive,
                    Counts out) {
    const auto size = static_cast<std::size_t>(out.size());
    const Input a = input(begin, size, "begin times", per_second), b = input(end, size, "end times", per_second);
    std::int64_t* result = out.mutable_data();
    return run([&](Fault& fault) {
        std::vector<sys_seconds> from, to;
        std::vector<std::uint8_t> missing, missing_to;
        if (!instants_of(h, a, size, naive, from, missing, fault)) return;
        if (!instants_of(h, b, size, naive, to, missing_to, fault)) return;
        for (std::size_t i = 0; i < size; ++i) missing[i] |= missing_to[i];
        std::vector<seconds> working(size);
        if (stand_ins(from, missing) && stand_ins(to, missing)) h.between(from, to, working);
        for (std::size_t i = 0; i < size; ++i) result[i] = missing[i] ? NAT : working[i].count();
    });
}

// open: whether each is open (missing: false, and marked in `missing_out`);
// else the next opening (close) as times.
Fault open_or_next(const WorkingHours& h, const Counts& times, std::int64_t per_second, bool naive, int question,
                   py::array out, Flags missing_out) {
    const auto size = static_cast<std::size_t>(out.size());
    const Input t = input(times, size, "times", per_second);
    void* result = out.mutable_data();
    bool* marks = missing_out.mutable_data();
    return run([&](Fault& fault) {
        std::vector<sys_seconds> instants;
        std::vector<std::uint8_t> missing;
        if (!instants_of(h, t, size, naive, instants, missing, fault)) return;
        for (std::size_t i = 0; i < size; ++i) marks[i] = missing[i] != 0;
        const bool any = stand_ins(instants, missing);
        if (question == 0) {
            const std::unique_ptr<bool[]> open(new bool[size]());
            if (any) h.is_open(instants, std::span<bool>(open.get(), size));
            bool* flags = static_cast<bool*>(result);
            for (std::size_t i = 0; i < size; ++i) flags[i] = !missing[i] && open[i];
            return;
        }
        std::vector<sys_seconds> answers(size);
        if (any && question == 1) h.next_open(instants, answers);
        if (any && question == 2) h.next_close(instants, answers);
        write_times(h, answers, missing, naive, per_second, static_cast<std::int64_t*>(result));
    });
}

}  // namespace

void bind_hours(py::module_& m) {
    py::class_<WorkingHours>(m, "WorkingHours", "A calendar's working hours (daycount::WorkingHours).")
        .def(py::init([](const Calendar& cal, const std::optional<std::string>& openings,
                         const std::optional<std::string>& zone) {
                 HoursOptions options;
                 options.openings = openings;
                 options.zone = zone;
                 options.openings_name = "hours";
                 options.zone_name = "zone";
                 return WorkingHours::of(cal, options);
             }),
             py::arg("cal"), py::arg("openings"), py::arg("zone"))
        .def_property_readonly("zone", &WorkingHours::zone)
        .def("weekday_openings", &WorkingHours::weekday_openings, py::arg("weekday"))
        .def(
            "schedule",
            [](const WorkingHours& h, std::int64_t first, std::int64_t last) {
                // Each day: its number, whether it works, whether it is a short
                // day, its openings as wall-clock seconds of the zone.
                std::vector<std::tuple<std::int64_t, bool, bool, std::vector<std::pair<std::int64_t, std::int64_t>>>>
                    out;
                const auto day = [](std::int64_t d) { return std::chrono::sys_days{std::chrono::days{d}}; };
                std::vector<DayHours> days;
                {
                    py::gil_scoped_release unlocked;
                    days = h.schedule(day(first), day(last));
                }
                for (const DayHours& d : days) {
                    std::vector<std::pair<std::int64_t, std::int64_t>> openings;
                    for (const OpenInterval& o : d.openings)
                        openings.emplace_back(h.local_time(o.begin).time_since_epoch().count(),
                                              h.local_time(o.end).time_since_epoch().count());
                    out.emplace_back(d.date.time_since_epoch().count(), d.working, d.short_day, std::move(openings));
                }
                return out;
            },
            py::arg("first"), py::arg("last"))
        .def(
            "read_duration",
            [](const WorkingHours&, const std::string& text) { return read_duration(text, "duration").count(); },
            py::arg("text"));

    // The arrays are taken as they are (noconvert), as the day counts'.
    m.def("add_hours", &add_hours, py::arg("hours"), py::arg("times").noconvert(), py::arg("per_second"),
          py::arg("naive"), py::arg("durations").noconvert(), py::arg("duration_per_second"),
          py::arg("out").noconvert());
    m.def("hours_between", &hours_between, py::arg("hours"), py::arg("begin").noconvert(), py::arg("end").noconvert(),
          py::arg("per_second"), py::arg("naive"), py::arg("out").noconvert());
    m.def("open_or_next", &open_or_next, py::arg("hours"), py::arg("times").noconvert(), py::arg("per_second"),
          py::arg("naive"), py::arg("question"), py::arg("out").noconvert(), py::arg("missing").noconvert());
}

}  // namespace daycount::python

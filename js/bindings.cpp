// bindings.cpp - the library's calls as the WebAssembly module gives them to
// daycount.js (embind), which is the package's public face.
//
// Dates cross as day numbers (days since 1970-01-01) and calendars as their
// number in this module's table: a calendar is made once per name, or per
// file name and text, and lives as long as the module, so JavaScript never
// frees anything.  No C++ exception crosses: each call catches the fault,
// keeps its message and element (the_fault) and answers a value that says
// so (a NaN, -1 or 0, as each call says), after which daycount.js reads the
// fault with _fault_message and _fault_index and throws.
//
// The array calls take their operands in this module's memory, in a scratch
// block that daycount.js asks for (_scratch), and count them a chunk at a
// time with the library's span forms.
//
// It makes two modules: the day count's (daycount_wasm.mjs, for daycount.js)
// and, with DAYCOUNT_JS_HOURS, the same with working hours beside it
// (daycount_hours_wasm.mjs, for hours.js), which carries Abseil's time zone
// code and the zones.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "daycount/daycount.h"
#ifdef DAYCOUNT_JS_HOURS
#include "daycount_internal.h"
#endif

namespace daycount::js {
namespace {

using emscripten::val;
using std::chrono::sys_days;

// ---------------------------------------------------------------- the module's state

struct Fault {
    std::string message;
    int index = -1;  // the element of an array call, else -1
};

// Everything the module keeps between calls, in one place.
struct State {
    std::vector<Calendar> calendars;     // by number
    std::map<std::string, int> numbers;  // "name:NAME" or "toml:FILE\nTEXT" -> number
    Fault fault;                         // the last call's fault
    std::vector<std::byte> scratch;      // daycount.js's operands and results
};

State& the_state() {
    static State state;
    return state;
}

void keep_fault(std::string message, int index = -1) { the_state().fault = Fault{std::move(message), index}; }

// Runs `call`, keeping the fault of whatever it throws (the element's place
// offset by `first`, for a call on a chunk that starts there); true when
// it threw nothing.
template <class Call>
bool caught(Call&& call, std::size_t first = 0) {
    try {
        call();
        return true;
    } catch (const Error& e) {
        const bool at_element = e.index() != Error::NO_INDEX;
        const std::size_t index = at_element ? first + e.index() : 0;
        keep_fault(at_element ? "at index " + std::to_string(index) + ": " + e.message() : e.message(),
                   at_element ? static_cast<int>(index) : -1);
    } catch (const std::exception& e) {
        keep_fault(e.what());
    }
    return false;
}

sys_days day_of(std::int32_t n) { return sys_days{std::chrono::days{n}}; }
std::int32_t number_of(sys_days d) { return static_cast<std::int32_t>(d.time_since_epoch().count()); }

// The calendar of number `cal`; daycount.js passes only numbers it was given.
const Calendar& calendar(int cal) { return the_state().calendars.at(static_cast<std::size_t>(cal)); }

int keep_calendar(const std::string& key, auto&& make) {
    State& s = the_state();
    if (auto found = s.numbers.find(key); found != s.numbers.end()) return found->second;
    int number = -1;
    caught([&] {
        s.calendars.push_back(make());
        number = static_cast<int>(s.calendars.size() - 1);
        s.numbers.emplace(key, number);
    });
    return number;
}

// ---------------------------------------------------------------- calendars

// The shipped calendar `name` names, in any letter case; -1 on a fault.
int named(const std::string& name) {
    std::string key = "name:" + name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return keep_calendar(key, [&] { return Calendar::shipped(name); });
}

// The calendar of a calendar file's text; -1 on a fault ("FILE:LINE: reason").
int from_toml(const std::string& text, const std::string& file) {
    return keep_calendar("toml:" + file + "\n" + text, [&] { return Calendar::from_toml(text, file); });
}

val shipped_names() {
    val names = val::array();
    for (const std::string& name : Calendar::shipped_names()) names.call<void>("push", name);
    return names;
}

val describe(int cal) {
    const Calendar& c = calendar(cal);
    val out = val::object();
    out.set("name", c.name());
    out.set("description", c.description());
    out.set("origin", c.origin());
    out.set("firstYear", c.first_year());
    out.set("lastYear", c.last_year());
    out.set("weekend", weekmask(c.weekend()));
    return out;
}

// ---------------------------------------------------------------- one date
//
// Counts cross as doubles: every whole number JavaScript holds exactly,
// which daycount.js has checked to be one.

Land land_of(int land) { return land == 1 ? Land::AFTER : land == 2 ? Land::BEFORE : Land::ANY; }

// A day number, or NaN on a fault.
double add(int cal, std::int32_t start, double n) {
    double out = NAN;
    caught([&] { out = number_of(calendar(cal).add(day_of(start), static_cast<std::int64_t>(n))); });
    return out;
}

double add_calendar_days(int cal, std::int32_t start, double n, int land) {
    double out = NAN;
    caught([&] {
        out = number_of(calendar(cal).add_calendar_days(day_of(start), static_cast<std::int64_t>(n), land_of(land)));
    });
    return out;
}

// A count, or NaN on a fault.
double between(int cal, std::int32_t from, std::int32_t to, bool inclusive) {
    double out = NAN;
    caught([&] {
        const Calendar& c = calendar(cal);
        out = static_cast<double>(inclusive ? c.between_inclusive(day_of(from), day_of(to))
                                            : c.between(day_of(from), day_of(to)));
    });
    return out;
}

// 1 for a working day, 0 for a day off, -1 on a fault.
int is_working_day(int cal, std::int32_t day) {
    int out = -1;
    caught([&] { out = calendar(cal).is_working_day(day_of(day)) ? 1 : 0; });
    return out;
}

// The holidays of the years as [day, name, actual day or null] rows, or null on a fault.
val holidays(int cal, int first_year, int last_year) {
    std::vector<ListedHoliday> listing;
    if (!caught([&] { listing = calendar(cal).holiday_listing(first_year, last_year); })) return val::null();
    val out = val::array();
    for (const ListedHoliday& h : listing) {
        val row = val::array();
        row.call<void>("push", number_of(h.date));
        row.call<void>("push", h.name);
        row.call<void>("push", h.actual ? val(number_of(*h.actual)) : val::null());
        out.call<void>("push", row);
    }
    return out;
}

// The working days of from..to as an Int32Array of day numbers, or null on a fault.
val working_days(int cal, std::int32_t from, std::int32_t to) {
    std::vector<sys_days> days;
    if (!caught([&] { days = calendar(cal).working_days(day_of(from), day_of(to)); })) return val::null();
    std::vector<std::int32_t> numbers(days.size());
    std::transform(days.begin(), days.end(), numbers.begin(), number_of);
    // A view of this memory, copied into an array of JavaScript's own.
    return val(emscripten::typed_memory_view(numbers.size(), numbers.data())).call<val>("slice");
}

// The days off of from..to as [day, name] rows, or null on a fault.
val days_off(int cal, std::int32_t from, std::int32_t to) {
    std::vector<Holiday> days;
    if (!caught([&] { days = calendar(cal).days_off(day_of(from), day_of(to)); })) return val::null();
    val out = val::array();
    for (const Holiday& h : days) {
        val row = val::array();
        row.call<void>("push", number_of(h.date));
        row.call<void>("push", h.name);
        out.call<void>("push", row);
    }
    return out;
}

// ---------------------------------------------------------------- many dates
//
// Operands and results are int32 arrays (uint8 for is_working_day) at the
// given addresses of this module's memory, `size` elements each; a count
// array at address 0 stands for `n` at every element.  Each answers 1, or
// 0 on a fault (elements before the faulty one are answered).

constexpr std::size_t CHUNK = 2048;  // on the stack: some 32 KiB a call

// A block of at least `bytes` bytes for daycount.js, kept until the next call of this.
std::uintptr_t scratch(std::size_t bytes) {
    std::vector<std::byte>& block = the_state().scratch;
    if (block.size() < bytes) block.assign(bytes, std::byte{});
    return reinterpret_cast<std::uintptr_t>(block.data());
}

const std::int32_t* ints_at(std::uintptr_t address) { return reinterpret_cast<const std::int32_t*>(address); }

// Runs count(first, length) over the chunks of size elements.
template <class Count>
int by_chunks(std::size_t size, Count&& count) {
    for (std::size_t first = 0; first < size; first += CHUNK)
        if (!caught([&] { count(first, std::min(CHUNK, size - first)); }, first)) return 0;
    return 1;
}

template <class Add>
int add_many(std::uintptr_t starts_at, std::uintptr_t n_at, double n, std::uintptr_t out_at, std::size_t size,
             Add&& add) {
    const std::int32_t* starts = ints_at(starts_at);
    const std::int32_t* counts = n_at != 0 ? ints_at(n_at) : nullptr;
    std::int32_t* out = reinterpret_cast<std::int32_t*>(out_at);
    return by_chunks(size, [&](std::size_t first, std::size_t length) {
        sys_days from[CHUNK], to[CHUNK];
        std::int64_t by[CHUNK];
        for (std::size_t i = 0; i < length; ++i) {
            from[i] = day_of(starts[first + i]);
            by[i] = counts != nullptr ? counts[first + i] : static_cast<std::int64_t>(n);
        }
        add(std::span<const sys_days>(from, length), std::span<const std::int64_t>(by, length),
            std::span<sys_days>(to, length));
        for (std::size_t i = 0; i < length; ++i) out[first + i] = number_of(to[i]);
    });
}

int add_array(int cal, std::uintptr_t starts, std::uintptr_t n_at, double n, std::uintptr_t out, std::size_t size) {
    const Calendar& c = calendar(cal);
    return add_many(starts, n_at, n, out, size, [&](auto from, auto by, auto to) { c.add(from, by, to); });
}

int add_calendar_days_array(int cal, std::uintptr_t starts, std::uintptr_t n_at, double n, int land, std::uintptr_t out,
                            std::size_t size) {
    const Calendar& c = calendar(cal);
    const Land to_day = land_of(land);
    return add_many(starts, n_at, n, out, size,
                    [&](auto from, auto by, auto to) { c.add_calendar_days(from, by, to_day, to); });
}

int between_array(int cal, std::uintptr_t from_at, std::uintptr_t to_at, bool inclusive, std::uintptr_t out_at,
                  std::size_t size) {
    const Calendar& c = calendar(cal);
    const std::int32_t* from = ints_at(from_at);
    const std::int32_t* to = ints_at(to_at);
    std::int32_t* out = reinterpret_cast<std::int32_t*>(out_at);
    return by_chunks(size, [&](std::size_t first, std::size_t length) {
        sys_days a[CHUNK], b[CHUNK];
        std::int64_t counts[CHUNK];
        for (std::size_t i = 0; i < length; ++i) {
            a[i] = day_of(from[first + i]);
            b[i] = day_of(to[first + i]);
        }
        const std::span<const sys_days> as(a, length), bs(b, length);
        if (inclusive)
            c.between_inclusive(as, bs, std::span<std::int64_t>(counts, length));
        else
            c.between(as, bs, std::span<std::int64_t>(counts, length));
        // Every count over 1583-9999 fits an int32.
        for (std::size_t i = 0; i < length; ++i) out[first + i] = static_cast<std::int32_t>(counts[i]);
    });
}

int is_working_day_array(int cal, std::uintptr_t days_at, std::uintptr_t out_at, std::size_t size) {
    const Calendar& c = calendar(cal);
    const std::int32_t* days = ints_at(days_at);
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(out_at);
    return by_chunks(size, [&](std::size_t first, std::size_t length) {
        sys_days d[CHUNK];
        bool working[CHUNK];
        for (std::size_t i = 0; i < length; ++i) d[i] = day_of(days[first + i]);
        c.is_working_day(std::span<const sys_days>(d, length), std::span<bool>(working, length));
        for (std::size_t i = 0; i < length; ++i) out[first + i] = working[i];
    });
}

// ---------------------------------------------------------------- working hours
//
// In the working hours' module alone (DAYCOUNT_JS_HOURS, js/CMakeLists.txt):
// the day count's module has neither them nor Abseil's time zones.
#ifdef DAYCOUNT_JS_HOURS

// A calendar's working hours, with the openings and zone given or its own,
// are made once per calendar, openings and zone, and live as long as the
// module, by number as calendars are.  Instants and durations cross as
// whole seconds in doubles (daycount.js has made them so from milliseconds,
// and refused what is no number); the array forms take Float64Arrays of
// epoch milliseconds and make seconds of them here the same way: an
// instant counts from the start of its second (floor), a duration loses
// its fraction toward zero (js/README.md, "Working hours").

using std::chrono::seconds;
using std::chrono::sys_seconds;

std::vector<WorkingHours>& the_hours() {
    static std::vector<WorkingHours> hours;
    return hours;
}
std::map<std::string, int>& hours_numbers() {
    static std::map<std::string, int> numbers;
    return numbers;
}

const WorkingHours& hours(int h) { return the_hours().at(static_cast<std::size_t>(h)); }

// The working hours of calendar `cal`, openings and zone "" for its own;
// -1 on a fault.  Options are named as the package's ({hours, zone}).
int hours_of(int cal, const std::string& openings, const std::string& zone) {
    const std::string key = std::to_string(cal) + "\n" + openings + "\n" + zone;
    if (auto found = hours_numbers().find(key); found != hours_numbers().end()) return found->second;
    int number = -1;
    caught([&] {
        HoursOptions options;
        if (!openings.empty()) options.openings = openings;
        if (!zone.empty()) options.zone = zone;
        options.openings_name = "hours";
        options.zone_name = "zone";
        the_hours().push_back(WorkingHours::of(calendar(cal), options));
        number = static_cast<int>(the_hours().size() - 1);
        hours_numbers().emplace(key, number);
    });
    return number;
}

// The zone the local zone is (the library's local zone reads $TZ): the
// JavaScript host's, which daycount.js passes once.
void set_local_zone(const std::string& name) { setenv("TZ", name.c_str(), 1); }

std::string hours_zone(int h) { return hours(h).zone(); }

sys_seconds instant(double s) { return sys_seconds{seconds{static_cast<std::int64_t>(s)}}; }
double seconds_of(sys_seconds t) { return static_cast<double>(t.time_since_epoch().count()); }

// An instant in seconds, or NaN on a fault.
double add_working_time(int h, double t, double d) {
    double out = NAN;
    caught([&] { out = seconds_of(hours(h).add(instant(t), seconds{static_cast<std::int64_t>(d)})); });
    return out;
}

double working_time_between(int h, double from, double to) {
    double out = NAN;
    caught([&] { out = static_cast<double>(hours(h).between(instant(from), instant(to)).count()); });
    return out;
}

// 1 open, 0 closed, -1 on a fault.
int is_open(int h, double t) {
    int out = -1;
    caught([&] { out = hours(h).is_open(instant(t)) ? 1 : 0; });
    return out;
}

double next_open(int h, double t) {
    double out = NAN;
    caught([&] { out = seconds_of(hours(h).next_open(instant(t))); });
    return out;
}

double next_close(int h, double t) {
    double out = NAN;
    caught([&] { out = seconds_of(hours(h).next_close(instant(t))); });
    return out;
}

// Each day's openings from..to as [day, working, short day, [begin, end, ...]
// in seconds] rows, or null on a fault.
val hours_schedule(int h, std::int32_t from, std::int32_t to) {
    std::vector<DayHours> days;
    if (!caught([&] { days = hours(h).schedule(day_of(from), day_of(to)); })) return val::null();
    val out = val::array();
    for (const DayHours& d : days) {
        val row = val::array();
        row.call<void>("push", number_of(d.date));
        row.call<void>("push", d.working);
        row.call<void>("push", d.short_day);
        val openings = val::array();
        for (const OpenInterval& o : d.openings) {
            openings.call<void>("push", seconds_of(o.begin));
            openings.call<void>("push", seconds_of(o.end));
        }
        row.call<void>("push", openings);
        out.call<void>("push", row);
    }
    return out;
}

// ---------------------------------------------------------------- many instants
//
// Float64Arrays of epoch milliseconds at the given addresses (a duration
// array at address 0 stands for `d` at every element), answers as
// Float64Arrays of milliseconds (uint8 for is_open); 1, or 0 on a fault.

const double* doubles_at(std::uintptr_t address) { return reinterpret_cast<const double*>(address); }

// The whole seconds of milliseconds `ms` (floor for an instant, toward zero
// for a duration), or a fault naming the element `field`.
constexpr double MAX_MS = 9.0e15;  // beyond every calendar's years, within 2^53
std::int64_t whole_seconds(double ms, bool duration, const char* field, std::size_t index) {
    if (!(ms >= -MAX_MS && ms <= MAX_MS)) {
        // As JavaScript writes it.
        char text[64];
        if (std::isnan(ms))
            std::snprintf(text, sizeof text, "NaN");
        else if (std::isinf(ms))
            std::snprintf(text, sizeof text, ms < 0 ? "-Infinity" : "Infinity");
        else
            std::snprintf(text, sizeof text, "%.17g", ms);
        throw Error(std::string(field) + " '" + text +
                        "': " + (duration ? "not a duration (milliseconds)" : "not an instant (epoch milliseconds)"),
                    index);
    }
    const double s = ms / 1000;
    return static_cast<std::int64_t>(duration ? std::trunc(s) : std::floor(s));
}

// Converts elements 0..length-1 (convert(i), which throws for one that is
// no number) up to the first that fails, answers those before it
// (answer(n)), then throws that element's fault: so the first faulty
// element is the one reported, whether the library's fault or this one.
template <class Convert, class Answer>
void converted(std::size_t length, Convert&& convert, Answer&& answer) {
    std::size_t valid = 0;
    try {
        for (; valid < length; ++valid) convert(valid);
    } catch (const Error& e) {
        answer(valid);
        throw;
    }
    answer(length);
}

sys_seconds instant_ms(const double* t, std::size_t i, const char* field) {
    return sys_seconds{seconds{whole_seconds(t[i], false, field, i)}};
}

template <class Answer>
int instants_many(std::uintptr_t t_at, std::uintptr_t out_at, std::size_t size, Answer&& answer) {
    const double* t = doubles_at(t_at);
    double* out = reinterpret_cast<double*>(out_at);
    return by_chunks(size, [&](std::size_t first, std::size_t length) {
        sys_seconds at[CHUNK], to[CHUNK];
        converted(
            length, [&](std::size_t i) { at[i] = instant_ms(t + first, i, "T"); },
            [&](std::size_t n) {
                answer(std::span<const sys_seconds>(at, n), std::span<sys_seconds>(to, n));
                for (std::size_t i = 0; i < n; ++i) out[first + i] = seconds_of(to[i]) * 1000;
            });
    });
}

int add_working_time_array(int h, std::uintptr_t t_at, std::uintptr_t d_at, double d, std::uintptr_t out_at,
                           std::size_t size) {
    const WorkingHours& w = hours(h);
    const double* t = doubles_at(t_at);
    const double* by = d_at != 0 ? doubles_at(d_at) : nullptr;
    double* out = reinterpret_cast<double*>(out_at);
    return by_chunks(size, [&](std::size_t first, std::size_t length) {
        sys_seconds at[CHUNK], to[CHUNK];
        seconds durations[CHUNK];
        converted(
            length,
            [&](std::size_t i) {
                at[i] = instant_ms(t + first, i, "T");
                durations[i] = by != nullptr ? seconds{whole_seconds(by[first + i], true, "DURATION", i)}
                                             : seconds{static_cast<std::int64_t>(d)};
            },
            [&](std::size_t n) {
                w.add(std::span<const sys_seconds>(at, n), std::span<const seconds>(durations, n),
                      std::span<sys_seconds>(to, n));
                for (std::size_t i = 0; i < n; ++i) out[first + i] = seconds_of(to[i]) * 1000;
            });
    });
}

int working_time_between_array(int h, std::uintptr_t from_at, std::uintptr_t to_at, std::uintptr_t out_at,
                               std::size_t size) {
    const WorkingHours& w = hours(h);
    const double* from = doubles_at(from_at);
    const double* to = doubles_at(to_at);
    double* out = reinterpret_cast<double*>(out_at);
    return by_chunks(size, [&](std::size_t first, std::size_t length) {
        sys_seconds a[CHUNK], b[CHUNK];
        seconds working[CHUNK];
        converted(
            length,
            [&](std::size_t i) {
                a[i] = instant_ms(from + first, i, "T1");
                b[i] = instant_ms(to + first, i, "T2");
            },
            [&](std::size_t n) {
                w.between(std::span<const sys_seconds>(a, n), std::span<const sys_seconds>(b, n),
                          std::span<seconds>(working, n));
                for (std::size_t i = 0; i < n; ++i) out[first + i] = static_cast<double>(working[i].count()) * 1000;
            });
    });
}

int is_open_array(int h, std::uintptr_t t_at, std::uintptr_t out_at, std::size_t size) {
    const WorkingHours& w = hours(h);
    const double* t = doubles_at(t_at);
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(out_at);
    return by_chunks(size, [&](std::size_t first, std::size_t length) {
        sys_seconds at[CHUNK];
        bool open[CHUNK];
        converted(
            length, [&](std::size_t i) { at[i] = instant_ms(t + first, i, "T"); },
            [&](std::size_t n) {
                w.is_open(std::span<const sys_seconds>(at, n), std::span<bool>(open, n));
                for (std::size_t i = 0; i < n; ++i) out[first + i] = open[i];
            });
    });
}

int next_open_array(int h, std::uintptr_t t_at, std::uintptr_t out_at, std::size_t size) {
    const WorkingHours& w = hours(h);
    return instants_many(t_at, out_at, size, [&](auto t, auto out) { w.next_open(t, out); });
}

int next_close_array(int h, std::uintptr_t t_at, std::uintptr_t out_at, std::size_t size) {
    const WorkingHours& w = hours(h);
    return instants_many(t_at, out_at, size, [&](auto t, auto out) { w.next_close(t, out); });
}

#endif  // DAYCOUNT_JS_HOURS

// ---------------------------------------------------------------- faults

std::string fault_message() { return the_state().fault.message; }
int fault_index() { return the_state().fault.index; }

}  // namespace
}  // namespace daycount::js

// The names daycount.js calls, each with a leading underscore: they are
// the module's, not the package's.
EMSCRIPTEN_BINDINGS(daycount) {
    using namespace daycount::js;
    using emscripten::function;
    function("_named", &named);
    function("_from_toml", &from_toml);
    function("_shipped_names", &shipped_names);
    function("_describe", &describe);
    function("_add", &add);
    function("_add_calendar_days", &add_calendar_days);
    function("_between", &between);
    function("_is_working_day", &is_working_day);
    function("_holidays", &holidays);
    function("_working_days", &working_days);
    function("_days_off", &days_off);
    function("_scratch", &scratch);
    function("_add_array", &add_array);
    function("_add_calendar_days_array", &add_calendar_days_array);
    function("_between_array", &between_array);
    function("_is_working_day_array", &is_working_day_array);
#ifdef DAYCOUNT_JS_HOURS
    function("_hours_of", &hours_of);
    function("_set_local_zone", &set_local_zone);
    function("_hours_zone", &hours_zone);
    function("_add_working_time", &add_working_time);
    function("_working_time_between", &working_time_between);
    function("_is_open", &is_open);
    function("_next_open", &next_open);
    function("_next_close", &next_close);
    function("_hours_schedule", &hours_schedule);
    function("_add_working_time_array", &add_working_time_array);
    function("_working_time_between_array", &working_time_between_array);
    function("_is_open_array", &is_open_array);
    function("_next_open_array", &next_open_array);
    function("_next_close_array", &next_close_array);
    function(
        "_zones", +[] {
            val names = val::array();
            for (const std::string_view name : daycount::internal::carried_zone_names())
                names.call<void>("push", std::string(name));
            return names;
        });
#endif
    function("_fault_message", &fault_message);
    function("_fault_index", &fault_index);
    function(
        "_version", +[] { return std::string(daycount::version()); });
}

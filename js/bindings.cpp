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
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "daycount/daycount.h"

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

int add_calendar_days_array(int cal, std::uintptr_t starts, std::uintptr_t n_at, double n, int land,
                            std::uintptr_t out, std::size_t size) {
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
// The library's working hours come here when it has them: each call on
// epoch milliseconds as doubles (exact to 2^53), its array form on Float64Array
// operands in the scratch block, faults caught as above (js/README.md,
// "Working hours").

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
    function("_fault_message", &fault_message);
    function("_fault_index", &fault_index);
    function("_version", +[] { return std::string(daycount::version()); });
}

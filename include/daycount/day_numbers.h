// day_numbers.h - many dates as a numpy-style caller holds them: day
// numbers in strided columns, a marker for a missing date, and the fault
// of a call that does not throw.
//
// A day number is a count of days since 1970-01-01 (negative before it):
// numpy's datetime64[D] viewed as int64, std::chrono::sys_days' count.
// MISSING_DAY, numpy's NaT, is no date: the day-number forms of
// Calendar::add and add_calendar_days give MISSING_DAY for it, the other
// counts refuse it as a fault of that element.
//
// A column is a pointer and a stride in elements: element i is
// data[i * stride], so a stride of 1 is a plain array, a stride of 0
// repeats data[0] for every element (a broadcast scalar), and a numpy
// array's byte strides divided by its item size give the elements' stride
// (negative ones too).  A column knows no length: the call says how many
// elements it counts, and every column must hold that many.
//
//   std::vector<std::int64_t> starts = {...}, out(starts.size());
//   const std::int64_t ten = 10;
//   daycount::SpanFault f = cal.try_add(starts.size(), {starts.data()}, {&ten, 0}, {out.data()});
//   if (f) std::cerr << "element " << f.index << ": " << f.message << '\n';
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "daycount/error.h"

namespace daycount {
inline namespace v2 {

// A date as days since 1970-01-01.
using DayNumber = std::int64_t;

// The missing date: numpy's NaT (not a time), the least int64.
inline constexpr DayNumber MISSING_DAY = std::numeric_limits<std::int64_t>::min();

// The elements data[0], data[stride], data[2 * stride], ...: a stride in
// elements, not bytes; 0 repeats data[0] (a broadcast scalar).
template <class T>
struct Strided {
    T* data = nullptr;
    std::ptrdiff_t stride = 1;

    constexpr T& operator[](std::size_t i) const { return data[static_cast<std::ptrdiff_t>(i) * stride]; }
};

// What a call that does not throw answers: no fault (index NO_INDEX,
// false as a bool), or the first faulty element's place and its message,
// the one Error would carry (Error::message(), without "at index I: ").
// The elements before it are answered; it and those after it are left as
// they were.
struct SpanFault {
    std::size_t index = Error::NO_INDEX;
    std::string message;

    explicit operator bool() const noexcept { return index != Error::NO_INDEX; }
};

}  // namespace v2
}  // namespace daycount

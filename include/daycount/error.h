// error.h - the one exception of the library.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "daycount/export.h"

namespace daycount {
inline namespace v2 {

// What every call of the library throws for a fault in what it was given:
// a date outside the calendar's years, a count whose result leaves them, a
// calendar that cannot be found or read, a malformed weekend or list of
// days off.  The message is the one daycalc prints for the same fault
// (without its "daycalc: "), so a program can show it as it stands.
class DAYCOUNT_API Error : public std::runtime_error {
public:
    // No element of a span: the fault is in a single value or a calendar.
    static constexpr std::size_t NO_INDEX = static_cast<std::size_t>(-1);

    explicit Error(const std::string& message, std::size_t index = NO_INDEX);
    ~Error() override;

    // The message without the element's place: what() is "at index I: "
    // and this for a fault in element I of a span, this alone otherwise.
    const std::string& message() const noexcept { return message_; }
    // The place of the faulty element in the spans of a span call, or NO_INDEX.
    std::size_t index() const noexcept { return index_; }

private:
    std::string message_;
    std::size_t index_;
};

}  // namespace v2
}  // namespace daycount

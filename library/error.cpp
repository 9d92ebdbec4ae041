// error.cpp - daycount::Error, the library's one exception (also thrown
// by the readers of days off that daycalc links).
#include "daycount/error.h"

namespace daycount {
inline namespace v2 {

Error::Error(const std::string& message, std::size_t index)
    : std::runtime_error(index == NO_INDEX ? message : "at index " + std::to_string(index) + ": " + message),
      message_(message),
      index_(index) {}
Error::~Error() = default;

}  // namespace v2
}  // namespace daycount

// ascii.h - names as the suite reads them: in any letter case of ASCII
// (calendar names, weekdays, the words of a calendar file, a weekend, a
// CSV header's columns, a market convention), whatever the locale.
//
// Owns no state.
#pragma once

#include <string_view>

namespace daycount::engine {

// `c` in lower case when it is an ASCII capital letter, else `c` itself.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `a` and `b` are the same without regard to ASCII letter case.
constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

}  // namespace daycount::engine

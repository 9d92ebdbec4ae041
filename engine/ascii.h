// ascii.h - text as the suite reads and writes it, whatever the locale: names in any
// letter case of ASCII (calendar names, weekdays, the words of a calendar
// file, a weekend, a CSV header's columns, a market convention), and the
// digits and blanks of dates, times and durations.
//
// Owns no state.
#pragma once

#include <cstddef>
#include <string_view>

namespace daycount::engine {

// `c` in lower case when it is an ASCII capital letter, else `c` itself.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// An ASCII digit; a blank (space or tab).
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// `s` without the blanks at its ends.
constexpr std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Exactly `n` digits at s[at...]: their value, or -1.
constexpr int fixed_digits(std::string_view s, std::size_t at, std::size_t n) {
    if (at + n > s.size()) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (!is_digit(s[i])) return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// "00" to "99", two bytes each.
inline constexpr struct DigitPairs {
    char pairs[200];
    constexpr DigitPairs() : pairs() {
        for (int i = 0; i < 100; ++i) {
            pairs[2 * i] = static_cast<char>('0' + i / 10);
            pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
} DIGIT_PAIRS;

// Whether `a` and `b` are the same without regard to ASCII letter case.
constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

}  // namespace daycount::engine

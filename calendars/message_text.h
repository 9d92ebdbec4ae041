// message_text.h - input as daycalc's messages repeat it, and the characters
// that must never reach a terminal or a listing as they are.
//
// A message names the value it could not use, and that value may be
// anything: a field of a CSV file of any length, bytes that are no UTF-8, a
// terminal's escape sequence.  quoted_input shows it short and harmless.
//
// Owns no state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace daycount::calendars {

// The most bytes of one input that a message repeats.
constexpr std::size_t QUOTED_INPUT_MAX = 60;

// The length [1:4] of the UTF-8 sequence at text[pos] (pos < size), with its
// code point in `code`; 0 for a byte that starts no valid sequence (a
// continuation byte, an overlong form, a surrogate, a code point beyond
// U+10FFFF, a sequence cut short).
std::size_t utf8_sequence(std::string_view text, std::size_t pos, char32_t& code);

// Whether a character acts on a terminal or on the lines of a listing
// instead of showing: the C0 controls, DEL and the C1 controls (U+0085 NEL
// among them), the line and paragraph separators U+2028 and U+2029, and the
// bidirectional embeddings, overrides and isolates U+202A-U+202E and
// U+2066-U+2069 (U+202E shows the rest of a line backwards).
bool control_character(char32_t code);

// `input` in single quotes for a message: at most its first `max` bytes,
// cut between characters and followed by "..." when cut; line feed, tab and
// carriage return written \n, \t and \r, the other control characters and
// the bytes that are no UTF-8 as \xHH, one for each byte.
std::string quoted_input(std::string_view input, std::size_t max = QUOTED_INPUT_MAX);

// A file's name as a message names it ("cannot read FILE: ...",
// "FILE:LINE: ..."): as it is when quoted_input would show every byte of
// it as it is (then the message reads as it always has), else
// quoted_input of the whole name, uncut, so that no control character or
// byte that is no UTF-8 of a name reaches a terminal.
std::string shown_file_name(std::string_view name);

}  // namespace daycount::calendars

// message_text.cpp - input quoted for messages.
#include "message_text.h"

#include <algorithm>

namespace daycount::calendars {

std::size_t utf8_sequence(std::string_view text, std::size_t pos, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(pos);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // The sequence's length from its lead byte, and the least code point of
    // that length (a smaller one is an overlong form).
    std::size_t length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, code = lead & 0x07;
    } else {
        return 0;  // a continuation byte; C0 or C1, which start only overlong forms; F5 to FF
    }
    if (text.size() - pos < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool control_character(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

std::string quoted_input(std::string_view input, std::size_t max) {
    std::string out;
    out.reserve(std::min(input.size(), max) + 8);
    out += '\'';
    std::size_t pos = 0;
    while (pos < input.size()) {
        char32_t code = 0;
        std::size_t length = utf8_sequence(input, pos, code);
        const bool shown = length > 0 && !control_character(code);
        if (length == 0) length = 1;  // a byte that is no UTF-8 stands alone
        if (pos + length > max) break;
        if (shown) {
            out += input.substr(pos, length);
        } else {
            for (std::size_t i = pos; i < pos + length; ++i) {
                const auto c = static_cast<unsigned char>(input[i]);
                if (c == '\n') {
                    out += "\\n";
                } else if (c == '\t') {
                    out += "\\t";
                } else if (c == '\r') {
                    out += "\\r";
                } else {
                    constexpr char HEX[] = "0123456789abcdef";
                    out += "\\x";
                    out += HEX[c >> 4];
                    out += HEX[c & 0xF];
                }
            }
        }
        pos += length;
    }
    if (pos < input.size()) out += "...";
    out += '\'';
    return out;
}

std::string shown_file_name(std::string_view name) {
    for (std::size_t pos = 0; pos < name.size();) {
        char32_t code = 0;
        const std::size_t length = utf8_sequence(name, pos, code);
        if (length == 0 || control_character(code)) return quoted_input(name, name.size());
        pos += length;
    }
    return std::string(name);
}

}  // namespace daycount::calendars

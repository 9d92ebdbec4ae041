// scripted_keyboard.h - a keyboard for tests: kbd_read takes its keys from a
// script; once the script is used up it answers Esc, so every loop that
// waits for keys comes to an end.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "console.h"

namespace scripted_keyboard {

using namespace daycount::console;

inline std::vector<KeyCode> keys;
inline std::size_t next_key = 0;
inline std::size_t keys_read = 0;

inline KeyCode source() {
    ++keys_read;
    return next_key < keys.size() ? keys[next_key++] : KEY_ESC;
}

// Start a new script and route kbd_read to it.
inline void start(std::initializer_list<KeyCode> script = {}) {
    keys.assign(script);
    next_key = 0;
    keys_read = 0;
    kbd_set_source(source);
}

inline void push(KeyCode key) { keys.push_back(key); }

// The BIOS code of a plain character typed on the main keyboard, for the
// characters the calculator reads: digits, "/", "+", "-", letters, Enter,
// Backspace, Esc.
inline KeyCode key_of(char c) {
    static constexpr std::string_view digits = "1234567890";
    if (c >= '0' && c <= '9') return static_cast<KeyCode>(((digits.find(c) + 2) << 8) | c);
    switch (c) {
        case '/': return 0x352F;
        case '+': return 0x0D2B;
        case '-': return 0x0C2D;
        case '\r': return 0x1C0D;
        case '\b': return 0x0E08;
        case 27: return KEY_ESC;
        case ' ': return 0x3920;
    }
    static constexpr unsigned char scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (c >= 'a' && c <= 'z') return static_cast<KeyCode>((scan[c - 'a'] << 8) | c);
    if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>((scan[c - 'A'] << 8) | c);
    return static_cast<KeyCode>(static_cast<unsigned char>(c));
}

// Append each character of `text` as its key.
inline void type(std::string_view text) {
    for (char c : text) push(key_of(c));
}

}  // namespace scripted_keyboard

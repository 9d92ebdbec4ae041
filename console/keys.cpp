// keys.cpp - the keyboard decoder: what a terminal sends for a key, turned
// into the code the PC BIOS (function 00h, US layout) delivers for it.
//
// Single bytes go through a table of 128 entries.  Escape sequences are
// parsed by their shape (CSI parameters and final byte, SS3 final byte) and
// looked up in tables of named keys with their Shift, Ctrl and Alt codes.
// A code of 0 in those tables means "function 00h discards this key".

#include "keys.h"

#include <array>
#include <cstring>

#include "cp437.h"

namespace daycount::console {

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr unsigned char BEL = 0x07;                // ends a terminal string, as xterm accepts it
constexpr unsigned char CAN = 0x18;                // cancels a sequence or string
constexpr unsigned char SUB = 0x1A;                // cancels it too
constexpr unsigned char STRING_TERMINATOR = '\\';  // ST is ESC then this

// ------------------------------------------------------------ single bytes

// Scan codes of the US layout, by the character on the key.
struct KeyCap {
    const char* plain;
    const char* shifted;
    unsigned char first_scan;  // scan code of the first key in the row; the rest follow
};
constexpr KeyCap KEY_ROWS[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

constexpr std::array<KeyCode, 128> make_ascii_keys() {
    std::array<KeyCode, 128> keys{};
    for (const KeyCap& row : KEY_ROWS)
        for (int i = 0; row.plain[i] != 0; ++i) {
            const int scan = row.first_scan + i;
            const auto plain = static_cast<unsigned char>(row.plain[i]);
            const auto shifted = static_cast<unsigned char>(row.shifted[i]);
            keys[plain] = static_cast<KeyCode>(scan << 8 | plain);
            keys[shifted] = static_cast<KeyCode>(scan << 8 | shifted);
            // Ctrl with a letter gives the letter's scan code and its control character.
            if (plain >= 'a' && plain <= 'z') keys[plain & 0x1F] = static_cast<KeyCode>(scan << 8 | (plain & 0x1F));
        }
    keys[' '] = 0x3920;
    keys[0x00] = 0x0300;  // Ctrl-2 / Ctrl-@
    keys[0x08] = 0x0E08;  // Backspace where erase is ^H
    keys[0x09] = 0x0F09;  // Tab
    keys[0x0D] = 0x1C0D;  // Enter
    keys[0x1B] = KEY_ESC;
    keys[0x1C] = 0x2B1C;  // Ctrl-Backslash
    keys[0x1D] = 0x1B1D;  // Ctrl-]
    keys[0x1E] = 0x071E;  // Ctrl-^ (Ctrl-6)
    keys[0x1F] = 0x0C1F;  // Ctrl-_ (Ctrl-minus)
    keys[0x7F] = 0x0E08;  // Backspace sends DEL
    return keys;
}
constexpr std::array<KeyCode, 128> ASCII_KEYS = make_ascii_keys();

// Alt with a key of the main keyboard: the scan code alone.  Only letters,
// the digit row, minus, equals and space; function 00h discards the rest.
KeyCode alt_key(unsigned char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 0x20);
    if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(ASCII_KEYS[c] & 0xFF00);
    // The digit row, minus and equals have codes of their own: Alt-1 7800 ... Alt-= 8300.
    if ((c >= '0' && c <= '9') || c == '-' || c == '=') return static_cast<KeyCode>(((ASCII_KEYS[c] >> 8) + 0x76) << 8);
    if (c == ' ') return 0x3920;
    return 0;
}

// -------------------------------------------------------------- named keys

struct NamedKey {
    KeyCode plain, shift, ctrl, alt;  // 0: discarded
};

constexpr NamedKey UP = {0x4800, 0x4800, 0, 0};
constexpr NamedKey DOWN = {0x5000, 0x5000, 0, 0};
constexpr NamedKey RIGHT = {0x4D00, 0x4D00, 0x7400, 0};
constexpr NamedKey LEFT = {0x4B00, 0x4B00, 0x7300, 0};
constexpr NamedKey HOME = {0x4700, 0x4700, 0x7700, 0};
constexpr NamedKey END = {0x4F00, 0x4F00, 0x7500, 0};
constexpr NamedKey PAGE_UP = {0x4900, 0x4900, 0x8400, 0};
constexpr NamedKey PAGE_DOWN = {0x5100, 0x5100, 0x7600, 0};
constexpr NamedKey INSERT = {0x5200, 0x5200, 0, 0};
constexpr NamedKey DELETE = {0x5300, 0x5300, 0, 0};
constexpr NamedKey NOTHING = {0, 0, 0, 0};

// F1-F10: plain 3B00-4400, Shift 5400-5D00, Ctrl 5E00-6700, Alt 6800-7100.
constexpr NamedKey function_key(int n) {
    const int step = (n - 1) << 8;
    return {static_cast<KeyCode>(0x3B00 + step), static_cast<KeyCode>(0x5400 + step),
            static_cast<KeyCode>(0x5E00 + step), static_cast<KeyCode>(0x6800 + step)};
}
// A key that some terminals send for Shift-Fn (rxvt, the Linux console): Shift-Fn only.
constexpr NamedKey shifted_function_key(int n) {
    const KeyCode code = function_key(n).shift;
    return {code, 0, 0, 0};
}
constexpr NamedKey F11_F12 = NOTHING;  // enhanced-keyboard keys: discarded

// CSI n ~ (and rxvt's CSI n ^, CSI n $).
struct TildeKey {
    int number;
    NamedKey key;
};
constexpr TildeKey TILDE_KEYS[] = {
    {1, HOME},
    {2, INSERT},
    {3, DELETE},
    {4, END},
    {5, PAGE_UP},
    {6, PAGE_DOWN},
    {7, HOME},
    {8, END},  // rxvt
    {11, function_key(1)},
    {12, function_key(2)},
    {13, function_key(3)},
    {14, function_key(4)},
    {15, function_key(5)},
    {17, function_key(6)},
    {18, function_key(7)},
    {19, function_key(8)},
    {20, function_key(9)},
    {21, function_key(10)},
    {23, F11_F12},
    {24, F11_F12},
    // rxvt and the Linux console: Shift-F3 ... Shift-F10 (Shift-F1/F2 look like F11/F12)
    {25, shifted_function_key(3)},
    {26, shifted_function_key(4)},
    {28, shifted_function_key(5)},
    {29, shifted_function_key(6)},
    {31, shifted_function_key(7)},
    {32, shifted_function_key(8)},
    {33, shifted_function_key(9)},
    {34, shifted_function_key(10)},
    // 200 and 201, the bracketed-paste markers, are not here: dropped.
};

// CSI [1;m] X and SS3 X, by the final byte X.
struct FinalKey {
    unsigned char final;
    NamedKey key;
};
constexpr FinalKey FINAL_KEYS[] = {
    {'A', UP},
    {'B', DOWN},
    {'C', RIGHT},
    {'D', LEFT},
    {'H', HOME},
    {'F', END},
    {'P', function_key(1)},
    {'Q', function_key(2)},
    {'R', function_key(3)},
    {'S', function_key(4)},
};

// SS3 keys of the keypad in application mode, and rxvt's Ctrl-arrows.
constexpr FinalKey SS3_ONLY_KEYS[] = {
    {'M', {0x1C0D, 0, 0, 0}}, {'j', {0x372A, 0, 0, 0}}, {'k', {0x4E2B, 0, 0, 0}}, {'m', {0x4A2D, 0, 0, 0}},
    {'o', {0x352F, 0, 0, 0}}, {'n', {0x532E, 0, 0, 0}}, {'p', {0x5230, 0, 0, 0}}, {'q', {0x4F31, 0, 0, 0}},
    {'r', {0x5032, 0, 0, 0}}, {'s', {0x5133, 0, 0, 0}}, {'t', {0x4B34, 0, 0, 0}}, {'u', {0x4C35, 0, 0, 0}},
    {'v', {0x4D36, 0, 0, 0}}, {'w', {0x4737, 0, 0, 0}}, {'x', {0x4838, 0, 0, 0}}, {'y', {0x4939, 0, 0, 0}},
    {'c', {0x7400, 0, 0, 0}}, {'d', {0x7300, 0, 0, 0}},
};

// Modifier bits, as xterm counts them in its parameter m: m - 1.
constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4, MOD_META = 8;

// What a CSI sequence's final byte makes of its parameters.
enum class CsiKind {
    NUMBERED,  // CSI n [; m] X: the key numbered n in TILDE_KEYS
    NAMED,     // CSI [1 ; m] X: `key`
    DIRECT,    // `direct` without parameters (Shift-Tab); with any, no key
    MOUSE,     // an X10 mouse report without parameters: three bytes follow
};

// Which parameters a NAMED key accepts.
enum class CsiParams {
    PLAIN_OR_MODIFIED,  // none, 1, or any first one with a modifier
    MODIFIED_ONLY,      // exactly 1 ; m (without, P Q R S are other keys: the
                        // Linux console's Pause is CSI P, CSI r ; c R a cursor report)
    NONE,               // none at all
};

struct CsiFinal {
    unsigned char final;
    CsiKind kind;
    const NamedKey* key;  // NAMED
    KeyCode direct;       // DIRECT
    int modifiers;        // added to the sequence's own: the rxvt variants
    CsiParams params;     // NAMED
};

constexpr NamedKey F1 = function_key(1), F2 = function_key(2), F3 = function_key(3), F4 = function_key(4);

constexpr CsiFinal CSI_FINALS[] = {
    {'~', CsiKind::NUMBERED, nullptr, 0, 0, CsiParams::PLAIN_OR_MODIFIED},
    {'^', CsiKind::NUMBERED, nullptr, 0, MOD_CTRL, CsiParams::PLAIN_OR_MODIFIED},   // rxvt: Ctrl
    {'$', CsiKind::NUMBERED, nullptr, 0, MOD_SHIFT, CsiParams::PLAIN_OR_MODIFIED},  // rxvt: Shift
    {'A', CsiKind::NAMED, &UP, 0, 0, CsiParams::PLAIN_OR_MODIFIED},
    {'B', CsiKind::NAMED, &DOWN, 0, 0, CsiParams::PLAIN_OR_MODIFIED},
    {'C', CsiKind::NAMED, &RIGHT, 0, 0, CsiParams::PLAIN_OR_MODIFIED},
    {'D', CsiKind::NAMED, &LEFT, 0, 0, CsiParams::PLAIN_OR_MODIFIED},
    {'H', CsiKind::NAMED, &HOME, 0, 0, CsiParams::PLAIN_OR_MODIFIED},
    {'F', CsiKind::NAMED, &END, 0, 0, CsiParams::PLAIN_OR_MODIFIED},
    {'P', CsiKind::NAMED, &F1, 0, 0, CsiParams::MODIFIED_ONLY},
    {'Q', CsiKind::NAMED, &F2, 0, 0, CsiParams::MODIFIED_ONLY},
    {'R', CsiKind::NAMED, &F3, 0, 0, CsiParams::MODIFIED_ONLY},
    {'S', CsiKind::NAMED, &F4, 0, 0, CsiParams::MODIFIED_ONLY},
    {'a', CsiKind::NAMED, &UP, 0, MOD_SHIFT, CsiParams::NONE},  // rxvt's Shift-arrows
    {'b', CsiKind::NAMED, &DOWN, 0, MOD_SHIFT, CsiParams::NONE},
    {'c', CsiKind::NAMED, &RIGHT, 0, MOD_SHIFT, CsiParams::NONE},
    {'d', CsiKind::NAMED, &LEFT, 0, MOD_SHIFT, CsiParams::NONE},
    {'Z', CsiKind::DIRECT, nullptr, 0x0F00, 0, CsiParams::NONE},  // Shift-Tab
    {'M', CsiKind::MOUSE, nullptr, 0, 0, CsiParams::NONE},
};

const CsiFinal* find_csi_final(unsigned char final) {
    for (const CsiFinal& f : CSI_FINALS)
        if (f.final == final) return &f;
    return nullptr;
}

KeyCode with_modifiers(const NamedKey& key, int modifiers) {
    switch (modifiers) {
        case 0: return key.plain;
        case MOD_SHIFT: return key.shift;
        case MOD_CTRL: return key.ctrl;
        case MOD_ALT: return key.alt;
    }
    return 0;  // Ctrl-Shift, Ctrl-Alt, Meta ...: the PC has no code for them
}

const NamedKey* find_final(const FinalKey* table, std::size_t size, unsigned char final) {
    for (std::size_t i = 0; i < size; ++i)
        if (table[i].final == final) return &table[i].key;
    return nullptr;
}

template <std::size_t N>
const NamedKey* find_final(const FinalKey (&table)[N], unsigned char final) {
    return find_final(table, N, final);
}

const NamedKey* find_tilde(int number) {
    for (const TildeKey& t : TILDE_KEYS)
        if (t.number == number) return &t.key;
    return nullptr;
}

KeyDecode key(KeyCode code, std::size_t used) {
    if (code == 0) return {KeyDecode::DROP, 0, used};
    return {KeyDecode::KEY, code, used};
}
KeyDecode drop(std::size_t used) { return {KeyDecode::DROP, 0, used}; }
KeyDecode partial(std::size_t length, bool final) {
    // Cut off by the timeout: drop what there is.
    if (final) return drop(length);
    return {KeyDecode::PARTIAL, 0, 0};
}

// ------------------------------------------------------- escape sequences

// The parsed key of an escape sequence before the Alt prefix is applied.
struct Sequence {
    KeyDecode::Status status;
    const NamedKey* key;  // null: the sequence is no key (dropped) unless `direct`
    KeyCode direct;       // a key without modifier variants (Shift-Tab, keypad)
    int modifiers;
    std::size_t used;
    bool unfinished = false;
};

Sequence no_key(std::size_t used) { return {KeyDecode::DROP, nullptr, 0, 0, used}; }

// A sequence still open after more bytes than any key has: drop them now
// and the rest as it comes.
Sequence overlong(std::size_t used) { return {KeyDecode::DROP, nullptr, 0, 0, used, true}; }

// bytes[0] is ESC, bytes[1] is '['.
Sequence parse_csi(const unsigned char* bytes, std::size_t length, bool final) {
    const Sequence waiting = {KeyDecode::PARTIAL, nullptr, 0, 0, 0};
    if (length < 3) return final ? no_key(length) : waiting;

    // The Linux console's F1-F5: CSI [ A ... CSI [ E.
    if (bytes[2] == '[') {
        if (length < 4) return final ? no_key(length) : waiting;
        if (bytes[3] >= 'A' && bytes[3] <= 'E')
            return {KeyDecode::KEY, nullptr, function_key(bytes[3] - 'A' + 1).plain, 0, 4};
        return no_key(bytes[3] >= 0x20 && bytes[3] <= 0x7E ? 4 : 3);
    }

    int params[4] = {0, 0, 0, 0};
    int count = 0;            // parameters seen, the one being read included
    bool odd = false;         // private markers, sub-parameters, intermediates, overflow
    bool only_digits = true;  // for rxvt's CSI n $
    std::size_t i = 2;
    for (;; ++i) {
        if (i > LONGEST_KEY_SEQUENCE) return overlong(i);
        if (i >= length) return final ? no_key(length) : waiting;
        const unsigned char b = bytes[i];
        if (b >= '0' && b <= '9') {
            if (count == 0) count = 1;
            if (count <= 4 && params[count - 1] < 10000) params[count - 1] = params[count - 1] * 10 + (b - '0');
        } else if (b == ';') {
            if (count == 0) count = 1;
            ++count;
            only_digits = false;
        } else if (b == '$' && only_digits && count == 1) {
            break;  // rxvt: Shift with a key of the editing pad
        } else if (b >= 0x20 && b <= 0x3F) {
            odd = true;  // < = > ? : and intermediates
            only_digits = false;
        } else if (b >= 0x40 && b <= 0x7E) {
            break;
        } else {
            return no_key(i);  // broken off by a byte that cannot be in a sequence
        }
    }
    const std::size_t used = i + 1;
    const CsiFinal* rule = find_csi_final(bytes[i]);
    if (rule == nullptr) return no_key(used);

    // X10 mouse report: CSI M and three bytes.  Never asked for, but a program
    // that died with mouse reporting on leaves them behind.
    if (rule->kind == CsiKind::MOUSE) {
        if (count != 0 || odd) return no_key(used);
        if (length < used + 3) return final ? no_key(length) : waiting;
        return no_key(used + 3);
    }
    if (odd || count > 2) return no_key(used);

    const int modifiers = count == 2 ? (params[1] > 0 ? params[1] - 1 : 0) : 0;
    if (modifiers & MOD_META) return no_key(used);
    switch (rule->kind) {
        case CsiKind::NUMBERED: {
            const NamedKey* named = find_tilde(params[0]);
            if (named == nullptr) return no_key(used);
            return {KeyDecode::KEY, named, 0, modifiers | rule->modifiers, used};
        }
        case CsiKind::DIRECT: return {KeyDecode::KEY, nullptr, count == 0 ? rule->direct : KeyCode{0}, 0, used};
        case CsiKind::NAMED: {
            const bool accepted = rule->params == CsiParams::NONE            ? count == 0
                                  : rule->params == CsiParams::MODIFIED_ONLY ? count == 2 && params[0] == 1
                                                                             : !(count == 1 && params[0] > 1);
            if (!accepted) return no_key(used);
            return {KeyDecode::KEY, rule->key, 0, modifiers | rule->modifiers, used};
        }
        case CsiKind::MOUSE: break;
    }
    return no_key(used);
}

// bytes[0] is ESC, bytes[1] is 'O'.
Sequence parse_ss3(const unsigned char* bytes, std::size_t length, bool final) {
    std::size_t i = 2;
    int modifier = 0;
    while (i < length && bytes[i] >= '0' && bytes[i] <= '9') {
        if (modifier < 100) modifier = modifier * 10 + (bytes[i] - '0');
        if (++i > LONGEST_KEY_SEQUENCE) return overlong(i);
    }
    if (i >= length) {
        if (!final) return {KeyDecode::PARTIAL, nullptr, 0, 0, 0};
        // ESC O alone after the timeout is Alt-O.
        if (length == 2) return {KeyDecode::KEY, nullptr, alt_key('O'), 0, 2};
        return no_key(length);
    }
    const unsigned char last = bytes[i];
    if (last < 0x40 || last > 0x7E) return no_key(i);
    const std::size_t used = i + 1;
    const int modifiers = modifier > 1 ? modifier - 1 : 0;
    if (const NamedKey* named = find_final(FINAL_KEYS, last)) return {KeyDecode::KEY, named, 0, modifiers, used};
    if (modifiers == 0)
        if (const NamedKey* named = find_final(SS3_ONLY_KEYS, last))
            return {KeyDecode::KEY, nullptr, named->plain, 0, used};
    return no_key(used);
}

Sequence parse_sequence(const unsigned char* bytes, std::size_t length, bool final) {
    return bytes[1] == '[' ? parse_csi(bytes, length, final) : parse_ss3(bytes, length, final);
}

KeyDecode resolve(const Sequence& s, bool alt) {
    if (s.status == KeyDecode::PARTIAL) return {KeyDecode::PARTIAL, 0, 0};
    if (s.unfinished) return {KeyDecode::DROP, 0, s.used, true};
    if (s.key == nullptr) return key(alt ? 0 : s.direct, s.used);
    return key(with_modifiers(*s.key, s.modifiers | (alt ? MOD_ALT : 0)), s.used);
}

// ------------------------------------------------------- terminal strings

// The byte after ESC that opens a terminal string: OSC, DCS, APC, PM, SOS.
bool opens_string(unsigned char second) {
    return second == ']' || second == 'P' || second == '_' || second == '^' || second == 'X';
}

// Whether a terminal string ends within bytes[from, length), and where:
// `end` is the length up to and including its terminator, or up to an ESC
// that begins something else.  False when no end has come yet (an ESC as
// the last byte may be ST's first half).
bool string_end(const unsigned char* bytes, std::size_t from, std::size_t length, std::size_t& end) {
    for (std::size_t i = from; i < length; ++i) {
        const unsigned char b = bytes[i];
        if (b == BEL || b == CAN || b == SUB) {
            end = i + 1;
            return true;
        }
        if (b == ESC) {
            if (i + 1 >= length) return false;
            end = bytes[i + 1] == STRING_TERMINATOR ? i + 2 : i;
            return true;
        }
    }
    return false;
}

// bytes[0] is ESC, bytes[1] opens a string.
KeyDecode decode_string(const unsigned char* bytes, std::size_t length, bool final) {
    const std::size_t held = length < LONGEST_KEY_SEQUENCE ? length : LONGEST_KEY_SEQUENCE;
    std::size_t end = 0;
    if (string_end(bytes, 2, held, end)) return drop(end);
    if (length > LONGEST_KEY_SEQUENCE) {
        // Too long to hold: drop what there is, the rest as it comes.
        KeyDecode d = drop(LONGEST_KEY_SEQUENCE);
        d.unfinished = true;
        d.in_string = true;
        return d;
    }
    if (!final) return {KeyDecode::PARTIAL, 0, 0};
    // The timeout passed: ESC P alone is Alt-P as ever; a string cut off
    // (the rest, if any, would have come with it) is dropped.
    if (length == 2) return key(alt_key(bytes[1]), 2);
    return drop(length);
}

// ------------------------------------------------------------------ UTF-8

// The length of the UTF-8 character that starts with `lead`, 0 if none does.
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// A character other than ASCII: its CP437 code as the character of a key with
// no scan code, as Alt with the keypad digits types it on a PC.  Characters
// the PC lacks are dropped, and so are those with codes below 0x80 (the
// symbols of the control codes would act as control keys) and 0xFF (whose
// low byte the input layer reads as a hot key's answer).
KeyDecode decode_utf8(const unsigned char* bytes, std::size_t length, bool final) {
    const std::size_t size = utf8_length(bytes[0]);
    if (size == 0) return drop(1);  // a stray continuation byte or an impossible lead byte
    char32_t code_point = bytes[0] & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
        if (i >= length) return partial(length, final);
        unsigned char low = 0x80, high = 0xBF;  // no overlong forms, surrogates or code points past U+10FFFF
        if (i == 1 && bytes[0] == 0xE0) low = 0xA0;
        if (i == 1 && bytes[0] == 0xED) high = 0x9F;
        if (i == 1 && bytes[0] == 0xF0) low = 0x90;
        if (i == 1 && bytes[0] == 0xF4) high = 0x8F;
        if (bytes[i] < low || bytes[i] > high) return drop(i);
        code_point = code_point << 6 | (bytes[i] & 0x3F);
    }
    const int code = cp437_from_unicode(code_point);
    if (code < 0x80 || code == 0xFF) return drop(size);
    return key(static_cast<KeyCode>(code), size);
}

}  // namespace

KeyDecode decode_key(const unsigned char* bytes, std::size_t length, bool final) {
    const unsigned char first = bytes[0];
    if (first >= 0x80) return decode_utf8(bytes, length, final);
    if (first != ESC) return key(ASCII_KEYS[first], 1);

    if (length == 1) return final ? key(KEY_ESC, 1) : KeyDecode{KeyDecode::PARTIAL, 0, 0};
    const unsigned char second = bytes[1];
    if (second == '[' || second == 'O') return resolve(parse_sequence(bytes, length, final), false);
    if (opens_string(second)) return decode_string(bytes, length, final);
    if (second == ESC) {
        // Alt with a key that sends a sequence (rxvt: ESC CSI 11~ is Alt-F1).
        // Otherwise this is Esc pressed twice in quick succession, which the
        // calculator's exit depends on: the first one is an Esc of its own
        // (rather than an Alt-Esc, which few terminals send this way).
        if (length == 2 && !final) return {KeyDecode::PARTIAL, 0, 0};
        if (length > 2 && (bytes[2] == '[' || bytes[2] == 'O')) {
            if (length == 3 && !final) return {KeyDecode::PARTIAL, 0, 0};
            KeyDecode inner = resolve(parse_sequence(bytes + 1, length - 1, final), true);
            if (inner.status == KeyDecode::PARTIAL) return inner;
            inner.used += 1;
            return inner;
        }
        return key(KEY_ESC, 1);
    }
    if (second >= 0x80) {
        // Alt with a character beyond ASCII: no PC key; drop the whole character.
        const KeyDecode character = decode_utf8(bytes + 1, length - 1, final);
        if (character.status == KeyDecode::PARTIAL) return character;
        return drop(1 + character.used);
    }
    if (second < 0x20 || second == 0x7F) return drop(2);  // Alt-Enter, Alt-Backspace, Alt-Tab ...
    return key(alt_key(second), 2);
}

StreamResult key_stream_next(KeyStream& stream, bool timed_out, KeyCode& key) {
    auto consume = [&](std::size_t used) {
        std::memmove(stream.bytes, stream.bytes + used, stream.length - used);
        stream.length -= used;
    };
    for (;;) {
        if (stream.skipping_string) {
            // The rest of an overlong terminal string, up to its end.  A
            // string still open when the Esc timeout passes has ended as
            // far as anything will come: skipping stops there.
            std::size_t skip = 0;
            bool ended = string_end(stream.bytes, 0, stream.length, skip);
            if (!ended) {
                const bool esc_last = stream.length > 0 && stream.bytes[stream.length - 1] == ESC;
                skip = esc_last && !timed_out ? stream.length - 1 : stream.length;  // ST may be half here
                ended = timed_out;
            }
            if (stream.string_skipped + skip > LONGEST_TERMINAL_STRING) {
                // No string runs this long: what follows the bound is read as keys.
                skip = LONGEST_TERMINAL_STRING - stream.string_skipped;
                ended = true;
            }
            stream.string_skipped += skip;
            consume(skip);
            if (!ended) return StreamResult::PARTIAL;  // the Esc timeout, not an endless wait, decides
            stream.skipping_string = false;
        }
        if (stream.skipping) {
            // The rest of an overlong sequence: parameter and intermediate
            // bytes, then its final byte.  Any other byte ends it unread.
            std::size_t i = 0;
            while (i < stream.length && stream.bytes[i] >= 0x20 && stream.bytes[i] <= 0x3F) ++i;
            if (i < stream.length) {
                stream.skipping = false;
                if (stream.bytes[i] >= 0x40 && stream.bytes[i] <= 0x7E) ++i;
            }
            consume(i);
        }
        if (stream.length == 0) return StreamResult::EMPTY;
        // A full buffer cannot wait for more.
        const bool final = timed_out || stream.room() == 0;
        const KeyDecode d = decode_key(stream.bytes, stream.length, final);
        if (d.status == KeyDecode::PARTIAL) return StreamResult::PARTIAL;
        consume(d.used);
        if (d.unfinished && d.in_string) {
            stream.skipping_string = true;
            stream.string_skipped = d.used;
        } else if (d.unfinished) {
            stream.skipping = true;
        }
        if (d.status == KeyDecode::KEY) {
            key = d.key;
            return StreamResult::KEY;
        }
    }
}

}  // namespace daycount::console

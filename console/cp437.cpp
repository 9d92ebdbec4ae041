// cp437.cpp - the code page 437 glyphs as Unicode, and back.

#include "cp437.h"

namespace daycount::console {

// What each byte shows on the PC screen.  0x00 and 0xFF are blanks; 0x00 is
// drawn as a space (never a NUL byte), 0xFF as a no-break space.
const char32_t CP437_GLYPHS[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0_
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 1_
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 2_
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 3_
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 4_
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 5_
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 6_
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 7_
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 8_
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 9_
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A_
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B_
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C_
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D_
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E_
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F_
};

int cp437_from_unicode(char32_t code_point) {
    for (int code = 0; code < 256; ++code)
        if (CP437_GLYPHS[code] == code_point) return code == 0x20 ? 0x20 : code;
    // Other terminals' and fonts' choices for the same glyphs.
    switch (code_point) {
        case 0x25B6: return 0x10;  // black right-pointing triangle
        case 0x25C0: return 0x11;  // black left-pointing triangle
        case 0x03B2: return 0xE1;  // beta, drawn like sharp s
        case 0x03BC: return 0xE6;  // mu, drawn like micro sign
        case 0x2208: return 0xEE;  // element of, drawn like epsilon
        case 0x00F8: return 0xED;  // o with stroke, drawn like phi
        case 0x2126: return 0xEA;  // ohm sign, drawn like omega
        case 0x25C6: return 0x04;  // black diamond
        case 0x00A4: return 0x0F;  // currency sign, drawn like the sun
    }
    return -1;
}

std::size_t utf8_encode(char32_t code_point, char* out) {
    if (code_point < 0x80) {
        out[0] = static_cast<char>(code_point);
        return 1;
    }
    if (code_point < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code_point >> 6));
        out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code_point >> 12));
        out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code_point >> 18));
    out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 4;
}

namespace {

// Lines from the middle of a cell: up, down, left, right.
constexpr int UP = 1, DOWN = 2, LEFT = 4, RIGHT = 8;

// The box-drawing codes 0xB3-0xDA by their lines, single and double alike.
constexpr int BOX_LINES[0xDA - 0xB3 + 1] = {
    UP | DOWN,
    UP | DOWN | LEFT,
    UP | DOWN | LEFT,
    UP | DOWN | LEFT,  // B3 B4 B5 B6
    DOWN | LEFT,
    DOWN | LEFT,
    UP | DOWN | LEFT,
    UP | DOWN,  // B7 B8 B9 BA
    DOWN | LEFT,
    UP | LEFT,
    UP | LEFT,
    UP | LEFT,
    DOWN | LEFT,  // BB BC BD BE BF
    UP | RIGHT,
    UP | LEFT | RIGHT,
    DOWN | LEFT | RIGHT,
    UP | DOWN | RIGHT,  // C0 C1 C2 C3
    LEFT | RIGHT,
    UP | DOWN | LEFT | RIGHT,
    UP | DOWN | RIGHT,
    UP | DOWN | RIGHT,  // C4 C5 C6 C7
    UP | RIGHT,
    DOWN | RIGHT,
    UP | LEFT | RIGHT,
    DOWN | LEFT | RIGHT,  // C8 C9 CA CB
    UP | DOWN | RIGHT,
    LEFT | RIGHT,
    UP | DOWN | LEFT | RIGHT,
    UP | LEFT | RIGHT,  // CC CD CE CF
    UP | LEFT | RIGHT,
    DOWN | LEFT | RIGHT,
    DOWN | LEFT | RIGHT,
    UP | RIGHT,  // D0 D1 D2 D3
    UP | RIGHT,
    DOWN | RIGHT,
    DOWN | RIGHT,
    UP | DOWN | LEFT | RIGHT,  // D4 D5 D6 D7
    UP | DOWN | LEFT | RIGHT,
    UP | LEFT,
    DOWN | RIGHT,  // D8 D9 DA
};

// The DEC special graphics byte with those lines.
char line_byte(int lines) {
    switch (lines) {
        case UP | DOWN: return 'x';
        case LEFT | RIGHT: return 'q';
        case DOWN | RIGHT: return 'l';
        case DOWN | LEFT: return 'k';
        case UP | RIGHT: return 'm';
        case UP | LEFT: return 'j';
        case UP | DOWN | RIGHT: return 't';
        case UP | DOWN | LEFT: return 'u';
        case UP | LEFT | RIGHT: return 'v';
        case DOWN | LEFT | RIGHT: return 'w';
    }
    return 'n';  // all four
}

// The nearest ASCII of the codes outside 0x20-0x7E and the box characters;
// '#' marks a code drawn from the line-drawing set instead (see below).
constexpr char LOW_ASCII[33] = " ???#??o?o?????*><|!??_|^v><?-^v";  // 00-1F
constexpr char HIGH_ASCII[129] =
    "CueaaaaceeeiiiAAEaAooouuyOUc#YPfaiounNao?--?"
    "?!<>"                                              // 80-AF
    "################################################"  // B0-DF: graphics
    "aBG#SsutFOOd?fen=###?"
    "?/~###vn2#?";  // E0-FF

// Codes other than the box characters drawn from the line-drawing set.
char graphics_byte(std::uint8_t code) {
    switch (code) {
        case 0x04: return '`';  // diamond
        case 0x9C: return '}';  // pound sign
        case 0xB0:
        case 0xB1:
        case 0xB2: return 'a';  // shades: the checkerboard
        case 0xDB:
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xDF:
        case 0xFE: return '0';  // blocks
        case 0xE3: return '{';  // pi
        case 0xF1: return 'g';  // plus-minus
        case 0xF2: return 'z';  // greater-or-equal
        case 0xF3: return 'y';  // less-or-equal
        case 0xF8: return 'f';  // degree
        case 0xF9:
        case 0xFA: return '~';  // centred dots
    }
    return 0;
}

}  // namespace

LineDrawingGlyph cp437_line_drawing(std::uint8_t code) {
    if (code >= 0xB3 && code <= 0xDA) return {line_byte(BOX_LINES[code - 0xB3]), true};
    if (const char byte = graphics_byte(code)) return {byte, true};
    if (code >= 0x20 && code <= 0x7E) return {static_cast<char>(code), false};
    if (code == 0x7F) return {'?', false};
    if (code == 0xFF) return {' ', false};
    return {code < 0x20 ? LOW_ASCII[code] : HIGH_ASCII[code - 0x80], false};
}

}  // namespace daycount::console

// cp437.h - the PC's code page 437 as Unicode: what each of the 256
// character codes looks like on screen, and the way back for typed text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace daycount::console {

// The glyph of each CP437 code; every one is a single column wide.
extern const char32_t CP437_GLYPHS[256];

// The CP437 code whose glyph is `code_point` (alternative code points for the
// same glyph included), or -1 when the PC has no such character.
int cp437_from_unicode(char32_t code_point);

// Write code_point as UTF-8 into out (room for 4 bytes); returns the length.
std::size_t utf8_encode(char32_t code_point, char* out);

// What a terminal outside UTF-8 is sent for a CP437 code: a byte of its
// line-drawing set (DEC special graphics, selected by ESC ( 0) for the box,
// block and a few other characters, the double lines as the single ones;
// otherwise a printable ASCII byte, the nearest form ('e' for e acute) or '?'.
struct LineDrawingGlyph {
    char byte;      // [0x20:0x7E]
    bool graphics;  // from the line-drawing set
};
LineDrawingGlyph cp437_line_drawing(std::uint8_t code);

}  // namespace daycount::console

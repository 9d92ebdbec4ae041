// pc_screen.h - the one decoder of coloured screen captures: the output of
// `tmux capture-pane -p -e` read back into cells as a PC holds them, a
// glyph and an attribute byte.
//
// The SGR state carries from line to line, as in the capture.  Colours map
// back to the PC's numbering (ANSI red 1 is PC red 4); the terminal's own
// default colours count as the normal light grey on black (0x07), bold as
// bright, blink as 0x80.  Each cell also keeps how it was drawn: whether in
// the default colours, bold, and any other rendition (underline, reverse,
// ...) in force.  Screen positions are 1-based, column first.  Owns no state.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

struct ScreenCell {
    std::string glyph = " ";  // one character, UTF-8
    int attr = 0x07;          // the PC attribute the colours stand for [0:255]
    bool default_fg = true;   // drawn in the terminal's own foreground colour
    bool default_bg = true;   // drawn in the terminal's own background colour
    bool bold = false;
    std::string other;  // further SGR codes in force, as "4 7 "; empty for none

    // The glyph as a code point.
    char32_t code() const {
        if (glyph.empty()) return 0;
        const auto b = static_cast<unsigned char>(glyph[0]);
        char32_t cp = b >= 0xF0 ? b & 7 : b >= 0xE0 ? b & 15 : b >= 0xC0 ? b & 31 : b;
        for (std::size_t k = 1; k < glyph.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(glyph[k]) & 0x3F);
        return cp;
    }
    bool blink() const { return (attr & 0x80) != 0; }
    // Drawn with no graphic rendition at all, as plain text after `SGR 0`.
    bool plain() const { return default_fg && default_bg && !bold && !blink() && other.empty(); }
    // The rendition in force, for messages ("attr 30 bg default bold other 4 ").
    std::string rendition() const {
        std::string r = "attr " + std::to_string(attr);
        r += default_fg ? " fg default" : "";
        r += default_bg ? " bg default" : "";
        r += bold ? " bold" : "";
        return r + (other.empty() ? "" : " other " + other);
    }
};

// The PC colour number [0:7] of ANSI colour `ansi` [0:7]: red and blue swap places.
inline int pc_colour(int ansi) { return (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

struct Screen {
    std::vector<std::vector<ScreenCell>> rows;  // as captured; a row ends where its line did
    // SGR codes met other than those the renderers of this project use (0,
    // 1, 5, 30-37, 39, 40-47, 49, 90-97): a sign of a rendition nobody asked for.
    std::vector<int> unusual_codes;

    explicit Screen(const std::string& capture) {
        int fg = -1, bg = -1;  // ANSI colour numbers, -1 the default; fg 8-15 bright
        bool bold = false, blink = false;
        std::vector<int> other;
        auto drop = [&other](auto&& gone) {
            std::vector<int> kept;
            for (int c : other)
                if (!gone(c)) kept.push_back(c);
            other = kept;
        };
        rows.emplace_back();
        for (std::size_t i = 0; i < capture.size();) {
            const auto c = static_cast<unsigned char>(capture[i]);
            if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
                std::size_t end = i + 2;  // the final byte of the control sequence
                while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7E)) ++end;
                if (end < capture.size() && capture[end] == 'm') {
                    const std::string params = capture.substr(i + 2, end - i - 2);
                    for (std::size_t from = 0;;) {
                        const std::size_t semi = params.find(';', from);
                        const std::string p = params.substr(from, semi == std::string::npos ? semi : semi - from);
                        const int n = p.empty() ? 0 : std::atoi(p.c_str());
                        const bool usual = n == 0 || n == 1 || n == 5 || (n >= 30 && n <= 37) || n == 39 ||
                                           (n >= 40 && n <= 47) || n == 49 || (n >= 90 && n <= 97);
                        if (!usual) unusual_codes.push_back(n);
                        if (n == 0) {
                            fg = bg = -1;
                            bold = blink = false;
                            other.clear();
                        } else if (n == 1)
                            bold = true;
                        else if (n == 5)
                            blink = true;
                        else if (n >= 30 && n <= 37)
                            fg = n - 30;
                        else if (n == 39)
                            fg = -1;
                        else if (n >= 40 && n <= 47)
                            bg = n - 40;
                        else if (n == 49)
                            bg = -1;
                        else if (n >= 90 && n <= 97)
                            fg = 8 + n - 90;
                        else if (n == 22) {
                            bold = false;
                            drop([](int k) { return k == 2; });
                        } else if (n == 25)
                            blink = false;
                        else if (n >= 23 && n <= 29)
                            drop([n](int k) { return k == n - 20; });
                        else
                            other.push_back(n);
                        if (semi == std::string::npos) break;
                        from = semi + 1;
                    }
                }
                i = end + 1;
                continue;
            }
            if (c == '\n') {
                rows.emplace_back();
                ++i;
                continue;
            }
            const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            ScreenCell cell;
            cell.glyph = capture.substr(i, len);
            int f = fg < 0 ? 7 : fg < 8 ? pc_colour(fg) : 8 + pc_colour(fg - 8);
            if (bold && f < 8) f += 8;
            cell.attr = f | (bg < 0 ? 0 : pc_colour(bg)) << 4 | (blink ? 0x80 : 0);
            cell.default_fg = fg < 0;
            cell.default_bg = bg < 0;
            cell.bold = bold;
            for (int k : other) cell.other += std::to_string(k) + " ";
            rows.back().push_back(cell);
            i += len;
        }
    }

    // The cell at (column, row), or null past the captured line.
    const ScreenCell* cell(int column, int row) const {
        if (row < 1 || row > static_cast<int>(rows.size())) return nullptr;
        const auto& r = rows[row - 1];
        return column >= 1 && column <= static_cast<int>(r.size()) ? &r[column - 1] : nullptr;
    }
    // `length` cells from (column, row); cells past the captured line are blanks.
    std::string text(int column, int row, int length) const {
        std::string t;
        for (int x = column; x < column + length; ++x) {
            const ScreenCell* c = cell(x, row);
            t += c ? c->glyph : " ";
        }
        return t;
    }
    // The attribute at (column, row); 0x07 past the captured line.
    int attr(int column, int row) const {
        const ScreenCell* c = cell(column, row);
        return c ? c->attr : 0x07;
    }
    // The attribute shared by `length` cells from (column, row), or -1.
    int attr_of(int column, int row, int length) const {
        const int a = attr(column, row);
        for (int x = column + 1; x < column + length; ++x)
            if (attr(x, row) != a) return -1;
        return a;
    }
    // Where `text` first begins, as (column, row); (0, 0) when nowhere.
    // A text is found within one row.
    std::pair<int, int> find(const std::string& text) const {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::string line;
            std::vector<int> column_at;  // of each byte of `line`
            for (std::size_t x = 0; x < rows[r].size(); ++x) {
                line += rows[r][x].glyph;
                column_at.resize(line.size(), static_cast<int>(x) + 1);
            }
            const std::size_t at = line.find(text);
            if (at != std::string::npos) return {column_at[at], static_cast<int>(r) + 1};
        }
        return {0, 0};
    }
};

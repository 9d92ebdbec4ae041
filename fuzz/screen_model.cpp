// screen_model.cpp - fuzz target: the console's screen model under random
// sequences of operations with arbitrary arguments.
//
// A plain second model of the 80x25 screen, written from the rules of the
// console services, runs alongside: after every operation the cursor must
// agree, and every cell after every few operations and at the end.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console.h"
#include "fuzz_data.h"

using namespace daycount::console;

namespace {

struct Model {
    ConCell cells[SCREEN_ROWS + 1][SCREEN_COLUMNS + 1];  // [row][column], from 1
    int left, top, right, bottom;
    int x, y;
    std::uint8_t attr, normal;
};

Model model;

void model_reset() {
    for (auto& row : model.cells)
        for (auto& cell : row) cell = ConCell{' ', 0x07};
    model.left = model.top = 1;
    model.right = SCREEN_COLUMNS;
    model.bottom = SCREEN_ROWS;
    model.x = model.y = 1;
    model.attr = model.normal = 0x07;
}

bool corners_ok(int left, int top, int right, int bottom) {
    return left >= 1 && top >= 1 && right <= SCREEN_COLUMNS && bottom <= SCREEN_ROWS && left <= right && top <= bottom;
}

int width() { return model.right - model.left + 1; }
int height() { return model.bottom - model.top + 1; }

void model_line_feed() {
    if (model.y < height()) {
        ++model.y;
        return;
    }
    for (int row = model.top; row < model.bottom; ++row)
        for (int column = model.left; column <= model.right; ++column)
            model.cells[row][column] = model.cells[row + 1][column];
    for (int column = model.left; column <= model.right; ++column)
        model.cells[model.bottom][column] = ConCell{' ', model.attr};
}

void model_put(int c) {
    const auto ch = static_cast<std::uint8_t>(c);
    if (ch == '\r') {
        model.x = 1;
    } else if (ch == '\n') {
        model_line_feed();
    } else if (ch == '\b') {
        if (model.x > 1) --model.x;
    } else {
        model.cells[model.top + model.y - 1][model.left + model.x - 1] = ConCell{ch, model.attr};
        if (++model.x > width()) {
            model.x = 1;
            model_line_feed();
        }
    }
}

void check_cursor(const char* after) {
    FUZZ_CHECK(con_where_x() == model.x && con_where_y() == model.y, "after %s: cursor (%d, %d), expected (%d, %d)",
               after, con_where_x(), con_where_y(), model.x, model.y);
}

void check_cells(const char* after) {
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const ConCell got = con_cell(column, row);
            const ConCell want = model.cells[row][column];
            FUZZ_CHECK(got.ch == want.ch && got.attr == want.attr,
                       "after %s: cell (%d, %d) holds %#04x/%#04x, expected %#04x/%#04x", after, column, row, got.ch,
                       got.attr, want.ch, want.attr);
        }
    const ConCell outside = con_cell(0, 0);
    (void)outside;  // answered without reading past the screen
    (void)con_cell(SCREEN_COLUMNS + 1, SCREEN_ROWS + 1);
    (void)con_cell(-100000, 100000);
}

// Coordinates around the screen, with now and then any int at all.
int take_coordinate(FuzzBytes& in) {
    const std::uint8_t kind = take_u8(in);
    if (kind < 16) return take_i32(in);
    return static_cast<int>(kind % 90) - 4;  // -4 .. 85
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    con_reset();
    model_reset();
    FuzzBytes in = fuzz_bytes(data, size);
    const char* last = "reset";
    int steps = 0;
    while (!fuzz_empty(in) && steps++ < 2000) {
        const int op = take_u8(in) % 11;
        switch (op) {
            case 0: {
                const int l = take_coordinate(in), t = take_coordinate(in);
                const int r = take_coordinate(in), b = take_coordinate(in);
                con_window(l, t, r, b);
                if (corners_ok(l, t, r, b)) {
                    model.left = l, model.top = t, model.right = r, model.bottom = b;
                    model.x = model.y = 1;
                }
                last = "con_window";
                break;
            }
            case 1: {
                const int x = take_coordinate(in), y = take_coordinate(in);
                con_goto(x, y);
                if (x >= 1 && x <= width() && y >= 1 && y <= height()) model.x = x, model.y = y;
                last = "con_goto";
                break;
            }
            case 2: {
                const int c = (take_u8(in) < 8) ? take_i32(in) : take_u8(in);
                con_put_char(c);
                model_put(c);
                last = "con_put_char";
                break;
            }
            case 3: {  // text of arbitrary bytes (up to a NUL), as %s
                char text[300];
                const std::size_t n = take_u8(in) + (take_u8(in) & 1 ? 40 : 0);
                std::size_t i = 0;
                for (; i < n && i + 1 < sizeof text && !fuzz_empty(in); ++i) text[i] = static_cast<char>(take_u8(in));
                text[i] = '\0';
                const int written = con_print("%s", text);
                FUZZ_CHECK(written == static_cast<int>(std::strlen(text)), "con_print wrote %d of %zu", written,
                           std::strlen(text));
                for (const char* p = text; *p; ++p) model_put(static_cast<unsigned char>(*p));
                last = "con_print %s";
                break;
            }
            case 4: {  // numbers with widths, as the calculator prints them and wider
                const int value = take_i32(in);
                const int field = static_cast<int>(take_u16(in) % 700) - 350;
                char expected[1024];
                const int n = std::snprintf(expected, sizeof expected, "%*d|%02d|%3d", field, value, value, value);
                const int written = con_print("%*d|%02d|%3d", field, value, value, value);
                FUZZ_CHECK(written == n, "con_print of numbers wrote %d, expected %d", written, n);
                for (int i = 0; i < n; ++i) model_put(static_cast<unsigned char>(expected[i]));
                last = "con_print %d";
                break;
            }
            case 5: {
                const int a = (take_u8(in) < 8) ? take_i32(in) : take_u8(in);
                con_set_attr(a);
                model.attr = static_cast<std::uint8_t>(a);
                last = "con_set_attr";
                break;
            }
            case 6:
                con_normal_attr();
                model.attr = model.normal;
                last = "con_normal_attr";
                break;
            case 7:
                con_clear();
                for (int row = model.top; row <= model.bottom; ++row)
                    for (int column = model.left; column <= model.right; ++column)
                        model.cells[row][column] = ConCell{' ', model.attr};
                model.x = model.y = 1;
                last = "con_clear";
                break;
            case 8:
            case 9: {  // save, or restore from arbitrary bytes, with a buffer of exactly the size
                const int l = take_coordinate(in), t = take_coordinate(in);
                const int r = take_coordinate(in), b = take_coordinate(in);
                const bool ok = corners_ok(l, t, r, b);
                const std::size_t cells = ok ? static_cast<std::size_t>(r - l + 1) * (b - t + 1) : 1;
                std::vector<std::uint8_t> buffer(2 * cells, 0xA5);
                if (op == 8) {
                    const int result = con_save_rect(l, t, r, b, buffer.data());
                    FUZZ_CHECK(result == (ok ? 1 : 0), "con_save_rect(%d, %d, %d, %d) = %d", l, t, r, b, result);
                    std::size_t i = 0;
                    if (ok) {
                        for (int row = t; row <= b; ++row)
                            for (int column = l; column <= r; ++column, i += 2)
                                FUZZ_CHECK(buffer[i] == model.cells[row][column].ch &&
                                               buffer[i + 1] == model.cells[row][column].attr,
                                           "saved cell (%d, %d) differs", column, row);
                    } else {
                        FUZZ_CHECK(buffer[0] == 0xA5 && buffer[1] == 0xA5, "refused save wrote the buffer");
                    }
                    last = "con_save_rect";
                } else {
                    for (auto& byte : buffer) byte = take_u8(in);
                    const int result = con_restore_rect(l, t, r, b, buffer.data());
                    FUZZ_CHECK(result == (ok ? 1 : 0), "con_restore_rect(%d, %d, %d, %d) = %d", l, t, r, b, result);
                    if (ok) {
                        std::size_t i = 0;
                        for (int row = t; row <= b; ++row)
                            for (int column = l; column <= r; ++column, i += 2)
                                model.cells[row][column] = ConCell{buffer[i], buffer[i + 1]};
                    }
                    last = "con_restore_rect";
                }
                break;
            }
            case 10:
                direct_video = take_u8(in) & 1;
                last = "direct_video";
                break;
        }
        check_cursor(last);
        if (steps % 16 == 0) check_cells(last);
    }
    check_cells(last);
    return 0;
}

// key_probe - draws every CP437 glyph and every attribute, then shows the
// BIOS code of each key typed.  Ctrl-X ends it.  The terminal tests drive it
// in tmux; it is also handy by hand to see what a terminal sends.
//
//   key_probe [--in-place] [--pid-file FILE] [--crash] [--clear-only]
//
// --in-place     draw on the normal screen, only a few cells, instead of the
//                full chart on the alternate screen
// --pid-file F   write the process id to F once the terminal is taken
// --crash        store through a null pointer at the first key
// --clear-only   as the lister: clear the whole screen, flush, print a line
//                to standard output and end, without taking the terminal

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "console.h"

using namespace daycount::console;

namespace {

constexpr KeyCode KEY_CTRL_X = 0x2D18;

void draw_chart() {
    con_goto(1, 1);
    con_print("key probe: glyphs | attributes (row = high nibble)");
    // Straight into the cells, as a PC program stores into video memory:
    // writing them would act on CR, LF and backspace.
    unsigned char glyphs[2 * 256];
    for (int code = 0; code < 256; ++code) {
        glyphs[2 * code] = static_cast<unsigned char>(code);
        glyphs[2 * code + 1] = 0x07;
    }
    for (int hi = 0; hi < 16; ++hi) con_restore_rect(1, 2 + hi, 16, 2 + hi, glyphs + 32 * hi);
    for (int attr = 0; attr < 256; ++attr) {
        con_goto(21 + attr % 16, 2 + attr / 16);
        con_set_attr(attr);
        con_put_char('A' + attr % 16);
    }
    con_normal_attr();
    con_goto(1, 19);
    con_stdout_print("stdout-ok");
}

}  // namespace

int main(int argc, char** argv) {
    bool in_place = false, crash = false, clear_only = false;
    const char* pid_file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--in-place") == 0)
            in_place = true;
        else if (std::strcmp(argv[i], "--crash") == 0)
            crash = true;
        else if (std::strcmp(argv[i], "--clear-only") == 0)
            clear_only = true;
        else if (std::strcmp(argv[i], "--pid-file") == 0 && i + 1 < argc)
            pid_file = argv[++i];
    }

    if (clear_only) {
        con_clear();
        con_flush();
        std::printf("after clear\n");
        return 0;
    }

    if (!con_open(in_place ? ConMode::IN_PLACE : ConMode::ALTERNATE)) {
        std::fprintf(stderr, "key_probe: no terminal\n");
        return 2;
    }
    if (pid_file != nullptr) {
        if (FILE* f = std::fopen(pid_file, "w")) {
            std::fprintf(f, "%d\n", static_cast<int>(getpid()));
            std::fclose(f);
        }
    }
    if (in_place) {
        con_goto(30, 5);
        con_set_attr(0x1E);
        con_print("HELLO");
        con_normal_attr();
    } else {
        draw_chart();
    }

    for (int count = 1;; ++count) {
        const KeyCode key = kbd_read();
        if (crash) {
#if defined(__SANITIZE_ADDRESS__)
            raise(SIGSEGV);  // a sanitizer would report the null store itself and exit
#else
            volatile int* nowhere = nullptr;
            *nowhere = key;
#endif
        }
        if (in_place) {
            con_goto(30, 6);
            con_print("%04X %d", key, count);
        } else {
            con_goto(1, 20);
            con_print("key %04X count %d   ", key, count);
            con_goto(1, 20);
        }
        if (key == KEY_CTRL_X) break;
    }
    con_close();
    return 0;
}

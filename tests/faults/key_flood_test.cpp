// A flood of keyboard junk typed into daycount in a tmux pane: random bytes,
// control characters, escape sequences whole and broken, broken UTF-8 and
// long pastes, tens of thousands of bytes from a fixed seed.  Afterwards the
// calculator must still be running, come back to a fresh pass, answer a
// known calculation and leave on Esc Esc with the terminal given back.
//
// The flood holds no lone Esc (every 1B starts a sequence sent in the same
// piece), since Esc at a waiting point would rightly end the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pane.h"

namespace {

using pane::Pane;
using Bytes = std::vector<unsigned char>;

constexpr std::size_t FLOOD_BYTES = 40000;
constexpr std::uint32_t SEED = 19901224;

struct Flood {
    std::mt19937 random{SEED};
    unsigned below(unsigned n) { return static_cast<unsigned>(random() % n); }

    // Any byte but Esc.
    unsigned char any_byte() {
        const unsigned char b = static_cast<unsigned char>(below(256));
        return b == 0x1B ? 0x1A : b;
    }

    void add(Bytes& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

    // One piece of the flood; never ends inside a sequence.
    Bytes piece() {
        Bytes out;
        switch (below(10)) {
            case 0:  // random bytes
                for (unsigned i = 0, n = 1 + below(40); i < n; ++i) out.push_back(any_byte());
                break;
            case 1:  // control characters (Ctrl-C, Ctrl-Z, Ctrl-S, Ctrl-Q, Ctrl-T, Ctrl-L, ... DEL)
                for (unsigned i = 0, n = 1 + below(12); i < n; ++i) {
                    unsigned char c = static_cast<unsigned char>(below(33));
                    out.push_back(c == 32 ? 0x7F : c == 0x1B ? 0x03 : c);
                }
                break;
            case 2: {  // keys the terminal sends
                static const char* const keys[] = {
                    "\x1b[A",      "\x1b[B",   "\x1b[C",       "\x1b[D",    "\x1bOA",     "\x1bOP",
                    "\x1b[15~",    "\x1b[24~", "\x1b[1;5A",    "\x1b[1;3P", "\x1b[5;5~",  "\x1b[3~",
                    "\x1b[Z",      "\x1b[[A",  "\x1b[11^",     "\x1b[23$",  "\x1b[200~",  "\x1b[201~",
                    "\x1b[12;40R", "\x1bOM",   "\x1bOp",       "\x1bx",     "\x1b\x1b[A", "\x1b\x1bOP",
                    "\x1b\x7f",    "\x1b\r",   "\x1b\xc3\xa9", "\x1b[M !!", "\x1b[?1;2c", "\x1b]0;title\x07",
                };
                add(out, keys[below(sizeof keys / sizeof keys[0])]);
                break;
            }
            case 3: {  // CSI with random parameters and intermediates, maybe broken off
                add(out, below(2) ? "\x1b[" : "\x1bO");
                for (unsigned i = 0, n = below(20); i < n; ++i)
                    out.push_back(static_cast<unsigned char>(0x20 + below(32)));
                out.push_back(below(4) ? static_cast<unsigned char>(0x40 + below(63))
                                       : static_cast<unsigned char>(below(27)));
                break;
            }
            case 4: {  // overlong runs of parameters
                add(out, below(2) ? "\x1b[" : "\x1bO");
                for (unsigned i = 0, n = 20 + below(80); i < n; ++i)
                    out.push_back(static_cast<unsigned char>('0' + below(10)));
                out.push_back(static_cast<unsigned char>("~APR"[below(4)]));
                break;
            }
            case 5: {  // broken UTF-8
                static const char* const broken[] = {"\xc3",     "\xe2\x94",     "\xf0\x9f\x98",    "\x80",
                                                     "\xbf\xbf", "\xc0\x80",     "\xed\xa0\x80",    "\xf5\x80\x80\x80",
                                                     "\xff\xfe", "\xe0\x80\xaf", "\xf4\x90\x80\x80"};
                add(out, broken[below(sizeof broken / sizeof broken[0])]);
                break;
            }
            case 6: {  // characters beyond ASCII, whole
                static const char* const whole[] = {"\xc3\xa9",         "\xc2\xb1", "\xe2\x95\x94", "\xe2\x96\x88",
                                                    "\xf0\x9f\x98\x80", "\xc2\xa0", "\xc3\xbf",     "\xe2\x82\xac"};
                add(out, whole[below(sizeof whole / sizeof whole[0])]);
                break;
            }
            case 7: {  // a pasted calculation, sometimes a valid one
                const std::string months[] = {"12", "02", "13", "00", "7"};
                std::string paste = months[below(5)] + "/" + std::to_string(1 + below(31)) + "/" +
                                    std::to_string(1960 + below(90)) + "\r" + (below(2) ? "+" : "-") +
                                    std::to_string(below(1000)) + "\r" + "ynYN\r"[below(5)] + "yn\r"[below(3)] +
                                    "yn\r"[below(3)] + "x";
                add(out, paste);
                break;
            }
            case 8:  // a long paste of one key
                out.assign(100 + below(900), static_cast<unsigned char>("0123456789/\r+-yn \x7f\x08"[below(19)]));
                break;
            case 9:  // printable text
                for (unsigned i = 0, n = 1 + below(60); i < n; ++i)
                    out.push_back(static_cast<unsigned char>(0x20 + below(95)));
                break;
        }
        return out;
    }
};

TEST(KeyFlood, DaycountSurvivesAndStillCountsRight) {
    Pane p;
    ASSERT_TRUE(p.start(DAYCOUNT_PATH, "FED", "flood")) << p.screen();

    // Typed in chunks of whole pieces, each chunk read before the next is sent.
    Flood flood;
    std::size_t sent = 0;
    Bytes chunk;
    while (sent < FLOOD_BYTES) {
        const Bytes piece = flood.piece();
        if (!chunk.empty() && chunk.size() + piece.size() > 400) {
            p.bytes(chunk);
            sent += chunk.size();
            chunk.clear();
            ASSERT_TRUE(p.settled()) << "after " << sent << " bytes, " << p.status() << "\n" << p.screen();
            ASSERT_FALSE(pane::process_gone(p.pid))
                << "ended by the flood after " << sent << " bytes, " << p.status() << "\n"
                << p.sanitizer_reports();
        }
        chunk.insert(chunk.end(), piece.begin(), piece.end());
    }
    ASSERT_TRUE(p.settled());
    ASSERT_FALSE(pane::process_gone(p.pid)) << p.status() << "\n" << p.sanitizer_reports();

    // Back to a fresh pass from wherever the flood left it: a key that is
    // no answer anywhere ("x": at a waiting point it starts a new pass),
    // Backspace (a full field takes no Esc), then Esc, which ends a field
    // or the prompts (Exit prompt) or answers a question (result).
    p.text("x");
    ASSERT_TRUE(p.settled());
    p.keys({"BSpace"});
    ASSERT_TRUE(p.settled());
    const std::string before_esc = p.screen();
    p.keys({"Escape"});
    ASSERT_TRUE(pane::eventually([&] {
        const std::string s = p.screen();
        return s != before_esc &&
               (s.find("Press ESC to Exit") != std::string::npos || s.find("INVALID OPERATION") != std::string::npos ||
                s.find(" 19") != std::string::npos || s.find(" 20") != std::string::npos);
    })) << "before Esc:\n"
        << before_esc << "\nafter:\n"
        << p.screen();
    ASSERT_TRUE(p.settled());
    p.text("x");
    ASSERT_TRUE(p.screen_shows("Enter starting date")) << p.screen();
    ASSERT_TRUE(p.settled());

    const std::string keys = "12/24/1990\r+1\rn";
    p.bytes(Bytes(keys.begin(), keys.end()));
    ASSERT_TRUE(p.screen_shows("December 26 1990")) << p.screen();
    EXPECT_NE(p.screen().find("Wednesday"), std::string::npos) << p.screen();

    // Leave on Esc Esc from a fresh pass.
    p.text("x");
    ASSERT_TRUE(p.screen_shows("Enter starting date"));
    ASSERT_TRUE(p.settled());
    p.keys({"Escape"});
    ASSERT_TRUE(p.screen_shows("Press ESC to Exit")) << p.screen();
    ASSERT_TRUE(p.settled());
    p.keys({"Escape"});
    ASSERT_TRUE(p.finished()) << p.screen();
    EXPECT_EQ(pane::read_file(p.dir + "/stty.before"), pane::read_file(p.dir + "/stty.after"));
    EXPECT_EQ(p.pane_format("#{cursor_flag}#{alternate_on}"), "10");
    EXPECT_EQ(p.sanitizer_reports(), "");
    EXPECT_TRUE(p.all_gone());
}

}  // namespace

// The keyboard decoder: terminal bytes to BIOS key codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "keys.h"
#include "scripted_keyboard.h"

using namespace daycount::console;

namespace {

using Keys = std::vector<KeyCode>;

// Run the key stream as the terminal session does over a series of reads.
// `pause` says whether the Esc timeout runs out after each read (slow
// typing) or the next read follows at once (a sequence split by the
// system).  The timeout always runs out after the last read.  A read larger
// than the stream's room goes in as the room allows, as read() would take it.
Keys decode_reads(const std::vector<std::string>& reads, bool pause) {
    Keys keys;
    KeyStream stream;
    auto take = [&](bool timed_out) {
        KeyCode key = 0;
        for (int guard = 0; guard < 100000; ++guard) {
            const StreamResult r = key_stream_next(stream, timed_out, key);
            if (r != StreamResult::KEY) {
                if (timed_out) {
                    EXPECT_NE(r, StreamResult::PARTIAL) << "still partial after the timeout";
                }
                return;
            }
            keys.push_back(key);
        }
        ADD_FAILURE() << "the stream does not run dry";
    };
    for (std::size_t r = 0; r < reads.size(); ++r) {
        std::string_view rest = reads[r];
        while (!rest.empty()) {
            const std::size_t n = std::min(rest.size(), stream.room());
            EXPECT_GT(n, 0u) << "no room to read into";
            if (n == 0) return keys;
            std::memcpy(stream.end(), rest.data(), n);
            stream.added(n);
            rest.remove_prefix(n);
            take(false);
        }
        if (pause || r + 1 == reads.size()) take(true);
    }
    return keys;
}

Keys decode_all(const std::string& bytes) { return decode_reads({bytes}, false); }

// The same bytes arriving one per read, without pauses.
Keys decode_bytewise(const std::string& bytes) {
    std::vector<std::string> reads;
    for (char c : bytes) reads.emplace_back(1, c);
    return decode_reads(reads, false);
}

std::string hex(const Keys& keys) {
    std::string text;
    char one[8];
    for (KeyCode k : keys) {
        std::snprintf(one, sizeof one, "%04X ", k);
        text += one;
    }
    return text;
}

struct Case {
    const char* what;
    std::string bytes;
    Keys keys;  // empty: dropped
};

const Case CASES[] = {
    // single bytes
    {"Esc alone", "\x1b", {0x011B}},
    {"Enter", "\r", {0x1C0D}},
    {"Backspace as DEL", "\x7f", {0x0E08}},
    {"Backspace as ^H", "\b", {0x0E08}},
    {"Tab", "\t", {0x0F09}},
    {"Ctrl-T, Ctrl-L", "\x14\x0c", {0x1414, 0x260C}},
    {"Ctrl-C, Ctrl-Z, Ctrl-\\, Ctrl-S, Ctrl-Q", "\x03\x1a\x1c\x13\x11", {0x2E03, 0x2C1A, 0x2B1C, 0x1F13, 0x1011}},
    {"Ctrl-J, Ctrl-], Ctrl-^, Ctrl-_", "\n\x1d\x1e\x1f", {0x240A, 0x1B1D, 0x071E, 0x0C1F}},
    {"Ctrl-@", std::string(1, '\0'), {0x0300}},
    {"digits", "1234567890", {0x0231, 0x0332, 0x0433, 0x0534, 0x0635, 0x0736, 0x0837, 0x0938, 0x0A39, 0x0B30}},
    {"operators", "/+-*=", {0x352F, 0x0D2B, 0x0C2D, 0x092A, 0x0D3D}},
    {"letters", "aAyYnNzZ", {0x1E61, 0x1E41, 0x1579, 0x1559, 0x316E, 0x314E, 0x2C7A, 0x2C5A}},
    {"punctuation", " ;:'\"`~\\|,<.>?[{]}!@", {0x3920, 0x273B, 0x273A, 0x2827, 0x2822, 0x2960, 0x297E,
                                               0x2B5C, 0x2B7C, 0x332C, 0x333C, 0x342E, 0x343E, 0x353F,
                                               0x1A5B, 0x1A7B, 0x1B5D, 0x1B7D, 0x0221, 0x0340}},
    {"a pasted date",
     "12/25/2024\r",
     {0x0231, 0x0332, 0x352F, 0x0332, 0x0635, 0x352F, 0x0332, 0x0B30, 0x0332, 0x0534, 0x1C0D}},

    // cursor and editing keys, as xterm, tmux, rxvt and the Linux console send them
    {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"arrows SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},
    {"Home", "\x1b[H\x1bOH\x1b[1~\x1b[7~", {0x4700, 0x4700, 0x4700, 0x4700}},
    {"End", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {0x4F00, 0x4F00, 0x4F00, 0x4F00}},
    {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
    {"Shift with cursor keys", "\x1b[1;2A\x1b[3;2~\x1b[a\x1b[d\x1b[7$", {0x4800, 0x5300, 0x4800, 0x4B00, 0x4700}},
    {"Ctrl with cursor keys",
     "\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
     {0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600}},
    {"rxvt Ctrl with cursor keys",
     "\x1bOd\x1bOc\x1b[7^\x1b[8^\x1b[5^\x1b[6^",
     {0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600}},
    {"keys function 00h discards", "\x1b[1;5A\x1b[1;5B\x1b[1;3A\x1b[1;6A\x1b[3;5~\x1b[2;5~\x1bOa", {}},
    {"Shift-Tab", "\x1b[Z", {0x0F00}},

    // function keys
    {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"F1-F5 rxvt", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"F1-F5 Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
    {"F11 F12 dropped", "\x1b[23~\x1b[24~\x1b[23;2~\x1b[24;5~", {}},
    {"Shift-F",
     "\x1b[1;2P\x1b[1;2R\x1b[15;2~\x1b[21;2~\x1b[25~\x1b[34~",
     {0x5400, 0x5600, 0x5800, 0x5D00, 0x5600, 0x5D00}},
    {"Ctrl-F", "\x1b[1;5P\x1b[15;5~\x1b[11^\x1b[21^", {0x5E00, 0x6200, 0x5E00, 0x6700}},
    {"Alt-F", "\x1b[1;3P\x1b[21;3~\x1b\x1b[11~\x1b\x1bOP", {0x6800, 0x7100, 0x6800, 0x6800}},

    // Alt as an Esc prefix
    {"Alt-letters",
     "\x1b"
     "a\x1b"
     "A\x1bz\x1bO",
     {0x1E00, 0x1E00, 0x2C00, 0x1800}},
    {"Alt-digits, minus, equals",
     "\x1b"
     "1\x1b"
     "9\x1b"
     "0\x1b-\x1b=",
     {0x7800, 0x8000, 0x8100, 0x8200, 0x8300}},
    {"Alt with keys 00h discards", "\x1b;\x1b[\x1b\r\x1b\x7f\x1b\t", {}},
    {"Esc pressed twice quickly", "\x1b\x1b", {0x011B, 0x011B}},
    {"Alt with a cursor key",
     "\x1b\x1b[A"
     "x",
     {0x2D78}},

    // what is no key at all
    {"bracketed paste markers",
     "\x1b[200~"
     "5\x1b[201~",
     {0x0635}},
    {"cursor position report", "\x1b[5;10R\x1b[25;80R", {}},
    {"device attributes reply",
     "\x1b[?1;2c"
     "y",
     {0x1579}},
    {"SGR and other CSI", "\x1b[38;5;196m\x1b[2J\x1b[>0;95;0c\x1b[?1;2$y", {}},
    {"SGR mouse", "\x1b[<0;12;5M\x1b[<0;12;5m", {}},
    {"X10 mouse", "\x1b[M !!q", {0x1071}},
    {"unknown SS3", "\x1bOz\x1bOX", {}},
    {"focus events", "\x1b[I\x1b[O", {}},
    {"CSI P-S without 1;m: Pause, reports", "\x1b[P\x1b[2R\x1b[1R\x1b[2;5S", {}},
    {"Shift-Tab, rxvt Shift-arrows and rxvt $ with parameters", "\x1b[1;2Z\x1b[1a\x1b[3;5$\x1b[1;2M", {}},
    {"rxvt Ctrl and Shift on a modified key", "\x1b[5;2^\x1b[6;5$", {}},
    {"sequence broken by a new one", "\x1b[1;\x1b[B", {0x5000}},
    {"sequence broken by a control byte", "\x1b[12\r", {0x1C0D}},

    // terminal strings, as terminals answer queries: swallowed whole
    {"OSC colour reply ended by BEL",
     "\x1b]11;rgb:0000/0000/0000\x07"
     "5",
     {0x0635}},
    {"OSC ended by ST",
     "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"
     "5",
     {0x0635}},
    {"DCS reply",
     "\x1bP1$r0m\x1b\\"
     "y",
     {0x1579}},
    {"APC, PM and SOS",
     "\x1b_Gi=1;OK\x1b\\\x1b^note\x1b\\\x1bXsos\x1b\\"
     "n",
     {0x316E}},
    {"string cancelled by CAN and SUB",
     "\x1b]0;title\x18"
     "7\x1bPq#0\x1a"
     "8",
     {0x0837, 0x0938}},
    {"string broken off by a new sequence", "\x1b]11;rgb:00\x1b[B", {0x5000}},
    {"string broken off by Esc and a letter",
     "\x1b]11;rgb\x1b"
     "a",
     {0x1E00}},
    {"Alt-P alone", "\x1bP", {0x1900}},
    {"Alt-X alone", "\x1bX", {0x2D00}},
    {"Alt-] alone", "\x1b]", {}},

    // text beyond ASCII
    {"accented letters in CP437", "\xc3\xa9\xc3\x87\xc2\xb1\xc3\xa1", {0x0082, 0x0080, 0x00F1, 0x00A0}},
    {"box drawing and Greek", "\xe2\x95\x90\xce\xb2\xcf\x80", {0x00CD, 0x00E1, 0x00E3}},
    {"not in CP437", "\xe2\x82\xac\xe6\x97\xa5\xf0\x9f\x98\x80", {}},
    {"CP437 below 0x80 and NBSP", "\xe2\x98\xba\xe2\x99\xaa\xe2\x8c\x82\xc2\xa0", {}},
    {"stray continuation bytes",
     "\x80\xbf"
     "a",
     {0x1E61}},
    {"impossible bytes",
     "\xc0\xaf\xf5\xff"
     "b",
     {0x3062}},
    {"lead byte without its continuation",
     "\xc3"
     "a",
     {0x1E61}},
    {"cut-off character at the end", "7\xe2\x95", {0x0837}},
    {"surrogate",
     "\xed\xa0\x80"
     "c",
     {0x2E63}},
    {"Alt with a character beyond ASCII",
     "\x1b\xc3\xa9"
     "d",
     {0x2064}},
};

TEST(Decoder, TableOfByteStrings) {
    for (const Case& c : CASES) {
        EXPECT_EQ(hex(decode_all(c.bytes)), hex(c.keys)) << c.what;
    }
}

TEST(Decoder, SequencesSplitAcrossReadsAreAssembled) {
    for (const Case& c : CASES) {
        EXPECT_EQ(hex(decode_bytewise(c.bytes)), hex(c.keys)) << c.what;
    }
}

TEST(Decoder, LoneEscIsDecidedByTheTimeout) {
    // Esc, then a pause, then the letter: two keys, not Alt-a.
    EXPECT_EQ(hex(decode_reads({"\x1b", "a"}, true)), hex({KEY_ESC, 0x1E61}));
    EXPECT_EQ(hex(decode_reads({"\x1b", "[A"}, true)), hex({KEY_ESC, 0x1A5B, 0x1E41}));
    // Without the pause the same bytes are one key.
    EXPECT_EQ(hex(decode_reads({"\x1b", "a"}, false)), hex({0x1E00}));
    EXPECT_EQ(hex(decode_reads({"\x1b", "[A"}, false)), hex({0x4800}));
    // A sequence cut off by the timeout is dropped, not turned into keys.
    EXPECT_EQ(hex(decode_reads({"\x1b[1;", "5A"}, true)), hex({0x0635, 0x1E41}));

    const unsigned char esc[] = {0x1B};
    EXPECT_EQ(decode_key(esc, 1, false).status, KeyDecode::PARTIAL);
    const KeyDecode decided = decode_key(esc, 1, true);
    EXPECT_EQ(decided.status, KeyDecode::KEY);
    EXPECT_EQ(decided.key, KEY_ESC);
    EXPECT_EQ(decided.used, 1u);
}

TEST(Decoder, OverlongSequencesAreSwallowedWholeAndNeverStallTheStream) {
    const std::string digits(100, '1');
    const std::string cases[] = {
        "\x1b[" + digits + "~",
        "\x1b[" + digits + "A",
        "\x1bO" + digits + "P",
        "\x1b\x1b[" + digits + "~",
        "\x1b[?" + digits + ";" + digits + "$y",
    };
    for (const std::string& c : cases) {
        EXPECT_EQ(hex(decode_all(c + "q")), hex({0x1071})) << c.substr(0, 4);
        EXPECT_EQ(hex(decode_bytewise(c + "q")), hex({0x1071})) << c.substr(0, 4);
        EXPECT_EQ(hex(decode_reads({c.substr(0, 50), c.substr(50), "q"}, true)), hex({0x1071})) << c.substr(0, 4);
    }
    // An overlong run ended by a byte that cannot be in a sequence: that byte is a key again.
    EXPECT_EQ(hex(decode_all("\x1b[" + digits + "\r")), hex({0x1C0D}));
}

TEST(Decoder, LongTerminalStringsAreSwallowedWholeUpToABound) {
    // A clipboard reply far longer than the stream holds, read at once, byte
    // by byte, and in chunks that come together.
    const std::string payload(1000, 'A');
    for (const std::string& end : {std::string("\x07"), std::string("\x1b\\")}) {
        const std::string reply = "\x1b]52;c;" + payload + end + "q";
        EXPECT_EQ(hex(decode_all(reply)), hex({0x1071}));
        EXPECT_EQ(hex(decode_bytewise(reply)), hex({0x1071}));
        EXPECT_EQ(hex(decode_reads({reply.substr(0, 500), reply.substr(500)}, false)), hex({0x1071}));
    }
    // An overlong string broken off by a new sequence, however the bytes come.
    const std::string broken = "\x1b]" + std::string(40, 'x') +
                               "\x1b"
                               "a";
    EXPECT_EQ(hex(decode_all(broken)), hex({0x1E00}));
    EXPECT_EQ(hex(decode_bytewise(broken)), hex({0x1E00}));
    // ESC \ split between two reads still ends the string.
    EXPECT_EQ(hex(decode_reads({"\x1b]52;c;" + payload + "\x1b", "\\q"}, false)), hex({0x1071}));

    // No terminator: past LONGEST_TERMINAL_STRING bytes what comes is keys
    // again, so a stray ESC ] cannot swallow the keyboard for good.
    const std::string endless = "\x1b]" + std::string(LONGEST_TERMINAL_STRING + 10, 'a');
    EXPECT_EQ(decode_all(endless), Keys(12, 0x1E61));
    // Nor can it outlast a pause in the typing: the Esc timeout ends it.
    EXPECT_EQ(hex(decode_reads({"\x1b]" + std::string(100, '1'), "q"}, true)), hex({0x1071}));
}

TEST(Decoder, EveryPrintableCharacterMatchesTheScriptedKeyboard) {
    // The tests' keyboard and the decoder were written apart; they agree on
    // every character the calculator reads, and every printable character is a key.
    for (int c = 0x20; c <= 0x7E; ++c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const KeyDecode d = decode_key(&byte, 1, false);
        ASSERT_EQ(d.status, KeyDecode::KEY) << c;
        EXPECT_EQ(d.key & 0xFF, c);
        EXPECT_NE(d.key >> 8, 0) << c;
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '+' ||
            c == '-' || c == ' ') {
            EXPECT_EQ(d.key, scripted_keyboard::key_of(static_cast<char>(c))) << static_cast<char>(c);
        }
    }
    for (char c : {'\r', '\b', '\x1b'}) {
        const unsigned char byte = static_cast<unsigned char>(c);
        EXPECT_EQ(decode_key(&byte, 1, true).key, scripted_keyboard::key_of(c)) << int(c);
    }
}

}  // namespace

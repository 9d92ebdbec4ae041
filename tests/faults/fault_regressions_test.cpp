// Faults that fuzzing and the key flood found, kept as plain tests.  Their
// inputs are also in fuzz/corpus/<target>/regression-*, replayed by the
// replay tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys.h"

using namespace daycount::console;

namespace {

// The keys a terminal's bytes give through a KeyStream, read `piece` bytes
// at a time without pauses; at the end the Esc timeout passes.  Fails the
// test when the stream would wait with no room left to read into.
std::vector<KeyCode> keys_of(const std::string& bytes, std::size_t piece) {
    std::vector<KeyCode> keys;
    KeyStream stream;
    std::size_t next = 0;
    bool timed_out = false;  // for one call, after a wait in which nothing came
    for (;;) {
        KeyCode key = 0;
        const StreamResult result = key_stream_next(stream, timed_out, key);
        if (result == StreamResult::KEY) {
            keys.push_back(key);
            timed_out = false;
            continue;
        }
        if (next >= bytes.size()) {
            if (result == StreamResult::EMPTY || timed_out) return keys;
            timed_out = true;
            continue;
        }
        timed_out = false;
        EXPECT_GT(stream.room(), 0u) << "waiting for more bytes with a full buffer";
        if (stream.room() == 0) return keys;
        std::size_t n = std::min({piece, stream.room(), bytes.size() - next});
        bytes.copy(reinterpret_cast<char*>(stream.end()), n, next);
        stream.added(n);
        next += n;
    }
}

constexpr KeyCode KEY_1 = 0x0231, KEY_4 = 0x0534, KEY_UP = 0x4800;

struct JunkCase {
    const char* what;
    std::string bytes;
    std::vector<KeyCode> keys;  // what must come out, however the bytes are read
};

// The SS3 digit run made the decoder overflow an int (undefined behaviour)
// and wait forever on it: once the 64-byte input buffer was full, the
// terminal session read 0 bytes, took that for a hang-up and ended the
// calculator without giving the terminal back (the key flood hit it after
// 1585 bytes).  A long CSI was dropped by as many bytes as the reads had
// brought in, so the rest of it typed digits into the fields, depending on
// how the terminal split it.
const JunkCase JUNK[] = {
    {"SS3 with a run of 70 digits", "\x1bO" + std::string(70, '9') + "P1", {KEY_1}},
    {"SS3 filling the whole buffer", "\x1bO" + std::string(200, '1') + "P\x1b[A", {KEY_UP}},
    {"CSI with 40 intermediates", "\x1b[--\x1b[---4" + std::string(40, '-') + "~4", {KEY_4}},
    {"Alt with a CSI of 40 parameters", "\x1b\x1b[" + std::string(40, '1') + "A1", {KEY_1}},
};

TEST(FaultRegressions, OverlongSequencesAreDroppedWholeHoweverTheyAreRead) {
    for (const JunkCase& c : JUNK) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, KeyStream::CAPACITY}) {
            EXPECT_EQ(keys_of(c.bytes, piece), c.keys) << c.what << ", read " << piece << " bytes at a time";
        }
    }
}

}  // namespace

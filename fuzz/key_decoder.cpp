// key_decoder.cpp - fuzz target: the keyboard decoder on arbitrary bytes.
//
// decode_key is tried at every byte; then the bytes go through a KeyStream
// the way the terminal session feeds it (reads appended, keys taken out, the
// Esc timeout passing only when nothing more is coming), three times with
// different read sizes.  The keys must come out the same, since a terminal
// may split what it sends anywhere.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_data.h"
#include "keys.h"

using namespace daycount::console;

namespace {

// One decode, with the checks that hold for every buffer.
KeyDecode checked_decode(const unsigned char* bytes, std::size_t length, bool final) {
    const KeyDecode d = decode_key(bytes, length, final);
    switch (d.status) {
        case KeyDecode::KEY:
            FUZZ_CHECK(d.key != 0, "a KEY without a code");
            FUZZ_CHECK((d.key & 0xFF) != 0xFF, "key %#06x has the character of a hot key's answer", d.key);
            // Only the Esc byte itself gives the character 27: no garbage can
            // end a field or the program.
            if ((d.key & 0xFF) == 27)
                FUZZ_CHECK(d.used == 1 && bytes[0] == 0x1B, "key %#06x from %zu bytes", d.key, d.used);
            [[fallthrough]];
        case KeyDecode::DROP:
            FUZZ_CHECK(d.used >= 1 && d.used <= length, "used %zu of %zu bytes", d.used, length);
            break;
        case KeyDecode::PARTIAL:
            FUZZ_CHECK(!final, "still partial after the timeout (%zu bytes)", length);
            // An Alt prefix (ESC before a sequence) may hold one byte more.
            FUZZ_CHECK(length <= LONGEST_KEY_SEQUENCE + 1, "partial with %zu bytes held (longest %zu)", length,
                       LONGEST_KEY_SEQUENCE);
            break;
        default: FUZZ_CHECK(false, "status %d", static_cast<int>(d.status));
    }
    return d;
}

// The bytes through a KeyStream the way the terminal session reads them,
// at most `read_size(i)` bytes at the i-th read, without pauses; when the
// bytes are used up the Esc timeout passes.  The keys that come out.
template <typename ReadSize>
std::vector<KeyCode> feed(const std::uint8_t* stream, std::size_t size, ReadSize read_size) {
    std::vector<KeyCode> keys;
    KeyStream in;
    std::size_t next = 0;
    int reads = 0;
    bool timed_out = false;  // as in the session: for one call, after a wait in which nothing came
    for (;;) {
        KeyCode key = 0;
        const StreamResult result = key_stream_next(in, timed_out, key);
        if (result == StreamResult::KEY) {
            FUZZ_CHECK(key != 0, "a key without a code");
            FUZZ_CHECK((key & 0xFF) != 0xFF, "key %#06x has the character of a hot key's answer", key);
            keys.push_back(key);
            timed_out = false;
            continue;
        }
        if (result == StreamResult::PARTIAL) {
            FUZZ_CHECK(!timed_out, "still partial after the timeout (%zu bytes)", in.length);
            FUZZ_CHECK(in.length <= LONGEST_KEY_SEQUENCE + 1 && in.room() > 0, "waiting on %zu bytes", in.length);
        }
        if (next >= size) {
            if (result == StreamResult::EMPTY) return keys;
            timed_out = true;  // nothing more comes
            continue;
        }
        timed_out = false;
        FUZZ_CHECK(in.room() > 0, "no room to read into (%zu bytes held)", in.length);
        std::size_t n = read_size(reads++);
        if (n < 1) n = 1;
        if (n > in.room()) n = in.room();
        if (n > size - next) n = size - next;
        std::memcpy(in.end(), stream + next, n);
        in.added(n);
        next += n;
    }
}

// decode_key itself from every place a key could start, decided now or
// still waiting.
void check_every_start(const std::uint8_t* stream, std::size_t size, unsigned shape) {
    for (std::size_t at = 0; at < size; ++at) {
        const std::size_t length = std::min<std::size_t>(size - at, KeyStream::CAPACITY);
        checked_decode(stream + at, length, ((at + shape) & 3) == 0);
    }
}

void compare(const std::vector<KeyCode>& a, const std::vector<KeyCode>& b, const char* how) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        FUZZ_CHECK(a[i] == b[i], "key %zu, reading %s: %#06x, all at once: %#06x", i, how, b[i], a[i]);
    FUZZ_CHECK(a.size() == b.size(), "reading %s gives %zu keys, all at once %zu", how, b.size(), a.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte shapes the third way of reading; the rest is the stream.
    const unsigned shape = data[0];
    const std::uint8_t* stream = data + 1;
    const std::size_t length = size - 1;

    check_every_start(stream, length, shape);
    const auto whole = feed(stream, length, [](int) { return KeyStream::CAPACITY; });
    const auto bytewise = feed(stream, length, [](int) { return std::size_t{1}; });
    const auto uneven = feed(stream, length, [shape](int i) {
        return std::size_t{1} + (static_cast<unsigned>(i) * 7u + shape) % (shape % 13u + 1u);
    });
    compare(whole, bytewise, "one byte at a time");
    compare(whole, uneven, "in uneven pieces");
    return 0;
}

// key_decoder.cpp - fuzz target: the keyboard decoder on arbitrary bytes.
//
// The bytes are fed the way the terminal session feeds them: into a buffer
// of 64 bytes, decoded from the front, more read when the decoder asks to
// wait, and decided with the timeout only when nothing more is coming.
// They are fed three times, with different read sizes; the keys must come
// out the same, since a terminal may split what it sends anywhere.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_data.h"
#include "keys.h"

namespace {

constexpr std::size_t SESSION_BUFFER = 64;  // what the terminal session holds

struct Decoded {
    KeyCode key;        // 0 for dropped bytes
    std::size_t bytes;  // how many bytes the key or drop took
};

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
            FUZZ_CHECK(length <= LONGEST_KEY_SEQUENCE, "partial with %zu bytes held (longest %zu)", length,
                       LONGEST_KEY_SEQUENCE);
            break;
        default:
            FUZZ_CHECK(false, "status %d", static_cast<int>(d.status));
    }
    return d;
}

// Feed `stream` through the session buffer, reading at most `read_size(i)`
// bytes at the i-th read.
template <typename ReadSize>
std::vector<Decoded> feed(const std::uint8_t* stream, std::size_t size, ReadSize read_size) {
    std::vector<Decoded> keys;
    unsigned char buffer[SESSION_BUFFER];
    std::size_t held = 0, next = 0;
    int reads = 0;
    for (;;) {
        bool waited = false;
        for (;;) {
            if (held > 0) {
                const KeyDecode d = checked_decode(buffer, held, waited);
                if (d.status != KeyDecode::PARTIAL) {
                    keys.push_back({d.status == KeyDecode::KEY ? d.key : KeyCode{0}, d.used});
                    std::memmove(buffer, buffer + d.used, held - d.used);
                    held -= d.used;
                    waited = false;
                    continue;
                }
            }
            break;  // empty, or waiting for more
        }
        if (next >= size) {
            if (held == 0) return keys;
            // Nothing more comes: the timeout decides what is held.
            const KeyDecode d = checked_decode(buffer, held, true);
            keys.push_back({d.status == KeyDecode::KEY ? d.key : KeyCode{0}, d.used});
            std::memmove(buffer, buffer + d.used, held - d.used);
            held -= d.used;
            continue;
        }
        FUZZ_CHECK(held < SESSION_BUFFER, "the decoder waits on a full buffer");
        std::size_t n = read_size(reads++);
        if (n < 1) n = 1;
        if (n > SESSION_BUFFER - held) n = SESSION_BUFFER - held;
        if (n > size - next) n = size - next;
        std::memcpy(buffer + held, stream + next, n);
        held += n;
        next += n;
    }
}

// Merge runs of dropped bytes: where a drop ends may depend on the reads,
// but not what is dropped in all.
std::vector<Decoded> merged(const std::vector<Decoded>& keys) {
    std::vector<Decoded> out;
    for (const Decoded& k : keys) {
        if (k.key == 0 && !out.empty() && out.back().key == 0)
            out.back().bytes += k.bytes;
        else
            out.push_back(k);
    }
    return out;
}

void compare(const std::vector<Decoded>& a, const std::vector<Decoded>& b, const char* how) {
    const std::vector<Decoded> x = merged(a), y = merged(b);
    const std::size_t n = x.size() < y.size() ? x.size() : y.size();
    std::size_t offset = 0;
    for (std::size_t i = 0; i < n; ++i) {
        FUZZ_CHECK(x[i].key == y[i].key && x[i].bytes == y[i].bytes,
                   "at byte %zu, reading %s: %#06x (%zu bytes) against %#06x (%zu bytes)", offset, how,
                   y[i].key, y[i].bytes, x[i].key, x[i].bytes);
        offset += x[i].bytes;
    }
    FUZZ_CHECK(x.size() == y.size(), "reading %s gives %zu keys and drops against %zu", how, y.size(),
               x.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte shapes the third way of reading; the rest is the stream.
    const unsigned shape = data[0];
    const std::uint8_t* stream = data + 1;
    const std::size_t length = size - 1;

    const auto whole = feed(stream, length, [](int) { return SESSION_BUFFER; });
    const auto bytewise = feed(stream, length, [](int) { return std::size_t{1}; });
    const auto uneven = feed(stream, length, [shape](int i) {
        return std::size_t{1} + (static_cast<unsigned>(i) * 7u + shape) % (shape % 13u + 1u);
    });
    compare(whole, bytewise, "one byte at a time");
    compare(whole, uneven, "in uneven pieces");
    return 0;
}

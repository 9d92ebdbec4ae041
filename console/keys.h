// keys.h - terminal input bytes to BIOS key codes.  Pure: the terminal
// session feeds it the bytes read so far and acts on the answer.
#pragma once

#include <cstddef>

#include "console.h"

namespace daycount::console {

struct KeyDecode {
    enum Status {
        KEY,      // `key` is the next key; it took `used` bytes
        DROP,     // the first `used` bytes are no key the PC keyboard would deliver: skip them
        PARTIAL,  // the bytes so far begin a key; wait for more (or for the timeout)
    };
    Status status;
    KeyCode key;
    std::size_t used;
    bool unfinished = false;  // DROP of a sequence grown too long: its rest is still to come
    bool in_string = false;   // with unfinished: the sequence is a terminal string (OSC, DCS ...)
};

// Decode the first key in bytes[0, length).  `final` says that no more bytes
// are coming soon (the Esc timeout has passed): what is then still partial is
// decided, a lone Esc as Esc and any cut-off sequence as dropped.
// length must be at least 1.
KeyDecode decode_key(const unsigned char* bytes, std::size_t length, bool final);

// The longest sequence worth holding while waiting for its end; a sequence
// longer than this is dropped as `unfinished`.
constexpr std::size_t LONGEST_KEY_SEQUENCE = 32;

// Terminal strings: OSC (ESC ]), DCS (ESC P), APC (ESC _), PM (ESC ^) and
// SOS (ESC X), as a terminal sends them in answer to a query (a colour
// reply: ESC ] 11 ; rgb:0000/0000/0000 BEL), are no keys: each is swallowed
// whole up to its terminator, BEL or ESC \ (CAN and SUB cancel it, and an
// ESC before any other byte ends it and starts a sequence of its own).  One
// that has not ended after this many bytes is taken for no string at all:
// what follows is read as keys again.
constexpr std::size_t LONGEST_TERMINAL_STRING = 4096;

// The bytes read from a terminal and not yet taken as keys.  What the
// terminal session reads goes in at end(); keys come out of key_stream_next.
struct KeyStream {
    static constexpr std::size_t CAPACITY = 64;  // more than LONGEST_KEY_SEQUENCE
    unsigned char bytes[CAPACITY];
    std::size_t length = 0;
    bool skipping = false;           // inside the rest of an overlong sequence: up to its final byte
    bool skipping_string = false;    // inside the rest of an overlong terminal string: up to its terminator
    std::size_t string_skipped = 0;  // bytes of that string skipped so far

    unsigned char* end() { return bytes + length; }
    std::size_t room() const { return CAPACITY - length; }
    void added(std::size_t n) { length += n; }
};

enum class StreamResult {
    KEY,      // a key was taken out
    PARTIAL,  // the bytes left begin a key: read more, or wait for the Esc timeout
    EMPTY,    // nothing left
};

// Take the next key out of the stream, skipping what is no key.  `timed_out`
// says the Esc timeout has passed since the last bytes came in.
StreamResult key_stream_next(KeyStream& stream, bool timed_out, KeyCode& key);

}  // namespace daycount::console

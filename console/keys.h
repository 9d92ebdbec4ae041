// keys.h - terminal input bytes to BIOS key codes.  Pure: the terminal
// session feeds it the bytes read so far and acts on the answer.
#pragma once

#include <cstddef>

#include "console.h"

struct KeyDecode {
    enum Status {
        KEY,      // `key` is the next key; it took `used` bytes
        DROP,     // the first `used` bytes are no key the PC keyboard would deliver: skip them
        PARTIAL,  // the bytes so far begin a key; wait for more (or for the timeout)
    };
    Status status;
    KeyCode key;
    std::size_t used;
};

// Decode the first key in bytes[0, length).  `final` says that no more bytes
// are coming soon (the Esc timeout has passed): what is then still partial is
// decided, a lone Esc as Esc and any cut-off sequence as dropped.
// length must be at least 1.
KeyDecode decode_key(const unsigned char* bytes, std::size_t length, bool final);

// The longest sequence worth holding while waiting for its end; a run of
// bytes longer than this that is still partial is dropped.
constexpr std::size_t LONGEST_KEY_SEQUENCE = 32;

// input_fields.cpp - fuzz target: get_key, get_number and get_yes_no under
// arbitrary key streams, with hot keys registered (the table filled past
// its ten slots, keys switched off and on again).
//
// The keys come through kbd_set_source.  When the stream is used up the
// source answers Esc and Enter by turns, so that every reader returns: Esc
// ends an open field or an answer, Enter a full field.  Each reader's result
// and the keys it took are compared with the reader's rules, run on the
// same stream.
#include <cstdint>

#include "fuzz_data.h"
#include "input.h"

using namespace daycount::console;

namespace {

// ------------------------------------------------------------ the keys

FuzzBytes keys_in;
std::uint64_t keys_read;

KeyCode stream_key() {
    const std::uint64_t i = keys_read++;
    if (!fuzz_empty(keys_in)) return take_u16(keys_in);
    return (i & 1) ? KeyCode{0x1C0D} : KEY_ESC;
}

// A replay of the same stream for the reference readers.
struct Replay {
    FuzzBytes in;
    std::uint64_t read;
};

KeyCode replay_key(Replay& r) {
    const std::uint64_t i = r.read++;
    if (!fuzz_empty(r.in)) return take_u16(r.in);
    return (i & 1) ? KeyCode{0x1C0D} : KEY_ESC;
}

// ------------------------------------------------------------ hot keys

constexpr int HANDLERS = 4;
std::int16_t answers[HANDLERS];  // what each handler returns
int calls[HANDLERS];

template <int N>
std::int16_t handler() {
    ++calls[N];
    return answers[N];
}
constexpr HotKeyHandler HANDLER_OF[HANDLERS] = {handler<0>, handler<1>, handler<2>, handler<3>};

int index_of(HotKeyHandler h) {
    for (int i = 0; i < HANDLERS; ++i)
        if (HANDLER_OF[i] == h) return i;
    return -1;
}

// The table as the rules of set_hot_key leave it.
HotKeySlot table[HOT_KEY_SLOTS];

std::int16_t reference_set_hot_key(KeyCode key, HotKeyHandler h) {
    for (HotKeySlot& slot : table)
        if (slot.key == key) {
            slot.handler = h;
            return 0;
        }
    for (HotKeySlot& slot : table)
        if (slot.key == 0 || slot.handler == nullptr) {
            slot = {key, h};
            return 0;
        }
    return 1;
}

// ------------------------------------------------------------ the readers' rules

std::int16_t reference_get_key(Replay& r) {
    for (;;) {
        int k = replay_key(r);
        for (const HotKeySlot& slot : table)
            if (slot.handler != nullptr && slot.key == k) {
                k = answers[index_of(slot.handler)];
                if (k < 0) return static_cast<std::int16_t>(k);
            }
        if ((k & 0xFF) != 0) return static_cast<std::int16_t>(k & 0xFF);
    }
}

std::int16_t reference_get_number(Replay& r, int width) {
    if (width < 1) width = 1;
    if (width > 4) width = 4;
    int digits[4] = {};
    int n = 0;
    for (;;) {
        while (n < width) {
            const int b = reference_get_key(r) & 0xFF;
            if (b == 27) return INPUT_ESC;
            if (b == 0xFF) return INPUT_HOT_KEY;
            if ((b == '/' || b == '\r') && n >= 1) goto done;
            if (b == 8 && n >= 1)
                --n;
            else if (b >= '0' && b <= '9')
                digits[n++] = b - '0';
        }
        for (;;) {
            const int b = reference_get_key(r) & 0xFF;
            if (b == '/' || b == '\r') goto done;
            if (b == 8) {
                --n;
                break;
            }
        }
    }
done:
    int value = 0;
    for (int i = 0; i < n; ++i) value = value * 10 + digits[i];
    return static_cast<std::int16_t>(value);
}

std::int16_t reference_get_yes_no(Replay& r, std::int16_t default_answer) {
    for (;;) {
        int c = reference_get_key(r) & 0xFF;
        if (c == 27) return INPUT_ESC;
        if (c == '\r') c = default_answer & 0xFF;
        if (c >= 0x61 && c <= 0x7F) c -= 0x20;
        if (c == 'Y') return 1;
        if (c == 'N') return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in = fuzz_bytes(data, size);
    con_reset();
    input_reset();
    for (HotKeySlot& slot : table) slot = {0, nullptr};
    for (int i = 0; i < HANDLERS; ++i) calls[i] = 0;

    // A window somewhere on the screen, and the cursor in it.
    const int left = take_in(in, 1, SCREEN_COLUMNS), top = take_in(in, 1, SCREEN_ROWS);
    con_window(left, top, take_in(in, left, SCREEN_COLUMNS), take_in(in, top, SCREEN_ROWS));
    con_goto(take_in(in, 1, SCREEN_COLUMNS), take_in(in, 1, SCREEN_ROWS));

    // Handlers' answers: the calculator's -1, Esc's -27, other negatives,
    // and keys that the slots after them may take again.
    for (std::int16_t& answer : answers) answer = take_i16(in);

    // Registrations, switch-offs and re-registrations, past a full table.
    const int registrations = take_u8(in) % 16;
    for (int i = 0; i < registrations; ++i) {
        const std::uint8_t how = take_u8(in);
        KeyCode key = (how & 0x80) ? take_u16(in) : static_cast<KeyCode>(0x1400 + (how & 0x0F));
        // Esc and Enter stay plain keys: they are what ends the readers after the stream.
        if (key == KEY_ESC || key == 0x1C0D) key = KEY_CTRL_T;
        const HotKeyHandler h = (how & 0x40) ? nullptr : HANDLER_OF[how % HANDLERS];
        const std::int16_t got = set_hot_key(key, h);
        const std::int16_t want = reference_set_hot_key(key, h);
        FUZZ_CHECK(got == want, "set_hot_key(%#06x) = %d, expected %d", key, got, want);
        for (int s = 0; s < HOT_KEY_SLOTS; ++s)
            FUZZ_CHECK(hot_keys[s].key == table[s].key && hot_keys[s].handler == table[s].handler,
                       "hot-key slot %d differs after set_hot_key(%#06x)", s, key);
    }

    // Which reader, then the key stream: the rest of the input.
    const std::uint8_t reader = take_u8(in);
    const std::int16_t argument = take_i16(in);
    keys_in = in;
    keys_read = 0;
    Replay replay{in, 0};
    kbd_set_source(stream_key);

    std::int16_t got = 0, want = 0;
    const int x = con_where_x(), y = con_where_y();
    switch (reader % 3) {
        case 0:
            got = get_key();
            want = reference_get_key(replay);
            FUZZ_CHECK((got >= 1 && got <= 255) || got < 0, "get_key() = %d", got);
            FUZZ_CHECK(con_where_x() == x && con_where_y() == y, "get_key moved the cursor");
            break;
        case 1: {
            const int width = (reader & 0x80) ? argument : 1 + (reader >> 2) % 4;
            got = get_number(static_cast<std::int16_t>(width));
            want = reference_get_number(replay, width);
            FUZZ_CHECK(got == INPUT_ESC || got == INPUT_HOT_KEY || (got >= 0 && got <= 9999), "get_number(%d) = %d",
                       width, got);
            break;
        }
        case 2:
            got = get_yes_no(argument);
            want = reference_get_yes_no(replay, argument);
            FUZZ_CHECK(got == 1 || got == 0 || got == INPUT_ESC, "get_yes_no(%#x) = %d", argument, got);
            FUZZ_CHECK(con_where_x() == x && con_where_y() == y, "get_yes_no moved the cursor");
            break;
    }
    FUZZ_CHECK(got == want, "reader %d answered %d, expected %d", reader % 3, got, want);
    FUZZ_CHECK(keys_read == replay.read, "reader %d took %llu keys, expected %llu", reader % 3,
               static_cast<unsigned long long>(keys_read), static_cast<unsigned long long>(replay.read));
    kbd_set_source(nullptr);
    return 0;
}

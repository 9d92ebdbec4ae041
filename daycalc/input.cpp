// input.cpp - the one reader of daycalc's input.
#include "input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "output.h"

namespace daycount::daycalc {

namespace {

// Reads up to `size` bytes into buf; -1 with errno on a failure.
ssize_t read_some(int fd, char* buf, std::size_t size) {
    for (;;) {
        const ssize_t n = read(fd, buf, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// What is left of a line too long, once its first bytes are handed on.
enum class Drop : std::uint8_t {
    NONE,
    LINE,         // the rest of the line, up to and with its line end
    LF_AFTER_CR,  // the line ended with a CR at the end of a read: a LF next belongs to it
};

// Drops the bytes of `text` that `drop` says belong to the line too long;
// the bytes dropped from its start.
std::size_t drop_bytes(Drop& drop, std::string_view text) {
    if (text.empty()) return 0;
    if (drop == Drop::LF_AFTER_CR) {
        drop = Drop::NONE;
        return text[0] == '\n' ? 1 : 0;
    }
    const char* const p = text.data();
    const void* lf = std::memchr(p, '\n', text.size());
    const std::size_t before_lf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : text.size();
    const void* cr = std::memchr(p, '\r', before_lf);
    if (cr) {
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - p);
        if (at + 1 == text.size()) {
            drop = Drop::LF_AFTER_CR;
            return text.size();
        }
        drop = Drop::NONE;
        return at + 1 + (p[at + 1] == '\n');
    }
    if (!lf) return text.size();
    drop = Drop::NONE;
    return before_lf + 1;
}

// A buffer of bytes read and not yet handed on, at its start; it grows for
// what must be held whole (a CSV record), and never shrinks.
struct ReadBuffer {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;

    // Room for `more` bytes after the ones held.
    char* room(std::size_t more) {
        if (capacity - size < more) {
            const std::size_t grown = std::max(2 * capacity, size + more);
            std::unique_ptr<char[]> bigger(new char[grown]);
            if (size) std::memcpy(bigger.get(), bytes.get(), size);
            bytes = std::move(bigger);
            capacity = grown;
        }
        return bytes.get() + size;
    }
    std::string_view held() const { return {bytes.get(), size}; }
    // Forgets the first n bytes.
    void drop_front(std::size_t n) {
        if (n < size) std::memmove(bytes.get(), bytes.get() + n, size - n);
        size -= n;
    }
};

}  // namespace

std::size_t complete_units(UnitScan& scan, std::string_view pending) {
    if (scan.unit == InputUnit::CSV_RECORD) {
        const std::size_t end = csv_scan(scan.csv, pending);
        scan.csv.scanned -= end;
        return end;
    }
    // What was looked at before holds no line end: it would have ended a
    // unit.  A CR that is the last byte waits for the next one.
    const std::size_t from = scan.scanned;
    const char* const p = pending.data();
    std::size_t look = pending.size();
    if (look > from && p[look - 1] == '\r') --look;
    std::size_t end = 0;
    if (from < look) {
        const void* lf = memrchr(p + from, '\n', look - from);
        const std::size_t after_lf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) + 1 : from;
        // A CR after the last LF ends a line by itself (one followed by its LF ended with that).
        const void* cr = memrchr(p + after_lf, '\r', look - after_lf);
        if (cr)
            end = static_cast<std::size_t>(static_cast<const char*>(cr) - p) + 1;
        else if (lf)
            end = after_lf;
    }
    scan.scanned = look - end;
    return end;
}

InputEnd read_units(int fd, const UnitScan& units, const TakeUnits& take, std::string_view name, ReadSizes sizes) {
    UnitScan scan = units;
    const InputUnit unit = units.unit;
    ReadBuffer buffer;
    Drop drop = Drop::NONE;
    for (;;) {
        char* const fresh = buffer.room(sizes.block);
        const ssize_t n = read_some(fd, fresh, sizes.block);
        if (n < 0) {
            say_error("cannot read " + std::string(name) + ": " + std::strerror(errno));
            return InputEnd::FAILED;
        }
        if (n == 0) return take(buffer.held(), Round::LAST) ? InputEnd::END : InputEnd::STOPPED;
        std::size_t got = static_cast<std::size_t>(n);
        if (drop != Drop::NONE) {  // the buffer is empty while a line is dropped
            const std::size_t dropped = drop_bytes(drop, std::string_view(fresh, got));
            std::memmove(fresh, fresh + dropped, got - dropped);
            got -= dropped;
        }
        buffer.size += got;
        const std::string_view pending = buffer.held();
        const std::size_t usable = complete_units(scan, pending);
        if (!take(pending.substr(0, usable), Round::UNITS)) return InputEnd::STOPPED;
        // The line after the complete ones, without a CR that may end it.
        const std::size_t rest = pending.size() - usable;
        const bool cr_last = rest > 0 && pending.back() == '\r';
        if (unit == InputUnit::LINE && rest - cr_last > sizes.line_limit) {
            if (!take(pending.substr(usable, sizes.line_limit + 1), Round::TOO_LONG)) return InputEnd::STOPPED;
            drop = cr_last ? Drop::LF_AFTER_CR : Drop::LINE;
            buffer.size = 0;
            scan = units;
            continue;
        }
        buffer.drop_front(usable);
    }
}

}  // namespace daycount::daycalc

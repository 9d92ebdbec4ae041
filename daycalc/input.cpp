// input.cpp - the one reader of standard input.
#include "input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "output.h"

namespace {

// Reads up to `size` bytes into buf; -1 with errno on a failure.
ssize_t read_some(int fd, char* buf, std::size_t size) {
    for (;;) {
        const ssize_t n = read(fd, buf, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace

std::size_t complete_units(UnitScan& scan, std::string_view pending) {
    std::size_t end = 0;
    if (scan.unit == InputUnit::CSV_RECORD) {
        end = csv_scan(scan.csv, pending);
        scan.csv.scanned -= end;
        return end;
    }
    // What was looked at before holds no LF: it would have ended a unit.
    const std::size_t from = scan.scanned;
    if (from < pending.size()) {
        const void* nl = memrchr(pending.data() + from, '\n', pending.size() - from);
        if (nl) end = static_cast<std::size_t>(static_cast<const char*>(nl) - pending.data()) + 1;
    }
    scan.scanned = pending.size() - end;
    return end;
}

InputEnd read_units(int fd, InputUnit unit, const TakeUnits& take) {
    UnitScan scan;
    scan.unit = unit;
    std::string text;
    std::size_t have = 0;  // bytes in text, none of them handed on yet
    for (;;) {
        if (text.size() < have + READ_BLOCK) text.resize(have + READ_BLOCK);
        const ssize_t n = read_some(fd, text.data() + have, READ_BLOCK);
        if (n < 0) {
            say_error(std::string("cannot read standard input: ") + std::strerror(errno));
            return InputEnd::FAILED;
        }
        const bool end = n == 0;
        have += static_cast<std::size_t>(n);
        const std::string_view pending(text.data(), have);
        const std::size_t usable = end ? have : complete_units(scan, pending);
        if (!take(pending.substr(0, usable), end)) return InputEnd::STOPPED;
        if (end) return InputEnd::END;
        text.erase(0, usable);
        have -= usable;
    }
}

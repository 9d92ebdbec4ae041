// output.cpp - the buffered standard output.
#include "output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace daycount::daycalc {

Output out_state;

namespace {

constexpr std::size_t BLOCK = 1 << 16;  // bytes written at once

}  // namespace

void out_reset(int fd) {
    out_state = Output{};
    out_state.fd = fd;
}

void out_put(std::string_view bytes) {
    out_state.buffer += bytes;
    if (out_state.buffer.size() >= BLOCK) out_flush();
}

void out_widen_pipe() {
    struct stat info;
    if (fstat(out_state.fd, &info) == 0 && S_ISFIFO(info.st_mode)) fcntl(out_state.fd, F_SETPIPE_SZ, 1 << 20);
}

namespace {

// Writes all of `bytes` unless a write failed before or fails now.
void write_all(Output& o, std::string_view bytes) {
    std::size_t done = 0;
    while (o.error == 0 && done < bytes.size()) {
        const ssize_t n = write(o.fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            o.error = errno;
    }
}

}  // namespace

bool out_flush() {
    Output& o = out_state;
    write_all(o, o.buffer);
    o.buffer.clear();
    return o.error == 0;
}

bool out_write(std::string_view bytes) {
    out_flush();
    write_all(out_state, bytes);
    return out_state.error == 0;
}

int out_finish(int status) {
    out_flush();
    if (out_state.error == 0) return status;
    if (out_state.error != EPIPE)
        say_error(std::string("cannot write to standard output: ") + std::strerror(out_state.error));
    return 2;
}

void say_error(std::string_view message) {
    std::string line = "daycalc: ";
    line += message;
    line += '\n';
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = write(2, line.data() + done, line.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
}

}  // namespace daycount::daycalc

// output.h - daycalc's standard output: one large buffer written with
// write(2) in big blocks, and what became of the writes.
//
// A write that fails is remembered, and nothing more is written after it:
// a closed pipe (EPIPE, the reader stopped as after `| head`) ends the run
// quietly, any other failure (a full disk, a closed standard output) is
// reported by out_finish.  SIGPIPE must be ignored (the program does so).
//
// Program-wide state: the one Output below, `out_state`; out_reset gives a
// fresh one (tests).
#pragma once

#include <string>
#include <string_view>

namespace daycount::daycalc {

struct Output {
    int fd = 1;
    std::string buffer;  // bytes not yet written
    int error = 0;       // errno of the first failed write, 0 while all went well
};

extern Output out_state;

// A fresh output to `fd`, with nothing buffered and no failure.
void out_reset(int fd = 1);

// Buffer bytes; the buffer is written out once it holds a block.
void out_put(std::string_view bytes);
inline void out_put(char c) { out_state.buffer += c; }

// Standard output into a pipe (when it is one) made to hold up to 1 MiB,
// so that a long listing runs ahead of its reader instead of waiting for it
// at every block; other outputs stay as they are.
void out_widen_pipe();

// Writes every buffered byte now; false once a write has failed.
bool out_flush();

// Writes the buffered bytes and then `bytes` now, without copying them into
// the buffer (a batch's block of answers); false once a write has failed.
bool out_write(std::string_view bytes);

// Whether writing has stopped (a failed write: nothing more will be written).
inline bool out_stopped() { return out_state.error != 0; }

// Flushes, and the exit status to give: `status` when all was written, 2
// after a failed write (with a message on standard error, but none for a
// closed pipe).
int out_finish(int status);

// "daycalc: MESSAGE" and a newline on standard error.
void say_error(std::string_view message);

}  // namespace daycount::daycalc

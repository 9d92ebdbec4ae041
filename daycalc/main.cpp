// main.cpp - the daycalc program.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "output.h"
#include "program.h"

int main(int argc, char** argv) {
    using namespace daycount::daycalc;
    // A closed pipe is a write error (EPIPE) that ends the run quietly, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    out_reset(1);
    // With standard output closed, a file opened later could take its
    // descriptor and receive the answers: hold it with /dev/null, and fail
    // the first write as a closed standard output would.
    if (fcntl(1, F_GETFD) == -1 && errno == EBADF) {
        const int null = open("/dev/null", O_WRONLY);  // 1, or 0 when standard input is closed too
        if (null >= 0 && null != 1) dup2(null, 1);
        out_state.error = EBADF;
    }
    return run_daycalc(argc, argv, 0);
}

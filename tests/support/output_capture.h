// output_capture.h - the one output capture of the tests: everything written
// into a file while the capture lives, read back as a string.
//
// Either the capture hands out a FILE* of its own (for code that writes to
// a stream it is given), or it redirects a file descriptor of the test
// program into that file (standard output, standard error) until finish().
// The bytes counted are those that reached the file: what a stream still
// buffers is not there until it is flushed.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>

class OutputCapture {
public:
    // A stream of its own, file().
    OutputCapture() : file_(std::tmpfile()) {}
    // Descriptor `fd` redirected into the capture; what stdio buffers for
    // it so far is flushed to where it went before.
    explicit OutputCapture(int fd) : file_(std::tmpfile()), fd_(fd) {
        std::fflush(nullptr);
        saved_ = dup(fd_);
        if (file_) dup2(fileno(file_), fd_);
    }
    ~OutputCapture() {
        finish();
        if (file_) std::fclose(file_);
    }
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    std::FILE* file() { return file_; }

    // The bytes in the file so far, without flushing anything.
    std::size_t size_now() const {
        struct stat s {};
        return file_ && fstat(fileno(file_), &s) == 0 ? static_cast<std::size_t>(s.st_size) : 0;
    }

    // Everything written so far, after flushing the capture's own stream
    // (and for a redirected descriptor, every stdio stream).
    std::string text() {
        if (!file_) return {};
        if (fd_ >= 0)
            std::fflush(nullptr);
        else
            std::fflush(file_);
        std::string all(size_now(), '\0');
        std::size_t got = 0;
        while (got < all.size()) {
            const ssize_t n = pread(fileno(file_), all.data() + got, all.size() - got, static_cast<off_t>(got));
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        all.resize(got);
        return all;
    }

    // For a redirected descriptor: everything written, and the descriptor
    // back where it was.  Later writes are not captured.
    std::string finish() {
        std::string all = text();
        if (saved_ >= 0) {
            dup2(saved_, fd_);
            close(saved_);
            saved_ = -1;
        }
        return all;
    }

private:
    std::FILE* file_;
    int fd_ = -1;     // the descriptor redirected, or -1
    int saved_ = -1;  // where it pointed before, while redirected
};

// eventually.h - the one wait of the tests: poll a condition until it holds
// or a deadline passes.  For things another process does (a screen drawn, a
// file written, a process ended); never a measure of speed, so deadlines
// are generous and only a failing test waits them out.  Owns no state.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace eventually_defaults {
using namespace std::chrono_literals;
inline constexpr std::chrono::steady_clock::duration DEADLINE = 15s;
inline constexpr std::chrono::steady_clock::duration POLL = 10ms;
}  // namespace eventually_defaults

// Whether `ready` holds within `deadline`; it is asked every 10 ms and once
// more at the deadline.
inline bool eventually(const std::function<bool()>& ready,
                       std::chrono::steady_clock::duration deadline = eventually_defaults::DEADLINE) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(eventually_defaults::POLL);
    }
    return ready();
}

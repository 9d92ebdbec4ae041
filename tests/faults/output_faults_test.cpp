// Faults of the programs' own output and of their start-up: a report that
// cannot be written (a full disk, a closed standard output), a calculator
// under a tight address-space limit.  The programs run without a terminal
// (a new session, standard input from /dev/null) unless a test says otherwise.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <ostream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

// Without a terminal: a session of its own, standard output to `to`.
ProgramRun run(const std::vector<std::string>& args, StdoutTo to) {
    RunOptions options;
    options.new_session = true;
    options.stdout_to = to;
    return run_program(args, options);
}

// On an 80x25 terminal of its own, TERM as `term` (nullptr: unset), under
// an address-space limit (0: none), standard output closed if asked.
// Once it has drawn for a while, two Esc keys end a calculator that
// started; one still running after that is killed.
ProgramRun run_on_terminal(const std::vector<std::string>& args, rlim_t address_space, bool close_stdout = false,
                           const char* term = "xterm") {
    RunOptions options;
    options.terminal = PseudoTerminal{};
    options.terminal->keys = {"\x1b", "\x1b"};
    options.env = {{"LC_ALL", "C.UTF-8"}};
    if (term != nullptr) {
        options.env.emplace_back("TERM", term);
    } else {
        options.unset = {"TERM"};
    }
    options.address_space = address_space;
    if (close_stdout) options.stdout_to = StdoutTo::CLOSED;
    return run_program(args, options);
}

// ---------------------------------------------------------------- hlist's report

struct WriteFault {
    const char* name;
    StdoutTo how;
    const char* reason;  // strerror of the failure
};
void PrintTo(const WriteFault& fault, std::ostream* os) { *os << fault.name; }

class ReportNotWritten : public testing::TestWithParam<WriteFault> {};

TEST_P(ReportNotWritten, SaysSoAndFails) {
    const WriteFault& fault = GetParam();
    const ProgramRun o = run({HLIST_PATH, "1990"}, fault.how);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 3) << o.err;
    EXPECT_EQ(o.err, std::string("hlist: cannot write the report: ") + fault.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Hlist, ReportNotWritten,
                         testing::Values(WriteFault{"DiskFull", StdoutTo::DEV_FULL, "No space left on device"},
                                         WriteFault{"StdoutClosed", StdoutTo::CLOSED, "Bad file descriptor"}),
                         [](const testing::TestParamInfo<WriteFault>& info) { return std::string(info.param.name); });

// From a terminal, the console opens the terminal for itself; with standard
// output closed that must not become standard output in its place.
TEST(ReportNotWritten, StdoutClosedOnATerminal) {
    const ProgramRun o = run_on_terminal({HLIST_PATH, "1990"}, 0, true);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.err, "hlist: cannot write the report: Bad file descriptor\n");
}

// A terminal that cannot place the cursor gets the report and no sequences.
TEST(ReportWritten, ADumbTerminalIsNotCleared) {
    for (const char* term : {"dumb", static_cast<const char*>(nullptr)}) {
        const ProgramRun o = run_on_terminal({HLIST_PATH, "1990"}, 0, false, term);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out.find('\x1b'), std::string::npos) << (term ? term : "TERM unset");
        EXPECT_NE(o.out.find("FEDERAL HOLIDAYS"), std::string::npos);
    }
    EXPECT_NE(run_on_terminal({HLIST_PATH, "1990"}, 0).out.find("\x1b[2J"), std::string::npos);
}

// The check costs the report nothing: the same bytes, status 0, no message.
TEST(ReportWritten, IsUnchanged) {
    const ProgramRun o = run({HLIST_PATH, "1990"}, StdoutTo::FILE);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out.rfind("\r\n                  1990", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("\r\n Operation required "), std::string::npos);
    EXPECT_EQ(o.out.back(), 's');
}

// ---------------------------------------------------------------- memory

// The least address-space limit (to 25 KB) under which the program at
// `path` loads: where exec stops failing (status 127).  It moves with the
// compiler and its flags (some 3.1 MB with g++, 4.2 MB with clang).
rlim_t load_edge(const std::string& path) {
    RunOptions options;
    options.new_session = true;
    rlim_t fails = 1'000'000, loads = 64'000'000;
    while (loads - fails > 25'000) {
        options.address_space = fails + (loads - fails) / 2;
        (run_program({path, "FED"}, options).status == 127 ? fails : loads) = options.address_space;
    }
    return loads;
}

// Under a tight address-space limit each program either cannot load at all,
// runs, or ends with a message and status 1: never a signal (the C++
// run-time, short of memory, cannot even throw and aborts).  The limits
// walk across the edges where loading, the screen-save buffer and the first
// frames stop fitting: from 200 KB below the edge of loading to 400 KB
// above it.
TEST(ShortOfMemory, EndsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs far more address space than the limits here";
#endif
    for (const char* path : {DAYCOUNT_PATH, DAYCOUNT_PLAIN_PATH}) {
        const std::string program = std::string(path).substr(std::string(path).rfind('/') + 1);
        bool limited = false, loaded = false;  // the walk crossed an edge: some runs short, some not
        const rlim_t edge = load_edge(path);
        for (rlim_t limit = edge - 200'000; limit <= edge + 400'000; limit += 50'000) {
            const ProgramRun o = run_on_terminal({path, "FED"}, limit);
            SCOPED_TRACE(program + " under " + std::to_string(limit) + " bytes: " + o.err);
            EXPECT_EQ(o.signal, 0) << (o.killed ? "still running long after the Esc keys" : "");
            limited = limited || o.status != 0;
            loaded = loaded || o.status != 127;
            if (o.status == 127 || o.status == 0) continue;  // cannot load, or ran and ended by Esc
            EXPECT_EQ(o.status, 1);
            const bool said_so = o.err == program + ": out of memory\n" ||
                                 o.err.rfind(program + ": cannot allocate the 522 bytes", 0) == 0;
            EXPECT_TRUE(said_so);
        }
        EXPECT_TRUE(limited) << program << " ran under every limit: the limits no longer reach it";
        EXPECT_TRUE(loaded) << program << " could not load under any limit";
    }
}

}  // namespace

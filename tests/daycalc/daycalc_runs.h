// daycalc_runs.h - the built daycalc run as a process for the tests: its
// runs with DAYCALC_CAL unset, and tables of runs checked against what
// they must write and exit with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

struct Case {
    std::vector<std::string> args;  // after the program's name
    std::string input;              // standard input
    std::string out;                // standard output, exactly
    int status;
    std::string err;  // a part of standard error ("" : it must be empty)
};

// An address-space limit for a run, or none under the address sanitizer,
// which needs far more address space than such limits allow: the run's
// answers are checked all the same.
#if defined(__SANITIZE_ADDRESS__)
constexpr rlim_t address_limit(rlim_t) { return 0; }
#else
constexpr rlim_t address_limit(rlim_t bytes) { return bytes; }
#endif

inline ProgramRun daycalc(const std::vector<std::string>& args, RunOptions opt = {}) {
    std::vector<std::string> argv{DAYCALC_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    opt.unset.push_back("DAYCALC_CAL");
    return run_program(argv, opt);
}

inline RunOptions with_input(std::string input) {
    RunOptions opt;
    opt.input = std::move(input);
    return opt;
}

inline std::string joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += " '" + a + "'";
    return s;
}

inline void check_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        RunOptions opt;
        opt.input = c.input;
        const ProgramRun r = daycalc(c.args, opt);
        SCOPED_TRACE("daycalc" + joined(c.args));
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
            EXPECT_EQ(r.err.rfind("daycalc: ", 0), 0u) << r.err;
        }
        if (c.status == 2 && c.err.find("line ") == std::string::npos) {
            EXPECT_EQ(r.out, "");
        }
    }
}

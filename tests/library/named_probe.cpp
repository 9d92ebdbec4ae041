// named_probe.cpp - a program that finds the calendar its argument names
// through the library, as any program does, for the tests that run it as
// a process (on a small stack, with a user's folder of their own).
//
//   named_probe NAME    "NAME FIRST-LAST" on standard output, status 0; or
//                       the library's message on standard error, status 2
#include <daycount/daycount.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: named_probe NAME\n");
        return 64;
    }
    try {
        const daycount::Calendar cal = daycount::Calendar::named(argv[1]);
        std::printf("%s %d-%d\n", cal.name().c_str(), cal.first_year(), cal.last_year());
        return 0;
    } catch (const daycount::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}

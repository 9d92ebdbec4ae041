// hlist YEAR - the federal and California holidays of YEAR side by side.
#include <cstdio>

#include "console.h"
#include "holidays.h"
#include "lister.h"

namespace {

// The screen clear goes through the console, so it reaches the screen even
// when standard output is redirected to a file.
void clear_screen() {
    con_clear();
    con_flush();
}

}  // namespace

int main(int argc, char** argv) {
    const ListerServices services{build_federal_holidays, build_california_holidays, clear_screen};
    return run_lister(argc, argv, stdout, services);
}

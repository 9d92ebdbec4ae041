// hlist YEAR - the federal and California holidays of YEAR side by side.
#include <cstdio>

#include "console.h"
#include "holidays.h"
#include "lister.h"

namespace daycount::lister {

using namespace console;

namespace {

// The screen clear goes through the console, so it reaches the screen even
// when standard output is redirected to a file.  A terminal that cannot
// place the cursor (TERM=dumb) is left alone rather than sent sequences it
// would print.
void clear_screen() {
    if (!con_terminal_can_draw()) return;
    con_clear();
    con_flush();
}

}  // namespace

}  // namespace daycount::lister

int main(int argc, char** argv) {
    using namespace daycount::lister;
    using daycount::engine::build_california_holidays, daycount::engine::build_federal_holidays;
    const ListerServices services{build_federal_holidays, build_california_holidays, clear_screen};
    return run_lister(argc, argv, stdout, services);
}

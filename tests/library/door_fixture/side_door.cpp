// A client that goes round the library, for one_door.cmake's own test.
#include "daycount/daycount.h"
#include "fmgr.h"  // another project's header (PostgreSQL's): no door of ours
#include "workdays.h"
int count(const daycount::Calendar& cal) { return daycount::detail::state_of(cal).index.first_day; }
int moved(int day) { return daycount::markets::NO_DAY == day; }
int sqlstate(const Fault& e) { return e.state().code; }

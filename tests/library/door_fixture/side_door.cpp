// A client that goes round the library, for one_door.cmake's own test.
#include "daycount/daycount.h"
#include "workdays.h"

int count(const daycount::Calendar& cal) { return daycount::detail::state_of(cal).index.first_day; }

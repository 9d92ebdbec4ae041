// calendar_hours.h - a calendar's own working hours (the [hours], zone and
// short days of its calendar file, daycalc-calendar(5)) as working time
// counts them.
//
// The short-day rules are the calendar's rules of dates: each gives its
// days over the calendar's years as a holiday rule would, observed as it
// says (a substitute day, next-free, takes the first later day that is no
// weekend day and holds none of the calendar's holidays), and those days
// get the rule's openings.  Two rules that give one day: the later rule
// counts.  A day they give that is a day off stays off (openings_of counts
// on working days alone).
//
// Owns no state.
#pragma once

#include "opening_hours.h"

namespace daycount::hours {

// Whether the calendar has opening hours of its own.
bool has_own_hours(const DayRules& rules);

// Its opening hours: its weekdays' openings, its short days over its years,
// its zone's name ("" when it names none).  Some 8,000 days a rule over
// the widest years, made in well under a millisecond.
OpeningHours own_opening_hours(const DayRules& rules);

// The same openings on every working day, the calendar's short days
// dropped, and its zone kept (daycalc --hours: openings given for the
// calendar).
OpeningHours given_opening_hours(const DayRules& rules, const DayOpenings& openings);

}  // namespace daycount::hours

// daycount.h - the day count of the daycount programs as a library:
// working days added to a date, calendar days with a landing rule, the
// working days between two dates, whether a day works, and a calendar's
// holidays, over every date from 1583 to 9999, one date at a time or a
// span of them at once.
//
//   #include <daycount/daycount.h>
//   using namespace std::chrono_literals;
//
//   const daycount::Calendar cal = daycount::Calendar::named("us");  // or a path to a .toml file
//   std::chrono::sys_days due = cal.add(2027y / 12 / 23, 1);          // 2027-12-27
//   std::int64_t n = cal.between(2027y / 1 / 1, 2027y / 12 / 31);     // 249
//
//   // Friday and Saturday off, and the days listed in a file:
//   const daycount::Calendar office = cal.with_weekend(daycount::parse_weekend("fri,sat"))
//                                         .with_extra_days(daycount::read_extra_days("days-off.txt"));
//
//   // Working time: its opening hours, or hours given (hours.h).
//   const daycount::WorkingHours desk = daycount::WorkingHours::of(cal, {.openings = "09:00-17:00",
//                                                                        .zone = "America/Chicago"});
//   desk.add(desk.read_time_stamp("2027-01-08T16:00"), 8h);          // 2027-01-11T16:00-06:00
//
// The headers: calendar.h (the Calendar and its counts), days_off.h (the
// ad hoc weekend and extra days off), markets.h (conventions, periods,
// schedules and joint calendars), hours.h (working time), error.h (what
// every call throws), version.h and export.h.  Link with daycount::daycount (CMake:
// find_package(daycount CONFIG)) or `pkg-config --cflags --libs daycount`.
#pragma once

#include "daycount/calendar.h"
#include "daycount/days_off.h"
#include "daycount/error.h"
#include "daycount/export.h"
#include "daycount/hours.h"
#include "daycount/markets.h"
#include "daycount/version.h"

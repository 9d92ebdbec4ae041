// opening_hours.h - a calendar's opening hours as plain records: the
// openings of its working days, per weekday; its short days; its zone.
//
// An opening is an interval of local wall-clock time, half open: 09:00-17:00
// is open at 09:00 and at 16:59:59, closed at 17:00.  It belongs to a day,
// the day it starts on, and is counted only when that day is a working day
// of the calendar: an opening 22:00-06:00 on a Friday runs into Saturday
// all the same, and a holiday on a Monday takes away Monday's 22:00-06:00,
// not Sunday's.  00:00-24:00 is the whole day.  Openings of a day that
// overlap or touch are one (09:00-12:00 and 11:00-17:00 are 09:00-17:00),
// and so are those of two days that overlap in time.
//
// Short days are days with other openings than their weekday's, such as an
// exchange's early closes; a short day that is a day off stays off.
//
// The zone is the calendar's, by its IANA name; how a day's openings become
// instants in it is working_time.h's.
//
// Owns no state.  Nothing here fails: the readers of the text forms
// (hours_text.h) check what the records may hold.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "day_count.h"
#include "openings.h"

namespace daycount::hours {

// A day's openings and their joining: the calendar model's (engine/openings.h,
// where the text forms are too).
using DaySeconds = engine::DaySeconds;
using engine::DAY_SECONDS;
using Opening = engine::Opening;
using DayOpenings = engine::DayOpenings;
using engine::normalize_openings;

// The seconds the openings of a day hold on the wall clock, overlaps once
// (on a day the clocks change, the day holds another real time:
// working_time.h).
std::int64_t wall_seconds(const DayOpenings& openings);

// A day with other openings: short_hours[hours] of its calendar.
struct ShortDay {
    Days day;
    std::uint32_t hours;

    friend bool operator==(const ShortDay&, const ShortDay&) = default;
};

struct OpeningHours {
    // weekdays[w]: the openings of a working day that falls on weekday w,
    // 0 = Sunday.  A working day whose weekday has none is open no time.
    std::array<DayOpenings, 7> weekdays;
    // The openings of short days, each once; and the short days, by day,
    // each day once.
    std::vector<DayOpenings> short_hours;
    std::vector<ShortDay> short_days;
    // The calendar's zone by its IANA name; empty when it names none (then
    // the zone asked for, or the local zone, counts: the caller's choice).
    std::string zone;

    friend bool operator==(const OpeningHours&, const OpeningHours&) = default;
};

// Hours with `openings` on every working day (normalized).
OpeningHours same_every_day(DayOpenings openings);

// Gives `day` the openings `openings` (normalized; the same openings are
// kept once), replacing what it had.
void set_short_day(OpeningHours& hours, Days day, DayOpenings openings);

// The openings of `day` when it is a working day: its short day's, else
// its weekday's.
const DayOpenings& openings_of(const OpeningHours& hours, Days day);

// Whether some working day may open: a weekday that is no weekend day with
// openings, or a short day with openings.
bool may_open(const OpeningHours& hours, std::uint8_t weekend);

}  // namespace daycount::hours

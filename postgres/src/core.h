// core.h - the day counts of the SQL functions, in plain C++ over the
// library's public API: no header of the server is seen here (plain_cpp.h
// checks it), so that every fault is a C++ exception that the entry points
// (functions.cpp) turn into an SQL error once these objects are gone.
//
// Dates are the server's: days from 2000-01-01 (a DateADT), with the two
// values that stand for -infinity and infinity.  Every fault is thrown as a
// Fault, which carries the library's message and the SQLSTATE it is
// reported with:
//
//   22023 invalid_parameter_value   an unknown calendar, a calendar text
//                                   that does not load ("calendar:LINE: ..."),
//                                   a bad `land`, a span or years given in
//                                   reverse
//                                   a calendar without working hours (or
//                                   without a zone for them) given none;
//                                   hours or a zone that do not read; a
//                                   duration of months or days
//   22008 datetime_field_overflow   a date, year, instant or result outside
//                                   the calendar's years; infinity and
//                                   -infinity
//
// The calendars of one backend live in one cache (calendar() below): the
// shipped ones by name, looked up once, and calendars given as text, parsed
// once and kept by their text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "daycount/calendar.h"
#include "daycount/hours.h"

namespace daycount::postgres {

// ---------------------------------------------------------------- faults

enum class SqlState : std::uint8_t {
    INVALID_PARAMETER_VALUE,  // 22023
    DATETIME_FIELD_OVERFLOW,  // 22008
};

// A fault of an argument: the library's message, and its SQLSTATE.
class Fault : public std::runtime_error {
public:
    Fault(SqlState state, const std::string& message) : std::runtime_error(message), state_(state) {}
    SqlState state() const noexcept { return state_; }

private:
    SqlState state_;
};

// A long count stopped because the server has an interrupt to handle (a
// cancel, a statement timeout, a termination): the entry point lets the
// server handle it once the C++ objects are gone.
class Interrupted : public std::exception {
public:
    const char* what() const noexcept override { return "interrupted"; }
};

// Whether the server has an interrupt to handle: asked between the years
// of a long count, which throws Interrupted when it answers true.
using InterruptCheck = bool (*)();

// ---------------------------------------------------------------- dates

// A date as the server holds it: days from 2000-01-01.
using ServerDay = std::int32_t;
// The server's -infinity and infinity (DATEVAL_NOBEGIN, DATEVAL_NOEND).
inline constexpr ServerDay MINUS_INFINITY = INT32_MIN;
inline constexpr ServerDay PLUS_INFINITY = INT32_MAX;
// 2000-01-01 in days from 1970-01-01.
inline constexpr std::int64_t SERVER_EPOCH = 10957;

inline std::chrono::sys_days to_sys(ServerDay d) { return std::chrono::sys_days{std::chrono::days{d + SERVER_EPOCH}}; }
inline ServerDay to_server(std::chrono::sys_days d) {
    return static_cast<ServerDay>(d.time_since_epoch().count() - SERVER_EPOCH);
}

// ---------------------------------------------------------------- calendars

// A calendar of the cache.  `generation` is 0 for a shipped calendar, which
// stays as long as the backend; for one given as text, the cache's
// generation when it was found: the calendar stays while the cache's
// generation (cache_generation()) is the same.
struct CalendarRef {
    const Calendar* calendar;
    std::uint64_t generation;
};

// The calendar `text` gives: a shipped calendar's name in any letter case
// (fed, ca, none, us, nyse, uk, target), or, when it holds an '=', the text
// of a calendar file, whose `extends` may name a shipped calendar.  No file
// is read.  Throws Fault (22023) for an unknown name, with the shipped ones
// listed, with the message "calendar:LINE: ..." for a text that does not
// load, and "calendar: ..." for one longer than CALENDAR_TEXT_MAX or whose
// rules give more than TEXT_HOLIDAYS_A_YEAR_MAX holidays a year.
CalendarRef calendar(std::string_view text);

// The cache's generation: it changes when a calendar given as text is
// dropped to make room for another.
std::uint64_t cache_generation();

// How many calendars given as text the cache keeps, and how many bytes of
// text at most; the least recently used goes first.
inline constexpr std::size_t CACHED_TEXTS = 16;
inline constexpr std::size_t CACHED_TEXT_BYTES = 4 << 20;
// The longest calendar text taken, in bytes (as daycalc reads a calendar file).
inline constexpr std::size_t CALENDAR_TEXT_MAX = 1 << 20;
// The most holidays a year a calendar given as text may give
// (Calendar::holidays_a_year_at_most).  A count goes through a year's
// holidays for each year it crosses, in one call of the library that no
// cancel reaches: at this bound a count over all of 1583-9999 takes under a
// second, where the 1 MiB of a text could give millions a year (runs of
// `days`) and keep a backend for hours.  A real calendar gives a few dozen.
inline constexpr std::int64_t TEXT_HOLIDAYS_A_YEAR_MAX = 2000;

// `calendar`'s version as calendar_version() gives it: "VERSION:DIGEST",
// the extension's version and 16 hex digits of a digest of what its
// answers depend on (weekend, years, and every holiday of those years with
// its day, its own day and its name).  Computed once per calendar, a year
// at a time, asking `interrupted` between the years.
std::string calendar_version(const CalendarRef& calendar, InterruptCheck interrupted);

// The calendars calendars() lists: the shipped ones.
struct CalendarRow {
    std::string name;
    std::string description;
    int first_year;
    int last_year;
};
std::vector<CalendarRow> shipped_calendars();

// ---------------------------------------------------------------- counts

// `text` as the landing rule of add_calendar_days: any, after or before, in
// any letter case.  Throws Fault (22023) for anything else.
Land land(std::string_view text);

ServerDay add_working_days(const Calendar& cal, ServerDay day, std::int64_t n);
ServerDay add_calendar_days(const Calendar& cal, ServerDay day, std::int64_t n, Land land);
std::int32_t working_days_between(const Calendar& cal, ServerDay date1, ServerDay date2, bool inclusive);
bool is_working_day(const Calendar& cal, ServerDay day);

// The sets of days are listed a part at a time (a year of days, a year of
// holidays): first the whole span or the years are checked, with the fault
// that a listing of all of them would give, then each part is listed.

// Throws the Fault of a span first .. last of working days or days off.
void check_span(const Calendar& cal, ServerDay first, ServerDay last);
// Throws the Fault of the holidays of first_year .. last_year.
void check_years(const Calendar& cal, std::int32_t first_year, std::int32_t last_year);

// The working days of first .. last, both included, in order.
std::vector<ServerDay> working_days(const Calendar& cal, ServerDay first, ServerDay last);

// A day off, or a holiday with the day its rule gives (`actual`, NO_DAY
// when that is the day it is observed on).
inline constexpr ServerDay NO_DAY = MINUS_INFINITY;
struct NamedDay {
    ServerDay day;
    std::string name;
    ServerDay actual = NO_DAY;
};
// The days off of first .. last, each named as daycalc days --off names it.
std::vector<NamedDay> days_off(const Calendar& cal, ServerDay first, ServerDay last);
// The holidays observed in first_year .. last_year, as daycalc holidays lists them.
std::vector<NamedDay> holidays(const Calendar& cal, std::int32_t first_year, std::int32_t last_year);

// ---------------------------------------------------------------- working hours

// An instant as the server holds it (a TimestampTz): microseconds from
// 2000-01-01 00:00 UTC, with the two values that stand for -infinity and
// infinity.
using ServerTime = std::int64_t;
inline constexpr ServerTime TIME_MINUS_INFINITY = INT64_MIN;
inline constexpr ServerTime TIME_PLUS_INFINITY = INT64_MAX;
inline constexpr std::int64_t MICROSECONDS = 1'000'000;
// A duration as the server holds it (an Interval): microseconds, days and
// months, each counted apart.
struct ServerInterval {
    std::int64_t time;
    std::int32_t day;
    std::int32_t month;
};

// The working hours of `cal`, a calendar of the cache, kept beside it: its
// own (its [hours], short days and zone) when `openings` and `zone` are
// "", else with those given, as daycalc's --hours and --zone.  The local
// zone never counts (an answer must not depend on the server's machine):
// a calendar that names no zone needs one given.  Made once per calendar
// and openings and zone, CACHED_HOURS of them a calendar, the least
// recently used dropped first.  Throws Fault (22023) with the library's
// message, the options named `hours` and `zone`.
const WorkingHours& working_hours(const Calendar& cal, std::string_view openings, std::string_view zone);
inline constexpr std::size_t CACHED_HOURS = 16;
// Changes whenever a working hours of the cache is dropped (with its
// calendar, or to make room for another of it).
std::uint64_t hours_generation();

// `d` as working time: whole seconds, a fraction dropped toward zero.
// Throws Fault (22023) for one with months or days, which have no fixed
// length (a day of a timestamptz's arithmetic is 23 to 25 hours, and a
// day of working time could be read as a working day).
std::chrono::seconds working_duration(const ServerInterval& d);

// The counts of WorkingHours (hours.h) on the server's values.  An instant
// counts from the start of its second; answers are whole seconds.
// Throws Fault (22008) for an instant outside the calendar's years, given
// or as the answer, and for infinity and -infinity.
ServerTime add_working_time(const WorkingHours& h, ServerTime t, std::chrono::seconds d);
// Microseconds (whole seconds of them).
std::int64_t working_time_between(const WorkingHours& h, ServerTime t1, ServerTime t2);
bool is_open(const WorkingHours& h, ServerTime t);

}  // namespace daycount::postgres

// calendar.h - a calendar of working days and the counts over it.
//
// A Calendar is a set of weekend days, the years it is in force and its
// holidays, each observed on one day.  A working day is a day of those
// years that is no weekend day and on which no holiday is observed.  Every
// count refuses a date outside the calendar's years, given or as result
// (it never wraps or clamps): it throws daycount::Error.
//
//   daycount::Calendar us = daycount::Calendar::named("us");
//   us.add(2027y / 12 / 23, 1);                     // 2027-12-27: Christmas observed on the 24th
//   us.add(2027y / 12 / 27, -1);                    // 2027-12-23
//   us.add_calendar_days(2027y / 12 / 23, 1, daycount::Land::AFTER);  // 2027-12-27
//   us.between(2027y / 1 / 1, 2027y / 12 / 31);     // 249: the days after January 1 up to December 31
//   us.between_inclusive(2027y / 2 / 1, 2027y / 2 / 28);  // 19: both ends counted
//   us.is_working_day(2027y / 7 / 5);               // false: July 4th observed on Monday
//   us.holidays(2027, 2027);                        // 12: 2027-01-01 New Year's Day first, and
//                                                   // 2028's observed on 2027-12-31 last
//
// Dates are std::chrono::sys_days (a std::chrono::year_month_day converts
// to one).  The calendars are those of daycalc's --cal: the built-in fed,
// ca and none, and calendar files (daycalc-calendar(5)).
//
// A Calendar is a value: copies are cheap and share one read-only count,
// and every call is safe from many threads at once.  A calendar answers a
// single query a year at a time, without building its whole index (a
// fresh process that asks one question stays quick); the span forms, and
// single queries once they have covered many years, build the whole index
// once (about 1.5 ms) and then answer each date in some 5-30 ns.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "daycount/day_numbers.h"
#include "daycount/days_off.h"
#include "daycount/error.h"
#include "daycount/export.h"

namespace daycount {
inline namespace v2 {

// The calendar counted with when none is named: daycalc's default.
inline constexpr std::string_view DEFAULT_CALENDAR = "us";

// The widest years a calendar can be in force; each calendar has its own
// years inside these (Calendar::first_year, last_year).
inline constexpr int FIRST_YEAR = 1583;
inline constexpr int LAST_YEAR = 9999;

// Where a count of calendar days that ends on a day off lands.
enum class Land : std::uint8_t {
    ANY,     // where it ends, day off or not
    AFTER,   // the first working day on or after the day it ends on
    BEFORE,  // the last working day on or before it
};

// A holiday, on the day it is observed.
struct Holiday {
    std::chrono::sys_days date;
    std::string name;

    friend bool operator==(const Holiday&, const Holiday&) = default;
};

// A holiday as daycalc's holiday listings give it: on the day it is
// observed, with the day its rule gives when it is observed on another.
struct ListedHoliday {
    std::chrono::sys_days date;  // the day it is observed
    std::string name;
    std::optional<std::chrono::sys_days> actual;  // the rule's own day when that is not `date`

    friend bool operator==(const ListedHoliday&, const ListedHoliday&) = default;
};

// What a calendar is made of, as text and values that outlive the process:
// Calendar::define(c.definition()) is the same calendar again, wherever
// `source` names the same calendar (so a calendar travels to another
// process or machine by its definition).
struct CalendarDefinition {
    std::string source;                // as Calendar::named takes it: a name or a path
    std::optional<Weekend> weekend;    // replaces the source's weekend when set
    std::vector<ExtraDay> extra_days;  // added to the source's holidays

    friend bool operator==(const CalendarDefinition&, const CalendarDefinition&) = default;
};

class Calendar;
namespace detail {
struct CalendarState;
Calendar calendar_from_state(std::shared_ptr<const CalendarState> state);
const CalendarState& state_of(const Calendar& cal) noexcept;
}  // namespace detail

class DAYCOUNT_API Calendar {
public:
    // ------------------------------------------------------------ making one

    // The calendar `name` names, as daycalc's --cal finds it: a built-in
    // calendar (fed, ca, none, in any letter case); NAME.toml in the user's
    // calendar folder ($XDG_CONFIG_HOME/daycount/calendars, by default
    // ~/.config/daycount/calendars) or in the installed
    // share/daycount/calendars (beside the library's lib/ folder, or for a
    // program linked with the static library, beside its bin/ folder); a
    // name holding a '/' or ending in ".toml" is a path to read.  Throws
    // Error for an unknown name (the message lists the known ones) and
    // with the file:line message for a file that does not load.
    static Calendar named(std::string_view name = DEFAULT_CALENDAR);
    // The calendar in the calendar file at `path`, whatever its name.
    // Throws Error as named does.
    static Calendar from_file(const std::string& path);
    // The calendar in `text`, a calendar file's content, with `file` as the
    // name its messages ("FILE:LINE: what is wrong") and origin give.  Reads
    // no file: its `extends` may name a shipped calendar alone (fed, ca,
    // none, us, nyse, uk, target), never a path or a file of the folders.
    // Throws Error with the file:line message for text that does not load.
    // Such a calendar has no source to find it by: its definition() names
    // none (so define() of it throws), and it travels as its text.
    static Calendar from_toml(std::string_view text, std::string_view file = "calendar.toml");
    // The shipped calendar `name` names (fed, ca, none, us, nyse, uk,
    // target, in any letter case) as this library was built with it: no
    // file is read, so a user's file of that name does not replace it.
    // Throws Error for any other name (the message lists the shipped ones).
    static Calendar shipped(std::string_view name = DEFAULT_CALENDAR);
    // The names shipped() takes, in the order `daycalc calendars` lists them.
    static std::vector<std::string> shipped_names();
    // The calendar a definition describes.  Throws Error as named,
    // with_weekend and with_extra_days do.
    static Calendar define(const CalendarDefinition& definition);

    // This calendar with `weekend` for its weekend days instead of its own
    // (its holidays are observed off the new weekend, as its rules say).
    // Throws Error for a weekend of all seven days.
    Calendar with_weekend(Weekend weekend) const;
    // This calendar with one-day holidays added on the days listed (a day
    // that already holds a holiday holds both).  Throws Error "extra day off
    // 'DATE': outside the years of calendar ..." for a day outside the
    // calendar's years, for a name longer than EXTRA_DAY_NAME_MAX, and for
    // one that holds a control character or is no UTF-8 (an empty name is
    // EXTRA_DAY_NAME).
    Calendar with_extra_days(std::span<const ExtraDay> days) const;

    // ------------------------------------------------------------ what it is

    const std::string& name() const;         // "us", or the file's name for its calendar
    const std::string& description() const;  // one line
    const std::string& origin() const;       // "built in", or the file it was read from
    int first_year() const;                  // its years [FIRST_YEAR:LAST_YEAR]: no day outside counts
    int last_year() const;
    Weekend weekend() const;
    const CalendarDefinition& definition() const;
    // At most how many holidays its rules give in one year, a bound from
    // the rules alone: the runs of days of the rules that recur, and the
    // most one-off days (`date`, extra days) of two years in a row.  What a
    // year of the count goes through: a few dozen for a real calendar.
    std::int64_t holidays_a_year_at_most() const;

    // The calendar as the text of a calendar file (daycalc-calendar(5)), as
    // `daycalc calendars --show` writes one: its name, description, weekend
    // and years, every rule (its base's too, when it extends one), and its
    // extra days off as one-day holidays marked `extra = true`.  Reads no
    // file.  from_toml(c.toml()) counts every day as c does: the same
    // weekend, years and holidays, its ad hoc weekend and extra days
    // included; so a calendar travels as this text to a process or machine
    // where no file of it is.
    std::string toml() const;

    // ------------------------------------------------------------ one date

    // n working days from start: for n > 0 the n-th working day after
    // start, for n < 0 the -n-th before it; start itself is never counted,
    // so it need not be a working day, and n = 0 gives start unchanged.
    // Throws Error when start, or the result, lies outside the years.
    std::chrono::sys_days add(std::chrono::sys_days start, std::int64_t n) const;

    // n calendar days from start, then, for a day off, the working day that
    // `land` asks for (that day itself first, whatever the sign of n).
    // Throws Error as add does.
    std::chrono::sys_days add_calendar_days(std::chrono::sys_days start, std::int64_t n, Land land = Land::ANY) const;

    // The working days after `from` up to and including `to` (daycalc
    // between); negative when to < from: minus those from `to` up to but not
    // including `from`.  So add(from, between(from, to)) is `to` whenever
    // `to` is a working day, and between(d, d) is 0.  Throws Error when
    // either date lies outside the years.
    std::int64_t between(std::chrono::sys_days from, std::chrono::sys_days to) const;

    // The working days from `from` to `to`, both counted (a spreadsheet's
    // NETWORKDAYS); negative when to < from: minus those from `to` to
    // `from`.  between_inclusive(d, d) is 1 on a working day, else 0.
    std::int64_t between_inclusive(std::chrono::sys_days from, std::chrono::sys_days to) const;

    // Whether `day` is a working day.  Throws Error outside the years.
    bool is_working_day(std::chrono::sys_days day) const;
    // What makes `day` a day off, as days_off names it: the names of the
    // holidays observed on it (joined by "; " when several are), else
    // "weekend"; nothing for a working day (daycalc check).  Throws Error
    // outside the years.
    std::optional<std::string> day_off(std::chrono::sys_days day) const;

    // The holidays observed on the days of the years first_year ..
    // last_year, by day, then in the order of the calendar's rules (two
    // holidays may share a day); a holiday of a rule of the year before or
    // after observed in those years is among them.  Throws Error when the
    // years lie outside the calendar's or last_year < first_year.
    std::vector<Holiday> holidays(int first_year, int last_year) const;
    // The same, each with the day its rule gives when it is observed on
    // another day (daycalc holidays' `actual`).
    std::vector<ListedHoliday> holiday_listing(int first_year, int last_year) const;

    // ------------------------------------------------------------ a span of days

    // The working days of from .. to, both included, in order (daycalc
    // days).  Throws Error when either lies outside the years or to < from.
    std::vector<std::chrono::sys_days> working_days(std::chrono::sys_days from, std::chrono::sys_days to) const;
    // The days off of from .. to, in order, each named as daycalc days --off
    // names it: the names of the holidays observed on it (joined by "; "
    // when several are), else "weekend".  Throws Error as working_days does.
    std::vector<Holiday> days_off(std::chrono::sys_days from, std::chrono::sys_days to) const;

    // ------------------------------------------------------------ many dates
    //
    // The same counts, element by element: out[i] is the answer for the
    // i-th element of the inputs, which must all be as long as `out`.
    // Each builds the calendar's whole index on its first use (once per
    // calendar, shared by its copies) and then runs without a lock.
    // Throws Error for spans of different lengths, and at the first faulty
    // element with that element's place in Error::index(): elements before
    // it are answered, the rest of `out` is left as it was.

    void add(std::span<const std::chrono::sys_days> starts, std::span<const std::int64_t> n,
             std::span<std::chrono::sys_days> out) const;
    void add_calendar_days(std::span<const std::chrono::sys_days> starts, std::span<const std::int64_t> n, Land land,
                           std::span<std::chrono::sys_days> out) const;
    void between(std::span<const std::chrono::sys_days> from, std::span<const std::chrono::sys_days> to,
                 std::span<std::int64_t> out) const;
    void between_inclusive(std::span<const std::chrono::sys_days> from, std::span<const std::chrono::sys_days> to,
                           std::span<std::int64_t> out) const;
    void is_working_day(std::span<const std::chrono::sys_days> days, std::span<bool> out) const;

    // ------------------------------------------------------------ many day numbers, without a throw
    //
    // The same counts over `size` elements of strided columns of day
    // numbers (day_numbers.h: a stride of 0 broadcasts one element), for
    // callers that hold numpy's arrays or their own.  They throw nothing
    // for a faulty element (only std::bad_alloc, as any call that builds the
    // index may): the answer is the first faulty element's index and the
    // message Error would carry, the elements before it answered and the
    // rest of `out` left as it was; a SpanFault that is false when every
    // element is answered.  Each element's inputs are read before its
    // answer is written, so `out` may be the very column of an input.
    // add and add_calendar_days give MISSING_DAY for a start that is
    // MISSING_DAY; the others refuse it ("DATE1 is NaT (not a time)").  The
    // index is built as by the span forms above when `size` is large enough
    // to pay for it (64 elements), else the elements are answered a year at
    // a time, as single queries.
    //
    //   const std::int64_t start[3] = {20810, 20811, daycount::MISSING_DAY}, n = 1;  // 2026-12-23, 24, NaT
    //   std::int64_t due[3];
    //   us.try_add(3, {start}, {&n, 0}, {due});  // no fault; due: 20811, 20815 (2026-12-24, 28), MISSING_DAY
    //   std::int64_t count[3];
    //   daycount::SpanFault f = us.try_between(3, {start}, {due}, {count});
    //   // f.index 2, f.message "DATE1 is NaT (not a time)"; count[0] 1, count[1] 1

    SpanFault try_add(std::size_t size, Strided<const DayNumber> starts, Strided<const std::int64_t> n,
                      Strided<DayNumber> out) const;
    SpanFault try_add_calendar_days(std::size_t size, Strided<const DayNumber> starts, Strided<const std::int64_t> n,
                                    Land land, Strided<DayNumber> out) const;
    SpanFault try_between(std::size_t size, Strided<const DayNumber> from, Strided<const DayNumber> to,
                          Strided<std::int64_t> out) const;
    SpanFault try_between_inclusive(std::size_t size, Strided<const DayNumber> from, Strided<const DayNumber> to,
                                    Strided<std::int64_t> out) const;
    SpanFault try_is_working_day(std::size_t size, Strided<const DayNumber> days, Strided<bool> out) const;

private:
    // The library's own code reaches the state through these two
    // (library/state.h), which no installed header defines.
    friend Calendar detail::calendar_from_state(std::shared_ptr<const detail::CalendarState> state);
    friend const detail::CalendarState& detail::state_of(const Calendar& cal) noexcept;
    explicit Calendar(std::shared_ptr<const detail::CalendarState> state);
    std::shared_ptr<const detail::CalendarState> state_;
};

// The version of the library a program runs with, "MAJOR.MINOR.PATCH"
// (DAYCOUNT_VERSION_STRING, version.h, is the one it was built against).
DAYCOUNT_API const char* version();

}  // namespace v2
}  // namespace daycount

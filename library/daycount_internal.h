// daycount_internal.h - the library's one door for the clients in this
// tree (daycalc, the Python module, and those to come), beside the public
// headers of include/daycount/.  No installed header includes it, and the
// shared library exports none of it (hidden, as every name of the layers):
// it is for programs and modules that link the static library.
//
// A client counts with the public API (calendar.h: the single, span and
// day-number forms) and reaches the layers below the library through this
// header alone, never through their own headers: tests/library checks that
// no file of daycalc/, python/, postgres/src/ or js/ includes another
// header of the layers (the extension and the bindings need only the
// public headers).
// What it gives:
//
// - the calendar layer's text of dates, counts and years (dates.h: the
//   readers and writers daycalc's operands and listings use, with the
//   day arithmetic of civil.h: Days, CivilDate, weekday_of_day, the names
//   of the weekdays and months, ...), input quoted for messages
//   (message_text.h), and names compared in any letter case (ascii.h);
// - the words of every fault of a count (the library's errors are made
//   of them too), for a client's own messages about the same faults;
// - what the library's finder and writer know that the public API does
//   not say: the calendars the folders hold, a built-in calendar's notes,
//   a calendar file's text with a comment of one's own, a calendar made
//   from the folders of the shared object the code lies in (the Python
//   module's);
// - for daycalc's batches (daycalc/fast_batch.h), the count's dense
//   stretch (stretch.h) and its whole index, read by the count's inline
//   queries (workdays.h) in the batch's own loop;
// - where the build has working time (DAYCOUNT_INTERNAL_HOURS), the index
//   of working time of a WorkingHours and its zone, with the hours layer's
//   text of instants and durations, for daycalc hours;
// - the market dates (markets.h) as daycalc answers them: conventions and
//   periods read without a throw, one date moved or a schedule made from
//   the count (no tables for a single question), and for its batches
//   (daycalc/market_batch.h) the calendar's market tables, read inline by
//   the market layer's table reads (market_calendar.h, span_kernels.h).
//
//   #include "daycount_internal.h"
//   const daycount::Calendar ca = daycount::Calendar::named("ca");
//   daycount::internal::outside_message(ca, "DATE", "1500-01-01");
//       // "DATE '1500-01-01': outside the years of calendar 'ca' (1583-9999)"
//
// Its own names are in namespace daycount::internal; those of the layers'
// headers it includes stay in theirs (daycount::calendars, engine,
// workdays for stretch.h, which internal:: names again).  A Calendar's
// state behind it (library/state.h, daycount::detail) is the library's
// own: no client reaches it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ascii.h"
#include "bits.h"
#include "dates.h"
#include "daycount/daycount.h"
#include "market_calendar.h"
#include "message_text.h"
#include "span_kernels.h"
#include "stretch.h"
#include "workdays.h"

#if DAYCOUNT_INTERNAL_HOURS
#include "daycount/hours.h"
#include "hours_text.h"
#include "working_time.h"
#include "zone_table.h"
#endif

namespace daycount {
inline namespace v2 {
namespace internal {

using engine::Days;

// ---------------------------------------------------------------- the words of a fault

// "outside the years of calendar 'NAME' (FIRST-LAST)": why a date or a
// year is refused (daycalc adds what it says of the default calendar).
std::string outside_years(const Calendar& cal);
// "FIELD 'VALUE': outside the years of calendar 'NAME' (FIRST-LAST)",
// VALUE as the caller was given it (quoted as quoted_input quotes).
std::string outside_message(const Calendar& cal, std::string_view field, std::string_view value);
// "the result of DATE N lies outside the years of calendar 'NAME' (FIRST-LAST)"
std::string result_outside_message(const Calendar& cal, std::int64_t start, std::int64_t n);
// The same with WHAT for N: "the result of DATE 3m lies ...", "the result
// of DATE (following) lies ..." (a market date's, markets.h).
std::string result_outside_message(const Calendar& cal, std::int64_t start, std::string_view what);
// "FIELD is NaT (not a time)": a missing date (MISSING_DAY) where a count
// needs a date.
std::string missing_message(std::string_view field);
// "FIELD 'VALUE': before OTHER OTHER_VALUE": the end of a span before its
// start ("LAST_YEAR '2026': before YEAR 2027", "TO '...': before FROM ...").
std::string before_message(std::string_view field, std::string_view value, std::string_view other_field,
                           std::string_view other_value);

// ---------------------------------------------------------------- calendars

// The first and the last day of the calendar's years (January 1 of
// first_year(), December 31 of last_year()), read, not computed.
Days first_day(const Calendar& cal);
Days last_day(const Calendar& cal);

// A calendar of the folders, as `daycalc calendars` lists it.
struct ListedCalendar {
    std::string name;
    std::string description;
    int first_year = 0;
    int last_year = 0;
    std::string origin;   // "built in", or the file it is read from
    std::string error;    // why the file does not load ("" when it does; then the rest is empty)
    std::string shadows;  // the shipped calendar whose name this file takes and whose days it changes, or ""
};

// Every calendar Calendar::named finds by name: the built-in ones, then
// by folder in search order (the user's, the installed one), each
// folder's files by name; a name found twice (in any letter case) where
// it is found first; files that do not load with their message.
std::vector<ListedCalendar> list_calendars();

// Whether every weekend day of the calendar is a "weekend" (Calendar::day_off's
// word): not so in a joint calendar whose parts have other weekends, where
// a weekend day of some of them is "weekend (uk)".
bool weekend_said_plainly(const Calendar& cal);

// The notes on the rules of the built-in calendar `name` names (fed, ca,
// none, in any letter case), or null for any other name.
const char* builtin_calendar_notes(std::string_view name);

// The calendar as the text of a calendar file (Calendar::toml), opening
// with `comment` as comment lines.
std::string calendar_file_text(const Calendar& cal, std::string_view comment);

// The set bits of a word (the count's own, without a library call where
// the target lacks the processor's instruction).
using workdays::detail::bit_count;

// The days of a month's part of a span as bits from its first day (bit 0).
struct MonthDays {
    Days first = 0;             // its first day inside the span
    std::uint64_t all = 0;      // a bit for each of its days inside the span
    std::uint64_t working = 0;  // those of them that are working days
};

// The months' parts of first..last (inside the calendar's years, first <=
// last), in order, into `out` (replacing what it held): the working days
// and days off as every count has them (Calendar::working_days and
// days_off are made of the same), from the years' holidays, with no
// index.  Runs under the calendar's lock.
void month_days(const Calendar& cal, Days first, Days last, std::vector<MonthDays>& out);

// Calendar::define with the installed calendar folder at
// `installed_from_object`, a path relative to the folder of the shared
// object this code lies in (the Python module's), or beside the program's
// bin/ when it lies in the program.
Calendar define_from(std::string_view installed_from_object, const CalendarDefinition& definition);

// ---------------------------------------------------------------- the count, for daycalc's batches

// Builds the whole index of `cal` now, unless it is built (once per
// calendar, shared by its copies): every count after it is answered at
// full speed without the lock.
void build_index(const Calendar& cal);

// The dense stretch and its counts (stretch.h): a DenseView over a
// client's tables, and the inclusive count's one rule.
using workdays::dense_add_working;
using workdays::dense_between;
using workdays::dense_land;
using workdays::DenseView;
using workdays::inclusive_start;

// The most days of a dense stretch.
inline constexpr std::uint32_t DENSE_MOST_DAYS = 65535;

// The dense tables of days first..last of `cal` (inside its years, at most
// DENSE_MOST_DAYS) into the caller's `before` (days + 1 entries) and
// `nth` (days entries), as stretch.h reads them; the stretch's working
// days.  Runs under the calendar's lock.
std::uint32_t dense_build(const Calendar& cal, Days first, Days last, std::uint16_t* before, std::uint16_t* nth);

// What kind of day a day is, as the count says (a holiday on a weekend
// day is a HOLIDAY).
using workdays::DayKind;

// The whole index of a calendar once build_index has built it: from then
// on it is only read, so its queries run without the lock, inline in the
// caller's loop.  `index` is null while it is not built.
struct IndexedCount {
    workdays::WorkdayIndex* index = nullptr;
};
IndexedCount indexed_count(const Calendar& cal);

// The counts on it, one date each; false where the count has no answer (a
// date or a result outside the years), which the caller then leaves to
// the public forms and their messages.
inline bool indexed_add(IndexedCount c, Days start, std::int64_t n, Days& out) {
    const workdays::DayResult r = workdays::add_working_days(*c.index, start, n);
    out = r.day;
    return r.status == workdays::CountStatus::OK;
}
inline bool indexed_add_calendar_days(IndexedCount c, Days start, std::int64_t n, Land land, Days& out) {
    const workdays::Land to = land == Land::AFTER    ? workdays::Land::AFTER
                              : land == Land::BEFORE ? workdays::Land::BEFORE
                                                     : workdays::Land::ANY;
    const workdays::DayResult r = workdays::add_calendar_days(*c.index, start, n, to);
    out = r.day;
    return r.status == workdays::CountStatus::OK;
}
inline bool indexed_between(IndexedCount c, Days from, Days to, bool inclusive, std::int64_t& out) {
    const workdays::CountResult r = inclusive ? workdays::working_days_inclusive(*c.index, from, to)
                                              : workdays::working_days_between(*c.index, from, to);
    out = r.count;
    return r.status == workdays::CountStatus::OK;
}
inline bool indexed_day_kind(IndexedCount c, Days day, DayKind& out) {
    const workdays::DayCheck r = workdays::check_day(*c.index, day);
    out = r.kind;
    return r.status == workdays::CountStatus::OK;
}

// ---------------------------------------------------------------- market dates

// A convention or a period as convention_named and period_named read
// them (markets.h), without a throw: false with the reason their Error
// gives after "FIELD 'TEXT': ".
bool parse_convention(std::string_view text, Convention& out, std::string& reason);
bool parse_period(std::string_view text, Period& out, std::string& reason);

// What a date moves by when no convention is asked for.
inline constexpr Convention DEFAULT_CONVENTION = Convention::FOLLOWING;
// The largest count of a period (parse_period refuses more): any larger one
// leaves the years 1583-9999 in days already.
inline constexpr std::int32_t PERIOD_COUNT_LIMIT = 999'999'999;

// `day` (inside the calendar's years) moved by `convention`, or plus
// `period` and then moved (add_period's rules): false when the answer lies
// outside the years.  From the market tables when a batch or a span form
// has built them, else from the count alone: a single question pays for no
// tables.
bool market_adjust(const Calendar& cal, Days day, Convention convention, Days& out);
bool market_add_period(const Calendar& cal, Days day, Period period, Convention convention, bool end_of_month,
                       Days& out);

// The names a schedule's fields go by in its faults: FROM and TO as the
// operands, the rest as options (daycalc: "--first") or as the fields of
// the library's request ("first").
struct ScheduleFieldNames {
    std::string_view from = "FROM", to = "TO", every = "every", first = "first", next_to_last = "next_to_last";
};

// The schedule `request` asks for (its dates inside the calendar's years,
// checked by the caller), from the count alone: false with the message
// "FIELD 'VALUE': reason", the field named as `names` says.
bool market_schedule(const Calendar& cal, const ScheduleRequest& request, const ScheduleFieldNames& names,
                     std::vector<ScheduleDate>& out, std::string& error);

// The calendar's market tables (market_calendar.h), for daycalc's
// batches: built once per calendar with its whole index (a few
// milliseconds; shared by its copies), then only read, inline.  Days of
// the window only: a date outside it, or a move beyond a byte, is
// market_adjust's or market_add_period's.
using markets::MarketTables;
MarketTables market_tables(const Calendar& cal);

// The tables' moves for `convention` (null for UNADJUSTED: no move).
inline const std::int8_t* market_moves(const MarketTables& t, Convention convention) {
    return convention == Convention::UNADJUSTED ? nullptr : t.moves[static_cast<int>(convention)];
}

// `day` moved from the tables (moves not null): false where they do not
// answer.
[[gnu::always_inline]] inline bool table_adjust(const MarketTables& t, const std::int8_t* moves, Days day, Days& out) {
    return markets::table_adjust(t, moves, day, out);
}

// `day` plus `count` UNITs, then moved (moves null: unadjusted), from the
// tables: false where they do not answer (the date or the day reached
// outside the window, a count of 0, a far move).
template <TimeUnit UNIT>
[[gnu::always_inline]] inline bool table_add(const MarketTables& t, const std::int8_t* moves, Days day,
                                             std::int64_t count, bool end_of_month, Days& out) {
    return markets::table_add<static_cast<markets::TimeUnit>(UNIT)>(t, moves, day, count, end_of_month, out);
}

#if DAYCOUNT_INTERNAL_HOURS
// ---------------------------------------------------------------- working time

// The working time of a WorkingHours (hours.h) as daycalc counts it: its
// index of working time and its zone (hours/working_time.h, zone.h),
// counted on directly, without the lock, by a client that holds the
// WorkingHours in one thread alone (daycalc: the index grows as its
// queries reach farther); with them the hours layer's time stamps and
// durations as text (hours_text.h) and a zone's table of offsets
// (zone_table.h).
struct HoursCount {
    hours::HoursIndex* index = nullptr;
    const hours::Zone* zone = nullptr;
};
HoursCount hours_count(const WorkingHours& h);

// "the result of T + D lies outside the years of calendar 'NAME'
// (FIRST-LAST)" (T as the zone's time stamp, D as a duration's text); "the
// next opening (close) after T lies outside ...": WorkingHours' words.
std::string hours_result_outside_message(const WorkingHours& h, std::int64_t t, std::int64_t d);
std::string next_outside_message(const WorkingHours& h, std::int64_t t, bool close);

// The zones the build carries inside it (the WebAssembly module's), in
// order; none where they come from the system's zoneinfo.
inline std::vector<std::string_view> carried_zone_names() { return hours::carried_zone_names(); }
#endif

}  // namespace internal
}  // namespace v2
}  // namespace daycount

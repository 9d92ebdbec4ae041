// state.h - what stands behind a daycount::Calendar: the engine's calendar
// value, its day count, and the lock that makes the count safe to share.
// The library's own header: no installed header includes it, and no
// client (daycalc, the Python module) either; they use the public headers
// and daycount_internal.h.
//
// The count (WorkdayIndex, workdays.h) answers a query a year at a time
// until its whole index is built, and those answers change its state; once
// built it is only read.  So: a query before the build runs under `lock`;
// `built` turns true (under the lock, after the index is complete) when
// the index has been built, by build_whole_index or by the count itself
// after enough queries, and from then on every query reads the index
// without the lock.  What reads the years' holidays or builds a dense
// stretch (year_count.h) changes the count's memos even once the index is
// built: it always runs under the lock (with_years).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "calendar_rules.h"
#include "calendar_search.h"
#include "daycount/calendar.h"
#include "workdays.h"

// The namespace of the public headers' detail (calendar.h), spelt out:
// clang 14 opens a namespace of its own for `namespace daycount::detail`
// beside the one in the inline namespace v2, and its objects then miss
// these functions at link time.
namespace daycount {
inline namespace v2 {
namespace detail {

// What stands behind a Calendar, from the layers below the library.
using calendars::CalendarFolders;
using engine::CalendarRules;
using engine::Days;
using workdays::WorkdayIndex;

struct HoursState;  // library/hours_state.h

struct CalendarState {
    CalendarRules calendar;
    daycount::CalendarDefinition definition;
    mutable WorkdayIndex index;  // over `calendar`
    mutable std::mutex lock;     // held by every query while `built` is false
    mutable std::atomic<bool> built{false};
    // Its own working hours (WorkingHours::of), made at their first use
    // under `hours_lock` and kept.
    mutable std::mutex hours_lock;
    mutable std::shared_ptr<const HoursState> own_hours;
    // The market calendar's tables over `index` (library/markets.cpp), made
    // once by the first call that wants them, then only read.
    mutable std::once_flag markets_once;
    mutable std::shared_ptr<void> markets;
    mutable std::atomic<bool> markets_made{false};  // set once `markets` is made
    // A market calendar over `index` without the tables, for single
    // questions once the index is built (then it only reads): made once,
    // under `lock`, and read through `market_count_made` without it.
    mutable std::shared_ptr<void> market_count;
    mutable std::atomic<void*> market_count_made{nullptr};

    explicit CalendarState(CalendarRules cal, daycount::CalendarDefinition def);
    CalendarState(const CalendarState&) = delete;
    CalendarState& operator=(const CalendarState&) = delete;
};

// Builds the whole index unless it is built (once per state).
void build_whole_index(const CalendarState& state);

// From how many dates a batch builds the whole index before it starts:
// fewer are answered as single queries, a year at a time.
constexpr std::size_t BATCH_BUILDS_INDEX = 64;

// Runs `query(index)` on the state's count for `dates` dates: without the
// lock once the index is built (a batch of BATCH_BUILDS_INDEX or more
// builds it first), else under the lock (marking the state built when the
// query built it).
template <class Query>
decltype(auto) with_index(const CalendarState& state, Query&& query, std::size_t dates = 1) {
    if (dates >= BATCH_BUILDS_INDEX) build_whole_index(state);
    if (state.built.load(std::memory_order_acquire)) return query(state.index);
    std::lock_guard<std::mutex> guard(state.lock);
    struct MarkBuilt {
        const CalendarState& state;
        ~MarkBuilt() {
            if (workdays::workday_index_built(state.index)) state.built.store(true, std::memory_order_release);
        }
    } mark{state};
    return query(state.index);
}

// Runs `query(index)` under the lock, built or not: for what reads the
// years' holidays of the count (workday_year_holidays) or builds a dense
// stretch from them.
template <class Query>
decltype(auto) with_years(const CalendarState& state, Query&& query) {
    std::lock_guard<std::mutex> guard(state.lock);
    return query(state.index);
}

// Whether a day number lies in the index's years (then it fits Days).
// (Unsigned arithmetic: a missing day, INT64_MIN, wraps instead of
// overflowing.)
inline bool inside(const WorkdayIndex& index, std::int64_t day) {
    return static_cast<std::uint64_t>(day) - static_cast<std::uint64_t>(static_cast<std::int64_t>(index.first_day)) <=
           static_cast<std::uint64_t>(static_cast<std::int64_t>(index.last_day) - index.first_day);
}

// ---------------------------------------------------------------- messages
//
// The texts of the faults of a count, written once (messages.cpp) for the
// library's errors, daycalc and the Python module alike
// (daycount_internal.h gives them to the clients, over a Calendar).  The
// dates are YYYY-MM-DD (date_text: a year beyond four digits or before 1
// as it is).

// (The reason itself, "outside the years of calendar 'NAME'
// (FIRST-LAST)", is engine::outside_years, calendar_rules.h.)
// "FIELD 'DATE': outside the years of calendar 'NAME' (FIRST-LAST)"
std::string outside_message(const CalendarRules& cal, std::string_view field, std::int64_t day);
// "the result of DATE N lies outside the years of calendar 'NAME' (FIRST-LAST)"
std::string result_outside_message(const CalendarRules& cal, std::int64_t start, std::int64_t n);
// The same with WHAT for N: every count's answer beyond the years ("3m",
// "(following)": the market dates', market_state.h).
std::string result_outside(const CalendarRules& cal, std::int64_t start, std::string_view what);

// ---------------------------------------------------------------- finding calendars

// The folders Calendar::named looks in: the user's calendar folder, and the
// installed one: `installed_from_object` (a path relative to the folder of
// the shared object this code is loaded in; the library's: from its lib/
// folder) when the code lies in a shared object, or daycalc's (beside the
// program's bin/) when it is linked into the program itself.
CalendarFolders calendar_folders_from(std::string_view installed_from_object);
CalendarFolders library_folders();

// Calendar::define over the given folders.
daycount::Calendar define_in(const CalendarFolders& folders, const daycount::CalendarDefinition& definition);

}  // namespace detail
}  // namespace v2
}  // namespace daycount

// internal.cpp - what daycount_internal.h gives the clients beyond the
// public API: the finder's listing and a built-in calendar's notes, a
// calendar file's text with a comment, calendars from a shared object's
// folders, and the count for daycalc's batches.
#include "builtin_calendars.h"
#include "calendar_file.h"
#include "calendar_search.h"
#include "daycount_internal.h"
#include "joint_calendars.h"
#include "months.h"
#include "state.h"

namespace daycount {
inline namespace v2 {
namespace internal {

using detail::build_whole_index;
using detail::calendar_folders_from;
using detail::define_in;
using detail::library_folders;
using detail::state_of;
using detail::with_years;
using workdays::WorkdayIndex;

static_assert(DENSE_MOST_DAYS == workdays::DENSE_MOST_DAYS);

Days first_day(const Calendar& cal) { return state_of(cal).index.first_day; }
Days last_day(const Calendar& cal) { return state_of(cal).index.last_day; }

std::vector<ListedCalendar> list_calendars() {
    std::vector<ListedCalendar> out;
    for (calendars::CalendarListing& c : calendars::list_calendars_in(library_folders()))
        out.push_back({std::move(c.name), std::move(c.description), c.first_year, c.last_year, std::move(c.origin),
                       std::move(c.error), std::move(c.shadows)});
    return out;
}

const char* builtin_calendar_notes(std::string_view name) {
    engine::CalendarId id;
    if (!engine::calendar_by_name(name, id)) return nullptr;
    return engine::CALENDARS[static_cast<int>(id)].notes;
}

bool weekend_said_plainly(const Calendar& cal) {
    const engine::CalendarRules& rules = state_of(cal).calendar;
    for (Days d = 0; d < 7; ++d)  // a day of each weekday
        if (engine::weekend_name(rules, d) != "weekend") return false;
    return true;
}

std::string calendar_file_text(const Calendar& cal, std::string_view comment) {
    std::string text;
    calendars::write_calendar_file(state_of(cal).calendar, std::string(comment), text);
    return text;
}

void month_days(const Calendar& cal, Days first, Days last, std::vector<MonthDays>& out) {
    out.clear();
    out.reserve(static_cast<std::size_t>(last - first) / 28 + 2);
    with_years(state_of(cal), [&](WorkdayIndex& index) {
        detail::for_each_month(index, first, last,
                               [&](Days m, std::uint64_t all, std::uint64_t working, const engine::RuleHoliday*,
                                   const engine::RuleHoliday*) {
                                   out.push_back({m, all, working});
                               });
        return 0;
    });
}

Calendar define_from(std::string_view installed_from_object, const CalendarDefinition& definition) {
    return define_in(calendar_folders_from(installed_from_object), definition);
}

void build_index(const Calendar& cal) { build_whole_index(state_of(cal)); }

std::uint32_t dense_build(const Calendar& cal, Days first, Days last, std::uint16_t* before, std::uint16_t* nth) {
    return with_years(state_of(cal), [&](WorkdayIndex& index) {
        return workdays::workday_dense_build(index, first, last, before, nth);
    });
}

IndexedCount indexed_count(const Calendar& cal) {
    const detail::CalendarState& s = state_of(cal);
    return {s.built.load(std::memory_order_acquire) ? &s.index : nullptr};
}

}  // namespace internal
}  // namespace v2
}  // namespace daycount

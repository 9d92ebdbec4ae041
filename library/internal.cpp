// internal.cpp - what daycount_internal.h gives the clients beyond the
// public API: the finder's listing and a built-in calendar's notes, a
// calendar file's text with a comment, calendars from a shared object's
// folders, and the count for daycalc's batches.
#include "builtin_calendars.h"
#include "calendar_file.h"
#include "calendar_search.h"
#include "daycount_internal.h"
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
static_assert(static_cast<int>(DayKind::WORKING) == static_cast<int>(workdays::DayKind::WORKING) &&
              static_cast<int>(DayKind::WEEKEND) == static_cast<int>(workdays::DayKind::WEEKEND) &&
              static_cast<int>(DayKind::HOLIDAY) == static_cast<int>(workdays::DayKind::HOLIDAY));

std::vector<ListedCalendar> list_calendars() {
    std::vector<ListedCalendar> out;
    for (calendars::CalendarListing& c : calendars::list_calendars_in(library_folders()))
        out.push_back({std::move(c.name), std::move(c.description), c.first_year, c.last_year, std::move(c.origin),
                       std::move(c.error)});
    return out;
}

const char* builtin_calendar_notes(std::string_view name) {
    engine::CalendarId id;
    if (!engine::calendar_by_name(name, id)) return nullptr;
    return engine::CALENDARS[static_cast<int>(id)].notes;
}

std::string calendar_file_text(const Calendar& cal, std::string_view comment) {
    std::string text;
    calendars::write_calendar_file(state_of(cal).calendar, std::string(comment), text);
    return text;
}

Calendar define_from(std::string_view installed_from_object, const CalendarDefinition& definition) {
    return define_in(calendar_folders_from(installed_from_object), definition);
}

void build_index(const Calendar& cal) { build_whole_index(state_of(cal)); }

bool index_built(const Calendar& cal) { return state_of(cal).built.load(std::memory_order_acquire); }

std::uint32_t dense_build(const Calendar& cal, Days first, Days last, std::uint16_t* before, std::uint16_t* nth) {
    return with_years(state_of(cal), [&](WorkdayIndex& index) {
        return workdays::workday_dense_build(index, first, last, before, nth);
    });
}

bool indexed_add(const Calendar& cal, Days start, std::int64_t n, Days& out) {
    const workdays::DayResult r = workdays::add_working_days(state_of(cal).index, start, n);
    out = r.day;
    return r.status == workdays::CountStatus::OK;
}

bool indexed_add_calendar_days(const Calendar& cal, Days start, std::int64_t n, Land land, Days& out) {
    const workdays::Land to = land == Land::AFTER    ? workdays::Land::AFTER
                              : land == Land::BEFORE ? workdays::Land::BEFORE
                                                     : workdays::Land::ANY;
    const workdays::DayResult r = workdays::add_calendar_days(state_of(cal).index, start, n, to);
    out = r.day;
    return r.status == workdays::CountStatus::OK;
}

bool indexed_between(const Calendar& cal, Days from, Days to, bool inclusive, std::int64_t& out) {
    WorkdayIndex& index = state_of(cal).index;
    const workdays::CountResult r = inclusive ? workdays::working_days_inclusive(index, from, to)
                                              : workdays::working_days_between(index, from, to);
    out = r.count;
    return r.status == workdays::CountStatus::OK;
}

bool indexed_day_kind(const Calendar& cal, Days day, DayKind& out) {
    const workdays::DayCheck r = workdays::check_day(state_of(cal).index, day);
    out = static_cast<DayKind>(r.kind);
    return r.status == workdays::CountStatus::OK;
}

}  // namespace internal
}  // namespace v2
}  // namespace daycount

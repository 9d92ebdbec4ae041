// hours.cpp - daycount::WorkingHours: working time on a calendar, over the
// index of working time (hours/working_time.h), shared between threads by
// a shared lock for the queries that only read it and an exclusive one
// for those that grow it.
#include "daycount/hours.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <mutex>

#include "calendar_hours.h"
#include "dates.h"
#include "daycount_internal.h"
#include "hours_state.h"
#include "hours_text.h"
#include "message_text.h"
#include "state.h"
#include "zone_table.h"

namespace daycount {
inline namespace v2 {

using calendars::field_error;
using detail::CalendarState;
using detail::HoursState;
using engine::CalendarRules;
using hours::HoursStatus;
using hours::Instant;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

namespace {

std::int64_t count_of(sys_seconds t) { return t.time_since_epoch().count(); }
sys_seconds instant(std::int64_t s) { return sys_seconds{seconds{s}}; }

void check_sizes(std::size_t out, std::initializer_list<std::size_t> inputs) {
    for (std::size_t size : inputs)
        if (size != out)
            throw Error("the spans differ in length: " + std::to_string(size) + " inputs for " + std::to_string(out) +
                        " results");
}

bool inside(const HoursState& s, std::int64_t t) { return hours::detail::inside(s.index, t); }

// ---------------------------------------------------------------- making the state

// The zone the hours count in: the calendar's own, else the one asked
// for, else the local zone.
hours::Zone zone_of(const CalendarRules& rules, const HoursOptions& o) {
    hours::Zone zone;
    std::string reason;
    const std::string& own = rules.hours.zone;
    if (!own.empty()) {
        if (o.zone && *o.zone != own)
            throw Error(field_error(o.zone_name, *o.zone,
                                    "calendar '" + rules.name + "' counts its hours in its own zone, " + own));
        if (hours::load_zone(own, zone, reason)) return zone;
        const std::string where =
            rules.hours.zone_line != 0 && rules.origin != "built in"
                ? calendars::shown_file_name(rules.origin) + ":" + std::to_string(rules.hours.zone_line) + ": "
                : "calendar '" + rules.name + "': ";
        throw Error(where + field_error("zone", own, reason));
    }
    if (o.zone) {
        if (!hours::load_zone(*o.zone, zone, reason)) throw Error(field_error(o.zone_name, *o.zone, reason));
        return zone;
    }
    if (!o.local_zone)
        throw Error("calendar '" + rules.name + "' names no zone for its hours: give one (" + o.zone_name +
                    ", such as America/New_York) or as zone of its calendar file");
    if (!hours::local_zone(zone, reason)) throw Error("the local time zone: " + reason);
    return zone;
}

std::shared_ptr<const HoursState> make_state(const CalendarRules& rules, const HoursOptions& o) {
    hours::OpeningHours opening;
    if (o.openings) {
        hours::DayOpenings given;
        std::string reason;
        if (!hours::parse_openings(*o.openings, given, reason))
            throw Error(field_error(o.openings_name, *o.openings, reason));
        opening = hours::given_opening_hours(rules, given);
    } else if (!hours::has_own_hours(rules)) {
        // A joint calendar takes no part's hours: its parts' zones and
        // sessions may differ, and no one of them is the joint calendar's.
        if (!rules.parts.empty())
            throw Error("calendar '" + rules.name + "' has no opening hours: a joint calendar takes none of its " +
                        "parts' (their zones and sessions may differ); give them (" + o.openings_name + " and " +
                        o.zone_name + ", such as 09:30-16:00 and America/New_York) or in [hours] and zone of a " +
                        "calendar file that extends them");
        throw Error("calendar '" + rules.name + "' has no opening hours: give them (" + o.openings_name +
                    ", such as 09:00-17:00) or in [hours] of its calendar file");
    } else {
        opening = hours::own_opening_hours(rules);
    }
    const hours::Zone zone = zone_of(rules, o);
    return std::make_shared<HoursState>(rules, std::move(opening), zone);
}

// ---------------------------------------------------------------- the locks

// try_read() under a shared hold of the lock; when it says false, full()
// under an exclusive one.
template <class Try, class Full>
auto shared_first(const HoursState& s, Try&& try_read, Full&& full) {
    {
        std::shared_lock<std::shared_mutex> shared(s.lock);
        if (auto answer = try_read()) return *answer;
    }
    std::unique_lock<std::shared_mutex> alone(s.lock);
    return full();
}

// For i < n: try_one(i) under a shared hold while it answers true, and
// full(i) (which may throw) under an exclusive one for an element it
// cannot answer.
template <class Try, class Full>
void each_shared_first(const HoursState& s, std::size_t n, Try&& try_one, Full&& full) {
    std::size_t i = 0;
    while (i < n) {
        {
            std::shared_lock<std::shared_mutex> shared(s.lock);
            while (i < n && try_one(i)) ++i;
        }
        if (i == n) return;
        std::unique_lock<std::shared_mutex> alone(s.lock);
        full(i);
        ++i;
    }
}

// Builds the index over the instants of `t` inside the years at once, when
// they are many and it holds them not, so that the span's queries then
// only read it.
void cover(const HoursState& s, std::span<const sys_seconds> t) {
    constexpr std::size_t MANY = 16;
    if (t.size() < MANY) return;
    std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
    for (const sys_seconds i : t) {
        const std::int64_t c = count_of(i);
        if (!inside(s, c)) continue;
        lo = std::min(lo, c);
        hi = std::max(hi, c);
    }
    if (lo > hi) return;
    bool open;
    {
        std::shared_lock<std::shared_mutex> shared(s.lock);
        if (hours::try_is_open(s.index, instant(lo), open) && hours::try_is_open(s.index, instant(hi), open)) return;
    }
    std::unique_lock<std::shared_mutex> alone(s.lock);
    hours::cover_days(s.index, hours::civil_day(s.zone, instant(lo)) - 1, hours::civil_day(s.zone, instant(hi)) + 1);
}

// ---------------------------------------------------------------- the faults of the answers

Error add_fault(const HoursState& s, HoursStatus status, std::int64_t t, std::int64_t d,
                std::size_t index = Error::NO_INDEX) {
    if (status == HoursStatus::START_OUTSIDE)
        return Error(detail::hours_outside_message(s, "T", detail::instant_text(s, t)), index);
    return Error(detail::hours_result_outside_message(s, t, d), index);
}

Error between_fault(const HoursState& s, std::int64_t a, std::int64_t b, std::size_t index = Error::NO_INDEX) {
    const bool first = !inside(s, a);
    return Error(detail::hours_outside_message(s, first ? "T1" : "T2", detail::instant_text(s, first ? a : b)), index);
}

Error next_fault(const HoursState& s, HoursStatus status, std::int64_t t, bool close,
                 std::size_t index = Error::NO_INDEX) {
    if (status == HoursStatus::START_OUTSIDE)
        return Error(detail::hours_outside_message(s, "T", detail::instant_text(s, t)), index);
    return Error(detail::next_outside_message(s, t, close), index);
}

hours::InstantResult next_of(const HoursState& s, sys_seconds t, bool close) {
    return close ? hours::next_close(s.index, t) : hours::next_open(s.index, t);
}

}  // namespace

// ---------------------------------------------------------------- the state and its messages

namespace detail {

HoursState::HoursState(const engine::CalendarRules& cal, hours::OpeningHours hours_, hours::Zone zone_)
    : calendar(cal),
      opening_hours(std::move(hours_)),
      zone(std::move(zone_)),
      days(cal),
      index(opening_hours, zone, days) {}

const HoursState& hours_state_of(const WorkingHours& h) noexcept { return *h.state_; }

std::shared_ptr<const HoursState> hours_state(const CalendarState& cal, const HoursOptions& options) {
    const CalendarRules& rules = cal.calendar;
    const bool own = !options.openings && (options.zone ? !rules.hours.zone.empty() && *options.zone == rules.hours.zone
                                                        : options.local_zone || !rules.hours.zone.empty());
    if (!own) return make_state(rules, options);
    std::lock_guard<std::mutex> guard(cal.hours_lock);
    if (!cal.own_hours) cal.own_hours = make_state(rules, options);
    return cal.own_hours;
}

std::string instant_text(const HoursState& s, std::int64_t t) {
    using namespace std::chrono;
    const std::int64_t lo = sys_seconds{sys_days{year{-9999} / 1 / 1}}.time_since_epoch().count();
    const std::int64_t hi = sys_seconds{sys_days{year{32000} / 1 / 1}}.time_since_epoch().count();
    if (t < lo || t >= hi) return std::to_string(t) + " seconds from 1970-01-01T00:00Z";
    return hours::time_stamp_text(instant(t), s.zone);
}

std::string hours_outside_message(const HoursState& s, std::string_view field, std::string_view text) {
    return field_error(field, text, engine::outside_years(s.calendar));
}

std::string hours_result_outside_message(const HoursState& s, std::int64_t t, std::int64_t d) {
    const std::string amount = d == std::numeric_limits<std::int64_t>::min()
                                   ? std::to_string(d) + "s"
                                   : hours::duration_text(seconds{d < 0 ? -d : d});
    return "the result of " + instant_text(s, t) + (d < 0 ? " - " : " + ") + amount + " lies " +
           engine::outside_years(s.calendar);
}

std::string next_outside_message(const HoursState& s, std::int64_t t, bool close) {
    return std::string("the next ") + (close ? "close" : "opening") + " after " + instant_text(s, t) + " lies " +
           engine::outside_years(s.calendar);
}

}  // namespace detail

// ---------------------------------------------------------------- what it is

WorkingHours::WorkingHours(Calendar cal, std::shared_ptr<const HoursState> state)
    : calendar_(std::move(cal)), state_(std::move(state)) {}

WorkingHours WorkingHours::of(const Calendar& cal, const HoursOptions& options) {
    return WorkingHours(cal, detail::hours_state(detail::state_of(cal), options));
}

const Calendar& WorkingHours::calendar() const { return calendar_; }
const std::string& WorkingHours::zone() const { return state_->zone.name(); }

std::string WorkingHours::weekday_openings(int weekday) const {
    if (weekday < 0 || weekday > 6) throw Error("weekday " + std::to_string(weekday) + ": not 0 (Sunday) to 6");
    return hours::openings_text(state_->opening_hours.weekdays[static_cast<std::size_t>(weekday)]);
}

// ---------------------------------------------------------------- one instant

sys_seconds WorkingHours::add(sys_seconds t, seconds d) const {
    const HoursState& s = *state_;
    return shared_first(
        s,
        [&]() -> std::optional<sys_seconds> {
            Instant out;
            if (hours::try_add_working_time(s.index, t, d, out)) return out;
            return std::nullopt;
        },
        [&] {
            const hours::InstantResult r = hours::add_working_time(s.index, t, d);
            if (r.status != HoursStatus::OK) throw add_fault(s, r.status, count_of(t), d.count());
            return r.at;
        });
}

seconds WorkingHours::between(sys_seconds from, sys_seconds to) const {
    const HoursState& s = *state_;
    return shared_first(
        s,
        [&]() -> std::optional<seconds> {
            seconds out;
            if (hours::try_working_time_between(s.index, from, to, out)) return out;
            return std::nullopt;
        },
        [&] {
            const hours::DurationResult r = hours::working_time_between(s.index, from, to);
            if (r.status != HoursStatus::OK) throw between_fault(s, count_of(from), count_of(to));
            return r.working;
        });
}

bool WorkingHours::is_open(sys_seconds t) const {
    const HoursState& s = *state_;
    return shared_first(
        s,
        [&]() -> std::optional<bool> {
            bool open;
            if (hours::try_is_open(s.index, t, open)) return open;
            return std::nullopt;
        },
        [&] {
            const hours::OpenResult r = hours::is_open(s.index, t);
            if (r.status != HoursStatus::OK) throw next_fault(s, r.status, count_of(t), false);
            return r.open;
        });
}

sys_seconds WorkingHours::next_open(sys_seconds t) const {
    const HoursState& s = *state_;
    std::unique_lock<std::shared_mutex> alone(s.lock);
    const hours::InstantResult r = hours::next_open(s.index, t);
    if (r.status != HoursStatus::OK) throw next_fault(s, r.status, count_of(t), false);
    return r.at;
}

sys_seconds WorkingHours::next_close(sys_seconds t) const {
    const HoursState& s = *state_;
    std::unique_lock<std::shared_mutex> alone(s.lock);
    const hours::InstantResult r = hours::next_close(s.index, t);
    if (r.status != HoursStatus::OK) throw next_fault(s, r.status, count_of(t), true);
    return r.at;
}

std::vector<DayHours> WorkingHours::schedule(sys_days from, sys_days to) const {
    const HoursState& s = *state_;
    const auto a = static_cast<engine::Days>(from.time_since_epoch().count());
    const auto b = static_cast<engine::Days>(to.time_since_epoch().count());
    const std::int64_t a64 = from.time_since_epoch().count(), b64 = to.time_since_epoch().count();
    if (a64 < s.index.first_day || a64 > s.index.last_day)
        throw Error(field_error("FROM", calendars::date_text(a64), engine::outside_years(s.calendar)));
    if (b64 < s.index.first_day || b64 > s.index.last_day)
        throw Error(field_error("TO", calendars::date_text(b64), engine::outside_years(s.calendar)));
    if (b < a) throw Error(internal::before_message("TO", calendars::date_text(b), "FROM", calendars::date_text(a)));
    std::vector<hours::DaySchedule> days;
    {
        std::unique_lock<std::shared_mutex> alone(s.lock);
        hours::schedule_of_days(s.index, a, b, days);
    }
    std::vector<DayHours> out;
    out.reserve(days.size());
    for (hours::DaySchedule& d : days) {
        DayHours h{sys_days{std::chrono::days{d.day}}, d.working, d.short_day, {}};
        for (const hours::Interval& i : d.openings) h.openings.push_back({i.begin, i.end});
        out.push_back(std::move(h));
    }
    return out;
}

// ---------------------------------------------------------------- many instants

void WorkingHours::add(std::span<const sys_seconds> t, std::span<const seconds> d, std::span<sys_seconds> out) const {
    check_sizes(out.size(), {t.size(), d.size()});
    const HoursState& s = *state_;
    cover(s, t);
    each_shared_first(
        s, out.size(), [&](std::size_t i) { return hours::try_add_working_time(s.index, t[i], d[i], out[i]); },
        [&](std::size_t i) {
            const hours::InstantResult r = hours::add_working_time(s.index, t[i], d[i]);
            if (r.status != HoursStatus::OK) throw add_fault(s, r.status, count_of(t[i]), d[i].count(), i);
            out[i] = r.at;
        });
}

void WorkingHours::between(std::span<const sys_seconds> from, std::span<const sys_seconds> to,
                           std::span<seconds> out) const {
    check_sizes(out.size(), {from.size(), to.size()});
    const HoursState& s = *state_;
    cover(s, from);
    cover(s, to);
    each_shared_first(
        s, out.size(), [&](std::size_t i) { return hours::try_working_time_between(s.index, from[i], to[i], out[i]); },
        [&](std::size_t i) {
            const hours::DurationResult r = hours::working_time_between(s.index, from[i], to[i]);
            if (r.status != HoursStatus::OK) throw between_fault(s, count_of(from[i]), count_of(to[i]), i);
            out[i] = r.working;
        });
}

void WorkingHours::is_open(std::span<const sys_seconds> t, std::span<bool> out) const {
    check_sizes(out.size(), {t.size()});
    const HoursState& s = *state_;
    cover(s, t);
    each_shared_first(
        s, out.size(),
        [&](std::size_t i) {
            bool open;
            if (!hours::try_is_open(s.index, t[i], open)) return false;
            out[i] = open;
            return true;
        },
        [&](std::size_t i) {
            const hours::OpenResult r = hours::is_open(s.index, t[i]);
            if (r.status != HoursStatus::OK) throw next_fault(s, r.status, count_of(t[i]), false, i);
            out[i] = r.open;
        });
}

namespace {

void next_span(const HoursState& s, std::span<const sys_seconds> t, std::span<sys_seconds> out, bool close) {
    check_sizes(out.size(), {t.size()});
    cover(s, t);
    std::unique_lock<std::shared_mutex> alone(s.lock);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const hours::InstantResult r = next_of(s, t[i], close);
        if (r.status != HoursStatus::OK) throw next_fault(s, r.status, count_of(t[i]), close, i);
        out[i] = r.at;
    }
}

}  // namespace

void WorkingHours::next_open(std::span<const sys_seconds> t, std::span<sys_seconds> out) const {
    next_span(*state_, t, out, false);
}

void WorkingHours::next_close(std::span<const sys_seconds> t, std::span<sys_seconds> out) const {
    next_span(*state_, t, out, true);
}

// ---------------------------------------------------------------- the zone's clock

namespace {

// A civil time as a time stamp without offset (seconds shown when not 0).
std::string local_text(std::chrono::local_seconds c) {
    const auto day = std::chrono::floor<std::chrono::days>(c);
    const std::chrono::year_month_day ymd{day};
    const auto s = (c - day).count();
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d", int{ymd.year()}, unsigned{ymd.month()},
                  unsigned{ymd.day()}, static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60));
    std::string out = text;
    if (s % 60 != 0) {
        std::snprintf(text, sizeof text, ":%02d", static_cast<int>(s % 60));
        out += text;
    }
    return out;
}

sys_seconds instant_or_throw(const hours::Zone& zone, std::chrono::local_seconds c, std::size_t index) {
    Instant out;
    std::string reason;
    if (!hours::instant_of(zone, c, out, reason)) {
        throw Error(field_error("T", local_text(c), reason), index);
    }
    return out;
}

// Many conversions: through a table of the zone's offsets over them, when
// they are many for the years they spread over (a table asks the zone for
// each transition, some two a year, a conversion without one a question
// each).
bool worth_a_table(std::size_t n, std::int64_t lo, std::int64_t hi) {
    constexpr std::size_t TABLE_FROM = 64;
    const auto years = static_cast<std::size_t>((hi - lo) / 31'556'952 + 1);
    return n >= TABLE_FROM && years * 8 <= n;
}

}  // namespace

sys_seconds WorkingHours::instant_of(std::chrono::local_seconds local) const {
    return instant_or_throw(state_->zone, local, Error::NO_INDEX);
}

void WorkingHours::instant_of(std::span<const std::chrono::local_seconds> local, std::span<sys_seconds> out) const {
    check_sizes(out.size(), {local.size()});
    const hours::Zone& zone = state_->zone;
    if (out.empty()) return;
    const auto [lo, hi] = std::minmax_element(local.begin(), local.end());
    if (!worth_a_table(out.size(), lo->time_since_epoch().count(), hi->time_since_epoch().count())) {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = instant_or_throw(zone, local[i], i);
        return;
    }
    hours::ZoneTable table(zone);
    constexpr std::int64_t DAY = 86400;
    hours::extend(table, lo->time_since_epoch().count() - 2 * DAY, hi->time_since_epoch().count() + 2 * DAY);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::int64_t u;
        if (hours::unique_instant(table, local[i].time_since_epoch().count(), u))
            out[i] = instant(u);
        else
            out[i] = instant_or_throw(zone, local[i], i);
    }
}

std::chrono::local_seconds WorkingHours::local_time(sys_seconds t) const { return state_->zone.at(t).civil; }

void WorkingHours::local_time(std::span<const sys_seconds> t, std::span<std::chrono::local_seconds> out) const {
    check_sizes(out.size(), {t.size()});
    const hours::Zone& zone = state_->zone;
    if (out.empty()) return;
    const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
    if (!worth_a_table(out.size(), count_of(*lo), count_of(*hi))) {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = zone.at(t[i]).civil;
        return;
    }
    hours::ZoneTable table(zone);
    hours::extend(table, count_of(*lo), count_of(*hi) + 1);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::chrono::local_seconds{seconds{count_of(t[i]) + hours::offset_at(table, count_of(t[i]))}};
}

sys_seconds WorkingHours::read_time_stamp(std::string_view text, std::string_view field) const {
    Instant out;
    std::string reason;
    if (!hours::read_time_stamp(text, state_->zone, out, reason)) throw Error(field_error(field, text, reason));
    return out;
}

std::string WorkingHours::time_stamp(sys_seconds t) const { return detail::instant_text(*state_, count_of(t)); }

// ---------------------------------------------------------------- durations

seconds read_duration(std::string_view text, std::string_view field) {
    seconds out;
    std::string reason;
    if (!hours::parse_duration(text, out, reason)) throw Error(field_error(field, text, reason));
    return out;
}

std::string duration_text(seconds d) { return hours::duration_text(d); }

// ---------------------------------------------------------------- for daycalc (daycount_internal.h)

namespace internal {

HoursCount hours_count(const WorkingHours& h) {
    const HoursState& s = detail::hours_state_of(h);
    return {&s.index, &s.zone};
}

std::string hours_result_outside_message(const WorkingHours& h, std::int64_t t, std::int64_t d) {
    return detail::hours_result_outside_message(detail::hours_state_of(h), t, d);
}

std::string next_outside_message(const WorkingHours& h, std::int64_t t, bool close) {
    return detail::next_outside_message(detail::hours_state_of(h), t, close);
}

}  // namespace internal
}  // namespace v2
}  // namespace daycount

// zone.cpp - time zones through Abseil's time zone library.
#include "zone.h"

#include "openings.h"
#ifdef DAYCOUNT_BUILT_IN_ZONES
#include "zone_builtin.h"
#endif

#include <absl/time/civil_time.h>
#include <absl/time/time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace daycount::hours {

struct Zone::Rules {
    absl::TimeZone tz;
    std::string name;
    // The library lists a zone's transitions only up to some year (2037 and
    // 400 years more) and answers lookups past it by the 400-year cycle of
    // the Gregorian calendar; its next transition after that year is none.
    // So from `cycle_from` (its last transition) on, when the zone keeps
    // changing its clocks, a transition is the one 400 years before, moved on.
    bool cyclic = false;
    std::int64_t cycle_from = 0;
};

namespace {

using std::chrono::seconds;

// By fields: Abseil's civil arithmetic over a count of seconds steps
// through the years in between.
absl::CivilSecond to_absl(CivilTime c) {
    const auto day = std::chrono::floor<std::chrono::days>(c);
    const std::chrono::year_month_day ymd{std::chrono::sys_days{day.time_since_epoch()}};
    const auto s = (c - day).count();
    return absl::CivilSecond(int{ymd.year()}, static_cast<int>(unsigned{ymd.month()}),
                             static_cast<int>(unsigned{ymd.day()}), static_cast<int>(s / 3600),
                             static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
}
CivilTime from_absl(absl::CivilSecond c) {
    const std::chrono::sys_days day{std::chrono::year{static_cast<int>(c.year())} /
                                    std::chrono::month{static_cast<unsigned>(c.month())} /
                                    std::chrono::day{static_cast<unsigned>(c.day())}};
    return CivilTime{day.time_since_epoch() + seconds{c.hour() * 3600 + c.minute() * 60 + c.second()}};
}
absl::Time to_absl(Instant t) { return absl::FromUnixSeconds(t.time_since_epoch().count()); }
Instant from_absl(absl::Time t) { return Instant{seconds{absl::ToUnixSeconds(t)}}; }

constexpr std::int64_t CYCLE_SECONDS = 146097LL * 86400;  // 400 Gregorian years

std::int64_t transition_instant(const absl::TimeZone& tz, const absl::TimeZone::CivilTransition& t) {
    return absl::ToUnixSeconds(tz.At(t.to).trans);
}

std::shared_ptr<const Zone::Rules> make_rules(const absl::TimeZone& tz, std::string name) {
    auto rules = std::make_shared<Zone::Rules>(Zone::Rules{tz, std::move(name)});
    absl::TimeZone::CivilTransition last, before;
    if (tz.PrevTransition(absl::InfiniteFuture(), &last)) {
        const std::int64_t at = transition_instant(tz, last);
        // The same transition 400 years earlier: the zone's rule goes on.
        if (tz.NextTransition(absl::FromUnixSeconds(at - CYCLE_SECONDS - 1), &before) &&
            transition_instant(tz, before) == at - CYCLE_SECONDS) {
            rules->cyclic = true;
            rules->cycle_from = at;
        }
    }
    return rules;
}

const std::shared_ptr<const Zone::Rules>& utc_rules() {
    static const std::shared_ptr<const Zone::Rules> utc = make_rules(absl::UTCTimeZone(), "UTC");
    return utc;
}

#ifdef DAYCOUNT_BUILT_IN_ZONES
// A build that carries its zones (zone_builtin.h) has those alone.
std::string zone_names_words() {
    return "zone names come from the IANA time zone database, of which this build carries " +
           std::to_string(BUILT_IN_ZONE_COUNT) + " zones (the package's `zones` lists them), such as " +
           "America/New_York, Europe/Berlin or UTC";
}
#else
// Where the library reads zone files from, for messages.
std::string zone_folder_words() {
    const char* dir = std::getenv("TZDIR");
    if (dir != nullptr && *dir != '\0') return std::string("TZDIR, ") + dir;
    return "the system's zoneinfo, /usr/share/zoneinfo";
}

std::string zone_names_words() {
    return "zone names come from the IANA time zone database (read from " + zone_folder_words() +
           "), such as America/New_York, Europe/Berlin or UTC";
}
#endif

std::string unknown_zone_reason() { return "unknown time zone: " + zone_names_words(); }

// Whether `name` has the shape of a name of the database (the calendar
// model's test, which calendar files pass).
using engine::zone_name_shape;

// The zone a zone file's path names, from its part after a "zoneinfo/"
// folder ("Europe/Berlin"); `otherwise` when it has none.
std::string zone_name_of_path(const std::string& path, const std::string& otherwise) {
    const std::string marker = "zoneinfo/";
    const std::size_t at = path.rfind(marker);
    if (at == std::string::npos) return otherwise;
    const std::string name = path.substr(at + marker.size());
    return zone_name_shape(name) ? name : otherwise;
}

#ifndef DAYCOUNT_BUILT_IN_ZONES
// The zone /etc/localtime links to; "localtime" when it is no such link.
std::string local_zone_name(const char* path) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) return "localtime";
    return zone_name_of_path(target.string(), "localtime");
}
#endif

std::string civil_text(CivilTime c) {
    const auto day = std::chrono::floor<std::chrono::days>(c);
    const std::chrono::year_month_day ymd{day};
    const auto s = (c - day).count();
    char text[40];
    if (s % 60 != 0)
        std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", int{ymd.year()}, unsigned{ymd.month()},
                      unsigned{ymd.day()}, static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                      static_cast<int>(s % 60));
    else
        std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d", int{ymd.year()}, unsigned{ymd.month()},
                      unsigned{ymd.day()}, static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60));
    return text;
}

}  // namespace

Zone::Zone() : rules_(utc_rules()) {}

const std::string& Zone::name() const { return rules_->name; }

bool operator==(const Zone& a, const Zone& b) { return a.rules_ == b.rules_ || a.rules_->tz == b.rules_->tz; }

InstantLookup Zone::at(Instant t) const {
    const absl::TimeZone::CivilInfo info = rules_->tz.At(to_absl(t));
    return {from_absl(info.cs), seconds{info.offset}, info.is_dst, info.zone_abbr};
}

CivilLookup Zone::at(CivilTime c) const {
    const absl::TimeZone::TimeInfo info = rules_->tz.At(to_absl(c));
    CivilKind kind = CivilKind::UNIQUE;
    if (info.kind == absl::TimeZone::TimeInfo::SKIPPED) kind = CivilKind::SKIPPED;
    if (info.kind == absl::TimeZone::TimeInfo::REPEATED) kind = CivilKind::REPEATED;
    return {kind, from_absl(info.pre), from_absl(info.trans), from_absl(info.post)};
}

namespace {

// The instant of an Abseil transition (the clocks show `to` from then
// on), `cycles` times 400 years on.
Transition transition_of(const absl::TimeZone& tz, const absl::TimeZone::CivilTransition& t, std::int64_t cycles) {
    const seconds shift{cycles * CYCLE_SECONDS};
    return {Instant{seconds{transition_instant(tz, t)}} + shift, from_absl(t.from) + shift, from_absl(t.to) + shift};
}

// How many cycles of 400 years to move `t` back by for the library to
// know its transitions: none before the cycle starts, else so many that it
// lands in the 400 years before the start.
std::int64_t cycles_back(const Zone::Rules& r, std::int64_t t) {
    if (!r.cyclic || t < r.cycle_from) return 0;
    return (t - r.cycle_from) / CYCLE_SECONDS + 1;
}

}  // namespace

std::optional<Transition> Zone::next_transition(Instant t) const {
    const std::int64_t cycles = cycles_back(*rules_, t.time_since_epoch().count());
    absl::TimeZone::CivilTransition found;
    if (!rules_->tz.NextTransition(to_absl(t - seconds{cycles * CYCLE_SECONDS}), &found)) return std::nullopt;
    return transition_of(rules_->tz, found, cycles);
}

std::optional<Transition> Zone::previous_transition(Instant t) const {
    // Abseil's is strictly before: one second on makes it "at or before".
    const std::int64_t cycles = cycles_back(*rules_, t.time_since_epoch().count() + 1);
    absl::TimeZone::CivilTransition found;
    if (!rules_->tz.PrevTransition(to_absl(t + seconds{1} - seconds{cycles * CYCLE_SECONDS}), &found))
        return std::nullopt;
    return transition_of(rules_->tz, found, cycles);
}

bool load_zone(std::string_view name, Zone& out, std::string& reason) {
    if (name == "UTC") {
        out.rules_ = utc_rules();
        return true;
    }
    if (!zone_name_shape(name)) {
        reason = name.empty() ? "no time zone given: " + zone_names_words() : unknown_zone_reason();
        return false;
    }
#ifdef DAYCOUNT_BUILT_IN_ZONES
    if (built_in_zone(name) == nullptr) {
        reason = unknown_zone_reason();
        return false;
    }
#endif
    absl::TimeZone tz;
    if (!absl::LoadTimeZone(std::string(name), &tz)) {
        reason = unknown_zone_reason();
        return false;
    }
    out.rules_ = make_rules(tz, std::string(name));
    return true;
}

bool local_zone(Zone& out, std::string& reason) {
    const char* tz_env = std::getenv("TZ");
    if (tz_env != nullptr) {
        std::string_view name = tz_env;
        if (!name.empty() && name.front() == ':') name.remove_prefix(1);
        if (name.empty()) {
            out.rules_ = utc_rules();
            return true;
        }
        // TZ may name a zone file by its path, as the C library allows.
        absl::TimeZone tz;
        if ((name.front() != '/' && !zone_name_shape(name)) || !absl::LoadTimeZone(std::string(name), &tz)) {
            reason = "TZ='" + std::string(tz_env) + "': " + unknown_zone_reason();
            return false;
        }
        const std::string own(name);
        out.rules_ = make_rules(tz, own.front() == '/' ? zone_name_of_path(own, own) : own);
        return true;
    }
#ifdef DAYCOUNT_BUILT_IN_ZONES
    // No /etc/localtime there: the local zone is $TZ's alone.
    out.rules_ = utc_rules();
    return true;
#else
    const char* path = "/etc/localtime";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        out.rules_ = utc_rules();
        return true;
    }
    absl::TimeZone tz;
    if (!absl::LoadTimeZone(path, &tz)) {
        reason = std::string(path) + " holds no time zone the library can read";
        return false;
    }
    out.rules_ = make_rules(tz, local_zone_name(path));
    return true;
#endif
}

bool instant_of(const Zone& zone, CivilTime c, Instant& out, std::string& reason) {
    const CivilLookup found = zone.at(c);
    if (found.kind != CivilKind::SKIPPED) {
        out = found.pre;
        return true;
    }
    const std::optional<Transition> gap = zone.previous_transition(found.trans);
    reason = "it does not exist in " + zone.name();
    if (gap && gap->at == found.trans)
        reason += ": the clocks go from " + civil_text(gap->before) + " to " + civil_text(gap->after);
    return false;
}

Instant opening_instant(const Zone& zone, CivilTime c) {
    const CivilLookup found = zone.at(c);
    return found.kind == CivilKind::SKIPPED ? found.trans : found.pre;
}

std::vector<std::string_view> carried_zone_names() {
    std::vector<std::string_view> names;
#ifdef DAYCOUNT_BUILT_IN_ZONES
    names.reserve(BUILT_IN_ZONE_COUNT);
    for (std::size_t i = 0; i < BUILT_IN_ZONE_COUNT; ++i) names.push_back(BUILT_IN_ZONES[i].name);
#endif
    return names;
}

}  // namespace daycount::hours

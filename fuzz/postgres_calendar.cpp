// postgres_calendar.cpp - fuzz target: the calendar argument of the
// PostgreSQL extension's SQL functions (postgres/src/core.h) on any bytes,
// as each entry point hands it on, and the counts on what it gives.
//
// The input is the argument's text.  A refused one must be a Fault of
// 22023 with the library's message: "unknown calendar ..." for a name (no
// '='), "calendar:LINE: ..." or "calendar: longer than ..." for a text.  A
// calendar must answer every count with an answer or a Fault of 22008 (a
// date or result outside its years) or 22023 (a span in reverse), never
// another exception: the working days and the days off of a month are its
// days, each once; add undoes between onto a working day; infinity is
// refused by name; the version's digest stops at an interrupt; its working
// hours, its own or given, are made or refused, and working time added is
// the time between.  A text
// that loads gives at most TEXT_HOLIDAYS_A_YEAR_MAX holidays a year.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core.h"
#include "fuzz_data.h"

namespace {

namespace core = daycount::postgres;
using core::Fault;
using core::ServerDay;
using core::SqlState;

// Runs `count`: true when it answers, false for a Fault of one of `allowed`;
// anything else fails.
template <class Count>
bool answers(const char* what, Count&& count, SqlState allowed, SqlState also) {
    try {
        count();
        return true;
    } catch (const Fault& f) {
        FUZZ_CHECK(f.state() == allowed || f.state() == also, "%s: a fault of state %d: %s", what,
                   static_cast<int>(f.state()), f.what());
        FUZZ_CHECK(std::strlen(f.what()) > 0, "%s: a fault without a message", what);
        return false;
    }
}

constexpr SqlState OUTSIDE = SqlState::DATETIME_FIELD_OVERFLOW;
constexpr SqlState INVALID = SqlState::INVALID_PARAMETER_VALUE;

ServerDay server_day(int year, unsigned month, unsigned day) {
    return core::to_server(std::chrono::sys_days{std::chrono::year{year} / month / day});
}

int interrupt_after = 0;
bool interrupt_soon() { return --interrupt_after < 0; }
bool never() { return false; }

void check_calendar(const daycount::Calendar& cal, const core::CalendarRef& ref) {
    FUZZ_CHECK(cal.first_year() >= daycount::FIRST_YEAR && cal.last_year() <= daycount::LAST_YEAR &&
                   cal.first_year() <= cal.last_year(),
               "years %d to %d", cal.first_year(), cal.last_year());
    const int year = (cal.first_year() + cal.last_year()) / 2;
    const ServerDay first = server_day(year, 1, 1), last = server_day(year, 1, 31);

    // A month's working days and days off are its days, each once.
    std::vector<ServerDay> working;
    std::vector<core::NamedDay> off;
    answers(
        "working_days", [&] { working = core::working_days(cal, first, last); }, OUTSIDE, OUTSIDE);
    answers(
        "days_off", [&] { off = core::days_off(cal, first, last); }, OUTSIDE, OUTSIDE);
    FUZZ_CHECK(working.size() + off.size() == 31, "%zu working days and %zu days off in 31 days", working.size(),
               off.size());
    for (const core::NamedDay& d : off) {
        FUZZ_CHECK(!d.name.empty(), "a day off without a name");
        bool works = true;
        answers(
            "is_working_day", [&] { works = core::is_working_day(cal, d.day); }, OUTSIDE, OUTSIDE);
        FUZZ_CHECK(!works, "a day off that works");
    }
    for (const ServerDay d : working) {
        bool works = false;
        answers(
            "is_working_day", [&] { works = core::is_working_day(cal, d); }, OUTSIDE, OUTSIDE);
        FUZZ_CHECK(works, "a working day that does not work");
    }

    // add undoes between onto a working day.
    for (const ServerDay to : working) {
        std::int32_t n = 0;
        if (!answers(
                "between", [&] { n = core::working_days_between(cal, first, to, false); }, OUTSIDE, OUTSIDE))
            continue;
        ServerDay back = 0;
        if (answers(
                "add", [&] { back = core::add_working_days(cal, first, n); }, OUTSIDE, OUTSIDE))
            FUZZ_CHECK(back == to, "add(first, between(first, %d)) is %d", to, back);
    }
    for (const std::int64_t n : {1, -1, 250, -250, 100000}) {
        answers(
            "add", [&] { core::add_working_days(cal, first, n); }, OUTSIDE, OUTSIDE);
        for (const daycount::Land land : {daycount::Land::ANY, daycount::Land::AFTER, daycount::Land::BEFORE})
            answers(
                "add_calendar_days", [&] { core::add_calendar_days(cal, first, n, land); }, OUTSIDE, OUTSIDE);
    }
    answers(
        "holidays", [&] { core::holidays(cal, year, year); }, OUTSIDE, OUTSIDE);

    // Faults of the arguments, whatever the calendar.
    FUZZ_CHECK(!answers(
                   "add", [&] { core::add_working_days(cal, core::PLUS_INFINITY, 1); }, OUTSIDE, OUTSIDE),
               "infinity counted from");
    FUZZ_CHECK(!answers(
                   "span", [&] { core::check_span(cal, last, first); }, INVALID, INVALID),
               "a span in reverse");
    FUZZ_CHECK(!answers(
                   "years", [&] { core::check_years(cal, year, year - 1); }, INVALID, INVALID),
               "years in reverse");

    // Working hours: the calendar's own, or given ones, are made or refused
    // (22023); on them an instant is open or not, and working time added
    // is the time between the instants, or a Fault of 22008.
    for (const auto& given : {std::pair<const char*, const char*>{"", ""}, {"09:00-17:00", "UTC"}}) {
        const char* const openings = given.first;  // (clang 14 captures no structured binding)
        const char* const zone = given.second;
        const daycount::WorkingHours* h = nullptr;
        if (!answers(
                "working_hours", [&] { h = &core::working_hours(cal, openings, zone); }, INVALID, INVALID))
            continue;
        FUZZ_CHECK(h == &core::working_hours(cal, openings, zone), "the working hours made twice");
        const core::ServerTime t =
            static_cast<core::ServerTime>(first) * 86400 * core::MICROSECONDS + 10 * 3600 * core::MICROSECONDS + 123456;
        answers(
            "is_open", [&] { core::is_open(*h, t); }, OUTSIDE, OUTSIDE);
        for (const std::int64_t hours : {1, -1, 40, -40}) {
            core::ServerTime u = 0;
            const std::chrono::seconds d{hours * 3600};
            if (!answers(
                    "add_working_time", [&] { u = core::add_working_time(*h, t, d); }, OUTSIDE, OUTSIDE))
                continue;
            FUZZ_CHECK(u % core::MICROSECONDS == 0, "an answer of a fraction of a second");
            std::int64_t back = 0;
            const core::ServerTime whole = t - 123456;
            if (answers(
                    "working_time_between", [&] { back = core::working_time_between(*h, whole, u); }, OUTSIDE, OUTSIDE))
                FUZZ_CHECK(back == d.count() * core::MICROSECONDS, "between(t, add(t, %lldh)) is %lld us",
                           static_cast<long long>(hours), static_cast<long long>(back));
        }
        FUZZ_CHECK(!answers(
                       "add_working_time", [&] { core::add_working_time(*h, core::TIME_PLUS_INFINITY, {}); }, OUTSIDE,
                       OUTSIDE),
                   "infinity counted from");
    }
    FUZZ_CHECK(!answers(
                   "duration",
                   [&] {
                       core::working_duration({0, 1, 0});
                   },
                   INVALID, INVALID),
               "a duration of a day taken");

    // The digest stops at an interrupt; over a few years it is one.
    if (cal.last_year() - cal.first_year() > 3) {
        interrupt_after = 3;
        bool stopped = false;
        try {
            core::calendar_version(ref, interrupt_soon);
        } catch (const core::Interrupted&) {
            stopped = true;
        }
        FUZZ_CHECK(stopped, "the version's digest went on after an interrupt");
    } else {
        const std::string version = core::calendar_version(ref, never);
        FUZZ_CHECK(version == core::calendar_version(ref, never), "two versions of one calendar");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    core::CalendarRef ref{};
    try {
        ref = core::calendar(text);
    } catch (const Fault& f) {
        const std::string_view message = f.what();
        FUZZ_CHECK(f.state() == INVALID, "a refused calendar of state %d: %s", static_cast<int>(f.state()), f.what());
        if (text.find('=') == std::string_view::npos)
            FUZZ_CHECK(message.starts_with("unknown calendar '") || message.starts_with("joint calendar '"),
                       "a name refused with: %s", f.what());
        else
            FUZZ_CHECK(message.starts_with("calendar:"), "a text refused with: %s", f.what());
        return 0;
    }
    FUZZ_CHECK(ref.calendar != nullptr, "no calendar");
    FUZZ_CHECK(text.find('=') == std::string_view::npos ||
                   ref.calendar->holidays_a_year_at_most() <= core::TEXT_HOLIDAYS_A_YEAR_MAX,
               "a calendar text of %lld holidays a year",
               static_cast<long long>(ref.calendar->holidays_a_year_at_most()));
    check_calendar(*ref.calendar, ref);
    return 0;
}

// folders.cpp - making a daycount::Calendar: finding the calendar a name
// names (calendar_source.h), from the folders of the code that asks, and
// applying a definition's weekend and extra days.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "dates.h"
#include "daycount/calendar.h"
#include "message_text.h"
#include "state.h"

#ifndef DAYCOUNT_CALENDARS_FROM_LIBRARY
#error "the build names the installed calendar folder relative to the library's folder"
#endif

namespace daycount {
inline namespace v2 {

// The calendar layer's finder and the engine's calendar value.
using calendars::calendar_from_text;
using calendars::calendar_path;
using calendars::CalendarFolders;
using calendars::control_character;
using calendars::date_text;
using calendars::find_calendar_in;
using calendars::installed_calendar_folder;
using calendars::shipped_calendar_names;
using calendars::shipped_or_builtin_calendar;
using calendars::user_calendar_folder;
using calendars::utf8_sequence;
using engine::calendar_add_extra_day;
using engine::calendar_by_name;
using engine::calendar_first_day;
using engine::calendar_last_day;
using engine::calendar_set_weekend;
using engine::CalendarId;
using engine::CalendarRules;
using engine::Days;

namespace {

// The real path of `path`, or "" when it has none (no such file, or a
// name without a folder that could lie anywhere on the PATH).
std::string real_path(const char* path) {
    if (path == nullptr || std::string_view(path).find('/') == std::string_view::npos) return "";
    char* real = realpath(path, nullptr);
    if (real == nullptr) return "";
    std::string out(real);
    std::free(real);
    return out;
}

std::string running_program() {
    char program[4096];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    return length > 0 ? std::string(program, static_cast<std::size_t>(length)) : std::string();
}

// A copy of `source` made into a path as --cal reads one ("./office" for
// a bare file name), so that named() reads it as the file it is.
std::string as_path(const std::string& source) { return calendar_path(source) ? source : "./" + source; }

}  // namespace

namespace detail {

CalendarFolders calendar_folders_from(std::string_view installed_from_object) {
    CalendarFolders folders;
    folders.user = user_calendar_folder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    const std::string program = running_program();
    Dl_info info{};
    std::string object;
    if (dladdr(reinterpret_cast<void*>(&calendar_folders_from), &info) != 0) object = real_path(info.dli_fname);
    if (!object.empty() && object != real_path(program.c_str())) {
        // The object's folder, then `installed_from_object` from it, each "../" taken as a step up.
        std::string folder = object.substr(0, object.rfind('/'));
        std::string_view rest = installed_from_object;
        while (rest.starts_with("../") && folder.rfind('/') != std::string::npos) {
            folder.resize(folder.rfind('/'));
            rest.remove_prefix(3);
        }
        folders.installed = folder + "/" + std::string(rest);
    } else {
        folders.installed = installed_calendar_folder(program);
    }
    return folders;
}

CalendarFolders library_folders() { return calendar_folders_from(DAYCOUNT_CALENDARS_FROM_LIBRARY); }

namespace {

// `cal` with `weekend` (when set) for its weekend and one-day holidays on
// the extra days.
CalendarRules applied(CalendarRules cal, const std::optional<Weekend>& weekend, std::span<const ExtraDay> extra_days) {
    if (weekend) {
        if ((weekend->days & 0x7f) == 0x7f) throw Error("weekend: every day of the week would be a day off");
        calendar_set_weekend(cal, weekend->days & 0x7f);  // a joint calendar's parts' too
    }
    for (const ExtraDay& extra : extra_days) {
        const std::int64_t day = extra.date.time_since_epoch().count();
        if (day < calendar_first_day(cal) || day > calendar_last_day(cal))
            throw Error(outside_message(cal, "extra day off", day));
        if (extra.name.size() > EXTRA_DAY_NAME_MAX)
            throw Error("the name of extra day off " + date_text(day) + " is longer than " +
                        std::to_string(EXTRA_DAY_NAME_MAX) + " bytes");
        // A name as a calendar file's: UTF-8 text without control characters,
        // which would garble a listing (and Calendar::toml writes it).
        for (std::size_t pos = 0; pos < extra.name.size();) {
            char32_t code = 0;
            const std::size_t length = utf8_sequence(extra.name, pos, code);
            if (length == 0 || control_character(code))
                throw Error("the name of extra day off " + date_text(day) +
                            (length == 0 ? " is no UTF-8 text" : " holds a control character"));
            pos += length;
        }
        calendar_add_extra_day(cal, static_cast<Days>(day), extra.name.empty() ? EXTRA_DAY_NAME : extra.name);
    }
    return cal;
}

}  // namespace

daycount::Calendar define_in(const CalendarFolders& folders, const daycount::CalendarDefinition& definition) {
    CalendarRules cal;
    std::string error;
    if (!find_calendar_in(folders, definition.source, cal, error)) throw Error(error);
    return calendar_from_state(std::make_shared<const CalendarState>(
        applied(std::move(cal), definition.weekend, definition.extra_days), definition));
}

}  // namespace detail

namespace {

// The folders to look in for `source`: none for a built-in calendar, which
// needs no search (and a one-shot program no look at its files); a path
// needs them for the calendars its file extends by name.
CalendarFolders folders_for(const std::string& source) {
    CalendarId id;
    if (calendar_by_name(source, id)) return {};
    return detail::library_folders();
}

}  // namespace

Calendar Calendar::named(std::string_view name) { return define(CalendarDefinition{std::string(name), {}, {}}); }

Calendar Calendar::from_file(const std::string& path) { return define(CalendarDefinition{as_path(path), {}, {}}); }

Calendar Calendar::from_toml(std::string_view text, std::string_view file) {
    CalendarRules cal;
    std::string error;
    if (!calendar_from_text(text, std::string(file), cal, error)) throw Error(error);
    return detail::calendar_from_state(
        std::make_shared<const detail::CalendarState>(std::move(cal), CalendarDefinition{}));
}

Calendar Calendar::shipped(std::string_view name) {
    CalendarRules cal;
    std::string error;
    if (!shipped_or_builtin_calendar(name, cal, error)) throw Error(error);
    return detail::calendar_from_state(
        std::make_shared<const detail::CalendarState>(std::move(cal), CalendarDefinition{std::string(name), {}, {}}));
}

std::vector<std::string> Calendar::shipped_names() { return shipped_calendar_names(); }

Calendar Calendar::define(const CalendarDefinition& definition) {
    return detail::define_in(folders_for(definition.source), definition);
}

Calendar Calendar::with_weekend(Weekend weekend) const {
    CalendarDefinition next = state_->definition;
    next.weekend = weekend;
    return detail::calendar_from_state(
        std::make_shared<const detail::CalendarState>(detail::applied(state_->calendar, weekend, {}), std::move(next)));
}

Calendar Calendar::with_extra_days(std::span<const ExtraDay> days) const {
    CalendarDefinition next = state_->definition;
    next.extra_days.insert(next.extra_days.end(), days.begin(), days.end());
    return detail::calendar_from_state(std::make_shared<const detail::CalendarState>(
        detail::applied(state_->calendar, std::nullopt, days), std::move(next)));
}

}  // namespace v2
}  // namespace daycount

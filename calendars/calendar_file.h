// calendar_file.h - calendars read from TOML files (daycalc-calendar(5)),
// and calendars written as such files.
//
// A calendar file names the calendar, its weekend days, the years it covers
// and its holidays as rule rows ([[holiday]] tables); the loader checks every
// key and value and turns the file into a CalendarRules whose rules' names live
// in the calendar's own `names` storage.  The writer gives the file back: a
// calendar written loads back to the same name, description, weekend, years
// and rules, its extra days off among them (but for the rules' `federal`
// mark, which files do not carry), and counts the same days.
//
// Owns no program-wide state.  Loader results: true with the calendar in
// `out`, or false with one message "FILE:LINE: what is wrong" in `error`
// (without the program's name) and `out` unchanged.  Nothing a file holds
// makes the loader crash or throw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "builtin_calendars.h"

namespace daycount::calendars {

using namespace engine;

// The longest name of a calendar or a holiday and the longest description,
// in bytes: a name fits on one line of a listing beside its dates.
constexpr std::size_t CALENDAR_NAME_MAX = 60;
constexpr std::size_t CALENDAR_DESCRIPTION_MAX = 200;

// The largest calendar file read, in bytes: far more than any real calendar
// needs.
constexpr std::size_t CALENDAR_FILE_MAX = 1 << 20;

// How a file finds the calendar it extends (`extends = "NAME"`): NAME as
// --cal takes it, `file` being the extending file (a relative path is read
// from its folder); true with the calendar in `out`, or false with a message
// in `error`.  calendar_source.h gives one that searches the calendar
// folders; without one, a file may extend only a built-in calendar.
using BaseFinder =
    std::function<bool(const std::string& name, const std::string& file, CalendarRules& out, std::string& error)>;

// The calendar in `text`, read from `file` (named in messages and kept as
// the calendar's origin).
bool parse_calendar_file(std::string_view text, const std::string& file, CalendarRules& out, std::string& error,
                         const BaseFinder* find_base = nullptr);

// A calendar file's text whose calendar is known without reading it: what
// parse_calendar_file gives for `text`, but for the origin.
struct KnownCalendarFile {
    std::string_view name;  // the file's name without ".toml", the name --cal finds it by
    std::string_view text;
    CalendarRules (*calendar)();
};

// The calendar in the file at `path` (a regular file, or a link to one); a
// file that cannot be read gives "cannot read PATH: reason".  A directory,
// a FIFO, a device or a socket is refused without being opened, so that
// nothing waits or reads on without end.  A file whose text is one of
// `known` gets that one's calendar (with `path` as its origin) unread.
bool load_calendar_file(const std::string& path, CalendarRules& out, std::string& error,
                        const BaseFinder* find_base = nullptr, std::span<const KnownCalendarFile> known = {});

// The most parts of one dotted key (a.b.c has three; a calendar file's keys
// have one).  The TOML reader makes a table for each part, one inside the
// other, and walks and frees them by recursion: a header [a.a.a...] filling
// a whole file would nest 500,000 tables deep and use up the stack.
constexpr int CALENDAR_KEY_PARTS_MAX = 8;

// The line of the first key in `text` with more than CALENDAR_KEY_PARTS_MAX
// parts, or 0 for none.  (It counts the dots between the punctuation that
// ends keys, outside strings and comments, so a value's dot counts too: a
// number such as 1.5 has one.)
std::uint32_t calendar_file_depth_fault(std::string_view text);

// The weekday called `name`: its English name or its first three letters, in
// any letter case; -1 for none.  0 = Sunday.
int weekday_by_name(std::string_view name);

// Appends `cal` as the text of a calendar file: `comment` first as comment
// lines (none when empty), then every key the loader knows that the
// calendar needs, its rules in order (an extra day off, calendar_add_extra_day,
// as a `date` with `extra = true`) and the removals that take a holiday out.
// A calendar that extends another is written whole, its base's rules with
// its own, but for what gives no day under its own weekend and years and
// the loader would refuse: a base's `date` outside its years, a base's
// removal that takes nothing out.  Names and the description are UTF-8
// text, as the loader and the built-in calendars give them.
void write_calendar_file(const CalendarRules& cal, std::string_view comment, std::string& out);

}  // namespace daycount::calendars

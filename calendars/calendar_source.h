// calendar_source.h - finding the calendar that daycalc's --cal names.
//
// The built-in calendars (fed, ca, none) come first; then calendar files:
// NAME.toml in the user's calendar folder ($XDG_CONFIG_HOME/daycount/calendars/,
// by default ~/.config/daycount/calendars/), then in the installed
// share/daycount/calendars/; then the shipped calendar files compiled in
// (us, nyse, uk, target), so that these are found with no file at all; a
// NAME with a '/' or ending in ".toml" is a path to read.  Names match in any letter case, built-ins and files alike.
// A calendar file that extends another (`extends`) finds it the same way, a
// relative path from its own folder; at most 8 calendars deep, no loops.
// Calendars joined by '+' (nyse+uk, us+./office.toml) name their joint
// calendar (joint_calendars.h): each found as a name alone would be, then
// joined; a path that holds a '+' is the file, when there is one.
//
// Owns no program-wide state.  Failures answer false with a message for the
// user (without the "daycalc: " prefix) that says what is wrong and, for an
// unknown name, lists the known ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "builtin_calendars.h"

namespace daycount::calendars {

using namespace engine;

// The calendar `name` names, into `out`.
bool find_calendar(const std::string& name, CalendarRules& out, std::string& error);

// The calendar of a shipped calendar file (us, nyse, uk, target), compiled
// in, by its name in any letter case: what a name finds when no file of
// the folders has it.
bool shipped_calendar(std::string_view name, CalendarRules& out);

// A built-in or a shipped calendar by name (or the joint calendar of such
// names joined by '+'), no file read; false with the message "unknown
// calendar 'NAME' (shipped: fed, ca, ...)" for another.
bool shipped_or_builtin_calendar(std::string_view name, CalendarRules& out, std::string& error);
// The names of the built-in and shipped calendars, built-in first.
std::vector<std::string> shipped_calendar_names();

// The calendar in `text`, a calendar file's content named `file` in
// messages, read without a look at any folder: its `extends` may name a
// built-in or a shipped calendar only.
bool calendar_from_text(std::string_view text, const std::string& file, CalendarRules& out, std::string& error);

struct CalendarListing {
    std::string name;
    std::string description;
    int first_year;
    int last_year;
    std::string origin;   // "built in", or the file it is read from
    std::string error;    // why the file does not load ("" when it does; then the rest is empty)
    std::string shadows;  // the shipped calendar (us, nyse, uk, target) whose name this file takes
                          // and whose days it changes, "" for none
};

// Every calendar find_calendar can find by name, built-in ones first, then
// by folder in search order, each folder's files by name, then the shipped
// calendars no file stands for; a name found twice (in any letter case) is
// listed where it is found first, the one find_calendar finds.  Files that
// do not load are listed with their error.
std::vector<CalendarListing> list_calendars();

}  // namespace daycount::calendars

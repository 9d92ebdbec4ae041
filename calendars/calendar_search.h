// calendar_search.h - the folders calendar files are found in, and the
// search of calendar_source.h over folders given by the caller (so that tests
// can point it anywhere).
//
// Owns no program-wide state: the folders are worked out from the
// environment and the running program each time they are asked for.
// Folder names end without a '/'; an empty one is left out of the search.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calendar_source.h"

namespace daycount::calendars {

using namespace engine;

struct CalendarFolders {
    std::string user;       // $XDG_CONFIG_HOME/daycount/calendars, or ~/.config/daycount/calendars
    std::string installed;  // share/daycount/calendars beside the program's bin/ folder
};

// The user's calendar folder from the values of XDG_CONFIG_HOME and HOME
// (either may be null): an XDG_CONFIG_HOME that is empty or not an absolute
// path counts as unset; "" when neither gives a folder.
std::string user_calendar_folder(const char* xdg_config_home, const char* home);

// The installed calendar folder of the program at `program` (an absolute
// path): ../share/daycount/calendars from its folder; "" for an empty path.
std::string installed_calendar_folder(std::string_view program);

// Both folders for the running program (the environment, /proc/self/exe).
CalendarFolders calendar_folders();

// Whether `name` is a calendar name as --cal takes it: [A-Za-z0-9_-]+.
bool plain_calendar_name(std::string_view name);

// Whether --cal's argument is a path to a file: it holds a '/' or ends in ".toml".
bool calendar_path(std::string_view name);

// find_calendar and list_calendars over the given folders.
bool find_calendar_in(const CalendarFolders& folders, const std::string& name, CalendarRules& out, std::string& error);
std::vector<CalendarListing> list_calendars_in(const CalendarFolders& folders);

}  // namespace daycount::calendars

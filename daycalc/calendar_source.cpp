// calendar_source.cpp - the calendar --cal names: a built-in one, a file
// found by name in the user's and the installed calendar folders, or a file
// given by its path.
#include "calendar_source.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "calendar_file.h"
#include "calendar_search.h"
#include "message_text.h"

namespace {

constexpr std::string_view FILE_SUFFIX = ".toml";

// The folders of the search in order, the empty ones left out.
std::vector<std::string> search_order(const CalendarFolders& folders) {
    std::vector<std::string> order;
    for (const std::string* folder : {&folders.user, &folders.installed})
        if (!folder->empty()) order.push_back(*folder);
    return order;
}

// The calendar names a folder holds (NAME.toml for a plain NAME, regular
// files or links to them), sorted; none for a folder that cannot be read.
// (POSIX rather than std::filesystem, which would bring the C++ streams and
// their start-up into the program.)
std::vector<std::string> names_in_folder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view file = entry->d_name;
        if (file.size() <= FILE_SUFFIX.size() || !file.ends_with(FILE_SUFFIX)) continue;
        const std::string_view name = file.substr(0, file.size() - FILE_SUFFIX.size());
        struct stat info;
        if (plain_calendar_name(name) && stat((folder + "/" + std::string(file)).c_str(), &info) == 0 &&
            S_ISREG(info.st_mode))
            names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

std::string user_calendar_folder(const char* xdg_config_home, const char* home) {
    if (xdg_config_home && xdg_config_home[0] == '/') return std::string(xdg_config_home) + "/daycount/calendars";
    if (home && home[0] != '\0') return std::string(home) + "/.config/daycount/calendars";
    return "";
}

std::string installed_calendar_folder(std::string_view program) {
    const std::size_t slash = program.rfind('/');
    if (slash == std::string_view::npos) return "";
    // The program's folder (bin/ when installed), then the one holding it.
    const std::string_view bin = program.substr(0, slash);
    const std::size_t up = bin.rfind('/');
    const std::string_view prefix = up == std::string_view::npos ? std::string_view() : bin.substr(0, up);
    return std::string(prefix) + "/share/daycount/calendars";
}

CalendarFolders calendar_folders() {
    CalendarFolders folders;
    folders.user = user_calendar_folder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    char program[4096];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length > 0) folders.installed = installed_calendar_folder(std::string_view(program, length));
    return folders;
}

bool plain_calendar_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

bool calendar_path(std::string_view name) {
    return name.find('/') != std::string_view::npos || name.ends_with(FILE_SUFFIX);
}

bool find_calendar_in(const CalendarFolders& folders, const std::string& name, Calendar& out,
                      std::string& error) {
    CalendarId id;
    if (calendar_by_name(name, id)) {
        out = builtin_calendar(id);
        return true;
    }
    if (calendar_path(name)) return load_calendar_file(name, out, error);
    if (!plain_calendar_name(name)) {
        error = quoted_input(name) + " is no calendar name (letters, digits, '-' and '_') nor a path to a .toml file";
        return false;
    }
    const std::vector<std::string> order = search_order(folders);
    for (const std::string& folder : order) {
        const std::string path = folder + "/" + name + std::string(FILE_SUFFIX);
        if (file_exists(path)) return load_calendar_file(path, out, error);
    }
    std::string known;
    for (const CalendarListing& listing : list_calendars_in(folders)) {
        if (!known.empty()) known += ", ";
        known += listing.name;
    }
    error = "unknown calendar " + quoted_input(name) + " (known: " + known + ")";
    if (!order.empty()) {
        error += "; calendar files are looked for in ";
        for (std::size_t i = 0; i < order.size(); ++i) error += (i > 0 ? " and " : "") + order[i] + "/";
    }
    return false;
}

std::vector<CalendarListing> list_calendars_in(const CalendarFolders& folders) {
    std::vector<CalendarListing> all;
    for (int i = 0; i < CALENDAR_COUNT; ++i) {
        const BuiltinCalendar& info = CALENDARS[i];
        all.push_back({info.name, info.description, RULE_FIRST_YEAR, RULE_LAST_YEAR, "built in"});
    }
    std::set<std::string> seen;
    for (const std::string& folder : search_order(folders)) {
        for (const std::string& name : names_in_folder(folder)) {
            CalendarId id;
            if (calendar_by_name(name, id) || !seen.insert(name).second) continue;  // found before
            const std::string path = folder + "/" + name + std::string(FILE_SUFFIX);
            Calendar cal;
            std::string error;
            if (load_calendar_file(path, cal, error)) {
                // The file's own name for the calendar leads its description
                // when it is more than the name --cal takes.
                const bool same = cal.name.size() == name.size() &&
                                  std::equal(name.begin(), name.end(), cal.name.begin(), [](char a, char b) {
                                      return std::tolower(static_cast<unsigned char>(a)) ==
                                             std::tolower(static_cast<unsigned char>(b));
                                  });
                all.push_back({name, same ? cal.description : cal.name + ": " + cal.description, cal.first_year,
                               cal.last_year, path});
            } else {
                all.push_back({name, error, 0, 0, path});
            }
        }
    }
    return all;
}

bool find_calendar(const std::string& name, Calendar& out, std::string& error) {
    return find_calendar_in(calendar_folders(), name, out, error);
}

std::vector<CalendarListing> list_calendars() { return list_calendars_in(calendar_folders()); }

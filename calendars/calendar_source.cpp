// calendar_source.cpp - the calendar --cal names: a built-in one, a file
// found by name in the user's and the installed calendar folders, or a file
// given by its path.
#include "calendar_source.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "ascii.h"
#include "calendar_file.h"
#include "calendar_search.h"
#include "joint_calendars.h"
#include "message_text.h"
#include "shipped_tables.h"

namespace daycount::calendars {

namespace {

constexpr std::string_view FILE_SUFFIX = ".toml";

// The folders of the search in order, the empty ones left out.
std::vector<std::string> search_order(const CalendarFolders& folders) {
    std::vector<std::string> order;
    for (const std::string* folder : {&folders.user, &folders.installed})
        if (!folder->empty()) order.push_back(*folder);
    return order;
}

// The calendar names a folder holds (NAME.toml for a plain NAME; only
// regular files or links to them when `regular_only`; only those that are
// `matching` in any letter case when given), sorted; none for a folder
// that cannot be read.  (POSIX rather than std::filesystem, which would
// bring the C++ streams and their start-up into the program.)
std::vector<std::string> names_in_folder(const std::string& folder, bool regular_only = true,
                                         const std::string* matching = nullptr) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view file = entry->d_name;
        if (file.size() <= FILE_SUFFIX.size() || !file.ends_with(FILE_SUFFIX)) continue;
        const std::string_view name = file.substr(0, file.size() - FILE_SUFFIX.size());
        if (matching != nullptr && !equal_ignoring_case(name, *matching)) continue;
        struct stat info;
        if (plain_calendar_name(name) &&
            (!regular_only || (stat((folder + "/" + std::string(file)).c_str(), &info) == 0 && S_ISREG(info.st_mode))))
            names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The file of calendar `name` in `folder`: "" when there is none, the path
// when one file's name is `name` in any letter case (whatever kind of file:
// the loader says why one that is no regular file is not read); false with
// a message when two are.
bool file_in_folder(const std::string& folder, const std::string& name, std::string& path, std::string& error) {
    path.clear();
    for (const std::string& found : names_in_folder(folder, false, &name)) {
        const std::string file = folder + "/" + found + std::string(FILE_SUFFIX);
        if (!path.empty()) {
            error = "two calendar files whose names differ only in letter case: " + shown_file_name(path) + " and " +
                    shown_file_name(file);
            return false;
        }
        path = file;
    }
    return true;
}

// The folder of a file's path, "." for a bare file name.
std::string folder_of(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

// The real path of a file (links and dots resolved), or the path itself
// when it has none.
std::string real_path(const std::string& path) {
    char real[PATH_MAX];
    return realpath(path.c_str(), real) != nullptr ? std::string(real) : path;
}

// A name the search finds, and where: the file of a folder, or "" for a
// built-in or a shipped calendar that no file of the folders stands for.
struct FoundName {
    std::string name;
    std::string path;
};

// Every name find_calendar can find, in the order of the listing: the
// built-in calendars, then each folder's files by name (a name found twice,
// in any letter case, where it is found first; a built-in name never),
// then the shipped calendars that no file stands for.  Reads no file.
std::vector<FoundName> found_names(const CalendarFolders& folders) {
    std::vector<FoundName> all;
    for (int i = 0; i < CALENDAR_COUNT; ++i) all.push_back({CALENDARS[i].name, ""});
    const auto listed = [&](std::string_view name) {
        return std::any_of(all.begin(), all.end(),
                           [&](const FoundName& f) { return equal_ignoring_case(f.name, name); });
    };
    for (const std::string& folder : search_order(folders))
        for (const std::string& name : names_in_folder(folder))
            if (!listed(name)) all.push_back({name, folder + "/" + name + std::string(FILE_SUFFIX)});
    for (const KnownCalendarFile& file : SHIPPED_CALENDAR_FILES)
        if (!listed(file.name)) all.push_back({std::string(file.name), ""});
    return all;
}

// ---------------------------------------------------------------- joint calendars: a+b

// Whether `name` names a joint calendar: its calendars joined by '+'
// (nyse+uk), unless it is the path of a file (which may hold a '+').
bool joint_name(std::string_view name) {
    if (name.find('+') == std::string_view::npos) return false;
    struct stat info;
    return !(calendar_path(name) && stat(std::string(name).c_str(), &info) == 0);
}

// The joint calendar `name` names, each of its calendars found by
// `find_one(part, calendar, error)`; false with the message
// "joint calendar 'NAME': ...".
template <class FindOne>
bool find_joint(std::string_view name, FindOne find_one, CalendarRules& out, std::string& error) {
    const std::string whole = "joint calendar " + quoted_input(name) + ": ";
    std::vector<CalendarRules> found;
    for (std::size_t from = 0;;) {
        const std::size_t plus = std::min(name.find('+', from), name.size());
        const std::string part(name.substr(from, plus - from));
        if (part.empty()) {
            error = whole + "a calendar's name is missing (calendars joined by '+': nyse+uk)";
            return false;
        }
        found.emplace_back();
        if (!find_one(part, found.back(), error)) {
            error = whole + error;
            return false;
        }
        if (plus == name.size()) break;
        from = plus + 1;
    }
    std::vector<const CalendarRules*> parts;
    for (const CalendarRules& c : found) parts.push_back(&c);
    if (join_calendars(parts, out, error)) return true;
    error = whole + error;
    return false;
}

// The calendars found while one is read: the files that extend one
// another, for loops and depth.
struct Search {
    const CalendarFolders& folders;
    std::vector<std::string> chain;  // the files being read, outermost first, as found

    bool find(const std::string& name, const std::string* from_file, CalendarRules& out, std::string& error);
    bool load(const std::string& path, CalendarRules& out, std::string& error);
};

// The most calendars that extend one another, the outermost included.
constexpr std::size_t CHAIN_MOST = 8;

bool Search::load(const std::string& path, CalendarRules& out, std::string& error) {
    // A loop and the depth are looked for by the files' real paths, which
    // only a file that another extends needs: a calendar read alone (the
    // default us on every run) asks for none.
    if (!chain.empty()) {
        std::vector<std::string> reals;
        for (const std::string& file : chain) reals.push_back(real_path(file));
        const std::string key = real_path(path);
        const auto loop = std::find(reals.begin(), reals.end(), key);
        if (loop != reals.end()) {
            error = "calendars that extend one another in a loop: ";
            for (auto it = loop; it != reals.end(); ++it) error += shown_file_name(*it) + " extends ";
            error += shown_file_name(key);
            return false;
        }
        if (chain.size() == CHAIN_MOST) {
            error = "more than " + std::to_string(CHAIN_MOST) + " calendars extend one another: ";
            for (const std::string& file : reals) error += shown_file_name(file) + " extends ";
            error += shown_file_name(key);
            return false;
        }
    }
    chain.push_back(path);
    const BaseFinder base = [this](const std::string& name, const std::string& file, CalendarRules& cal,
                                   std::string& why) { return find(name, &file, cal, why); };
    const bool ok = load_calendar_file(path, out, error, &base, SHIPPED_CALENDAR_FILES);
    chain.pop_back();
    return ok;
}

// The calendar `name` names; a relative path is read from the folder of
// `from_file` when given (a file's `extends`).
bool Search::find(const std::string& name, const std::string* from_file, CalendarRules& out, std::string& error) {
    if (joint_name(name))
        return find_joint(
            name,
            [&](const std::string& part, CalendarRules& cal, std::string& why) {
                return find(part, from_file, cal, why);
            },
            out, error);
    CalendarId id;
    if (calendar_by_name(name, id)) {
        out = builtin_calendar(id);
        return true;
    }
    if (calendar_path(name)) {
        const bool relative = !name.empty() && name.front() != '/';
        return load(from_file != nullptr && relative ? folder_of(*from_file) + "/" + name : name, out, error);
    }
    if (!plain_calendar_name(name)) {
        error = quoted_input(name) + " is no calendar name (letters, digits, '-' and '_') nor a path to a .toml file";
        return false;
    }
    const std::vector<std::string> order = search_order(folders);
    for (const std::string& folder : order) {
        std::string path;
        if (!file_in_folder(folder, name, path, error)) return false;
        if (!path.empty()) return load(path, out, error);
    }
    if (shipped_calendar(name, out)) return true;
    // The names known, from the folders' file names alone: loading the
    // files would search for their own bases, and a base that cannot be
    // found would list the folders again, without end.
    std::string known;
    for (const FoundName& found : found_names(folders)) known += (known.empty() ? "" : ", ") + found.name;
    error = "unknown calendar " + quoted_input(name) + " (known: " + known + ")";
    if (!order.empty()) {
        error += "; calendar files are looked for in ";
        for (std::size_t i = 0; i < order.size(); ++i)
            error += (i > 0 ? " and " : "") + shown_file_name(order[i] + "/");
    }
    return false;
}

}  // namespace

bool shipped_calendar(std::string_view name, CalendarRules& out) {
    for (const KnownCalendarFile& file : SHIPPED_CALENDAR_FILES) {
        if (!equal_ignoring_case(file.name, name)) continue;
        out = file.calendar();
        out.origin = "built in";
        return true;
    }
    return false;
}

std::vector<std::string> shipped_calendar_names() {
    std::vector<std::string> names;
    for (int i = 0; i < CALENDAR_COUNT; ++i) names.emplace_back(CALENDARS[i].name);
    for (const KnownCalendarFile& shipped : SHIPPED_CALENDAR_FILES) names.emplace_back(shipped.name);
    return names;
}

namespace {

std::string shipped_list() {
    std::string known;
    for (const std::string& name : shipped_calendar_names()) known += (known.empty() ? "" : ", ") + name;
    return known;
}

}  // namespace

bool shipped_or_builtin_calendar(std::string_view name, CalendarRules& out, std::string& error) {
    if (name.find('+') != std::string_view::npos)
        return find_joint(
            name,
            [](const std::string& part, CalendarRules& cal, std::string& why) {
                return shipped_or_builtin_calendar(part, cal, why);
            },
            out, error);
    CalendarId id;
    if (calendar_by_name(name, id)) {
        out = builtin_calendar(id);
        return true;
    }
    if (shipped_calendar(name, out)) return true;
    error = "unknown calendar " + quoted_input(name) + " (shipped: " + shipped_list() + ")";
    return false;
}

bool calendar_from_text(std::string_view text, const std::string& file, CalendarRules& out, std::string& error) {
    const BaseFinder shipped_only = [](const std::string& name, const std::string&, CalendarRules& cal,
                                       std::string& why) {
        if (shipped_or_builtin_calendar(name, cal, why)) return true;
        if (name.find('+') != std::string::npos) return false;  // the message names the part
        why = "unknown calendar " + quoted_input(name) +
              " (a calendar given as text extends a shipped one: " + shipped_list() + ")";
        return false;
    };
    return parse_calendar_file(text, file, out, error, &shipped_only);
}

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

bool find_calendar_in(const CalendarFolders& folders, const std::string& name, CalendarRules& out, std::string& error) {
    Search search{folders, {}};
    return search.find(name, nullptr, out, error);
}

std::vector<CalendarListing> list_calendars_in(const CalendarFolders& folders) {
    std::vector<CalendarListing> all;
    for (const FoundName& found : found_names(folders)) {
        CalendarId id;
        if (calendar_by_name(found.name, id)) {
            const BuiltinCalendar& info = CALENDARS[static_cast<int>(id)];
            all.push_back({info.name, info.description, RULE_FIRST_YEAR, RULE_LAST_YEAR, "built in", "", ""});
            continue;
        }
        const KnownCalendarFile* shipped = nullptr;
        for (const KnownCalendarFile& file : SHIPPED_CALENDAR_FILES)
            if (equal_ignoring_case(file.name, found.name)) shipped = &file;
        if (found.path.empty()) {  // a shipped calendar, compiled in
            const CalendarRules cal = shipped->calendar();
            all.push_back({found.name, cal.description, cal.first_year, cal.last_year, "built in", "", ""});
            continue;
        }
        // Each file is loaded by a search of its own, its bases found as
        // --cal finds them (the bounds of Search::load hold for each).
        CalendarRules cal;
        std::string error, path;
        Search search{folders, {}};
        if (file_in_folder(folder_of(found.path), found.name, path, error) && search.load(found.path, cal, error)) {
            // The file's own name for the calendar leads its description
            // when it is more than the name --cal takes.
            const bool same = equal_ignoring_case(cal.name, found.name);
            // A file that takes a shipped calendar's name shadows it, unless
            // it is that calendar (the installed copy of its file).
            const bool shadows = shipped != nullptr && !same_calendar(cal, shipped->calendar());
            all.push_back({found.name, same ? cal.description : cal.name + ": " + cal.description, cal.first_year,
                           cal.last_year, found.path, "", shadows ? std::string(shipped->name) : ""});
        } else {
            all.push_back({found.name, "", 0, 0, found.path, error, ""});
        }
    }
    return all;
}

bool find_calendar(const std::string& name, CalendarRules& out, std::string& error) {
    return find_calendar_in(calendar_folders(), name, out, error);
}

std::vector<CalendarListing> list_calendars() { return list_calendars_in(calendar_folders()); }

}  // namespace daycount::calendars

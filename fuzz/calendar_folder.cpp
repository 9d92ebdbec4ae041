// calendar_folder.cpp - fuzz target: the search for a calendar through a
// user's calendar folder whose files extend one another.
//
// The input is a name to find, on its first line, then the folder's files,
// each after a line "--- NAME.toml" (NAME of letters, digits, '-' and '_';
// other headers and their text are left out), at most 256 of them; "@/"
// anywhere in a file's text stands for the folder itself, so that a file
// can extend another, or itself, by its path.  The files are written to a
// fresh folder, which is the user's calendar folder of the search (there
// is no installed one); the search for the name and the listing of the
// folder then run on a thread with a stack of 256 KiB, the least daycalc is
// to work with.  However the files extend one another (loops, rings,
// bases that do not exist, in any letter case), the search ends with a
// calendar or one message of one line, and the listing with one entry for
// each name it finds, each a calendar or a message.
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "calendar_search.h"
#include "fuzz_data.h"

using namespace daycount::engine;
using namespace daycount::calendars;

namespace {

constexpr std::size_t FILES_MOST = 256;
constexpr std::size_t LOADER_STACK = 256 * 1024;
constexpr std::string_view HEADER = "--- ";

struct Search {
    CalendarFolders folders;
    std::string name;
    std::size_t files = 0;
};

void check_message(const std::string& error) {
    FUZZ_CHECK(!error.empty(), "a search that fails without a message");
    FUZZ_CHECK(error.find('\n') == std::string::npos, "a message of more than one line: %s", error.c_str());
}

void* search(void* input) {
    const Search& s = *static_cast<const Search*>(input);
    CalendarRules cal;
    std::string error;
    if (!find_calendar_in(s.folders, s.name, cal, error)) check_message(error);
    const std::vector<CalendarListing> all = list_calendars_in(s.folders);
    FUZZ_CHECK(all.size() <= shipped_calendar_names().size() + s.files, "%zu calendars listed of %zu files", all.size(),
               s.files);
    for (const CalendarListing& listing : all)
        if (!listing.error.empty()) check_message(listing.error);
    return nullptr;
}

// `text` with every "@/" made the folder's path.
std::string with_folder(std::string_view text, const std::string& folder) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "@/") == 0) {
            out += folder + "/";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-calendars.XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "no folder for the files");
    const std::string folder = pattern;

    Search s;
    s.folders.user = folder;
    // The lines: the name, then the files, each from its header on.
    std::string file, text;
    const auto flush = [&] {
        if (file.size() > 5 && file.ends_with(".toml") && plain_calendar_name(file.substr(0, file.size() - 5)) &&
            s.files < FILES_MOST) {
            std::ofstream(folder + "/" + file, std::ios::binary) << with_folder(text, folder);
            ++s.files;
        }
        file.clear();
        text.clear();
    };
    bool first = true, in_file = false;
    for (std::size_t at = 0; at <= input.size();) {
        std::size_t end = input.find('\n', at);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(at, end - at);
        if (first) {
            s.name = std::string(line);
            first = false;
        } else if (line.starts_with(HEADER)) {
            if (in_file) flush();
            file = std::string(line.substr(HEADER.size()));
            in_file = true;
        } else if (in_file) {
            text.append(line);
            text += '\n';
        }
        at = end + 1;
    }
    if (in_file) flush();

    pthread_attr_t small_stack;
    pthread_attr_init(&small_stack);
    FUZZ_CHECK(pthread_attr_setstacksize(&small_stack, LOADER_STACK) == 0, "no stack of %zu bytes", LOADER_STACK);
    pthread_t searcher;
    FUZZ_CHECK(pthread_create(&searcher, &small_stack, search, &s) == 0, "no thread for the search");
    pthread_join(searcher, nullptr);
    pthread_attr_destroy(&small_stack);

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

// looping_calendars.h - a user's calendar folder whose files send the
// search for a calendar round and round: a file whose base does not exist
// (a typo), one on top of it, files that extend themselves by name, in
// another letter case and by their own path, and a ring of 200 files each
// extending the next; joint calendars whose parts lead back (a file that
// joins itself with '+', two whose `extends` lists name each other, one
// that lists a calendar of [[part]] tables beside itself); beside two good
// files.  Each program that finds
// calendars must answer every name in it with a message, never crash, on
// a small stack too.  Owns no state.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace looping_calendars {

constexpr int RING = 200;

inline std::string ring_name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "ring%03d", i % RING);
    return name;
}

inline std::string extending(const std::string& name, const std::string& base) {
    return "name = \"" + name + "\"\ndescription = \"on " + base + "\"\nextends = \"" + base + "\"\n";
}

// Writes the files into `folder` (a calendar folder that exists).
inline void write_folder(const std::string& folder) {
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder + "/" + name + ".toml", std::ios::binary) << text;
    };
    write("typo", extending("typo", "su"));
    write("on_typo", extending("on_typo", "typo"));
    write("itself", extending("itself", "itself"));
    write("upper", extending("upper", "UPPER"));
    write("own_path", extending("own_path", folder + "/own_path.toml"));
    for (int i = 0; i < RING; ++i) write(ring_name(i), extending(ring_name(i), ring_name(i + 1)));
    write("good", extending("good", "us") + "[[holiday]]\nname = \"Mine\"\nmonth = 3\nday = 3\n");
    write("self_joint", extending("self_joint", "us+self_joint"));
    const auto listing = [](const std::string& name, const std::string& bases) {
        return "name = \"" + name + "\"\ndescription = \"on " + name + "\"\nextends = [" + bases + "]\n";
    };
    write("side_a", listing("side_a", "\"uk\", \"side_b\""));
    write("side_b", listing("side_b", "\"nyse\", \"SIDE_A\""));
    write("whole",
          "name = \"whole\"\ndescription = \"two parts\"\nweekend = []\n"
          "[[part]]\nname = \"a\"\nweekend = [\"Sat\", \"Sun\"]\n"
          "[[part]]\nname = \"b\"\nweekend = [\"Fri\"]\n"
          "[[holiday]]\nname = \"A Day\"\nmonth = 5\nday = 5\npart = \"a\"\n");
    write("whole_loop", listing("whole_loop", "\"whole\", \"whole_loop\""));
}

// A name as a program is given it, and how its message begins and what
// it holds (after the program's own prefix, such as "daycalc: ").
struct Case {
    std::string argument;
    std::string starts;
    std::string holds;
};

inline std::vector<Case> cases(const std::string& folder) {
    const std::string f = folder + "/";
    const std::string unknown_su = f + "typo.toml:3: extends 'su': unknown calendar 'su' (known: fed, ca, none, ";
    const std::string known_tail = ", nyse, target, uk, us); calendar files are looked for in " + f;
    const auto loop = [&](const std::string& name, const std::string& base) {
        return Case{
            name, f + name + ".toml:3: extends " + base.substr(0, 10),
            "': calendars that extend one another in a loop: " + f + name + ".toml extends " + f + name + ".toml"};
    };
    return {
        {"typo", unknown_su, known_tail},
        {f + "typo.toml", unknown_su, known_tail},
        {"TYPO", unknown_su, known_tail},
        {"on_typo", unknown_su, known_tail},  // the fault of the base's own file
        {"zz", "unknown calendar 'zz' (known: fed, ca, none, good, itself, on_typo, own_path, ring000, ", known_tail},
        loop("itself", "'itself'"),
        loop("upper", "'UPPER'"),
        loop("own_path", "'" + f + "own_path.toml"),  // the base quoted short
        {ring_name(0),
         f + ring_name(7) + ".toml:3: extends '" + ring_name(8) + "': more than 8 calendars extend one another: ",
         f + ring_name(0) + ".toml extends " + f + ring_name(1) + ".toml extends "},
        // Joint calendars: the loop found through a part, a list, a name.
        {"self_joint", f + "self_joint.toml:3: extends 'us+self_joint': joint calendar 'us+self_joint': ",
         "calendars that extend one another in a loop: " + f + "self_joint.toml extends " + f + "self_joint.toml"},
        {"side_a", f + "side_b.toml:3: extends 'SIDE_A': calendars that extend one another in a loop: ",
         f + "side_a.toml extends " + f + "side_b.toml extends " + f + "side_a.toml"},
        {"whole_loop", f + "whole_loop.toml:3: extends 'whole_loop': calendars that extend one another in a loop: ",
         f + "whole_loop.toml extends " + f + "whole_loop.toml"},
        {"whole+good+typo", "joint calendar 'whole+good+typo': " + unknown_su, known_tail},
        {"whole+" + ring_name(5),
         "joint calendar 'whole+" + ring_name(5) + "': " + f + ring_name(12) + ".toml:3: extends '" + ring_name(13) +
             "': more than 8 calendars extend one another: ",
         f + ring_name(5) + ".toml extends "},
        {"RING199",
         f + ring_name(6) + ".toml:3: extends '" + ring_name(7) + "': more than 8 calendars extend one another: ",
         f + ring_name(199) + ".toml extends " + f + ring_name(0) + ".toml extends "},
    };
}

// The files `daycalc calendars` reports on standard error: all but good
// and whole.
constexpr int BROKEN = 9 + RING;

}  // namespace looping_calendars

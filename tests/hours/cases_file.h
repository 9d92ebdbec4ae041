// cases_file.h - the hand-checked table cases.txt as calendar files and
// questions, for the tests that ask it through daycalc and the library
// (the index's own test reads it into the engine's records instead; the
// Python module's, python/tests/test_hours.py, reads it the same way as
// this).
//
// Each calendar line becomes the text of a calendar file that extends the
// built-in day calendar it names, with its weekend, years, zone, [hours]
// and its short days as holidays with `hours`.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace hours_cases {

struct Question {
    int line;
    std::string calendar;
    std::vector<std::string> words;  // the question, then its operands
    std::string answer;
};

struct Table {
    std::map<std::string, std::string> calendars;  // name: the text of its calendar file
    std::vector<std::string> order;                // the calendars' names in the table's order
    std::vector<Question> questions;
};

inline std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// "sat,sun" as TOML: ["sat", "sun"]; "none": [].
inline std::string weekend_array(const std::string& value) {
    if (value == "none") return "[]";
    std::string out = "[";
    std::stringstream in(value);
    std::string name;
    while (std::getline(in, name, ',')) out += (out.size() > 1 ? ", \"" : "\"") + name + "\"";
    return out + "]";
}

// The calendar file of a calendar line's KEY=VALUE words.
inline std::string calendar_file(const std::string& name, const std::vector<std::string>& keys) {
    std::string head = "name = \"" + name + "\"\ndescription = \"cases.txt: " + name + "\"\n", hours, shorts;
    for (const std::string& kv : keys) {
        const std::size_t eq = kv.find('=');
        const std::string key = kv.substr(0, eq), value = kv.substr(eq + 1);
        if (key == "days") {
            head += "extends = \"" + value + "\"\n";
        } else if (key == "weekend") {
            head += "weekend = " + weekend_array(value) + "\n";
        } else if (key == "years") {
            head += "first_year = " + value.substr(0, 4) + "\nlast_year = " + value.substr(5) + "\n";
        } else if (key == "zone") {
            head += "zone = \"" + value + "\"\n";
        } else if (key == "hours") {
            hours += "working = [\"" + value + "\"]\n";
        } else if (key == "short") {
            std::stringstream in(value);
            std::string item;
            int n = 0;
            while (std::getline(in, item, ';'))
                shorts += "\n[[holiday]]\nname = \"short day " + std::to_string(++n) +
                          "\"\ndate = " + item.substr(0, 10) + "\nhours = [\"" + item.substr(11) + "\"]\n";
        } else {  // a weekday's openings
            hours += key + " = [\"" + value + "\"]\n";
        }
    }
    return head + "\n[hours]\n" + hours + shorts;
}

inline Table read_table(const std::string& path) {
    Table t;
    std::ifstream in(path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> w = words_of(line);
        if (w[0] == "calendar") {
            t.calendars[w[1]] = calendar_file(w[1], std::vector<std::string>(w.begin() + 2, w.end()));
            t.order.push_back(w[1]);
            continue;
        }
        Question q{number, w[0], {}, ""};
        std::size_t i = 1;
        for (; i < w.size() && w[i] != "=>"; ++i) q.words.push_back(w[i]);
        for (++i; i < w.size(); ++i) q.answer += (q.answer.empty() ? "" : " ") + w[i];
        t.questions.push_back(std::move(q));
    }
    return t;
}

// The kind of refusal a message tells, as the table writes it.
inline std::string refusal(const std::string& message) {
    if (message.find("does not exist") != std::string::npos) return "error:skipped";
    if (message.find("DURATION '") != std::string::npos) return "error:duration";
    if (message.find("the result of") != std::string::npos || message.find("the next") != std::string::npos)
        return "error:result-outside";
    if (message.find("outside the years") != std::string::npos) return "error:outside";
    return "error:" + message;
}

}  // namespace hours_cases

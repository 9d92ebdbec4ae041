// conventions.cpp - the conventions by name.
#include "conventions.h"

#include "ascii.h"

namespace daycount::markets {

namespace {

using engine::ascii_lower;

// Whether `text` spells `name`: letters in any case, and each '-' of the
// name written '-', '_' or left out.
bool spells(std::string_view text, std::string_view name) {
    std::size_t t = 0;
    for (const char n : name) {
        if (n == '-') {
            if (t < text.size() && (text[t] == '-' || text[t] == '_')) ++t;
            continue;
        }
        if (t == text.size() || ascii_lower(text[t]) != n) return false;
        ++t;
    }
    return t == text.size();
}

}  // namespace

std::string convention_names() {
    std::string names;
    for (const ConventionInfo& c : CONVENTIONS) {
        if (!names.empty()) names += ", ";
        names += c.name;
    }
    return names;
}

bool parse_convention(std::string_view text, Convention& out, std::string& reason) {
    for (const ConventionInfo& c : CONVENTIONS) {
        if (spells(text, c.name)) {
            out = c.convention;
            return true;
        }
    }
    reason = text.empty() ? "empty; the conventions are " + convention_names()
                          : "no such convention; the conventions are " + convention_names();
    return false;
}

}  // namespace daycount::markets

// zone_builtin.h - time zones carried inside the program, for a build
// without the system's zoneinfo (the WebAssembly module: js/zones.txt
// chooses them, js/zone_data.cmake makes the table).  Zones load from the
// table alone there: a name not in it is an unknown zone (zone.cpp).
//
// State: the table, constant.
#pragma once

#include <cstddef>
#include <string_view>

namespace daycount::hours {

struct BuiltInZone {
    std::string_view name;      // "America/New_York"
    const unsigned char* data;  // its TZif file
    std::size_t size;
};

// By name, in order (the generated source).
extern const BuiltInZone BUILT_IN_ZONES[];
extern const std::size_t BUILT_IN_ZONE_COUNT;

// The zone called `name`, or null.
const BuiltInZone* built_in_zone(std::string_view name);

}  // namespace daycount::hours

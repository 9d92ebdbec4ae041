// shipped_tables.h - the calendar files shipped with daycalc, compiled into
// it: each file's text beside its calendar, so that a calendar file found
// with that very text is not read by the TOML reader again (the shipped us,
// the default calendar, is found on every run that names no other).
//
// The tables are made at build time by calendar_table from
// calendars/shipped/*.toml with the loader itself; a file whose text differs
// by one byte (an edited or a newer one) is read as any other file.
//
// Owns no state but the tables, constant.
#pragma once

#include <span>

#include "calendar_file.h"

namespace daycount::calendars {

using namespace engine;

extern const std::span<const KnownCalendarFile> SHIPPED_CALENDAR_FILES;

}  // namespace daycount::calendars

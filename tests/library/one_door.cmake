# one_door.cmake - the clients of the library reach the layers below it
# through the public headers and library/daycount_internal.h alone.
#
#   cmake -DCLIENTS="<folder>|<folder>..." -DLAYERS="<folder>|<folder>..."
#         -DPUBLIC=<include/daycount> -P one_door.cmake
#
# (The folders are separated by '|': a ';' of a test's command line would
# split it into arguments of their own, and all but the first be lost.)
#
# In each client folder (daycalc/, python/, postgres/src/, js/), no
# #include "..." of a source file names a header of the layers below the
# library or of the library's own (a file of a LAYERS folder) but
# "daycount_internal.h": the folder's own headers, the public ones
# ("daycount/...") and those of other projects (PostgreSQL's "fmgr.h") are
# the client's to include.  No source names the state behind a Calendar,
# the count's or the market layer's own types (the door gives none of
# them).  The public headers include no header of the library's own.
# Every fault is listed as FILE:LINE: what, and the script fails when any is.

set(faults "")
string(REPLACE "|" ";" CLIENTS "${CLIENTS}")
string(REPLACE "|" ";" LAYERS "${LAYERS}")
if(NOT CLIENTS OR NOT LAYERS)
  message(FATAL_ERROR "one_door.cmake: give CLIENTS and LAYERS")
endif()
# (A Calendar's state() was its members: calendar, index, ...; another
# class's state(), PostgreSQL's SQLSTATE of a fault, is no door.)
set(forbidden_names "(^|[^A-Za-z_])state_of" "CalendarState" "WorkdayIndex" "workdays::" "markets::"
    "\\.state\\(\\)\\.(calendar|index|built|lock|definition|markets)")

foreach(folder ${CLIENTS})
  file(GLOB sources ${folder}/*.cpp ${folder}/*.h ${folder}/*.c)
  foreach(source ${sources})
    file(STRINGS ${source} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header ${CMAKE_MATCH_1})
        set(below FALSE)
        foreach(layer ${LAYERS})
          if(EXISTS ${layer}/${header})
            set(below TRUE)
          endif()
        endforeach()
        if(below AND NOT header MATCHES "^daycount/" AND NOT header STREQUAL "daycount_internal.h"
           AND NOT EXISTS ${folder}/${header})
          list(APPEND faults "${source}:${number}: includes \"${header}\", a header below the library")
        endif()
      endif()
      foreach(name ${forbidden_names})
        if(line MATCHES "${name}" AND NOT line MATCHES "^[ \t]*//")
          string(REPLACE "(^|[^A-Za-z_])" "" said "${name}")  # the name, not its pattern
          list(APPEND faults "${source}:${number}: names ${said}, which only the library reaches")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(PUBLIC)
  file(GLOB headers ${PUBLIC}/*.h ${PUBLIC}/*.h.in)
  foreach(header ${headers})
    file(STRINGS ${header} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"" AND NOT CMAKE_MATCH_1 MATCHES "^daycount/")
        list(APPEND faults "${header}:${number}: the public header includes \"${CMAKE_MATCH_1}\"")
      endif()
      if(line MATCHES "state\\(\\)" AND NOT line MATCHES "^[ \t]*//")
        list(APPEND faults "${header}:${number}: the public header gives state()")
      endif()
    endforeach()
  endforeach()
endif()

if(faults)
  foreach(fault ${faults})
    message(NOTICE "${fault}")
  endforeach()
  list(LENGTH faults count)
  message(FATAL_ERROR "${count} past the library's door")
endif()
message(STATUS "one door: every client goes through the library")

# one_door.cmake - the clients of the library reach the layers below it
# through the public headers and library/daycount_internal.h alone.
#
#   cmake -DCLIENTS="<folder>;<folder>..." -DPUBLIC=<include/daycount> -P one_door.cmake
#
# In each client folder (daycalc/, python/), every #include "..." of a
# source file names a file of the folder itself, a public header
# ("daycount/..."), or "daycount_internal.h"; and no source names the
# state behind a Calendar or the count's own types (the door gives
# neither).  The public headers include no header of the library's own.
# Every fault is listed as FILE:LINE: what, and the script fails when any is.

set(faults "")
set(forbidden_names "state_of" "CalendarState" "WorkdayIndex" "workdays::" "\\.state\\(\\)")

foreach(folder ${CLIENTS})
  file(GLOB sources ${folder}/*.cpp ${folder}/*.h)
  foreach(source ${sources})
    file(STRINGS ${source} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header ${CMAKE_MATCH_1})
        if(NOT header MATCHES "^daycount/" AND NOT header STREQUAL "daycount_internal.h"
           AND NOT EXISTS ${folder}/${header})
          list(APPEND faults "${source}:${number}: includes \"${header}\", a header below the library")
        endif()
      endif()
      foreach(name ${forbidden_names})
        if(line MATCHES "${name}" AND NOT line MATCHES "^[ \t]*//")
          list(APPEND faults "${source}:${number}: names ${name}, which only the library reaches")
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

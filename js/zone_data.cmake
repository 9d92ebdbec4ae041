# zone_data.cmake - the time zones the WebAssembly module carries, as C++
# source: each zone of js/zones.txt read from the build machine's zoneinfo
# (its TZif file), without the file's first part (the 32-bit data that
# 64-bit readers skip: its header's counts set to 0), as a table of
# names and bytes that hours/zone_builtin.cpp serves to Abseil.
#
#   daycount_zone_data(OUT <file.cpp> LIST <zones.txt> [ZONEINFO <folder>])

function(daycount_zone_data)
  cmake_parse_arguments(arg "" "OUT;LIST;ZONEINFO" "" ${ARGN})
  if(NOT arg_ZONEINFO)
    set(arg_ZONEINFO /usr/share/zoneinfo)
  endif()
  file(STRINGS ${arg_LIST} lines)
  set(names)
  foreach(line ${lines})
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    list(APPEND names ${line})
  endforeach()
  list(SORT names)
  set(data "")
  set(table "")
  set(k 0)
  foreach(name ${names})
    set(path ${arg_ZONEINFO}/${name})
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "the zone ${name} of ${arg_LIST} is not in ${arg_ZONEINFO} (Debian: apt-get install tzdata)")
    endif()
    file(READ ${path} hex HEX)
    string(SUBSTRING "${hex}" 0 8 magic)
    string(SUBSTRING "${hex}" 8 2 version)
    if(NOT magic STREQUAL "545a6966" OR version STREQUAL "00")
      message(FATAL_ERROR "${path}: not a TZif file of version 2 or later")
    endif()
    # The first part's counts (isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt) and its length.
    set(counts)
    foreach(at 40 48 56 64 72 80)
      string(SUBSTRING "${hex}" ${at} 8 count)
      math(EXPR count "0x${count}")
      list(APPEND counts ${count})
    endforeach()
    list(GET counts 0 isut)
    list(GET counts 1 isstd)
    list(GET counts 2 leap)
    list(GET counts 3 times)
    list(GET counts 4 types)
    list(GET counts 5 chars)
    math(EXPR skip "(44 + ${times} * 5 + ${types} * 6 + ${chars} + ${leap} * 8 + ${isstd} + ${isut}) * 2")
    string(SUBSTRING "${hex}" 0 40 head)
    string(SUBSTRING "${hex}" ${skip} -1 rest)
    string(REGEX REPLACE "(..)" "0x\\1," bytes "${head}000000000000000000000000000000000000000000000000${rest}")
    string(LENGTH "${head}${rest}" size)
    math(EXPR size "${size} / 2 + 24")
    string(APPEND data "const unsigned char zone_${k}[] = {${bytes}};\n")
    string(APPEND table "    {\"${name}\", zone_${k}, ${size}},\n")
    math(EXPR k "${k} + 1")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arg_LIST})
  set(text "// Made by js/zone_data.cmake from js/zones.txt and the build machine's zoneinfo.
#include \"zone_builtin.h\"

namespace daycount::hours {
namespace {
${data}}  // namespace

// By name, in order.
const BuiltInZone BUILT_IN_ZONES[] = {
${table}};
const std::size_t BUILT_IN_ZONE_COUNT = ${k};

}  // namespace daycount::hours
")
  # Written only when it changes, so that a configure run rebuilds nothing else.
  if(EXISTS ${arg_OUT})
    file(READ ${arg_OUT} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${arg_OUT} "${text}")
  endif()
endfunction()

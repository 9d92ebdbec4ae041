# A program outside this tree using the installed library: one row of the
# table in CMakeLists.txt.  Run as
#
#   cmake -DROW=... -DPREFIX=<staging prefix> -DEXAMPLE=<examples/cpp> -DWORK=<scratch folder>
#         -DCXX=<compiler> [-DCXX_FLAGS=<the build's flags>] -DCALENDAR=<argument of the example>
#         -P consumer.cmake
#
# CXX_FLAGS are those the library was built with (a sanitizer's, which the
# program must be built with too).
#
# ROW is one of
#   find_package-shared, find_package-static   build examples/cpp with CMake, only CMAKE_PREFIX_PATH set
#   pkg-config-shared, pkg-config-static       compile it by hand with `pkg-config --cflags --libs daycount`,
#                                              only PKG_CONFIG_PATH set
#   find_package-3.0                           a project asking for daycount 3.0 must fail to configure
#   symbols                                    the shared library's SONAME and exported names
#   own-names-shared, own-names-static         the library defines nothing outside namespace daycount,
#                                              and own_names.cpp, a program with a Calendar, a Holiday
#                                              and a format_date of its own, links with it
# and the built program's output must be EXPECTED_OUTPUT below (OWN_NAMES_OUTPUT for own_names.cpp).
cmake_minimum_required(VERSION 3.20)

set(EXPECTED_OUTPUT "calendar us (1971-9999), library @VERSION@
2027-12-23 + 1 working day: 2027-12-27
working days of February 2027: 19
due 30 working days after 2027-01-01 .. 2027-12-01: 2027-02-16 .. 2028-01-14
8 working hours from 2027-01-15T15:00 in Chicago: 2027-01-19T15:00-06:00
holidays observed in 2027: 12, the last 2027-12-31 New Year's Day
refused: DATE '1500-01-01': outside the years of calendar 'us' (1971-9999)
")
string(REPLACE "@VERSION@" "${VERSION}" EXPECTED_OUTPUT "${EXPECTED_OUTPUT}")
set(OWN_NAMES_OUTPUT "office: 2 weekend days; Christmas on 12-25; day 19716; Mon; clock 0
fed: 2027-12-23 + 1 working day: 2027-12-24
")

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# No calendar from the user's own folder.
set(ENV{XDG_CONFIG_HOME} ${WORK})

function(must)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

function(check_run program)
  must(${program} ${CALENDAR})
  if(NOT output STREQUAL EXPECTED_OUTPUT)
    message(FATAL_ERROR "${program} ${CALENDAR} wrote\n${output}\ninstead of\n${EXPECTED_OUTPUT}")
  endif()
endfunction()

# The flags to build a program with the installed library of `kind` by
# pkg-config alone, into `cflags_out` and `libs_out`.
function(pkg_config_flags kind cflags_out libs_out)
  set(ENV{PKG_CONFIG_PATH} ${lib_dir}/pkgconfig)
  must(pkg-config --cflags daycount)
  separate_arguments(cflags UNIX_COMMAND "${output}")
  if(kind STREQUAL "shared")
    must(pkg-config --libs daycount)
    separate_arguments(libs UNIX_COMMAND "${output}")
    list(APPEND libs -Wl,-rpath,${lib_dir})
  else()
    must(pkg-config --static --libs daycount)
    separate_arguments(libs UNIX_COMMAND "${output}")
    list(TRANSFORM libs REPLACE "^-ldaycount$" "-l:libdaycount.a")
  endif()
  set(${cflags_out} ${cflags} PARENT_SCOPE)
  set(${libs_out} ${libs} PARENT_SCOPE)
endfunction()

# The names `library` defines for the linker (`nm --defined-only -g`, every
# global symbol, hidden ones of the static library's objects included) that
# lie outside namespace daycount, into `out`.  Allowed beside daycount: the
# templates of the standard library that its code instantiates (std,
# __gnu_cxx) and its placement forms of operator new and delete (global by
# the standard, emitted where an unoptimised build does not inline them),
# the inline code of the header-only TOML reader compiled into the calendar
# file reader (toml) and of the headers of Abseil's time zone library
# compiled into working time (absl: its archives' own names are Abseil's
# files', not the library's), and what the compiler adds itself: the exception
# personality's reference (DW.ref.__gxx_personality_v0) and
# AddressSanitizer's indicator of each global variable (__odr_asan.NAME).
# Read from the mangled names: after a special name's mark (vtable,
# typeinfo, guard variable, thunk) and a local entity's enclosing function,
# the outermost scope of a name is its first part.
function(foreign_names library out)
  must(nm --defined-only -g ${library})
  string(REPLACE "\n" ";" lines "${output}")
  set(foreign "")
  foreach(line ${lines})
    if(NOT line MATCHES "^[0-9a-f]* *[A-Za-z] (.+)$")
      continue()
    endif()
    set(symbol ${CMAKE_MATCH_1})
    if(NOT symbol MATCHES "^_Z(.*)$")
      # The compilers' own: the personality's reference, the address
      # sanitizer's marks, and the helper clang makes for a noexcept
      # function whose callee may throw.
      if(NOT symbol MATCHES "^(DW\\.ref\\.__gxx_personality_v0|__odr_asan\\..*|__clang_call_terminate)$")
        list(APPEND foreign ${symbol})
      endif()
      continue()
    endif()
    set(rest ${CMAKE_MATCH_1})
    while(rest MATCHES "^(T[VTIS]|GV|GR|TH|TW|Thn?[0-9]+_|Tvn?[0-9]+_n?[0-9]+_|Z)(.*)$")
      set(rest ${CMAKE_MATCH_2})
    endwhile()
    string(REGEX REPLACE "^N[rVK]*[RO]?" "" rest "${rest}")
    if(rest MATCHES "^(St|S[absiod])")
      continue()  # std
    endif()
    if(rest MATCHES "^((nw|na)mPv|(dl|da)PvS_)$")
      continue()  # placement operator new, new[], delete, delete[]
    endif()
    set(scope "")
    if(rest MATCHES "^([0-9]+)(.*)$")
      string(SUBSTRING "${CMAKE_MATCH_2}" 0 ${CMAKE_MATCH_1} scope)
    endif()
    if(NOT scope MATCHES "^(daycount|__gnu_cxx|toml|absl)$")
      list(APPEND foreign ${symbol})
    endif()
  endforeach()
  set(${out} "${foreign}" PARENT_SCOPE)
endfunction()

# The library's folder: lib, lib64 or lib/<multiarch>, where daycount.pc is.
file(GLOB pc_files ${PREFIX}/lib*/pkgconfig/daycount.pc ${PREFIX}/lib/*/pkgconfig/daycount.pc)
list(LENGTH pc_files pc_count)
if(NOT pc_count EQUAL 1)
  message(FATAL_ERROR "not one daycount.pc under ${PREFIX}: ${pc_files}")
endif()
get_filename_component(lib_dir ${pc_files} DIRECTORY)
get_filename_component(lib_dir ${lib_dir} DIRECTORY)

if(ROW MATCHES "^find_package-(shared|static)$")
  set(kind ${CMAKE_MATCH_1})
  must(${CMAKE_COMMAND} -S ${EXAMPLE} -B ${WORK}/build -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
       -DCMAKE_PREFIX_PATH=${PREFIX} -DDAYCOUNT_KIND=${kind})
  must(${CMAKE_COMMAND} --build ${WORK}/build)
  check_run(${WORK}/build/due_date)
  # The program links the kind asked for.
  execute_process(COMMAND readelf -d ${WORK}/build/due_date OUTPUT_VARIABLE dynamic)
  string(FIND "${dynamic}" "libdaycount.so.2" needed)
  if((kind STREQUAL "shared") EQUAL (needed EQUAL -1))
    message(FATAL_ERROR "due_date built with the ${kind} library: its dynamic section\n${dynamic}")
  endif()
elseif(ROW MATCHES "^pkg-config-(shared|static)$")
  set(kind ${CMAKE_MATCH_1})
  pkg_config_flags(${kind} cflags libs)
  separate_arguments(build_flags UNIX_COMMAND "${CXX_FLAGS}")
  must(${CXX} -std=c++20 ${build_flags} ${cflags} ${EXAMPLE}/due_date.cpp ${libs} -o ${WORK}/due_date)
  check_run(${WORK}/due_date)
elseif(ROW STREQUAL "find_package-3.0")
  file(WRITE ${WORK}/src/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.20)\nproject(wants_three LANGUAGES CXX)\n"
       "find_package(daycount 3.0 CONFIG REQUIRED)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -DCMAKE_PREFIX_PATH=${PREFIX}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(status EQUAL 0)
    message(FATAL_ERROR "find_package(daycount 3.0) was satisfied by version ${VERSION}")
  endif()
  if(NOT err MATCHES "version: ${VERSION}")
    message(FATAL_ERROR "find_package(daycount 3.0) failed without naming the version found:\n${err}")
  endif()
elseif(ROW STREQUAL "symbols")
  file(GLOB shared ${lib_dir}/libdaycount.so.*.*.*)
  must(readelf -d ${shared})
  if(NOT output MATCHES "Library soname: \\[libdaycount\\.so\\.2\\]")
    message(FATAL_ERROR "${shared} has no SONAME libdaycount.so.2:\n${output}")
  endif()
  # Every name it defines is the public API's (or a template of the
  # standard library that its inline code instantiates, weak).
  must(nm -DC --defined-only ${shared})
  string(REPLACE "\n" ";" lines "${output}")
  foreach(line ${lines})
    if(line MATCHES "^[0-9a-f]+ [TDBR] (.*)$" AND NOT CMAKE_MATCH_1 MATCHES "daycount::v2::")
      message(FATAL_ERROR "${shared} exports ${CMAKE_MATCH_1}")
    endif()
  endforeach()
elseif(ROW MATCHES "^own-names-(shared|static)$")
  set(kind ${CMAKE_MATCH_1})
  if(kind STREQUAL "shared")
    file(GLOB library ${lib_dir}/libdaycount.so.*.*.*)
  else()
    set(library ${lib_dir}/libdaycount.a)
  endif()
  foreign_names(${library} foreign)
  if(foreign)
    execute_process(COMMAND c++filt ${foreign} OUTPUT_VARIABLE shown ERROR_QUIET)
    if(NOT shown)
      string(REPLACE ";" "\n" shown "${foreign}")
    endif()
    message(FATAL_ERROR "${library} defines names outside namespace daycount:\n${shown}")
  endif()
  pkg_config_flags(${kind} cflags libs)
  separate_arguments(build_flags UNIX_COMMAND "${CXX_FLAGS}")
  must(${CXX} -std=c++20 ${build_flags} ${cflags} ${CMAKE_CURRENT_LIST_DIR}/own_names.cpp ${libs}
       -o ${WORK}/own_names)
  must(${WORK}/own_names)
  if(NOT output STREQUAL OWN_NAMES_OUTPUT)
    message(FATAL_ERROR "own_names wrote\n${output}\ninstead of\n${OWN_NAMES_OUTPUT}")
  endif()
else()
  message(FATAL_ERROR "no such row: ${ROW}")
endif()

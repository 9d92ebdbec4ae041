# The suites that find and load calendars, run by a user whose own calendar
# folder is as hostile as one can be, where the programs look for it: the
# tests must pass all the same, since every test runs with a HOME and an
# XDG_CONFIG_HOME of its own (tests/CMakeLists.txt).  Run as
#
#   cmake -DBUILD=<build tree> -DCTEST=<ctest> -DWORK=<scratch folder>
#         -DSUITES=<test folders of the build tree, joined by |> -DEXCLUDE=<regex of tests left out>
#         -DJOBS=<parallel tests> -P hostile_user_folder.cmake
#
# First every test of the build tree must have both variables, naming
# folders inside the build tree (so that a suite added without
# daycount_discover_tests or daycount_add_test is caught); then ctest runs
# each folder of SUITES with HOME=WORK/home and XDG_CONFIG_HOME=WORK/home/.config,
# whose daycount/calendars holds the files below.
cmake_minimum_required(VERSION 3.25)

foreach(variable BUILD CTEST WORK SUITES JOBS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "hostile_user_folder.cmake: -D${variable}= is missing")
  endif()
endforeach()
string(REPLACE "|" ";" SUITES "${SUITES}")

# ---------------------------------------------------------------- every test has folders of its own

execute_process(COMMAND ${CTEST} --test-dir ${BUILD} -N --show-only=json-v1
                RESULT_VARIABLE status OUTPUT_VARIABLE json ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${status}): ${err}")
endif()
string(JSON count LENGTH "${json}" tests)
math(EXPR last "${count} - 1")
set(unguarded "")
foreach(i RANGE ${last})
  string(JSON test GET "${json}" tests ${i})
  string(JSON name GET "${test}" name)
  string(JSON properties ERROR_VARIABLE no_properties LENGTH "${test}" properties)
  set(found "")
  if(NOT no_properties AND properties GREATER 0)
    math(EXPR properties_last "${properties} - 1")
    foreach(p RANGE ${properties_last})
      string(JSON property GET "${test}" properties ${p} name)
      if(property STREQUAL "ENVIRONMENT")
        string(JSON values GET "${test}" properties ${p} value)
        foreach(variable HOME XDG_CONFIG_HOME)
          string(FIND "${values}" "\"${variable}=${BUILD}/" at)
          if(at GREATER_EQUAL 0)
            list(APPEND found ${variable})
          endif()
        endforeach()
      endif()
    endforeach()
  endif()
  list(LENGTH found found_count)
  if(NOT found_count EQUAL 2)
    list(APPEND unguarded "${name}")
  endif()
endforeach()
if(unguarded)
  list(JOIN unguarded "\n  " unguarded)
  message(FATAL_ERROR "tests without a HOME and an XDG_CONFIG_HOME of their own in ${BUILD} "
                      "(add them with daycount_discover_tests or daycount_add_test):\n  ${unguarded}")
endif()

# ---------------------------------------------------------------- the user's folder

set(home ${WORK}/home)
set(folder ${home}/.config/daycount/calendars)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${folder})

function(calendar_file name text)
  file(WRITE ${folder}/${name} "${text}")
endfunction()

# An ordinary calendar of the user's own: it must not appear in a listing
# of the known calendars that a test expects.
calendar_file(mine.toml [=[
name = "mine"
description = "my office"
weekend = ["Saturday", "Sunday"]
first_year = 1950
last_year = 2100

[[holiday]]
name = "Founders' Day"
month = 3
day = 14
]=])
# Files that take the place of the shipped calendars: another weekend,
# other years, other holidays.
calendar_file(us.toml [=[
name = "us"
description = "not the federal holidays"
weekend = ["Friday"]
first_year = 1583
last_year = 9999

[[holiday]]
name = "Second of January"
month = 1
day = 2
]=])
calendar_file(nyse.toml [=[
name = "nyse"
description = "not the exchange"
weekend = ["Monday"]
first_year = 2000
last_year = 2001
]=])
calendar_file(fed.toml [=[
name = "fed"
description = "a file named like a built-in calendar"
weekend = ["Tuesday"]
first_year = 1583
last_year = 9999
]=])
# Two files whose names differ only in letter case.
calendar_file(UK.toml [=[
name = "UK"
description = "uk in capitals"
weekend = ["Wednesday"]
first_year = 1583
last_year = 9999
]=])
calendar_file(uk.toml [=[
name = "uk"
description = "uk in small letters"
weekend = ["Thursday"]
first_year = 1583
last_year = 9999
]=])
# Broken files: TOML that does not parse, values of the wrong types, no
# text at all, bytes that are no UTF-8, more than the largest calendar file.
calendar_file(broken.toml "name = \"broken\"\n[[holiday\n")
calendar_file(types.toml "name = \"types\"\ndescription = 12\nfirst_year = \"x\"\n")
calendar_file(empty.toml "")
string(ASCII 1 255 254 binary)
calendar_file(binary.toml "name = \"${binary}\"\n${binary}\n")
string(REPEAT "# a comment line of a file far too long to be a calendar\n" 20000 long)
calendar_file(huge.toml "${long}")
# Calendars that extend one another in a loop, one that extends itself by
# name and one by its own path.
calendar_file(loop_a.toml "name = \"loop_a\"\ndescription = \"a loop\"\nextends = \"loop_b\"\n")
calendar_file(loop_b.toml "name = \"loop_b\"\ndescription = \"a loop\"\nextends = \"loop_a\"\n")
calendar_file(itself.toml "name = \"itself\"\ndescription = \"itself by name\"\nextends = \"itself\"\n")
calendar_file(own_path.toml
  "name = \"own_path\"\ndescription = \"itself by path\"\nextends = \"${folder}/own_path.toml\"\n")
# A file that extends a calendar nobody has (`extends = "su"`, a typo),
# one on top of it, and one that extends itself in another letter case.
calendar_file(typo.toml "name = \"typo\"\ndescription = \"a typo\"\nextends = \"su\"\n")
calendar_file(on_typo.toml "name = \"on_typo\"\ndescription = \"on a typo\"\nextends = \"typo\"\n")
calendar_file(upper.toml "name = \"upper\"\ndescription = \"itself in capitals\"\nextends = \"UPPER\"\n")
# Names that are no regular files: a FIFO (opening it would wait for a
# writer), a folder, a link to nothing, a link to itself.
execute_process(COMMAND mkfifo ${folder}/fifo.toml RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mkfifo ${folder}/fifo.toml failed")
endif()
file(MAKE_DIRECTORY ${folder}/folder.toml)
file(CREATE_LINK nowhere.toml ${folder}/dangling.toml SYMBOLIC)
file(CREATE_LINK self_link.toml ${folder}/self_link.toml SYMBOLIC)

# ---------------------------------------------------------------- the suites

set(failed "")
foreach(suite ${SUITES})
  set(arguments --test-dir ${suite} -j ${JOBS} --output-on-failure --no-tests=error)
  if(EXCLUDE)
    list(APPEND arguments -E "${EXCLUDE}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${home} XDG_CONFIG_HOME=${home}/.config
                          ${CTEST} ${arguments}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message("${out}${err}")
    list(APPEND failed ${suite})
  endif()
  # What ran, for the log of this test.
  string(REGEX MATCH "[0-9]+% tests passed[^\n]*" summary "${out}")
  message(STATUS "${suite}: ${summary}")
endforeach()
if(failed)
  message(FATAL_ERROR "with a hostile calendar folder at ${folder}, tests fail in: ${failed}")
endif()
file(REMOVE_RECURSE ${WORK})

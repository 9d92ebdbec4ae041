# The install folders of a build folder configured again with another
# prefix are those of a fresh build folder with that prefix: the library's
# folder (lib/<multiarch> for /usr, lib elsewhere), the CMake package and
# daycount.pc beside it, the Python module's folder (lib/python3/dist-packages
# for /usr, lib/python3.X/dist-packages elsewhere), and what the files made
# at configure say of them; and a folder the user named stays named.  Run as
#
#   cmake -DSOURCE=<source tree> -DWORK=<scratch folder> -DCXX=<compiler>
#         [-DPYTHON=<interpreter>] -P install_folders.cmake
#
# Only configured, never built: the install rules (cmake_install.cmake) say
# where every file goes.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})

# Configures the build folder `dir` with `args`.
function(configure dir)
  set(options -DDAYCOUNT_BUILD_TESTS=OFF -DDAYCOUNT_BUILD_BENCH=OFF -DCMAKE_CXX_COMPILER=${CXX})
  if(PYTHON)
    list(APPEND options -DPython_EXECUTABLE=${PYTHON})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${dir} ${options} ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring ${dir} with ${ARGN} failed (${status}):\n${out}\n${err}")
  endif()
endfunction()

# In `out`, where a build folder installs: every destination of its install
# rules, and the text of its daycount.pc and daycount-config.cmake (their
# paths from their own folder to the prefix).
function(install_folders dir out)
  file(GLOB_RECURSE scripts ${dir}/cmake_install.cmake)
  set(destinations "")
  foreach(script ${scripts})
    file(STRINGS ${script} lines REGEX "file\\(INSTALL DESTINATION ")
    foreach(line ${lines})
      string(REGEX MATCH "DESTINATION \"[^\"]*\"" destination "${line}")
      list(APPEND destinations "${destination}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES destinations)
  list(SORT destinations)
  list(JOIN destinations "\n" text)
  foreach(made library/daycount.pc library/daycount-config.cmake)
    file(READ ${dir}/${made} content)
    string(APPEND text "\n---- ${made}\n${content}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Each prefix fresh, then configured again with the other.
configure(${WORK}/usr -DCMAKE_INSTALL_PREFIX=/usr)
install_folders(${WORK}/usr fresh_usr)
configure(${WORK}/local -DCMAKE_INSTALL_PREFIX=/usr/local)
install_folders(${WORK}/local fresh_local)
if(fresh_usr STREQUAL fresh_local)
  message(FATAL_ERROR "the prefixes /usr and /usr/local give the same install folders:\n${fresh_usr}")
endif()

configure(${WORK}/usr -DCMAKE_INSTALL_PREFIX=/usr/local)
install_folders(${WORK}/usr usr_then_local)
configure(${WORK}/local -DCMAKE_INSTALL_PREFIX=/usr)
install_folders(${WORK}/local local_then_usr)

set(failures "")
foreach(pair "usr_then_local:fresh_local:/usr, then /usr/local" "local_then_usr:fresh_usr:/usr/local, then /usr")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 again)
  list(GET pair 1 fresh)
  list(GET pair 2 what)
  if(NOT ${again} STREQUAL ${fresh})
    string(APPEND failures "configured with ${what}:\n${${again}}\n\ninstead of, as a fresh folder:\n${${fresh}}\n\n")
  endif()
endforeach()

# Folders the user named stay through another prefix.
configure(${WORK}/named -DCMAKE_INSTALL_PREFIX=/usr/local -DDAYCOUNT_CMAKE_DIR=share/cmake/daycount
          -DDAYCOUNT_PKGCONFIG_DIR=share/pkgconfig -DDAYCOUNT_PYTHON_DIR=lib/site-python)
configure(${WORK}/named -DCMAKE_INSTALL_PREFIX=/usr)
install_folders(${WORK}/named named)
foreach(folder share/cmake/daycount share/pkgconfig)
  if(NOT named MATCHES "DESTINATION \"\\\${CMAKE_INSTALL_PREFIX}/${folder}\"")
    string(APPEND failures "the named folder ${folder} was not kept through another prefix:\n${named}\n\n")
  endif()
endforeach()
if(PYTHON AND NOT named MATCHES "DESTINATION \"\\\${CMAKE_INSTALL_PREFIX}/lib/site-python/daycount\"")
  string(APPEND failures "the named folder lib/site-python was not kept through another prefix:\n${named}\n\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE ${WORK})

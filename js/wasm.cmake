# wasm.cmake - the WebAssembly build (the wasm preset, under the toolchain
# js/emscripten.cmake): the library's layers and the static library, built
# from their own CMake targets, then the JavaScript package over it (js/)
# and the page (web/).  No program, test or Python module is built here:
# the main build drives this one and runs the tests (js/CMakeLists.txt).
#
# What Debian's Emscripten 3.1.6 needs besides:
# - C++ exceptions caught, at compile and at link (-fexceptions): by
#   default a throw aborts, and every fault of the library is a throw;
# - toml++, header-only, which Emscripten's sysroot lacks: the host's
#   headers, seen through a folder of their own (the host's include folder
#   itself would bring the host's C library in ahead of Emscripten's);
# - at link, node finding `acorn` for Emscripten's JavaScript optimizer,
#   which Debian keeps in its own node module folder (NODE_PATH).

add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The optimisation of every object: for speed (-O2; -Os makes the counts
# three times slower), with WebAssembly's SIMD instructions standing in for
# SSE2 (-msimd128 -msse2), so that the day count takes its SSE2 paths
# (workdays/holiday_index.h: a bucket of holidays compared at once).  The
# calendar layer, where speed does not count, for size (below).  The links
# are for size (js/CMakeLists.txt).
set(DAYCOUNT_WASM_OPTIMIZE -O2 -msimd128 -msse2 CACHE STRING "Emscripten's optimisation flags for the WebAssembly build")
set(CMAKE_CXX_FLAGS_RELEASE -DNDEBUG)
add_compile_options(${DAYCOUNT_WASM_OPTIMIZE})
add_link_options(-Os)

# ---------------------------------------------------------------- toml++

# (The host's include folders: Emscripten's platform searches its sysroot alone.)
find_path(DAYCOUNT_HOST_TOML_INCLUDE toml++/toml.h PATHS /usr/local/include /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT DAYCOUNT_HOST_TOML_INCLUDE)
  message(FATAL_ERROR "toml++ not found; the WebAssembly build reads calendar files with it "
                      "(Debian: apt-get install libtomlplusplus-dev)")
endif()
set(toml_folder ${CMAKE_BINARY_DIR}/toml-include)
file(MAKE_DIRECTORY ${toml_folder})
file(CREATE_LINK ${DAYCOUNT_HOST_TOML_INCLUDE}/toml++ ${toml_folder}/toml++ SYMBOLIC)
add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
set_target_properties(tomlplusplus::tomlplusplus PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${toml_folder})

# ---------------------------------------------------------------- acorn

execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} -e "require('acorn')"
                RESULT_VARIABLE acorn_missing OUTPUT_QUIET ERROR_QUIET)
if(acorn_missing)
  find_path(DAYCOUNT_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs ENV NODE_PATH
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT DAYCOUNT_NODE_MODULES)
    message(FATAL_ERROR "node finds no 'acorn', which Emscripten's linker runs (Debian: apt-get install node-acorn)")
  endif()
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${DAYCOUNT_NODE_MODULES})
endif()

# ---------------------------------------------------------------- Abseil's time zones

# Working time (hours/) counts with Abseil's time zone library, which
# Debian ships compiled for its own machines alone: its sources, of the
# release of Debian's headers (third_party/abseil-time/), compiled here
# against those headers, seen through a folder of their own as toml++'s.
find_path(DAYCOUNT_HOST_ABSL_INCLUDE absl/time/time.h PATHS /usr/local/include /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT DAYCOUNT_HOST_ABSL_INCLUDE)
  message(FATAL_ERROR "Abseil's headers not found; the WebAssembly build compiles its time zone library "
                      "against them (Debian: apt-get install libabsl-dev)")
endif()
file(STRINGS ${DAYCOUNT_HOST_ABSL_INCLUDE}/absl/base/config.h absl_release REGEX "^#define ABSL_LTS_RELEASE_(VERSION|PATCH_LEVEL) ")
string(REGEX REPLACE "[^;]*VERSION ([0-9]+);[^;]*PATCH_LEVEL ([0-9]+)" "\\1.\\2" absl_release "${absl_release}")
if(NOT absl_release STREQUAL "20220623.1")
  message(FATAL_ERROR "Abseil's headers in ${DAYCOUNT_HOST_ABSL_INCLUDE} are of release '${absl_release}', "
                      "third_party/abseil-time/ of 20220623.1: the two must be of one release")
endif()
set(absl_folder ${CMAKE_BINARY_DIR}/absl-include)
file(MAKE_DIRECTORY ${absl_folder})
file(CREATE_LINK ${DAYCOUNT_HOST_ABSL_INCLUDE}/absl ${absl_folder}/absl SYMBOLIC)
set(absl_sources ${PROJECT_SOURCE_DIR}/third_party/abseil-time/absl)
add_library(daycount_absl_time STATIC
  ${absl_sources}/time/time.cc
  ${absl_sources}/time/duration.cc
  ${absl_sources}/numeric/int128.cc
  ${absl_sources}/time/internal/cctz/src/civil_time_detail.cc
  ${absl_sources}/time/internal/cctz/src/time_zone_fixed.cc
  ${absl_sources}/time/internal/cctz/src/time_zone_format.cc
  ${absl_sources}/time/internal/cctz/src/time_zone_if.cc
  ${absl_sources}/time/internal/cctz/src/time_zone_impl.cc
  ${absl_sources}/time/internal/cctz/src/time_zone_info.cc
  ${absl_sources}/time/internal/cctz/src/time_zone_libc.cc
  ${absl_sources}/time/internal/cctz/src/time_zone_lookup.cc
  ${absl_sources}/time/internal/cctz/src/time_zone_posix.cc
  ${absl_sources}/time/internal/cctz/src/zone_info_source.cc)
target_include_directories(daycount_absl_time SYSTEM PUBLIC ${absl_folder})
# The time zone code's own headers: Debian's, of the same release.
target_include_directories(daycount_absl_time SYSTEM PRIVATE ${absl_folder}/absl/time/internal/cctz/src)
target_compile_options(daycount_absl_time PRIVATE -Os)
set(DAYCOUNT_WITH_HOURS ON)

# ---------------------------------------------------------------- the parts

set(DAYCOUNT_WITH_DAYCALC ON)
add_subdirectory(engine)
add_subdirectory(workdays)
add_subdirectory(markets)
add_subdirectory(hours)
add_subdirectory(calendars)
add_subdirectory(library)
add_subdirectory(js)
add_subdirectory(web)

# Size before speed where speed does not count: the calendar layer (the
# calendar file reader with toml++, the finder, the dates), wherever the
# library's targets compile its sources.
set(size_first_targets)
foreach(target calendar_reader calendar_source daycalc_formats calendars)
  if(TARGET ${target})
    list(APPEND size_first_targets ${target})
  endif()
endforeach()
foreach(target ${size_first_targets})
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${dir}/${source})
    endif()
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} daycount_objects PROPERTIES COMPILE_OPTIONS -Os)
  endforeach()
endforeach()

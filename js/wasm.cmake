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

# ---------------------------------------------------------------- the parts

set(DAYCOUNT_WITH_DAYCALC ON)
add_subdirectory(engine)
add_subdirectory(workdays)
add_subdirectory(markets)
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

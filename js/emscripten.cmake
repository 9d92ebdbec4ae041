# emscripten.cmake - the toolchain of the wasm preset: Emscripten's own
# toolchain file, found from em++ on PATH, with node itself as the emulator
# that runs the build's tools.
#
# Not emcmake: it names `node --experimental-wasm-threads` as the emulator,
# an option that node 20 refuses, so that no tool of the build would run.
# (Emscripten's file takes the first node on PATH when no emulator is set.)

find_program(DAYCOUNT_EM_CONFIG em-config)
if(NOT DAYCOUNT_EM_CONFIG)
  message(FATAL_ERROR "em-config not found: the wasm preset needs Emscripten (Debian: apt-get install emscripten)")
endif()
execute_process(COMMAND ${DAYCOUNT_EM_CONFIG} EMSCRIPTEN_ROOT
                OUTPUT_VARIABLE DAYCOUNT_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE em_config_failed)
if(em_config_failed OR NOT EXISTS "${DAYCOUNT_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "em-config EMSCRIPTEN_ROOT names no Emscripten with a CMake toolchain file "
                      "('${DAYCOUNT_EMSCRIPTEN_ROOT}')")
endif()
include("${DAYCOUNT_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

# check_format.cmake - run clang-format --dry-run over the project's C++
# files (not third_party/, not build folders) and fail on any difference,
# naming the files.
set(folders engine workdays calendars hours markets library include daycalc python calc lister console
            postgres js web tests bench fuzz examples)
set(files)
foreach(folder ${folders})
  file(GLOB_RECURSE found LIST_DIRECTORIES false
       "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  list(APPEND files ${found})
endforeach()
list(FILTER files EXCLUDE REGEX "/(build[^/]*|third_party|node_modules)/")
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no C++ file found under ${SOURCE_DIR}")
endif()
execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${files}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE status ERROR_VARIABLE report)
if(NOT status EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error: code should be clang-formatted" lines "${report}")
  list(REMOVE_DUPLICATES lines)
  string(REPLACE ";" "\n" lines "${lines}")
  message(FATAL_ERROR "not formatted as .clang-format says (clang-format -i the files):\n${lines}")
endif()

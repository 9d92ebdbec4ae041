# The calculator's main routine, and its two programs.
add_library(calculator STATIC ${CMAKE_CURRENT_LIST_DIR}/calculator.cpp)
target_include_directories(calculator PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(calculator PUBLIC count input console engine)

add_executable(daycount ${CMAKE_CURRENT_LIST_DIR}/daycount_main.cpp)
target_link_libraries(daycount PRIVATE calculator)
daycount_program(daycount)

add_executable(daycount_plain ${CMAKE_CURRENT_LIST_DIR}/daycount_plain_main.cpp)
target_link_libraries(daycount_plain PRIVATE calculator)
daycount_program(daycount_plain)

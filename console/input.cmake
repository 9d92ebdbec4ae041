# The keyboard input layer: hot keys, digit fields, yes/no answers, frame.
add_library(input STATIC ${CMAKE_CURRENT_SOURCE_DIR}/input.cpp)
target_include_directories(input PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(input PUBLIC console)

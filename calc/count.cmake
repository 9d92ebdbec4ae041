# The day-count engine and the calculator's date and range checks.
add_library(count STATIC ${CMAKE_CURRENT_SOURCE_DIR}/count.cpp
                         ${CMAKE_CURRENT_SOURCE_DIR}/count_index.cpp)
target_include_directories(count PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(count PUBLIC engine)

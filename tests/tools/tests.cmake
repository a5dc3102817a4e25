# pageshots: screenshots of the pages (scripts/screenshots.sh); not a test.
add_executable(pageshots ${CMAKE_CURRENT_LIST_DIR}/pageshots.cpp)
target_link_libraries(pageshots PRIVATE testsupport)
set_target_properties(pageshots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

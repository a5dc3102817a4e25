# The harness's own check runs a probe test program that must fail.
add_executable(boxprobe ${CMAKE_CURRENT_LIST_DIR}/boxprobe.cpp)
target_link_libraries(boxprobe PRIVATE testsupport)
set_target_properties(boxprobe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_dependencies(tst_harness boxprobe)
target_compile_definitions(tst_harness PRIVATE BOXPROBE_PATH="$<TARGET_FILE:boxprobe>")

# The name check runs a probe that must stop on a name that finds nothing.
add_executable(nameprobe ${CMAKE_CURRENT_LIST_DIR}/nameprobe.cpp)
target_link_libraries(nameprobe PRIVATE gui)
set_target_properties(nameprobe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_dependencies(tst_names nameprobe)
target_compile_definitions(tst_names PRIVATE NAMEPROBE_PATH="$<TARGET_FILE:nameprobe>")

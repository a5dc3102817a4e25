# The crash child: a small program that stores rows through the record sets
# (or holds the single-instance lock) until another test kills it.
add_executable(crashchild ${CMAKE_CURRENT_LIST_DIR}/crashchild.cpp)
target_link_libraries(crashchild PRIVATE core)
set_target_properties(crashchild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

foreach(user IN ITEMS tst_crash tst_startup tst_safecopy)
  if(TARGET ${user})
    add_dependencies(${user} crashchild)
    target_compile_definitions(${user} PRIVATE CRASHCHILD_PATH="$<TARGET_FILE:crashchild>")
  endif()
endforeach()

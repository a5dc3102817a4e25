# The install test's driver: the program's start-up and one step on Form1,
# copied beside the installed program by the test.
add_executable(installharness ${CMAKE_CURRENT_LIST_DIR}/installharness.cpp)
target_link_libraries(installharness PRIVATE gui)
set_target_properties(installharness PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# The test installs this build folder: everything installed must be built first.
add_dependencies(tst_installed installharness solicitudes emptydb reports docs)
target_compile_definitions(tst_installed PRIVATE
  CMAKE_COMMAND_PATH="${CMAKE_COMMAND}"
  SOLICITUDES_BUILD_DIR="${CMAKE_BINARY_DIR}"
  INSTALLHARNESS_PATH="$<TARGET_FILE:installharness>"
  SOLICITUDES_APP_ID="${SOLICITUDES_APP_ID}")

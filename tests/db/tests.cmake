# The crash child: a small program that stores rows through the record sets
# (or holds the single-instance lock) until another test kills it.
add_executable(crashchild ${CMAKE_CURRENT_LIST_DIR}/crashchild.cpp)
target_link_libraries(crashchild PRIVATE core)
set_target_properties(crashchild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# The power-cut drill's recording shim, preloaded into the crash child.
add_library(powercut_shim SHARED ${CMAKE_CURRENT_LIST_DIR}/powercut_shim.cpp)
target_link_libraries(powercut_shim PRIVATE dl solicitudes_warnings)
set_target_properties(powercut_shim PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

foreach(user IN ITEMS tst_killedprocess tst_powercut tst_startup tst_safecopy tst_declaration tst_datafolder tst_commandline)
  if(TARGET ${user})
    add_dependencies(${user} crashchild)
    target_compile_definitions(${user} PRIVATE CRASHCHILD_PATH="$<TARGET_FILE:crashchild>")
  endif()
endforeach()
if(TARGET tst_datafolder)
  add_dependencies(tst_datafolder powercut_shim)
  target_compile_definitions(tst_datafolder PRIVATE POWERCUT_SHIM_PATH="$<TARGET_FILE:powercut_shim>")
endif()
if(TARGET tst_powercut)
  add_dependencies(tst_powercut powercut_shim)
  target_compile_definitions(tst_powercut PRIVATE POWERCUT_SHIM_PATH="$<TARGET_FILE:powercut_shim>")
  # The drill forks workers; the CI run stays within about two minutes.
  set_tests_properties(tst_powercut PROPERTIES TIMEOUT 900)
endif()

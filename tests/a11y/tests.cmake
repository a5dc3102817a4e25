# The screen-reader walk: a driver that shows every page, and a client that
# reads them through AT-SPI on a display and a D-Bus session of its own; and
# a driver of moments of use, with a client that listens for what a reader is
# told of them.
foreach(driver a11ypages a11yevents)
  add_executable(${driver} ${CMAKE_CURRENT_LIST_DIR}/${driver}.cpp)
  target_link_libraries(${driver} PRIVATE testsupport)
  set_target_properties(${driver} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endforeach()
add_test(NAME tst_a11y COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/walk_a11y.py $<TARGET_FILE:a11ypages>)
add_test(NAME tst_a11y_events COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/events_a11y.py $<TARGET_FILE:a11yevents>)
set_tests_properties(tst_a11y tst_a11y_events PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 300)

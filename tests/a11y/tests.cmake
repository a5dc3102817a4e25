# The screen-reader walk: a driver that shows every page, and a client that
# reads them through AT-SPI on a display and a D-Bus session of its own.
add_executable(a11ypages ${CMAKE_CURRENT_LIST_DIR}/a11ypages.cpp)
target_link_libraries(a11ypages PRIVATE testsupport)
set_target_properties(a11ypages PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_test(NAME tst_a11y COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/walk_a11y.py $<TARGET_FILE:a11ypages>)
set_tests_properties(tst_a11y PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 300)

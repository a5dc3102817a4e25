# The fit test runs twice: on a 1024x768 screen, and on the same screen at a
# 1.5 display scale (683x512 in logical pixels).
set(screen "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/screen-1024x768.json")
set_tests_properties(tst_fit PROPERTIES ENVIRONMENT "${screen};LC_ALL=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false")
add_test(NAME tst_fit_scaled COMMAND tst_fit)
set_tests_properties(tst_fit_scaled PROPERTIES TIMEOUT 600
  ENVIRONMENT "${screen};QT_SCALE_FACTOR=1.5;LC_ALL=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false")

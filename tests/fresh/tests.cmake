# The README's commands on a fresh Debian 12 (tests/fresh/fresh_system.sh):
# the committed tree in copies of a minimal system made with debootstrap.
# Needs root and the Debian archive, and says SKIPPED otherwise. The base
# system and the packages it downloaded are kept in fresh/ of this build
# folder, so that only the first run downloads them. Label "fresh": the
# default test preset leaves it out, scripts/test.sh runs it.
add_test(NAME fresh_system COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/fresh_system.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/fresh)
set_tests_properties(fresh_system PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 3600 LABELS fresh)

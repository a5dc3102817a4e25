# A short fuzz run of every fuzz target (a clang build of its own inside this
# build folder); skipped where clang or its libFuzzer is missing.
# scripts/drills.sh runs the longer one.
add_test(NAME fuzz_short
  COMMAND bash ${CMAKE_SOURCE_DIR}/bench/fuzz/run.sh ${CMAKE_BINARY_DIR}/fuzz 10)
set_tests_properties(fuzz_short PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200 ENVIRONMENT "LC_ALL=C.UTF-8" LABELS fuzz)

# libFuzzer targets for the input tests, the template engine and the start-up
# file check. They are built only by a clang whose libFuzzer links
# (bench/fuzz/run.sh makes such a build); elsewhere they are left out.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }
]] SOLICITUDES_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)

if(SOLICITUDES_HAVE_LIBFUZZER)
  set(fuzzers)
  foreach(name IN ITEMS date number template startup)
    add_executable(fuzz_${name} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${name}.cpp)
    target_link_libraries(fuzz_${name} PRIVATE core)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SOLICITUDES_BENCH_BIN}/fuzz)
    list(APPEND fuzzers fuzz_${name})
  endforeach()
  add_custom_target(fuzzers DEPENDS ${fuzzers} emptydb)
endif()

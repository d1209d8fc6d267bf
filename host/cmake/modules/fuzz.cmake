# libFuzzer target for the command argument reader and the stored sign-in reader. It needs clang with its
# fuzzer runtime (scripts/deps/fuzz.apt), so it is built by clang directly, beside the g++ build of the rest.
# The ctest entry is a short run (label "fuzz"); a longer one: build/fuzz_command_args -max_total_time=600 <dir>.
find_program(ZELMO_CLANGXX NAMES clang++ clang++-14)
if(ZELMO_CLANGXX)
  set(ZELMO_FUZZ_SOURCES
    "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/command_args_fuzz.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/src/app/command_args.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/src/app/login/login_json.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/src/app/utf8_text.cpp")
  set(ZELMO_FUZZER "${CMAKE_CURRENT_BINARY_DIR}/fuzz_command_args")
  add_custom_command(
    OUTPUT "${ZELMO_FUZZER}"
    COMMAND "${ZELMO_CLANGXX}" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -I "${CMAKE_CURRENT_SOURCE_DIR}/src" ${ZELMO_FUZZ_SOURCES} -o "${ZELMO_FUZZER}"
    DEPENDS ${ZELMO_FUZZ_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/src/app/command_args.h"
            "${CMAKE_CURRENT_SOURCE_DIR}/src/app/login/login_json.h"
    COMMENT "Building the argument reader fuzzer with clang")
  add_custom_target(build_fuzz_command_args ALL DEPENDS "${ZELMO_FUZZER}")
  # New inputs go to a scratch folder; the checked-in seeds are only read.
  add_test(NAME fuzz_command_args
    COMMAND sh -c "rm -rf fuzz_corpus && mkdir fuzz_corpus && exec \"$0\" -max_total_time=5 -seed=1 -timeout=5 -rss_limit_mb=1024 -print_final_stats=1 fuzz_corpus \"$1\""
            "${ZELMO_FUZZER}" "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/command_args"
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  set_tests_properties(fuzz_command_args PROPERTIES LABELS "fuzz" TIMEOUT 120)
else()
  message(STATUS "clang++ not found: the argument reader fuzzer is not built")
endif()

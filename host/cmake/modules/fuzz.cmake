# libFuzzer target for the command argument reader and the stored sign-in reader. It needs clang with its
# fuzzer runtime (scripts/deps/fuzz.apt), so it is built by clang directly, beside the g++ build of the rest.
# The ctest entry is a short run (label "fuzz"); a longer one: build/fuzz_command_args -max_total_time=600 <dir>.
find_program(ZELMO_CLANGXX NAMES clang++ clang++-14)
if(ZELMO_CLANGXX)
  set(ZELMO_FUZZ_SOURCES
    "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/command_args_fuzz.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/src/base/command_args.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/src/app/login/login_json.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/src/base/utf8_text.cpp")
  set(ZELMO_FUZZER "${CMAKE_CURRENT_BINARY_DIR}/fuzz_command_args")
  add_custom_command(
    OUTPUT "${ZELMO_FUZZER}"
    COMMAND "${ZELMO_CLANGXX}" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -I "${CMAKE_CURRENT_SOURCE_DIR}/src" ${ZELMO_FUZZ_SOURCES} -o "${ZELMO_FUZZER}"
    DEPENDS ${ZELMO_FUZZ_SOURCES} "${CMAKE_CURRENT_SOURCE_DIR}/src/base/command_args.h"
            "${CMAKE_CURRENT_SOURCE_DIR}/src/app/login/login_json.h"
    COMMENT "Building the argument reader fuzzer with clang")
  add_custom_target(build_fuzz_command_args ALL DEPENDS "${ZELMO_FUZZER}")
  # New inputs go to a scratch folder; the checked-in seeds are only read. One input may take 5 s (scaled).
  zelmo_scaled_seconds(ZELMO_FUZZ_INPUT_TIMEOUT 5)
  add_test(NAME fuzz_command_args
    COMMAND sh -c "rm -rf fuzz_corpus && mkdir fuzz_corpus && exec \"$0\" -max_total_time=5 -seed=1 -timeout=${ZELMO_FUZZ_INPUT_TIMEOUT} -rss_limit_mb=1024 -print_final_stats=1 fuzz_corpus \"$1\""
            "${ZELMO_FUZZER}" "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/command_args"
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  set_tests_properties(fuzz_command_args PROPERTIES LABELS "fuzz" TIMEOUT 120)
else()
  message(STATUS "clang++ not found: the argument reader fuzzer is not built")
endif()

# A suite of libFuzzer targets of the clang project in fuzz/: built with the rest (target <suite>_fuzzers, in a build
# folder of the suite's own, so suites build side by side), then one test per target that runs it for
# ZELMO_FUZZ_SECONDS (default 5; e.g. ZELMO_FUZZ_SECONDS=600 ctest -R host_fuzz_seam for a longer run) on its seeds
# in fuzz/seeds/<target>. Without clang's libFuzzer nothing is built and the tests skip.
function(zelmo_fuzz_suite suite labels)
  set(build ${CMAKE_CURRENT_BINARY_DIR}/${suite})
  set(programs ${ARGN})
  list(TRANSFORM programs PREPEND fuzz_)
  # Always run: the fuzz project's own ninja knows what is out of date.
  add_custom_target(${suite}_fuzzers ALL
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/build_fuzzers.sh ${CMAKE_CURRENT_SOURCE_DIR}/fuzz ${build} ${programs}
    COMMENT "Building the fuzzers of ${suite} with clang" USES_TERMINAL)
  foreach(target ${ARGN})
    add_test(NAME ${suite}_${target}
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run_fuzzer.sh ${build} ${target}
              ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${target})
    set_tests_properties(${suite}_${target} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 3600 LABELS "${labels}")
  endforeach()
endfunction()

# The seam's messages through the dispatcher, and the SQL service's arguments (these build most of the host).
zelmo_fuzz_suite(host_fuzz "fuzz" seam_message sql_args)

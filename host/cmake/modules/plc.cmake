# PLC reader: an independent check of its frames with tshark's EtherNet/IP and CIP dissectors, and the fuzzers
# of its two parsers (a small clang project of its own, see fuzz/).

add_executable(plc_capture_read tests/plc_capture/capture_read.cpp tests/support/enip_responder.cpp)
target_include_directories(plc_capture_read PRIVATE tests)
target_link_libraries(plc_capture_read PRIVATE zelmo_core)

# A stand-in PLC for end-to-end tests (tools/enip_responder.cpp); a test fixture, never installed.
add_executable(enip_responder tools/enip_responder.cpp tests/support/enip_responder.cpp)
target_include_directories(enip_responder PRIVATE tests)
target_link_libraries(enip_responder PRIVATE Threads::Threads nlohmann_json::nlohmann_json)
target_compile_options(enip_responder PRIVATE -Wall -Wextra)

# Skips (exit 77) where tshark is not installed.
add_test(NAME plc_tshark_dissects_read
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/plc_capture/tshark_check.sh $<TARGET_FILE:plc_capture_read>)
set_tests_properties(plc_tshark_dissects_read PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS plc)

# Fuzzers: built by a test of their own with clang (ASan + UBSan), then each run for ZELMO_FUZZ_SECONDS
# (default 5; e.g. ZELMO_FUZZ_SECONDS=600 ctest -R plc_fuzz for a longer run). Skipped without clang's libFuzzer.
set(PLC_FUZZ_BUILD ${CMAKE_CURRENT_BINARY_DIR}/plc_fuzz)
add_test(NAME plc_fuzz_build
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/build_fuzzers.sh ${CMAKE_CURRENT_SOURCE_DIR}/fuzz ${PLC_FUZZ_BUILD})
set_tests_properties(plc_fuzz_build PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS "plc;fuzz" FIXTURES_SETUP plc_fuzzers)
foreach(target variable_name read_reply)
  add_test(NAME plc_fuzz_${target}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run_fuzzer.sh ${PLC_FUZZ_BUILD} ${target}
            ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${target})
  set_tests_properties(plc_fuzz_${target} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 3600 LABELS "plc;fuzz" FIXTURES_REQUIRED plc_fuzzers)
endforeach()

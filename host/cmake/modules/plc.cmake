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

# Fuzzers of the two parsers (zelmo_fuzz_suite in fuzz.cmake): built as plc_fuzz_fuzzers, run by the tests
# plc_fuzz_variable_name and plc_fuzz_read_reply.
zelmo_fuzz_suite(plc_fuzz "plc;fuzz" variable_name read_reply)

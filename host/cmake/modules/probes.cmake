# The network probes' tests against real test hosts: zelmo_tests runs inside a private test network that
# scripts/testnet creates for this run and removes afterwards. Outside it those tests skip.
add_test(NAME probes_test_network
  COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/testnet" run -- $<TARGET_FILE:zelmo_tests> --gtest_filter=ProbesNetns.*)
set_tests_properties(probes_test_network PROPERTIES TIMEOUT 300 LABELS "netns")

# Benchmarks against nmap and `xargs -P48 ping`, built and run on demand by bench/probes/run (not part of the tests).
add_executable(probes_bench EXCLUDE_FROM_ALL
  "${CMAKE_CURRENT_SOURCE_DIR}/../bench/probes/probes_bench.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/tcp_listeners.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/test_network.cpp")
target_include_directories(probes_bench PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
target_link_libraries(probes_bench PRIVATE zelmo_core)

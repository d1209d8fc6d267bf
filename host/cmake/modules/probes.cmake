# The network probes' tests against real test hosts: zelmo_tests runs inside a private test network that
# scripts/testnet creates for this run and removes afterwards. Outside it those tests skip.
add_test(NAME probes_test_network
  COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/testnet" run -- $<TARGET_FILE:zelmo_tests> --gtest_filter=ProbesNetns.*)
set_tests_properties(probes_test_network PROPERTIES TIMEOUT 300 LABELS "netns")

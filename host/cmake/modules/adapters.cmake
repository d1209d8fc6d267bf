# Network adapters: the root helper that performs the adapter changes, its polkit action, and the tests that
# change adapters inside a network namespace of their own.
include(GNUInstallDirs)

add_executable(zelmo-net-helper
  tools/zelmo-net-helper.cpp
  src/network/adapter_args.cpp
  src/network/process_runner.cpp
  src/base/utf8_text.cpp
  src/base/ipv4_rules.cpp)
target_include_directories(zelmo-net-helper PRIVATE src)
target_compile_options(zelmo-net-helper PRIVATE -Wall -Wextra)
target_link_libraries(zelmo-net-helper PRIVATE nlohmann_json::nlohmann_json)
# The program looks for the helper beside its own executable.
add_dependencies(zelmo-intern zelmo-net-helper)

set(ZELMO_NET_HELPER_INSTALLED "${CMAKE_INSTALL_FULL_BINDIR}/zelmo-net-helper")
configure_file(packaging/no.zelmo.intern.net-helper.policy.in
  "${CMAKE_CURRENT_BINARY_DIR}/no.zelmo.intern.net-helper.policy" @ONLY)
install(TARGETS zelmo-intern zelmo-net-helper RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/no.zelmo.intern.net-helper.policy"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/polkit-1/actions)

# Changes on real links, as root, inside a namespace that the wrapper creates and always removes.
add_executable(zelmo_adapter_netns_tests tests/netns/adapter_netns_test.cpp)
target_include_directories(zelmo_adapter_netns_tests PRIVATE tests)
target_link_libraries(zelmo_adapter_netns_tests PRIVATE zelmo_core GTest::gtest GTest::gtest_main)
add_dependencies(zelmo_adapter_netns_tests zelmo-net-helper)
add_test(NAME adapters_netns
  COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tests/netns/with_test_netns.sh" $<TARGET_FILE:zelmo_adapter_netns_tests>)
set_tests_properties(adapters_netns PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)

# Window tests: the real window on a private virtual display (Xvfb + openbox), labelled "window", with a longer
# timeout. Only where WebKitGTK is there.
if(WEBKIT_FOUND)
  add_executable(zelmo_window_tests tests/window/window_transport_test.cpp $<TARGET_OBJECTS:zelmo_settings>)
  target_link_libraries(zelmo_window_tests PRIVATE zelmo_core zelmo_webfiles GTest::gtest)
  set(ZELMO_WITH_DISPLAY "${CMAKE_CURRENT_SOURCE_DIR}/tests/window/with_display.sh")
  add_test(NAME window.transport COMMAND ${ZELMO_WITH_DISPLAY} $<TARGET_FILE:zelmo_window_tests>
           --gtest_filter=-AssistantWindow.*)
  # The assistant page against a stand-in of the company's service on the page's fixed loopback port: inside a
  # private test network, so that port never collides with anything else on the machine.
  add_test(NAME window.assistant
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/testnet" run -- ${ZELMO_WITH_DISPLAY}
                   $<TARGET_FILE:zelmo_window_tests> --gtest_filter=AssistantWindow.*)
  add_test(NAME window.program
           COMMAND ${ZELMO_WITH_DISPLAY} ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/window_program_test.sh
                   $<TARGET_FILE:zelmo-intern> ${CMAKE_CURRENT_BINARY_DIR}/window-screenshots)
  set_tests_properties(window.transport window.program window.assistant PROPERTIES LABELS window TIMEOUT 300 RUN_SERIAL TRUE)
endif()

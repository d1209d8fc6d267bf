# Window tests: the real window on a private virtual display (Xvfb + openbox), labelled "window", with a longer
# timeout. Only where WebKitGTK is there.
if(WEBKIT_FOUND)
  add_executable(zelmo_window_tests tests/window/window_transport_test.cpp tests/window/window_surfaces_test.cpp
    tests/window/window_features_test.cpp tests/window/window_keyboard_test.cpp tests/window/window_input_order_test.cpp
    tests/window/window_page_documents_test.cpp
    tests/window/window_test_main.cpp
                                    $<TARGET_OBJECTS:zelmo_settings>)
  target_include_directories(zelmo_window_tests PRIVATE tests)
  target_compile_definitions(zelmo_window_tests PRIVATE
    ZELMO_WINDOW_SCREENSHOTS="${CMAKE_CURRENT_BINARY_DIR}/window-screenshots")
  target_link_libraries(zelmo_window_tests PRIVATE zelmo_core zelmo_webfiles GTest::gtest)
  # The browser abilities, each proven by a probe of a small page of its own.
  add_executable(zelmo_window_ability_tests tests/window/window_abilities_test.cpp tests/window/window_test_main.cpp
                                            tests/support/fixture_table.cpp tests/support/temp_dir.cpp
                                            $<TARGET_OBJECTS:zelmo_settings>)
  target_include_directories(zelmo_window_ability_tests PRIVATE tests)
  target_compile_definitions(zelmo_window_ability_tests PRIVATE
    ZELMO_ABILITY_PAGE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/window/ability_page"
    ZELMO_WINDOW_SCREENSHOTS="${CMAKE_CURRENT_BINARY_DIR}/window-screenshots")
  target_link_libraries(zelmo_window_ability_tests PRIVATE zelmo_core GTest::gtest)
  set(ZELMO_WITH_DISPLAY "${CMAKE_CURRENT_SOURCE_DIR}/tests/window/with_display.sh")
  add_test(NAME window.transport COMMAND ${ZELMO_WITH_DISPLAY} $<TARGET_FILE:zelmo_window_tests>
           --gtest_filter=-AssistantWindow.*:ServiceWindow.*:ShipWindow.*:VncWindow.*:AutotuneWindow.*:TicketWindow.*:KeyboardWindow.*)
  # The assistant page against a stand-in of the company's service on the page's fixed loopback port: inside a
  # private test network, so that port never collides with anything else on the machine.
  add_test(NAME window.assistant
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/testnet" run -- ${ZELMO_WITH_DISPLAY}
                   $<TARGET_FILE:zelmo_window_tests> --gtest_filter=AssistantWindow.*)
  # The calculator's copy to the X clipboard, inside a private test network for the same reason.
  add_test(NAME window.service
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/testnet" run -- ${ZELMO_WITH_DISPLAY}
                   $<TARGET_FILE:zelmo_window_tests> --gtest_filter=ServiceWindow.*)
  # The ship page beside the stand-in service (its sample data, the map's tile fixture), in a private test network.
  add_test(NAME window.ships
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/testnet" run --
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/with_standin.sh ${ZELMO_WITH_DISPLAY}
                   $<TARGET_FILE:zelmo_window_tests> --gtest_filter=ShipWindow.*)
  # The VNC viewer through a real bridge to an Xvnc on loopback, inside a private test network like the program.
  add_test(NAME window.vnc
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/testnet" run -- ${ZELMO_WITH_DISPLAY}
                   $<TARGET_FILE:zelmo_window_tests> --gtest_filter=VncWindow.*)
  # The autotune page's demo, analysis image and save dialog, inside a private test network for the same reason.
  add_test(NAME window.autotune
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/testnet" run -- ${ZELMO_WITH_DISPLAY}
                   $<TARGET_FILE:zelmo_window_tests> --gtest_filter=AutotuneWindow.*)
  # A ticket's page against the stand-in of the company service (sample data), inside a private test network.
  add_test(NAME window.tickets
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/testnet" run --
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/with_standin.sh ${ZELMO_WITH_DISPLAY}
                   $<TARGET_FILE:zelmo_window_tests> --gtest_filter=TicketWindow.*)
  # The window by keyboard alone (real key presses of the display): sign-in, Tab to a visible ring, overlays by Enter
  # and Escape; beside the stand-in, in a private test network.
  add_test(NAME window.keyboard
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/testnet" run --
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/with_standin.sh ${ZELMO_WITH_DISPLAY}
                   $<TARGET_FILE:zelmo_window_tests> --gtest_filter=KeyboardWindow.*)
  add_test(NAME window.abilities COMMAND ${ZELMO_WITH_DISPLAY} $<TARGET_FILE:zelmo_window_ability_tests>)
  add_test(NAME window.program
           COMMAND ${ZELMO_WITH_DISPLAY} ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/window_program_test.sh
                   $<TARGET_FILE:zelmo-intern> ${CMAKE_CURRENT_BINARY_DIR}/window-screenshots)
  # Every signed-in page at every width of the browser's layout walk, checked by the same in-page check, in a private
  # test network beside the stand-in (about three minutes); pictures of faulty pages in window-screenshots/layout.
  add_executable(window_layout_walk tests/window/window_layout_walk.cpp $<TARGET_OBJECTS:zelmo_settings>)
  target_include_directories(window_layout_walk PRIVATE tests)
  target_link_libraries(window_layout_walk PRIVATE zelmo_core zelmo_webfiles)
  add_test(NAME window.layout
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/testnet" run --
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/window_layout_walk.sh
                   ${CMAKE_CURRENT_BINARY_DIR}/window-screenshots/layout)
  set_tests_properties(window.layout PROPERTIES ENVIRONMENT "ZELMO_BUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}")
  set_tests_properties(window.transport window.abilities window.program window.assistant window.service window.ships
                       window.vnc window.autotune window.tickets window.keyboard window.layout PROPERTIES LABELS window TIMEOUT 300 RUN_SERIAL TRUE)
  # The service pages include the HL40 page's 50 MB model, drawn by the software renderer.
  set_tests_properties(window.service window.layout PROPERTIES TIMEOUT 600)
endif()

# The soak run of the window: by hand for half an hour (host/tests/window/window_soak.sh MINUTES), and for a few
# minutes among the window tests (window.soak), beside the stand-in in a private test network.
if(WEBKIT_FOUND)
  add_executable(window_soak tests/window/window_soak.cpp $<TARGET_OBJECTS:zelmo_settings>)
  target_include_directories(window_soak PRIVATE tests)
  target_link_libraries(window_soak PRIVATE zelmo_core zelmo_webfiles)
  # Its web process extension, alone in a folder of its own: the web view loads every module of that folder.
  pkg_check_modules(WEBKIT_EXTENSION REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1)
  add_library(soak_collect MODULE tests/window/soak_collect_extension.cpp)
  target_compile_options(soak_collect PRIVATE -Wall -Wextra)
  target_link_libraries(soak_collect PRIVATE PkgConfig::WEBKIT_EXTENSION)
  set_target_properties(soak_collect PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/soak-extensions")
  add_dependencies(window_soak soak_collect)
  target_compile_definitions(window_soak PRIVATE ZELMO_SOAK_EXTENSIONS="${CMAKE_BINARY_DIR}/soak-extensions")
  # Not serial: it has a display, a test network and a stand-in of its own, and judges nothing by time.
  add_test(NAME window.soak
           COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/../scripts/testnet" run --
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/with_standin.sh ${ZELMO_WITH_DISPLAY}
                   $<TARGET_FILE:window_soak> 7)
  set_tests_properties(window.soak PROPERTIES LABELS window TIMEOUT 900)
  # A scripted walk through the real window, for looking at pages by hand: host/tests/window/window_walk.sh STEPS.
  add_executable(window_walk EXCLUDE_FROM_ALL tests/window/window_walk.cpp $<TARGET_OBJECTS:zelmo_settings>)
  target_include_directories(window_walk PRIVATE tests)
  target_link_libraries(window_walk PRIVATE zelmo_core zelmo_webfiles)
  # The window's half of the typing benchmark, run on demand by bench/window_typing/run.
  add_executable(window_typing_bench EXCLUDE_FROM_ALL "${CMAKE_CURRENT_SOURCE_DIR}/../bench/window_typing/window_typing_bench.cpp"
                                     $<TARGET_OBJECTS:zelmo_settings>)
  target_include_directories(window_typing_bench PRIVATE tests)
  target_link_libraries(window_typing_bench PRIVATE zelmo_core zelmo_webfiles)
  # The window's half of the 3D viewer benchmark, run on demand by bench/model-viewer/run.
  add_executable(model_viewer_window EXCLUDE_FROM_ALL "${CMAKE_CURRENT_SOURCE_DIR}/../bench/model-viewer/model_viewer_window.cpp"
                                     $<TARGET_OBJECTS:zelmo_settings>)
  target_include_directories(model_viewer_window PRIVATE tests)
  target_link_libraries(model_viewer_window PRIVATE zelmo_core zelmo_webfiles)
endif()

# First paint of the window against serve mode in Chromium, run on demand by bench/first_paint/run.
# Xlib through pkg-config: CMake's own X11 search compiles test programs, two seconds of every first configure.
pkg_check_modules(X11 IMPORTED_TARGET x11)
if(WEBKIT_FOUND AND X11_FOUND)
  add_executable(first_paint_bench EXCLUDE_FROM_ALL "${CMAKE_CURRENT_SOURCE_DIR}/../bench/first_paint/first_paint_bench.cpp")
  target_include_directories(first_paint_bench PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  target_link_libraries(first_paint_bench PRIVATE PkgConfig::X11)
endif()

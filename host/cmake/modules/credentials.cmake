# The remembered sign-in against a real Secret Service: gnome-keyring in a private D-Bus session. The normal
# zelmo_tests run skips these cases (it has no Secret Service).
add_test(NAME secret_service_login_store
  COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/with_secret_service.sh" $<TARGET_FILE:zelmo_tests>
          --gtest_filter=*SecretService*:login_commands.*)
set_tests_properties(secret_service_login_store PROPERTIES LABELS "keyring" TIMEOUT 120)

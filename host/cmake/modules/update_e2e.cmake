# The update test variant of the program, zelmo-intern-update-e2e: the same program with its own build settings,
# so the end-to-end tests can publish a signed release on the company-service stand-in and watch this program
# install it. It asks the stand-in's HTTPS update server on 127.0.0.1:18443, trusts that server's throwaway
# certificate, and checks installers against a minisign key made here. The product (zelmo-intern) is untouched.
#
# zelmo-intern-local, the program that scripts/run starts, has the same settings: it asks the stand-in for its
# version and updates as its page asks the stand-in for everything else. It is a program file of its own because an
# installed update replaces it, which must not touch the copy the end-to-end tests start from.
#
# Made once per build folder, at configure time, in <build>/update-e2e/:
#   minisign.key, minisign.pub   the signing key pair (no password); the e2e tests sign releases with the secret key
#   tls-cert.pem, tls-key.pem    the stand-in's self-signed certificate for IP 127.0.0.1, and its key
find_program(ZELMO_MINISIGN minisign)
find_program(ZELMO_OPENSSL openssl)
if(NOT ZELMO_MINISIGN OR NOT ZELMO_OPENSSL)
  message(WARNING "zelmo-intern-update-e2e is not built: it needs the tools minisign and openssl "
                  "(Debian packages minisign, openssl). The end-to-end update tests will fail without it.")
  return()
endif()

set(ZELMO_UPDATE_E2E_DIR "${CMAKE_CURRENT_BINARY_DIR}/update-e2e")
set(ZELMO_UPDATE_E2E_PORT 18443)
file(MAKE_DIRECTORY "${ZELMO_UPDATE_E2E_DIR}")

if(NOT EXISTS "${ZELMO_UPDATE_E2E_DIR}/minisign.key" OR NOT EXISTS "${ZELMO_UPDATE_E2E_DIR}/minisign.pub")
  execute_process(
    COMMAND "${ZELMO_MINISIGN}" -G -W -f -p minisign.pub -s minisign.key
    WORKING_DIRECTORY "${ZELMO_UPDATE_E2E_DIR}"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "minisign could not make the update test key: ${err}")
  endif()
endif()

if(NOT EXISTS "${ZELMO_UPDATE_E2E_DIR}/tls-cert.pem" OR NOT EXISTS "${ZELMO_UPDATE_E2E_DIR}/tls-key.pem")
  execute_process(
    COMMAND "${ZELMO_OPENSSL}" req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3650
            -subj "/CN=ZELMO update test server" -addext "subjectAltName=IP:127.0.0.1"
            -keyout tls-key.pem -out tls-cert.pem
    WORKING_DIRECTORY "${ZELMO_UPDATE_E2E_DIR}"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl could not make the update test certificate: ${err}")
  endif()
endif()

# The public key setting is the Base64 form of the whole .pub file; a new key pair (files removed) reconfigures.
execute_process(COMMAND base64 -w0 "${ZELMO_UPDATE_E2E_DIR}/minisign.pub"
  OUTPUT_VARIABLE ZELMO_UPDATE_E2E_PUBKEY RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR ZELMO_UPDATE_E2E_PUBKEY STREQUAL "")
  message(FATAL_ERROR "could not encode ${ZELMO_UPDATE_E2E_DIR}/minisign.pub")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZELMO_UPDATE_E2E_DIR}/minisign.pub")

add_library(zelmo_settings_update_e2e OBJECT settings/build_settings.cpp)
target_include_directories(zelmo_settings_update_e2e PRIVATE src)
target_compile_definitions(zelmo_settings_update_e2e PRIVATE
  ZELMO_SERVICE_HOST="${ZELMO_SERVICE_HOST}"
  ZELMO_UPDATE_ENDPOINT="https://127.0.0.1:${ZELMO_UPDATE_E2E_PORT}/api/v3/app/update/vendra/{{target}}/{{arch}}/{{current_version}}"
  ZELMO_UPDATER_PUBKEY="${ZELMO_UPDATE_E2E_PUBKEY}"
  ZELMO_UPDATER_CA_FILE="${ZELMO_UPDATE_E2E_DIR}/tls-cert.pem")

foreach(variant zelmo-intern-update-e2e zelmo-intern-local)
  add_executable(${variant} src/app/main.cpp $<TARGET_OBJECTS:zelmo_settings_update_e2e>)
  target_link_libraries(${variant} PRIVATE zelmo_core zelmo_webfiles)
  # The program looks for its root helper beside its own executable.
  add_dependencies(${variant} zelmo-net-helper)
endforeach()

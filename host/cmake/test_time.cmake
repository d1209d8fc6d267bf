# Time limits of the tests on a busy machine. Every limit a test sets is what it needs on a quiet machine, times
# one scale: ZELMO_TEST_TIME_SCALE, a number read from the environment when the build is configured (scripts/test
# configures on every run). The default 3 holds beside a load of twice the cores: each runnable thread then gets
# about half a core, so work takes about twice its quiet time, and the third share is for waits in the scheduler's
# queue and on the disk that come with such a load. The tests' own waits (GoogleTest helpers, the window's shell
# scripts) read the same variable; every test gets the configured value, so the outer and inner limits agree.
set(ZELMO_TEST_TIME_SCALE_DEFAULT 3)
if(DEFINED ENV{ZELMO_TEST_TIME_SCALE} AND NOT "$ENV{ZELMO_TEST_TIME_SCALE}" STREQUAL "")
  set(ZELMO_TEST_TIME_SCALE "$ENV{ZELMO_TEST_TIME_SCALE}")
else()
  set(ZELMO_TEST_TIME_SCALE ${ZELMO_TEST_TIME_SCALE_DEFAULT})
endif()
# The scale in thousandths: CMake's arithmetic knows only whole numbers.
if(ZELMO_TEST_TIME_SCALE MATCHES "^0*([0-9]+)(\\.([0-9]*))?$")
  string(SUBSTRING "${CMAKE_MATCH_3}000" 0 3 _zelmo_scale_fraction)
  math(EXPR ZELMO_TEST_TIME_SCALE_MILLI "${CMAKE_MATCH_1} * 1000 + 1${_zelmo_scale_fraction} - 1000")
endif()
if(NOT ZELMO_TEST_TIME_SCALE_MILLI GREATER 0)
  message(FATAL_ERROR "ZELMO_TEST_TIME_SCALE must be a positive number such as 3 or 1.5, not '${ZELMO_TEST_TIME_SCALE}'")
endif()
message(STATUS "Test time limits scaled by ${ZELMO_TEST_TIME_SCALE} (ZELMO_TEST_TIME_SCALE)")

# out = seconds times the scale, rounded up.
function(zelmo_scaled_seconds out seconds)
  math(EXPR scaled "(${seconds} * ${ZELMO_TEST_TIME_SCALE_MILLI} + 999) / 1000")
  set(${out} ${scaled} PARENT_SCOPE)
endfunction()

# Scales the TIMEOUT of every test added so far in this folder (each one states its quiet-machine limit; a test
# without one gets CTest's default of 1500 s, scaled) and hands the scale to the test's environment.
function(zelmo_scale_test_timeouts)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
      set(timeout 1500)
    endif()
    zelmo_scaled_seconds(timeout ${timeout})
    set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "ZELMO_TEST_TIME_SCALE=${ZELMO_TEST_TIME_SCALE}")
  endforeach()
endfunction()

# ---- providers: race tests, also run by `make test-tsan` (ctest -L race) --
# Only the ThreadSanitizer build runs them apart: the sanitizer build's
# suites run them already.
if(TUNEMOOR_TSAN)
  add_test(NAME providers.races COMMAND ${TUNEMOOR_TEST_TARGET} --gtest_filter=*Race*)
  set_tests_properties(providers.races PROPERTIES LABELS "providers;race"
      ENVIRONMENT "${TUNEMOOR_TEST_ENV};TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
endif()
# ---- end providers ---------------------------------------------------------
# The providers' tests: the online stand-in as a child process, started the
# way the client library's tests start it.
target_link_libraries(${TUNEMOOR_TEST_TARGET} PRIVATE orbwire_test_support)
target_include_directories(${TUNEMOOR_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/OrbwireAPI)
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE
    TUNEMOOR_ORBWIRE_STANDIN="$<TARGET_FILE:orbwire-standin>")
add_dependencies(${TUNEMOOR_TEST_TARGET} orbwire-standin services_fixtures)
# Remote configurations naming the stand-in's port are signed while the test runs.
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE
    TUNEMOOR_REMOTE_CONFIG_SIGNER="$<TARGET_FILE:remote-config-signer>")
add_dependencies(${TUNEMOOR_TEST_TARGET} remote-config-signer)

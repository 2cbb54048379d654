# ---- providers: race tests, also run by `make test-tsan` (ctest -L race) --
add_test(NAME providers.races COMMAND ${TUNEMOOR_TEST_TARGET} --gtest_filter=*Race*)
set_tests_properties(providers.races PROPERTIES LABELS "providers;race"
    ENVIRONMENT "${TUNEMOOR_TEST_ENV};TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
# ---- end providers ---------------------------------------------------------

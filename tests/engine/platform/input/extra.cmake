# The ThreadSanitizer build runs the touch input race test on its own (`make test-tsan`).
if(TUNEMOOR_TSAN)
  add_test(NAME platform.TouchInputRace
      COMMAND env TSAN_OPTIONS=halt_on_error=1
              $<TARGET_FILE:${TUNEMOOR_TEST_TARGET}> --gtest_filter=TouchInputRace.*)
  set_tests_properties(platform.TouchInputRace PROPERTIES LABELS race)
endif()

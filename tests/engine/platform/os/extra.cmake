# The ThreadSanitizer build runs the task queue race test on its own (`make test-tsan`).
if(TUNEMOOR_TSAN)
  add_test(NAME platform.TaskQueueRace
      COMMAND env TSAN_OPTIONS=halt_on_error=1
              $<TARGET_FILE:${TUNEMOOR_TEST_TARGET}> --gtest_filter=TaskQueueRace.*)
  set_tests_properties(platform.TaskQueueRace PROPERTIES LABELS race)
endif()

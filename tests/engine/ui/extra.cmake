# The string tables compiled for the core tests serve the UI's registry tests.
if(TARGET files_b_core_fixtures)
  add_dependencies(${TUNEMOOR_TEST_TARGET} files_b_core_fixtures)
endif()

# The string tables compiled for the core tests serve the UI's registry tests.
if(TARGET files_b_core_fixtures)
  add_dependencies(${TUNEMOOR_TEST_TARGET} files_b_core_fixtures)
endif()
# The headless GL fixture of the render tests draws the UI's blank texture.
target_link_libraries(${TUNEMOOR_TEST_TARGET} PRIVATE render_test_support)
# The sample screens compiled by the screen compiler are read back by the
# round-trip test.
if(TARGET ui_screens)
  add_dependencies(${TUNEMOOR_TEST_TARGET} ui_screens)
endif()
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE TUNEMOOR_BUNDLE_DIR="${CMAKE_BINARY_DIR}/bundle/DataIOS")

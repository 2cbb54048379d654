# The screen tests run over the built bundle's compiled screens.
if(TARGET bundle)
  tunemoor_test_runtime_needs(${TUNEMOOR_TEST_TARGET} bundle)
endif()
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE
    TUNEMOOR_SCREENS_BUNDLE="${CMAKE_BINARY_DIR}/bundle")

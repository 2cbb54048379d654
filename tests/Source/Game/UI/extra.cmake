# The widget gallery is drawn on the headless GL context over the built
# bundle's sample art and compiled screens.
target_link_libraries(${TUNEMOOR_TEST_TARGET} PRIVATE render_test_support)
if(TARGET bundle)
  tunemoor_test_runtime_needs(${TUNEMOOR_TEST_TARGET} bundle)
endif()
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE
    TUNEMOOR_GAMEUI_BUNDLE_STAGE="${CMAKE_BINARY_DIR}/bundle/DataIOS")

# The game object starts the render device on the engine's headless context.
target_link_libraries(${TUNEMOOR_TEST_TARGET} PRIVATE render_test_support)

# The headless boot runs the game binary over the bundle the build makes.
set(_app_runtime_needs "")
foreach(_need bundle tunemoor)
  if(TARGET ${_need})
    list(APPEND _app_runtime_needs ${_need})
  endif()
endforeach()
if(_app_runtime_needs)
  tunemoor_test_runtime_needs(${TUNEMOOR_TEST_TARGET} ${_app_runtime_needs})
endif()
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE
    TUNEMOOR_APP_BUNDLE="${CMAKE_BINARY_DIR}/bundle"
    TUNEMOOR_GAME_BINARY="${CMAKE_BINARY_DIR}/tunemoor")
# The game binary against the online stand-in, started the way the client
# library's tests start it.
target_link_libraries(${TUNEMOOR_TEST_TARGET} PRIVATE orbwire_test_support)
target_include_directories(${TUNEMOOR_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/OrbwireAPI)
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE
    TUNEMOOR_ORBWIRE_STANDIN="$<TARGET_FILE:orbwire-standin>")
add_dependencies(${TUNEMOOR_TEST_TARGET} orbwire-standin)

# The hub frame benchmark walks the game with the play-through's fixture: its
# helpers, the headless GL fixture and the online stand-in as the app tests
# have them, over the build's bundle.
# Without the tests there is no fixture to walk the game with: the benchmark
# is left out rather than failing the configure.
if(NOT TUNEMOOR_TESTS)
  set_target_properties(bench_hub_frame PROPERTIES EXCLUDE_FROM_ALL ON)
  return()
endif()
target_sources(bench_hub_frame PRIVATE
    ${CMAKE_SOURCE_DIR}/tests/app/PlayThrough.cpp
    ${CMAKE_SOURCE_DIR}/tests/app/GamePlayThroughTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/app/PlayThroughHubSteps.cpp)
target_link_libraries(bench_hub_frame PRIVATE render_test_support orbwire_test_support GTest::gtest)
target_include_directories(bench_hub_frame PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/OrbwireAPI)
target_compile_definitions(bench_hub_frame PRIVATE
    TUNEMOOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TUNEMOOR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    TUNEMOOR_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}/tests"
    TUNEMOOR_APP_BUNDLE="${CMAKE_BINARY_DIR}/bundle"
    TUNEMOOR_GAME_BINARY="${CMAKE_BINARY_DIR}/tunemoor")
set_target_properties(bench_hub_frame PROPERTIES UNITY_BUILD OFF)
if(TARGET bundle)
  add_dependencies(bench_hub_frame bundle)
endif()

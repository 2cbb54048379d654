# The boot benchmark runs the game binary over the build's bundle, beside the
# online stand-in the tests start.
target_compile_definitions(bench_app_boot PRIVATE TUNEMOOR_GAME_BINARY="${CMAKE_BINARY_DIR}/tunemoor"
                           TUNEMOOR_BUNDLE_DIR="${CMAKE_BINARY_DIR}/bundle"
                           TUNEMOOR_ORBWIRE_STANDIN="$<TARGET_FILE:orbwire-standin>")
target_sources(bench_app_boot PRIVATE ${CMAKE_SOURCE_DIR}/tests/OrbwireAPI/support/StandinProcess.cpp)
target_include_directories(bench_app_boot PRIVATE ${CMAKE_SOURCE_DIR}/tests/OrbwireAPI)
target_link_libraries(bench_app_boot PRIVATE PkgConfig::CURL)
add_dependencies(bench_app_boot orbwire-standin)
if(TARGET tunemoor)
  add_dependencies(bench_app_boot tunemoor)
endif()
# The runs read the build's bundle: without it they would time a game with no data.
if(TARGET bundle)
  add_dependencies(bench_app_boot bundle)
endif()

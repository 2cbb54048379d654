# The boot benchmark runs the game binary over the build's bundle.
target_compile_definitions(bench_app_boot PRIVATE TUNEMOOR_GAME_BINARY="${CMAKE_BINARY_DIR}/tunemoor"
                           TUNEMOOR_BUNDLE_DIR="${CMAKE_BINARY_DIR}/bundle")
if(TARGET tunemoor)
  add_dependencies(bench_app_boot tunemoor)
endif()

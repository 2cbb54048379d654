# The screen benchmark reads the component type files from the source tree's data/.
target_compile_definitions(bench_ui_screen_load PRIVATE TUNEMOOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

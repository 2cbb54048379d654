# The widget benchmark reads the shaders from the source tree's data/.
target_compile_definitions(bench_widgets PRIVATE TUNEMOOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

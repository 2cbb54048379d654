# The sprite batch benchmark reads the shaders from the source tree's data/.
target_compile_definitions(bench_sprite_batch PRIVATE TUNEMOOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

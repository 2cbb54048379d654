# The particle benchmark reads the shaders from the source tree's data/.
target_compile_definitions(bench_particles PRIVATE TUNEMOOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

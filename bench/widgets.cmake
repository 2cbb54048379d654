# The widget benchmark reads the shaders from the source tree's data/ and
# the sample fonts from the generated data folder.
target_compile_definitions(bench_widgets PRIVATE TUNEMOOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           TUNEMOOR_GENERATED_DATA_DIR="${TUNEMOOR_GENERATED_DATA_DIR}")
if(TARGET sample_fonts)
  add_dependencies(bench_widgets sample_fonts)
endif()

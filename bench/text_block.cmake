# The text benchmark reads the shaders from the source tree's data/ and
# compares against SDL2_ttf (bench only).
target_compile_definitions(bench_text_block PRIVATE TUNEMOOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
target_link_libraries(bench_text_block PRIVATE PkgConfig::SDL2_TTF)

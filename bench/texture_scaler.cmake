# The scaler benchmark compares against pixman's bilinear scale (bench only).
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(bench_texture_scaler PRIVATE PkgConfig::PIXMAN)

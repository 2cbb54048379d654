# The cloud-save benchmark runs the client over the tests' host stand-in and
# reads the game's catalogue of cloud object kinds.
target_sources(bench_cloud_save PRIVATE ${CMAKE_SOURCE_DIR}/tests/OrbwireAPI/support/TestHost.cpp)
target_include_directories(bench_cloud_save PRIVATE ${CMAKE_SOURCE_DIR}/tests/OrbwireAPI)
target_compile_definitions(bench_cloud_save PRIVATE TUNEMOOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

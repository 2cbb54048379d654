# The studio benchmark reuses the scene tests' model fakes and test room.
target_compile_definitions(bench_studio_scene PRIVATE
    TUNEMOOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TUNEMOOR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
# The scene layer and what lies under it is all the studio needs.
set_property(TARGET bench_studio_scene PROPERTY LINK_LIBRARIES game_scene benchmark::benchmark Threads::Threads)

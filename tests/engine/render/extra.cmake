# The render test support (render_test_support) is compiled once for every program that uses it.
target_link_libraries(${TUNEMOOR_TEST_TARGET} PRIVATE render_test_support)
# Build-time fixtures of the render tests: the sample default textures and
# atlas files made by the project's own tools.
set(_atlas_dir ${CMAKE_BINARY_DIR}/render_fixtures/atlas)
set(_atlas_frames red=20x12:FF0000FF green=7x9:00FF0080 blue=64x40:0000FFFF)
add_custom_command(
    OUTPUT ${_atlas_dir}/embedded.atlas ${_atlas_dir}/separate/frames.atlas
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:atlas-generator> --page 64 --padding 1 --format 2 ${_atlas_dir}/embedded.atlas ${_atlas_frames}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:atlas-generator> --page 64 --padding 1 --format 2 --separate ${_atlas_dir}/separate/frames.atlas
            ${_atlas_frames}
    DEPENDS atlas-generator
    COMMENT "Generating atlas fixtures")
add_custom_target(render_atlas_fixtures DEPENDS ${_atlas_dir}/embedded.atlas ${_atlas_dir}/separate/frames.atlas)
add_dependencies(${TUNEMOOR_TEST_TARGET} render_atlas_fixtures sample_textures)
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE
    TUNEMOOR_ATLAS_FIXTURE_DIR="${_atlas_dir}"
    TUNEMOOR_GENERATED_DATA_DIR="${TUNEMOOR_GENERATED_DATA_DIR}")

# The registry's lookup-against-release race, also run by `make test-tsan` (ctest -L race).
# Only the ThreadSanitizer build runs them apart: the sanitizer build's
# suites run them already.
if(TUNEMOOR_TSAN)
  add_test(NAME render.races COMMAND ${TUNEMOOR_TEST_TARGET} --gtest_filter=Registry.FindRacesTheLastRelease)
  set_tests_properties(render.races PROPERTIES LABELS "render;race"
      ENVIRONMENT "${TUNEMOOR_TEST_ENV};TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
endif()

# The GL test policy, with libglvnd pointed at no EGL driver: a missing
# context fails the GL tests, naming what is missing, and skips them only
# when the environment allows it.
add_test(NAME render.GLPolicy.MissingContextFails
    COMMAND env __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent-egl-vendor.json
            $<TARGET_FILE:${TUNEMOOR_TEST_TARGET}> --gtest_filter=GLFixture.*)
set_tests_properties(render.GLPolicy.MissingContextFails PROPERTIES LABELS render
    PASS_REGULAR_EXPRESSION "no headless GL context: eglGetPlatformDisplayEXT.*FAILED")
add_test(NAME render.GLPolicy.AllowedSkip
    COMMAND env __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent-egl-vendor.json TUNEMOOR_ALLOW_NO_GL=1
            $<TARGET_FILE:${TUNEMOOR_TEST_TARGET}> --gtest_filter=GLFixture.*)
set_tests_properties(render.GLPolicy.AllowedSkip PROPERTIES LABELS render
    PASS_REGULAR_EXPRESSION "SKIPPED \\] GLFixture")

# The sample particle effects, compiled by the project's tool as the bundle does.
set(_ptc_fixture ${CMAKE_BINARY_DIR}/render_fixtures/particles/particles.ptc)
add_custom_command(
    OUTPUT ${_ptc_fixture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/render_fixtures/particles
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:ptc-compiler> ${CMAKE_SOURCE_DIR}/data/particles/particles.txt ${_ptc_fixture}
    DEPENDS ptc-compiler ${CMAKE_SOURCE_DIR}/data/particles/particles.txt
    COMMENT "Compiling the sample particle effects")
add_custom_target(render_particle_fixtures DEPENDS ${_ptc_fixture})
add_dependencies(${TUNEMOOR_TEST_TARGET} render_particle_fixtures)
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE TUNEMOOR_PTC_FIXTURE="${_ptc_fixture}")

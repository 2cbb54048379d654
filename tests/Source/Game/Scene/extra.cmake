# Sounds for the audio manager's smoke test on the real sound manager, under
# the names the manager plays (tunemoor_audio_fixtures: tests/engine/platform/audio).
set(_scene_audio_dir ${CMAKE_BINARY_DIR}/tests/scene-audio)
tunemoor_audio_fixtures(${TUNEMOOR_TEST_TARGET} ${_scene_audio_dir}
    "sound/inspirado-spawn.ogg 44100 1 8820 1000 0.5"
    "Music/music_menu.ogg 44100 2 44100 225 0.5"
    "Music/music_studio.ogg 44100 2 44100 350 0.5")
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE TUNEMOOR_SCENE_AUDIO="${_scene_audio_dir}")
# Scratch mounts and the recording GL of the render tests, for the composed
# textures; the headless GL context and golden images, for the studio's picture.
target_link_libraries(${TUNEMOOR_TEST_TARGET} PRIVATE render_test_support)

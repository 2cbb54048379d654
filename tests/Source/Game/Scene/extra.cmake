# Sounds for the audio manager's smoke test on the real sound manager, encoded
# at build time (tools/sound-tool) under the names the manager plays.
set(_scene_audio_dir ${CMAKE_BINARY_DIR}/tests/scene-audio)
set(_scene_audio_outputs "")
# name rate channels frames frequency amplitude
set(_scene_audio
    "sound/inspirado-spawn.ogg 44100 1 8820 1000 0.5"
    "Music/music_menu.ogg 44100 2 44100 225 0.5"
    "Music/music_studio.ogg 44100 2 44100 350 0.5")
foreach(_f IN LISTS _scene_audio)
  separate_arguments(_args UNIX_COMMAND "${_f}")
  list(POP_FRONT _args _name)
  set(_out ${_scene_audio_dir}/${_name})
  get_filename_component(_outdir ${_out} DIRECTORY)
  add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_outdir}
      COMMAND sound-tool tone ${_out} ${_args}
      DEPENDS sound-tool
      COMMENT "Encoding scene audio fixture ${_name}" VERBATIM)
  list(APPEND _scene_audio_outputs ${_out})
endforeach()
add_custom_target(scene_audio_fixtures DEPENDS ${_scene_audio_outputs})
add_dependencies(${TUNEMOOR_TEST_TARGET} scene_audio_fixtures)
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE TUNEMOOR_SCENE_AUDIO="${_scene_audio_dir}")

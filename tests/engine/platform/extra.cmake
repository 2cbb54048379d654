# Ogg Vorbis fixtures for the audio tests, encoded at build time from
# generated tones (tools/sound-tool) so that no binary test data lives in the repository.
set(_audio_dir ${CMAKE_BINARY_DIR}/tests/audio)
set(_audio_outputs "")
# name rate channels frames frequency amplitude comments...
set(_audio_fixtures
    "tone22k_loop.ogg 22050 1 44100 441 0.5 LOOPSAMPLES=22050"
    "tone44k_stereo.ogg 44100 2 22050 441 0.5 TITLE=stereo"
    "tone48k.ogg 48000 1 24000 1000 0.5"
    "loop_zero.ogg 44100 1 4410 441 0.5 ARTIST=x LOOPSAMPLES=0 LOOPSAMPLES=99"
    "loop_empty.ogg 44100 1 4410 441 0.5 LOOPSAMPLES="
    "loop_lower.ogg 44100 1 4410 441 0.5 loopsamples=100"
    "sound/click.ogg 44100 1 8820 1000 0.5"
    "sound/pop.ogg 22050 2 4410 500 0.5"
    "music/a.ogg 44100 2 176400 225 0.5"
    "music/b.ogg 44100 2 176400 350 0.5 LOOPSAMPLES=44100")
foreach(_f IN LISTS _audio_fixtures)
  separate_arguments(_args UNIX_COMMAND "${_f}")
  list(POP_FRONT _args _name)
  set(_out ${_audio_dir}/${_name})
  get_filename_component(_outdir ${_out} DIRECTORY)
  add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_outdir}
      COMMAND sound-tool tone ${_out} ${_args}
      DEPENDS sound-tool
      COMMENT "Encoding audio fixture ${_name}" VERBATIM)
  list(APPEND _audio_outputs ${_out})
endforeach()
add_custom_target(audio_fixtures DEPENDS ${_audio_outputs})
add_dependencies(${TUNEMOOR_TEST_TARGET} audio_fixtures)
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE TUNEMOOR_AUDIO_FIXTURES="${_audio_dir}")

# The ThreadSanitizer build runs the mixer race test on its own (`make test-tsan`).
if(TUNEMOOR_TSAN)
  add_test(NAME platform.AudioRace
      COMMAND env ALSOFT_DRIVERS=null TSAN_OPTIONS=halt_on_error=1
              $<TARGET_FILE:${TUNEMOOR_TEST_TARGET}> --gtest_filter=AudioRace.*)
  set_tests_properties(platform.AudioRace PROPERTIES LABELS race)
endif()

# ---- files-b: touch input race test under ThreadSanitizer (`make test-tsan`) --
if(TUNEMOOR_TSAN)
  add_test(NAME platform.TouchInputRace
      COMMAND env TSAN_OPTIONS=halt_on_error=1
              $<TARGET_FILE:${TUNEMOOR_TEST_TARGET}> --gtest_filter=TouchInputRace.*)
  set_tests_properties(platform.TouchInputRace PROPERTIES LABELS race)
endif()
# ---- end files-b ---------------------------------------------------------------

# Ogg Vorbis fixtures for the audio tests, encoded at build time from
# generated tones (tools/sound-tool) so that no binary test data lives in the repository.
# tunemoor_audio_fixtures(TARGET DIR "name rate channels frames frequency amplitude comments..."...)
# encodes each into DIR before TARGET builds; the other audio tests use it too.
function(tunemoor_audio_fixtures target dir)
  set(outputs "")
  foreach(f IN LISTS ARGN)
    separate_arguments(args UNIX_COMMAND "${f}")
    list(POP_FRONT args name)
    set(out ${dir}/${name})
    get_filename_component(outdir ${out} DIRECTORY)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
        COMMAND sound-tool tone ${out} ${args}
        DEPENDS sound-tool
        COMMENT "Encoding audio fixture ${name}" VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${target}_audio_fixtures DEPENDS ${outputs})
  add_dependencies(${target} ${target}_audio_fixtures)
endfunction()

set(_audio_dir ${CMAKE_BINARY_DIR}/tests/audio)
tunemoor_audio_fixtures(${TUNEMOOR_TEST_TARGET} ${_audio_dir}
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
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE TUNEMOOR_AUDIO_FIXTURES="${_audio_dir}")

# The ThreadSanitizer build runs the mixer race test on its own (`make test-tsan`).
if(TUNEMOOR_TSAN)
  add_test(NAME platform.AudioRace
      COMMAND env ALSOFT_DRIVERS=null TSAN_OPTIONS=halt_on_error=1
              $<TARGET_FILE:${TUNEMOOR_TEST_TARGET}> --gtest_filter=AudioRace.*)
  set_tests_properties(platform.AudioRace PROPERTIES LABELS race)
endif()

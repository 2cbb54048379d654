# The bundle the game boots from. Every generator writes into one staging
# tree, <build>/bundle/DataIOS/, laid out as the archive's entries; the tree is
# checked and packed into <build>/bundle/DataIOS.zip, with the launch image
# Default.png beside it.
#
# tunemoor_data_step(OUTPUT files... COMMAND args... [THEN args...]... [DEPENDS files...] [COMMENT text])
#   adds one build step whose outputs join the bundle. THEN starts a further
#   command of the same step. Steps are also written, in order, into
#   <build>/bundle-restage.cmake, which replays them into another folder
#   (cmake -DBUNDLE=<dir> -P bundle-restage.cmake): the data tests compare
#   that second build with the first.
set(TUNEMOOR_BUNDLE_DIR ${CMAKE_BINARY_DIR}/bundle)
set(TUNEMOOR_STAGE_DIR ${TUNEMOOR_BUNDLE_DIR}/DataIOS)
# Older name of the staging tree, still used by some tests and benchmarks.
set(TUNEMOOR_GENERATED_DATA_DIR ${TUNEMOOR_STAGE_DIR} CACHE INTERNAL "")
set_property(GLOBAL PROPERTY TUNEMOOR_DATA_OUTPUTS "")
set_property(GLOBAL PROPERTY TUNEMOOR_DATA_SCRIPT "")

# Tools run from the build are sanitised in the test build; what they leave
# behind at exit is not the data's concern.
set(TUNEMOOR_RUN_TOOL ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)

function(_tunemoor_script_command out)
  set(line "")
  foreach(arg IN LISTS ARGN)
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "\"" "\\\"" arg "${arg}")
    string(REPLACE "${TUNEMOOR_BUNDLE_DIR}" "\${BUNDLE}" arg "${arg}")
    string(APPEND line " \"${arg}\"")
  endforeach()
  set(${out} "execute_process(COMMAND${line} COMMAND_ERROR_IS_FATAL ANY)\n" PARENT_SCOPE)
endfunction()

function(tunemoor_data_step)
  cmake_parse_arguments(S "" "COMMENT" "OUTPUT;COMMAND;DEPENDS" ${ARGN})
  set(commands "")
  set(current "")
  set(script "")
  foreach(arg IN LISTS S_COMMAND ITEMS THEN)
    if(arg STREQUAL "THEN")
      list(APPEND commands COMMAND ${current})
      _tunemoor_script_command(line ${current})
      string(APPEND script "${line}")
      set(current "")
    else()
      list(APPEND current "${arg}")
    endif()
  endforeach()
  if(NOT S_COMMENT)
    set(S_COMMENT "Staging ${S_OUTPUT}")
  endif()
  add_custom_command(OUTPUT ${S_OUTPUT} ${commands} DEPENDS ${S_DEPENDS} COMMENT "${S_COMMENT}" VERBATIM)
  set_property(GLOBAL APPEND PROPERTY TUNEMOOR_DATA_OUTPUTS ${S_OUTPUT})
  set_property(GLOBAL APPEND_STRING PROPERTY TUNEMOOR_DATA_SCRIPT "${script}")
endfunction()

# Copies source files into one folder of the staging tree.
function(tunemoor_stage_files folder)
  set(outputs "")
  foreach(f IN LISTS ARGN)
    get_filename_component(name ${f} NAME)
    list(APPEND outputs ${TUNEMOOR_STAGE_DIR}/${folder}/${name})
  endforeach()
  tunemoor_data_step(
      OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TUNEMOOR_STAGE_DIR}/${folder}
      THEN ${CMAKE_COMMAND} -E copy ${ARGN} ${TUNEMOOR_STAGE_DIR}/${folder}
      DEPENDS ${ARGN}
      COMMENT "Staging ${folder}/")
endfunction()

# Writes the replay script; call after the last step.
function(tunemoor_finish_bundle_script)
  get_property(script GLOBAL PROPERTY TUNEMOOR_DATA_SCRIPT)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bundle-restage.cmake CONTENT
       "# Generated: the bundle's build steps, replayed into \${BUNDLE}.\nif(NOT BUNDLE)\n  message(FATAL_ERROR \"set BUNDLE\")\nendif()\n${script}")
endfunction()

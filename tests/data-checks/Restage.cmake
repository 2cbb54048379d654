# Replays the bundle's build steps into a fresh folder and compares the result
# with the build's own: same files, same bytes, so two clean builds agree.
#   cmake -DBUILD_DIR=<build> -P Restage.cmake
set(_first ${BUILD_DIR}/bundle)
set(_second ${BUILD_DIR}/bundle-replay)
file(REMOVE_RECURSE ${_second})
set(BUNDLE ${_second})
include(${BUILD_DIR}/bundle-restage.cmake)

file(GLOB_RECURSE _a RELATIVE ${_first}/DataIOS ${_first}/DataIOS/*)
file(GLOB_RECURSE _b RELATIVE ${_second}/DataIOS ${_second}/DataIOS/*)
list(SORT _a)
list(SORT _b)
if(NOT _a STREQUAL _b)
  message(FATAL_ERROR "the replay made other files:\n  first: ${_a}\n  replay: ${_b}")
endif()
# One diff over the whole tree: a compare process per file cost more than
# the replay itself.
execute_process(COMMAND diff -rq ${_first}/DataIOS ${_second}/DataIOS
                RESULT_VARIABLE _r OUTPUT_VARIABLE _differ ERROR_VARIABLE _differ)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${_first}/Default.png ${_second}/Default.png
                RESULT_VARIABLE _rDefault)
if(NOT _rDefault EQUAL 0)
  string(APPEND _differ "Default.png differs\n")
endif()
if(NOT _r EQUAL 0 OR NOT _rDefault EQUAL 0)
  message(FATAL_ERROR "these files differ between two builds:\n${_differ}")
endif()
list(LENGTH _a _n)
file(REMOVE_RECURSE ${_second})
message(STATUS "${_n} files, byte for byte the same")

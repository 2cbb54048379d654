# Precompiled headers. A unity batch parses the headers its sixteen files
# share once; a target of several batches (or any target built without
# batches) still parses them once per batch. Such targets parse them once,
# into a precompiled header, and every batch loads it.
#
# ccache caches compiles that use a precompiled header only when told that
# its defines and time macros may be taken loosely, and that the header,
# made a moment before, is not "too new".
if(TUNEMOOR_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(_sloppiness CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_sloppiness} ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# What every screen test file includes, or nearly.
set(TUNEMOOR_TEST_PCH
    <gtest/gtest.h>
    <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional>
    <map> <memory> <set> <sstream> <string> <thread> <vector>)
# What most of the screens include.
set(TUNEMOOR_SCREENS_PCH
    <algorithm> <cstdio> <functional> <map> <memory> <string> <vector>
    ${CMAKE_SOURCE_DIR}/engine/ui/Component.h
    ${CMAKE_SOURCE_DIR}/engine/ui/UIManager.h
    ${CMAKE_SOURCE_DIR}/engine/ui/components/ComponentVisual.h
    ${CMAKE_SOURCE_DIR}/Source/Game/EventBus.h
    ${CMAKE_SOURCE_DIR}/Source/Game/Model/BandModel.h
    ${CMAKE_SOURCE_DIR}/Source/Game/Rules/LocalScriptServer.h
    ${CMAKE_SOURCE_DIR}/Source/Game/Screens/MainGameScreen.h
    ${CMAKE_SOURCE_DIR}/Source/Game/UI/ComponentButtonPush.h)

# Gives `target` the precompiled `headers` when its sources make more than
# one compile: in one batch they are parsed once anyway.
function(tunemoor_precompile target)
  if(NOT TUNEMOOR_PCH)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  list(LENGTH srcs count)
  if(CMAKE_UNITY_BUILD AND count LESS_EQUAL CMAKE_UNITY_BUILD_BATCH_SIZE)
    get_target_property(mode ${target} UNITY_BUILD_MODE)
    if(NOT mode STREQUAL "GROUP")
      return()
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

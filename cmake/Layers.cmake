# One static library per layout folder. Sources are picked up by folder, so
# adding a file never needs a CMake edit. Folders that are layers of their
# own (engine/ui/components inside engine/ui) are left out of their parent.
set(TUNEMOOR_LAYERS "" CACHE INTERNAL "")
set(TUNEMOOR_LAYER_DIRS "" CACHE INTERNAL "")

# An optimised test tree (`make test-opt`) names the layers whose tests it
# runs: the others, linked only to reach those, are compiled unoptimised, as
# the tests' own code is, so that the optimiser's time goes where it finds
# faults. Empty: every layer keeps the build's flags.
set(TUNEMOOR_OPTIMISED_LAYERS "" CACHE STRING
    "The only layers compiled with the build's optimisation (a list of layer libraries; empty: all)")

function(tunemoor_layer name dir)
  cmake_parse_arguments(L "" "LABEL" "DEPS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY TUNEMOOR_LAYERS ${name})
  set_property(GLOBAL PROPERTY TUNEMOOR_LAYER_DIR_${name} ${dir})
  set_property(GLOBAL PROPERTY TUNEMOOR_LAYER_LABEL_${name} ${L_LABEL})
  set_property(GLOBAL PROPERTY TUNEMOOR_LAYER_DEPS_${name} "${L_DEPS}")
endfunction()

function(tunemoor_finish_layers)
  get_property(layers GLOBAL PROPERTY TUNEMOOR_LAYERS)
  set(all_dirs "")
  foreach(l IN LISTS layers)
    get_property(d GLOBAL PROPERTY TUNEMOOR_LAYER_DIR_${l})
    list(APPEND all_dirs ${d})
  endforeach()

  foreach(l IN LISTS layers)
    get_property(dir GLOBAL PROPERTY TUNEMOOR_LAYER_DIR_${l})
    get_property(deps GLOBAL PROPERTY TUNEMOOR_LAYER_DEPS_${l})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    # A program's entry point is not part of its layer's library.
    list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
    foreach(other IN LISTS all_dirs)
      string(FIND "${other}" "${dir}/" pos)
      if(pos EQUAL 0)
        list(FILTER srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${other}/")
      endif()
    endforeach()
    if(srcs)
      add_library(${l} STATIC ${srcs})
      set(vis PUBLIC)
      if(TUNEMOOR_WERROR)
        target_compile_options(${l} PRIVATE -Werror)
      endif()
      if(TUNEMOOR_OPTIMISED_LAYERS AND NOT l IN_LIST TUNEMOOR_OPTIMISED_LAYERS)
        target_compile_options(${l} PRIVATE -O0)
      endif()
    else()
      add_library(${l} INTERFACE)
      set(vis INTERFACE)
    endif()
    target_include_directories(${l} ${vis} ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/engine)
    target_link_libraries(${l} ${vis} ${deps} ${TUNEMOOR_THIRDPARTY_${l}} tunemoor_config)
    set_property(GLOBAL PROPERTY TUNEMOOR_LAYER_TYPE_${l} ${vis})
  endforeach()

  add_library(tunemoor_all INTERFACE)
  target_link_libraries(tunemoor_all INTERFACE ${layers})
endfunction()

# The game object starts the render device on the engine's headless context.
target_sources(${TUNEMOOR_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/engine/render/GLTestContext.cpp)

# A small bundle for the headless boot: the two start-up screens, compiled
# against the game's type files, the
# shaders and the type files, packed as DataIOS.zip with the default password.
set(_app_out ${CMAKE_BINARY_DIR}/tests/appbundle)
set(_app_types ${_app_out}/types/xml/ui/components)
file(GLOB _app_type_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/xml/ui/components/*.xml)
file(GLOB_RECURSE _app_shaders CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/shaders/*)
set(_app_pack_args "")
foreach(_t IN LISTS _app_type_files)
  get_filename_component(_n ${_t} NAME)
  list(APPEND _app_pack_args --file xml/ui/components/${_n}=${_t})
endforeach()
foreach(_s IN LISTS _app_shaders)
  file(RELATIVE_PATH _r ${CMAKE_SOURCE_DIR}/data ${_s})
  list(APPEND _app_pack_args --file ${_r}=${_s})
endforeach()
set(_app_screens "")
foreach(_screen loading ConnectionScreen)
  set(_src ${CMAKE_SOURCE_DIR}/tests/data/app/screens/${_screen}.xml)
  set(_dst ${_app_out}/screens/${_screen}.uiscreen)
  add_custom_command(OUTPUT ${_dst}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_app_types} ${_app_out}/screens
      COMMAND ${CMAKE_COMMAND} -E copy ${_app_type_files} ${_app_types}
      COMMAND screen-compiler --data ${_app_out}/types -o ${_dst} ${_src}
      DEPENDS screen-compiler ${_src} ${_app_type_files}
      COMMENT "Compiling the headless boot's ${_screen} screen")
  list(APPEND _app_screens ${_dst})
  list(APPEND _app_pack_args --file xml/ui/screens/${_screen}.uiscreen=${_dst})
endforeach()
add_custom_command(OUTPUT ${_app_out}/bundle/DataIOS.zip
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_app_out}/bundle
    COMMAND ${CMAKE_COMMAND} -E rm -f ${_app_out}/bundle/DataIOS.zip
    COMMAND archive-packer -o ${_app_out}/bundle/DataIOS.zip --prefix DataIOS/ ${_app_pack_args}
    DEPENDS archive-packer ${_app_screens} ${_app_shaders} ${_app_type_files}
    COMMENT "Packing the headless boot's bundle")
add_custom_target(app_bundle_fixture DEPENDS ${_app_out}/bundle/DataIOS.zip)
add_dependencies(${TUNEMOOR_TEST_TARGET} app_bundle_fixture)
if(TARGET tunemoor)
  add_dependencies(${TUNEMOOR_TEST_TARGET} tunemoor)
endif()
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE
    TUNEMOOR_APP_BUNDLE_FIXTURE="${_app_out}/bundle"
    TUNEMOOR_GAME_BINARY="${CMAKE_BINARY_DIR}/tunemoor")

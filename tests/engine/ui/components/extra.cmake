# The render tests' scratch mounts, texture file writers and headless GL
# fixture serve the widget tests too.
target_link_libraries(${TUNEMOOR_TEST_TARGET} PRIVATE render_test_support)
# The core tests' compiled string tables serve the text component's lookups.
if(TARGET files_b_core_fixtures)
  add_dependencies(${TUNEMOOR_TEST_TARGET} files_b_core_fixtures)
endif()
# A two-frame placeholder sheet (one frame rotated, one trimmed) and a
# plain page for nine-patch windows, made by the project's generator.
set(_widgets_out ${CMAKE_BINARY_DIR}/tests/widgets)
add_custom_command(
    OUTPUT ${_widgets_out}/binaries/placeholder.bin ${_widgets_out}/textures/placeholder.tex
           ${_widgets_out}/binaries/panel.bin ${_widgets_out}/textures/panel.tex
    COMMAND placeholder-art ${_widgets_out} placeholder 64 32 "coin@0,0,16,16,E0B020"
            "gem@16,0,8,24,30A0E0,rot,full=12/28,off=1/-1"
    COMMAND placeholder-art ${_widgets_out} panel 32 32 "panel@0,0,32,32,4060C0"
    DEPENDS placeholder-art
    COMMENT "Making placeholder sprite sheets")
add_custom_target(widgets_fixtures DEPENDS ${_widgets_out}/binaries/placeholder.bin)
add_dependencies(${TUNEMOOR_TEST_TARGET} widgets_fixtures)
# The scripted run's fixture screen, compiled by the screen compiler against
# the game's type files into a project tree of its own.
set(_ui_fixture_dir ${CMAKE_BINARY_DIR}/tests/uifixture)
set(_ui_fixture_screen ${_ui_fixture_dir}/xml/ui/screens/scriptedpanel.uiscreen)
file(GLOB _ui_fixture_types CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/xml/ui/components/*.xml)
add_custom_command(
    OUTPUT ${_ui_fixture_screen}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_ui_fixture_dir}/xml/ui/screens
    COMMAND screen-compiler --data ${CMAKE_SOURCE_DIR}/data -o ${_ui_fixture_screen}
            ${CMAKE_SOURCE_DIR}/tests/data/ui/screens/scriptedpanel.xml
    DEPENDS screen-compiler ${CMAKE_SOURCE_DIR}/tests/data/ui/screens/scriptedpanel.xml ${_ui_fixture_types}
    COMMENT "Compiling the scripted-run fixture screen")
add_custom_target(ui_fixture_screens DEPENDS ${_ui_fixture_screen})
add_dependencies(${TUNEMOOR_TEST_TARGET} ui_fixture_screens)
# A one-button screen compiled by the screen compiler and a plain white page
# for its body, for the tap pixel test.
set(_tap_out ${CMAKE_BINARY_DIR}/tests/tapscreen)
set(_tap_xml ${CMAKE_SOURCE_DIR}/tests/data/ui/screens/tapbutton.xml)
file(GLOB _tap_types CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/xml/ui/components/*.xml)
add_custom_command(
    OUTPUT ${_tap_out}/xml/ui/screens/tapbutton.uiscreen ${_tap_out}/textures/white.tex
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_tap_out}/xml/ui/screens
    COMMAND screen-compiler --data ${CMAKE_SOURCE_DIR}/data -o ${_tap_out}/xml/ui/screens/tapbutton.uiscreen
            ${_tap_xml}
    COMMAND placeholder-art ${_tap_out} white 32 32 "white@0,0,32,32,FFFFFF"
    DEPENDS screen-compiler placeholder-art ${_tap_xml} ${_tap_types}
    COMMENT "Compiling the tap test screen")
add_custom_target(tapscreen_fixtures DEPENDS ${_tap_out}/xml/ui/screens/tapbutton.uiscreen)
add_dependencies(${TUNEMOOR_TEST_TARGET} tapscreen_fixtures)

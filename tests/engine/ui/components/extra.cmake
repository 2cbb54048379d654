# The render tests' scratch mounts, texture file writers and headless GL
# fixture serve the widget tests too.
target_sources(${TUNEMOOR_TEST_TARGET} PRIVATE
    ${CMAKE_SOURCE_DIR}/tests/engine/render/GLTestContext.cpp
    ${CMAKE_SOURCE_DIR}/tests/engine/render/RenderTestSupport.cpp
    ${CMAKE_SOURCE_DIR}/tests/engine/render/TextureFixtures.cpp
    ${CMAKE_SOURCE_DIR}/tests/engine/render/RecordingGL.cpp)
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

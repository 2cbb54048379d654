# The rules' program links none of the shell: no SDL, no GL, no curl (the
# HTTP client under the service manager opens curl itself, at its first
# request).
set(_game_linked ${CMAKE_CURRENT_BINARY_DIR}/${TUNEMOOR_TEST_TARGET}_linked.txt)
tunemoor_write_link_closure(${TUNEMOOR_TEST_TARGET} ${_game_linked})
add_test(NAME game.LinksNoShellLibraries
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${TUNEMOOR_TEST_TARGET}> -DLINKED=${_game_linked}
            -P ${CMAKE_SOURCE_DIR}/tests/build/ShellLibrariesCheck.cmake)
set_tests_properties(game.LinksNoShellLibraries PROPERTIES LABELS game)

# The shell's own program links SDL: the check that keeps it out of the
# rules' program (tests/Source/Game/extra.cmake) sees it here.
set(_platform_linked ${CMAKE_CURRENT_BINARY_DIR}/${TUNEMOOR_TEST_TARGET}_linked.txt)
tunemoor_write_link_closure(${TUNEMOOR_TEST_TARGET} ${_platform_linked})
add_test(NAME platform.ShellLibrariesSeen
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${TUNEMOOR_TEST_TARGET}> -DLINKED=${_platform_linked}
            -DEXPECT=present -P ${CMAKE_SOURCE_DIR}/tests/build/ShellLibrariesCheck.cmake)
set_tests_properties(platform.ShellLibrariesSeen PROPERTIES LABELS platform)

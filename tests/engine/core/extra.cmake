# ---- files-b: string tables, binary streams, raw images -------------------
# String tables compiled from text by the project's own tool at build time.
set(_strtable_src ${CMAKE_SOURCE_DIR}/tests/data/stringtables/test_strings.txt)
set(_strtable_out ${CMAKE_BINARY_DIR}/tests/stringtables)
add_custom_command(
    OUTPUT ${_strtable_out}/test_header.str ${_strtable_out}/test_english_us.str ${_strtable_out}/test_french.str
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_strtable_out}
    COMMAND strtable-compiler test ${_strtable_src} ${_strtable_out}
    DEPENDS strtable-compiler ${_strtable_src}
    COMMENT "Compiling test string tables")
add_custom_target(files_b_core_fixtures DEPENDS ${_strtable_out}/test_header.str)
add_dependencies(${TUNEMOOR_TEST_TARGET} files_b_core_fixtures)
# ---- end files-b -----------------------------------------------------------

# ---- net: the crypto tests hold our primitives against OpenSSL's libcrypto --
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(${TUNEMOOR_TEST_TARGET} PRIVATE OpenSSL::Crypto)
# ---- end net ---------------------------------------------------------------

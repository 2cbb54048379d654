# ---- files-b: string tables, binary streams, raw images -------------------
# String tables compiled from text by the project's own tool at build time.
set(_strtable_src ${CMAKE_SOURCE_DIR}/tests/data/stringtables/test_strings.txt)
set(_strtable_out ${CMAKE_BINARY_DIR}/tests/stringtables)
add_custom_command(
    OUTPUT ${_strtable_out}/test_header.str ${_strtable_out}/test_english_us.str ${_strtable_out}/test_french.str
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_strtable_out}
    COMMAND strtable-compiler -q test ${_strtable_src} ${_strtable_out}
    DEPENDS strtable-compiler ${_strtable_src}
    COMMENT "Compiling test string tables")
add_custom_target(files_b_core_fixtures DEPENDS ${_strtable_out}/test_header.str)
add_dependencies(${TUNEMOOR_TEST_TARGET} files_b_core_fixtures)
# Malformed sources are refused with an error, not compiled into bad tables.
foreach(_bad duplicate_key no_tabs)
  add_test(NAME core.strtable_compiler_refuses_${_bad}
      COMMAND strtable-compiler ${_bad} ${CMAKE_SOURCE_DIR}/tests/data/stringtables/${_bad}.txt ${CMAKE_BINARY_DIR})
  set_tests_properties(core.strtable_compiler_refuses_${_bad} PROPERTIES LABELS core WILL_FAIL TRUE)
endforeach()
# ---- end files-b -----------------------------------------------------------

# ---- net: the crypto tests hold our primitives against OpenSSL's libcrypto --
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(${TUNEMOOR_TEST_TARGET} PRIVATE OpenSSL::Crypto)
# ---- end net ---------------------------------------------------------------

# ---- files-a: data archives and binary XML made by the project's tools ------
set(_fa_src ${CMAKE_SOURCE_DIR}/tests/data/archive)
set(_fa_out ${CMAKE_BINARY_DIR}/tests/files-a)
# Poorly compressible bytes, so that a flipped byte lands in entry data.
string(RANDOM LENGTH 24000 RANDOM_SEED 11 _fa_noise_text)
file(WRITE ${_fa_out}/noise.bin.in "${_fa_noise_text}")
configure_file(${_fa_out}/noise.bin.in ${_fa_out}/noise.bin COPYONLY)
file(GLOB_RECURSE _fa_inputs CONFIGURE_DEPENDS ${_fa_src}/*)
set(_fa_archives ${_fa_out}/data.zip ${_fa_out}/pair.zip ${_fa_out}/trad.zip ${_fa_out}/aes.zip
    ${_fa_out}/noise.zip)
# The packer takes its password only from the environment.
macro(_fa_pack password)
  list(APPEND _fa_commands COMMAND ${CMAKE_COMMAND} -E env TUNEMOOR_ARCHIVE_PASSWORD=${password}
       $<TARGET_FILE:archive-packer> ${ARGN})
endmacro()
set(_fa_commands "")
_fa_pack(fixture-pass-01 -o ${_fa_out}/data.zip --dir ${_fa_src}/DataIOS
         --file case/NAME.txt=${_fa_src}/upper.txt
         --root outside.txt=${_fa_src}/outside.txt --root DataIOSX/x.txt=${_fa_src}/outside.txt)
_fa_pack(fixture-pass-02 -o ${_fa_out}/pair.zip
         --file c/17229.txt=${_fa_src}/DataIOS/c/17229.txt --file c/316887.txt=${_fa_src}/c-316887.txt)
_fa_pack(fixture-pass-03 -o ${_fa_out}/trad.zip --method trad --dir ${_fa_src}/DataIOS)
_fa_pack(fixture-pass-05 -o ${_fa_out}/aes.zip --method aes256 --dir ${_fa_src}/DataIOS)
_fa_pack(fixture-pass-04 -o ${_fa_out}/noise.zip --file noise.bin=${_fa_out}/noise.bin)
add_custom_command(
    OUTPUT ${_fa_archives} ${_fa_out}/sample.bxml
    ${_fa_commands}
    COMMAND bxml-writer ${CMAKE_SOURCE_DIR}/tests/data/xml/sample.xml ${_fa_out}/sample.bxml
    DEPENDS archive-packer bxml-writer ${_fa_inputs} ${_fa_out}/noise.bin ${CMAKE_SOURCE_DIR}/tests/data/xml/sample.xml
    COMMENT "Packing test archives and binary XML")
add_custom_target(files_a_core_fixtures DEPENDS ${_fa_archives} ${_fa_out}/sample.bxml)
add_dependencies(${TUNEMOOR_TEST_TARGET} files_a_core_fixtures)
# A password on the command line would show in the process list: refused.
add_test(NAME core.archive_packer_refuses_password_argument
    COMMAND archive-packer -o ${_fa_out}/refused.zip -p secret --dir ${_fa_src}/DataIOS)
set_tests_properties(core.archive_packer_refuses_password_argument PROPERTIES LABELS core
    PASS_REGULAR_EXPRESSION "not taken on the command line")
# ---- end files-a ------------------------------------------------------------

# ---- core-a: race tests, also run by `make test-tsan` (ctest -L race) ------
# Only the ThreadSanitizer build runs them apart: the sanitizer build's
# suites run them already.
if(TUNEMOOR_TSAN)
  add_test(NAME core.races COMMAND ${TUNEMOOR_TEST_TARGET} --gtest_filter=*Race*)
  set_tests_properties(core.races PROPERTIES LABELS "core;race"
      ENVIRONMENT "${TUNEMOOR_TEST_ENV};TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
endif()
# ---- end core-a ------------------------------------------------------------

# ---- core-b: ICU's u_shapeArabic is the reference for the Arabic shaping tests
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
target_link_libraries(${TUNEMOOR_TEST_TARGET} PRIVATE PkgConfig::ICU_UC)
# ---- end core-b --------------------------------------------------------------

# ---- xml: TinyXML itself (Debian's libtinyxml) says what a document prints
# and how a text parses; the engine's documents are held against it.
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
target_link_libraries(${TUNEMOOR_TEST_TARGET} PRIVATE PkgConfig::TINYXML)
# ---- end xml ---------------------------------------------------------------

# The library's tests: the stand-in as a child process, libcrypto to build
# the wire and signatures independently of the library.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(${TUNEMOOR_TEST_TARGET} PRIVATE orbwire_test_support OpenSSL::Crypto PkgConfig::CURL)
target_include_directories(${TUNEMOOR_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/OrbwireAPI)
target_compile_definitions(${TUNEMOOR_TEST_TARGET} PRIVATE
    TUNEMOOR_ORBWIRE_STANDIN="$<TARGET_FILE:orbwire-standin>"
    TUNEMOOR_STAGE_DIR="${CMAKE_BINARY_DIR}/bundle/DataIOS"
    TUNEMOOR_STATIC_DATA_KEY="${TUNEMOOR_STATIC_DATA_KEY}")
add_dependencies(${TUNEMOOR_TEST_TARGET} orbwire-standin)
# The shipped static data, signed into the staging tree (not the whole bundle).
add_dependencies(${TUNEMOOR_TEST_TARGET} orbwire_static_data)

# The signature tests' RSA key pair. Like the static-data development key it
# is made once per build folder at configure time, readable by its owner only
# (0600) and never kept in the repository; the tests read it, its modulus and
# a signature of tests/data/crypto/signed_message.txt from
# <build>/tests/crypto (TUNEMOOR_TEST_BINARY_DIR "/crypto").
find_program(TUNEMOOR_OPENSSL openssl REQUIRED)
set(TUNEMOOR_TEST_KEY_DIR ${CMAKE_BINARY_DIR}/tests/crypto)
set(TUNEMOOR_TEST_KEY ${TUNEMOOR_TEST_KEY_DIR}/rsa1024_test.pem)
set(_test_message ${CMAKE_SOURCE_DIR}/tests/data/crypto/signed_message.txt)
set(_test_modulus ${TUNEMOOR_TEST_KEY_DIR}/rsa1024_test_modulus.hex)
set(_test_signature ${TUNEMOOR_TEST_KEY_DIR}/signed_message.sig)

function(_tunemoor_test_key_step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _rc ERROR_VARIABLE _err OUTPUT_VARIABLE _out
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Could not ${what}: ${_err}")
  endif()
  set(_step_output "${_out}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS ${TUNEMOOR_TEST_KEY})
  # Made inside a folder only the owner can enter, then narrowed before it
  # takes its name; what was made from an older key goes with it.
  file(MAKE_DIRECTORY ${TUNEMOOR_TEST_KEY_DIR})
  file(CHMOD ${TUNEMOOR_TEST_KEY_DIR} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  file(REMOVE ${_test_modulus} ${_test_signature})
  _tunemoor_test_key_step("make the test RSA key"
      ${TUNEMOOR_OPENSSL} genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024
      -pkeyopt rsa_keygen_pubexp:65537 -out ${TUNEMOOR_TEST_KEY}.new)
  file(CHMOD ${TUNEMOOR_TEST_KEY}.new PERMISSIONS OWNER_READ OWNER_WRITE)
  file(RENAME ${TUNEMOOR_TEST_KEY}.new ${TUNEMOOR_TEST_KEY})
endif()
if(NOT EXISTS ${_test_modulus})
  _tunemoor_test_key_step("read the test RSA key ${TUNEMOOR_TEST_KEY}"
      ${TUNEMOOR_OPENSSL} rsa -in ${TUNEMOOR_TEST_KEY} -noout -modulus)
  if(NOT _step_output MATCHES "^Modulus=[0-9A-F]+$")
    message(FATAL_ERROR "Unexpected modulus text of ${TUNEMOOR_TEST_KEY}")
  endif()
  string(REGEX REPLACE "^Modulus=" "" _modulus "${_step_output}")
  file(WRITE ${_test_modulus} "${_modulus}\n")
endif()
if(NOT EXISTS ${_test_signature} OR ${_test_message} IS_NEWER_THAN ${_test_signature})
  _tunemoor_test_key_step("sign the test message"
      ${TUNEMOOR_OPENSSL} dgst -sha512 -sign ${TUNEMOOR_TEST_KEY} -out ${_test_signature} ${_test_message})
endif()
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_test_message})

# The development key pair of the online client's static data. The private
# half is made once per build folder at configure time, readable by its owner
# only (0600) and never kept in the repository: the build signs the shipped
# static data with it, and the tests and the stand-in get its path
# (TUNEMOOR_STATIC_DATA_KEY). Its public half is the binary's default
# static-data key; a deployment sets its own through the settings
# ORBWIRE_STATIC_DATA_RSA_MODULUS and ORBWIRE_STATIC_DATA_RSA_EXPONENT.
find_program(TUNEMOOR_OPENSSL openssl REQUIRED)
set(_key_dir ${CMAKE_BINARY_DIR}/keys)
set(TUNEMOOR_STATIC_DATA_KEY ${_key_dir}/static-data-dev.pem)
if(NOT EXISTS ${TUNEMOOR_STATIC_DATA_KEY})
  # Made inside a folder only the owner can enter, then narrowed before it
  # takes its name.
  file(MAKE_DIRECTORY ${_key_dir})
  file(CHMOD ${_key_dir} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  execute_process(
      COMMAND ${TUNEMOOR_OPENSSL} genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024
              -pkeyopt rsa_keygen_pubexp:65537 -out ${TUNEMOOR_STATIC_DATA_KEY}.new
      RESULT_VARIABLE _rc ERROR_VARIABLE _err OUTPUT_QUIET)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Could not make the static-data development key: ${_err}")
  endif()
  file(CHMOD ${TUNEMOOR_STATIC_DATA_KEY}.new PERMISSIONS OWNER_READ OWNER_WRITE)
  file(RENAME ${TUNEMOOR_STATIC_DATA_KEY}.new ${TUNEMOOR_STATIC_DATA_KEY})
endif()
execute_process(
    COMMAND ${TUNEMOOR_OPENSSL} rsa -in ${TUNEMOOR_STATIC_DATA_KEY} -noout -modulus
    RESULT_VARIABLE _rc OUTPUT_VARIABLE _modulus ERROR_VARIABLE _err OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _rc EQUAL 0 OR NOT _modulus MATCHES "^Modulus=[0-9A-F]+$")
  message(FATAL_ERROR "Could not read the static-data development key ${TUNEMOOR_STATIC_DATA_KEY}: ${_err}")
endif()
string(REGEX REPLACE "^Modulus=" "" _modulus "${_modulus}")
string(TOLOWER "${_modulus}" TUNEMOOR_STATIC_DATA_MODULUS)
# One small source of its own: a new key rebuilds only this file.
set(TUNEMOOR_STATIC_DATA_KEY_SOURCE ${CMAKE_BINARY_DIR}/generated/BuildStaticDataKey.cpp)
file(CONFIGURE OUTPUT ${TUNEMOOR_STATIC_DATA_KEY_SOURCE} CONTENT [[
// Generated at configure time from this build folder's development key.
#include "OrbwireAPI/Source/BuildStaticDataKey.h"

namespace Orbwire {

const char* GetBuildStaticDataModulus() { return "@TUNEMOOR_STATIC_DATA_MODULUS@"; }
const char* GetBuildStaticDataExponent() { return "010001"; }

}  // namespace Orbwire
]] @ONLY)

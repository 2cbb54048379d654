# Third-party libraries, all from Debian packages (scripts/install-deps).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(PUGIXML  REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(JSONCPP  REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(ZLIB     REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(LIBZIP   REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LUA      REQUIRED IMPORTED_TARGET lua5.2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(AGG      REQUIRED IMPORTED_TARGET libagg)
pkg_check_modules(TREMOR   REQUIRED IMPORTED_TARGET vorbisidec)
pkg_check_modules(SDL2     REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EGL      REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES2    REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(OPENAL   REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(CURL     REQUIRED IMPORTED_TARGET libcurl)

if(TUNEMOOR_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(TUNEMOOR_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Which layer carries which third-party library. Headers come in as SYSTEM
# includes (IMPORTED targets), so -Wall -Wextra only speak of our code.
# libcrypto does the AES and SHA-2 bulk work (libzip loads it anyway).
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
set(TUNEMOOR_THIRDPARTY_engine_core
    PkgConfig::PUGIXML PkgConfig::JSONCPP PkgConfig::ZLIB PkgConfig::LIBZIP OpenSSL::Crypto Threads::Threads)
# The HTTP client opens libcurl itself on its first request
# (engine/platform/net/CurlLibrary.h): the network layer takes only curl's
# headers, so that the game does not load curl and the thirty-odd libraries
# it brings before its first frame.
add_library(tunemoor_curl_headers INTERFACE)
target_include_directories(tunemoor_curl_headers SYSTEM INTERFACE ${CURL_INCLUDE_DIRS})
target_compile_options(tunemoor_curl_headers INTERFACE ${CURL_CFLAGS_OTHER})
target_link_libraries(tunemoor_curl_headers INTERFACE ${CMAKE_DL_LIBS})
set(TUNEMOOR_THIRDPARTY_engine_platform_net tunemoor_curl_headers)
set(TUNEMOOR_THIRDPARTY_engine_platform_audio PkgConfig::OPENAL PkgConfig::TREMOR)
set(TUNEMOOR_THIRDPARTY_engine_platform_input PkgConfig::SDL2)
set(TUNEMOOR_THIRDPARTY_engine_platform_app PkgConfig::SDL2)
set(TUNEMOOR_THIRDPARTY_engine_render
    PkgConfig::EGL PkgConfig::GLES2 PkgConfig::FREETYPE PkgConfig::AGG)
set(TUNEMOOR_THIRDPARTY_orbwire PkgConfig::LUA)
# PNG screenshots and the launch image.
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
set(TUNEMOOR_THIRDPARTY_app PkgConfig::SDL2_IMAGE)

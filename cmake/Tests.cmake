# One test program per layer: tests/<layer folder>/**/*.cpp, labelled with the
# layer's name; layers that share a label (the platform's folders) share one
# program. A tests/<layer folder>/extra.cmake, when present, is included
# after the target exists (fixtures made at build time, extra programs).
set(TUNEMOOR_LSAN_SUPP ${CMAKE_SOURCE_DIR}/tests/lsan.supp)
# clang's sanitizer runtime names a report's functions and lines through
# llvm-symbolizer (GCC's reads the line tables itself); without it a report
# is bare addresses.
set(TUNEMOOR_SYMBOLIZER_OPTION "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND TUNEMOOR_SANITIZE)
  string(REGEX MATCH "^[0-9]+" _clang_major "${CMAKE_CXX_COMPILER_VERSION}")
  find_program(TUNEMOOR_LLVM_SYMBOLIZER NAMES llvm-symbolizer-${_clang_major} llvm-symbolizer
               HINTS /usr/lib/llvm-${_clang_major}/bin)
  if(TUNEMOOR_LLVM_SYMBOLIZER)
    set(TUNEMOOR_SYMBOLIZER_OPTION ":external_symbolizer_path=${TUNEMOOR_LLVM_SYMBOLIZER}")
  else()
    message(WARNING "llvm-symbolizer not found (scripts/install-deps installs it): sanitizer reports will show addresses, not functions and lines")
  endif()
endif()
# The allocator keeps the memory programs free instead of handing it back to
# the system every few seconds: handing it back (madvise, and the TLB flushes
# across the GL driver's threads) and faulting it in again cost a screen or
# play-through suite 5-20 % of its CPU, the more the busier the machine. It
# finds the same faults.
# The leak checker does not scan the thread-local blocks libraries opened
# with dlopen make at run time (intercept_tls_get_addr=0): clang 14's
# runtime kept a stale range for the GL driver's, and in one order of the
# studio suites its tracer crashed on it at every exit. Memory held only
# there is the driver's, not ours.
set(TUNEMOOR_TEST_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_release_to_os_interval_ms=-1:intercept_tls_get_addr=0${TUNEMOOR_SYMBOLIZER_OPTION}"
    "LSAN_OPTIONS=suppressions=${TUNEMOOR_LSAN_SUPP}:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1${TUNEMOOR_SYMBOLIZER_OPTION}"
    "ALSOFT_DRIVERS=null"
    "SDL_VIDEODRIVER=offscreen"
    "SDL_AUDIODRIVER=dummy"
    # llvmpipe rasterises in the thread that draws: ctest already runs a
    # test on every core, and the driver's own rasteriser threads (one per
    # core in every process) only added thread switches and contention.
    "LP_NUM_THREADS=0"
    # The keychain and pasteboard stand-ins are shared by every process of
    # the user: a test that wants them names folders of its own.
    "TUNEMOOR_KEYCHAIN_DIR=/dev/null/keychain"
    "TUNEMOOR_PASTEBOARD_DIR=/dev/null/pasteboard")

# The optimised test build (`make test-opt`) is there for the faults that
# show only in optimised library code; the tests' own code gains nothing from
# the optimiser, which costs most in their long expanded test bodies.
option(TUNEMOOR_UNOPTIMISED_TEST_CODE
       "Compile the test programs' own sources without optimisation (the libraries they test keep the build's flags)" OFF)
function(tunemoor_test_code_flags target)
  if(TUNEMOOR_UNOPTIMISED_TEST_CODE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# The runner of every suite's process (tests/build/RunSuite.cpp). It starts
# once per suite: built without the sanitizers and linked statically, its
# start costs a fraction of the shell pipeline it replaced (a shell, its
# subshells, env, tee, mktemp and rm for every suite).
add_executable(run-suite ${CMAKE_SOURCE_DIR}/tests/build/RunSuite.cpp)
set_target_properties(run-suite PROPERTIES COMPILE_OPTIONS "-O2" LINK_OPTIONS "-static" UNITY_BUILD OFF)

# One CTest test per GoogleTest suite of the program, named
# "<label>.<suite>" and run as `<program> --gtest_filter=<suite>.*`: one
# start of a sanitised program per suite, not per test. The suites are
# listed once, after each link (cmake/TestSuites.cmake); the list is
# remade at test time only when it is missing, failed or older than the
# program, the table of slow suites or its arguments (the tests' environment).
function(tunemoor_add_test_suites target label)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(GENERATE OUTPUT ${base}_suites_args.cmake CONTENT
"set(EXE [==[$<TARGET_FILE:${target}>]==])
set(LABEL [==[${label}]==])
set(OUT [==[${base}_suites.cmake]==])
set(WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(RUNNER [==[env;${TUNEMOOR_TEST_ENV}]==])
set(WRAPPER [==[$<TARGET_FILE:run-suite>]==])
set(SECONDS [==[${CMAKE_SOURCE_DIR}/tests/SuiteSeconds.txt]==])
")
  add_dependencies(${target} run-suite)
  add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DARGS=${base}_suites_args.cmake -P ${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake
      COMMENT "Listing the test suites of ${target}"
      VERBATIM)
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"if(EXISTS [==[$<TARGET_FILE:${target}>]==])
  set(_stale FALSE)
  if(NOT EXISTS [==[${base}_suites.cmake]==] OR
     NOT [==[${base}_suites.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR
     NOT [==[${base}_suites.cmake]==] IS_NEWER_THAN [==[${CMAKE_SOURCE_DIR}/tests/SuiteSeconds.txt]==] OR
     NOT [==[${base}_suites.cmake]==] IS_NEWER_THAN [==[${base}_suites_args.cmake]==])
    set(_stale TRUE)
  else()
    file(STRINGS [==[${base}_suites.cmake]==] _failed REGEX LISTING_FAILED)
    if(_failed)
      set(_stale TRUE)
    endif()
  endif()
  if(_stale)
    execute_process(COMMAND [==[${CMAKE_COMMAND}]==] \"-DARGS=${base}_suites_args.cmake\"
        -P [==[${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake]==])
  endif()
  include([==[${base}_suites.cmake]==])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# What a test program reads or starts when it runs (the bundle, the game
# binary, tools) is made before the program links, not before its sources
# compile: add_dependencies would hold every compile of the program back
# until the bundle is made, late in the build, and the last test programs'
# compiles would then run on alone at its end. The program's link waits on
# a stamp made after the targets, so building the program alone still
# makes them (a new game binary or bundle does not relink the program).
function(tunemoor_test_runtime_needs target)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_runtime_needs.stamp)
  add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      VERBATIM)
  add_custom_target(${target}_runtime_needs DEPENDS ${stamp})
  add_dependencies(${target}_runtime_needs ${ARGN})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${stamp})
endfunction()

# The libraries a target links, its own and those they bring, one a line
# in FILE (target names and library files), for the checks of what a test
# program links (tests/build/ShellLibrariesCheck.cmake).
function(tunemoor_write_link_closure target file)
  set(pending ${target})
  set(seen "")
  set(items "")
  while(pending)
    list(POP_FRONT pending t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    set(libs "")
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${t} LINK_LIBRARIES)
      if(own)
        list(APPEND libs ${own})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    foreach(lib IN LISTS libs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      list(APPEND items "${lib}")
      if(TARGET ${lib})
        list(APPEND pending ${lib})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES items)
  list(JOIN items "\n" text)
  file(WRITE ${file} "${text}\n")
endfunction()

# Test support that several programs use, compiled once: object libraries,
# so each program links the same objects it would have compiled itself.
set(TUNEMOOR_TEST_DEFINITIONS
    TUNEMOOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TUNEMOOR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    TUNEMOOR_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}/tests")
# The headless GL fixture, the scratch mounts, texture files and recording GL.
set(_render_support
    ${CMAKE_SOURCE_DIR}/tests/engine/render/GLTestContext.cpp
    ${CMAKE_SOURCE_DIR}/tests/engine/render/RenderTestSupport.cpp
    ${CMAKE_SOURCE_DIR}/tests/engine/render/TextureFixtures.cpp
    ${CMAKE_SOURCE_DIR}/tests/engine/render/RecordingGL.cpp)
add_library(render_test_support OBJECT ${_render_support})
target_link_libraries(render_test_support PUBLIC engine_render GTest::gtest)
target_include_directories(render_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/engine/render)
target_compile_definitions(render_test_support PRIVATE ${TUNEMOOR_TEST_DEFINITIONS})
tunemoor_test_code_flags(render_test_support)
# The online stand-in as a child process, and the engine host of the client
# library (over the engine's HTTP services, which the library itself does not use).
set(_orbwire_support
    ${CMAKE_SOURCE_DIR}/tests/OrbwireAPI/support/StandinProcess.cpp
    ${CMAKE_SOURCE_DIR}/tests/OrbwireAPI/support/TestHost.cpp)
add_library(orbwire_test_support OBJECT ${_orbwire_support})
target_link_libraries(orbwire_test_support PUBLIC orbwire engine_services PkgConfig::CURL)
target_include_directories(orbwire_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/OrbwireAPI)
target_compile_definitions(orbwire_test_support PRIVATE ${TUNEMOOR_TEST_DEFINITIONS}
    TUNEMOOR_ORBWIRE_STANDIN="$<TARGET_FILE:orbwire-standin>")
add_dependencies(orbwire_test_support orbwire-standin)
tunemoor_test_code_flags(orbwire_test_support)

get_property(_layers GLOBAL PROPERTY TUNEMOOR_LAYERS)
set(_test_labels "")
foreach(l IN LISTS _layers)
  get_property(dir GLOBAL PROPERTY TUNEMOOR_LAYER_DIR_${l})
  get_property(label GLOBAL PROPERTY TUNEMOOR_LAYER_LABEL_${l})
  file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  # Sub-layer tests belong to the sub-layer's program.
  foreach(other IN LISTS _layers)
    get_property(odir GLOBAL PROPERTY TUNEMOOR_LAYER_DIR_${other})
    string(FIND "${odir}" "${dir}/" pos)
    if(pos EQUAL 0)
      list(FILTER tsrcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/tests/${odir}/")
    endif()
  endforeach()
  list(REMOVE_ITEM tsrcs ${_render_support} ${_orbwire_support})
  if(NOT label IN_LIST _test_labels)
    list(APPEND _test_labels ${label})
    set(_test_srcs_${label} "")
    set(_test_libs_${label} "")
    set(_test_dirs_${label} "")
  endif()
  list(APPEND _test_srcs_${label} ${tsrcs})
  list(APPEND _test_libs_${label} ${l})
  list(APPEND _test_dirs_${label} ${dir})
endforeach()

foreach(label IN LISTS _test_labels)
  set(tsrcs ${_test_srcs_${label}})
  if(NOT tsrcs)
    continue()
  endif()
  set(t test_${label})
  add_executable(${t} ${tsrcs})
  # The screen tests name the screens' parts file by file, as the screens do.
  if(label STREQUAL "screens")
    tunemoor_unity_by_using_directives(${t})
  endif()
  target_link_libraries(${t} PRIVATE ${_test_libs_${label}} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${t} PRIVATE ${TUNEMOOR_TEST_DEFINITIONS})
  tunemoor_test_code_flags(${t})
  # In a unity batch GCC reads each test file as an included one, so a case
  # deriving from its file's fixture in an anonymous namespace looks like a
  # header's type with internal linkage. It is not: each file is its own.
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
  endif()
  # The extra tests that name the program run it with the same environment.
  set_property(TARGET ${t} PROPERTY CROSSCOMPILING_EMULATOR env ${TUNEMOOR_TEST_ENV})
  tunemoor_add_test_suites(${t} ${label})
  foreach(dir IN LISTS _test_dirs_${label})
    if(EXISTS ${CMAKE_SOURCE_DIR}/tests/${dir}/extra.cmake)
      set(TUNEMOOR_TEST_TARGET ${t})
      set(TUNEMOOR_TEST_LABEL ${label})
      include(${CMAKE_SOURCE_DIR}/tests/${dir}/extra.cmake)
    endif()
  endforeach()
endforeach()

# The sample data's checks, over the built bundle.
if(TARGET bundle)
  include(${CMAKE_SOURCE_DIR}/tests/data-checks/tests.cmake)
endif()

# The build's own scripts: the listing of suites into CTest tests.
add_test(NAME build.TestSuitesListing
    COMMAND ${CMAKE_COMMAND} -DSCRIPT=${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake
            -DWORK=${CMAKE_BINARY_DIR}/tests/suites-listing-check
            -P ${CMAKE_SOURCE_DIR}/tests/build/TestSuitesCheck.cmake)
set_tests_properties(build.TestSuitesListing PROPERTIES LABELS build)
# The runner of every suite's process.
add_test(NAME build.RunSuite
    COMMAND ${CMAKE_SOURCE_DIR}/tests/build/RunSuiteCheck.sh $<TARGET_FILE:run-suite>
            ${CMAKE_BINARY_DIR}/tests/run-suite-check)
set_tests_properties(build.RunSuite PROPERTIES LABELS build)
# The code's layout: every tracked C and C++ file as .clang-format has it.
add_test(NAME build.Format COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-format)
set_tests_properties(build.Format PROPERTIES LABELS build)

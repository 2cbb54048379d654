# The data checks (`ctest -L data`): one program over the built bundle, the
# replay of the bundle's build compared byte for byte, and an unchanged tree
# that rebuilds nothing.
file(GLOB _data_check_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_data ${_data_check_sources})
target_link_libraries(test_data PRIVATE tunemoor_all render_test_support GTest::gtest GTest::gtest_main Threads::Threads)
target_include_directories(test_data PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/engine/render)
target_compile_definitions(test_data PRIVATE
    TUNEMOOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TUNEMOOR_BUILD_DIR="${CMAKE_BINARY_DIR}"
    TUNEMOOR_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}/tests"
    TUNEMOOR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    TUNEMOOR_DATA_LINT="$<TARGET_FILE:data-lint>"
    TUNEMOOR_PLACEHOLDER_ART="$<TARGET_FILE:placeholder-art>"
    TUNEMOOR_DEJAVU_SANS="${TUNEMOOR_DEJAVU_SANS}")
tunemoor_test_runtime_needs(test_data bundle data-lint placeholder-art)
tunemoor_add_test_suites(test_data data)

add_test(NAME data.BundleRebuildsIdentically
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/Restage.cmake)
if(CMAKE_GENERATOR MATCHES "Ninja")
  add_test(NAME data.UnchangedTreeRebuildsNothing
      COMMAND ${CMAKE_MAKE_PROGRAM} -C ${CMAKE_BINARY_DIR} bundle)
  # A dry run cannot tell: the glob check always looks dirty to one. A real run
  # that finds work fails the test and leaves the tree up to date, so it runs
  # alone.
  set_tests_properties(data.UnchangedTreeRebuildsNothing PROPERTIES
      PASS_REGULAR_EXPRESSION "ninja: no work to do" RUN_SERIAL TRUE LABELS data)
endif()
# Among the longest tests: started first, at its seconds in tests/SuiteSeconds.txt.
set(_restage_cost 50)
file(STRINGS ${CMAKE_SOURCE_DIR}/tests/SuiteSeconds.txt _restage_row REGEX "^data\\.BundleRebuildsIdentically ")
if(_restage_row MATCHES "^[^ ]+ +([0-9.]+)")
  set(_restage_cost ${CMAKE_MATCH_1})
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/SuiteSeconds.txt)
set_tests_properties(data.BundleRebuildsIdentically PROPERTIES LABELS data COST ${_restage_cost})

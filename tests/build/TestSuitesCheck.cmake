# Checks cmake/TestSuites.cmake over a stand-in program's listing: one CTest
# test per suite, the slow ones costed from the table, and a suite given
# shards split into tests that between them run each of its tests once.
#   cmake -DSCRIPT=<TestSuites.cmake> -DWORK=<scratch folder> -P TestSuitesCheck.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# A program's listing as GoogleTest prints it: typed and parameterised
# suites and tests carry comments, which are no part of their names.
file(WRITE ${WORK}/listing.txt
"Alpha.
  One
  Two
Rows/Beta.  # TypeParam = int
  Three/0  # GetParam() = 1
  Four/1  # GetParam() = 2
  Five/2  # GetParam() = 3
Gamma.
  Six
")
file(WRITE ${WORK}/program "#!/bin/sh\ncat '${WORK}/listing.txt'\n")
file(CHMOD ${WORK}/program PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE ${WORK}/seconds.txt
"# comment lines are skipped
lbl.Alpha 7.5
lbl.Rows/Beta 30 2
lbl.Gamma 5 4
")
file(WRITE ${WORK}/args.cmake
"set(EXE [==[${WORK}/program]==])
set(LABEL lbl)
set(OUT [==[${WORK}/suites.cmake]==])
set(WORKDIR [==[${WORK}]==])
set(SECONDS [==[${WORK}/seconds.txt]==])
")
execute_process(COMMAND ${CMAKE_COMMAND} -DARGS=${WORK}/args.cmake -P ${SCRIPT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "TestSuites.cmake failed: ${rc}")
endif()
file(READ ${WORK}/suites.cmake written)

function(expect what)
  string(FIND "${written}" "${what}" at)
  if(at LESS 0)
    message(FATAL_ERROR "expected in the tests' file:\n  ${what}\nit holds:\n${written}")
  endif()
endfunction()
expect("add_test([==[lbl.Alpha]==] [==[${WORK}/program]==] [==[--gtest_filter=Alpha.*]==])")
expect("set_tests_properties([==[lbl.Alpha]==] PROPERTIES LABELS [==[lbl]==] WORKING_DIRECTORY [==[${WORK}]==] COST 7.5)")
# Shards take every second test in listing order; each costs its share.
expect("add_test([==[lbl.Rows/Beta.shard1of2]==] [==[${WORK}/program]==] [==[--gtest_filter=Rows/Beta.Three/0:Rows/Beta.Five/2]==])")
expect("add_test([==[lbl.Rows/Beta.shard2of2]==] [==[${WORK}/program]==] [==[--gtest_filter=Rows/Beta.Four/1]==])")
expect("[==[lbl.Rows/Beta.shard1of2]==] PROPERTIES LABELS [==[lbl]==] WORKING_DIRECTORY [==[${WORK}]==] COST 16)")
# More shards than tests: the suite stays one test.
expect("add_test([==[lbl.Gamma]==] [==[${WORK}/program]==] [==[--gtest_filter=Gamma.*]==])")
expect("[==[lbl.Gamma]==] PROPERTIES LABELS [==[lbl]==] WORKING_DIRECTORY [==[${WORK}]==] COST 5)")

# CTest reads the file and selects shards by the suite's name.
file(WRITE ${WORK}/CTestTestfile.cmake "include([==[${WORK}/suites.cmake]==])\n")
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N -R Beta WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT listed MATCHES "lbl.Rows/Beta.shard1of2.*lbl.Rows/Beta.shard2of2.*Total Tests: 2")
  message(FATAL_ERROR "ctest -N -R Beta (${rc}):\n${listed}")
endif()

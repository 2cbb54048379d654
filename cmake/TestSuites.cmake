# Writes the CTest file of one GoogleTest program: one test per suite, run as
# `<program> --gtest_filter=<suite>.*` and named "<label>.<suite>". Run by the
# program's post-build step (the listing costs one start of the program, not
# one per test), and again at test time should the list be older than the
# program.
#   cmake -DARGS=<file setting EXE, LABEL, OUT, WORKDIR and RUNNER> -P TestSuites.cmake
# RUNNER is the command that runs the program with the tests' environment
# ("env;VAR=value;..."); SECONDS, when set, a table of the slow suites' times
# and of the ones run in shards: "<label>.<suite> <seconds> [<shards>]";
# WRAPPER, when set, a command the suites' tests run under (the runner,
# tests/build/RunSuite.cpp:
# one more run when the leak checker's own tracer crashed at exit).
# A suite run in N shards is N tests, "<label>.<suite>.shard<i>of<N>", each
# running every N-th of its tests (by listing order) in a process of its own.
include(${ARGS})
foreach(v EXE LABEL OUT WORKDIR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "TestSuites.cmake: ${v} not given")
  endif()
endforeach()

set(runner "")
if(WRAPPER)
  set(runner " [==[${WRAPPER}]==]")
endif()
foreach(a IN LISTS RUNNER)
  string(APPEND runner " [==[${a}]==]")
endforeach()

execute_process(
    COMMAND ${RUNNER} ${EXE} --gtest_list_tests
    WORKING_DIRECTORY ${WORKDIR}
    TIMEOUT 300
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
  # A program that cannot list its tests still gets a test, which fails
  # with what the program said.
  string(REPLACE "\n" "\n  " said "${listing}${errors}")
  message(WARNING "${EXE} --gtest_list_tests failed (${rc}):\n  ${said}")
  file(WRITE ${OUT} "add_test([==[${LABEL}.LISTING_FAILED]==]${runner} [==[${EXE}]==] --gtest_list_tests)\n"
       "set_tests_properties([==[${LABEL}.LISTING_FAILED]==] PROPERTIES LABELS [==[${LABEL}]==]"
       " WORKING_DIRECTORY [==[${WORKDIR}]==] FAIL_REGULAR_EXPRESSION \".*\")\n")
  return()
endif()

# "Suite." at the line's start (typed suites add "  # TypeParam = ..."),
# "  Test" (parameterised ones add "  # GetParam() = ...") under it.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(suite AND line MATCHES "^  ([^ #]+)")
    math(EXPR count_${suite} "${count_${suite}} + 1")
    list(APPEND tests_${suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

if(DEFINED SECONDS AND EXISTS "${SECONDS}")
  file(STRINGS "${SECONDS}" rows REGEX "^[^#]")
  foreach(row IN LISTS rows)
    if(row MATCHES "^([^ ]+) +([0-9.]+)( +([0-9]+))?")
      set("seconds_${CMAKE_MATCH_1}" ${CMAKE_MATCH_2})
      if(CMAKE_MATCH_4)
        set("shards_${CMAKE_MATCH_1}" ${CMAKE_MATCH_4})
      endif()
    endif()
  endforeach()
endif()

set(content "")
# One CTest test: NAME running the program with FILTER, costing COST.
macro(add_suite_test name filter cost)
  string(APPEND content
      "add_test([==[${name}]==]${runner} [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${LABEL}]==]"
      " WORKING_DIRECTORY [==[${WORKDIR}]==] COST ${cost}${disabled})\n")
endmacro()
foreach(suite IN LISTS suites)
  set(name "${LABEL}.${suite}")
  # Suites with many tests, and the slow ones named in SECONDS, start first,
  # so that a short one, not a long one, is what is left running at the end.
  set(cost ${count_${suite}})
  if(DEFINED "seconds_${name}")
    set(cost ${seconds_${name}})
  endif()
  set(disabled "")
  if(suite MATCHES "^DISABLED_")
    set(disabled " DISABLED TRUE")
  endif()
  set(shards 1)
  if(DEFINED "shards_${name}")
    set(shards ${shards_${name}})
  endif()
  if(shards GREATER count_${suite})
    set(shards ${count_${suite}})
  endif()
  if(shards LESS_EQUAL 1)
    add_suite_test("${name}" "${suite}.*" ${cost})
    continue()
  endif()
  # Shard i runs tests i, i + N, i + 2N... of the suite, named in full, so
  # that its command line says what it runs.
  string(REGEX REPLACE "\\..*" "" whole_seconds "${cost}")
  math(EXPR shard_cost "${whole_seconds} / ${shards} + 1")
  foreach(i RANGE 1 ${shards})
    set(filter "")
    set(index 0)
    foreach(t IN LISTS tests_${suite})
      math(EXPR slot "${index} % ${shards} + 1")
      if(slot EQUAL i)
        list(APPEND filter "${suite}.${t}")
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
    list(JOIN filter ":" filter)
    add_suite_test("${name}.shard${i}of${shards}" "${filter}" ${shard_cost})
  endforeach()
endforeach()
if(content STREQUAL "")
  string(APPEND content "add_test([==[${LABEL}.NO_TESTS]==] ${EXE} --gtest_list_tests)\n"
      "set_tests_properties([==[${LABEL}.NO_TESTS]==] PROPERTIES LABELS [==[${LABEL}]==] WILL_FAIL TRUE)\n")
endif()
# Written whole and renamed, so that a test run reading it meanwhile sees
# the old list or the new one.
file(WRITE ${OUT}.tmp "${content}")
file(RENAME ${OUT}.tmp ${OUT})

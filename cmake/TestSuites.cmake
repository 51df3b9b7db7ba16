# Run by CTest (from each test program's include file) when the program is newer than its list: lists the
# program's tests and writes the CTest file that runs them, one CTest test per test suite (the suite's tests
# share one process, which saves a process start per test), except the suites named in SPLIT, whose tests run
# one per process so the slow ones run side by side. Suites whose every test is disabled are left out.
#   cmake -D EXE=... -D OUT=... -D SPLIT=A,B -D TIMEOUT=... -D ENVIRONMENT=... -P TestSuites.cmake
cmake_policy(VERSION 3.16)
string(REPLACE "," ";" SPLIT "${SPLIT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suite "")
set(suite_live FALSE)

function(vd_add_ctest name filter)
  string(APPEND script "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n")
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${TIMEOUT} ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

macro(vd_close_suite)
  if(suite AND suite_live AND NOT suite IN_LIST SPLIT)
    vd_add_ctest("${suite}" "${suite}.*")
  endif()
endmacro()

foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^  (.+)$")
    set(test "${CMAKE_MATCH_1}")
    if(test MATCHES "^DISABLED_" OR suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    set(suite_live TRUE)
    if(suite IN_LIST SPLIT)
      vd_add_ctest("${suite}.${test}" "${suite}.${test}")
    endif()
  elseif(line MATCHES "^([^ ]+)\\.$")
    vd_close_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(suite_live FALSE)
  endif()
endforeach()
vd_close_suite()

file(WRITE "${OUT}.new" "${script}")
file(RENAME "${OUT}.new" "${OUT}")

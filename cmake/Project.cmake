# Helpers that turn a source folder into a static library and its tests/ folder into a test program.
# Sources are found by glob so that adding a unit needs no edit here.

set(VD_ALL_LIBRARIES "" CACHE INTERNAL "")

# ALSO names further folders whose sources build into the same library (one class spread over folders);
# SOURCES_ELSEWHERE marks a folder whose sources another library builds: it keeps only its tests.
function(vd_library NAME DIR)
  cmake_parse_arguments(ARG "SOURCES_ELSEWHERE" "" "DEPS;EXCLUDE;ALSO" ${ARGN})
  file(GLOB SOURCES CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${DIR}/*.cpp
       ${PROJECT_SOURCE_DIR}/${DIR}/qt/*.cpp)
  foreach(EXTRA ${ARG_ALSO})
    file(GLOB EXTRA_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${EXTRA}/*.cpp)
    list(APPEND SOURCES ${EXTRA_SOURCES})
  endforeach()
  if(ARG_SOURCES_ELSEWHERE)
    set(SOURCES "")
  endif()
  foreach(EX ${ARG_EXCLUDE})
    list(REMOVE_ITEM SOURCES ${PROJECT_SOURCE_DIR}/${DIR}/${EX})
  endforeach()
  if(SOURCES)
    add_library(${NAME} STATIC ${SOURCES})
    target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${NAME} PUBLIC ${ARG_DEPS})
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${NAME} INTERFACE ${ARG_DEPS})
  endif()
  set(VD_ALL_LIBRARIES "${VD_ALL_LIBRARIES};${NAME}=${DIR}" CACHE INTERNAL "")
endfunction()

# One test program per library folder that has tests/*.cpp. Test cases are discovered when ctest runs,
# not at build time, so a sanitizer build does not pay for discovery twice.
function(vd_tests_for_all_libraries)
  foreach(ENTRY ${VD_ALL_LIBRARIES})
    if(ENTRY STREQUAL "")
      continue()
    endif()
    string(REPLACE "=" ";" PAIR ${ENTRY})
    list(GET PAIR 0 NAME)
    list(GET PAIR 1 DIR)
    file(GLOB TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${DIR}/tests/*.cpp)
    if(TESTS)
      vd_test_program(${NAME}_tests SOURCES ${TESTS} LIBS ${NAME} vd_framework_testing)
    endif()
    file(GLOB XTESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${DIR}/xtests/*.cpp)
    if(XTESTS)
      vd_realinput_test_program(${NAME}_xtests SOURCES ${XTESTS} LIBS ${NAME} vd_framework_testing)
    endif()
  endforeach()
endfunction()

# Keeps cmake/SlowTests.cmake the last file CTest reads in this folder, after every test program's list.
function(vd_start_slow_tests_first)
  set(SLOW ${PROJECT_SOURCE_DIR}/cmake/SlowTests.cmake)
  get_property(files DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(REMOVE_ITEM files ${SLOW})
  list(APPEND files ${SLOW})
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${files})
endfunction()

# Test sources are compiled a few at a time as one unit: they share the test framework's and the toolkit's
# headers, which take most of each unit's compile time, so a build from scratch parses them once per batch
# instead of once per file. Test files therefore keep their file-local names distinct within a folder.
option(VD_UNITY_TESTS "Compile each test program's sources in batches" ON)
set(VD_UNITY_BATCH 8 CACHE STRING "Test sources per batch when VD_UNITY_TESTS is on")
# Test files that are compiled alone: each includes two libraries' headers whose enumerations share
# enumerator names, which one unit cannot hold together with the other files' includes.
set(VD_UNITY_ALONE
  controls/instruments/tests/DisplayInstrumentsTest.cpp  # the framework's shape names beside the instruments'
  controls/instruments/tests/IntegerLimitsTest.cpp       # the same
  controls/instruments/tests/MvStreamingMoreTest.cpp     # the same
  app/tests/ChildTest.cpp)                         # the instruments' text alignments beside the grid's
function(vd_unity_test_sources NAME)
  if(VD_UNITY_TESTS)
    set_target_properties(${NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                          UNITY_BUILD_BATCH_SIZE ${VD_UNITY_BATCH})
    # A test fixture in a file's anonymous namespace is one unit's own also when the file is compiled as
    # part of a batch; GCC takes the included file for a header and warns about every test built on it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${NAME} PRIVATE -Wno-subobject-linkage)
    endif()
    foreach(FILE ${VD_UNITY_ALONE})
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${FILE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
endfunction()

# A GoogleTest program with the common test main and environment.
function(vd_test_program NAME)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES})
  vd_unity_test_sources(${NAME})
  target_compile_definitions(${NAME} PRIVATE VD_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             VD_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} vd_testmain)
  vd_add_test_suites(${NAME})
  vd_start_slow_tests_first()
endfunction()

# Suites whose tests run one per process: each of their tests waits on real time (time-outs, the
# program's own timers, a virtual screen), so they are worth running side by side.
set(VD_SPLIT_SUITES
  Gallery GalleryOnScreen ProgramTest ChildTest Faults/LineFaultCaseTest Links/LineFaultTest Links/CommWorkerTest
  LineFault CommWorker MainFormTest)

# CTest runs a test program one suite per process (cmake/TestSuites.cmake writes the list when the
# program is newer than it).
function(vd_add_test_suites NAME)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_include.cmake")
  string(REPLACE ";" "," split "${VD_SPLIT_SUITES}")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(exe [==[$<TARGET_FILE:${NAME}>]==])
set(list [==[${list_file}]==])
set(script [==[${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake]==])
if(NOT EXISTS \"\${list}\" OR \"\${exe}\" IS_NEWER_THAN \"\${list}\" OR \"\${script}\" IS_NEWER_THAN \"\${list}\"
   OR \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${list}\")
  execute_process(COMMAND [==[${CMAKE_COMMAND}]==] -D \"EXE=\${exe}\" -D \"OUT=\${list}\" -D [==[SPLIT=${split}]==]
                          -D TIMEOUT=600 -D ENVIRONMENT=QT_QPA_PLATFORM=offscreen -P \"\${script}\"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR \"Listing the tests of \${exe} failed\")
  endif()
endif()
include(\"\${list}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# A program of tests that drive real windows with real X input: its main starts a virtual X screen of its
# own, and every test runs in a process of its own (CTest starts the program once per test).
function(vd_realinput_test_program NAME)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${NAME} ${ARG_SOURCES})
  vd_unity_test_sources(${NAME})
  target_compile_definitions(${NAME} PRIVATE VD_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             VD_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} vd_realinput_main)
  gtest_discover_tests(${NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  vd_start_slow_tests_first()
endfunction()

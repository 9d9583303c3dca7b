# Test programs: gtest cross-built with the suite's compiler, run by ctest under Wine
# inside the prefix that scripts/wine-env prepares.

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Windows form of a Linux path, as Wine's Z: drive shows it.
function(suite_windows_path out path)
  string(REPLACE "/" "\\" win "${path}")
  set(${out} "Z:${win}" PARENT_SCOPE)
endfunction()

# Checkers use Debian's Python, which has the packages scripts/setup installs
# (Pillow, olefile), whatever other Python comes first on PATH.
set(SUITE_PYTHON /usr/bin/python3)

set(SUITE_INSTALL_DIR ${CMAKE_INSTALL_PREFIX})
set(SUITE_TESTOUT_ROOT ${CMAKE_BINARY_DIR}/testout)
set(SUITE_TEST_DRIVER ${CMAKE_SOURCE_DIR}/tests/rig/run-test)

# suite_add_test(NAME <name> COMMAND <target> [args...]
#                [CHECK <native command> [args...]]
#                [TIMEOUT <seconds>] [LOCKS <resource>...] [SERIAL] [LABELS <label>...] [GTEST])
#
# Runs <target> under Wine with a fresh output folder, then, when CHECK is given,
# the native checker (Python, Ghostscript, unzip, ...) on what the program wrote.
# Python checkers find the checkers' shared frame (tests/rig/checkkit.py) on PYTHONPATH.
# The program sees SUITE_INSTALL, SUITE_SOURCE, SUITE_BIN and SUITE_TESTOUT as
# Windows paths; the checker sees the same names with _UNIX appended, as Linux paths.
# Every test has a time limit, a ceiling for a hang that the driver reports when
# reached, never the time the test is expected to take: 300 s at least (TIMEOUT
# may give more), so that a machine several times oversubscribed stays green. A GTEST program passes only if gtest's result file shows every
# case run to its end. Console output: testout/<name>.log; gtest's results:
# testout/<name>.xml.
function(suite_add_test)
  cmake_parse_arguments(ARG "SERIAL;GTEST" "NAME;TIMEOUT" "COMMAND;CHECK;LOCKS;LABELS" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_COMMAND)
    message(FATAL_ERROR "suite_add_test needs NAME and COMMAND")
  endif()
  if(NOT ARG_TIMEOUT OR ARG_TIMEOUT LESS 300)
    set(ARG_TIMEOUT 300)
  endif()
  list(POP_FRONT ARG_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  set(outdir ${SUITE_TESTOUT_ROOT}/${ARG_NAME})
  set(kind)
  if(ARG_GTEST)
    set(kind --gtest)
  endif()
  add_test(NAME ${ARG_NAME}
           COMMAND ${SUITE_PYTHON} ${SUITE_TEST_DRIVER} ${outdir} ${ARG_TIMEOUT} ${kind}
                   ${CMAKE_CROSSCOMPILING_EMULATOR} ${program} ${ARG_COMMAND}
                   --check-- ${ARG_CHECK})
  suite_windows_path(win_install ${SUITE_INSTALL_DIR})
  suite_windows_path(win_source ${CMAKE_SOURCE_DIR})
  suite_windows_path(win_bin ${CMAKE_BINARY_DIR}/bin)
  suite_windows_path(win_out ${outdir})
  # Only a backstop: the driver enforces the limit (times SUITE_TIME_SCALE) and says so.
  math(EXPR ctest_timeout "${ARG_TIMEOUT} * 10 + 300")
  set_tests_properties(${ARG_NAME} PROPERTIES
    TIMEOUT ${ctest_timeout}
    ENVIRONMENT "SUITE_INSTALL=${win_install};SUITE_SOURCE=${win_source};SUITE_BIN=${win_bin};SUITE_TESTOUT=${win_out};SUITE_INSTALL_UNIX=${SUITE_INSTALL_DIR};SUITE_SOURCE_UNIX=${CMAKE_SOURCE_DIR};SUITE_BIN_UNIX=${CMAKE_BINARY_DIR}/bin;SUITE_TESTOUT_UNIX=${outdir};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests/rig")
  if(ARG_LOCKS)
    set_tests_properties(${ARG_NAME} PROPERTIES RESOURCE_LOCK "${ARG_LOCKS}")
  endif()
  if(ARG_SERIAL)
    set_tests_properties(${ARG_NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(ARG_LABELS)
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# suite_test_code(<target>...)
# Test code is compiled without optimisation: nearly all of its compile time goes
# to gtest's assertions, which optimisation makes dearer to compile and no faster
# where it matters (the code under test comes optimised, from its own libraries).
# A test program's sources are compiled as one unit: most of a test file's compile
# time is spent reading gtest's and Windows' headers, which one unit reads once.
# Fixtures declared in a file's anonymous namespace are then, to the compiler, in
# an included file, where it would warn of them.
function(suite_test_code)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE -O0 $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endforeach()
endfunction()

# suite_add_gtest(<target> SOURCES <files...> [APART <files...>] [LIBS <libs...>]
#                 [other suite_add_test options])
# A gtest program linked with the test kit, registered as one ctest test named <target>.
# APART names sources compiled on their own, outside the program's one unit: files
# whose own helpers have the names of another file's.
function(suite_add_gtest target)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "SOURCES;APART;LIBS;ARGS;CHECK;LOCKS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_APART)
    set_source_files_properties(${ARG_APART} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  target_link_libraries(${target} PRIVATE suite_testkit GTest::gtest_main GTest::gmock ${ARG_LIBS})
  suite_test_code(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(extra)
  if(ARG_TIMEOUT)
    list(APPEND extra TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_LOCKS)
    list(APPEND extra LOCKS ${ARG_LOCKS})
  endif()
  if(ARG_LABELS)
    list(APPEND extra LABELS ${ARG_LABELS})
  endif()
  if(ARG_SERIAL)
    list(APPEND extra SERIAL)
  endif()
  if(ARG_CHECK)
    list(APPEND extra CHECK ${ARG_CHECK})
  endif()
  suite_add_test(NAME ${target} COMMAND ${target} ${ARG_ARGS} ${extra} GTEST)
endfunction()

# suite_use_small_disk(<test> <size>)
# Gives <test> a file system of its own of <size> (a tmpfs, e.g. "8m") to fill on
# purpose: mounted before the test and removed after it (ctest fixtures), named to
# the program by SUITE_SMALL_DISK (a Windows path). testkit::SmallDisk() answers ""
# where it could not be mounted (not root and no sudo).
function(suite_use_small_disk test size)
  set(dir ${CMAKE_BINARY_DIR}/smalldisk/${test})
  set(script ${CMAKE_SOURCE_DIR}/tests/rig/smalldisk)
  add_test(NAME ${test}_smalldisk_mount COMMAND bash ${script} mount ${dir} ${size})
  add_test(NAME ${test}_smalldisk_unmount COMMAND bash ${script} unmount ${dir})
  set_tests_properties(${test}_smalldisk_mount PROPERTIES FIXTURES_SETUP ${test}_smalldisk)
  set_tests_properties(${test}_smalldisk_unmount PROPERTIES FIXTURES_CLEANUP ${test}_smalldisk)
  set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED ${test}_smalldisk)
  suite_windows_path(win_dir ${dir})
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "SUITE_SMALL_DISK=${win_dir}")
endfunction()

# Build settings and helpers shared by every folder of the suite.
#   suite_neutral_library(name SOURCES ... [LIBS ...])  code without <windows.h>: built on both targets
#   suite_test(name SOURCES ... [LIBS ...] [ENV ...] [LOCK ...] [ARGS ...])  a GoogleTest executable run by ctest
#   suite_wine_script(name COMMAND script [args...] [ENV ...] [LOCK ...])  a shell test that drives programs under Wine
#   (LOCK session: the test needs the desktop session to itself; under Wine it gets a prefix and a display of
#   its own, see tests/wine/with-testenv, and runs beside the other tests)
#   suite_fuzz_target(name SOURCE file LIBS ...)  a libFuzzer target (host build with clang only)

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(SUITE_WINDOWS ON)
else()
  set(SUITE_WINDOWS OFF)
endif()

set(SUITE_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# Cross builds run their tests under Wine, in the environment of tests/wine.
if(SUITE_WINDOWS AND CMAKE_CROSSCOMPILING)
  set(SUITE_WINE ON)
else()
  set(SUITE_WINE OFF)
endif()

if(SUITE_WINDOWS)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  set(SUITE_SANITIZE "-fsanitize=address,undefined" CACHE STRING "Sanitizers of the host build")
  if(SUITE_SANITIZE)
    # Float-to-int conversions out of range are outside clang's "undefined" group.
    set(suite_sanitize_flags ${SUITE_SANITIZE} -fsanitize=float-cast-overflow)
    add_compile_options(${suite_sanitize_flags} -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
    add_link_options(${suite_sanitize_flags})
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(SUITE_FUZZ ON)
    # The libraries the fuzz targets link carry libFuzzer's coverage counters too, so that mutation is
    # guided by the code under test and not only by the harness. The sanitizer runtime of every host
    # executable supplies the callbacks; a build without sanitizers (the benchmarks') stays uninstrumented.
    if(SUITE_SANITIZE)
      set(SUITE_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
    endif()
  endif()
endif()

# GoogleTest, built from the Debian sources with the same toolchain.
set(SUITE_GTEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
if(BUILD_TESTING AND NOT TARGET gtest)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${SUITE_GTEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(SUITE_WINDOWS)
    target_compile_options(gtest PRIVATE -g0 -O1)
    target_compile_options(gtest_main PRIVATE -g0 -O1)
  endif()
endif()

# Precompiled headers of the Windows build: the system headers most sources include (parsing them costs a
# source more than its own code does) are parsed once per library, and once for all the tests of a kind.
option(SUITE_PCH "Precompiled headers in the Windows build" ON)
if(SUITE_WINDOWS AND SUITE_PCH)
  set(SUITE_PCH_STD <algorithm> <cstdint> <string> <vector>)
  set(SUITE_PCH_WIN <windows.h> [["common/gdiplus_include.h"]] ${SUITE_PCH_STD})
  if(BUILD_TESTING)
    # The tests' flags (tests/ builds with -g0 -O1): a header is only taken where they match.
    foreach(kind neutral win)
      add_library(suite_test_pch_${kind} OBJECT ${PROJECT_SOURCE_DIR}/tests/support/pch_anchor.cpp)
      target_include_directories(suite_test_pch_${kind} PRIVATE ${PROJECT_SOURCE_DIR})
      target_compile_options(suite_test_pch_${kind} PRIVATE ${SUITE_WARNINGS} -g0 -O1)
      target_link_libraries(suite_test_pch_${kind} PRIVATE gtest)
    endforeach()
    target_precompile_headers(suite_test_pch_neutral PRIVATE <gtest/gtest.h> ${SUITE_PCH_STD})
    target_precompile_headers(suite_test_pch_win PRIVATE <gtest/gtest.h> ${SUITE_PCH_WIN})
  endif()
endif()

# A Windows library's sources take the Windows headers precompiled.
function(suite_windows_pch target)
  if(SUITE_WINDOWS AND SUITE_PCH)
    target_precompile_headers(${target} PRIVATE ${SUITE_PCH_WIN})
  endif()
endfunction()

function(suite_neutral_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${SUITE_WARNINGS} ${SUITE_FUZZ_COVERAGE})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

set(SUITE_WITH_TESTENV ${PROJECT_SOURCE_DIR}/tests/wine/with-testenv)

# The command of a test that asked for the session (LOCK session): under Wine it runs in an environment of
# its own, so the lock is dropped from ${lock_var}; elsewhere the command and the lock are kept. suite_timeout
# is the test's time-out, with room for preparing that environment on a busy machine.
macro(suite_own_session name command_var lock_var)
  set(suite_timeout 300)
  if(SUITE_WINE AND "session" IN_LIST ${lock_var})
    list(REMOVE_ITEM ${lock_var} session)
    set(${command_var} ${SUITE_WITH_TESTENV} ${CMAKE_BINARY_DIR} ${name} ${${command_var}})
    set(suite_timeout 420)
  endif()
endmacro()

# The Windows tests share one prepared Wine prefix and display per ctest run (fixture "wineenv"), but for
# those that need the session to themselves.
function(suite_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;ENV;LOCK;ARGS;DEPENDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${SUITE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} gtest gtest_main)
  if(SUITE_WINDOWS AND SUITE_PCH)
    # Tests of neutral code see no Windows header they do not include themselves.
    set(kind neutral)
    foreach(lib caskel_lib lumvex_lib orvella_lib common_win test_support)
      if(lib IN_LIST A_LIBS)
        set(kind win)
      endif()
    endforeach()
    target_precompile_headers(${name} REUSE_FROM suite_test_pch_${kind})
  endif()
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  set(command ${name} ${A_ARGS})
  if(SUITE_WINE AND "session" IN_LIST A_LOCK)
    # The emulator goes first only when the command is the target itself.
    set(command ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}> ${A_ARGS})
  endif()
  suite_own_session(${name} command A_LOCK)
  add_test(NAME ${name} COMMAND ${command})
  set(env "GTEST_COLOR=no")
  if(A_ENV)
    list(APPEND env ${A_ENV})
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${suite_timeout})
  if(SUITE_WINE)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wineenv)
  endif()
  if(A_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${A_LOCK}")
  endif()
endfunction()

function(suite_wine_script name)
  cmake_parse_arguments(A "" "" "COMMAND;ENV;LOCK" ${ARGN})
  set(command ${A_COMMAND})
  suite_own_session(${name} command A_LOCK)
  add_test(NAME ${name} COMMAND ${command})
  set(env "SUITE_TESTENV=${CMAKE_BINARY_DIR}/testenv")
  if(A_ENV)
    list(APPEND env ${A_ENV})
  endif()
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wineenv TIMEOUT ${suite_timeout} ENVIRONMENT "${env}")
  if(A_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${A_LOCK}")
  endif()
endfunction()

function(suite_fuzz_target name)
  cmake_parse_arguments(A "" "SOURCE" "LIBS" ${ARGN})
  if(NOT SUITE_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCE})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY SUITE_FUZZ_TARGETS ${name})
endfunction()

# Every program and test executable lands in one folder; the test environment maps it to a drive.
set(SUITE_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${SUITE_BIN_DIR})

# A program icon generated at build time (a rounded tile of one colour), so no binary lives in the tree.
function(suite_icon target out color)
  add_custom_command(OUTPUT ${out}
    COMMAND python3 ${PROJECT_SOURCE_DIR}/cmake/make_icon.py ${out} ${color}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/make_icon.py VERBATIM)
  add_custom_target(${target} DEPENDS ${out})
endfunction()

# delay_<dll>: an import library through which <dll> loads at the first call into it rather than at process
# start (each DLL costs start-up time under Wine). Made at configure time from the toolchain's own import library.
function(suite_delay_import dll)
  if(NOT SUITE_WINDOWS OR TARGET delay_${dll})
    return()
  endif()
  find_library(suite_import_${dll} ${dll} REQUIRED)
  set(dir ${CMAKE_BINARY_DIR}/delayimp)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${CMAKE_NM} ${suite_import_${dll}} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "I __imp_[A-Za-z0-9_@?$]+" imports "${symbols}")
  list(REMOVE_DUPLICATES imports)
  list(TRANSFORM imports REPLACE "^I __imp_" "")
  list(JOIN imports "\n" exports)
  file(WRITE ${dir}/${dll}.def "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
  execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${dir}/${dll}.def --dllname ${dll}.dll
                          --output-delaylib ${dir}/lib${dll}_delay.a COMMAND_ERROR_IS_FATAL ANY)
  add_library(delay_${dll} STATIC IMPORTED GLOBAL)
  set_target_properties(delay_${dll} PROPERTIES IMPORTED_LOCATION ${dir}/lib${dll}_delay.a)
endfunction()

# Moves a program's debug information into <name>.debug beside it (linked by name): Wine reads the whole image
# when the process starts, and tens of MB of DWARF slow every start by about 100 ms.
function(suite_split_debug target)
  if(NOT SUITE_WINDOWS)
    return()
  endif()
  set(exe $<TARGET_FILE:${target}>)
  set(debug $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${exe} ${debug}
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${debug} ${exe}
    VERBATIM)
endfunction()

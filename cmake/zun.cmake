# Shared build settings and helpers for every target of the game.

add_library(zun_options INTERFACE)
target_include_directories(zun_options INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(zun_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough
  $<$<BOOL:${ZUN_WERROR}>:-Werror>)
# GCC 12 with the optimiser reports a memcpy "overlap" of 2^63 bytes inside std::string's
# inlined operator+ ("text" + std::string): a known false positive of that compiler (GCC bug
# 105651, mended in GCC 13). Only that warning, and only for GCC 12 in the optimised
# configurations, is switched off.
target_compile_options(zun_options INTERFACE
  "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release,RelWithDebInfo,MinSizeRel>>:-Wno-restrict>")
if(ZUN_SANITIZE)
  target_compile_options(zun_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(zun_options INTERFACE -fsanitize=address,undefined)
endif()

# zun_library(NAME SOURCES... [DEPS libs...]): a static library of one subsystem.
function(zun_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SYSTEM_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PUBLIC zun_options ${ARG_DEPS})
  if(ARG_SYSTEM_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_SYSTEM_DEPS})
  endif()
endfunction()

# zun_test(NAME LABELS label... SOURCES file... DEPS lib...): a GoogleTest program whose tests
# are registered with CTest one by one and carry the given labels.
function(zun_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS;SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zun_options ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  # Test discovery writes a LABELS list without quotes, which keeps only its first entry; set the
  # labels from an include file that runs after the discovered tests are known.
  if(ARG_LABELS)
    set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${label_file}
      "foreach(discovered IN LISTS ${name}_TESTS)\n"
      "  set_tests_properties(\"\${discovered}\" PROPERTIES LABELS \"${ARG_LABELS}\")\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
  endif()
endfunction()

# zun_bench(NAME SOURCES file... DEPS lib...): a Google Benchmark program under bench/.
function(zun_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zun_options ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# zun_xvfb_test(NAME SOURCES file... [DEPS lib...] LABELS label... [TIMEOUT seconds]
#               [SCREEN WIDTHxHEIGHTxDEPTH] [PROGRAM] [ENVIRONMENT NAME=value...]):
# a GoogleTest program NAME_tests that runs as the one test NAME on a virtual display of its own.
# zun_xvfb_run starts a private Xvfb, gives the test its own XDG_RUNTIME_DIR and ends the server
# and everything the test started on every exit path. The program links the X11 helpers of
# tests/support (x11_display.h) and may use tests/support/child_process.h; with PROGRAM it is
# handed the game's path as ZUN_BINARY. Leak checking is off: the GL driver's allocations at exit
# are not ours (the headless tests check the same code for leaks).
function(zun_xvfb_test name)
  cmake_parse_arguments(ARG "PROGRAM" "TIMEOUT;SCREEN" "LABELS;SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 180)
  endif()
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1024x768x24)
  endif()
  set(target ${name}_tests)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE zun_options ${ARG_DEPS} zun_test_x11 GTest::gtest GTest::gtest_main)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  add_dependencies(${target} zun_xvfb_run)
  if(ARG_PROGRAM)
    target_compile_definitions(${target} PRIVATE ZUN_BINARY="$<TARGET_FILE:zun>")
    add_dependencies(${target} zun)
  endif()
  add_test(NAME ${name}
    COMMAND $<TARGET_FILE:zun_xvfb_run> --screen ${ARG_SCREEN} -- $<TARGET_FILE:${target}>)
  set(environment "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1" ${ARG_ENVIRONMENT})
  # A server, the GL driver's threads and often the game besides: two of ctest's job slots.
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS};xvfb" TIMEOUT ${ARG_TIMEOUT} PROCESSORS 2
    ENVIRONMENT "${environment}")
endfunction()

# zun_targets_exist(OUT target...): OUT is TRUE when every named target is part of the build.
function(zun_targets_exist out)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      set(${out} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

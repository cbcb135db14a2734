# Shared build settings and helpers for every target of the game.

add_library(zun_options INTERFACE)
target_include_directories(zun_options INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(zun_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough
  $<$<BOOL:${ZUN_WERROR}>:-Werror>)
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

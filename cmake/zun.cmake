# Shared build settings and helpers for every target of the game.

add_library(zun_options INTERFACE)
target_include_directories(zun_options INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(zun_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough
  $<$<BOOL:${ZUN_WERROR}>:-Werror>)
# GCC 12's optimiser reports false overflows inside std::string's inlined copies (operator+,
# append, assign from a literal): a memcpy "overlap" of 2^63 bytes (-Wrestrict, GCC bug 105651),
# reads and writes past a 16-byte local buffer (-Wstringop-overflow, -Wstringop-overread) and
# accesses past a zero-length region (-Warray-bounds). They come and go with inlining (a
# precompiled header or a unity batch changes which appear) and are mended in GCC 13. Only those
# warnings, and only for GCC 12 in the optimised configurations, are switched off; the sanitizer
# build still checks every access at run time.
target_compile_options(zun_options INTERFACE
  "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release,RelWithDebInfo,MinSizeRel>>:-Wno-restrict;-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread>")
# The sanitizer build: AddressSanitizer everywhere; UndefinedBehaviorSanitizer in the game's code,
# not in the tests' own code (targets with the property ZUN_TEST_CODE, set by zun_test_target).
# Its checks at every member access and call through a class with virtual functions, and at every
# arithmetic step, cost a test unit about a third of its compile (its expanded assertions and
# GoogleTest's templates are most of the code), and a test's arithmetic is not what the run
# watches: the game's code it calls keeps them. The programs link both runtimes.
#
# In the game's code five of UndefinedBehaviorSanitizer's checks are left out unless
# ZUN_SANITIZE_EVERY_UB_CHECK is on: `null` and `object-size` (AddressSanitizer already stops at
# every access through a null pointer or past an object: the first is a fault it reports with its
# stack, the second lands in a redzone), `alignment` and `pointer-overflow` (a misaligned access
# works on the processors the game runs on, and the game's readers copy their records out of the
# byte buffers), and `vptr` (a member access through an object of another dynamic type: the
# game's downcasts follow a check of the kind or are dynamic casts). Together they cost about a
# third of a library unit's compile under both sanitizers and a check at nearly every memory
# access at run time. The checks that stay are those AddressSanitizer cannot see: signed
# overflow, shifts, division by zero, array bounds, conversions of floating-point values out of
# range, loads of invalid bool and enum values, unreachable code and a missing return.
option(ZUN_SANITIZE_EVERY_UB_CHECK
  "In a sanitizer build, keep UndefinedBehaviorSanitizer's checks that AddressSanitizer overlaps" OFF)
if(ZUN_SANITIZE)
  set(zun_test_code "$<BOOL:$<TARGET_PROPERTY:ZUN_TEST_CODE>>")
  set(zun_ub_left_out "")
  if(NOT ZUN_SANITIZE_EVERY_UB_CHECK)
    set(zun_ub_left_out "-fno-sanitize=vptr,null,object-size,alignment,pointer-overflow")
  endif()
  target_compile_options(zun_options INTERFACE
    "$<IF:${zun_test_code},-fsanitize=address,-fsanitize=address$<COMMA>undefined>"
    -fno-omit-frame-pointer "$<$<NOT:${zun_test_code}>:-fno-sanitize-recover=undefined;${zun_ub_left_out}>")
  # Under clang, AddressSanitizer's fake stack frames for use-after-return are compiled out: the
  # runtime makes them only when a run asks (ASAN_OPTIONS=detect_stack_use_after_return=1, which
  # neither CI nor the test script sets), and otherwise every function with a local in memory
  # tests for that choice. In the tests' own code each access's check is a call into the runtime
  # rather than inline code: the same checks, less code to compile (about 5 % of a test batch's
  # compile with both), and test code is not where a run spends its time. The game's code keeps
  # its inline checks: as calls they saved little of its compile and cost the savegame, actions
  # and route-finder labels 17 % more processor time (docs/design/build.md).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(zun_options INTERFACE -fsanitize-address-use-after-return=never
      "$<${zun_test_code}:SHELL:-mllvm -asan-instrumentation-with-call-threshold=0>")
  endif()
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

# zun_game_part(NAME source...): sources of the game's world library (zun_game, see the top
# CMakeLists.txt), and NAME as a target that links it, for the programs and tests that name the
# part they use.
function(zun_game_part name)
  target_sources(zun_game PRIVATE ${ARGN})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE zun_game)
endfunction()

# zun_data_target(NAME output...): the target that makes the given data files of the build tree
# (the copies of media/, the generators' textures, models, sounds, videos and maps); it is part of
# every build. The optimised compile check (ZUN_TEST_LINK=OFF) runs nothing it builds, so there
# the target is empty and its commands are not part of the build: its tools are still compiled
# and linked, and the targets that name it as a dependency (the game, tests, benchmarks) keep
# their order without waiting for data.
function(zun_data_target name)
  if(ZUN_TEST_LINK)
    add_custom_target(${name} ALL DEPENDS ${ARGN})
  else()
    add_custom_target(${name})
  endif()
endfunction()

# --- Test programs ---
# The tests are grouped into a few programs, about one per subsystem, because every program links
# most of the game: a program per group of tests would cost the build hundreds of links. Each
# folder below tests/ names the program its tests join (ZUN_TEST_PROGRAM, set by
# tests/CMakeLists.txt). A group declared with zun_test or zun_xvfb_test is an object library of
# that name (so target_compile_definitions, add_dependencies and the like still apply to the
# group's own sources), linked into its folder's program. The program's main
# (tests/support/test_main.cpp) runs only the tests written in the group's source files when it
# is given "--gtest_filter=zun-files=FILE,FILE...", which is how each group's tests are listed
# for CTest and how a windowed group runs on its own display. A test run by CTest runs alone in
# its process, as before.

# zun_test_target(TARGET): the shared test settings on a test target; a test group (an object
# library, compiled position-independent as the header is) also reads the precompiled header
# where the build has one (tests/CMakeLists.txt).
function(zun_test_target target)
  target_link_libraries(${target} PRIVATE zun_test_options)
  set_property(TARGET ${target} PROPERTY ZUN_TEST_CODE ON)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "OBJECT_LIBRARY" AND TARGET zun_test_pch)
    target_precompile_headers(${target} REUSE_FROM zun_test_pch)
  endif()
  # The compile check of an optimised build (ZUN_TEST_LINK=OFF) links no test program: the tests'
  # own code is -O0 there as in the sanitizer build, which compiles, links and runs it, so the
  # check runs the compiler's front end only (cmake/syntax-only.sh: every diagnostic of the
  # language and the templates instantiated, no code generated). The test support libraries and
  # the precompiled header compile for real. The compiler cache keeps such checks (their
  # messages and dependency files) as it keeps compiles.
  # GCC's front end collects its garbage once its heap has grown by a share since the last
  # collection, and at the earliest past ggc-min-heapsize (128 MiB on a machine of 4 GiB or
  # more): a test batch's check, mostly template instantiations kept to the end, collected about
  # a tenth of its time away for nothing. From 512 MiB on it takes about 15 % less processor time
  # and about 15 % more memory at its peak (about 1.1 GiB for the largest batch).
  if(type STREQUAL "OBJECT_LIBRARY" AND NOT ZUN_TEST_LINK)
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
      sh ${CMAKE_SOURCE_DIR}/cmake/syntax-only.sh ${CMAKE_CXX_COMPILER_LAUNCHER})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE --param=ggc-min-heapsize=524288)
    endif()
  endif()
endfunction()

# zun_test_files_filter(OUT source...): the group filter naming the given sources, as paths
# below the checkout.
function(zun_test_files_filter out)
  set(files "")
  foreach(source IN LISTS ARGN)
    get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${absolute})
    list(APPEND files ${relative})
  endforeach()
  list(JOIN files "," joined)
  set(${out} "zun-files=${joined}" PARENT_SCOPE)
endfunction()

# zun_test_group(NAME program source... DEPS lib...): the object library NAME with the group's
# sources, linked into the test program. A source another group of the same program already
# compiles is left to that group (a shared helper, such as a test environment, is linked once).
function(zun_test_group name program)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(own_sources "")
  get_property(program_sources GLOBAL PROPERTY ZUN_TEST_PROGRAM_SOURCES_${program})
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT absolute IN_LIST program_sources)
      list(APPEND own_sources ${absolute})
      set_property(GLOBAL APPEND PROPERTY ZUN_TEST_PROGRAM_SOURCES_${program} ${absolute})
    endif()
  endforeach()
  add_library(${name} OBJECT ${own_sources})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  zun_test_target(${name})
  set_property(GLOBAL APPEND PROPERTY ZUN_TEST_GROUPS_${program} ${name})
  get_property(programs GLOBAL PROPERTY ZUN_TEST_PROGRAMS)
  if(NOT program IN_LIST programs)
    set_property(GLOBAL APPEND PROPERTY ZUN_TEST_PROGRAMS ${program})
  endif()
  if(NOT TARGET ${program})
    # The main is compiled once for every program (zun_test_main, tests/CMakeLists.txt).
    if(ZUN_TEST_LINK)
      add_executable(${program} $<TARGET_OBJECTS:zun_test_main>)
      set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    else()
      add_library(${program} OBJECT ${CMAKE_SOURCE_DIR}/tests/support/shared_batch.h)
      set_property(TARGET ${program} PROPERTY LINKER_LANGUAGE CXX)
    endif()
    zun_test_target(${program})
  endif()
  target_link_libraries(${program} PRIVATE ${name})
endfunction()

# zun_test_group_settings(OUT GROUP): the compile settings of a test group's own that a batch
# shares whole (options, include folders, features, and definitions that are not plain names), as
# one string; empty when the group must compile on its own because one of its sources carries
# settings of its own (which a batch of another folder would not see) or stays out of batches.
# Its plain definitions (NAME or NAME=VALUE) are left to zun_test_share_batches.
function(zun_test_group_settings out group)
  get_target_property(folder ${group} SOURCE_DIR)
  get_target_property(sources ${group} SOURCES)
  foreach(source IN LISTS sources)
    foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                     SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(value ${source} DIRECTORY ${folder} ${property})
      if(value)
        set(${out} "" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(settings "group")
  foreach(property COMPILE_OPTIONS INCLUDE_DIRECTORIES COMPILE_FEATURES)
    get_target_property(value ${group} ${property})
    string(APPEND settings "|${property}=${value}")
  endforeach()
  zun_test_group_definitions(names values ${group})
  if(names STREQUAL "-")
    get_target_property(value ${group} COMPILE_DEFINITIONS)
    string(APPEND settings "|COMPILE_DEFINITIONS=${value}")
  endif()
  set(${out} "${settings}" PARENT_SCOPE)
endfunction()

# zun_test_group_definitions(NAMES VALUES GROUP): the names of a group's compile definitions and,
# in the same order, each definition whole; NAMES is "-" when one of them is not a plain name
# (a generator expression that picks the name, say), which then keeps the group's definitions
# in its batch key.
function(zun_test_group_definitions names_out values_out group)
  get_target_property(definitions ${group} COMPILE_DEFINITIONS)
  set(names "")
  set(values "")
  if(definitions)
    foreach(definition IN LISTS definitions)
      if(NOT definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(=.*)?$")
        set(${names_out} "-" PARENT_SCOPE)
        set(${values_out} "" PARENT_SCOPE)
        return()
      endif()
      list(APPEND names ${CMAKE_MATCH_1})
      list(APPEND values "${definition}")
    endforeach()
  endif()
  set(${names_out} "${names}" PARENT_SCOPE)
  set(${values_out} "${values}" PARENT_SCOPE)
endfunction()

# zun_test_share_batches(): called once every test folder is read. A test file costs its compile
# mostly by the game's and the standard library's headers it reads, and most groups have one or
# two files, so a group's own unity batches hardly batch. The groups of one program whose own
# compile settings are alike therefore hand their sources to one object library of the program,
# ZUN_TEST_PROGRAM_batchN, whose batches span the groups. The group stays a target of its own
# (linked into the program, with its dependencies and libraries) and keeps only an empty header
# as its source. Test discovery still goes by file: __FILE__ names the test's own file inside a
# batch.
#
# Most groups that define something define a path (the game's program, a tool, a media or
# output folder), and many groups define one of their own, so batches of equal definitions alone
# left about sixty groups of one or two files compiling on their own, each reading its program's
# headers again. A batch therefore takes the union of its groups' definitions where that changes
# no file's meaning: a name two groups of the batch define has the same definition in both, and
# a name that only some of them define is tested by no header (#ifdef and the like) and written
# in no source of the groups that leave it out, so no file that did not see it before reads it
# or tests whether it is defined.
function(zun_test_share_batches)
  # The plain definitions of every batchable group, and the names among them that a header of
  # the tests or of the game tests (#if, #ifdef, #ifndef, #elif): such a name joins a batch only
  # with the same definition in every group, since a header is read once in a batch and a file
  # that lacked the definition would take the header's other branch. A header that uses a name
  # outright is read only by files that define it (the others would not compile).
  get_property(programs GLOBAL PROPERTY ZUN_TEST_PROGRAMS)
  set(every_name "")
  foreach(program IN LISTS programs)
    get_property(groups GLOBAL PROPERTY ZUN_TEST_GROUPS_${program})
    set(batchable_${program} "")
    set(names_of_${program} "")
    foreach(group IN LISTS groups)
      zun_test_group_settings(settings ${group})
      if(settings STREQUAL "")
        continue()
      endif()
      list(APPEND batchable_${program} ${group})
      zun_test_group_definitions(names values_${group} ${group})
      if(names STREQUAL "-")
        set(names "")
        set(values_${group} "")
      endif()
      set(names_${group} ${names})
      set(key_${group} "${settings}")
      list(APPEND names_of_${program} ${names})
    endforeach()
    list(REMOVE_DUPLICATES names_of_${program})
    list(APPEND every_name ${names_of_${program}})
  endforeach()
  list(REMOVE_DUPLICATES every_name)
  set(in_headers "")
  if(every_name)
    list(JOIN every_name "|" alternatives)
    set(header_folders tests ${ZUN_SUBSYSTEMS})
    list(REMOVE_ITEM header_folders media)
    set(header_lines "")
    foreach(folder IN LISTS header_folders)
      file(GLOB_RECURSE headers ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.hpp
        ${CMAKE_SOURCE_DIR}/${folder}/*.inl)
      foreach(header IN LISTS headers)
        file(STRINGS ${header} lines
          REGEX "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif)([^A-Za-z0-9_].*)?[^A-Za-z0-9_](${alternatives})([^A-Za-z0-9_]|$)")
        list(APPEND header_lines ${lines})
      endforeach()
    endforeach()
    list(JOIN header_lines "\n" header_text)
    foreach(name IN LISTS every_name)
      if(header_text MATCHES "(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)")
        list(APPEND in_headers ${name})
      endif()
    endforeach()
  endif()
  foreach(program IN LISTS programs)
    set(batchable ${batchable_${program}})
    set(all_names ${names_of_${program}})
    # Which of those names each group's own sources name.
    foreach(group IN LISTS batchable)
      set(mentions_${group} "")
      get_target_property(group_sources ${group} SOURCES)
      set(source_text "")
      set(unread FALSE)
      foreach(source IN LISTS group_sources)
        if(EXISTS ${source})
          file(READ ${source} text)
          string(APPEND source_text "${text}\n")
        else()
          # A source made by the build: taken to name every name.
          set(unread TRUE)
        endif()
      endforeach()
      foreach(name IN LISTS all_names)
        if(unread OR source_text MATCHES "(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)")
          list(APPEND mentions_${group} ${name})
        endif()
      endforeach()
    endforeach()
    # First the groups of equal settings and definitions share batches (their files' layout in
    # batches, and so the file-local names that meet, stay as they were); then the groups left
    # on their own join each other's batches where the union of their definitions allows.
    set(batches "")
    set(number 0)
    set(exact_keys "")
    foreach(group IN LISTS batchable)
      string(MD5 exact "${key_${group}}|${values_${group}}")
      if(NOT exact IN_LIST exact_keys)
        list(APPEND exact_keys ${exact})
        set(exact_members_${exact} "")
      endif()
      list(APPEND exact_members_${exact} ${group})
    endforeach()
    set(alone "")
    foreach(exact IN LISTS exact_keys)
      list(LENGTH exact_members_${exact} count)
      if(count LESS 2)
        list(APPEND alone ${exact_members_${exact}})
        continue()
      endif()
      math(EXPR number "${number} + 1")
      set(batch batch${number})
      list(APPEND batches ${batch})
      list(GET exact_members_${exact} 0 first)
      set(members_${batch} ${exact_members_${exact}})
      set(values_${batch} "${values_${first}}")
    endforeach()
    set(merged "")
    foreach(group IN LISTS alone)
      set(chosen "")
      foreach(batch IN LISTS merged)
        if(NOT key_${batch} STREQUAL key_${group})
          continue()
        endif()
        set(fits TRUE)
        # The group's definitions: the same as the batch's, or names the batch's files never read.
        foreach(name value IN ZIP_LISTS names_${group} values_${group})
          list(FIND names_${batch} ${name} at)
          if(at GREATER -1)
            list(GET values_${batch} ${at} batch_value)
            if(NOT batch_value STREQUAL value)
              set(fits FALSE)
            endif()
          elseif(name IN_LIST in_headers OR name IN_LIST mentions_${batch})
            set(fits FALSE)
          endif()
        endforeach()
        # The batch's definitions the group lacks: names its files never read.
        foreach(name IN LISTS names_${batch})
          if(NOT name IN_LIST names_${group}
             AND (name IN_LIST in_headers OR name IN_LIST mentions_${group}))
            set(fits FALSE)
          endif()
        endforeach()
        if(fits)
          set(chosen ${batch})
          break()
        endif()
      endforeach()
      if(chosen STREQUAL "")
        math(EXPR number "${number} + 1")
        set(chosen batch${number})
        list(APPEND batches ${chosen})
        list(APPEND merged ${chosen})
        set(key_${chosen} "${key_${group}}")
        set(names_${chosen} "")
        set(values_${chosen} "")
        set(mentions_${chosen} "")
        set(members_${chosen} "")
      endif()
      foreach(name value IN ZIP_LISTS names_${group} values_${group})
        if(NOT name IN_LIST names_${chosen})
          list(APPEND names_${chosen} ${name})
          list(APPEND values_${chosen} "${value}")
        endif()
      endforeach()
      list(APPEND mentions_${chosen} ${mentions_${group}})
      list(APPEND members_${chosen} ${group})
    endforeach()
    set(number 0)
    foreach(batch IN LISTS batches)
      list(LENGTH members_${batch} count)
      if(count LESS 2)
        continue()
      endif()
      math(EXPR number "${number} + 1")
      set(shared ${program}_batch${number})
      set(sources "")
      foreach(group IN LISTS members_${batch})
        get_target_property(group_sources ${group} SOURCES)
        list(APPEND sources ${group_sources})
      endforeach()
      add_library(${shared} OBJECT ${sources})
      list(GET members_${batch} 0 first)
      foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES COMPILE_FEATURES)
        get_target_property(value ${first} ${property})
        if(value)
          set_property(TARGET ${shared} PROPERTY ${property} "${value}")
        endif()
      endforeach()
      if(values_${batch})
        set_property(TARGET ${shared} PROPERTY COMPILE_DEFINITIONS "${values_${batch}}")
      endif()
      # The groups' libraries (imported ones are known only in the group's folder) reach the
      # shared library through the groups, which hold no objects of their own.
      target_link_libraries(${shared} PRIVATE ${members_${batch}})
      zun_test_target(${shared})
      foreach(group IN LISTS members_${batch})
        set_property(TARGET ${group} PROPERTY SOURCES ${CMAKE_SOURCE_DIR}/tests/support/shared_batch.h)
        set_property(TARGET ${group} PROPERTY LINKER_LANGUAGE CXX)
      endforeach()
      target_link_libraries(${program} PRIVATE ${shared})
    endforeach()
  endforeach()
endfunction()

# zun_test_labels(NAME labels...): the labels of the tests CTest discovered into NAME_TESTS.
# Test discovery writes a LABELS list without quotes, which keeps only its first entry; the
# labels are set from an include file that runs after the discovered tests are known.
function(zun_test_labels name)
  if(ARGN)
    set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${label_file}
      "foreach(discovered IN LISTS ${name}_TESTS)\n"
      "  set_tests_properties(\"\${discovered}\" PROPERTIES LABELS \"${ARGN}\")\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
  endif()
endfunction()

# zun_test(NAME LABELS label... SOURCES file... DEPS lib... [TIMEOUT seconds] [STANDALONE]
#          [PROCESS_PER_TEST]):
# a group of GoogleTest tests whose tests are registered with CTest one by one and carry the given
# labels. STANDALONE makes the group a program of its own, for tests that cannot share one with
# other groups (docs/design/build.md, "Build": place or link order, program-wide registries, a replaced
# operator new, clashing definitions or suite names). PROCESS_PER_TEST runs each test of the group
# in a process of its own, as CTest runs any program's tests, instead of all of them in one
# process (tests/support/test_batch.cpp): for groups whose tests each drive a long run of the game
# or a tool (the play scripts), where one process saves nothing but would run them one after
# another, and past the group run's limit would run them all a second time.
function(zun_test name)
  cmake_parse_arguments(ARG "STANDALONE;PROCESS_PER_TEST" "TIMEOUT" "LABELS;SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ZUN_TEST_LINK)
    # A compile check: the group's files are compiled, nothing is linked or listed.
    if(ARG_STANDALONE OR NOT ZUN_TEST_PROGRAM)
      add_library(${name} OBJECT ${ARG_SOURCES})
      target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main)
      zun_test_target(${name})
    else()
      zun_test_group(${name} ${ZUN_TEST_PROGRAM} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
    endif()
    return()
  endif()
  if(ARG_STANDALONE OR NOT ZUN_TEST_PROGRAM)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main)
    zun_test_target(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_LIST ${name}_TESTS
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin
      PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    zun_test_labels(${name} ${ARG_LABELS})
  else()
    # The group's tests are listed with those of the other groups of its program, in one run of
    # the program (zun_test_list_programs), and get the group's labels and timeout there.
    zun_test_group(${name} ${ZUN_TEST_PROGRAM} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
    zun_test_files_filter(filter ${ARG_SOURCES})
    string(REPLACE "zun-files=" "" files "${filter}")
    string(REPLACE "," ";" files "${files}")
    set_property(GLOBAL APPEND PROPERTY ZUN_TEST_LISTED_GROUPS_${ZUN_TEST_PROGRAM} ${name})
    set_property(GLOBAL PROPERTY ZUN_TEST_GROUP_FILES_${name} ${files})
    set_property(GLOBAL PROPERTY ZUN_TEST_GROUP_LABELS_${name} ${ARG_LABELS})
    set_property(GLOBAL PROPERTY ZUN_TEST_GROUP_TIMEOUT_${name} ${ARG_TIMEOUT})
    if(ARG_PROCESS_PER_TEST)
      set_property(GLOBAL PROPERTY ZUN_TEST_GROUP_PER_TEST_${name} 1)
    endif()
  endif()
endfunction()

# zun_test_list_programs(): called once every test folder is read (ZUN_TEST_LINK). CTest lists
# the tests of a program before it runs any test, one listing at a time, and a listing costs a
# start of the program under the sanitizers (about half a CPU-second, most of it the registration
# and the leak scan of the globals). So a program is listed once, for the files of all its groups
# at once (windowed groups, which run as one test each, stay out), instead of once per group; the
# tests get the names a listing per group gave them. cmake/zun_test_groups.cmake, run by CTest
# after the listing, gives each test the labels and the timeout of the group its file belongs to.
function(zun_test_list_programs)
  get_property(programs GLOBAL PROPERTY ZUN_TEST_PROGRAMS)
  foreach(program IN LISTS programs)
    get_property(groups GLOBAL PROPERTY ZUN_TEST_LISTED_GROUPS_${program})
    if(NOT groups)
      continue()
    endif()
    set(all_files "")
    set(script "# The groups of ${program} (written by zun_test_list_programs in cmake/zun.cmake).\n")
    string(APPEND script "set(zun_program \"${CMAKE_BINARY_DIR}/tests/bin/${program}\")\n")
    string(APPEND script "set(zun_tests_list ${program}_TESTS)\n")
    string(APPEND script "set(zun_source_dir \"${CMAKE_SOURCE_DIR}\")\n")
    string(APPEND script "set(zun_list_dir \"${CMAKE_CURRENT_BINARY_DIR}\")\n")
    string(APPEND script "set(zun_groups \"${groups}\")\n")
    foreach(group IN LISTS groups)
      get_property(files GLOBAL PROPERTY ZUN_TEST_GROUP_FILES_${group})
      get_property(labels GLOBAL PROPERTY ZUN_TEST_GROUP_LABELS_${group})
      get_property(timeout GLOBAL PROPERTY ZUN_TEST_GROUP_TIMEOUT_${group})
      get_property(per_test GLOBAL PROPERTY ZUN_TEST_GROUP_PER_TEST_${group})
      list(APPEND all_files ${files})
      string(APPEND script "set(zun_files_${group} \"${files}\")\n")
      string(APPEND script "set(zun_labels_${group} \"${labels}\")\n")
      string(APPEND script "set(zun_timeout_${group} ${timeout})\n")
      if(per_test)
        string(APPEND script "set(zun_per_test_${group} 1)\n")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES all_files)
    list(JOIN all_files "," joined)
    set(filter "zun-files=${joined}")
    string(APPEND script "set(zun_filter \"${filter}\")\n")
    string(APPEND script "set(zun_batch_dir \"${CMAKE_CURRENT_BINARY_DIR}/batch\")\n")
    string(APPEND script "include(\"${CMAKE_SOURCE_DIR}/cmake/zun_test_groups.cmake\")\n")
    # Each test starts through zun_test_batch (tests/support/test_batch.cpp), which runs the
    # tests of a group in one process and hands each test its own result; the listing and a test
    # outside a group's run go to the program as they are.
    set_target_properties(${program} PROPERTIES
      CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/tests/bin/zun_test_batch)
    add_dependencies(${program} zun_test_batch)
    gtest_discover_tests(${program}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER ${filter}
      TEST_LIST ${program}_TESTS
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin
      PROPERTIES TIMEOUT 120)
    set(group_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_groups.cmake)
    file(WRITE ${group_file} "${script}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${group_file})
  endforeach()
endfunction()

# zun_bench_reuse_pch(TARGET): a benchmark target reads the benchmarks' precompiled header
# (zun_bench_pch, bench/CMakeLists.txt). With GCC the compiler cache keeps such compiles only from
# their own preprocessing (-fpch-preprocess), as for the tests.
function(zun_bench_reuse_pch target)
  target_precompile_headers(${target} REUSE_FROM zun_bench_pch)
  if(CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# zun_bench(NAME SOURCES file... DEPS lib...): a Google Benchmark program of its own under bench/,
# for a benchmark that cannot share a process with others (it replaces operator new, say); the
# folder's other benchmarks go to the folder's program (zun_bench_sources).
function(zun_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zun_options ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  zun_bench_reuse_pch(${name})
endfunction()

# zun_bench_sources(SOURCES file... DEPS lib...): benchmark sources of the folder's program,
# FOLDER_bench (bench/FOLDER/ gives FOLDER), which is made by the folder's first call. As the
# tests are grouped into a program per folder, the benchmarks of a folder compile in the
# program's unity batches (Google Benchmark's headers and the game's are read once per batch)
# and link once, where a program per benchmark cost a compile of those headers and a link each.
# Each source keeps its own main (ZUN_BENCH_MAIN) and runs in a process of its own with its own
# benchmarks alone (bench/support/folder_main.h). A source another call already added (a shared
# reference) is compiled once. The folder's compile definitions and data dependencies are set
# on the program; no two sources of a folder may define the same name at file level.
function(zun_bench_sources)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(program ${folder}_bench)
  if(NOT TARGET ${program})
    add_executable(${program} $<TARGET_OBJECTS:zun_bench_main>)
    target_link_libraries(${program} PRIVATE zun_options benchmark::benchmark)
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    zun_bench_reuse_pch(${program})
  endif()
  get_target_property(have ${program} SOURCES)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT absolute IN_LIST have)
      target_sources(${program} PRIVATE ${absolute})
      list(APPEND have ${absolute})
    endif()
  endforeach()
  target_link_libraries(${program} PRIVATE ${ARG_DEPS})
endfunction()

# zun_xvfb_test(NAME SOURCES file... [DEPS lib...] LABELS label... [TIMEOUT seconds]
#               [SCREEN WIDTHxHEIGHTxDEPTH] [PROGRAM] [ENVIRONMENT NAME=value...]):
# a group NAME_tests of the folder's test program whose tests run together, in one process, as the
# one test NAME on a virtual display of its own. zun_xvfb_run starts a private Xvfb, gives the
# test its own XDG_RUNTIME_DIR and ends the server and everything the test started on every exit
# path. The group links the X11 helpers of tests/support (x11_display.h) and may use
# tests/support/child_process.h; with PROGRAM it is handed the game's path as ZUN_BINARY. Leak
# checking is off: the GL driver's allocations at exit are not ours (the headless tests check the
# same code for leaks).
function(zun_xvfb_test name)
  cmake_parse_arguments(ARG "PROGRAM" "TIMEOUT;SCREEN" "LABELS;SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 180)
  endif()
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1024x768x24)
  endif()
  set(target ${name}_tests)
  zun_test_group(${target} ${ZUN_TEST_PROGRAM} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} zun_test_x11)
  add_dependencies(${target} zun_xvfb_run)
  if(ARG_PROGRAM)
    target_compile_definitions(${target} PRIVATE ZUN_BINARY="$<TARGET_FILE:zun>")
    add_dependencies(${target} zun)
  endif()
  if(NOT ZUN_TEST_LINK)
    return()
  endif()
  zun_test_files_filter(filter ${ARG_SOURCES})
  add_test(NAME ${name}
    COMMAND $<TARGET_FILE:zun_xvfb_run> --screen ${ARG_SCREEN} -- $<TARGET_FILE:${ZUN_TEST_PROGRAM}>
      --gtest_filter=${filter})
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

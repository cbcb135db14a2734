# Run by CTest (a test include file written by zun_test_list_programs in cmake/zun.cmake) after the
# tests of a grouped test program are listed into ${zun_tests_list}: gives each test the labels and
# the timeout of the group whose source file holds it. Set by the including file: zun_program,
# zun_tests_list, zun_source_dir, zun_list_dir (the build folder of the listing), zun_filter,
# zun_groups and, for each group G, zun_files_G (paths below the checkout), zun_labels_G and
# zun_timeout_G; zun_batch_dir, the folder of the groups' one-process runs.
#
# The tests of a group run in one process (tests/support/test_batch.cpp): the group's first test
# runs them all and the others depend on it, then each takes its own result from that run or, if
# it did not pass there, runs alone. The tests of a group marked PROCESS_PER_TEST (zun_per_test_G)
# run alone from the start.
#
# GoogleTest writes the file of each test into a JSON listing, in the order of its plain listing,
# which is the order of the names in ${zun_tests_list}. The JSON listing is kept in the build
# folder beside the program's include file and made again when the program is newer.
if(NOT EXISTS "${zun_program}" OR NOT DEFINED ${zun_tests_list})
  return()
endif()
get_filename_component(zun_program_name "${zun_program}" NAME)
get_filename_component(zun_program_dir "${zun_program}" DIRECTORY)
set(zun_json "${zun_list_dir}/${zun_program_name}_files.json")
if(NOT EXISTS "${zun_json}" OR NOT "${zun_json}" IS_NEWER_THAN "${zun_program}")
  execute_process(
    COMMAND "${zun_program}" --gtest_list_tests "--gtest_filter=${zun_filter}"
      "--gtest_output=json:${zun_json}"
    WORKING_DIRECTORY "${zun_program_dir}"
    TIMEOUT 60
    OUTPUT_QUIET
    RESULT_VARIABLE zun_result)
  if(NOT zun_result EQUAL 0 OR NOT EXISTS "${zun_json}")
    file(REMOVE "${zun_json}")
    message(FATAL_ERROR "Listing the files of the tests of ${zun_program} failed: ${zun_result}")
  endif()
endif()
file(READ "${zun_json}" zun_text)
string(REPLACE "\\/" "/" zun_text "${zun_text}")
string(REGEX MATCHALL "\"file\": \"[^\"]*\"" zun_test_files "${zun_text}")
list(LENGTH zun_test_files zun_count)
list(LENGTH ${zun_tests_list} zun_listed)
if(NOT zun_count EQUAL zun_listed)
  file(REMOVE "${zun_json}")
  message(FATAL_ERROR "${zun_program} listed ${zun_listed} tests but ${zun_count} test files")
endif()

# The group of each file, by its path below the checkout. A test's file is the path its compiler
# was given: absolute, or relative to the build folder when a compiler cache rewrote it.
foreach(zun_group IN LISTS zun_groups)
  foreach(zun_file IN LISTS zun_files_${zun_group})
    if(NOT DEFINED "zun_group_of_${zun_file}")
      set("zun_group_of_${zun_file}" ${zun_group})
    endif()
  endforeach()
endforeach()
string(LENGTH "${zun_source_dir}/" zun_root_length)

set(zun_index 0)
foreach(zun_entry IN LISTS zun_test_files)
  string(REGEX REPLACE "^\"file\": \"(.*)\"$" "\\1" zun_test_file "${zun_entry}")
  list(GET ${zun_tests_list} ${zun_index} zun_test)
  math(EXPR zun_index "${zun_index} + 1")
  string(FIND "${zun_test_file}" "${zun_source_dir}/" zun_at)
  if(zun_at EQUAL 0)
    string(SUBSTRING "${zun_test_file}" ${zun_root_length} -1 zun_test_file)
  else()
    string(REGEX REPLACE "^(\\./|\\.\\./)+" "" zun_test_file "${zun_test_file}")
  endif()
  if(NOT DEFINED "zun_group_of_${zun_test_file}")
    message(FATAL_ERROR "${zun_test} of ${zun_program}: no group holds ${zun_test_file}")
  endif()
  set(zun_found "${zun_group_of_${zun_test_file}}")
  set(zun_timeout ${zun_timeout_${zun_found}})
  list(JOIN zun_files_${zun_found} "," zun_batch_files)
  set(zun_environment "ZUN_BATCH_DIR=${zun_batch_dir}/${zun_found}" "ZUN_BATCH_FILES=zun-files=${zun_batch_files}")
  if(zun_per_test_${zun_found})
    # A group of long program runs (PROCESS_PER_TEST): each test runs alone, beside the others.
  elseif(NOT DEFINED "zun_runner_of_${zun_found}" AND NOT zun_test MATCHES "DISABLED_")
    # The group's run may take this long before it is ended and its tests run alone; the first
    # test keeps its own time for its run alone after it.
    set("zun_runner_of_${zun_found}" "${zun_test}")
    set(zun_batch_seconds 900)
    list(APPEND zun_environment ZUN_BATCH_RUNNER=1 ZUN_BATCH_SECONDS=${zun_batch_seconds})
    math(EXPR zun_timeout "${zun_timeout} + ${zun_batch_seconds} + 60")
    set_tests_properties("${zun_test}" PROPERTIES ENVIRONMENT "${zun_environment}")
  else()
    set_tests_properties("${zun_test}" PROPERTIES ENVIRONMENT "${zun_environment}"
      DEPENDS "${zun_runner_of_${zun_found}}")
  endif()
  if(zun_labels_${zun_found})
    set_tests_properties("${zun_test}" PROPERTIES LABELS "${zun_labels_${zun_found}}" TIMEOUT ${zun_timeout})
  else()
    set_tests_properties("${zun_test}" PROPERTIES TIMEOUT ${zun_timeout})
  endif()
endforeach()

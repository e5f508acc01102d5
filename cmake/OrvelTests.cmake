# orvel_gtest(TARGET [NO_PRETTY_VALUES] LABELS label... [TIMEOUT seconds] [EXCLUDE pattern])
# EXCLUDE: GoogleTest's filter of the cases this run leaves to another test.
# On Linux every test case is a ctest of its own (gtest_discover_tests). A
# Windows test program runs as one ctest under Wine, label `windows` added:
# one Wine start for the program instead of one per test case, and the runs
# take turns on the build's Wine prefix (scripts/wine_run.sh).
include(GoogleTest)
function(orvel_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_PRETTY_VALUES" "TIMEOUT;EXCLUDE" "LABELS")
  set(discover_options)
  if(arg_NO_PRETTY_VALUES)
    set(discover_options NO_PRETTY_VALUES)
  endif()
  if(arg_EXCLUDE)
    list(APPEND discover_options TEST_FILTER -${arg_EXCLUDE})
  endif()
  if(WIN32)
    if(NOT arg_TIMEOUT)
      set(arg_TIMEOUT 120)
    endif()
    set(filter)
    if(arg_EXCLUDE)
      set(filter --gtest_filter=-${arg_EXCLUDE})
    endif()
    # The whole program is one ctest test: a skipped case makes it a skip, not a pass.
    add_test(NAME ${target}
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/skip_status.sh "^\\[  SKIPPED \\]"
              ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}> --gtest_brief=1 ${filter})
    set_tests_properties(${target} PROPERTIES LABELS "windows;${arg_LABELS}" TIMEOUT ${arg_TIMEOUT}
      SKIP_RETURN_CODE 77 RESOURCE_LOCK orvel_wine_prefix)
  elseif(arg_TIMEOUT)
    gtest_discover_tests(${target} ${discover_options} PROPERTIES LABELS "${arg_LABELS}" TIMEOUT ${arg_TIMEOUT})
  else()
    gtest_discover_tests(${target} ${discover_options} PROPERTIES LABELS "${arg_LABELS}")
  endif()
endfunction()

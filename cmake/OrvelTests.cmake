# orvel_gtest(TARGET [NO_PRETTY_VALUES] LABELS label... [TIMEOUT seconds])
# On Linux every test case is a ctest of its own (gtest_discover_tests). A
# Windows test program runs as one ctest under Wine, label `windows` added:
# one Wine start for the program instead of one per test case, and the runs
# take turns on the build's Wine prefix (scripts/wine_run.sh).
include(GoogleTest)
function(orvel_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_PRETTY_VALUES" "TIMEOUT" "LABELS")
  set(discover_options)
  if(arg_NO_PRETTY_VALUES)
    set(discover_options NO_PRETTY_VALUES)
  endif()
  if(WIN32)
    if(NOT arg_TIMEOUT)
      set(arg_TIMEOUT 120)
    endif()
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES LABELS "windows;${arg_LABELS}" TIMEOUT ${arg_TIMEOUT}
      RESOURCE_LOCK orvel_wine_prefix)
  elseif(arg_TIMEOUT)
    gtest_discover_tests(${target} ${discover_options} PROPERTIES LABELS "${arg_LABELS}" TIMEOUT ${arg_TIMEOUT})
  else()
    gtest_discover_tests(${target} ${discover_options} PROPERTIES LABELS "${arg_LABELS}")
  endif()
endfunction()

# The distribution's hardening for every target: what dpkg-buildflags gives
# with all hardening features on (stack protector, fortify, relro, -z now),
# unless DEB_BUILD_MAINT_OPTIONS says otherwise. Optimisation and debug
# information stay with the build type, so only those flags are dropped.
# Sanitizer and fuzz builds, and builds for another system, go without.
option(ORVEL_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)" ON)

if(NOT ORVEL_HARDENING OR NOT ORVEL_SANITIZE STREQUAL "" OR ORVEL_BUILD_FUZZ OR CMAKE_CROSSCOMPILING
   OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()
find_program(ORVEL_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT ORVEL_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: built without the distribution's hardening flags")
  return()
endif()

if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(_orvel_maint "$ENV{DEB_BUILD_MAINT_OPTIONS}")
else()
  set(_orvel_maint "hardening=+all")
endif()

function(_orvel_buildflags name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${_orvel_maint}" ${ORVEL_DPKG_BUILDFLAGS} --get ${name}
    OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${name} failed")
  endif()
  separate_arguments(_flags UNIX_COMMAND "${_flags}")
  list(FILTER _flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
  set(${out} ${_flags} PARENT_SCOPE)
endfunction()

_orvel_buildflags(CPPFLAGS _orvel_cppflags)
_orvel_buildflags(CXXFLAGS _orvel_cxxflags)
_orvel_buildflags(LDFLAGS _orvel_ldflags)

# _FORTIFY_SOURCE works only with optimisation; glibc warns without it.
set(_orvel_fortify ${_orvel_cppflags})
list(FILTER _orvel_fortify INCLUDE REGEX "^-D_FORTIFY_SOURCE")
list(FILTER _orvel_cppflags EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
foreach(_orvel_flag IN LISTS _orvel_fortify)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${_orvel_flag}>")
endforeach()
add_compile_options(${_orvel_cppflags} ${_orvel_cxxflags})
add_link_options(${_orvel_ldflags})
string(JOIN " " _orvel_all ${_orvel_fortify} ${_orvel_cppflags} ${_orvel_cxxflags} ${_orvel_ldflags})
message(STATUS "hardening (dpkg-buildflags, ${_orvel_maint}): ${_orvel_all}")

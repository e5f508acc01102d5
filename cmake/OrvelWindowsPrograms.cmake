# What makes the two programs Windows programs: the window program in the GUI
# subsystem, the command line tool in the console one, and in each its
# resources (icon 128, manifest, version; string 103 in the window program).
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(_orvel_ico ${PROJECT_BINARY_DIR}/resources/orvel_config.ico)
# 16, 32 and 48 px as ever; the others for 125-200 % scaling and Explorer.
set(_orvel_pngs)
foreach(_orvel_size IN ITEMS 16 20 24 32 40 48 64 256)
  list(APPEND _orvel_pngs ${PROJECT_SOURCE_DIR}/ui/icons/orvel_config_${_orvel_size}.png)
endforeach()
add_custom_command(OUTPUT ${_orvel_ico}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/windows/make_ico.py ${_orvel_ico} ${_orvel_pngs}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/make_ico.py ${_orvel_pngs} VERBATIM)
add_custom_target(orvel_windows_icon DEPENDS ${_orvel_ico})

# orvel_windows_resources(TARGET DESCRIPTION [WITH_STRINGS])
function(orvel_windows_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "WITH_STRINGS" "" "")
  set(ORVEL_RC_NAME ${target})
  set(ORVEL_RC_FILENAME ${target}.exe)
  set(ORVEL_RC_DESCRIPTION ${description})
  set(ORVEL_RC_VERSION_DOTTED ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(ORVEL_RC_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  set(ORVEL_RC_ICON ${_orvel_ico})
  set(ORVEL_RC_MANIFEST ${PROJECT_BINARY_DIR}/resources/${target}.manifest)
  set(ORVEL_RC_STRINGS "")
  if(arg_WITH_STRINGS)
    # The texts the window program loads by number (ui/resource_ids.h).
    set(ORVEL_RC_STRINGS "STRINGTABLE\nBEGIN\n  103 \"Windows sockets initialization failed.\"\nEND")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/orvel.manifest.in ${ORVEL_RC_MANIFEST} @ONLY)
  set(rc ${PROJECT_BINARY_DIR}/resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
    OBJECT_DEPENDS "${_orvel_ico};${ORVEL_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} orvel_windows_icon)
endfunction()

if(TARGET orvel_config)
  set_target_properties(orvel_config PROPERTIES WIN32_EXECUTABLE TRUE)
  orvel_windows_resources(orvel_config "Orvel configurator" WITH_STRINGS)
  orvel_link_with_source_date(orvel_config)
endif()
if(TARGET orvelctl)
  orvel_windows_resources(orvelctl "Orvel configurator command line")
  orvel_link_with_source_date(orvelctl)
endif()

# Install layout and the Debian package (cpack -G DEB) of the three programs,
# the Wireshark dissector, the desktop entry with its icons and AppStream
# metainfo, the man pages, the changelog and the copyright file.
# docs/packaging.md tells how it meets Debian's rules.
include(GNUInstallDirs)

# The AppStream id is the reversed domain of the maintainer's address.
set(ORVEL_APPSTREAM_ID "invalid.orvel.configurator" CACHE STRING "AppStream component id")
set(ORVEL_HOMEPAGE "https://orvel.invalid" CACHE STRING
  "Project home page; the AppStream screenshot is docs/screenshot.png published under screenshots/")

# Debian's Wireshark reads Lua plugins from the multiarch library folder.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(_orvel_lua_default "lib/${CMAKE_LIBRARY_ARCHITECTURE}/wireshark/plugins")
else()
  set(_orvel_lua_default "lib/wireshark/plugins")
endif()
set(ORVEL_WIRESHARK_LUA_DIR "${_orvel_lua_default}" CACHE STRING
  "Folder, relative to the prefix, for the Wireshark Lua dissector")

set(_orvel_programs)
foreach(_orvel_program IN ITEMS orvel_config orvel_devsim orvelctl)
  if(TARGET ${_orvel_program})
    install(TARGETS ${_orvel_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND _orvel_programs ${_orvel_program})
  endif()
endforeach()
# A stripped install (cpack, cmake --install --strip) also drops the sections
# Debian's own strip drops: the compilers' .comment notes.
if(CMAKE_OBJCOPY)
  foreach(_orvel_program IN LISTS _orvel_programs)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${_orvel_program}\" COMMAND_ERROR_IS_FATAL ANY)
endif()")
  endforeach()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/tools/dissector/orvel.lua DESTINATION ${ORVEL_WIRESHARK_LUA_DIR})

if(TARGET orvel_config)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/orvel-config.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(_orvel_size IN ITEMS 16 32 48)
    set(_orvel_icon ${PROJECT_SOURCE_DIR}/ui/icons/orvel_config_${_orvel_size}.png)
    if(EXISTS ${_orvel_icon})
      install(FILES ${_orvel_icon} RENAME orvel-config.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_orvel_size}x${_orvel_size}/apps)
    endif()
  endforeach()
  if(EXISTS ${PROJECT_SOURCE_DIR}/ui/icons/orvel_config.svg)
    install(FILES ${PROJECT_SOURCE_DIR}/ui/icons/orvel_config.svg RENAME orvel-config.svg
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/orvel-config.metainfo.xml.in
    ${CMAKE_CURRENT_BINARY_DIR}/${ORVEL_APPSTREAM_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${ORVEL_APPSTREAM_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Debian wants man pages and the changelog compressed at the highest level,
# without a time stamp in the gzip header.
find_program(ORVEL_GZIP gzip REQUIRED)
function(orvel_gzip_file source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${ORVEL_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
set(_orvel_compressed)
foreach(_orvel_program IN LISTS _orvel_programs)
  set(_orvel_man ${CMAKE_CURRENT_BINARY_DIR}/${_orvel_program}.1.gz)
  orvel_gzip_file(${PROJECT_SOURCE_DIR}/packaging/${_orvel_program}.1 ${_orvel_man})
  install(FILES ${_orvel_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND _orvel_compressed ${_orvel_man})
endforeach()
set(_orvel_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
orvel_gzip_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${_orvel_changelog})
list(APPEND _orvel_compressed ${_orvel_changelog})
add_custom_target(orvel_package_docs ALL DEPENDS ${_orvel_compressed})
install(FILES ${_orvel_changelog} ${PROJECT_SOURCE_DIR}/packaging/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvel-config)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvel-config)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvel")
set(CPACK_PACKAGE_CONTACT "Orvel developers <developers@orvel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator for Orvel Ethernet/CAN devices")
set(CPACK_PACKAGE_DESCRIPTION
  "Finds Orvel devices on every local IPv4 network by UDP broadcast, in\n\
application and settings mode, and changes their MAC address, IP settings\n\
and CAN bus speed. Contains the window orvel_config, the command-line tool\n\
orvelctl with confirmed changes, the device simulator orvel_devsim and a\n\
Wireshark dissector for the protocol.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "iproute2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "tshark | wireshark")
# The same bytes from the same commit: every time in the package is the
# commit's (cpack reads SOURCE_DATE_EPOCH, set by the file below whoever runs
# it), folders and the package's members get fixed modes whatever the umask,
# and SHA256SUMS is written beside the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
configure_file(${PROJECT_SOURCE_DIR}/cmake/OrvelCPackSourceDate.cmake.in
  ${PROJECT_BINARY_DIR}/OrvelCPackSourceDate.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/OrvelCPackSourceDate.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/OrvelDebModes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/OrvelDebModes.cmake
  ${PROJECT_SOURCE_DIR}/cmake/OrvelChecksums.cmake)
include(CPack)

# The Windows packages, made by the default build from the programs:
#   orvel-config-VERSION-setup.exe        the NSIS installer (makensis)
#   orvel-config-VERSION-windows-x64.zip  the portable programs (zip)
#   orvel-config-VERSION-x64.msi          the Windows Installer package (wixl)

set(_orvel_programs)
foreach(_orvel_program IN ITEMS orvel_config orvelctl)
  if(TARGET ${_orvel_program})
    install(TARGETS ${_orvel_program} RUNTIME DESTINATION .)
    list(APPEND _orvel_programs ${_orvel_program})
  endif()
endforeach()
if(NOT TARGET orvelctl)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/OrvelCodeSigning.cmake)

set(_orvel_stamp ${ORVEL_WINDOWS_STAGE}.stamp)
set(_orvel_files)
set(_orvel_staged ${ORVEL_WINDOWS_STAGE}/LICENSE.txt)
foreach(_orvel_program IN LISTS _orvel_programs)
  list(APPEND _orvel_files $<TARGET_FILE:${_orvel_program}>)
  list(APPEND _orvel_staged ${ORVEL_WINDOWS_STAGE}/${_orvel_program}.exe)
endforeach()
# Signed in the stage, before anything packs them, and given the commit's
# time again; the build's own programs stay unsigned, as the commit makes them.
set(_orvel_sign_staged)
if(ORVEL_SIGN)
  foreach(_orvel_program IN LISTS _orvel_programs)
    set(_orvel_exe ${ORVEL_WINDOWS_STAGE}/${_orvel_program}.exe)
    list(APPEND _orvel_sign_staged COMMAND ${ORVEL_SIGN_COMMAND} ${_orvel_exe}
      COMMAND touch --no-dereference --date=@${ORVEL_SOURCE_DATE_EPOCH} ${_orvel_exe})
  endforeach()
endif()
add_custom_command(OUTPUT ${_orvel_stamp}
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${ORVEL_WINDOWS_STAGE} -DLICENSE=${PROJECT_SOURCE_DIR}/packaging/windows/LICENSE.txt
          -DSOURCE_DATE_EPOCH=${ORVEL_SOURCE_DATE_EPOCH}
          -P ${PROJECT_SOURCE_DIR}/cmake/OrvelWindowsStage.cmake ${_orvel_files}
  ${_orvel_sign_staged}
  COMMAND ${CMAKE_COMMAND} -E touch ${_orvel_stamp}
  DEPENDS ${_orvel_programs} ${PROJECT_SOURCE_DIR}/cmake/OrvelWindowsStage.cmake
          ${PROJECT_SOURCE_DIR}/packaging/windows/LICENSE.txt
  COMMENT "Staging the Windows programs" VERBATIM)

set(_orvel_packages)
if(ORVEL_MAKENSIS)
  set(_orvel_nsis_defines -DVERSION=${PROJECT_VERSION} -DSTAGE=${ORVEL_WINDOWS_STAGE} -DOUTFILE=${ORVEL_WINDOWS_SETUP})
  if(TARGET orvel_config)
    list(APPEND _orvel_nsis_defines -DWITH_WINDOW)
  endif()
  if(ORVEL_SIGN)
    list(APPEND _orvel_nsis_defines -DSIGN_COMMAND=${ORVEL_SIGN_COMMAND})
  endif()
  add_custom_command(OUTPUT ${ORVEL_WINDOWS_SETUP}
    COMMAND ${ORVEL_MAKENSIS} -V2 -NOCD ${_orvel_nsis_defines} ${PROJECT_SOURCE_DIR}/packaging/windows/orvel-config.nsi
    DEPENDS ${_orvel_stamp} ${PROJECT_SOURCE_DIR}/packaging/windows/orvel-config.nsi
    COMMENT "Building the installer ${ORVEL_WINDOWS_SETUP}" VERBATIM)
  list(APPEND _orvel_packages ${ORVEL_WINDOWS_SETUP})
else()
  message(STATUS "makensis not found (package nsis): no Windows installer")
endif()

if(ORVEL_ZIP)
  # -X: no Unix extra fields; -D: no folder entries; the files at the top, in
  # a fixed order, with the stage's times written in UTC (zip writes local time).
  orvel_source_date_command(_orvel_zip_command ${ORVEL_ZIP} -q -X -D -j ${ORVEL_WINDOWS_ZIP} ${_orvel_staged})
  add_custom_command(OUTPUT ${ORVEL_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${ORVEL_WINDOWS_ZIP}
    COMMAND ${_orvel_zip_command}
    DEPENDS ${_orvel_stamp}
    COMMENT "Building the portable archive ${ORVEL_WINDOWS_ZIP}" VERBATIM)
  list(APPEND _orvel_packages ${ORVEL_WINDOWS_ZIP})
else()
  message(STATUS "zip not found: no portable Windows archive")
endif()
if(ORVEL_WIXL AND ORVEL_MSIBUILD AND TARGET orvel_config)
  if(NOT ORVEL_FAKETIME)
    message(STATUS "faketime not found: the MSI carries the time of the build")
  endif()
  set(_orvel_wxs ${PROJECT_SOURCE_DIR}/packaging/windows/orvel-config.wxs)
  set(_orvel_sign_msi)
  if(ORVEL_SIGN)
    set(_orvel_sign_msi COMMAND ${ORVEL_SIGN_COMMAND} ${ORVEL_WINDOWS_MSI})
  endif()
  add_custom_command(OUTPUT ${ORVEL_WINDOWS_MSI}
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${ORVEL_WINDOWS_STAGE} -DICON=${PROJECT_BINARY_DIR}/resources/orvel_config.ico
            -DWXS=${_orvel_wxs} -DOUT=${ORVEL_WINDOWS_MSI} -DVERSION=${PROJECT_VERSION} -DWIXL=${ORVEL_WIXL}
            -DMSIBUILD=${ORVEL_MSIBUILD} -DFAKETIME=${ORVEL_FAKETIME} -DSOURCE_DATE_EPOCH=${ORVEL_SOURCE_DATE_EPOCH}
            -P ${PROJECT_SOURCE_DIR}/cmake/OrvelWindowsMsi.cmake
    ${_orvel_sign_msi}
    DEPENDS ${_orvel_stamp} ${_orvel_wxs} ${PROJECT_SOURCE_DIR}/cmake/OrvelWindowsMsi.cmake
            ${PROJECT_BINARY_DIR}/resources/orvel_config.ico
    COMMENT "Building the Windows Installer package ${ORVEL_WINDOWS_MSI}" VERBATIM)
  list(APPEND _orvel_packages ${ORVEL_WINDOWS_MSI})
else()
  message(STATUS "wixl or msibuild not found (packages wixl, msitools): no MSI")
endif()

# SHA256SUMS beside them, of the packages and the programs (paths relative to
# this folder: sha256sum -c SHA256SUMS here checks them).
set(ORVEL_WINDOWS_SUMS ${PROJECT_BINARY_DIR}/SHA256SUMS)
add_custom_command(OUTPUT ${ORVEL_WINDOWS_SUMS}
  COMMAND ${CMAKE_COMMAND} -DDIR=${PROJECT_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/OrvelChecksums.cmake
          ${_orvel_files} ${_orvel_packages}
  DEPENDS ${_orvel_programs} ${_orvel_packages} ${PROJECT_SOURCE_DIR}/cmake/OrvelChecksums.cmake
  COMMENT "Writing SHA256SUMS" VERBATIM)
add_custom_target(orvel_windows_packages ALL DEPENDS ${_orvel_packages} ${ORVEL_WINDOWS_SUMS})

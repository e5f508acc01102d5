# Authenticode signing of the Windows programs and packages, when the build is
# given a key; without one nothing is signed and nothing fails. Each setting
# is a cache variable that takes its first value from the environment:
#   ORVEL_SIGN_CERT + ORVEL_SIGN_KEY    certificate (chain) and key, PEM
#   ORVEL_SIGN_PKCS12                   or both in one PKCS#12 file
#   ORVEL_SIGN_PASSWORD_FILE            the key's password, in a file
#   ORVEL_SIGN_TIMESTAMP_URL            an RFC 3161 time-stamp authority
# Sets ORVEL_SIGN (TRUE when signing) and ORVEL_SIGN_COMMAND: a program that
# signs the file it is given in place.
foreach(_orvel_var ORVEL_SIGN_CERT ORVEL_SIGN_KEY ORVEL_SIGN_PKCS12 ORVEL_SIGN_PASSWORD_FILE ORVEL_SIGN_TIMESTAMP_URL)
  set(${_orvel_var} "$ENV{${_orvel_var}}" CACHE STRING "code signing: see cmake/OrvelCodeSigning.cmake")
endforeach()

set(ORVEL_SIGN FALSE)
if(ORVEL_SIGN_PKCS12 OR (ORVEL_SIGN_CERT AND ORVEL_SIGN_KEY))
  find_program(ORVEL_OSSLSIGNCODE osslsigncode)
  if(NOT ORVEL_OSSLSIGNCODE)
    message(FATAL_ERROR "a signing key is given, but osslsigncode (package osslsigncode) is not installed")
  endif()
  find_program(ORVEL_MSIDUMP msidump)
  foreach(_orvel_var ORVEL_SIGN_CERT ORVEL_SIGN_KEY ORVEL_SIGN_PKCS12 ORVEL_SIGN_PASSWORD_FILE)
    if(${_orvel_var} AND NOT EXISTS ${${_orvel_var}})
      message(FATAL_ERROR "${_orvel_var}: no file ${${_orvel_var}}")
    endif()
  endforeach()
  set(ORVEL_SIGN TRUE)
  # A script of its own, so that makensis can call it on the installer and
  # on the uninstaller it writes.
  set(ORVEL_SIGN_COMMAND ${PROJECT_BINARY_DIR}/orvel-sign)
  file(CONFIGURE OUTPUT ${ORVEL_SIGN_COMMAND} CONTENT [=[#!/bin/sh
# Signs the file "$1" in place (made by cmake/OrvelCodeSigning.cmake).
exec "@CMAKE_COMMAND@" -DFILE="$1" -DOSSLSIGNCODE="@ORVEL_OSSLSIGNCODE@" -DMSIDUMP="@ORVEL_MSIDUMP@" \
    -DCERT="@ORVEL_SIGN_CERT@" \
    -DKEY="@ORVEL_SIGN_KEY@" -DPKCS12="@ORVEL_SIGN_PKCS12@" -DPASSWORD_FILE="@ORVEL_SIGN_PASSWORD_FILE@" \
    -DTIMESTAMP_URL="@ORVEL_SIGN_TIMESTAMP_URL@" -DSIGNING_TIME="@ORVEL_SOURCE_DATE_EPOCH@" \
    -P "@PROJECT_SOURCE_DIR@/cmake/OrvelSignFile.cmake"
]=] @ONLY)
  file(CHMOD ${ORVEL_SIGN_COMMAND} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
  message(STATUS "Windows programs and packages are signed with ${ORVEL_SIGN_CERT}${ORVEL_SIGN_PKCS12}")
endif()

# cmake -DSTAGE=DIR -DICON=FILE -DWXS=FILE -DOUT=FILE.msi -DVERSION=X.Y.Z -DWIXL=wixl -DMSIBUILD=msibuild
#       [-DFAKETIME=faketime] [-DSOURCE_DATE_EPOCH=SECONDS] -P OrvelWindowsMsi.cmake
# Builds the Windows Installer package from the staged programs.
#
# The same inputs give the same bytes: the product code follows from the
# version, the package code from what the package holds, and wixl, which
# takes its time stamps from the clock and has no switch for them, runs on a
# clock set to SOURCE_DATE_EPOCH when faketime is there.
foreach(_var STAGE ICON WXS OUT VERSION WIXL MSIBUILD)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "OrvelWindowsMsi.cmake needs -D${_var}=")
  endif()
endforeach()
foreach(_var STAGE ICON WXS OUT)
  get_filename_component(${_var} ${${_var}} ABSOLUTE)
endforeach()

# Never changes: Windows Installer knows the product's versions by it.
set(ORVEL_MSI_UPGRADE_CODE 3D0C5B7E-6F1A-4C8B-9E2D-7A41F0B6C3E5)

# One product code a version, so a rebuild of a version is the same product.
string(UUID _product NAMESPACE ${ORVEL_MSI_UPGRADE_CODE} NAME "product ${VERSION}" TYPE SHA1 UPPER)

set(_dir ${OUT}.files)
file(REMOVE_RECURSE ${_dir})
file(MAKE_DIRECTORY ${_dir})
set(_content "${VERSION}")
foreach(_file orvel_config.exe orvelctl.exe LICENSE.txt)
  if(NOT EXISTS ${STAGE}/${_file})
    message(FATAL_ERROR "OrvelWindowsMsi.cmake: ${STAGE}/${_file} is missing")
  endif()
  file(COPY ${STAGE}/${_file} DESTINATION ${_dir})
  file(SHA256 ${STAGE}/${_file} _hash)
  string(APPEND _content " ${_file}=${_hash}")
endforeach()
file(COPY ${ICON} DESTINATION ${_dir})
get_filename_component(_icon_name ${ICON} NAME)
if(NOT _icon_name STREQUAL "orvel_config.ico")
  file(RENAME ${_dir}/${_icon_name} ${_dir}/orvel_config.ico)
endif()
file(SHA256 ${WXS} _hash)
string(APPEND _content " wxs=${_hash}")
# A package code names one package: packages that differ in any byte of what
# they install differ in it, and a rebuild of the same one keeps it.
string(UUID _package NAMESPACE ${ORVEL_MSI_UPGRADE_CODE} NAME "package ${_content}" TYPE SHA1 UPPER)

set(_clock)
if(FAKETIME AND DEFINED SOURCE_DATE_EPOCH AND NOT SOURCE_DATE_EPOCH STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
  string(TIMESTAMP _when "%Y-%m-%d %H:%M:%S" UTC)
  set(_clock ${CMAKE_COMMAND} -E env TZ=UTC ${FAKETIME} -f "@${_when}")
endif()

file(REMOVE ${OUT})
execute_process(
  COMMAND ${_clock} ${WIXL} -a x64 -D VERSION=${VERSION} -D PRODUCT_CODE=${_product}
          -D UPGRADE_CODE=${ORVEL_MSI_UPGRADE_CODE} -o ${OUT} ${WXS}
  WORKING_DIRECTORY ${_dir} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "wixl failed (${_rc})")
endif()
# wixl writes an Execute="rollback" action as an immediate one (without the
# in-script and rollback bits, 0x400 and 0x100), which would run at once
# instead of when the installation fails: the bits are set here.
file(STRINGS ${WXS} _rollbacks REGEX "<CustomAction Id=\"[A-Za-z0-9_.]+\".* Execute=\"rollback\"")
if(_rollbacks)
  get_filename_component(_msitools ${MSIBUILD} DIRECTORY)
  find_program(_msiinfo msiinfo HINTS ${_msitools} REQUIRED)
  execute_process(COMMAND ${_msiinfo} export ${OUT} CustomAction OUTPUT_VARIABLE _table RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "msiinfo could not read the custom actions (${_rc})")
  endif()
  foreach(_line IN LISTS _rollbacks)
    string(REGEX REPLACE ".*<CustomAction Id=\"([A-Za-z0-9_.]+)\".*" "\\1" _action "${_line}")
    if(NOT _table MATCHES "(^|\n)${_action}\t([0-9]+)\t")
      message(FATAL_ERROR "no custom action ${_action} in ${OUT}")
    endif()
    math(EXPR _type "${CMAKE_MATCH_2} | 0x500")
    execute_process(
      COMMAND ${MSIBUILD} ${OUT} -q "UPDATE `CustomAction` SET `Type` = ${_type} WHERE `Action` = '${_action}'"
      RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "msibuild could not make ${_action} a rollback action (${_rc})")
    endif()
  endforeach()
endif()
execute_process(
  COMMAND ${MSIBUILD} ${OUT} -s "Orvel configurator" Orvel "x64;1033" "{${_package}}"
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "msibuild could not set the package code (${_rc})")
endif()
file(REMOVE_RECURSE ${_dir})

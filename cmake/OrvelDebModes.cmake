# The .deb's modes whatever the umask of the one who runs cpack, which would
# otherwise reach them: the folders cmake makes as it installs into cpack's
# staging tree (mkdir takes the umask off CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS:
# 0700 under 077), and the .deb's three members, which cpack writes with the
# modes of the files it packs (0664 under 002). dpkg-deb gives 0644 whatever
# the umask. Both a CPack pre-build script, run on the staging tree before it
# is packed (folders 0755), and a post-build script, run on the packages
# before their checksums (members 0644).
if(NOT DEFINED CPACK_PACKAGE_FILES)
  execute_process(COMMAND find ${CPACK_TEMPORARY_INSTALL_DIRECTORY} -type d -exec chmod 0755 {} +
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "could not set the modes of the folders in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  endif()
  return()
endif()

foreach(_deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT _deb MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${_deb} _size)
  file(READ ${_deb} _magic LIMIT 8)
  if(NOT _magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${_deb} is not an ar archive")
  endif()
  set(_mode_file ${CPACK_TOPLEVEL_DIRECTORY}/orvel-member-mode)
  file(WRITE ${_mode_file} "100644  ")
  # Each member: a 60-byte header (the mode in bytes 40-47, the size in
  # 48-57, "`\n" at the end), then the data, padded to an even length.
  set(_offset 8)
  while(_offset LESS _size)
    file(READ ${_deb} _header OFFSET ${_offset} LIMIT 60)
    string(LENGTH "${_header}" _length)
    string(SUBSTRING "${_header}" 58 2 _end)
    if(NOT _length EQUAL 60 OR NOT _end STREQUAL "`\n")
      message(FATAL_ERROR "${_deb}: no member header at byte ${_offset}")
    endif()
    string(SUBSTRING "${_header}" 40 8 _mode)
    string(SUBSTRING "${_header}" 48 10 _member_size)
    string(STRIP "${_member_size}" _member_size)
    if(NOT _mode STREQUAL "100644  ")
      math(EXPR _at "${_offset} + 40")
      execute_process(COMMAND dd of=${_deb} bs=1 seek=${_at} count=8 conv=notrunc status=none
        INPUT_FILE ${_mode_file} RESULT_VARIABLE _rc)
      if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "${_deb}: could not set the mode of the member at byte ${_offset}")
      endif()
    endif()
    math(EXPR _offset "${_offset} + 60 + ${_member_size} + ${_member_size} % 2")
  endwhile()
  file(REMOVE ${_mode_file})
endforeach()

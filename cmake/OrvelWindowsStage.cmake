# cmake -DSTAGE=DIR -DLICENSE=FILE -P OrvelWindowsStage.cmake PROGRAM.exe...
# Fills DIR afresh with the programs and LICENSE.txt (with Windows line
# ends): what the installer installs and the portable zip holds.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
math(EXPR _last "${CMAKE_ARGC} - 1")
set(_programs_start 0)
foreach(_i RANGE 0 ${_last})
  if(_programs_start)
    file(COPY ${CMAKE_ARGV${_i}} DESTINATION ${STAGE})
  elseif(CMAKE_ARGV${_i} MATCHES "OrvelWindowsStage.cmake$")
    set(_programs_start 1)
  endif()
endforeach()
configure_file(${LICENSE} ${STAGE}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

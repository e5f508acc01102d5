# cmake -DSTAGE=DIR -DLICENSE=FILE -DSOURCE_DATE_EPOCH=SECONDS -P OrvelWindowsStage.cmake PROGRAM.exe...
# Fills DIR afresh with the programs and LICENSE.txt (with Windows line
# ends): what the installer installs and the portable zip holds. Each file
# gets the commit's time and a fixed mode, whatever the clock and the umask
# of the build: the installer and the zip record both.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
math(EXPR _last "${CMAKE_ARGC} - 1")
set(_programs_start 0)
set(_programs)
foreach(_i RANGE 0 ${_last})
  if(_programs_start)
    file(COPY ${CMAKE_ARGV${_i}} DESTINATION ${STAGE})
    get_filename_component(_name ${CMAKE_ARGV${_i}} NAME)
    list(APPEND _programs ${STAGE}/${_name})
  elseif(CMAKE_ARGV${_i} MATCHES "OrvelWindowsStage.cmake$")
    set(_programs_start 1)
  endif()
endforeach()
configure_file(${LICENSE} ${STAGE}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

file(CHMOD ${_programs} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
file(CHMOD ${STAGE}/LICENSE.txt PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(NOT SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "OrvelWindowsStage.cmake needs -DSOURCE_DATE_EPOCH=SECONDS")
endif()
execute_process(COMMAND touch --no-dereference --date=@${SOURCE_DATE_EPOCH} ${_programs} ${STAGE}/LICENSE.txt
  COMMAND_ERROR_IS_FATAL ANY)

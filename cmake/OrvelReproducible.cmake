# Same commit, same bytes: every time an artefact carries is the commit's,
# and no path of the build machine gets into one (docs/packaging.md).
#
# ORVEL_SOURCE_DATE_EPOCH is the caller's SOURCE_DATE_EPOCH, or else the
# time of the last commit (git log -1 --format=%ct), or else, outside a git
# tree, the time of the top CMakeLists.txt. It is worked out afresh at each
# configure, and a new commit or checkout configures again.
#
# orvel_source_date_command(OUT COMMAND...) gives, in OUT, COMMAND run with
# SOURCE_DATE_EPOCH and TZ=UTC0 set: for build-time tools that read them.
# Everything made from files of the tree takes their times from it too
# (cmake/OrvelWindowsStage.cmake), as a clone's files carry the clone's time.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ORVEL_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(_orvel_date_from "SOURCE_DATE_EPOCH")
else()
  find_package(Git QUIET)
  set(_orvel_date_from "")
  if(GIT_EXECUTABLE)
    # Whoever owns the clone, its commit time may be read.
    set(_orvel_git ${GIT_EXECUTABLE} -c safe.directory=${PROJECT_SOURCE_DIR} -C ${PROJECT_SOURCE_DIR})
    execute_process(COMMAND ${_orvel_git} log -1 --format=%ct
      OUTPUT_VARIABLE ORVEL_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE _orvel_git_status ERROR_QUIET)
    execute_process(COMMAND ${_orvel_git} rev-parse --absolute-git-dir
      OUTPUT_VARIABLE _orvel_git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(_orvel_git_status EQUAL 0 AND ORVEL_SOURCE_DATE_EPOCH)
      set(_orvel_date_from "the last commit")
      # HEAD moves on commit, checkout and reset; its log records each move.
      foreach(_orvel_git_file IN ITEMS HEAD logs/HEAD)
        if(EXISTS ${_orvel_git_dir}/${_orvel_git_file})
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_orvel_git_dir}/${_orvel_git_file})
        endif()
      endforeach()
    endif()
  endif()
  if(NOT _orvel_date_from)
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt ORVEL_SOURCE_DATE_EPOCH "%s" UTC)
    set(_orvel_date_from "CMakeLists.txt")
    message(WARNING "No git history and no SOURCE_DATE_EPOCH: the artefacts take the time of CMakeLists.txt")
  endif()
endif()
if(NOT ORVEL_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH \"${ORVEL_SOURCE_DATE_EPOCH}\" is not a count of seconds")
endif()
# Tools run at configure time see it too, and so does string(TIMESTAMP).
set(ENV{SOURCE_DATE_EPOCH} ${ORVEL_SOURCE_DATE_EPOCH})
string(TIMESTAMP _orvel_date_text "%Y-%m-%d %H:%M:%S UTC" UTC)
message(STATUS "source date ${_orvel_date_text} (${ORVEL_SOURCE_DATE_EPOCH}) from ${_orvel_date_from}")

function(orvel_source_date_command out)
  set(${out} ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ORVEL_SOURCE_DATE_EPOCH} TZ=UTC0 ${ARGN} PARENT_SCOPE)
endfunction()

# Paths relative to the tree: the compiler writes the source tree and the
# build tree, wherever they are, as "." (__FILE__, debug information; a
# debugger started in the source tree finds the files). The build tree's map
# comes last, as the last one that matches wins when it lies inside.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)

# orvel_link_with_source_date(TARGET): the linker stamps the program with the
# commit's time (the PE header's time stamp; binutils reads SOURCE_DATE_EPOCH).
function(orvel_link_with_source_date target)
  set_property(TARGET ${target} PROPERTY CXX_LINKER_LAUNCHER
    ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ORVEL_SOURCE_DATE_EPOCH})
endfunction()

# Folders made by an install (the .deb's tree) get these whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

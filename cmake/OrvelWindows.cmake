# The Windows build (cmake/toolchains/mingw-w64.cmake): GoogleTest built from
# Debian's sources with the same compiler, and every Windows program run
# through scripts/wine_run.sh with a Wine prefix of this build folder.
if(NOT CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "The Windows build is a cross build: configure with --preset windows")
endif()

set(ORVEL_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/wine_run.sh)
set(ORVEL_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine/prefix CACHE PATH "Wine prefix of this build's tests")
# The runner checks once per prefix that the dialog font is Wine's Tahoma
# (tests/windows/dialog_font_probe.cpp, built with the tests).
set(ORVEL_WINE_FONT_PROBE ${PROJECT_BINARY_DIR}/tests/windows/dialog_font_probe.exe)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVEL_WINE_RUN};--prefix;${ORVEL_WINE_PREFIX};--font-probe;${ORVEL_WINE_FONT_PROBE};--)

enable_language(RC)
# Release programs without their symbol tables (debug builds keep them).
add_link_options($<$<CONFIG:Release,MinSizeRel>:-s>)

# Windows 7 is the oldest system the programs start on; Unicode entry points.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

if(BUILD_TESTING)
  set(ORVEL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
  if(NOT EXISTS ${ORVEL_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${ORVEL_GTEST_SOURCE}: install the package googletest")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${ORVEL_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest's own GTest:: aliases exist now; find_package(GTest) in the test
  # folders takes them.
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
    "# GoogleTest is built in this tree (cmake/OrvelWindows.cmake).\n")
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config-version.cmake
    "set(PACKAGE_VERSION_COMPATIBLE TRUE)\nset(PACKAGE_VERSION_EXACT FALSE)\n")
endif()

# The packaging tools (cmake/OrvelPackagingWindows.cmake; the installer test).
find_program(ORVEL_MAKENSIS makensis)
find_program(ORVEL_ZIP zip)
find_program(ORVEL_WIXL wixl)
find_program(ORVEL_MSIBUILD msibuild)
find_program(ORVEL_FAKETIME faketime)
set(ORVEL_WINDOWS_SETUP ${PROJECT_BINARY_DIR}/orvel-config-${PROJECT_VERSION}-setup.exe)
set(ORVEL_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/orvel-config-${PROJECT_VERSION}-windows-x64.zip)
set(ORVEL_WINDOWS_MSI ${PROJECT_BINARY_DIR}/orvel-config-${PROJECT_VERSION}-x64.msi)
# What the packages hold, staged by cmake/OrvelPackagingWindows.cmake.
set(ORVEL_WINDOWS_STAGE ${PROJECT_BINARY_DIR}/windows-stage)

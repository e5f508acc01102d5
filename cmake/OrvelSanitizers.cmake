if(ORVEL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ORVEL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ORVEL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ORVEL_SANITIZE must be empty, 'address' or 'thread'")
endif()

# A fuzz build instruments all our code for coverage, so that libFuzzer sees
# the branches of the libraries it drives, not only of the fuzz targets; the
# fuzz targets themselves link the fuzzer (fuzz/CMakeLists.txt).
if(ORVEL_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVEL_BUILD_FUZZ needs clang (libFuzzer); configure with CMAKE_CXX_COMPILER=clang++")
  endif()
  if(ORVEL_SANITIZE STREQUAL "")
    # The coverage callbacks live in the sanitizer runtime; without one only
    # the fuzz targets would link.
    message(FATAL_ERROR "ORVEL_BUILD_FUZZ needs ORVEL_SANITIZE=address")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

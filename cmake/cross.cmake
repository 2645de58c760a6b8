# Builds for other machines, made with a toolchain file from cmake/toolchains/.
#
# A foreign target cannot link the GoogleTest that is packaged for this machine:
# it builds its own from the sources that libgtest-dev installs. Where the target
# runs under an emulator, the command-line tests reach the programs through small
# scripts that start them in it (kobic_runnable_path below).

if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 kobic_emulator)
  if(NOT kobic_emulator_package)
    set(kobic_emulator_package qemu-user)
  endif()
  find_program(kobic_emulator_found ${kobic_emulator})
  if(NOT kobic_emulator_found)
    message(FATAL_ERROR "${kobic_emulator} not found: the tests run under it (apt-get install ${kobic_emulator_package})")
  endif()
endif()

if(CMAKE_CROSSCOMPILING AND KOBIC_TESTS AND NOT KOBIC_FUZZ)
  set(kobic_googletest_source /usr/src/googletest CACHE PATH "GoogleTest's sources, for a foreign target")
  if(NOT EXISTS ${kobic_googletest_source}/CMakeLists.txt)
    message(FATAL_ERROR "no GoogleTest sources in ${kobic_googletest_source} (apt-get install libgtest-dev)")
  endif()
  set(BUILD_GMOCK OFF)
  set(INSTALL_GTEST OFF)  # an install holds the two programs and their pages alone
  # It defines GTest::gtest and GTest::gtest_main, as the packaged one does.
  add_subdirectory(${kobic_googletest_source} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Unoptimised: its speed is not what the tests measure, and at -O0 it builds in
  # half the time and without g++ 12's false -Wrestrict warning (GCC bug 105329).
  target_compile_options(gtest PRIVATE -O0)
  target_compile_options(gtest_main PRIVATE -O0)
endif()

# Google Benchmark is packaged for this machine alone: a foreign build goes without
# codec_bench, as a native one without libbenchmark-dev does, but without the warning.
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_DISABLE_FIND_PACKAGE_benchmark ON)
endif()

# kobic_runnable_path(VAR TARGET) sets VAR to a path that a shell can run as
# TARGET's program: the program itself, or, under an emulator, a script beside
# it that execs the emulator on it with the same arguments.
function(kobic_runnable_path var target)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${var} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    return()
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/run-${target})
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "' '" emulator)
  file(GENERATE OUTPUT ${script}
    CONTENT "#!/bin/sh\nexec '${emulator}' '$<TARGET_FILE:${target}>' \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(${var} ${script} PARENT_SCOPE)
endfunction()

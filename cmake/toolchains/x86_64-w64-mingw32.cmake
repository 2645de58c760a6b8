# 64-bit Windows, built with Debian's mingw-w64 (apt-get install
# g++-mingw-w64-x86-64-posix: the POSIX thread model, whose threads and locks
# the pipeline's face uses). The programs and tests run under Wine
# (apt-get install wine64 wine), in a prefix of the build folder's own
# (cmake/toolchains/wine-run).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(kobic_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kobic_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kobic_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${kobic_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${kobic_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)
set(kobic_emulator_package "wine64 wine")

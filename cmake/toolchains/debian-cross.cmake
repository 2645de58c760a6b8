# Shared by the toolchain files beside it: builds with Debian's cross compiler
# for kobic_triple (apt-get install g++-TRIPLE), against the libraries under
# /usr/TRIPLE that it comes with.
#
# With kobic_qemu set, the programs and tests run under qemu-user
# (apt-get install qemu-user), which finds the target's loader and libraries
# under the same folder. Without it they run natively, as i686 programs do on
# x86-64 with the 32-bit libraries installed (libc6-i386, lib32stdc++6).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${kobic_triple}-gcc)
set(CMAKE_CXX_COMPILER ${kobic_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${kobic_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(kobic_qemu)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${kobic_qemu} -L /usr/${kobic_triple})
endif()

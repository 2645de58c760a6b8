# 32-bit x86, Debian's i386: runs natively on an x86-64 machine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(kobic_triple i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

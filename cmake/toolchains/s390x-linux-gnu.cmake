# 64-bit IBM Z, Debian's s390x, big-endian: runs under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(kobic_triple s390x-linux-gnu)
set(kobic_qemu s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

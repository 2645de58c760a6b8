# 32-bit ARM with hardware floating point, Debian's armhf: runs under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(kobic_triple arm-linux-gnueabihf)
set(kobic_qemu arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

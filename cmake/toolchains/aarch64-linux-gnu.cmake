# 64-bit ARM, Debian's arm64: runs under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(kobic_triple aarch64-linux-gnu)
set(kobic_qemu aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

// Files of any length on every machine: CMake builds everything with
// _FILE_OFFSET_BITS=64, which gives 32-bit machines a 64-bit off_t and the calls
// that take one (open, fstat, lseek, ftruncate). Without it a 32-bit build cannot
// open an input past 2 GiB, nor write an output past it.
#pragma once

#include <sys/types.h>

static_assert(sizeof(off_t) == 8, "off_t must be 64 bits: build with -D_FILE_OFFSET_BITS=64");

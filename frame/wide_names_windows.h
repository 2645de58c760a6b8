// What the Windows side of the frame shares: names as typed (UTF-8, as the
// command line gives them, frame/command_line_windows.cpp) made into the
// UTF-16 names that Windows' wide calls take, and the C runtime's
// descriptors, which the frame's structs hold, over Windows' handles.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>

namespace kobic {

// The longest name the wide calls take, its terminating zero included.
inline constexpr std::size_t kWideNameLength = 32768;

// False when `name` is not UTF-8 or does not fit.
bool wide_name(const char* name, std::span<wchar_t> wide);

// The handle under a descriptor; INVALID_HANDLE_VALUE for none.
HANDLE handle_of(int fd);

// A binary descriptor over `handle`, which it then owns; -1 (the handle
// closed) when there is none to be had, or the handle is INVALID_HANDLE_VALUE.
int descriptor_of(HANDLE handle);

// Opens or makes a file by its name as typed, shared in every way, so that
// a file being written can be given its name, or have it removed, while open.
HANDLE open_named(const char* name, DWORD access, DWORD disposition, DWORD flags);

// A file on a disk, not a directory: what has a length, holes and an identity.
bool is_disk_file(HANDLE handle);

// Gives the file the length `length`; false with Windows' error otherwise.
bool set_length(HANDLE handle, unsigned long long length);

}  // namespace kobic

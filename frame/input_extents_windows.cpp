// On Windows the input's holes are not asked for: they are read, as zeros,
// like any other bytes. Only the size and the offset are told.
#include "frame/input_extents.h"

#include "frame/wide_names_windows.h"

namespace kobic {

bool regular_input(int fd, std::uint64_t& size, std::uint64_t& offset)
{
    const HANDLE file = handle_of(fd);
    LARGE_INTEGER length, at, zero{};
    if (!is_disk_file(file) || GetFileSizeEx(file, &length) == 0 || length.QuadPart <= 0 ||
        SetFilePointerEx(file, zero, &at, FILE_CURRENT) == 0)
        return false;
    size = static_cast<std::uint64_t>(length.QuadPart);
    offset = static_cast<std::uint64_t>(at.QuadPart);
    return true;
}

bool seek_input(int fd, std::uint64_t offset)
{
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handle_of(fd), to, nullptr, FILE_BEGIN) != 0;
}

Extent next_data(int, std::uint64_t, std::uint64_t&) { return Extent::unknown; }

bool next_hole(int, std::uint64_t, std::uint64_t&) { return false; }

bool input_size(int fd, std::uint64_t& size)
{
    LARGE_INTEGER length;
    if (GetFileSizeEx(handle_of(fd), &length) == 0)
        return false;
    size = static_cast<std::uint64_t>(length.QuadPart);
    return true;
}

}  // namespace kobic

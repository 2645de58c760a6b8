// Windows' calls through the descriptor's handle. The frame asks for holes
// only where the file took the sparse mark (frame/output_file_windows.cpp), so
// every failure here is one of the write itself.
#include "frame/output_calls.h"

#include "frame/wide_names_windows.h"

#include <cerrno>

namespace kobic {
namespace {

void set_errno_from_windows()
{
    const DWORD error = GetLastError();
    errno = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC
            : error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA     ? EPIPE
                                                                        : EIO;
}

}  // namespace

std::ptrdiff_t write_some(int fd, std::span<const std::uint8_t> bytes)
{
    // A write of a GiB at most: the count is 32 bits.
    const DWORD count = bytes.size() < (1u << 30) ? static_cast<DWORD>(bytes.size()) : 1u << 30;
    DWORD put = 0;
    if (WriteFile(handle_of(fd), bytes.data(), count, &put, nullptr) == 0) {
        set_errno_from_windows();
        return -1;
    }
    return static_cast<std::ptrdiff_t>(put);
}

bool seek_output(int fd, std::uint64_t offset)
{
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (SetFilePointerEx(handle_of(fd), to, nullptr, FILE_BEGIN) != 0)
        return true;
    set_errno_from_windows();
    return false;
}

bool set_output_length(int fd, std::uint64_t length)
{
    if (set_length(handle_of(fd), length))
        return true;
    set_errno_from_windows();
    return false;
}

}  // namespace kobic

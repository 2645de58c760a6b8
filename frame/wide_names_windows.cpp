#include "frame/wide_names_windows.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>

namespace kobic {

bool wide_name(const char* name, std::span<wchar_t> wide)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide.data(),
                               static_cast<int>(wide.size())) > 0;
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

int descriptor_of(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return -1;
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
    if (fd < 0)
        CloseHandle(handle);
    return fd;
}

HANDLE open_named(const char* name, DWORD access, DWORD disposition, DWORD flags)
{
    // 64 KiB of the calling thread's stack, for as long as the call.
    wchar_t wide[kWideNameLength];
    if (!wide_name(name, wide)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(wide, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       flags, nullptr);
}

bool is_disk_file(HANDLE handle)
{
    // The basic information, which any handle may be asked (Wine gives the
    // whole of GetFileInformationByHandle for none of the standard ones).
    FILE_BASIC_INFO info;
    return GetFileType(handle) == FILE_TYPE_DISK &&
           GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info) != 0 &&
           (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool set_length(HANDLE handle, unsigned long long length)
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    return SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end) != 0;
}

}  // namespace kobic

// The temporary name on Windows: the same mark as on POSIX systems
// (frame/temporary_name.h), out becoming .out.XXXXXX.kobic-tmp in the same
// folder, and a move that never replaces a file.
#include "frame/temporary_name.h"

#include "frame/temporary_name_system.h"

#include "frame/wide_names_windows.h"

#include <bcrypt.h>

#include <cstdint>
#include <cstring>

namespace kobic {
namespace {

// UTF-16 units in a folder entry; UTF-8 takes at least as many bytes.
constexpr std::size_t kLongestEntry = 255;

}  // namespace

bool system_random(std::span<std::uint8_t> bytes)
{
    return BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

std::uint64_t clock_reading()
{
    LARGE_INTEGER t{};
    QueryPerformanceCounter(&t);
    return static_cast<std::uint64_t>(t.QuadPart);
}

std::uint64_t process_number() { return static_cast<std::uint64_t>(GetCurrentProcessId()); }

int create_new_file(const char* name, bool& taken)
{
    const HANDLE file = open_named(name, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (file != INVALID_HANDLE_VALUE)
        return descriptor_of(file);
    taken = GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS;
    return -1;
}

int create_temporary(const char* name, const char* program, std::span<char> temporary)
{
    const char* base = name;
    for (const char* p = name; *p != 0; ++p) {
        if (*p == '/' || *p == '\\' || *p == ':')
            base = p + 1;
    }
    const std::size_t dir_length = static_cast<std::size_t>(base - name);
    // A name longer than a folder entry holds loses its end, on a character's
    // boundary: the mark stays.
    const std::size_t room = kLongestEntry - (std::strlen(program) + kRandomLength + 7);
    std::size_t base_length = std::strlen(base) < room ? std::strlen(base) : room;
    while (base_length > 0 && (static_cast<unsigned char>(base[base_length]) & 0xC0) == 0x80)
        --base_length;
    const std::size_t length = dir_length + base_length + kRandomLength + std::strlen(program) + 8;
    if (*base == 0 || length >= temporary.size())
        return -1;
    const int fd = create_marked(name, dir_length, base_length, program, temporary);
    if (fd < 0)
        temporary[0] = 0;
    return fd;
}

bool rename_without_replacing(const char* temporary, const char* name)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails where the name exists.
    wchar_t from[kWideNameLength], to[kWideNameLength];
    return wide_name(temporary, from) && wide_name(name, to) && MoveFileExW(from, to, 0) != 0;
}

}  // namespace kobic

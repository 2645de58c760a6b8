// The temporary name on Windows: the same mark as on POSIX systems
// (frame/temporary_name.h), out becoming .out.XXXXXX.kobic-tmp in the same
// folder, and a move that never replaces a file.
#include "frame/temporary_name.h"

#include "frame/wide_names_windows.h"

#include <bcrypt.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kobic {
namespace {

constexpr std::size_t kRandomLength = 6;
constexpr int kAttempts = 100;
// UTF-16 units in a folder entry; UTF-8 takes at least as many bytes.
constexpr std::size_t kLongestEntry = 255;

void random_letters(char* out)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint8_t random[kRandomLength];
    if (BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
        LARGE_INTEGER t{};
        QueryPerformanceCounter(&t);
        std::uint64_t x = static_cast<std::uint64_t>(t.QuadPart) * 0x9E3779B97F4A7C15u ^
                          static_cast<std::uint64_t>(GetCurrentProcessId()) << 20;
        for (auto& r : random) {
            x ^= x >> 29;
            x *= 0xBF58476D1CE4E5B9u;
            r = static_cast<std::uint8_t>(x >> 56);
        }
    }
    for (std::size_t i = 0; i < kRandomLength; ++i)
        out[i] = letters[random[i] % (sizeof letters - 1)];
}

}  // namespace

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
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        char random[kRandomLength + 1] = {};
        random_letters(random);
        std::snprintf(temporary.data(), temporary.size(), "%.*s.%.*s.%s.%s-tmp", static_cast<int>(dir_length), name,
                      static_cast<int>(base_length), base, random, program);
        const HANDLE file = open_named(temporary.data(), GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (file != INVALID_HANDLE_VALUE)
            return descriptor_of(file);
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    temporary[0] = 0;
    return -1;
}

bool rename_without_replacing(const char* temporary, const char* name)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails where the name exists.
    wchar_t from[kWideNameLength], to[kWideNameLength];
    return wide_name(temporary, from) && wide_name(name, to) && MoveFileExW(from, to, 0) != 0;
}

}  // namespace kobic

#include "frame/temporary_name.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kobic {
namespace {

constexpr std::size_t kRandomLength = 6;
constexpr int kAttempts = 100;

void random_letters(char* out)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint8_t random[kRandomLength];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        std::uint64_t x = static_cast<std::uint64_t>(t.tv_nsec) * 0x9E3779B97F4A7C15u ^
                          static_cast<std::uint64_t>(getpid()) << 20;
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
    const char* slash = std::strrchr(name, '/');
    const std::size_t dir_length = slash == nullptr ? 0 : static_cast<std::size_t>(slash - name) + 1;
    const char* base = name + dir_length;
    // A name longer than a directory entry holds loses its end: the mark stays.
    const std::size_t room = NAME_MAX - (std::strlen(program) + kRandomLength + 7);
    const std::size_t base_length = std::strlen(base) < room ? std::strlen(base) : room;
    if (*base == 0 || dir_length + base_length + NAME_MAX >= temporary.size()) {
        errno = EINVAL;
        return -1;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        char random[kRandomLength + 1] = {};
        random_letters(random);
        std::snprintf(temporary.data(), temporary.size(), "%.*s.%.*s.%s.%s-tmp", static_cast<int>(dir_length), name,
                      static_cast<int>(base_length), base, random, program);
        const int fd = open(temporary.data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool rename_without_replacing(const char* temporary, const char* name)
{
    if (renameat2(AT_FDCWD, temporary, AT_FDCWD, name, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    // A file system that cannot rename that way: a second link to the file,
    // which no existing name can be, then the temporary's removed.
    if (link(temporary, name) == 0) {
        (void)unlink(temporary);
        return true;
    }
    if (errno == EEXIST)
        return false;
    // Nor link (FAT): a plain rename, once nothing has the name.
    struct stat st;
    return lstat(name, &st) != 0 && errno == ENOENT && rename(temporary, name) == 0;
}

}  // namespace kobic

#include "frame/temporary_name.h"

#include "frame/temporary_name_system.h"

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

// As many links as the system follows in one name.
constexpr int kMostLinks = 40;

// The length of the folder part of `name`, its last slash included.
std::size_t folder_length(const char* name)
{
    const char* slash = std::strrchr(name, '/');
    return slash == nullptr ? 0 : static_cast<std::size_t>(slash - name) + 1;
}

// The name by which the file open on `fd` can be linked, through /proc.
void proc_name(int fd, char (&name)[32]) { std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd); }

}  // namespace

bool system_random(std::span<std::uint8_t> bytes)
{
    return getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) == static_cast<ssize_t>(bytes.size());
}

std::uint64_t clock_reading()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_nsec);
}

std::uint64_t process_number() { return static_cast<std::uint64_t>(getpid()); }

int create_new_file(const char* name, bool& taken)
{
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    taken = fd < 0 && errno == EEXIST;
    return fd;
}

int create_nameless(const char* name)
{
    const std::size_t dir_length = folder_length(name);
    char folder[PATH_MAX];
    if (name[dir_length] == 0 || dir_length >= sizeof folder) {
        errno = ENOENT;
        return -1;
    }
    if (dir_length == 0) {
        std::memcpy(folder, ".", 2);
    } else {
        std::memcpy(folder, name, dir_length);
        folder[dir_length] = 0;
    }
    const int fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    // Linking it needs /proc where AT_EMPTY_PATH needs a privilege: without
    // /proc, the file is not taken.
    char through_proc[32];
    proc_name(fd, through_proc);
    struct stat st;
    if (fstatat(AT_FDCWD, through_proc, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        close(fd);
        errno = EOPNOTSUPP;
        return -1;
    }
    return fd;
}

bool nameless_refused(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

bool link_nameless(int fd, const char* name)
{
    if (linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0)
        return true;
    // Without the privilege AT_EMPTY_PATH needs, the kernel answers ENOENT.
    if (errno != ENOENT && errno != EPERM)
        return false;
    char through_proc[32];
    proc_name(fd, through_proc);
    return linkat(AT_FDCWD, through_proc, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0;
}

int create_temporary(const char* name, const char* program, std::span<char> temporary)
{
    const std::size_t dir_length = folder_length(name);
    const char* base = name + dir_length;
    // A name longer than a directory entry holds loses its end: the mark stays.
    const std::size_t room = NAME_MAX - (std::strlen(program) + kRandomLength + 7);
    const std::size_t base_length = std::strlen(base) < room ? std::strlen(base) : room;
    if (*base == 0 || dir_length + base_length + NAME_MAX >= temporary.size()) {
        errno = EINVAL;
        return -1;
    }
    return create_marked(name, dir_length, base_length, program, temporary);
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
        if (unlink(temporary) == 0)
            return true;
        // Two names of the result would be more than a run leaves.
        (void)unlink(name);
        return false;
    }
    if (errno == EEXIST)
        return false;
    // Nor link (FAT): a plain rename, once nothing has the name.
    struct stat st;
    return lstat(name, &st) != 0 && errno == ENOENT && rename(temporary, name) == 0;
}

bool dangling_link_target(const char* link, std::span<char> target)
{
    char at[PATH_MAX];
    const std::size_t link_length = std::strlen(link);
    if (link_length >= sizeof at)
        return false;
    std::memcpy(at, link, link_length + 1);
    for (int links = 0; links < kMostLinks; ++links) {
        char leads_to[PATH_MAX];
        const ssize_t length = readlink(at, leads_to, sizeof leads_to);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof leads_to)
            return false;
        // A relative link is read from the folder that holds it.
        const std::size_t dir_length = leads_to[0] == '/' ? 0 : folder_length(at);
        if (dir_length + static_cast<std::size_t>(length) >= target.size())
            return false;
        std::memmove(target.data(), at, dir_length);
        std::memcpy(target.data() + dir_length, leads_to, static_cast<std::size_t>(length));
        target[dir_length + static_cast<std::size_t>(length)] = 0;
        struct stat st;
        if (lstat(target.data(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (std::strlen(target.data()) >= sizeof at)
            return false;
        std::memcpy(at, target.data(), std::strlen(target.data()) + 1);
    }
    return false;
}

}  // namespace kobic

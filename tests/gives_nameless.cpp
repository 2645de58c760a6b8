// gives_nameless FOLDER: status 0 when the file system of FOLDER gives a new
// file with no name (O_TMPFILE) that /proc can link, as the programs make a
// new output wherever they can (frame/temporary_name.h); 1 when it does not.
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: gives_nameless FOLDER\n", stderr);
        return 2;
    }
    const int fd = open(argv[1], O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return 1;
    char through_proc[32];
    std::snprintf(through_proc, sizeof through_proc, "/proc/self/fd/%d", fd);
    struct stat st;
    return fstatat(AT_FDCWD, through_proc, &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : 1;
}

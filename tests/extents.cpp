// extents FILE: prints where FILE holds data, as the file system tells through
// SEEK_DATA and SEEK_HOLE: one line "START-END" for each stretch of data, then
// "data N" with the bytes they hold. Unlike the blocks a file has allocated,
// which grow when the kernel writes the file back, these depend only on what
// was written where, so two files written the same way always match.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: extents FILE\n", stderr);
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    long long data = 0;
    for (off_t at = 0; at < st.st_size;) {
        const off_t start = lseek(fd, at, SEEK_DATA);
        if (start < 0) {
            if (errno == ENXIO)
                break;  // a hole to the end
            std::perror("SEEK_DATA");
            return 1;
        }
        const off_t end = lseek(fd, start, SEEK_HOLE);
        if (end < 0) {
            std::perror("SEEK_HOLE");
            return 1;
        }
        std::printf("%lld-%lld\n", static_cast<long long>(start), static_cast<long long>(end));
        data += end - start;
        at = end;
    }
    std::printf("data %lld\n", data);
    return 0;
}

// nonblocking COMMAND [ARG...]: runs COMMAND with its standard input and output
// set non-blocking, as some parents leave them.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: nonblocking COMMAND [ARG...]\n");
        return 2;
    }
    for (int fd = 0; fd <= 1; ++fd)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    execvp(argv[1], argv + 1);
    return 127;
}

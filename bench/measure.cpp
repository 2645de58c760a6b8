// measure IN OUT COMMAND [ARG...]: runs COMMAND with standard input from IN and
// standard output to OUT ("-" leaves either as it is), and prints its wall time
// in seconds and its peak resident memory in KiB. A file named as OUT is removed
// before the clock starts, so that no run pays for freeing the pages of the
// previous run's output; a command that writes a file of its own has it removed
// by the caller.
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: measure IN OUT COMMAND [ARG...]\n");
        return 2;
    }
    const std::string_view in = argv[1], out = argv[2];
    if (out != "-")
        unlink(argv[2]);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid == 0) {
        if (in != "-") {
            const int fd = open(argv[1], O_RDONLY);
            if (fd < 0 || dup2(fd, 0) < 0)
                _exit(126);
        }
        if (out != "-") {
            const int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0)
                _exit(126);
        }
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
    std::printf("%.6f %ld\n", seconds, usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

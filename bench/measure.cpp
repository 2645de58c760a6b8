// measure IN OUT COMMAND [ARG...] ['|' COMMAND [ARG...]]
//
// Runs COMMAND with standard input from IN and standard output to OUT ("-"
// leaves either as it is), and prints three numbers: the wall time in seconds,
// the peak resident memory in KiB and the bytes read (rchar of /proc/PID/io,
// -1 when it cannot be read). A lone '|' argument makes a pipeline of two
// commands, timed from the first start to the last exit; IN feeds the first,
// OUT takes the second's output, and the memory and bytes read are the first's.
//
// OUT is opened as the shell's '>' would, in the child: created, or truncated
// when it is a regular file that exists (a device such as /dev/null is only opened). Nothing is ever removed: a caller that wants a new
// file removes the old one, outside the timing. The exit status is the first
// failing command's, or 0.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void die(const char* what)
{
    std::fprintf(stderr, "measure: %s: %s\n", what, std::strerror(errno));
    std::exit(2);
}

// Runs argv (null-terminated) in a child. Its standard input is the file `in`
// or else the descriptor in_fd, its standard output the file `out` or else
// out_fd; neither (nullptr and -1) leaves the stream as it is. The files are
// opened in the child, inside the timing, as the shell opens redirections.
pid_t start(char** argv, const char* in, int in_fd, const char* out, int out_fd)
{
    const pid_t pid = fork();
    if (pid < 0)
        die("fork");
    if (pid == 0) {
        if (in != nullptr)
            in_fd = open(in, O_RDONLY | O_CLOEXEC);
        if (out != nullptr)
            out_fd = open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if ((in != nullptr && in_fd < 0) || (out != nullptr && out_fd < 0)) {
            std::fprintf(stderr, "measure: can't open %s\n", in_fd < 0 ? in : out);
            _exit(126);
        }
        if ((in_fd >= 0 && dup2(in_fd, 0) < 0) || (out_fd >= 0 && dup2(out_fd, 1) < 0))
            _exit(126);
        execvp(argv[0], argv);
        std::fprintf(stderr, "measure: can't run %s\n", argv[0]);
        _exit(127);
    }
    return pid;
}

// The rchar line of /proc/PID/io: bytes the process asked read(), pread(),
// copy_file_range() and the like for, whether or not they came from a disk.
// Read while the child is a zombie, after it exited and before it is reaped.
long long bytes_read(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/io";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr)
        return -1;
    long long rchar = -1;
    char line[128];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "rchar: %lld", &rchar) == 1)
            break;
    }
    std::fclose(f);
    return rchar;
}

double seconds_between(const timespec& a, const timespec& b)
{
    return static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_nsec - a.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: measure IN OUT COMMAND [ARG...] ['|' COMMAND [ARG...]]\n");
        return 2;
    }
    const std::string_view in = argv[1], out = argv[2];
    char** first = argv + 3;
    char** second = nullptr;
    for (int i = 4; i < argc; ++i) {
        if (std::string_view(argv[i]) == "|") {
            argv[i] = nullptr;  // ends the first command's arguments
            second = argv + i + 1;
            break;
        }
    }
    if (second != nullptr && *second == nullptr) {
        std::fprintf(stderr, "measure: nothing after '|'\n");
        return 2;
    }

    const char* in_path = in == "-" ? nullptr : argv[1];
    const char* out_path = out == "-" ? nullptr : argv[2];
    // The pipe's ends are close-on-exec: each child keeps only the one dup2 gave it.
    int pipe_fds[2] = {-1, -1};
    if (second != nullptr && pipe2(pipe_fds, O_CLOEXEC) != 0)
        die("pipe");

    timespec begin{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &begin);
    int running = 1;
    pid_t first_pid = 0;
    if (second == nullptr) {
        first_pid = start(first, in_path, -1, out_path, -1);
    } else {
        first_pid = start(first, in_path, -1, nullptr, pipe_fds[1]);
        start(second, nullptr, pipe_fds[0], out_path, -1);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        running = 2;
    }

    long long rchar = -1;
    long peak_kib = 0;
    int failure = 0;
    while (running > 0) {
        // Wait without reaping, so that the first command's /proc entry can still be read.
        siginfo_t info{};
        if (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0)
            die("waitid");
        if (running == 1)
            clock_gettime(CLOCK_MONOTONIC, &end);
        if (info.si_pid == first_pid)
            rchar = bytes_read(first_pid);
        int status = 0;
        rusage usage{};
        if (wait4(info.si_pid, &status, 0, &usage) < 0)
            die("wait4");
        if (info.si_pid == first_pid)
            peak_kib = usage.ru_maxrss;
        if (failure == 0)
            failure = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        --running;
    }
    std::printf("%.6f %ld %lld\n", seconds_between(begin, end), peak_kib, rchar);
    return failure;
}

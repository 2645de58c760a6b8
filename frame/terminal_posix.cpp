#include "frame/terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kobic {
namespace {

// Only a character device can be a terminal, and only an open descriptor can say
// whether it is one. A name that is not an existing device is never opened, so
// nothing is created; the device is opened the way the program would use it
// (access), without becoming the controlling terminal and without waiting for a
// line to come up.
bool names_terminal(const char* name, int access)
{
    struct stat st;
    if (stat(name, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const int fd = open(name, access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool terminal = isatty(fd) == 1;
    close(fd);
    return terminal;
}

}  // namespace

bool output_is_terminal(const CommandLine& line)
{
    return line.output == nullptr ? isatty(1) == 1 : names_terminal(line.output, O_WRONLY);
}

bool input_is_terminal(const CommandLine& line)
{
    return line.input == nullptr ? isatty(0) == 1 : names_terminal(line.input, O_RDONLY);
}

}  // namespace kobic

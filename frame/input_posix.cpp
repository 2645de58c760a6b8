/*
 * Opens the input and hands over its bytes as read gives them, however few, waiting on
 * non-blocking descriptors so that callers see only bytes or the end.
 */
#include "frame/input.h"

#include "frame/descriptors.h"
#include "frame/fail.h"
#include "frame/large_file.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace kobic {

Input open_input(const CommandLine& line, const Placeholders& placeholders)
{
    Input input;
    if (line.input != nullptr) {
        input.name = line.input;
        input.fd = open(line.input, O_RDONLY | O_CLOEXEC);
        if (input.fd < 0 || is_placeholder(placeholders, input.fd))
            fail("can't open %s\n", line.input);
    }
    enlarge_pipe(input.fd);
    return input;
}

std::size_t read_input(Input& input, std::span<std::uint8_t> buffer)
{
    // An interrupted read (EINTR) matches no branch below and is tried again.
    while (!input.ended) {
        const ssize_t got = read(input.fd, buffer.data(), buffer.size());
        if (got > 0)
            return static_cast<std::size_t>(got);
        // An empty buffer would also make read return 0 and set ended for good, so the buffer must
        // have room.
        if (got == 0)
            input.ended = true;
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            wait_until_ready(input.fd, POLLIN);
        else if (errno != EINTR)
            fail("can't read %s\n", input.name);
    }
    return 0;
}

}  // namespace kobic

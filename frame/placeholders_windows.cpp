// Standard streams on Windows: the C runtime's descriptors 0 to 2 start in
// text mode, which would turn line feeds into CR LF and take 0x1A as the end;
// they are made binary, so that every byte passes as it is. One that the
// caller left without a handle is taken by a placeholder, as on POSIX
// systems: an end of an anonymous pipe that cannot be used the way the stream
// is meant to be (the write end as standard input, the read end as standard
// output and error). No name leads to an anonymous pipe, so none is refused.
#include "frame/placeholders.h"

#include "frame/wide_names_windows.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>

namespace kobic {

Placeholders hold_closed_standard_descriptors()
{
    Placeholders placeholders;
    for (int fd = 0; fd <= 2; ++fd) {
        if (handle_of(fd) != INVALID_HANDLE_VALUE && handle_of(fd) != nullptr &&
            reinterpret_cast<std::intptr_t>(handle_of(fd)) != -2) {
            _setmode(fd, _O_BINARY);
            continue;
        }
        // Both ends stay open, so that the one held never sees the other go.
        HANDLE read_end = nullptr, write_end = nullptr;
        if (CreatePipe(&read_end, &write_end, nullptr, 0) == 0)
            ExitProcess(1);  // nothing to fall back on
        const int held = descriptor_of(fd == 0 ? write_end : read_end);
        if (held < 0 || (held != fd && (_dup2(held, fd) != 0 || _close(held) != 0)))
            ExitProcess(1);
        _setmode(fd, _O_BINARY);
        ++placeholders.count;
    }
    return placeholders;
}

bool is_placeholder(const Placeholders&, int) { return false; }

}  // namespace kobic

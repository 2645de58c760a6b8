// Standard descriptors that the caller left closed.
//
// Each is taken by a placeholder at the start, so that no file the run opens
// lands on descriptor 0, 1 or 2 and gets our diagnostics or data by mistake.
// The placeholder is a pipe end that cannot be used the way the stream is
// meant to be (the write end as standard input, the read end as standard
// output and error), and a name that leads to one (/dev/stdout) is refused.
#pragma once

#include <sys/types.h>

namespace kobic {

struct Placeholders {
    struct File {
        dev_t dev = 0;
        ino_t ino = 0;
    } held[3];
    int count = 0;
};

// Call first, before anything is opened.
Placeholders hold_closed_standard_descriptors();

// True when `fd` is the very file a placeholder holds.
bool is_placeholder(const Placeholders& placeholders, int fd);

}  // namespace kobic

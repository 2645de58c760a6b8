// Small things both ends of a run do with their descriptors.
#pragma once

namespace kobic {

// A pipe larger than its default 64 KiB lets every read and write hand over a
// whole buffer (measured in docs/performance.md); failure is no matter.
void enlarge_pipe(int fd);

// A descriptor that the caller left non-blocking says "try again" instead of
// waiting: this waits for it as a blocking one would (events as for poll).
void wait_until_ready(int fd, short events);

// The same for writing (POLLOUT), for the callers that know no poll.h.
void wait_until_writable(int fd);

}  // namespace kobic

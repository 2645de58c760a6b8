/*
 * One system call each, with no loop: the caller retries short or interrupted writes.
 */
#include "frame/output_calls.h"

#include "frame/large_file.h"

#include <unistd.h>

namespace kobic {

std::ptrdiff_t write_some(int fd, std::span<const std::uint8_t> bytes) { return write(fd, bytes.data(), bytes.size()); }

// The offset may lie past the end; the next write there leaves the hole.
bool seek_output(int fd, std::uint64_t offset) { return lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0; }

bool set_output_length(int fd, std::uint64_t length) { return ftruncate(fd, static_cast<off_t>(length)) == 0; }

}  // namespace kobic

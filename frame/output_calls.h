// The calls on the output's descriptor that writing it makes
// (frame/output_writes.cpp), each as the system gives it, failures with
// errno's values: EINTR and EAGAIN to try again; EPERM, EOPNOTSUPP and EINVAL
// for a file system that refuses a hole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

// Writes some of the bytes: how many, or -1 with errno set.
std::ptrdiff_t write_some(int fd, std::span<const std::uint8_t> bytes);

// Puts the file offset at `offset`; false with errno set.
bool seek_output(int fd, std::uint64_t offset);

// Gives the file the length `length`, leaving its offset; false with errno set.
bool set_output_length(int fd, std::uint64_t length);

}  // namespace kobic

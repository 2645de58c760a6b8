// Where a regular input file holds data, as its file system tells, for the
// reader that skips its holes (programs/kobic/input_chunks.h). Offsets are
// the file's; each call leaves the file offset where it was, but seek_input.
#pragma once

#include <cstdint>

namespace kobic {

// The size of a regular file that is not empty, and where its offset stands;
// false for anything else.
bool regular_input(int fd, std::uint64_t& size, std::uint64_t& offset);

// Puts the file offset at `offset`.
bool seek_input(int fd, std::uint64_t offset);

enum class Extent { found, none, unknown };

// The first data at or after `from`: found (at `at`), none (nothing but a
// hole to the end), or unknown (the file system cannot say).
Extent next_data(int fd, std::uint64_t from, std::uint64_t& at);

// The first hole at or after `from` (the end of the file counts as one);
// false when the file system cannot say.
bool next_hole(int fd, std::uint64_t from, std::uint64_t& at);

// The size the file has now.
bool input_size(int fd, std::uint64_t& size);

}  // namespace kobic

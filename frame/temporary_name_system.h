// Between the temporary name's shared part (frame/temporary_name.cpp) and
// each system's file: the system's randomness and its call that creates a new
// file, and the shared making of the marked name that each system's
// create_temporary calls once it has checked the name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

// The random letters and digits in a temporary's name.
inline constexpr std::size_t kRandomLength = 6;

// The system's part.
// Fills `bytes` from the system's source of randomness; false when it gives
// none, and then the clock and the process's number stand in for it.
bool system_random(std::span<std::uint8_t> bytes);
std::uint64_t clock_reading();
std::uint64_t process_number();
// Creates a new file of that name and returns its descriptor; or -1, with
// `taken` set when a file has the name already, so that another name is tried.
int create_new_file(const char* name, bool& taken);

// The shared part.
// Tries new files named FOLDER.BASE.XXXXXX.PROGRAM-tmp, from the first
// `dir_length` bytes of `name` and the `base_length` after them, in
// `temporary`, while the names are taken; returns the descriptor of the one
// created, or -1.
int create_marked(const char* name, std::size_t dir_length, std::size_t base_length, const char* program,
                  std::span<char> temporary);

}  // namespace kobic

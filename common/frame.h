// The command-line frame both programs share: `prog [input [output]]`.
//
// The input is the first argument or standard input, the output the second
// argument or standard output; later arguments are ignored. Every failure prints
// one fixed message to standard error and ends the process with status 1; a named
// output file that the run created or truncated is removed first (emptied when it
// was named through a link), so a failed run never leaves a stream cut short behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

// Opens the input stream. A missing or unreadable file ends the run with
// "can't open NAME". Call once, before create_output.
void open_input(int argc, char** argv);

// Creates (or truncates) the output stream. Refuses, before anything is
// truncated, an output that is the input file itself.
void create_output(int argc, char** argv);

// Reads what the input has, up to buffer.size() bytes; 0 only at its end.
// A failed read ends the run with "can't read NAME".
std::size_t read_input(std::span<std::uint8_t> buffer);

// Writes every byte, retrying short and interrupted writes. A failed write
// ends the run with "can't write NAME".
void write_output(std::span<const std::uint8_t> bytes);

// Like write_output, but when the output is a named regular file, whole
// filesystem blocks of zero bytes are skipped with a seek instead of written,
// leaving holes; finish() sets the file's length. The file reads back the same.
void write_output_sparse(std::span<const std::uint8_t> bytes);

// Prints the message (printf-style, one %s at most) and ends the run with status 1.
[[noreturn]] void fail(const char* format, const char* argument = nullptr);

// Closes the output, then the input, and ends the run with status 0.
[[noreturn]] void finish();

}  // namespace kobic

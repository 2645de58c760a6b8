// The command-line frame both programs share: `prog [input [output]]`.
//
// The input is the first argument or standard input, the output the second
// argument or standard output; later arguments are ignored. Every failure prints
// one fixed message to standard error and ends the process with status 1, after
// the output file has been cleaned up (common/output_file.h says how).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

// Opens the input stream. A missing or unreadable file ends the run with
// "can't open NAME". Call once, first: it also sets up the handling of
// signals and closed standard descriptors.
void open_input(int argc, char** argv);

// Reads what the input has, up to buffer.size() bytes; 0 only at its end, and
// from then on without asking again (a terminal gives one end per ^D).
// A failed read ends the run with "can't read NAME".
std::size_t read_input(std::span<std::uint8_t> buffer);

// The input's descriptor, and its name as typed (or "standard input").
int input_descriptor();
const char* input_name();

// Prints the message (printf-style, one %s at most), cleans up the output and
// ends the run with status 1. Safe to call from any thread; only the first
// call prints.
[[noreturn]] void fail(const char* format, const char* argument = nullptr);

// Finishes the output (common/output_file.h), closes the input and ends the run
// with status 0.
[[noreturn]] void finish();

// A pipe larger than its default 64 KiB lets every read and write hand over a
// whole buffer (measured in docs/performance.md); failure is no matter.
void enlarge_pipe(int fd);

// Standard descriptors that the caller left closed are held by placeholders:
// true when `fd` is the very file one of them holds, which no name may open.
bool is_placeholder(int fd);

}  // namespace kobic

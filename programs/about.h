// What the programs say of themselves: the one argument --help prints the
// usage, --version the release and the version of the stream format, on
// standard output with status 0 (frame/answer.h).
#pragma once

namespace kobic {

[[noreturn]] void show_kobic_help();
[[noreturn]] void show_unkobic_help();

// "kobic 0.2.0" and the format's version, for `program`.
[[noreturn]] void show_version(const char* program);

}  // namespace kobic

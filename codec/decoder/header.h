// Reading the 8-byte stream header.
#pragma once

#include "codec/stream_format.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

struct HeaderCheck {
    bool is_kobic;   // the magic is there, bit 7 aside
    double version;  // the version text read as a number; 0 when it is not one
};

// Checks the first bytes of a stream: `header` holds the 8 header bytes, or all
// the stream has when it is shorter (bytes past the 8th are not looked at). Bit 7 of every byte is ignored; the magic
// must match in all 5 letters, case included.
HeaderCheck check_header(std::span<const std::uint8_t> header);

// A stream's header as its bytes come, however few at a time: unkobic's reads
// of a pipe and the library's streaming calls take it the same way.
struct HeaderBytes {
    std::uint8_t bytes[kHeaderLength] = {};
    std::uint8_t have = 0;
};

enum class HeaderTaken : std::uint8_t {
    incomplete,  // more bytes are needed, and those so far agree with the magic
    complete,    // the magic is there: check_header gives the version
    refused,     // not a KOBIC stream
};

// Takes from the start of `in` what is missing of the header into `header`,
// and moves `at` past it. Refused as soon as a byte of the magic differs;
// complete with all 8 bytes, or with `at_end` (the stream has no more than
// `in` holds) once a whole magic is there.
HeaderTaken take_header(HeaderBytes& header, std::span<const std::uint8_t> in, std::size_t& at, bool at_end);

// Whether the first bytes of a stream, however few, agree with the magic as
// far as they go (bit 7 aside): false as soon as one of them differs, so that a
// reader handed a stream a few bytes at a time can refuse it before its fifth
// byte comes.
bool agrees_with_magic(std::span<const std::uint8_t> start);

// The version text (at most 3 characters, bit 7 cleared, ended early by a NUL)
// read as a number exactly as C's "%lf" scan reads it in the "C" locale: blanks
// skipped, a sign, decimal digits with a point and an exponent, "0x" and hex
// digits, "inf" and "nan", any case; the number the longest such beginning
// gives, or 0 when the text does not begin with one. It depends on no locale,
// where a scan would read "0.1" as 0 under a locale whose decimal point is ','.
double read_version_text(std::span<const char> text);

}  // namespace kobic

// Reading the 8-byte stream header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kobic {

struct HeaderCheck {
    bool is_kobic;   // the magic is there, bit 7 aside
    double version;  // the version text read as a number; 0 when it is not one
};

// Checks the first bytes of a stream: `header` holds the 8 header bytes, or all
// the stream has when it is shorter. Bit 7 of every byte is ignored; the magic
// must match in all 5 letters, case included.
HeaderCheck check_header(std::span<const std::uint8_t> header);

}  // namespace kobic

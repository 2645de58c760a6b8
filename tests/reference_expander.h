// Packet expansion written plainly, byte by byte, as the yardstick for the
// shipped expander.
#pragma once

#include <cstdint>
#include <vector>

namespace kobic::reference {

// Expands the packets of a whole stream body (the bytes after the header).
std::vector<std::uint8_t> expand(const std::vector<std::uint8_t>& packets);

}  // namespace kobic::reference

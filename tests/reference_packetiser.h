// The encoder's block rules transcribed step by step, slow and plain, as the
// yardstick for the shipped packetiser.
#pragma once

#include <cstdint>
#include <vector>

namespace kobic::reference {

std::vector<std::uint8_t> packetise_block(const std::vector<std::uint8_t>& block);

// Any input: its 512-byte blocks (the last one shorter), each on its own.
std::vector<std::uint8_t> packetise(const std::vector<std::uint8_t>& input);

}  // namespace kobic::reference

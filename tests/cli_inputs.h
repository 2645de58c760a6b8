// Inputs shared by the command-line tests.
#pragma once

#include "tests/test_bytes.h"

#include <random>

namespace kobic::test {

// Deterministic bytes with runs and literals of many lengths; compresses poorly
// enough that its stream is about as long as itself.
inline Bytes mixed_input(std::size_t size, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < size) {
        const auto value = static_cast<std::uint8_t>(rng());
        const std::size_t len = 1 + rng() % (rng() % 4 == 0 ? 300 : 6);
        for (std::size_t i = 0; i < len; ++i)
            out.push_back(rng() % 3 == 0 ? value : static_cast<std::uint8_t>(rng()));
    }
    out.resize(size);
    return out;
}

}  // namespace kobic::test

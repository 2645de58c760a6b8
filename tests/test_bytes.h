// Small helpers for writing byte strings in tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kobic::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(std::initializer_list<int> values)
{
    // Each value keeps its low eight bits only, so 0x141 would become 0x41.
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The parentheses matter: braces would list two elements instead of giving a count and a value.
inline Bytes repeat(int value, std::size_t count) { return Bytes(count, static_cast<std::uint8_t>(value)); }

// first, first + 1, ... : count bytes with no two equal neighbours.
inline Bytes ascending(int first, std::size_t count)
{
    // Values wrap after 255, which keeps neighbours different: ascending(254, 4) gives 254, 255,
    // 0, 1.
    Bytes out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(static_cast<std::uint8_t>(first + static_cast<int>(i)));
    return out;
}

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline std::string hex(const Bytes& b)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < b.size(); ++i) {
        // The space goes before every byte but the first, so none trails: 0A FF. Empty input gives
        // an empty string.
        if (i > 0)
            out += ' ';
        out += digits[b[i] >> 4];
        out += digits[b[i] & 15];
    }
    return out;
}

}  // namespace kobic::test

#include "decoder/header.h"

#include "common/stream_format.h"

#include <cstdio>
#include <cstring>

namespace kobic {

HeaderCheck check_header(std::span<const std::uint8_t> header)
{
    // Missing bytes read as 0, and the 9th byte ends the version text.
    char text[kHeaderLength + 1] = {};
    for (std::size_t i = 0; i < header.size() && i < kHeaderLength; ++i)
        text[i] = static_cast<char>(header[i] & ~kHeaderBit & 0xFF);

    HeaderCheck check{std::strncmp(text, kMagic, kMagicLength) == 0, 0.0};
    // The version is what "%lf" makes of the text: 1.0 as 1, "abc" or "" as 0.
    if (std::sscanf(text + kMagicLength, "%lf", &check.version) != 1)
        check.version = 0.0;
    return check;
}

}  // namespace kobic

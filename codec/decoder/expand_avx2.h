// The expander's 32-byte loop, for processors that run AVX2 and BMI2 but not
// the 64-byte paths (codec/wide_path.h), taken by the segment driver's loop
// for single bytes (codec/decoder/expand_segments.cpp).
#pragma once

#include <cstdint>

namespace kobic {

// As expand_two_byte_groups (codec/decoder/expand_wide.h), 8 packets at a time:
// runs of 1 to 8 and literals of one byte, while a whole group lies before
// `stop` and o <= out_stop. Writes at most 64 bytes past where each group's
// bytes begin.
void expand_two_byte_groups_avx2(const std::uint8_t*& p, const std::uint8_t* stop, std::uint8_t*& o,
                                 const std::uint8_t* out_stop);

}  // namespace kobic

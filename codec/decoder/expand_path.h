// The expander with its loops chosen by hand, for the tests and the fuzzers,
// which hold every path to the plain transcription of the decoder.
#pragma once

#include "codec/decoder/expand_state.h"

#include <cstdint>
#include <span>

namespace kobic {

enum class ExpandPath {
    plain,  // the loops of every processor (16-byte stores on x86)
    avx2,   // the 32-byte loop (codec/decoder/expand_avx2.h) where the processor runs it
    wide,   // the 64-byte loop (codec/decoder/expand_wide.h) where the processor runs it, else the
            // 32-byte one where it runs: as expand
};

// expand, by the path named.
ExpandResult expand_by(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, ExpandState& state,
                       ExpandPath path);

}  // namespace kobic

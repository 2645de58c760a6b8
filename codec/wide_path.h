// Whether the codec's 64-byte and 32-byte paths run on this processor.
#pragma once

#include "codec/simd.h"

namespace kobic {

// True when this build has the 64-byte paths (codec/simd.h) and this processor
// runs them: AVX-512 F, BW, VL, VBMI, VBMI2 and BITALG, BMI2 and POPCNT, with the
// operating system keeping the 512-bit registers. Set once as the program
// starts; it reads false before that, which only keeps the work of earlier
// static initialisers to the other paths.
extern const bool wide_path_runs_here;

inline bool wide_path_available() { return wide_path_runs_here; }

// The same for the 32-byte paths: AVX2, BMI2 and POPCNT.
extern const bool avx2_path_runs_here;

inline bool avx2_path_available() { return avx2_path_runs_here; }

}  // namespace kobic

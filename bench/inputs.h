// The kinds of input the benchmarks measure, made deterministically: generated,
// or taken from files that any Debian machine with a compiler has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kobic::bench {

using Bytes = std::vector<std::uint8_t>;

struct InputKind {
    const char* name;
    Bytes (*make)(std::size_t size);
};

Bytes text_input(std::size_t size);    // source files: C and C++ headers
Bytes binary_input(std::size_t size);  // executables and libraries, end to end
Bytes image_input(std::size_t size);   // a PPM with flat areas, gradients and noise
Bytes sparse_input(std::size_t size);  // mostly zero, with scattered extents of data
Bytes random_input(std::size_t size);  // uniformly random bytes
Bytes worst_input(std::size_t size);   // 78 79 79 repeated: the largest encoding

inline const InputKind kInputKinds[] = {
    {"text", text_input},     {"binary", binary_input}, {"image", image_input},
    {"sparse", sparse_input}, {"random", random_input}, {"worst", worst_input},
};

}  // namespace kobic::bench

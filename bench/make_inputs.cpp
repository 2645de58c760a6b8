// make_inputs DIR MIB: writes each kind of benchmark input, MIB MiB long, to DIR/NAME.
#include "bench/inputs.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_inputs DIR MIB\n");
        return 2;
    }
    // Shifting by 20 turns MiB into bytes: 64 becomes 67108864.
    const std::size_t size = static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10)) << 20;
    for (const auto& kind : kobic::bench::kInputKinds) {
        const kobic::bench::Bytes bytes = kind.make(size);
        // The stream creates or truncates the file but makes no directory, so DIR must already
        // exist.
        std::ofstream out(std::string(argv[1]) + "/" + kind.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open also shows here, since the write leaves the stream failed; inputs written
        // before it stay in DIR.
        if (!out) {
            std::fprintf(stderr, "make_inputs: can't write %s/%s\n", argv[1], kind.name);
            return 1;
        }
    }
    return 0;
}

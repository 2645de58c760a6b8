/*
 * Cuts the input into blocks and turns each into packets with a two-mode scanner. Literals are
 * copied as they are read, so their control byte is reserved first and filled in once the count is
 * known. No state passes between blocks, so a run across a boundary is split.
 */
#include "tests/reference_packetiser.h"

namespace kobic::reference {

// One block, byte by byte: n, i, s, k, L and the mode as the rules name them.
std::vector<std::uint8_t> packetise_block(const std::vector<std::uint8_t>& block)
{
    const std::size_t n = block.size();
    // The costliest pattern, a lone byte then a pair, turns three bytes into four.
    std::vector<std::uint8_t> buf(n + n / 3 + 2);
    std::size_t i = 0, s = 0, k = 0, L = 1;
    bool run_mode = false;
    auto reserve = [&] { k = L; L = L + 1; };

    for (;;) {
        if (!run_mode) {
            if (i == n) {
                // An empty literal gives back its reserved byte, so an empty block yields no
                // packets.
                if (i > s)
                    buf[k] = static_cast<std::uint8_t>(i - s);
                else
                    L = L - 1;
                break;
            }
            const std::uint8_t current = block[i];
            i = i + 1;
            if (i - s >= 127) {
                buf[k] = 127;
                buf[L++] = current;
                reserve();
                s = i;
            } else if (i < n && block[i] == current) {
                // Steps back so the run counts its first byte. With no literal pending, the run
                // takes over the reserved slot: AAAAB gives 84 41 01 42.
                i = i - 1;
                if (i > s) {
                    buf[k] = static_cast<std::uint8_t>(i - s);
                    reserve();
                    s = i;
                }
                run_mode = true;
            } else {
                buf[L++] = current;
            }
        } else {
            if (i == n) {
                L = L - 1;
                break;
            }
            const std::uint8_t current = block[i];
            i = i + 1;
            if (i - s >= 127) {
                buf[k] = 0xFF;
                buf[L++] = current;
                // Run mode stays on after a full run, so a single byte left over becomes a run of
                // one: 128 equal bytes give FF v 81 v.
                reserve();
                s = i;
            } else if (i < n && block[i] == current) {
                // the run goes on
            } else {
                buf[k] = static_cast<std::uint8_t>(0x80 + (i - s));
                buf[L++] = block[s];
                reserve();
                s = i;
                run_mode = false;
            }
        }
    }
    buf.resize(L);
    return buf;
}

}  // namespace kobic::reference

namespace kobic::reference {

std::vector<std::uint8_t> packetise(const std::vector<std::uint8_t>& input)
{
    constexpr std::size_t block_size = 512;
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < input.size(); at += block_size) {
        const auto first = input.begin() + static_cast<std::ptrdiff_t>(at);
        // The last block takes what is left: 1000 bytes split into 512 and 488.
        const std::size_t n = input.size() - at < block_size ? input.size() - at : block_size;
        const std::vector<std::uint8_t> packets = packetise_block({first, first + static_cast<std::ptrdiff_t>(n)});
        out.insert(out.end(), packets.begin(), packets.end());
    }
    return out;
}

}  // namespace kobic::reference

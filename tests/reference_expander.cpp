/*
 * Walks the packets with one index: the top bit of each control byte picks a run or a literal, and
 * the low seven bits give its count.
 */
#include "tests/reference_expander.h"

namespace kobic::reference {

std::vector<std::uint8_t> expand(const std::vector<std::uint8_t>& packets)
{
    std::vector<std::uint8_t> out;
    std::size_t p = 0;
    while (p < packets.size()) {
        const std::uint8_t control = packets[p++];
        const std::size_t n = control & 0x7F;
        if (control & 0x80) {
            if (p == packets.size())
                break;  // the value byte never came: the run writes nothing
            const std::uint8_t value = packets[p++];
            for (std::size_t i = 0; i < n; ++i)
                out.push_back(value);
        } else {
            // A literal cut short still gives the bytes it has: 04 42 43 yields 42 43.
            for (std::size_t i = 0; i < n && p < packets.size(); ++i)
                out.push_back(packets[p++]);
        }
    }
    return out;
}

}  // namespace kobic::reference

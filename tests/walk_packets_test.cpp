#include "codec/decoder/walk_packets.h"

#include "codec/decoder/expand.h"
#include "tests/reference_packetiser.h"
#include "tests/test_bytes.h"

#include <gtest/gtest.h>

#include <random>

namespace kobic {
namespace {

using namespace kobic::test;

// Where the packets stand at each offset of a stream, found plainly: from the
// start, packet by packet.
std::vector<ExpandState> states_at_every_offset(const Bytes& packets)
{
    std::vector<ExpandState> states(packets.size() + 1);
    std::size_t p = 0;
    while (p < packets.size()) {
        const std::uint8_t control = packets[p];
        const std::size_t n = control & 0x7F;
        const std::size_t length = control & 0x80 ? 2 : 1 + n;
        for (std::size_t c = p + 1; c < p + length && c <= packets.size(); ++c) {
            if (control & 0x80)
                states[c] = {0, true, static_cast<std::uint8_t>(n)};
            else
                states[c] = {static_cast<std::uint8_t>(p + length - c), false, 0};
        }
        p += length;
    }
    return states;
}

// How many bytes the packets up to each offset expand to, found plainly: a
// run's bytes once its value byte is there, a literal's byte by byte.
std::vector<std::uint64_t> sizes_at_every_offset(const Bytes& packets)
{
    std::vector<std::uint64_t> sizes(packets.size() + 1);
    std::uint64_t size = 0;
    std::size_t p = 0;
    while (p < packets.size()) {
        const std::uint8_t control = packets[p];
        const std::size_t n = control & 0x7F;
        const std::size_t length = control & 0x80 ? 2 : 1 + n;
        for (std::size_t k = 1; k <= length && p + k <= packets.size(); ++k)
            sizes[p + k] = size + (control & 0x80 ? (k == 2 ? n : 0) : k - 1);
        size += n;
        p += length;
    }
    return sizes;
}

bool same(const ExpandState& a, const ExpandState& b)
{
    return a.literal_left == b.literal_left && a.run_pending == b.run_pending &&
           (!a.run_pending || a.run_count == b.run_count);
}

std::string describe(const ExpandState& s)
{
    return "literal_left " + std::to_string(s.literal_left) + ", run_pending " + std::to_string(s.run_pending) +
           ", run_count " + std::to_string(s.run_count);
}

// Walks `packets` in pieces ending at `cuts`, and holds the state after each
// piece to the plain one, and to the state expand leaves after the same piece;
// and measures them in the same pieces, holding the sizes to the plain ones.
void check_walk(const Bytes& packets, std::vector<std::size_t> cuts, const std::string& what)
{
    const std::vector<ExpandState> expected = states_at_every_offset(packets);
    const std::vector<std::uint64_t> sizes = sizes_at_every_offset(packets);
    cuts.push_back(packets.size());
    ExpandState walked;
    ExpandState expanded;
    ExpandState measured;
    std::uint64_t size = 0;
    Bytes out(8192);
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        const std::span<const std::uint8_t> piece(packets.data() + at, cut - at);
        walk_packets(piece, walked);
        for (std::size_t used = 0; used < piece.size();)
            used += expand(piece.subspan(used), out, expanded).consumed;
        ASSERT_TRUE(same(walked, expected[cut])) << what << ", after " << cut << ": " << describe(walked);
        ASSERT_TRUE(same(walked, expanded)) << what << ", after " << cut << ": expand left " << describe(expanded);
        size += measure_packets(piece, measured);
        ASSERT_TRUE(same(measured, expected[cut])) << what << ", after " << cut << ": measured " << describe(measured);
        ASSERT_EQ(size, sizes[cut]) << what << ", after " << cut;
        at = cut;
    }
}

Bytes random_bytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

// Stretches of two-byte packets (runs of every count, literals of one byte),
// with an empty literal here and there, and broken now and then by a longer
// literal or a row of zero blocks: where the walk takes two-byte packets many at a time, and the
// packets on either side that it must not.
Bytes two_byte_stretches(unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < 6000) {
        // Literals of one byte in none, a third, two thirds or all of them.
        const auto literals_in_3 = rng() % 4;
        for (auto n = rng() % 40; n > 0; --n) {
            if (rng() % 16 == 0) {
                out.push_back(0x00);
                continue;
            }
            const bool literal = rng() % 3 < literals_in_3;
            const auto control = static_cast<std::uint8_t>(literal ? 0x01 : 0x80 | rng() % 128);
            out.insert(out.end(), {control, static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : rng())});
        }
        switch (rng() % 4) {
        case 0:
            out.push_back(0x00);
            break;
        case 1: {
            const Bytes literal = random_bytes(2 + rng() % 30, static_cast<unsigned>(rng()));
            out.push_back(static_cast<std::uint8_t>(literal.size()));
            out.insert(out.end(), literal.begin(), literal.end());
            break;
        }
        case 2: {
            const Bytes zeros = reference::packetise(repeat(0, 512 * (1 + rng() % 3)));
            out.insert(out.end(), zeros.begin(), zeros.end());
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// Streams with every kind of packet: any bytes at all are packets (control
// bytes of every value); what the encoder writes for runs, literals and the
// worst case; packets of the longest kinds in a row; and stretches of
// two-byte packets.
std::vector<std::pair<std::string, Bytes>> streams()
{
    Bytes worst;
    while (worst.size() < 3000)
        worst.insert(worst.end(), {0x78, 0x79, 0x79});
    Bytes mixed;
    for (unsigned k = 0; k < 40; ++k)
        mixed = cat({mixed, repeat(static_cast<int>(k), k * 7 % 300), random_bytes(k * 13 % 260, k)});
    return {
        {"random bytes", random_bytes(5000, 7)},
        {"encoded mixed input", reference::packetise(mixed)},
        {"encoded worst case", reference::packetise(worst)},
        {"encoded zeros", reference::packetise(repeat(0, 4096))},
        {"literals of 127", reference::packetise(random_bytes(2000, 3))},
        {"empty packets", bytes({0x00, 0x80, 0x41, 0x00, 0x80, 0x00, 0x01, 0x42})},
        {"two-byte stretches", two_byte_stretches(5)},
        {"two-byte stretches, again", two_byte_stretches(6)},
    };
}

// One cut at every offset, the fast loop's edges included.
TEST(WalkPackets, OneCutAnywhere)
{
    for (const auto& [name, packets] : streams()) {
        for (std::size_t cut = 0; cut <= packets.size(); ++cut)
            check_walk(packets, {cut}, name + ", cut at " + std::to_string(cut));
    }
}

// Many pieces, from one byte long to longer than a packet.
TEST(WalkPackets, ManyPieces)
{
    std::mt19937 rng(11);
    for (const auto& [name, packets] : streams()) {
        for (unsigned round = 0; round < 50; ++round) {
            std::vector<std::size_t> cuts;
            for (std::size_t at = 0;;) {
                at += 1 + rng() % (round % 2 == 0 ? 8 : 300);
                if (at >= packets.size())
                    break;
                cuts.push_back(at);
            }
            check_walk(packets, cuts, name + ", round " + std::to_string(round));
        }
    }
}

}  // namespace
}  // namespace kobic

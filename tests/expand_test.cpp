#include "codec/decoder/expand.h"

#include "codec/decoder/expand_path.h"
#include "codec/wide_path.h"

#include "tests/reference_expander.h"
#include "tests/test_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace kobic {
namespace {

using namespace kobic::test;

// Feeds `packets` to expand in pieces ending at the given cut offsets, into an
// output buffer of `out_size` bytes that is emptied whenever expand stops.
Bytes expand_in_pieces(const Bytes& packets, std::vector<std::size_t> cuts, std::size_t out_size = 4096,
                       ExpandPath path = ExpandPath::wide)
{
    cuts.push_back(packets.size());
    Bytes result;
    Bytes out(out_size);
    ExpandState state;
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        while (at < cut) {
            const ExpandResult r = path == ExpandPath::wide
                                       ? expand(std::span(packets.data() + at, cut - at), out, state)
                                       : expand_by(std::span(packets.data() + at, cut - at), out, state, path);
            at += r.consumed;
            result.insert(result.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(r.produced));
        }
    }
    return result;
}

struct ExpandCase {
    const char* name;
    Bytes packets;
    Bytes expected;
};

const ExpandCase kCases[] = {
    {"run and literal", bytes({0x84, 0x41, 0x01, 0x42}), text("AAAAB")},
    {"empty body", Bytes{}, Bytes{}},
    {"counts of 0 write nothing", bytes({0x00, 0x80, 0x55, 0x02, 0x41, 0x42, 0x00}), text("AB")},
    {"largest run and literal", cat({bytes({0xFF, 0x7A, 0x7F}), ascending(0, 127)}),
     cat({repeat(0x7A, 127), ascending(0, 127)})},
    {"cut after a run's control byte", bytes({0x01, 0x41, 0x85}), text("A")},
    {"cut inside a literal", bytes({0x82, 0x41, 0x05, 0x42, 0x43}), text("AABC")},
    {"cut after a literal's control byte", bytes({0x82, 0x41, 0x05}), text("AA")},
};

TEST(Expand, Cases)
{
    for (const ExpandCase& c : kCases) {
        EXPECT_EQ(hex(expand_in_pieces(c.packets, {})), hex(c.expected)) << c.name;
        EXPECT_EQ(hex(reference::expand(c.packets)), hex(c.expected)) << "reference: " << c.name;
    }
}

// Streams with packets of every kind and size, zero counts included.
Bytes random_packets(std::mt19937& rng, std::size_t count)
{
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) {
        const auto n = static_cast<std::uint8_t>(rng() % 4 == 0 ? 127 - rng() % 3 : rng() % 128);
        if (rng() % 2) {
            out.push_back(static_cast<std::uint8_t>(0x80 | n));
            out.push_back(static_cast<std::uint8_t>(rng()));
        } else {
            out.push_back(n);
            for (std::size_t k = 0; k < n; ++k)
                out.push_back(static_cast<std::uint8_t>(rng()));
        }
    }
    return out;
}

TEST(Expand, AnyCutGivesTheSameBytes)
{
    std::mt19937 rng(99);
    const Bytes packets = random_packets(rng, 40);
    const Bytes expected = reference::expand(packets);
    ASSERT_EQ(expand_in_pieces(packets, {}), expected);
    // One cut at every offset, and two cuts close together.
    for (std::size_t a = 0; a <= packets.size(); ++a) {
        ASSERT_EQ(expand_in_pieces(packets, {a}), expected) << "cut at " << a;
        for (std::size_t b = a; b <= std::min(a + 3, packets.size()); ++b)
            ASSERT_EQ(expand_in_pieces(packets, {a, b}), expected) << "cuts at " << a << ", " << b;
    }
}

TEST(Expand, CutStreamsMatchTheReference)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        Bytes packets = random_packets(rng, 1 + rng() % 30);
        packets.resize(rng() % (packets.size() + 1));
        std::vector<std::size_t> cuts;
        for (std::size_t at = rng() % 300; at < packets.size(); at += 1 + rng() % 300)
            cuts.push_back(at);
        ASSERT_EQ(expand_in_pieces(packets, cuts), reference::expand(packets)) << "round " << round;
    }
}

TEST(Expand, SmallOutputBuffers)
{
    std::mt19937 rng(3);
    const Bytes packets = random_packets(rng, 200);
    const Bytes expected = reference::expand(packets);
    for (std::size_t out_size : {kExpandMinOutput, kExpandMinOutput + 1, std::size_t{200}, std::size_t{255}})
        ASSERT_EQ(expand_in_pieces(packets, {1, 2, 700, 701}, out_size), expected) << out_size;
}

// Packets of one kind of stream, about `size` stream bytes of them: the kinds
// that send the expander's loops one way or the other, zero counts included.
enum class Region { worst, single_literals_between_runs, short_mixed, long_packets, two_byte_rows };

Bytes region_packets(std::mt19937& rng, Region region, std::size_t size)
{
    Bytes out;
    auto literal = [&](std::size_t n) {
        out.push_back(static_cast<std::uint8_t>(n));
        for (std::size_t k = 0; k < n; ++k)
            out.push_back(static_cast<std::uint8_t>(rng()));
    };
    auto run = [&](std::size_t n) {
        out.push_back(static_cast<std::uint8_t>(0x80 | n));
        out.push_back(static_cast<std::uint8_t>(rng()));
    };
    while (out.size() < size) {
        switch (region) {
        case Region::worst:
            literal(1);
            run(2);
            break;
        case Region::single_literals_between_runs:
            // Now and then a longer literal or an empty one, which the loop for
            // single bytes must still take its other way.
            literal(rng() % 16 == 0 ? rng() % 40 : 1);
            run(1 + rng() % 127);
            break;
        case Region::short_mixed:
            if (rng() % 2)
                literal(rng() % 4);
            else
                run(rng() % 4);
            break;
        case Region::long_packets:
            if (rng() % 2)
                literal(20 + rng() % 108);
            else
                run(rng() % 128);
            break;
        case Region::two_byte_rows:
            // Runs of 1 to 8 and single bytes, as the 64-byte loop takes them 16
            // at a time, broken now and then by a run of 0 or 9, a literal of 2.
            switch (rng() % 64) {
            case 0:
                run(rng() % 2 == 0 ? 0 : 9);
                break;
            case 1:
                literal(2);
                break;
            default:
                if (rng() % 2)
                    literal(1);
                else
                    run(1 + rng() % 8);
            }
            break;
        }
    }
    return out;
}

TEST(Expand, LongStreamsMatchTheReference)
{
    // Streams long enough for the fast loops, each kind alone and regions of
    // the kinds in turn, into output buffers from the smallest allowed to more
    // than the whole, and cut into pieces of the sizes a reader uses.
    std::mt19937 rng(11);
    const Region kinds[] = {Region::worst, Region::single_literals_between_runs, Region::short_mixed,
                            Region::long_packets, Region::two_byte_rows};
    std::vector<Bytes> streams;
    for (Region kind : kinds)
        streams.push_back(region_packets(rng, kind, 40000));
    Bytes mixed;
    for (int i = 0; i < 40; ++i) {
        const Bytes part = region_packets(rng, kinds[rng() % std::size(kinds)], 100 + rng() % 9000);
        mixed.insert(mixed.end(), part.begin(), part.end());
    }
    streams.push_back(mixed);

    for (std::size_t s = 0; s < streams.size(); ++s) {
        const Bytes& packets = streams[s];
        const Bytes expected = reference::expand(packets);
        for (ExpandPath path : {ExpandPath::plain, ExpandPath::avx2, ExpandPath::wide}) {
            for (std::size_t out_size : {kExpandMinOutput, std::size_t{300}, std::size_t{4096}, std::size_t{70000},
                                         expected.size() + kExpandMinOutput}) {
                ASSERT_EQ(expand_in_pieces(packets, {}, out_size, path), expected)
                    << "stream " << s << ", output " << out_size << ", path " << static_cast<int>(path);
            }
        }
        std::vector<std::size_t> cuts;
        for (std::size_t at = 5000 + rng() % 1000; at < packets.size(); at += 1 + rng() % 20000)
            cuts.push_back(at);
        ASSERT_EQ(expand_in_pieces(packets, cuts, 1 << 16), expected) << "stream " << s << " in pieces";
        ASSERT_EQ(expand_in_pieces(packets, cuts, 1 << 16, ExpandPath::plain), expected)
            << "stream " << s << " in pieces, plain";
        ASSERT_EQ(expand_in_pieces(packets, cuts, 1 << 16, ExpandPath::avx2), expected)
            << "stream " << s << " in pieces, 32-byte";
    }
    std::printf("expander paths reached on this processor: plain; 32-byte %s; 64-byte %s\n",
                avx2_path_available() ? "yes" : "no", wide_path_available() ? "yes" : "no");
}

}  // namespace
}  // namespace kobic

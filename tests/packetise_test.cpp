#include "encoder/packetise.h"

#include "tests/reference_packetiser.h"
#include "tests/test_bytes.h"

#include <gtest/gtest.h>

#include <random>

namespace kobic {
namespace {

using namespace kobic::test;

Bytes packetise(const Bytes& input)
{
    Bytes out(packed_capacity(input.size()));
    out.resize(packetise_blocks(input, out.data()));
    return out;
}

struct KnownAnswer {
    const char* name;
    Bytes input;
    Bytes packets;
};

const KnownAnswer kKnownAnswers[] = {
    {"run then literal", text("AAAAB"), bytes({0x84, 0x41, 0x01, 0x42})},
    {"literal, run, literal", text("ABCDDDDDDE"), bytes({0x03, 0x41, 0x42, 0x43, 0x86, 0x44, 0x01, 0x45})},
    {"pairs among singles", text("aabaabaab"),
     bytes({0x82, 0x61, 0x01, 0x62, 0x82, 0x61, 0x01, 0x62, 0x82, 0x61, 0x01, 0x62})},
    {"run cut at 127", repeat(0x41, 255), bytes({0xFF, 0x41, 0xFF, 0x41, 0x81, 0x41})},
    {"a run of 127 keeps run mode", cat({repeat(0x78, 127), bytes({0x79, 0x7A})}),
     bytes({0xFF, 0x78, 0x81, 0x79, 0x01, 0x7A})},
    {"literal of 127", ascending(0x00, 127), cat({bytes({0x7F}), ascending(0x00, 127)})},
    {"literal of 128", ascending(0x00, 128), cat({bytes({0x7F}), ascending(0x00, 127), bytes({0x01, 0x7F})})},
    {"run cut at the block boundary", repeat(0x41, 600),
     bytes({0xFF, 0x41, 0xFF, 0x41, 0xFF, 0x41, 0xFF, 0x41, 0x84, 0x41, 0xD8, 0x41})},
    {"one byte", text("A"), bytes({0x01, 0x41})},
    {"two equal bytes", text("AA"), bytes({0x82, 0x41})},
    {"two different bytes", text("AB"), bytes({0x02, 0x41, 0x42})},
    {"the 127th literal byte breaks a pair", cat({ascending(0x00, 126), bytes({0x90, 0x90, 0x91})}),
     cat({bytes({0x7F}), ascending(0x00, 126), bytes({0x90, 0x02, 0x90, 0x91})})},
    {"a pair just after a literal of 127", cat({ascending(0x00, 127), bytes({0x90, 0x90})}),
     cat({bytes({0x7F}), ascending(0x00, 127), bytes({0x82, 0x90})})},
    {"a literal of 127 ends the block", cat({repeat(0x41, 385), ascending(0x00, 127), text("BB")}),
     cat({bytes({0xFF, 0x41, 0xFF, 0x41, 0xFF, 0x41, 0x84, 0x41, 0x7F}), ascending(0x00, 127),
          bytes({0x82, 0x42})})},
    {"a run of 127 ends the block", cat({repeat(0x41, 385), repeat(0x43, 127), text("D")}),
     bytes({0xFF, 0x41, 0xFF, 0x41, 0xFF, 0x41, 0x84, 0x41, 0xFF, 0x43, 0x01, 0x44})},
    {"a run of 127 then the block's last byte", cat({repeat(0x41, 384), repeat(0x43, 127), text("DD")}),
     bytes({0xFF, 0x41, 0xFF, 0x41, 0xFF, 0x41, 0x83, 0x41, 0xFF, 0x43, 0x81, 0x44, 0x01, 0x44})},
    {"block ends with a pair", text("ABB"), bytes({0x01, 0x41, 0x82, 0x42})},
    {"block ends with a single", text("ABBC"), bytes({0x01, 0x41, 0x82, 0x42, 0x01, 0x43})},
    {"empty input", Bytes{}, Bytes{}},
};

TEST(Packetise, KnownAnswers)
{
    for (const KnownAnswer& c : kKnownAnswers) {
        EXPECT_EQ(hex(packetise(c.input)), hex(c.packets)) << c.name;
        EXPECT_EQ(hex(reference::packetise(c.input)), hex(c.packets)) << "reference: " << c.name;
    }
}

TEST(Packetise, SizeBounds)
{
    Bytes worst;
    while (worst.size() < kBlockSize) {
        for (int v : {0x78, 0x79, 0x79})
            worst.push_back(static_cast<std::uint8_t>(v));
    }
    worst.resize(kBlockSize);
    EXPECT_EQ(packetise(worst).size(), kMaxPackedBlock);

    Bytes distinct(kBlockSize);
    for (std::size_t i = 0; i < distinct.size(); ++i)
        distinct[i] = static_cast<std::uint8_t>(i % 2);
    EXPECT_EQ(packetise(distinct).size(), 517u);
}

// Blocks made of stretches whose lengths sit around the limits of the format:
// runs and literals of 1, 2, 126 to 129, 254 to 256, cut at every block length.
std::vector<Bytes> generated_blocks()
{
    static const std::size_t lengths[] = {1, 2, 3, 125, 126, 127, 128, 129, 253, 254, 255, 256, 257};
    std::vector<Bytes> blocks;
    std::mt19937 rng(12345);

    for (std::size_t literal : lengths) {
        for (std::size_t run : lengths) {
            for (std::size_t tail : {std::size_t{1}, std::size_t{2}, std::size_t{127}}) {
                Bytes b = cat({ascending(0x20, literal), repeat(0x05, run), ascending(0x90, tail), repeat(0x06, run)});
                b.resize(std::min(b.size(), kBlockSize));
                blocks.push_back(b);
            }
        }
    }
    // Every block length from 1 to 512, over alphabets that make pairs common,
    // rare and absent, and as random sequences of stretches.
    for (std::size_t n = 1; n <= kBlockSize; ++n) {
        for (int alphabet : {2, 3, 256}) {
            Bytes b(n);
            for (auto& x : b)
                x = static_cast<std::uint8_t>(rng() % static_cast<unsigned>(alphabet));
            blocks.push_back(b);
        }
        Bytes b;
        std::uint8_t value = 0;
        while (b.size() < n) {
            const std::size_t len = lengths[rng() % std::size(lengths)] + rng() % 3;
            value = static_cast<std::uint8_t>(value + 1 + rng() % 200);
            Bytes part = rng() % 2 ? repeat(value, len) : ascending(value, len);
            b.insert(b.end(), part.begin(), part.end());
        }
        b.resize(n);
        blocks.push_back(b);
    }
    return blocks;
}

TEST(Packetise, MatchesReferenceOnGeneratedBlocks)
{
    for (const Bytes& block : generated_blocks()) {
        ASSERT_EQ(hex(packetise(block)), hex(reference::packetise_block(block)))
            << "block of " << block.size() << " bytes: " << hex(block);
    }
}

TEST(Packetise, BlocksAreEncodedOnTheirOwn)
{
    // A long input gives exactly the packets of its 512-byte blocks, one after another.
    std::mt19937 rng(7);
    Bytes input;
    for (const Bytes& block : generated_blocks()) {
        if (rng() % 8 == 0)
            input.insert(input.end(), block.begin(), block.end());
    }
    ASSERT_GT(input.size(), 100 * kBlockSize);
    EXPECT_EQ(packetise(input), reference::packetise(input));
}

}  // namespace
}  // namespace kobic

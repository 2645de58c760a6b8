#include "codec/encoder/packetise.h"

#include "codec/encoder/packetise_dense.h"
#include "codec/encoder/packetise_path.h"
#include "codec/encoder/packetise_wide.h"
#include "codec/wide_path.h"
#include "tests/reference_packetiser.h"
#include "tests/test_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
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

// Every path the packetiser can take; each must give the same bytes.
const BlockPath kPaths[] = {BlockPath::chosen, BlockPath::general, BlockPath::dense, BlockPath::wide};

const char* path_name(BlockPath path)
{
    switch (path) {
    case BlockPath::chosen:
        return "chosen";
    case BlockPath::general:
        return "general";
    case BlockPath::dense:
        return "dense";
    case BlockPath::wide:
        return "wide";
    }
    return "?";
}

// Blocks of up to 512 bytes, by the path named.
Bytes packetise_by(const Bytes& block, BlockPath path)
{
    Bytes out(max_packed_size(block.size()) + kPacketiseSlack);
    out.resize(packetise_block_by(block, out.data(), path));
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
        const std::string expected = hex(reference::packetise_block(block));
        ASSERT_EQ(hex(packetise(block)), expected) << "block of " << block.size() << " bytes: " << hex(block);
        for (BlockPath path : kPaths) {
            ASSERT_EQ(hex(packetise_by(block, path)), expected)
                << path_name(path) << ", block of " << block.size() << " bytes: " << hex(block);
        }
    }
}

// Full blocks of short packets, as the dense path takes them: periodic blocks,
// the worst pattern at each phase, and stretches of random lengths around the
// 16-byte windows and the 63-byte limit of the path, over small alphabets.
std::vector<Bytes> dense_blocks()
{
    std::vector<Bytes> blocks;
    std::mt19937 rng(2718);
    for (std::size_t phase = 0; phase < 3; ++phase) {
        Bytes b(kBlockSize);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = (i + phase) % 3 == 0 ? 0x78 : 0x79;
        blocks.push_back(b);
    }
    for (std::size_t period = 1; period <= 70; ++period) {
        for (int alphabet : {2, 3, 16}) {
            Bytes pattern(period);
            for (auto& x : pattern)
                x = static_cast<std::uint8_t>(rng() % static_cast<unsigned>(alphabet));
            Bytes b(kBlockSize);
            for (std::size_t i = 0; i < b.size(); ++i)
                b[i] = pattern[i % period];
            blocks.push_back(b);
        }
    }
    static const std::size_t lengths[] = {1, 1, 2, 2, 3, 15, 16, 17, 31, 32, 33, 62, 63, 64, 65};
    for (int round = 0; round < 600; ++round) {
        Bytes b;
        std::uint8_t value = 0;
        const std::size_t longest = round % 3 == 0 ? std::size(lengths) : 5;
        while (b.size() < kBlockSize) {
            const std::size_t len = lengths[rng() % longest];
            value = static_cast<std::uint8_t>(value + 1 + rng() % 3);
            Bytes part = rng() % 2 ? repeat(value, len) : ascending(value, len);
            b.insert(b.end(), part.begin(), part.end());
        }
        b.resize(kBlockSize);
        blocks.push_back(b);
    }
    return blocks;
}

TEST(Packetise, DensePathMatchesReference)
{
    std::size_t taken = 0, wide_taken = 0;
    for (const Bytes& block : dense_blocks()) {
        const std::string expected = hex(reference::packetise_block(block));
        for (BlockPath path : kPaths)
            ASSERT_EQ(hex(packetise_by(block, path)), expected) << path_name(path) << ": " << hex(block);
        taken += dense_path_takes(block);
        wide_taken += wide_path_takes(block);
    }
    // The blocks above are made for the dense path: most of them must reach it,
    // and the 64-byte path, which takes every block the dense path does.
    if (dense_path_available()) {
        EXPECT_GT(taken, dense_blocks().size() / 2);
    }
    if (wide_path_available()) {
        EXPECT_GE(wide_taken, taken);
    }
    std::printf("paths reached on this processor: general; dense %s (%zu of %zu blocks); 64-byte %s (%zu)\n",
                dense_path_available() ? "yes" : "no", taken, dense_blocks().size(),
                wide_path_available() ? "yes" : "no", wide_taken);
}

// Stretches of the given lengths over and over, runs and literals (ascending
// bytes) in turn, each of a value other than the one before, cut at n bytes.
Bytes stretches(std::initializer_list<std::size_t> lengths, std::size_t n)
{
    Bytes b;
    int value = 0x10;
    bool run = true;
    while (b.size() < n) {
        for (std::size_t len : lengths) {
            const Bytes part = run ? repeat(value, len) : ascending(value, len);
            b.insert(b.end(), part.begin(), part.end());
            value = (value + 0x40) % 0x100;
            run = !run;
        }
    }
    b.resize(n);
    return b;
}

TEST(Packetise, DensePathLimits)
{
    if (!dense_path_available())
        GTEST_SKIP() << "no dense path in this build or on this processor";
    // The path takes a full block when every aligned 32 bytes hold a packet start
    // (so no packet is longer than 63 bytes), and leaves every other block to the
    // general path.
    const Bytes worst = dense_blocks()[0];             // 78 79 79 78 79 79 ...
    const Bytes worst_from_pair = dense_blocks()[1];  // 79 79 78 79 79 78 ...
    const struct {
        const char* name;
        Bytes block;
        bool taken;
    } cases[] = {
        {"worst pattern", worst, true},
        {"runs of 32", stretches({32}, kBlockSize), true},
        {"a literal of 1, runs of 32", cat({bytes({0x01}), stretches({32}, kBlockSize - 1)}), true},
        {"runs of 2 and literals of 30", stretches({2, 30}, kBlockSize), true},
        {"a literal of 63 from byte 0", cat({ascending(0x50, 63), worst_from_pair}), true},
        {"a literal of 64 from byte 0", cat({ascending(0x50, 64), worst_from_pair}), false},
        {"a run of 64 from byte 0", cat({repeat(0x41, 64), worst}), false},
        {"a run of 40 over bytes 32 to 63", cat({stretches({2}, 30), repeat(0x41, 40), worst}), false},
        {"a literal of 40 over bytes 32 to 63", cat({stretches({2}, 30), ascending(0x50, 40), worst}),
         false},
        {"zeros", Bytes(kBlockSize, 0), false},
        {"a short block", Bytes(worst.begin(), worst.end() - 1), false},
    };
    for (const auto& c : cases) {
        Bytes block = c.block;
        if (block.size() > kBlockSize)
            block.resize(kBlockSize);
        EXPECT_EQ(dense_path_takes(block), c.taken) << c.name;
        EXPECT_EQ(hex(packetise_by(block, BlockPath::dense)), hex(reference::packetise_block(block))) << c.name;
    }
}

TEST(Packetise, WidePathLimits)
{
    if (!wide_path_available())
        GTEST_SKIP() << "no 64-byte path in this build or on this processor";
    // The path takes a full block none of whose packets is longer than 125
    // bytes, wherever they lie across its 64-byte windows.
    const Bytes worst = dense_blocks()[0];
    const Bytes worst_from_pair = dense_blocks()[1];
    const struct {
        const char* name;
        Bytes block;
        bool taken;
    } cases[] = {
        {"worst pattern", worst, true},
        {"runs of 64", stretches({64}, kBlockSize), true},
        {"runs of 1, literals of 125", stretches({2, 125}, kBlockSize), true},
        {"a literal of 125 from byte 0", cat({ascending(0x50, 125), worst_from_pair}), true},
        {"a literal of 126 from byte 0", cat({ascending(0x50, 126), worst_from_pair}), false},
        {"a literal of 127 from byte 0", cat({ascending(0x50, 127), worst_from_pair}), false},
        {"a run of 125 from byte 0", cat({repeat(0x41, 125), worst}), true},
        {"a run of 126 from byte 0", cat({repeat(0x41, 126), worst}), false},
        {"a literal of 125 over three windows",
         cat({stretches({2}, 56), repeat(0x33, 2), ascending(0x50, 125), worst_from_pair}), true},
        {"a literal of 126 over three windows",
         cat({stretches({2}, 56), repeat(0x33, 2), ascending(0x50, 126), worst_from_pair}), false},
        {"a run of 125 over three windows", cat({stretches({2}, 63), repeat(0x41, 125), worst}), true},
        {"a literal of 125 ends the block", cat({Bytes(worst.begin(), worst.begin() + 387), ascending(0x50, 125)}), true},
        {"a literal of 126 ends the block", cat({Bytes(worst.begin(), worst.begin() + 386), ascending(0x50, 126)}), false},
        {"a run of 125 ends the block", cat({Bytes(worst.begin(), worst.begin() + 387), repeat(0x41, 125)}), true},
        {"a run of 2 ends the block", cat({Bytes(worst.begin(), worst.begin() + 510), repeat(0x41, 2)}), true},
        {"a literal of 1 ends the block", cat({Bytes(worst.begin(), worst.begin() + 511), bytes({0x22})}), true},
        {"zeros", Bytes(kBlockSize, 0), false},
        {"no equal neighbours", ascending(0x00, kBlockSize), false},
        {"a short block", Bytes(worst.begin(), worst.end() - 1), false},
    };
    for (const auto& c : cases) {
        Bytes block = c.block;
        if (block.size() > kBlockSize)
            block.resize(kBlockSize);
        EXPECT_EQ(wide_path_takes(block), c.taken) << c.name;
        for (BlockPath path : kPaths)
            EXPECT_EQ(hex(packetise_by(block, path)), hex(reference::packetise_block(block))) << c.name << ", " << path_name(path);
    }
}

// Full blocks of stretches of random lengths around the 64-byte windows and the
// 125-byte limit of the 64-byte path, over small alphabets. (wide_path_takes
// gives the path no more room than the packets of a full block can take.)
TEST(Packetise, WidePathMatchesReference)
{
    static const std::size_t lengths[] = {1, 1, 2, 2, 3, 31, 63, 64, 65, 120, 124, 125, 126, 127, 128};
    std::mt19937 rng(31415);
    std::size_t taken = 0, blocks = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes b;
        std::uint8_t value = 0;
        const std::size_t longest = round % 2 == 0 ? std::size(lengths) : 6;
        while (b.size() < kBlockSize) {
            const std::size_t len = lengths[rng() % longest];
            value = static_cast<std::uint8_t>(value + 1 + rng() % 3);
            Bytes part = rng() % 2 ? repeat(value, len) : ascending(value, len);
            b.insert(b.end(), part.begin(), part.end());
        }
        b.resize(kBlockSize);
        const Bytes expected = reference::packetise_block(b);
        for (BlockPath path : kPaths) {
            ASSERT_EQ(hex(packetise_by(b, path)), hex(expected)) << path_name(path) << ": " << hex(b);
        }
        taken += wide_path_takes(b);
        ++blocks;
    }
    if (wide_path_available()) {
        EXPECT_GT(taken, blocks / 4);
    }
    std::printf("64-byte path: %zu of %zu blocks\n", taken, blocks);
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

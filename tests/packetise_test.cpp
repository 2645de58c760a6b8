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
#include <span>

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
const BlockPath kPaths[] = {BlockPath::chosen, BlockPath::general,      BlockPath::dense,
                            BlockPath::wide,   BlockPath::wide_windows, BlockPath::wide_packets};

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
    case BlockPath::wide_windows:
        return "wide, 64 bytes at a time";
    case BlockPath::wide_packets:
        return "wide, a packet at a time";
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

// A full block of stretches, each a run or an ascending literal of a length
// drawn from `lengths`, of values that change by 1 to 3, cut at the block's end.
Bytes stretches_block(std::mt19937& rng, std::span<const std::size_t> lengths)
{
    Bytes b;
    std::uint8_t value = 0;
    while (b.size() < kBlockSize) {
        const std::size_t len = lengths[rng() % lengths.size()];
        value = static_cast<std::uint8_t>(value + 1 + rng() % 3);
        Bytes part = rng() % 2 ? repeat(value, len) : ascending(value, len);
        b.insert(b.end(), part.begin(), part.end());
    }
    b.resize(kBlockSize);
    return b;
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
    for (int round = 0; round < 600; ++round)
        blocks.push_back(stretches_block(rng, std::span(lengths).first(round % 3 == 0 ? std::size(lengths) : 5)));
    return blocks;
}

TEST(Packetise, DensePathMatchesReference)
{
    std::size_t taken = 0;
    for (const Bytes& block : dense_blocks()) {
        const std::string expected = hex(reference::packetise_block(block));
        for (BlockPath path : kPaths)
            ASSERT_EQ(hex(packetise_by(block, path)), expected) << path_name(path) << ": " << hex(block);
        taken += dense_path_takes(block);
    }
    // The blocks above are made for the dense path: most of them must reach it.
    if (dense_path_available()) {
        EXPECT_GT(taken, dense_blocks().size() / 2);
    }
    std::printf("paths reached on this processor: general; dense %s (%zu of %zu blocks); 64-byte %s\n",
                dense_path_available() ? "yes" : "no", taken, dense_blocks().size(),
                wide_path_available() ? "yes (every block)" : "no");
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

// The limit of 127 where it cuts a packet: stretches at and around 127 and 254
// bytes long (and a whole block of one), a literal whose 127th byte starts a
// pair, a run of 127 followed by a byte that opens a run of 1, and those rules
// one after another, each from every byte of a full block (cut by the block's
// end where it does not fit), after packets of 1 and 2 bytes that put it at
// every offset in the 64-byte windows.
TEST(Packetise, LimitRulesAtEveryOffset)
{
    const Bytes worst = dense_blocks()[0];  // 78 79 79 78 79 79 ...
    struct Case {
        std::string name;
        Bytes bytes;
    };
    const std::size_t literals[] = {125, 126, 127, 128, 252, 253, 254, 255, 256};
    const std::size_t runs_after[] = {2, 3, 127, 128};
    const std::size_t runs[] = {125, 126, 127, 128, 129, 253, 254, 255, 256, 381, 512};
    std::vector<Case> cases;
    for (std::size_t literal : literals) {
        for (std::size_t run : runs_after) {
            cases.push_back({"a literal of " + std::to_string(literal) + ", then a run of " + std::to_string(run),
                             cat({ascending(0x00, literal), repeat(0xC0, run)})});
        }
    }
    for (std::size_t run : runs) {
        const std::string name = "a run of " + std::to_string(run);
        cases.push_back({name + ", then a single byte", cat({repeat(0xA0, run), bytes({0xC0})})});
        cases.push_back({name + ", then a run of 2", cat({repeat(0xA0, run), repeat(0xC0, 2)})});
        cases.push_back({name + ", then a literal of 126 and a run of 2",
                         cat({repeat(0xA0, run), ascending(0x00, 126), repeat(0xC0, 2)})});
    }
    cases.push_back({"literals whose 127th byte starts a pair, three in a row",
                     cat({ascending(0x00, 126), repeat(0xC0, 2), ascending(0x01, 125), repeat(0xD0, 2),
                          ascending(0x02, 125), repeat(0xE0, 3)})});
    cases.push_back({"a run of 127, a run of 1, then a literal whose 127th byte starts a pair",
                     cat({repeat(0xA0, 127), ascending(0x00, 127), repeat(0xC0, 2)})});

    std::size_t blocks = 0;
    for (const Case& c : cases) {
        for (std::size_t offset = 0; offset < kBlockSize; ++offset) {
            Bytes block = cat({Bytes(worst.begin(), worst.begin() + static_cast<std::ptrdiff_t>(offset)), c.bytes, worst});
            block.resize(kBlockSize);
            const Bytes expected = reference::packetise_block(block);
            for (BlockPath path : kPaths) {
                const Bytes got = packetise_by(block, path);
                ASSERT_EQ(hex(got), hex(expected)) << c.name << " at byte " << offset << ", " << path_name(path);
            }
            ++blocks;
        }
    }
    std::printf("64-byte path %s: %zu blocks, each 64 bytes at a time and a packet at a time\n",
                wide_path_available() ? "reached" : "not on this processor", blocks);
}

// Full blocks of stretches of random lengths around the 64-byte windows and the
// 127 limit, over small alphabets.
TEST(Packetise, WidePathMatchesReference)
{
    static const std::size_t lengths[] = {1, 1, 2, 2, 3, 31, 63, 64, 65, 120, 124, 125, 126, 127, 128};
    std::mt19937 rng(31415);
    for (int round = 0; round < 3000; ++round) {
        const Bytes b = stretches_block(rng, std::span(lengths).first(round % 2 == 0 ? std::size(lengths) : 6));
        const Bytes expected = reference::packetise_block(b);
        for (BlockPath path : kPaths) {
            ASSERT_EQ(hex(packetise_by(b, path)), hex(expected)) << path_name(path) << ": " << hex(b);
        }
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

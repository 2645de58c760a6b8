#include "codec/decoder/zero_blocks.h"

#include "codec/decoder/expand.h"

#include "tests/reference_expander.h"
#include "tests/reference_packetiser.h"
#include "tests/test_bytes.h"

#include <gtest/gtest.h>

namespace kobic {
namespace {

using namespace kobic::test;

const Bytes kZeroBlock = reference::packetise(repeat(0, 512));

TEST(ZeroBlocks, ThePatternIsWhatTheEncoderWritesForABlockOfZeros)
{
    EXPECT_EQ(hex(kZeroBlock), "FF 00 FF 00 FF 00 FF 00 84 00");
    EXPECT_TRUE(starts_with_zero_block(kZeroBlock));
    EXPECT_EQ(reference::expand(kZeroBlock), repeat(0, 512));
}

Bytes blocks(std::size_t n)
{
    Bytes out;
    for (std::size_t i = 0; i < n; ++i)
        out.insert(out.end(), kZeroBlock.begin(), kZeroBlock.end());
    return out;
}

TEST(ZeroBlocks, CountsWholeGroupsAndStopsAtAnythingElse)
{
    // Around the 64-block rows that are compared at once.
    for (std::size_t n : std::initializer_list<std::size_t>{0, 1, 2, 63, 64, 65, 127, 128, 129, 1000}) {
        EXPECT_EQ(count_zero_blocks(blocks(n)), n) << n;
        EXPECT_EQ(count_zero_blocks(cat({blocks(n), text("x")})), n) << n;
        EXPECT_EQ(count_zero_blocks(cat({blocks(n), Bytes(kZeroBlock.begin(), kZeroBlock.end() - 1)})), n) << n;
        Bytes changed = cat({blocks(n), kZeroBlock, blocks(70)});
        changed[n * 10 + 9] = 1;  // a block of 508 zeros and 4 ones ends the row
        EXPECT_EQ(count_zero_blocks(changed), n) << n;
    }
    EXPECT_EQ(count_zero_blocks(bytes({0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x84})), 0u);
}

TEST(ZeroBlocks, ExpandStopsBeforeThemOnlyAtAPacketBoundary)
{
    Bytes out(4096);
    ExpandState state;
    const Bytes packets = cat({bytes({0x01, 0x41}), kZeroBlock, bytes({0x01, 0x42})});
    ExpandResult r = expand(packets, out, state);
    EXPECT_EQ(r.consumed, 2u);
    EXPECT_EQ(r.produced, 1u);
    EXPECT_TRUE(r.zero_block);
    // At the start of the input they are expanded like any packets.
    r = expand(std::span(packets).subspan(2), out, state);
    EXPECT_EQ(r.consumed, packets.size() - 2);
    EXPECT_EQ(r.produced, 513u);
    EXPECT_FALSE(r.zero_block);
    // The same ten bytes inside a literal are data.
    const Bytes literal = cat({bytes({0x01, 0x41, 0x0A}), kZeroBlock});
    r = expand(literal, out, state);
    EXPECT_EQ(r.consumed, literal.size());
    EXPECT_FALSE(r.zero_block);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 11), cat({text("A"), kZeroBlock}));
}

}  // namespace
}  // namespace kobic

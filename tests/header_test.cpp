#include "codec/decoder/header.h"

#include "codec/stream_format.h"
#include "tests/test_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kobic {
namespace {

using namespace kobic::test;

Bytes with_bit7(const Bytes& b)
{
    Bytes out = b;
    for (auto& x : out)
        x = static_cast<std::uint8_t>(x | 0x80);
    return out;
}

struct HeaderCase {
    const char* name;
    Bytes header;
    bool is_kobic;
    double version;
};

const HeaderCase kCases[] = {
    {"as the encoder writes it", bytes({0xCB, 0xCF, 0xC2, 0xC9, 0xC3, 0xB0, 0xAE, 0xB1}), true, 0.1},
    {"plain ASCII", text("KOBIC0.1"), true, 0.1},
    {"bit 7 on some bytes only", bytes({0xCB, 'O', 0xC2, 'I', 'C', 0xB0, '.', '1'}), true, 0.1},
    {"lower-case magic", text("kobic0.1"), false, 0.1},
    {"one letter off", with_bit7(text("KOBIX0.1")), false, 0.1},
    {"empty", Bytes{}, false, 0.0},
    {"one byte", text("K"), false, 0.0},
    {"four bytes", with_bit7(text("KOBI")), false, 0.0},
    {"the magic alone", with_bit7(text("KOBIC")), true, 0.0},
    {"version 1.0", with_bit7(text("KOBIC1.0")), true, 1.0},
    {"version not a number", with_bit7(text("KOBICabc")), true, 0.0},
    {"version cut short", text("KOBIC2"), true, 2.0},
    {"leading blank", text("KOBIC 12"), true, 12.0},
    {"a zero byte ends the text", bytes({'K', 'O', 'B', 'I', 'C', '3', 0x80, '9'}), true, 3.0},
};

TEST(Header, Cases)
{
    for (const HeaderCase& c : kCases) {
        const HeaderCheck got = check_header(c.header);
        EXPECT_EQ(got.is_kobic, c.is_kobic) << c.name;
        if (c.is_kobic) {
            EXPECT_EQ(got.version, c.version) << c.name;
        }
    }
}

TEST(Header, SameVersionReadsAsExactlyTheDecodersVersion)
{
    const auto header = encoded_header();
    EXPECT_TRUE(check_header(header).version == kVersion);
}

TEST(Header, ThePresentBytesAgreeWithTheMagic)
{
    EXPECT_TRUE(agrees_with_magic({}));
    EXPECT_TRUE(agrees_with_magic(with_bit7(text("KOB"))));
    EXPECT_TRUE(agrees_with_magic(bytes({0xCB, 'O', 0xC2, 'I', 'C', 'x', 'y', 'z'})));
    EXPECT_FALSE(agrees_with_magic(text("X")));
    EXPECT_FALSE(agrees_with_magic(text("KOBIx")));
    EXPECT_FALSE(agrees_with_magic(text("kOBIC0.1")));
}

// Taken a few bytes at a time, as from a pipe, every header case ends as
// check_header says of all its bytes at once, whatever the split; a magic that
// differs is refused as soon as its first wrong byte is there.
TEST(Header, TakenInAnyPiecesEndsAsTheCheckOfTheWhole)
{
    for (const HeaderCase& c : kCases) {
        for (std::size_t piece = 1; piece <= kHeaderLength; ++piece) {
            HeaderBytes header;
            HeaderTaken taken = HeaderTaken::incomplete;
            std::size_t at = 0;
            while (taken == HeaderTaken::incomplete) {
                const std::size_t end = std::min(c.header.size(), at + piece);
                taken = take_header(header, std::span(c.header).first(end), at, end == c.header.size());
            }
            EXPECT_EQ(taken == HeaderTaken::complete, c.is_kobic) << c.name << ", pieces of " << piece;
            EXPECT_LE(at, kHeaderLength) << c.name;
        }
    }
    HeaderBytes header;
    std::size_t at = 0;
    const Bytes wrong_second = text("KX");
    EXPECT_EQ(take_header(header, wrong_second, at, false), HeaderTaken::refused);
    EXPECT_EQ(at, 2u);
}

// The version text read without the locale, against the scan it replaces (this
// program runs in the "C" locale): every text of three characters from 0 to
// 127, so every shorter text too, ended by a NUL; and texts that end with
// their span, with no NUL.
TEST(Header, VersionTextReadsAsTheScanInTheCLocaleForEveryText)
{
    const auto scanned = [](const char* text) {
        double value = 0;
        return std::sscanf(text, "%lf", &value) == 1 ? value : 0.0;
    };
    const auto same = [](double a, double b) {
        return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
    };
    std::size_t differing = 0;
    for (int a = 0; a < 128; ++a) {
        for (int b = 0; b < 128; ++b) {
            for (int c = 0; c < 128; ++c) {
                const char text[4] = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), 0};
                const double expected = scanned(text);
                const double got = read_version_text(std::span(text, 3));
                if (!same(got, expected) && ++differing <= 10)
                    ADD_FAILURE() << "text " << a << " " << b << " " << c << ": " << got << ", the scan " << expected;
            }
            const char two[3] = {static_cast<char>(a), static_cast<char>(b), 0};
            EXPECT_TRUE(same(read_version_text(std::span(two, 2)), scanned(two))) << a << " " << b;
        }
        const char one[2] = {static_cast<char>(a), 0};
        EXPECT_TRUE(same(read_version_text(std::span(one, 1)), scanned(one))) << a;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(read_version_text({}), 0.0);
}

}  // namespace
}  // namespace kobic

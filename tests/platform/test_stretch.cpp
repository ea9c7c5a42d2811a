// Stretching frames for the screen by an exact fraction: the area average
// keeps uniform colours exact and averages whole blocks; the alpha byte never
// shows; whatever lies beyond the image is black.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/TgxScale.h"
#include "platform/gfx/stretch.h"

using brevilon::gfx::StretchSource;
using brevilon::gfx::StretchToOpaque;

namespace {

struct Image
{
    int w, h;
    std::vector<uint32_t> px;
    Image(int w, int h, uint32_t fill = 0) : w(w), h(h), px(static_cast<size_t>(w) * h, fill) {}
    uint32_t& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    StretchSource Source() const { return StretchSource{px.data(), w, h, w * 4}; }
};

Image Stretch(const StretchSource& src, int n, int d, int outW, int outH)
{
    Image out(outW, outH, 0xDEADBEEFu);
    std::vector<uint32_t> scratch;
    EXPECT_TRUE(StretchToOpaque(src, n, d, outW, outH, out.px.data(), outW * 4, scratch));
    return out;
}

TEST(Stretch, AUniformColourStaysExactAtEveryViewScale)
{
    const uint32_t colour = 0x12ABCDEFu;  // alpha 0x12 is not shown
    for (int k = 0; k < kTgxScaleCount; ++k)
    {
        const int d = TgxScaleDenominatorTable[k];
        const int n = TgxScaleNumerator(TgxScaleTable[k], d);
        Image src(10 * d, 3 * d, colour);
        Image out = Stretch(src.Source(), n, d, 10 * n, 3 * n);
        for (uint32_t p : out.px)
            ASSERT_EQ(p, 0xFFABCDEFu) << "scale " << TgxScaleTable[k];
    }
}

TEST(Stretch, HalfAveragesEachTwoByTwoBlock)
{
    Image src(4, 2);
    src.at(0, 0) = 0x000000FFu;
    src.at(1, 0) = 0x00000001u;
    src.at(0, 1) = 0x0000FF00u;
    src.at(1, 1) = 0x00FF0000u;
    src.at(2, 0) = src.at(3, 0) = src.at(2, 1) = src.at(3, 1) = 0xFF102030u;
    Image out = Stretch(src.Source(), 1, 2, 2, 1);
    // (255 + 1) / 4 = 64 blue; 255 / 4 = 63.75 -> 64 green and red.
    EXPECT_EQ(out.at(0, 0), 0xFF404040u);
    EXPECT_EQ(out.at(1, 0), 0xFF102030u);
}

TEST(Stretch, ThreeQuartersWeighsEachSourcePixelByTheAreaItCovers)
{
    // Target pixel 0 covers source 0 .. 4/3: all of pixel 0 and a third of pixel 1.
    Image src(4, 4);
    for (int y = 0; y < 4; ++y)
    {
        src.at(0, y) = 0x000000F0u;
        src.at(1, y) = 0x00000030u;
        src.at(2, y) = 0x00000090u;
        src.at(3, y) = 0x00000000u;
    }
    Image out = Stretch(src.Source(), 3, 4, 3, 3);
    // (3 x 240 + 1 x 48) / 4 = 192; (2 x 48 + 2 x 144) / 4 = 96; (1 x 144 + 3 x 0) / 4 = 36.
    for (int y = 0; y < 3; ++y)
    {
        EXPECT_EQ(out.at(0, y), 0xFF0000C0u);
        EXPECT_EQ(out.at(1, y), 0xFF000060u);
        EXPECT_EQ(out.at(2, y), 0xFF000024u);
    }
}

// The area average written out plainly: target pixel (x, y) covers the
// source from x d / n to (x + 1) d / n across and likewise down; each source
// pixel counts with the area it shares, pixels beyond the image are black.
uint32_t AreaAverage(const Image& src, int stride, int n, int d, int x, int y)
{
    uint64_t sum[3] = {0, 0, 0};
    for (int j = y * d / n; j * n < (y + 1) * d; ++j)
        for (int i = x * d / n; i * n < (x + 1) * d; ++i)
        {
            const int64_t wx = std::min((x + 1) * d, (i + 1) * n) - std::max(x * d, i * n);
            const int64_t wy = std::min((y + 1) * d, (j + 1) * n) - std::max(y * d, j * n);
            const uint32_t p = i < src.w && j < src.h ? src.px[static_cast<size_t>(j) * stride + i] : 0;
            for (int c = 0; c < 3; ++c)
                sum[c] += static_cast<uint64_t>(wx * wy) * ((p >> (8 * c)) & 0xFF);
        }
    const uint64_t area = static_cast<uint64_t>(d) * d;
    uint32_t result = 0xFF000000u;
    for (int c = 0; c < 3; ++c)
        result |= static_cast<uint32_t>((sum[c] + area / 2) / area) << (8 * c);
    return result;
}

TEST(Stretch, ShrinkingMatchesThePlainAreaAverageForEveryFraction)
{
    // Noise, hard edges and extremes, in rows longer than the image (a
    // stride beyond its width), at sizes that reach past it and stop short.
    uint32_t seed = 12345;
    for (int d : {2, 3, 4, 5, 7, 10, 16, 20, 25})
        for (int n = 1; n < d; ++n)
        {
            const int w = 37 + d, h = 11 + d, stride = w + 3;
            Image src(stride, h);
            src.w = w;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < stride; ++x)
                {
                    seed = seed * 1664525u + 1013904223u;
                    uint32_t p = seed;
                    if ((x / 3 + y) % 5 == 0)
                        p = (x + y) % 2 ? 0xFFFFFFFFu : 0x00000000u;
                    src.px[static_cast<size_t>(y) * stride + x] = p;
                }
            for (const auto& [outW, outH] : {std::pair{(w * n + d - 1) / d + 1, (h * n + d - 1) / d + 1},
                                              std::pair{w * n / d / 2 + 1, std::max(h * n / d - 1, 1)}})
            {
                Image out = Stretch(StretchSource{src.px.data(), w, h, stride * 4}, n, d, outW, outH);
                for (int y = 0; y < outH; ++y)
                    for (int x = 0; x < outW; ++x)
                        ASSERT_EQ(out.at(x, y), AreaAverage(src, stride, n, d, x, y))
                            << n << "/" << d << " at " << x << ", " << y << " of " << outW << " x " << outH;
            }
        }
}

TEST(Stretch, OneToOneCopiesWithAnOpaqueAlpha)
{
    Image src(3, 2);
    for (size_t i = 0; i < src.px.size(); ++i)
        src.px[i] = 0x01000000u * static_cast<uint32_t>(i) + 0x010203u * static_cast<uint32_t>(i + 1);
    Image out = Stretch(src.Source(), 4, 4, 3, 2);
    for (size_t i = 0; i < src.px.size(); ++i)
        EXPECT_EQ(out.px[i], src.px[i] | 0xFF000000u);
}

TEST(Stretch, BeyondTheImageIsBlack)
{
    Image src(3, 3, 0xFFFFFFFFu);
    // At 1/2 the third column and row pair with black: (255 + 0) / 2 and / 4.
    Image out = Stretch(src.Source(), 1, 2, 2, 2);
    EXPECT_EQ(out.at(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(out.at(1, 0), 0xFF808080u);
    EXPECT_EQ(out.at(1, 1), 0xFF404040u);
    // At 1/1 and when enlarging too.
    EXPECT_EQ(Stretch(src.Source(), 1, 1, 4, 4).at(3, 3), 0xFF000000u);
    EXPECT_EQ(Stretch(src.Source(), 2, 1, 10, 10).at(9, 9), 0xFF000000u);
}

TEST(Stretch, EnlargingKeepsUniformColoursAndBlendsBetweenPixels)
{
    Image uniform(4, 4, 0xFF336699u);
    Image big = Stretch(uniform.Source(), 5, 4, 5, 5);
    for (uint32_t p : big.px)
        ASSERT_EQ(p, 0xFF336699u);
    // Two pixels doubled: the outer halves keep their colour, the inner ones blend.
    Image pair(2, 1);
    pair.at(0, 0) = 0xFF000000u;
    pair.at(1, 0) = 0xFF0000FFu;
    Image out = Stretch(StretchSource{pair.px.data(), 2, 1, 8}, 2, 1, 4, 1);
    EXPECT_EQ(out.at(0, 0), 0xFF000000u);
    EXPECT_EQ(out.at(3, 0), 0xFF0000FFu);
    EXPECT_GT(out.at(2, 0) & 0xFF, out.at(1, 0) & 0xFF);
}

TEST(Stretch, RefusesUnusableArguments)
{
    Image src(4, 4, 0xFFFFFFFFu);
    std::vector<uint32_t> out(16, 7);
    std::vector<uint32_t> scratch;
    EXPECT_FALSE(StretchToOpaque(src.Source(), 0, 1, 4, 4, out.data(), 16, scratch));
    EXPECT_FALSE(StretchToOpaque(src.Source(), 1, 0, 4, 4, out.data(), 16, scratch));
    EXPECT_FALSE(StretchToOpaque(src.Source(), 1, 65, 4, 4, out.data(), 16, scratch));
    EXPECT_FALSE(StretchToOpaque(src.Source(), 1, 2, 0, 4, out.data(), 16, scratch));
    EXPECT_FALSE(StretchToOpaque(src.Source(), 1, 2, 4, 4, out.data(), 8, scratch));  // stride too short
    EXPECT_FALSE(StretchToOpaque(src.Source(), 1, 2, 4, 4, nullptr, 16, scratch));
    for (uint32_t p : out)
        EXPECT_EQ(p, 7u);
    // No source at all: black.
    EXPECT_TRUE(StretchToOpaque(StretchSource{}, 1, 2, 4, 4, out.data(), 16, scratch));
    for (uint32_t p : out)
        EXPECT_EQ(p, 0xFF000000u);
}

}  // namespace

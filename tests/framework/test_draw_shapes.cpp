// Shapes and text of the drawing contexts, probed pixel by pixel, and the
// bitmap-font text.

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

#include "framework/TgxDraw.h"
#include "framework/TgxScale.h"
#include "platform/gfx/gfx.h"
#include "tests/framework/bitmap_util.h"

namespace {

using namespace brevilon::test;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kInk = 0xFF2040C0;

// The alpha of every pixel of a context's image as a string map, row by row:
// '#' opaque, '.' transparent, '+' in between.
std::string AlphaMap(CTgxOffscreenContext& ctx)
{
    std::string out;
    CTgxBmp& bmp = *ctx.GetBitmap();
    for (int y = 0; y < bmp.GetHeight(); ++y)
    {
        for (int x = 0; x < bmp.GetWidth(); ++x)
        {
            const uint32_t a = AlphaAt(bmp, x, y);
            out += a == 255 ? '#' : a == 0 ? '.' : '+';
        }
        out += '\n';
    }
    return out;
}

TEST(TgxDrawShapes, FilledRectangleCoversExactlyItsPixels)
{
    CTgxOffscreenContext ctx(7, 6);
    ctx.SetFillColour(kInk);
    ctx.FillRect(2, 1, 3, 4);
    EXPECT_EQ(AlphaMap(ctx), ".......\n"
                             "..###..\n"
                             "..###..\n"
                             "..###..\n"
                             "..###..\n"
                             ".......\n");
    EXPECT_EQ(PixelAt(*ctx.GetBitmap(), 3, 2), kInk);

    // The rectangle form goes through the path with its edges on pixel
    // centres: the edge pixels are half covered.
    CTgxOffscreenContext soft(7, 6);
    soft.SetFillColour(kInk);
    soft.FillRect(TgxRect{2, 1, 5, 5});
    EXPECT_EQ(AlphaMap(soft), ".......\n"
                              "..++++.\n"
                              "..+##+.\n"
                              "..+##+.\n"
                              "..+##+.\n"
                              "..++++.\n");
    EXPECT_EQ(AlphaAt(*soft.GetBitmap(), 3, 3), 255u);
    EXPECT_NEAR(double(AlphaAt(*soft.GetBitmap(), 2, 3)), 128, 2);
    EXPECT_NEAR(double(AlphaAt(*soft.GetBitmap(), 5, 3)), 128, 2);
    EXPECT_EQ(AlphaAt(*soft.GetBitmap(), 1, 3), 0u);
    EXPECT_EQ(AlphaAt(*soft.GetBitmap(), 6, 3), 0u);
}

TEST(TgxDrawShapes, PixelsOutsideAShapeKeepTheirExactValues)
{
    CTgxOffscreenContext ctx(8, 8);
    std::vector<uint32_t> before;
    for (int i = 0; i < 64; ++i)
        before.push_back(uint32_t(i % 5) << 24 | uint32_t(i * 977));  // nearly transparent, odd colours
    SetPixels(*ctx.GetBitmap(), 8, 8, before);
    ctx.SetFillColour(kInk);
    ctx.FillRect(2, 2, 2, 2);
    const std::vector<uint32_t> after = Pixels(*ctx.GetBitmap());
    for (int i = 0; i < 64; ++i)
    {
        const int x = i % 8, y = i / 8;
        if (x >= 2 && x < 4 && y >= 2 && y < 4)
            EXPECT_EQ(after[size_t(i)], kInk);
        else
            EXPECT_EQ(after[size_t(i)], before[size_t(i)]) << x << "," << y;
    }
}

TEST(TgxDrawShapes, LinesAndOutlinesOnPixelCentresAreCrisp)
{
    CTgxOffscreenContext ctx(10, 8);
    ctx.SetPenColour(kInk);
    ctx.MoveTo(1, 1);
    ctx.LineTo(8, 1);      // flat caps: the end points' pixels are half covered
    ctx.LineTo(8.0f, 5.0f);
    ctx.DrawRect(1, 3, 4, 3);
    EXPECT_EQ(AlphaMap(ctx), "..........\n"
                             ".+######+.\n"
                             "........#.\n"
                             ".#####..#.\n"
                             ".#...#..#.\n"
                             ".#...#..+.\n"
                             ".#####....\n"
                             "..........\n");
    EXPECT_EQ(PixelAt(*ctx.GetBitmap(), 4, 1), kInk);
    EXPECT_EQ(ctx.GetPenWidth(), 1.0f);
}

// Which quadrants around (10, 10) of a 21 x 21 image hold ink, as a string
// "upper-left upper-right lower-left lower-right" of 0 and 1.
std::string Quadrants(CTgxOffscreenContext& ctx)
{
    auto ink = [&](int x, int y) { return AlphaAt(*ctx.GetBitmap(), x, y) > 0 ? '1' : '0'; };
    return std::string{ink(7, 7), ink(13, 7), ink(7, 13), ink(13, 13)};
}

TEST(TgxDrawShapes, PieStartAndSweep)
{
    struct Case
    {
        const char* what;
        void (*draw)(CTgxOffscreenContext&);
        const char* quadrants;
    } cases[] = {
        // start counter-clockwise from +x, sweep clockwise on screen
        {"FillPie 0, +90", [](CTgxOffscreenContext& c) { c.FillPie(10, 10, 6, 0, kPi / 2); }, "0001"},
        {"FillPie 90, +90", [](CTgxOffscreenContext& c) { c.FillPie(10, 10, 6, kPi / 2, kPi / 2); }, "0100"},
        {"FillPie 0, -90", [](CTgxOffscreenContext& c) { c.FillPie(10, 10, 6, 0, -kPi / 2); }, "0100"},
        {"FillPie 180, +180", [](CTgxOffscreenContext& c) { c.FillPie(10, 10, 6, kPi, kPi); }, "1100"},
        {"FillPie 0, 0", [](CTgxOffscreenContext& c) { c.FillPie(10, 10, 6, 0, 0); }, "0000"},
        // from and to clockwise on screen
        {"FromTo 0..90 positive", [](CTgxOffscreenContext& c) { c.FillPieFromTo(10, 10, 6, 0, kPi / 2, true); },
         "0001"},
        {"FromTo 0..90 negated", [](CTgxOffscreenContext& c) { c.FillPieFromTo(10, 10, 6, 0, kPi / 2, false); },
         "0100"},
        {"FromTo 90..180", [](CTgxOffscreenContext& c) { c.FillPieFromTo(10, 10, 6, kPi / 2, kPi, true); },
         "0010"},
        {"circle", [](CTgxOffscreenContext& c) { c.FillCircle(10, 10, 6); }, "1111"},
    };
    for (const Case& c : cases)
    {
        CTgxOffscreenContext ctx(21, 21);
        ctx.SetFillColour(kInk);
        ctx.SetPenColour(kInk);
        c.draw(ctx);
        EXPECT_EQ(Quadrants(ctx), c.quadrants) << c.what;
    }
}

// The sum of alpha in each quadrant around (10, 10) (the centre row and
// column left out).
std::vector<uint32_t> QuadrantInk(CTgxOffscreenContext& ctx)
{
    std::vector<uint32_t> sum(4, 0);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            if (x != 10 && y != 10)
                sum[size_t((y > 10) * 2 + (x > 10))] += AlphaAt(*ctx.GetBitmap(), x, y);
    return sum;
}

TEST(TgxDrawShapes, ArcsRunLikePies)
{
    CTgxOffscreenContext arc(21, 21);
    arc.SetPenColour(kInk);
    arc.DrawArc(10, 10, 6, kPi / 2, kPi / 2);  // from 12 o'clock to 3 o'clock
    std::vector<uint32_t> q = QuadrantInk(arc);
    EXPECT_GT(q[1], 1000u);
    EXPECT_EQ(q[0] + q[2] + q[3], 0u);

    CTgxOffscreenContext circle(21, 21);
    circle.SetPenColour(kInk);
    circle.DrawCircle(10, 10, 6);
    q = QuadrantInk(circle);
    for (uint32_t v : q)
        EXPECT_GT(v, 1000u);
    EXPECT_EQ(AlphaAt(*circle.GetBitmap(), 10, 10), 0u) << "an outline, not a disc";
}

TEST(TgxDrawShapes, CircleBoxesDifferByHalfAPixel)
{
    // FillPie over a whole turn is centred on (10, 10) with radius 5.5: the
    // pixels 5 and 15 of the centre row are inside, 4 and 16 outside.
    CTgxOffscreenContext pie(21, 21);
    pie.SetFillColour(kInk);
    pie.FillPie(10, 10, 5, 0, 2 * kPi);
    EXPECT_GE(AlphaAt(*pie.GetBitmap(), 5, 10), 240u);  // the circle just misses its corners
    EXPECT_GE(AlphaAt(*pie.GetBitmap(), 15, 10), 240u);
    EXPECT_EQ(AlphaAt(*pie.GetBitmap(), 4, 10), 0u);
    EXPECT_EQ(AlphaAt(*pie.GetBitmap(), 16, 10), 0u);

    // FillCircle sweeps -360 degrees in the box without the shift: centred on
    // (10.5, 10.5), so pixel 16 is on the edge and pixel 4 outside.
    CTgxOffscreenContext circle(21, 21);
    circle.SetFillColour(kInk);
    circle.FillCircle(10, 10, 5);
    EXPECT_EQ(AlphaAt(*circle.GetBitmap(), 15, 10), 255u);
    EXPECT_GT(AlphaAt(*circle.GetBitmap(), 16, 10), 64u);
    EXPECT_LT(AlphaAt(*circle.GetBitmap(), 16, 10), 192u);
    EXPECT_EQ(AlphaAt(*circle.GetBitmap(), 4, 10), 0u);
    EXPECT_NEAR(double(AlphaAt(*circle.GetBitmap(), 10, 16)), double(AlphaAt(*circle.GetBitmap(), 16, 10)), 4);
}

TEST(TgxDrawShapes, ClearPieIsAliased)
{
    CTgxOffscreenContext ctx(21, 21);
    FillPixels(*ctx.GetBitmap(), 0xFF808080);
    ctx.ClearPie(10, 10, 6, 0, 2 * kPi);
    // The pixels whose centres lie within 6.5 of (10, 10) are cleared, the
    // others keep their value exactly.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
        {
            const float d2 = float((x - 10) * (x - 10) + (y - 10) * (y - 10));
            const uint32_t p = PixelAt(*ctx.GetBitmap(), x, y);
            if (d2 < 6.3f * 6.3f)
                EXPECT_EQ(p, 0u) << x << "," << y;
            else if (d2 > 6.7f * 6.7f)
                EXPECT_EQ(p, 0xFF808080u) << x << "," << y;
            else
                EXPECT_TRUE(p == 0 || p == 0xFF808080u) << x << "," << y;
        }

    // A quarter from 3 o'clock clockwise in the from-to form.
    CTgxOffscreenContext quarter(21, 21);
    FillPixels(*quarter.GetBitmap(), 0xFF808080);
    quarter.ClearPieFromTo(10, 10, 6, 0, kPi / 2, true);
    EXPECT_EQ(PixelAt(*quarter.GetBitmap(), 13, 13), 0u);
    EXPECT_EQ(PixelAt(*quarter.GetBitmap(), 7, 13), 0xFF808080u);
    EXPECT_EQ(PixelAt(*quarter.GetBitmap(), 13, 7), 0xFF808080u);
}

TEST(TgxDrawShapes, RoundedRectangleCutsItsCorners)
{
    CTgxOffscreenContext ctx(24, 24);
    ctx.SetFillColour(kInk);
    ctx.FillRoundRect(2, 2, 20, 20, 6);
    EXPECT_EQ(AlphaAt(*ctx.GetBitmap(), 3, 3), 0u);
    EXPECT_EQ(AlphaAt(*ctx.GetBitmap(), 21, 21), 0u);
    EXPECT_EQ(AlphaAt(*ctx.GetBitmap(), 12, 12), 255u);
    EXPECT_EQ(AlphaAt(*ctx.GetBitmap(), 12, 3), 255u);
    EXPECT_EQ(AlphaAt(*ctx.GetBitmap(), 3, 12), 255u);
    EXPECT_EQ(AlphaAt(*ctx.GetBitmap(), 12, 1), 0u);

    CTgxOffscreenContext outline(24, 24);
    outline.SetPenColour(kInk);
    outline.SetPenWidth(2.0f);
    outline.DrawRoundRect(2, 2, 20, 20, 6);
    EXPECT_EQ(AlphaAt(*outline.GetBitmap(), 12, 2), 255u);
    EXPECT_EQ(AlphaAt(*outline.GetBitmap(), 12, 12), 0u);
    EXPECT_EQ(AlphaAt(*outline.GetBitmap(), 2, 2), 0u);
}

// ---------------------------------------------------------------- text

TEST(TgxDrawText, AlignmentArithmetic)
{
    struct Case
    {
        int x, y, w, h, tw, th, align;
        int ox, oy;
    } cases[] = {
        {10, 20, 100, 30, 41, 15, 0, 39, 28},  // centred: 10 + 59/2, 15 + 20 - 7
        {10, 20, 100, 30, 41, 15, 2, 69, 28},  // right aligned
        {10, 20, 100, 30, 41, 15, 1, 10, 28},  // 1 is left aligned
        {10, 20, 100, 30, 41, 15, 7, 10, 28},
        {10, 20, 10, 5, 15, 8, 0, 8, 18},      // halves truncate toward zero: -5/2 = -2
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const TgxPoint p = TgxAlignText(c.x, c.y, c.w, c.h, c.tw, c.th, c.align);
        EXPECT_EQ(p.x, c.ox) << c.align << " " << c.tw;
        EXPECT_EQ(p.y, c.oy) << c.align << " " << c.th;
    }
    EXPECT_EQ(TgxFontPixelSize(9.0f, true), 12.0f);  // points to pixels: x 4/3
    EXPECT_EQ(TgxFontPixelSize(12.0f, false), 16.0f);
}

TEST(TgxDrawText, FamiliesAndMeasures)
{
    using brevilon::gfx::ResolveFontFamily;
    EXPECT_EQ(ResolveFontFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(ResolveFontFamily("ARIAL"), "Liberation Sans");
    EXPECT_EQ(ResolveFontFamily("Consolas"), "Liberation Mono");
    EXPECT_EQ(ResolveFontFamily("Meiryo UI"), "DejaVu Sans");
    EXPECT_EQ(ResolveFontFamily("DejaVu Sans Mono"), "DejaVu Sans Mono");
    EXPECT_EQ(ResolveFontFamily("No Such Family"), "sans-serif");
    EXPECT_EQ(ResolveFontFamily(""), "sans-serif");

    CTgxOffscreenContext ctx(1, 1);
    auto measure = [&](const char* text, const char* font, float size = 12.0f, bool dpi = true) {
        int out[2] = {-1, -1};
        ctx.MeasureText(out, text, font, size, dpi);
        return std::pair{out[0], out[1]};
    };
    const auto a = measure("A", "Arial"), ab = measure("AB", "Arial");
    EXPECT_GT(a.first, 0);
    EXPECT_GT(ab.first, a.first);
    // 12 points = 16 pixels; the line height of the sans face is about 1.15 em.
    EXPECT_GE(a.second, 17);
    EXPECT_LE(a.second, 19);
    EXPECT_EQ(measure("", "Arial").first, 0);
    EXPECT_EQ(measure("", "Arial").second, a.second);
    EXPECT_EQ(measure("AB", "Liberation Sans"), ab);
    EXPECT_EQ(measure("iii", "Consolas").first, measure("MMM", "Consolas").first) << "monospaced";
    EXPECT_LT(measure("iii", "Arial").first, measure("MMM", "Arial").first);
    EXPECT_EQ(measure("AB", "Arial", 24.0f).first / 2, ab.first);
    EXPECT_EQ(measure("\xff\xfe", "Arial").first, measure("??", "Arial").first) << "invalid UTF-8";
    EXPECT_EQ(measure("AB", "Arial", 0.0f), (std::pair{0, 0}));
}

// The ink's bounding box in a context's image: left, top, right, bottom
// (exclusive); all 0 without ink.
std::vector<int> InkBox(CTgxOffscreenContext& ctx)
{
    CTgxBmp& bmp = *ctx.GetBitmap();
    int l = bmp.GetWidth(), t = bmp.GetHeight(), r = 0, b = 0;
    for (int y = 0; y < bmp.GetHeight(); ++y)
        for (int x = 0; x < bmp.GetWidth(); ++x)
            if (AlphaAt(bmp, x, y) > 0)
            {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x + 1);
                b = std::max(b, y + 1);
            }
    return r == 0 ? std::vector<int>{0, 0, 0, 0} : std::vector<int>{l, t, r, b};
}

TEST(TgxDrawText, AlignedTextLandsInItsBox)
{
    int size[2];
    CTgxOffscreenContext probe(1, 1);
    probe.MeasureText(size, "HH", "Arial", 12.0f, true);

    for (int align : {0, 1, 2})
    {
        CTgxOffscreenContext ctx(120, 60);
        ctx.DrawTextAligned(10, 10, 100, 40, "HH", "Arial", 12.0f, 0xFF000000, align);
        const TgxPoint origin = TgxAlignText(10, 10, 100, 40, size[0], size[1], align);
        const std::vector<int> ink = InkBox(ctx);
        ASSERT_GT(ink[2], 0) << align;
        // "H" has no overhang: its ink starts and ends within a pixel or two of the box.
        EXPECT_NEAR(ink[0], origin.x, 2) << align;
        EXPECT_NEAR(ink[2], origin.x + size[0], 3) << align;
        EXPECT_GE(ink[1], origin.y) << align;
        EXPECT_LE(ink[3], origin.y + size[1]) << align;
        // Capital letters sit around the middle of the box.
        EXPECT_NEAR((ink[1] + ink[3]) / 2.0, 30.0, 3.0) << align;
    }

    CTgxOffscreenContext at(80, 60);
    at.DrawTextAt(5.0f, 4.0f, "H", "Arial", 30.0f, 0xFFFF0000);
    probe.MeasureText(size, "H", "Arial", 30.0f, true);
    const std::vector<int> ink = InkBox(at);
    EXPECT_NEAR(ink[0], 5, 4);
    EXPECT_GT(ink[1], 4);
    EXPECT_LT(ink[3], 4 + size[1]);
    uint32_t reddest = 0;
    for (uint32_t p : Pixels(*at.GetBitmap()))
        if ((p >> 24) == 255)
            reddest = p;
    EXPECT_EQ(reddest, 0xFFFF0000u) << "solid strokes carry the colour exactly";
}

// ---------------------------------------------------------------- bitmap text

// A strip of 128 glyphs of w x h pixels; every pixel of glyph c holds
// 0xFF000000 | c.
void MakeStrip(CTgxBmp& strip, int w, int h)
{
    std::vector<uint32_t> pixels;
    for (int c = 0; c < 128; ++c)
        for (int i = 0; i < w * h; ++i)
            pixels.push_back(0xFF000000u | uint32_t(c));
    SetPixels(strip, w, h * 128, pixels);
}

// Which glyph each pixel of a one-row image shows (-1: none).
std::vector<int> Glyphs(CTgxOffscreenContext& ctx)
{
    std::vector<int> out;
    for (uint32_t p : Pixels(*ctx.GetBitmap()))
        out.push_back(p == 0 ? -1 : int(p & 0xFF));
    return out;
}

TEST(TgxDrawText, FixedTextSkipsNegativeCharsButAdvances)
{
    CTgxBmp strip;
    MakeStrip(strip, 2, 1);
    CTgxOffscreenContext ctx(10, 1);
    ctx.DrawFixedText(0, 0, "AB\x80" "C\xC8", 5, &strip, 0, 0);  // glyph size from the strip: 2 x 1
    EXPECT_EQ(Glyphs(ctx), (std::vector<int>{'A', 'A', 'B', 'B', -1, -1, 'C', 'C', -1, -1}));

    CTgxOffscreenContext limited(10, 1);
    limited.DrawFixedText(1, 0, "ABC", 2, &strip, 2, 1);  // the length ends it
    limited.DrawFixedText(7, 0, "D\0E", 3, &strip, 1, 1);  // and so does a NUL
    EXPECT_EQ(Glyphs(limited), (std::vector<int>{-1, 'A', 'A', 'B', 'B', -1, -1, 'D', -1, -1}));
    limited.DrawFixedText(0, 0, nullptr, 3, &strip, 1, 1);
    limited.DrawFixedText(0, 0, "A", 1, nullptr, 1, 1);
}

TgxBitmapFont MakeFont(CTgxBmp* strip)
{
    TgxBitmapFont font{};
    font.strip = strip;
    font.glyphHeight = 1;
    font.textHeight = 1;
    for (int c = 0; c < 128; ++c)
    {
        font.width[c] = 2;
        font.advance[c] = 3;
    }
    font.width['A'] = 3;
    font.advance['A'] = 4;
    font.width['i'] = 1;
    font.advance['i'] = 2;
    return font;
}

TEST(TgxDrawText, BitmapFontWidthsAndCutOff)
{
    CTgxBmp strip;
    MakeStrip(strip, 4, 1);
    const TgxBitmapFont font = MakeFont(&strip);

    EXPECT_EQ(TgxBitmapFont::TextWidth(&font, "AiB"), 4 + 2 + 3);
    EXPECT_EQ(TgxBitmapFont::TextWidth(&font, ""), 0);
    EXPECT_EQ(TgxBitmapFont::TextWidth(&font, "A\xC8i"), 6) << "characters above 127 count nothing";
    EXPECT_EQ(TgxBitmapFont::TextWidth(nullptr, "AiB"), 0);

    struct Case
    {
        int maxWidth;
        std::vector<int> glyphs;
    } cases[] = {
        {100, {'A', 'A', 'A', -1, 'i', -1, 'B', 'B', -1, -1}},
        {4, {'A', 'A', 'A', -1, -1, -1, -1, -1, -1, -1}},   // exactly the first advance: only that glyph
        {2, {'A', 'A', -1, -1, -1, -1, -1, -1, -1, -1}},    // the first glyph cut to maxWidth
        {5, {'A', 'A', 'A', -1, 'i', -1, -1, -1, -1, -1}},
        {0, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        CTgxOffscreenContext ctx(10, 1);
        ctx.DrawBitmapFontText(0, 0, "A\xC8iB", c.maxWidth, &font, 0xFFFFFFFF);
        // The tint of 0xFF per byte maps glyph code c to c - 1 and alpha to 254,
        // drawn over transparent black.
        std::vector<int> shown;
        for (int g : Glyphs(ctx))
            shown.push_back(g < 0 ? g : g + 1);
        EXPECT_EQ(shown, c.glyphs) << c.maxWidth;
    }

    // The colour tints the glyph.
    CTgxBmp white;
    SetPixels(white, 1, 128, std::vector<uint32_t>(128, 0xFFFFFFFF));
    TgxBitmapFont whiteFont = MakeFont(&white);
    whiteFont.width['x'] = 1;
    CTgxOffscreenContext tinted(1, 1);
    tinted.DrawBitmapFontText(0, 0, "x", 10, &whiteFont, 0xFFFF0000);
    const uint32_t p = PixelAt(*tinted.GetBitmap(), 0, 0);
    EXPECT_EQ(p & 0xFFFF, 0u);
    EXPECT_GE((p >> 16) & 255, 250u);
}

}  // namespace

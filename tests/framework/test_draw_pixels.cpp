// The exact pixel operations of the drawing contexts: blend, opacity, lighten,
// clear, scroll and the clipping of copies.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "framework/TgxDraw.h"
#include "framework/TgxUtil.h"
#include "platform/gfx/window_surface.h"
#include "tests/framework/bitmap_util.h"
#include "tests/framework/memory_surface.h"
#include "tests/framework/scripted_message_box.h"

namespace {

using namespace brevilon::test;

// Static layout of the records the framework shares.
static_assert(sizeof(TgxRect) == 16 && offsetof(TgxRect, right) == 8);
static_assert(sizeof(TgxPoint) == 8);
// The font record is 8 bytes, then 128 four-byte widths from 8 to 520, 128 advances from 520 to
// 1032, and the two heights at 1032 and 1036.
static_assert(sizeof(TgxBitmapFont) == 1040);
static_assert(offsetof(TgxBitmapFont, width) == 8 && offsetof(TgxBitmapFont, advance) == 520 &&
              offsetof(TgxBitmapFont, glyphHeight) == 1032 && offsetof(TgxBitmapFont, textHeight) == 1036);
static_assert(sizeof(TgxBitmapData) == 32);

// One source pixel drawn over one destination pixel of an offscreen context,
// with DrawBitmapAlpha when an opacity is given.
uint32_t DrawOver(uint32_t src, uint32_t dst, std::optional<float> opacity = std::nullopt)
{
    CTgxBmp source;
    SetPixels(source, 1, 1, {src});
    CTgxOffscreenContext ctx(1, 1);
    FillPixels(*ctx.GetBitmap(), dst);
    // Without an opacity the plain blend is used; with one, the opacity path is used even at 1.0.
    if (!opacity)
        ctx.DrawBitmap(0, 0, 1, 1, &source, 0, 0);
    else
        ctx.DrawBitmapAlpha(0, 0, 1, 1, &source, *opacity, 0, 0);
    return PixelAt(*ctx.GetBitmap(), 0, 0);
}

TEST(TgxOffscreenContext, BlendTable)
{
    struct Case
    {
        uint32_t src, dst, expected;
    } cases[] = {
        {0x00000000, 0x00C8C8C8, 0x01C8C8C8},  // transparent over transparent: alpha creeps to 1
        {0xFFC8C8C8, 0x80102030, 0xFFC8C8C8},  // opaque source wins whatever is below
        {0xFFC8C8C8, 0x00000000, 0xFFC8C8C8},
        {0x80FF0000, 0xFF0000FF, 0xFF81007F},  // half red over blue
        {0x40FF8000, 0x400080FF, 0x814180BF},  // alpha is the sum plus one
        {0x01FFFFFF, 0x00000000, 0x02020202},
        {0xFE000000, 0xFFFFFFFF, 0xFF010101},
    };
    // The alpha rule saturates at 0xFF: 0xFE over 0xFF and 0x80 over 0xFF both give 0xFF.
    for (const Case& c : cases)
        EXPECT_EQ(DrawOver(c.src, c.dst), c.expected) << std::hex << c.src << " over " << c.dst;
}

TEST(TgxOffscreenContext, OpacityTable)
{
    struct Case
    {
        uint32_t src, dst;
        float opacity;
        uint32_t expected;
    } cases[] = {
        {0xFFC8C8C8, 0x00000000, 0.5f, 0x80646464},   // alpha 255 x 0.5 truncates to 127
        {0xFF204060, 0xFFFFFFFF, 0.25f, 0xFFC8D0D8},
        {0x80FF0000, 0xFF0000FF, 0.5f, 0xFF4100BF},
        {0xFFC8C8C8, 0x10203040, 0.0f, 0x11213141},   // weight 255/65535 even at opacity 0
        {0x80FF0000, 0xFF0000FF, 1.0f, 0xFF81007F},   // the plain blend
        {0x80FF0000, 0xFF0000FF, 2.0f, 0xFF81007F},   // opacity is kept within 0..1
        {0xFFC8C8C8, 0x10203040, -1.0e-3f, 0x11213141},
        {0xFFC8C8C8, 0x10203040, std::nanf(""), 0x11213141},
    };
    // At 0.5 the colour bytes halve, 0xC8 to 0x64, and the alpha 127 plus the destination's 0 plus
    // one gives 0x80; opacity 0, a negative value and NaN all give the same result, each byte of
    // the destination plus one.
    for (const Case& c : cases)
        EXPECT_EQ(DrawOver(c.src, c.dst, c.opacity), c.expected) << std::hex << c.src << " at " << c.opacity;
}

TEST(TgxOffscreenContext, LightenTakesTheLargerByteWhereTheSourceShows)
{
    CTgxBmp src;
    SetPixels(src, 3, 1, {0x10FF0080, 0x00FFFFFF, 0xFF000000});
    CTgxOffscreenContext ctx(3, 1);
    SetPixels(*ctx.GetBitmap(), 3, 1, {0x80100090, 0x11223344, 0x01020304});
    // A transparent source pixel leaves its destination alone; elsewhere each byte, alpha
    // included, takes the larger of the two: 0x80 over 0x10, 0xFF over 0x10, 0x00 and 0x90 over
    // 0x80.
    ctx.Lighten(0, 0, 3, 1, &src, 0, 0);
    EXPECT_EQ(Pixels(*ctx.GetBitmap()), (std::vector<uint32_t>{0x80FF0090, 0x11223344, 0xFF020304}));
}

TEST(TgxOffscreenContext, ClearSetsTransparentBlackInsideTheImageOnly)
{
    // The int form takes a width and height, so (1, 1, 2, 5) clips to columns 1..2 of rows 1..2,
    // indices 5, 6, 9 and 10; the TgxRect form takes right and bottom edges, so {-1, -1, 1, 1}
    // clears only pixel 0; the float form truncates to the same 0..1; and huge bounds are held to
    // the image.
    struct Case
    {
        const char* what;
        void (*clear)(CTgxOffscreenContext&);
        std::vector<int> cleared;  // pixel indices of a 4 x 3 image
    } cases[] = {
        {"int", [](CTgxOffscreenContext& c) { c.ClearRect(1, 1, 2, 5); }, {5, 6, 9, 10}},
        {"rect", [](CTgxOffscreenContext& c) { c.ClearRect(TgxRect{-1, -1, 1, 1}); }, {0}},
        {"float truncated", [](CTgxOffscreenContext& c) { c.ClearRect(0.9f, 0.9f, 1.9f, 1.9f); }, {0}},
        {"outside", [](CTgxOffscreenContext& c) { c.ClearRect(4, 0, 3, 3); }, {}},
        {"empty", [](CTgxOffscreenContext& c) { c.ClearRect(1, 1, 0, 2); }, {}},
        {"huge", [](CTgxOffscreenContext& c) { c.ClearRect(-1e30f, -1e30f, 3e30f, 3e30f); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases)
    {
        CTgxOffscreenContext ctx(4, 3);
        FillPixels(*ctx.GetBitmap(), 0xFFFFFFFF);
        c.clear(ctx);
        std::vector<uint32_t> expected(12, 0xFFFFFFFF);
        for (int i : c.cleared)
            expected[size_t(i)] = 0;
        EXPECT_EQ(Pixels(*ctx.GetBitmap()), expected) << c.what;
    }
}

// A 4 x 4 image whose pixel i holds i + 1 (alpha 0: only positions matter).
std::vector<uint32_t> Numbered(int n)
{
    std::vector<uint32_t> v;
    // Values start at 1, so no pixel is 0 and every moved pixel can be told apart.
    for (int i = 0; i < n; ++i)
        v.push_back(uint32_t(i + 1));
    return v;
}

// In the clipped cases the area is first cut to the image, {-2, 2, 9, 9} to columns 0..3 of rows
// 2..3, and the moved pixels may land outside the area: moving {1, 1, 3, 3} right by 2 writes
// column 3.
TEST(TgxOffscreenContext, ScrollMovesPixelsAndKeepsTheUncoveredStrip)
{
    struct Case
    {
        const char* what;
        TgxRect area;
        int dx, dy;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"whole image up one row", {0, 0, 4, 4}, 0, -1,
         {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 13, 14, 15, 16}},
        {"whole image down one row", {0, 0, 4, 4}, 0, 1,
         {1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"right by two", {0, 0, 4, 4}, 2, 0,
         {1, 2, 1, 2, 5, 6, 5, 6, 9, 10, 9, 10, 13, 14, 13, 14}},
        {"left by one", {0, 0, 4, 4}, -1, 0,
         {2, 3, 4, 4, 6, 7, 8, 8, 10, 11, 12, 12, 14, 15, 16, 16}},
        {"inner area up-left, overlapping", {1, 1, 3, 3}, -1, -1,
         {6, 7, 3, 4, 10, 11, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"area beyond the image, moved out past it", {-2, 2, 9, 9}, 1, 1,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 9, 10, 11}},
        {"destination clipped to the image, not the area", {1, 1, 3, 3}, 2, 0,
         {1, 2, 3, 4, 5, 6, 7, 6, 9, 10, 11, 10, 13, 14, 15, 16}},
        {"nothing left inside", {0, 0, 4, 4}, 0, 9, Numbered(16)},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh numbered image.
        CTgxOffscreenContext ctx(4, 4);
        SetPixels(*ctx.GetBitmap(), 4, 4, Numbered(16));
        // Scrolled pixels land only inside the image, and the strip the move uncovers keeps its
        // old pixels: after scrolling up one row the last row still reads 13..16.
        ctx.ScrollRect(c.area, c.dx, c.dy);
        EXPECT_EQ(Pixels(*ctx.GetBitmap()), c.expected) << c.what;
    }
}

// Copies an opaque numbered source onto a transparent destination and lists,
// per destination pixel, the source pixel it got (-1: untouched).
std::vector<int> CopyMap(int dstW, int dstH, int srcW, int srcH, int x, int y, int w, int h, int sx, int sy,
                         int mode)
{
    CTgxBmp src;
    std::vector<uint32_t> pixels;
    for (int i = 0; i < srcW * srcH; ++i)
        pixels.push_back(0xFF000000u | uint32_t(i));
    SetPixels(src, srcW, srcH, pixels);
    CTgxOffscreenContext ctx(dstW, dstH);
    if (mode == 0)
        ctx.DrawBitmap(x, y, w, h, &src, sx, sy);
    else if (mode == 1)
        ctx.DrawBitmapAlpha(x, y, w, h, &src, 1.0f, sx, sy);
    else
        ctx.Lighten(x, y, w, h, &src, sx, sy);
    std::vector<int> out;
    for (uint32_t p : Pixels(*ctx.GetBitmap()))
        out.push_back(p == 0 ? -1 : int(p & 0xFFFFFF));
    return out;
}

// A negative start on either side moves both starts by the larger overshoot and shortens the copy
// by it: x -10 and sx -3 move both by 10, giving source 7 at 0 for 12 - 10 = 2 pixels; x -3 and sx
// -10 leave 10 - 10 = 0; and the copy also stops at whichever image ends first.
TEST(TgxOffscreenContext, CopiesClipAgainstBothImages)
{
    // Per row of 20 pixels: which source pixel each destination pixel shows.
    auto row = [](int first, int dstStart, int len) {
        std::vector<int> v(20, -1);
        for (int i = 0; i < len; ++i)
            v[size_t(dstStart + i)] = first + i;
        return v;
    };
    struct Case
    {
        const char* what;
        int x, w, sx;
        std::vector<int> expected;
    } cases[] = {
        {"destination -5: starts at 0 and source 5, 5 shorter", -5, 10, 0, row(5, 0, 5)},
        {"source -3: starts at 13 and source 0, 3 shorter", 10, 8, -3, row(0, 13, 5)},
        {"both negative", -3, 10, -10, row(0, 7, 0)},
        {"both negative, destination further", -10, 12, -3, row(7, 0, 2)},
        {"cut at the destination's end", 15, 10, 0, row(0, 15, 5)},
        {"cut at the source's end", 0, 10, 16, row(16, 0, 4)},
        {"negative width", 2, -4, 0, row(0, 0, 0)},
        {"entirely outside", 25, 5, 0, row(0, 0, 0)},
    };
    // All three copy kinds, plain, opacity at 1.0 and lighten, clip the same way.
    for (int mode = 0; mode < 3; ++mode)
        for (const Case& c : cases)
            EXPECT_EQ(CopyMap(20, 1, 20, 1, c.x, 0, c.w, 1, c.sx, 0, mode), c.expected)
                << c.what << ", mode " << mode;

    // The same rule on the vertical axis: 1 x 4 images.
    EXPECT_EQ(CopyMap(1, 4, 1, 4, 0, -1, 1, 4, 0, 0, 0), (std::vector<int>{1, 2, 3, -1}));
    // Source row -2 moves both starts down by 2: destination row 3 gets source row 0, and the rest
    // falls past the end of the 4-row destination.
    EXPECT_EQ(CopyMap(1, 4, 1, 4, 0, 1, 1, 4, 0, -2, 0), (std::vector<int>{-1, -1, -1, 0}));
}

TEST(TgxOffscreenContext, OwnedAndLentImages)
{
    CTgxOffscreenContext a(2, 2);
    SetPixels(*a.GetBitmap(), 2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    CTgxBmp lent;
    {
        lent.Create(3, 3);
        CTgxOffscreenContext b(&lent);
        a.DrawAllTo(&b);
        // The whole 2 x 2 image lands at the top-left of the 3 x 3 image, and a's pixel at (1, 1)
        // is also copied to (2, 2).
        a.DrawTo(&b, 2, 2, 1, 1, 1, 1);
    }
    // The lent image outlives its context.
    EXPECT_EQ(Pixels(lent), (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0, 0xFF000003, 0xFF000004, 0, 0, 0,
                                                   0xFF000004}));

    // Resizing gives a new image cleared to transparent black.
    EXPECT_TRUE(a.Resize(5, 1));
    EXPECT_EQ(a.GetWidth(), 5);
    EXPECT_EQ(Pixels(*a.GetBitmap()), std::vector<uint32_t>(5, 0));
    // A negative size fails and leaves an empty image, width 0.
    EXPECT_FALSE(a.Resize(-1, 1));
    EXPECT_EQ(a.GetWidth(), 0);
    a.FillRect(0, 0, 1, 1);  // nothing to draw into: nothing happens
    a.ClearRect(0, 0, 1, 1);
}

TEST(TgxOffscreenContext, FailedImageIsReportedAndDrawsNothing)
{
    // The box records each message shown while the contexts below are made and used.
    ScriptedMessageBox box;
    {
        CTgxOffscreenContext bad(20000, 1);
        CTgxOffscreenContext none(nullptr);
        CTgxOffscreenContext empty(0, 0);  // an empty image is no failure
        CTgxBmp src;
        SetPixels(src, 1, 1, {0xFFFFFFFF});
        for (CTgxOffscreenContext* c : {&bad, &none, &empty})
        {
            c->FillRect(0, 0, 1, 1);
            c->DrawBitmap(0, 0, 1, 1, &src, 0, 0);
            c->ScrollRect(TgxRect{0, 0, 1, 1}, 1, 0);
            c->DrawTextAt(0, 0, "x", "Arial", 9, 0xFF000000);
            c->FillPie(0, 0, 1, 0, 1);
        }
        EXPECT_EQ(bad.GetWidth(), 0);
    }
    // Two messages: one for the image that could not be made and one for the context without an
    // image; the empty 0 x 0 image shows none.
    ASSERT_EQ(box.Shown().size(), 2u);
    EXPECT_EQ(box.Shown()[0].text, "Failed to create offscreen bitmap.");
    EXPECT_EQ(box.Shown()[0].caption, "TGX Error");
    EXPECT_EQ(box.Shown()[0].kind, kTgxMbOk);
    EXPECT_EQ(box.Shown()[1].text, "Failed to create a Graphics object.");
}

// ---------------------------------------------------------------- window context

TEST(TgxDrawContext, WindowClearsWhiteAndCopiesPixelsAsTheyAre)
{
    MemorySurface surface(4, 2);
    CTgxDrawContext ctx(&surface);
    // The height 5 is cut to the surface's 2 rows; the cleared pixels are opaque white, and each
    // drawing call ends with the box it touched.
    ctx.ClearRect(1, 0, 2, 5);
    ASSERT_EQ(surface.ended.size(), 1u);
    EXPECT_TRUE(SameBox(surface.ended[0], 1, 0, 2, 2));
    EXPECT_EQ(surface.pixels, (std::vector<uint32_t>{0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080,  //
                                                     0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080}));

    CTgxBmp src;
    SetPixels(src, 2, 1, {0x00112233, 0x80445566});
    // Starting at x -1 skips one source pixel, so only the second, 0x80445566, lands at column 0
    // of row 1, copied unblended.
    ctx.DrawBitmap(-1, 1, 3, 1, &src, 0, 0);  // clipped like the offscreen copy
    ctx.DrawBitmapAlpha(2, 0, 2, 1, &src, 0.1f, 0, 0);  // opacity is ignored
    ctx.Lighten(0, 0, 2, 1, &src, 0, 0);  // nothing in a window
    EXPECT_EQ(surface.pixels, (std::vector<uint32_t>{0xFF808080, 0xFFFFFFFF, 0x00112233, 0x80445566,  //
                                                     0x80445566, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080}));
    // The lighten call ended no box: three boxes, one for each clear or copy that drew.
    ASSERT_EQ(surface.ended.size(), 3u);
    EXPECT_TRUE(SameBox(surface.ended[1], 0, 1, 1, 1));
    EXPECT_TRUE(SameBox(surface.ended[2], 2, 0, 2, 1));

    // A window without pixels, or no window at all: nothing is drawn.
    surface.available = false;
    ctx.ClearRect(0, 0, 4, 2);
    ctx.FillRect(0, 0, 4, 2);
    // Neither call drew, as no box was ended and the first pixel keeps its grey.
    EXPECT_EQ(surface.ended.size(), 3u);
    EXPECT_EQ(surface.pixels[0], 0xFF808080u);
    // A context with no surface takes every call without drawing.
    CTgxDrawContext nowhere(nullptr);
    nowhere.ClearRect(0, 0, 4, 2);
    nowhere.DrawBitmap(0, 0, 1, 1, &src, 0, 0);
    nowhere.DrawTextAligned(0, 0, 10, 10, "x", "Arial", 9, 0xFF000000, 0);
}

TEST(TgxDrawContext, WindowShapesReplacePixelsWithoutSmoothing)
{
    MemorySurface surface(12, 12);
    CTgxDrawContext ctx(&surface);
    ctx.SetFillColour(0xFF102030);
    // Without smoothing every pixel is either the grey background or the exact fill colour.
    ctx.FillRoundRect(1.3f, 1.3f, 8.4f, 8.4f, 3.0f);
    ASSERT_EQ(surface.ended.size(), 1u);
    int covered = 0;
    for (uint32_t p : surface.pixels)
    {
        EXPECT_TRUE(p == 0xFF808080 || p == 0xFF102030) << std::hex << p;
        covered += p == 0xFF102030;
    }
    // More than 30 of the 81 pixels in the 9 x 9 square around the shape are filled, but not all
    // of them, as the corners are rounded.
    EXPECT_GT(covered, 30);
    EXPECT_LT(covered, 81);

    // Smoothing comes on with the first ClearPie and stays on.
    ctx.ClearPie(6, 6, 2, 0, 6.2831855f);
    ctx.FillRoundRect(1.3f, 1.3f, 8.4f, 8.4f, 3.0f);
    // Pixels cleared to 0 by the pie are left out, so only blended edge pixels make the shape
    // soft.
    bool soft = false;
    for (uint32_t p : surface.pixels)
        soft |= p != 0xFF808080 && p != 0xFF102030 && p != 0;
    EXPECT_TRUE(soft);
}

}  // namespace

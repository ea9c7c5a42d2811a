// The product's art as embedded: every picture of the skin set, the browser
// set and the effect images decodes at the size and frame layout of the art
// list; knob pointers follow the framework knob's arc; lit frames are
// brighter than unlit ones; the about picture leaves the version line clear;
// the three sets load whole. Review pictures go to build/screenshots/.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "editor/skin_bitmap_set.h"
#include "effects_editor/fx_shared_images.h"
#include "platform/sys/resources.h"
#include "resources/art/art_manifest.h"
#include "tests/art/art_review.h"

namespace {

using brevilon::art::ArtImage;
using brevilon::art::ArtLayout;
using brevilon::art::ArtSet;

// Gathers every row of the three lists in skin, browser, effect order. Duplicate names are kept,
// so each list entry is checked on its own.
std::vector<const ArtImage*> AllRows()
{
    std::vector<const ArtImage*> rows;
    for (const ArtImage& i : brevilon::art::kSkinImages)
        rows.push_back(&i);
    for (const ArtImage& i : brevilon::art::kBrowserImages)
        rows.push_back(&i);
    for (const ArtImage& i : brevilon::art::kEffectImages)
        rows.push_back(&i);
    return rows;
}

// Looks only for the resource named with kDoubleResolutionSuffix appended. Returns null when that
// resource is missing or will not decode.
std::unique_ptr<CTgxBmp> Decode(const char* name)
{
    auto bmp = std::make_unique<CTgxBmp>();
    if (!bmp->LoadPngResource((std::string(name) + brevilon::art::kDoubleResolutionSuffix).c_str()))
        return nullptr;
    return bmp;
}

// Colour channels range over 0..255 and alpha over 0..1.
struct Rgba
{
    double r, g, b, a;
    // A weighted channel sum times alpha, scaled to 0..1. Opaque white gives 1.0, opaque pure red
    // gives 0.3, and any fully transparent pixel counts as black.
    double Luma() const { return (0.3 * r + 0.59 * g + 0.11 * b) * a / 255.0; }
};

// Locks the bitmap for every single read. The caller keeps x and y inside the bitmap.
Rgba At(CTgxBmp& bmp, int x, int y)
{
    const uint32_t* rows = static_cast<const uint32_t*>(bmp.Lock());
    const uint32_t p = rows[y * (bmp.GetStride() / 4) + x];
    bmp.Unlock();
    return {double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF), double(p >> 24) / 255.0};
}

// Mean brightness of one frame of a strip.
double FrameLuma(CTgxBmp& bmp, const ArtImage& row, int frame)
{
    double sum = 0;
    // The frame origin moves along x for horizontal strips and along y for vertical ones. A single
    // picture stays at (0, 0).
    const int x0 = row.layout == ArtLayout::Horizontal ? frame * row.frameWidth : 0;
    const int y0 = row.layout == ArtLayout::Vertical ? frame * row.frameHeight : 0;
    for (int y = 0; y < row.frameHeight; ++y)
        for (int x = 0; x < row.frameWidth; ++x)
            sum += At(bmp, x0 + x, y0 + y).Luma();
    return sum / (row.frameWidth * row.frameHeight);
}

// Checks that each row has positive sizes, that it has one frame exactly when its layout is
// Single, and that its strip fits within kTgxBmpMaxSide. Looking up a row's name must also give
// the same geometry, so a name shared between lists cannot disagree.
TEST(SkinArtList, NamesAreUniqueAndSharedNamesAgree)
{
    std::set<std::string> seen;
    for (const ArtImage* row : AllRows())
    {
        EXPECT_GT(row->frameWidth, 0) << row->name;
        EXPECT_GT(row->frameHeight, 0) << row->name;
        EXPECT_GT(row->frames, 0) << row->name;
        EXPECT_EQ(row->frames == 1, row->layout == ArtLayout::Single) << row->name;
        EXPECT_LE(row->StripWidth(), kTgxBmpMaxSide) << row->name;
        EXPECT_LE(row->StripHeight(), kTgxBmpMaxSide) << row->name;
        const ArtImage* first = brevilon::art::FindArtImage(row->name);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->frameWidth, row->frameWidth) << row->name;
        EXPECT_EQ(first->frameHeight, row->frameHeight) << row->name;
        EXPECT_EQ(first->frames, row->frames) << row->name;
        seen.insert(row->name);
    }
    // 55 + 11 + the effect pictures, three names shared by the skin and browser sets.
    EXPECT_EQ(seen.size(), brevilon::art::kSkinImageCount + brevilon::art::kBrowserImageCount +
                               brevilon::art::kEffectImageCount - 3);
}

TEST(SkinArt, EveryPictureIsEmbeddedAtItsListedSize)
{
    for (const ArtImage* row : AllRows())
    {
        SCOPED_TRACE(row->name);
        // Only the double resolution is embedded.
        EXPECT_FALSE(brevilon::sys::FindResource(brevilon::sys::ModuleResources(), "PNG", row->name));
        auto bmp = Decode(row->name);
        ASSERT_NE(bmp, nullptr);
        EXPECT_EQ(bmp->GetWidth(), row->StripWidth());
        EXPECT_EQ(bmp->GetHeight(), row->StripHeight());
    }
}

TEST(SkinArt, EveryFrameShowsSomething)
{
    for (const ArtImage* row : AllRows())
    {
        // rfind(prefix, 0) == 0 tests whether the name starts with the prefix.
        if (std::string(row->name).rfind("Font", 0) == 0 || std::string(row->name).rfind("CmnLcdChar", 0) == 0)
            continue;  // font cells of control characters and the space are empty by design
        SCOPED_TRACE(row->name);
        auto bmp = Decode(row->name);
        ASSERT_NE(bmp, nullptr);
        for (int f = 0; f < row->frames; ++f)
        {
            const int x0 = row->layout == ArtLayout::Horizontal ? f * row->frameWidth : 0;
            const int y0 = row->layout == ArtLayout::Vertical ? f * row->frameHeight : 0;
            int visible = 0;
            for (int y = 0; y < row->frameHeight; y += 1)
                for (int x = 0; x < row->frameWidth; x += 1)
                    visible += At(*bmp, x0 + x, y0 + y).a > 0.5;
            EXPECT_GT(visible, 0) << "frame " << f;
        }
    }
}

TEST(SkinArt, FontSheetsCarryPrintableCharactersOnly)
{
    for (const char* name : {"FontW5H7Black", "FontW5H7White", "FontW5H7Blue", "FontW5H7LightBlue", "FontGeneva9",
                             "FontHelvB11", "CmnLcdCharGray", "CmnLcdCharBlack"})
    {
        SCOPED_TRACE(name);
        const ArtImage* row = brevilon::art::FindArtImage(name);
        auto bmp = Decode(name);
        ASSERT_NE(bmp, nullptr);
        // Counts the pixels of character c's cell with alpha above 0.3. The cell is frame c of a
        // vertical sheet.
        auto ink = [&](int c) {
            int n = 0;
            for (int y = 0; y < row->frameHeight; ++y)
                for (int x = 0; x < row->frameWidth; ++x)
                    n += At(*bmp, x, c * row->frameHeight + y).a > 0.3;
            return n;
        };
        EXPECT_EQ(ink(' '), 0);
        EXPECT_EQ(ink(10), 0);
        for (char c : std::string("AZaz09+-./:"))
            EXPECT_GT(ink(c), 0) << c;
        // Different ink counts for 'O' and 'I' show that the cells hold different glyphs.
        EXPECT_NE(ink('O'), ink('I'));
    }
}

// The pointer of a knob frame lies where the framework knob puts the value:
// the darkest (light caps) or lightest (the black effect cap) direction of
// the cap's face is the arc angle of the frame.
TEST(SkinArt, KnobPointersFollowTheKnobArc)
{
    for (const char* name : {"VQ6_Large_White_Knob", "VQ6_Large_Beige_Knob", "VQ6_Small_Beige_Knob", "VQ6_Effect_Knob"})
    {
        SCOPED_TRACE(name);
        const ArtImage* row = brevilon::art::FindArtImage(name);
        auto bmp = Decode(name);
        ASSERT_NE(bmp, nullptr);
        const bool darkPointer = std::string(name) != "VQ6_Effect_Knob";
        // The circle is sampled around the frame's centre at a radius of 17% of the frame width,
        // every 2 degrees.
        const double c = row->frameWidth / 2.0;
        const double r = row->frameWidth * 0.17;  // on the cap, between its centre and its edge
        for (int f : {0, 10, 49, 77, 98})
        {
            // Frames 0..98 span the arc, so frame 49 sits halfway along the sweep.
            const double expected = brevilon::art::kKnobArcStartDeg + brevilon::art::kKnobArcSweepDeg * f / 98.0;
            double best = darkPointer ? 1e9 : -1e9, bestDeg = 0;
            for (int d = 0; d < 360; d += 2)
            {
                const double a = d * M_PI / 180;
                const int x = int(std::lround(c + r * std::cos(a)));
                // Angles run counter-clockwise from +x. The sine term is subtracted because image
                // rows grow downward.
                const int y = int(std::lround(c - r * std::sin(a))) + f * row->frameHeight;
                const double l = At(*bmp, x, y).Luma();
                if (darkPointer ? l < best : l > best)
                {
                    best = l;
                    bestDeg = d;
                }
            }
            // Angular distance wrapped to 0..180. For example, a best angle of 358 against an
            // expected -2 gives 360, then 0. The 8-degree tolerance is four sampling steps.
            double diff = std::fmod(std::fabs(bestDeg - expected) + 720.0, 360.0);
            diff = std::min(diff, 360.0 - diff);
            EXPECT_LE(diff, 8.0) << "frame " << f << ": pointer at " << bestDeg << ", arc at " << expected;
        }
    }
}

TEST(SkinArt, LitFramesAreClearlyBrighter)
{
    struct Pair
    {
        const char* name;
        int off, on;
    };
    // Each entry gives the unlit and the lit frame index. Frames are read as stacked vertically.
    const Pair pairs[] = {
        {"LedRedBlue2", 0, 1},        {"LedRedBlue2", 2, 3},     {"LedRedBlue8", 0, 7},
        {"LedRedBlue8", 8, 15},       {"SwitchYellow", 0, 2},    {"SwitchBeige", 0, 2},
        {"SwitchLightGray", 0, 2},    {"ButtonBlackLed", 0, 2},  {"ButtonWhiteLed", 0, 2},
        {"ButtonBrowser", 0, 2},      {"ButtonRed", 0, 2},       {"Vornex_LedRed", 0, 1},
        {"Vornex_LedRedInvert", 1, 0}, {"CmnLedBlue", 0, 1},     {"CmnVuMeterOff", 0, 0},
    };
    for (const Pair& p : pairs)
    {
        // CmnVuMeterOff is a separate picture. Frame 0 of the lit meter must be over twice as
        // bright, and both are measured with CmnVuMeter's geometry.
        if (std::string(p.name) == "CmnVuMeterOff")
        {
            auto lit = Decode("CmnVuMeter");
            auto off = Decode("CmnVuMeterOff");
            const ArtImage* row = brevilon::art::FindArtImage("CmnVuMeter");
            EXPECT_GT(FrameLuma(*lit, *row, 0), FrameLuma(*off, *row, 0) * 2.0);
            continue;
        }
        SCOPED_TRACE(std::string(p.name) + " " + std::to_string(p.off) + "/" + std::to_string(p.on));
        const ArtImage* row = brevilon::art::FindArtImage(p.name);
        auto bmp = Decode(p.name);
        ASSERT_NE(bmp, nullptr);
        // Where the two frames differ, the lit one is brighter, and its lamp
        // is clearly the brightest thing there.
        double off = 0, on = 0, offPeak = 0, onPeak = 0;
        int changed = 0;
        for (int y = 0; y < row->frameHeight; ++y)
            for (int x = 0; x < row->frameWidth; ++x)
            {
                const double a = At(*bmp, x, p.off * row->frameHeight + y).Luma();
                const double b = At(*bmp, x, p.on * row->frameHeight + y).Luma();
                // Pixels whose brightness differs by less than 0.02 are ignored, so only what
                // changes between the two frames counts.
                if (std::fabs(a - b) < 0.02)
                    continue;
                off += a;
                on += b;
                if (a < 0.6)  // the lamp, not a light cap around it
                {
                    offPeak = std::max(offPeak, a);
                    onPeak = std::max(onPeak, b);
                }
                ++changed;
            }
        // At least 21 changed pixels are needed before brightness is compared.
        ASSERT_GT(changed, 20);
        EXPECT_GT(on, off);
        // For example, an unlit peak of 0.2 needs a lit peak above 0.45.
        EXPECT_GT(onPeak, offPeak + 0.25);
    }
}

TEST(SkinArt, AboutPictureLeavesTheVersionLineClear)
{
    // The page draws "Brevilon Ver. 2.3.0" (Arial 24) at (1006, 845) of the
    // editor, over the about picture centred in it: (579, 612) on the picture.
    auto bmp = Decode("BackLayerAbout");
    ASSERT_NE(bmp, nullptr);
    // The picture is centred in the 1854 by 1216 editor at (427, 233). The version line's origin
    // (1006, 845) therefore lands at (579, 612) on the picture.
    const int x0 = (1854 - bmp->GetWidth()) / 2, y0 = (1216 - bmp->GetHeight()) / 2;
    EXPECT_EQ(x0, 427);
    EXPECT_EQ(y0, 233);
    double lo = 1e9, hi = -1e9;
    // The box runs from 4 pixels left of and above the origin to 300 pixels right and 40 pixels
    // down.
    for (int y = 612 - 4; y < 612 + 40; ++y)
        for (int x = 579 - 4; x < 579 + 300; ++x)
        {
            const double l = At(*bmp, x, y).Luma();
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    EXPECT_LT(hi - lo, 12.0) << "something is drawn where the version line goes";
}

TEST(SkinArt, TheThreeSetsLoadWhole)
{
    // Acquire and Release must pair. Every bitmap must match its row's strip size, and a lock
    // count above zero shows that it stays locked while the set is held.
    VQ6SkinBitmapSet* set = VQ6::AcquireSkinBitmaps();
    ASSERT_NE(set, nullptr);
    for (int id = 0; id < VQ6::kSkinTableSize; ++id)
    {
        const ArtImage& row = brevilon::art::kSkinImages[id];
        EXPECT_EQ(set->bitmaps[id].GetWidth(), row.StripWidth()) << row.name;
        EXPECT_EQ(set->bitmaps[id].GetHeight(), row.StripHeight()) << row.name;
        EXPECT_GT(set->bitmaps[id].GetLockCount(), 0) << row.name;
    }
    EXPECT_EQ(set->bitmaps[VQ6::kSkinMainBackground].GetWidth(), 1854);
    EXPECT_EQ(set->bitmaps[VQ6::kSkinMainBackground].GetHeight(), 1216);
    VQ6::ReleaseSkinBitmaps();

    CZ7163BrowserResource browser;
    ASSERT_TRUE(browser.Load());
    // Every picture of the browser set must have pixels.
    for (int i = 0; i < CZ7163BrowserResource::kCount; ++i)
        EXPECT_TRUE(browser.GetBitmap(i)->HasPixels()) << browser.GetName(i);

    CZ7163FxSharedImages fx;
    ASSERT_TRUE(fx.Load());
    for (int i = 0; i < kFxSharedImageCount; ++i)
        EXPECT_EQ(fx.GetSlotBitmap(i)->HasPixels(), FxSharedImageName(i)[0] != 0) << i;
    EXPECT_EQ(fx.GetBitmap(2)->GetWidth(), brevilon::art::kFxPanelWidth);
}

TEST(SkinArtReview, WritesTheContactSheetAndPageComposites)
{
    // The directory comes from a compile-time macro. It is created first so that the writers can
    // open their files there.
    const std::string dir = BREVILON_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(brevilon::test::WriteContactSheet(dir + "/skin_contact_sheet.png"));
    EXPECT_TRUE(brevilon::test::WriteEditPageComposite(dir + "/skin_edit_page.png", 0));
    EXPECT_TRUE(brevilon::test::WriteGlobalPageComposite(dir + "/skin_global_page.png"));
    EXPECT_TRUE(brevilon::test::WriteEffectPanelsComposite(dir + "/skin_effect_panels.png"));
}

}  // namespace

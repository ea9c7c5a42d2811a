// The loading rule of the picture sets over a small fixture table: the
// double-resolution resource is preferred, a plain-only one is doubled, a
// missing picture stays empty without failing the set, and the skin set is
// shared and reference-counted across plugin instances.

#include <gtest/gtest.h>

#include <cstring>

#include "editor/skin_bitmap_set.h"
#include "editor/skin_parts.h"
#include "effects_editor/fx_shared_images.h"
#include "framework/TgxDraw.h"

namespace {

uint32_t Pixel(CTgxBmp& bmp, int x, int y)
{
    const uint32_t* rows = static_cast<const uint32_t*>(bmp.GetBitmapData().scan0);
    return rows[y * bmp.GetBitmapData().stride / 4 + x];
}

// One plugin instance's hold on the skin set.
struct Instance
{
    VQ6SkinBitmapSet* set = VQ6::AcquireSkinBitmaps();
    ~Instance()
    {
        if (set)
            VQ6::ReleaseSkinBitmaps();
    }
};

TEST(SkinSet, PrefersTheDoubleResolutionAndDoublesAPlainOnlyPicture)
{
    Instance a;
    ASSERT_NE(a.set, nullptr);
    EXPECT_EQ(a.set->count, VQ6::kSkinTableSize);

    // Plain only, 2 x 2: every pixel became a 2 x 2 block.
    CTgxBmp& main = a.set->bitmaps[VQ6::kSkinMainBackground];
    ASSERT_EQ(main.GetWidth(), 4);
    ASSERT_EQ(main.GetHeight(), 4);
    const uint32_t corners[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFFFFu}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(main, x, y), corners[y / 2][x / 2]) << x << "," << y;

    // Both resolutions (the double one named in capitals): the double one wins, unscaled.
    CTgxBmp& about = a.set->bitmaps[VQ6::kSkinAboutBackground];
    ASSERT_EQ(about.GetWidth(), 2);
    EXPECT_EQ(Pixel(about, 1, 1), 0xFF00FF00u);

    // Loaded pictures stay locked for the set's life.
    EXPECT_GT(main.GetLockCount(), 0);
    EXPECT_GT(a.set->bitmaps[VQ6::kSkinButtonFilter].GetLockCount(), 0);
}

TEST(SkinSet, AMissingPictureStaysEmptyAndTheSetLoads)
{
    Instance a;
    ASSERT_NE(a.set, nullptr);
    // The global background (id 1) and most others are missing from the fixture.
    CTgxBmp& missing = a.set->bitmaps[VQ6::kSkinGlobalBackground];
    EXPECT_FALSE(missing.HasPixels());
    EXPECT_EQ(missing.GetWidth(), 0);
    EXPECT_EQ(missing.GetLockCount(), 0);

    // Drawing an empty picture draws nothing and reads nothing.
    CTgxOffscreenContext ctx(16, 16);
    ctx.SetFillColour(0xFF336699u);
    ctx.FillRect(0, 0, 16, 16);
    ctx.DrawBitmap(0, 0, 16, 16, &missing, 0, 0);
    ctx.DrawBitmapAlpha(0, 0, 16, 16, &missing, 0.5f, 4, 4);
    ctx.DrawFixedText(0, 0, "AB", 2, &missing, 12, 18);
    CTgxBmp* out = ctx.GetBitmap();
    out->Lock();
    EXPECT_EQ(Pixel(*out, 8, 8), 0xFF336699u);
    out->Unlock();
}

TEST(SkinSet, IsSharedAndReferenceCountedAcrossInstances)
{
    EXPECT_EQ(VQ6::SkinReferenceCount(), 0);
    EXPECT_EQ(VQ6::CurrentSkinBitmaps(), nullptr);
    auto* first = new Instance;
    auto* second = new Instance;
    ASSERT_NE(first->set, nullptr);
    EXPECT_EQ(first->set, second->set);
    EXPECT_EQ(VQ6::SkinReferenceCount(), 2);

    // One instance gone: the pictures stay.
    VQ6SkinBitmapSet* shared = first->set;
    delete first;
    EXPECT_EQ(VQ6::SkinReferenceCount(), 1);
    EXPECT_EQ(VQ6::CurrentSkinBitmaps(), shared);
    EXPECT_TRUE(shared->bitmaps[VQ6::kSkinMainBackground].HasPixels());

    // The last one gone: the decoded pictures stay for the next instance
    // while the system has memory to spare; dropping them frees the set.
    delete second;
    EXPECT_EQ(VQ6::SkinReferenceCount(), 0);
    if (VQ6::MemoryAllowsKeepingPictures(4 * 4 * 4))
    {
        EXPECT_EQ(VQ6::CurrentSkinBitmaps(), shared);
        Instance again;
        EXPECT_EQ(again.set, shared);
        EXPECT_TRUE(shared->bitmaps[VQ6::kSkinMainBackground].HasPixels());
    }
    VQ6::DropCachedSkinBitmaps();
    EXPECT_EQ(VQ6::CurrentSkinBitmaps(), nullptr);

    // A later instance loads it again.
    Instance third;
    ASSERT_NE(third.set, nullptr);
    EXPECT_EQ(VQ6::SkinReferenceCount(), 1);
    EXPECT_EQ(third.set->bitmaps[VQ6::kSkinMainBackground].GetWidth(), 4);

    // Releasing more often than acquiring changes nothing.
    VQ6::ReleaseSkinBitmaps();
    VQ6::ReleaseSkinBitmaps();
    EXPECT_EQ(VQ6::SkinReferenceCount(), 0);
    third.set = nullptr;
}

TEST(SkinSet, ThePluginsSkinPartsHoldTheSetPerInstance)
{
    VQ6::VQ6EditorParts parts;
    VQ6::ProvideSkinParts(&parts);
    VQ6::ProvideSkinParts(nullptr);
    ASSERT_NE(parts.acquireSkins, nullptr);
    ASSERT_NE(parts.releaseSkins, nullptr);
    EXPECT_EQ(parts.createEditor, nullptr);  // the editor's own business
    // An instance only reserves the set: nothing is decoded until an editor
    // asks, and an undecoded set goes with its last instance.
    EXPECT_TRUE(parts.acquireSkins());
    EXPECT_TRUE(parts.acquireSkins());
    EXPECT_EQ(VQ6::SkinReferenceCount(), 2);
    ASSERT_NE(VQ6::CurrentSkinBitmaps(), nullptr);
    EXPECT_FALSE(VQ6::SkinBitmapsDecoded());
    EXPECT_EQ(VQ6::CurrentSkinBitmaps()->bitmaps, nullptr);
    parts.releaseSkins();
    parts.releaseSkins();
    EXPECT_EQ(VQ6::SkinReferenceCount(), 0);
    EXPECT_EQ(VQ6::CurrentSkinBitmaps(), nullptr);

    // The editor's decoding fills the reserved set once.
    EXPECT_FALSE(VQ6::DecodeSkinBitmaps());  // nothing reserved
    EXPECT_TRUE(parts.acquireSkins());
    EXPECT_TRUE(VQ6::DecodeSkinBitmaps());
    VQ6SkinBitmapSet* set = VQ6::CurrentSkinBitmaps();
    CTgxBmp* main = &set->bitmaps[VQ6::kSkinMainBackground];
    EXPECT_TRUE(VQ6::DecodeSkinBitmaps());
    EXPECT_EQ(&VQ6::CurrentSkinBitmaps()->bitmaps[VQ6::kSkinMainBackground], main);
    EXPECT_EQ(main->GetWidth(), 4);
    parts.releaseSkins();
    VQ6::DropCachedSkinBitmaps();
    EXPECT_EQ(VQ6::CurrentSkinBitmaps(), nullptr);
}

TEST(SkinSet, NamesComeFromTheArtListInIdOrder)
{
    EXPECT_STREQ(VQ6::SkinImageName(VQ6::kSkinMainBackground), "VQ6_Main_Background");
    EXPECT_STREQ(VQ6::SkinImageName(VQ6::kSkinFontWhite), "FontW5H7White");
    EXPECT_STREQ(VQ6::SkinImageName(VQ6::kSkinButtonFilter), "ButtonFilter");
    EXPECT_EQ(VQ6::SkinImageName(-1), nullptr);
    EXPECT_EQ(VQ6::SkinImageName(VQ6::kSkinTableSize), nullptr);
}

// A set whose names a test supplies.
class NamedSet : public CZ7163Resource
{
public:
    explicit NamedSet(std::vector<const char*> names) : m_names(std::move(names)) {}
    int32_t GetCount() const override { return int32_t(m_names.size()); }
    const char* GetName(int32_t i) const override { return m_names[size_t(i)]; }

private:
    std::vector<const char*> m_names;
};

TEST(PictureSet, LoadsByTheSameRuleAndFailsOnlyWhenNothingLoads)
{
    NamedSet some({"Nowhere", "", "CmnLcdCharGray", "BackLayerAbout"});
    ASSERT_TRUE(some.Load());
    EXPECT_EQ(some.GetLoadedCount(), 4);
    EXPECT_FALSE(some.GetBitmap(0)->HasPixels());
    EXPECT_FALSE(some.GetBitmap(1)->HasPixels());
    EXPECT_EQ(some.GetBitmap(2)->GetHeight(), 2);
    EXPECT_EQ(some.GetBitmap(3)->GetWidth(), 2);
    EXPECT_EQ(some.GetBitmap(4), nullptr);
    EXPECT_EQ(some.GetBitmap(-1), nullptr);

    NamedSet none({"Nowhere", "Neither"});
    EXPECT_FALSE(none.Load());
    EXPECT_EQ(none.GetLoadedCount(), 2);

    CZ7163BrowserResource browser;
    ASSERT_TRUE(browser.Load());
    EXPECT_TRUE(browser.GetBitmap(CZ7163BrowserResource::kLcdCharGray)->HasPixels());
    EXPECT_FALSE(browser.GetBitmap(CZ7163BrowserResource::kButtonRiffArrow)->HasPixels());
}

TEST(PictureSet, EffectSlotsWithoutAPictureStayEmpty)
{
    CZ7163FxSharedImages images;
    EXPECT_FALSE(images.Load());  // none of the effect pictures is in the fixture
    for (int32_t slot : {0, 1, 46, 49})
        EXPECT_STREQ(FxSharedImageName(slot), "");
    EXPECT_STREQ(FxSharedImageName(kFxImageKnob), "VQ6_Effect_Knob");
    EXPECT_STREQ(FxSharedImageName(45), "VQ6_Effect_Knob");
    EXPECT_EQ(FxSharedImageName(64), nullptr);

    // The slots of a pair share the first one's picture, decoded once.
    EXPECT_EQ(FxSharedImageSlot(45), kFxImageKnob);
    EXPECT_EQ(FxSharedImageSlot(kFxImageKnob), kFxImageKnob);
    EXPECT_EQ(FxSharedImageSlot(3), 2);
    EXPECT_EQ(FxSharedImageSlot(0), 0);
    EXPECT_EQ(FxSharedImageSlot(64), -1);
    EXPECT_STREQ(images.GetName(45), "");
    EXPECT_STREQ(images.GetName(kFxImageKnob), "VQ6_Effect_Knob");
    EXPECT_EQ(images.GetSlotBitmap(45), images.GetBitmap(kFxImageKnob));
}

}  // namespace

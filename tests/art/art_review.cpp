// Composes review pictures from the embedded art on a plain canvas.

#include "tests/art/art_review.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include "editor/global_page_layout.h"
#include "effects_editor/fx_panel_layout.h"
#include "framework/TgxBmp.h"
#include "resources/art/art_manifest.h"
#include "tests/framework/png_writer.h"

namespace brevilon::test {

namespace {

using brevilon::art::ArtImage;

// Opaque ARGB canvas of w by h pixels, stored row by row in px. Put blends art into it and Save
// writes it as a PNG. Put writes alpha 0xFF into every pixel it touches, so the canvas stays
// opaque whatever alpha the art carries.
struct Canvas
{
    int w, h;
    std::vector<uint32_t> px;
    // Every pixel starts as `fill`. The pixel count is multiplied in size_t, not int.
    Canvas(int w_, int h_, uint32_t fill) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}

    // Straight-alpha "over" of the region (sx, sy, cw, ch) of bmp at (x, y).
    void Put(CTgxBmp& bmp, int x, int y, int sx, int sy, int cw, int ch, double opacity = 1.0)
    {
        // A bitmap with nothing decoded draws nothing, so a picture that failed to load leaves the
        // canvas unchanged.
        if (!bmp.HasPixels())
            return;
        const uint32_t* src = static_cast<const uint32_t*>(bmp.Lock());
        // The stride is divided by 4 so that it counts 32-bit pixels per row and can index `src`
        // directly.
        const int stride = bmp.GetStride() / 4;
        for (int j = 0; j < ch; ++j)
            for (int i = 0; i < cw; ++i)
            {
                const int u = sx + i, v = sy + j, dx = x + i, dy = y + j;
                // Each pixel is clipped on its own against both the source bitmap and the canvas.
                // A region that hangs off either edge loses only the outside part. For example, a
                // 64-wide region placed at dx 1990 on a 2000-wide canvas draws 10 columns.
                if (u < 0 || v < 0 || u >= bmp.GetWidth() || v >= bmp.GetHeight() || dx < 0 || dy < 0 || dx >= w ||
                    dy >= h)
                    continue;
                const uint32_t s = src[v * stride + u];
                // Source alpha, scaled to 0..1 and multiplied by opacity. For example, alpha 0x80
                // at opacity 1.0 gives about 0.502.
                const double a = double(s >> 24) / 255.0 * opacity;
                uint32_t& d = px[size_t(dy) * w + dx];
                // Blends one 8-bit channel at bit offset `shift` and rounds by adding 0.5 before
                // truncating. For example, source 200 over destination 101 at a = 0.5 gives 151.
                auto ch8 = [&](int shift) {
                    const double sc = double((s >> shift) & 0xFF), dc = double((d >> shift) & 0xFF);
                    return uint32_t(sc * a + dc * (1 - a) + 0.5) << shift;
                };
                d = 0xFF000000u | ch8(16) | ch8(8) | ch8(0);
            }
        // Pairs with the Lock above. The early return for an empty bitmap skips both calls.
        bmp.Unlock();
    }
    // True only when the encoder produced bytes and the stream is still good after the write, so a
    // file that could not be opened gives false.
    bool Save(const std::string& path) const
    {
        const std::vector<uint8_t> png = EncodeRgbaPng(w, h, px);
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return !png.empty() && bool(f);
    }
};

// Returns null when the skin loader fails, and every caller skips the picture in that case.
std::unique_ptr<CTgxBmp> Load(const char* name)
{
    auto bmp = std::make_unique<CTgxBmp>();
    if (!TgxLoadSkinImage(bmp.get(), name))
        return nullptr;
    return bmp;
}

// `id` must be a valid index into kSkinImages, the skin list in skin-id order.
const ArtImage& Row(int id)
{
    return brevilon::art::kSkinImages[id];
}

// Frame f of a skin picture at (x, y), cropped to width w when w > 0.
void PutFrame(Canvas& c, int id, int x, int y, int frame, int w = 0)
{
    auto bmp = Load(Row(id).name);
    if (!bmp)
        return;
    const ArtImage& r = Row(id);
    // Out-of-range frames are pinned to the strip. For example, frame 99 on a 99-frame strip shows
    // frame 98, and frame -3 shows frame 0.
    frame = std::clamp(frame, 0, r.frames - 1);
    // Frames are read as stacked vertically, so frame f starts at source row f * frameHeight.
    c.Put(*bmp, x, y, 0, frame * r.frameHeight, w > 0 ? w : r.frameWidth, r.frameHeight);
}

}  // namespace

bool WriteContactSheet(const std::string& path)
{
    // Every picture of the three lists once; strips longer than 8 frames
    // show every n-th frame side by side.
    std::vector<const ArtImage*> all;
    // Deduplicates by comparing names, not pointers, because the same name can appear in more than
    // one list. The first occurrence wins, taken in skin, browser, effect order.
    auto add = [&all](const ArtImage& i) {
        for (const ArtImage* a : all)
            if (std::string(a->name) == i.name)
                return;
        all.push_back(&i);
    };
    for (const ArtImage& i : brevilon::art::kSkinImages)
        add(i);
    for (const ArtImage& i : brevilon::art::kBrowserImages)
        add(i);
    for (const ArtImage& i : brevilon::art::kEffectImages)
        add(i);
    // The sheet is 2000 pixels wide, with a 12-pixel gap between tiles and around the edges.
    const int width = 2000, gap = 12;
    // Lay out rows of tiles first.
    struct Tile
    {
        const ArtImage* image;
        int x, y, shown;
    };
    std::vector<Tile> tiles;
    // rowH tracks the tallest tile placed so far in the current row.
    int x = gap, y = gap, rowH = 0;
    for (const ArtImage* i : all)
    {
        // Strips of up to 8 frames show all of their frames. Longer ones show 12 sampled frames.
        const int shown = i->frames <= 8 ? i->frames : 12;
        const bool horizontal = i->layout == brevilon::art::ArtLayout::Horizontal;
        // A horizontal strip takes its whole strip width. A vertical strip lays its shown frames
        // side by side: for example, a 64-pixel-wide knob with 99 frames gives 12 * 64 = 768. Any
        // tile is narrowed to fit between the margins.
        int tw = horizontal ? i->StripWidth() : i->frameWidth * std::min<int>(shown, i->frames);
        int th = i->frameHeight;
        if (i->frames <= 8 && !horizontal)
            tw = i->frameWidth * i->frames;
        tw = std::min(tw, width - 2 * gap);
        // Wraps to a new row below the tallest tile of this row. Since tw never exceeds width - 2
        // * gap, a tile at x = gap always fits.
        if (x + tw > width - gap)
        {
            x = gap;
            y += rowH + gap;
            rowH = 0;
        }
        tiles.push_back({i, x, y, shown});
        x += tw + gap;
        rowH = std::max(rowH, th);
    }
    // The height ends one gap below the last row. This needs the layout pass above to finish
    // first.
    Canvas c(width, y + rowH + gap, 0xFF5A6068);
    for (const Tile& t : tiles)
    {
        // Each picture is loaded again for drawing. A failed load leaves its tile as bare
        // background.
        auto bmp = Load(t.image->name);
        if (!bmp)
            continue;
        // The frames of a horizontal strip already sit side by side in the source, so the strip is
        // copied in one piece.
        if (t.image->layout == brevilon::art::ArtLayout::Horizontal)
        {
            c.Put(*bmp, t.x, t.y, 0, 0, t.image->StripWidth(), t.image->frameHeight);
            continue;
        }
        const int n = std::min<int>(t.shown, t.image->frames);
        for (int k = 0; k < n; ++k)
        {
            // Above 8 frames, n evenly spaced frames are picked, including the first and last. For
            // example, with 99 frames and n = 12: k = 1 gives 98 / 11 = 8, and k = 11 gives 98.
            // Here n is at least 9, so n - 1 is never zero.
            const int frame = t.image->frames <= 8 ? k : k * (t.image->frames - 1) / (n - 1);
            // The width is cut at the right margin. Once it reaches zero or less, Put's loops draw
            // nothing.
            c.Put(*bmp, t.x + k * t.image->frameWidth, t.y, 0, frame * t.image->frameHeight,
                  std::min<int>(t.image->frameWidth, width - gap - t.x - k * t.image->frameWidth),
                  t.image->frameHeight);
        }
    }
    return c.Save(path);
}

bool WriteEditPageComposite(const std::string& path, int seed)
{
    using namespace VQ6;
    // The canvas takes the size of the main background's frame.
    Canvas c(Row(kSkinMainBackground).frameWidth, Row(kSkinMainBackground).frameHeight, 0xFF000000);
    PutFrame(c, kSkinMainBackground, 0, 0, 0);
    PutFrame(c, kEditEffect1Place.skin, kEditEffect1Place.x, kEditEffect1Place.y, 0);
    PutFrame(c, kEditEffect2Place.skin, kEditEffect2Place.x, kEditEffect2Place.y, 0);
    // Values spread over the ranges so that pointers and lamps vary.
    auto value = [seed](int i, int n) { return (i * 37 + seed * 11) % n; };
    for (int i = 0; i < 43; ++i)
    {
        if (i == 34 || i == 35)
            continue;
        const PanelPlace& p = kEditKnobPlaces[i];
        PutFrame(c, p.skin, p.x, p.y, value(i, 99));
    }
    for (int i = 0; i < 6; ++i)
        PutFrame(c, kEditSelectKnobPlaces[i].skin, kEditSelectKnobPlaces[i].x, kEditSelectKnobPlaces[i].y,
                 value(i, Row(kEditSelectKnobPlaces[i].skin).frames));
    for (int i = 0; i < 8; ++i)
        PutFrame(c, kEditSwitchPlaces[i].skin, kEditSwitchPlaces[i].x, kEditSwitchPlaces[i].y, (i % 2) * 2);
    for (int i = 0; i < 5; ++i)
        PutFrame(c, kEditSlideSwitchPlaces[i].skin, kEditSlideSwitchPlaces[i].x, kEditSlideSwitchPlaces[i].y,
                 value(i, Row(kEditSlideSwitchPlaces[i].skin).frames));
    for (int i = 0; i < 14; ++i)
        PutFrame(c, kEditLedPlaces[i].skin, kEditLedPlaces[i].x, kEditLedPlaces[i].y,
                 i >= 4 && i <= 5 ? value(i, 16) : (i % 3 == 0 ? 1 : 0), kEditLedPlaces[i].width);
    // Buttons of the normal view (not those shown only in file, chord or riff edit).
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 15, 21, 22})
        PutFrame(c, kEditButtonPlaces[i].skin, kEditButtonPlaces[i].x, kEditButtonPlaces[i].y, i == 0 ? 2 : 0);
    PutFrame(c, kEditTextSwitchPlace.skin, kEditTextSwitchPlace.x, kEditTextSwitchPlace.y, 0);
    for (const PanelPlace& p : kEditWheelPlaces)
        PutFrame(c, p.skin, p.x, p.y, 64);
    PutFrame(c, kEditKeyboardPlace.skin, kEditKeyboardPlace.x, kEditKeyboardPlace.y, 0);
    for (const PanelPlace& p : kEditScaleTimesPlaces)
        PutFrame(c, p.skin, p.x, p.y, 0);
    PutFrame(c, kEditVirtualPatchNumbersPlace.skin, kEditVirtualPatchNumbersPlace.x, kEditVirtualPatchNumbersPlace.y,
             0);
    // Sample texts through the 5 x 7 sheets, as the edit texts show them.
    auto text = [&c](int sheet, int x, int y, const char* s) {
        auto bmp = Load(Row(sheet).name);
        const ArtImage& r = Row(sheet);
        for (int k = 0; s[k]; ++k)
            c.Put(*bmp, x + k * r.frameWidth, y + 3, 0, int(s[k]) * r.frameHeight, r.frameWidth, r.frameHeight);
    };
    text(kSkinFontLightBlue, 122, 134, "1/8T");
    text(kSkinFontLightBlue, 353, 543, "Mod.Wheel (+)");
    text(kSkinFontLightBlue, 521, 543, "VCF Cutoff");
    text(kSkinFontLightBlue, 710, 543, "+0.50");
    text(kSkinFontLightBlue, 234, 535, "UP");
    text(kSkinFontLightBlue, 234, 601, "FULL");
    text(kSkinFontLightBlue, 1396, 885, "016");
    text(kSkinFontLightBlue, 1396, 949, "01");
    text(kSkinFontHelvB11, 280, 953, "Warm Brass Pad");
    return c.Save(path);
}

bool WriteGlobalPageComposite(const std::string& path)
{
    using namespace VQ6;
    Canvas c(Row(kSkinGlobalBackground).frameWidth, Row(kSkinGlobalBackground).frameHeight, 0xFF000000);
    PutFrame(c, kSkinGlobalBackground, 0, 0, 0);
    for (int i = 0; i < 15; ++i)
        PutFrame(c, kGlobalSlideSwitchPlaces[i].skin, kGlobalSlideSwitchPlaces[i].x, kGlobalSlideSwitchPlaces[i].y,
                 i % Row(kGlobalSlideSwitchPlaces[i].skin).frames);
    // The font sheet is loaded once and shared by every text call below.
    auto bmp = Load(Row(kSkinFontBlack).name);
    const ArtImage& r = Row(kSkinFontBlack);
    auto text = [&](int x, int y, const char* s) {
        for (int k = 0; s[k]; ++k)
            c.Put(*bmp, x + k * r.frameWidth, y + 3, 0, int(s[k]) * r.frameHeight, r.frameWidth, r.frameHeight);
    };
    text(798, 110, "A4=");
    text(840, 110, "440.00");
    text(916, 110, "Hz");
    text(680, 240, "Equal Temperament");
    text(116, 112, "Modulation Wheel");
    text(1276, 316, "Bass");
    text(696, 424, "+00");
    return c.Save(path);
}

bool WriteEffectPanelsComposite(const std::string& path)
{
    using namespace fxlayout;
    // Adds one panel for the leading "no effect" panel.
    const int count = int(sizeof kPanels / sizeof kPanels[0]) + 1;
    // Panels are 876 by 176 in two columns, with (count + 1) / 2 rows rounded up. For example,
    // count 5 gives 3 rows and a height of 3 * 188 + 12 = 576.
    Canvas c(876 * 2 + 36, (176 + 12) * ((count + 1) / 2) + 12, 0xFF202226);
    // These pictures are loaded once by name and reused for every panel.
    auto knob = Load("VQ6_Effect_Knob");
    auto led = Load("Vornex_LedRed");
    auto onoff = Load("Vornex_LedRedInvert");
    auto fader = Load("CmnHFaderTop");
    auto meter = Load("CmnVuMeter");
    auto button = Load("VQ6_ButtonTemplate");
    auto slideV = Load("Vornex_SlideSwitchLedRed1");
    auto slideH = Load("Vornex_SlideSwitchLedRed2");
    auto lcd = Load("CmnLcdCharBlack");
    auto sw = Load("Fx200EnvSrcMainLeft");
    for (int n = 0; n < count; ++n)
    {
        // Panel n sits in column n % 2 and row n / 2. For example, n = 3 gives ox 900 and oy 200.
        const int ox = 12 + (n % 2) * (876 + 12), oy = 12 + (n / 2) * (176 + 12);
        const char* bg = n == 0 ? "VQ6_Effect1_Common_Background2" : kPanels[n - 1].background;
        auto back = Load(bg);
        c.Put(*back, ox, oy, 0, 0, 876, 176);
        c.Put(*onoff, ox, oy, 0, 0, 110, 32);
        c.Put(*button, ox + 272, oy, 0, 0, 32, 30);
        // Frame 60 of a knob strip made of 64-pixel frames.
        c.Put(*knob, ox + 27, oy + 100, 0, 60 * 64, 64, 64);
        c.Put(*fader, ox + 136 + 70, oy + 98, 0, 0, 46, 24);
        c.Put(*fader, ox + 136 + 50, oy + 148, 0, 0, 46, 24);
        c.Put(*meter, ox + 132, oy + 86, 0, 0, 110, 2);
        c.Put(*meter, ox + 132, oy + 88, 0, 0, 96, 2);
        const char* name = n == 0 ? "NO EFFECT" : kPanels[n - 1].title;
        // At most 21 LCD characters, in 12 by 22 cells. Character c is read from row c * 22.
        for (int k = 0; name[k] && k < 21; ++k)
            c.Put(*lcd, ox + 24 + k * 12, oy + 43, 0, int(name[k]) * 22, 12, 22);
        // The leading panel shows only the common parts drawn above.
        if (n == 0)
            continue;
        const PanelLayout& panel = kPanels[n - 1];
        for (int i = 0; i < panel.count; ++i)
        {
            const Place& p = panel.places[i];
            // Spreads knob positions over 99 frames. For example, i = 4 gives 116 % 99 = 17.
            const int frame = (i * 29) % 99;
            // The kind picks the picture. Amount knobs are offset by 2 pixels. LEDs alternate
            // between 32-row frames 0 and 1. Switches show frames 0, 2, 4 and 6 of 48-row frames.
            // Any other kind draws nothing.
            if (p.kind == kKnob)
                c.Put(*knob, ox + p.x, oy + p.y, 0, frame * 64, 64, 64);
            else if (p.kind == kAmountKnob)
                c.Put(*knob, ox + p.x + 2, oy + p.y + 2, 0, frame * 64, 64, 64);
            else if (p.kind == kLed)
                c.Put(*led, ox + p.x, oy + p.y, 0, (i % 2) * 32, p.w, 32);
            else if (p.kind == kSlideSwitch)
                c.Put(*slideV, ox + p.x, oy + p.y, 0, 0, 84, 60);
            else if (p.kind == kSlideSwitchH)
                c.Put(*slideH, ox + p.x, oy + p.y, 0, 0, 60, p.h);
            else if (p.kind == kSwitch)
                c.Put(*sw, ox + p.x, oy + p.y, 0, (i % 4) * 2 * 48, 56, 48);
        }
    }
    return c.Save(path);
}

}  // namespace brevilon::test

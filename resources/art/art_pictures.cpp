// Which painter draws which picture, and the loop over a strip's frames.

#include "resources/art/art_pictures.h"

#include <cstring>

#include "resources/art/art_draw.h"

namespace brevilon::art {

namespace {

struct PainterRow
{
    const char* prefix;  // a picture whose name starts with this...
    FramePainter painter;
};

// First match wins; exact names before the prefixes that would also match.
constexpr PainterRow kPainters[] = {
    {"VQ6_Main_Background", PaintMainBackground},
    {"VQ6_Global_Background", PaintGlobalBackground},
    {"BackLayerAbout", PaintAbout},
    {"VQ6_Effect1_Common_Background2", PaintEffectBackground},
    {"VQ6_Effect2_Common_Background2", PaintEffectBackground},
    {"VQ6_Effect_Background_", PaintEffectBackground},
    {"ControllerKeyboard", PaintControllerKeyboard},
    {"ChordMemoryKeyboard", PaintChordKeyboard},
    {"VQ6_Wheel", PaintWheel},
    {"VQ6_Large_White_Knob", PaintKnob},
    {"VQ6_Large_Beige_Knob", PaintKnob},
    {"VQ6_Small_Beige_Knob", PaintKnob},
    {"VQ6_Effect_Knob", PaintKnob},
    {"SelectKnob", PaintSelectKnob},
    {"SwitchBeige", PaintPushSwitch},
    {"SwitchLightGray", PaintPushSwitch},
    {"SwitchYellow", PaintPushSwitch},
    {"SlideSwitch", PaintSlideSwitch},
    {"Vornex_SlideSwitch", PaintSlideSwitch},
    {"Font", PaintFontSheet},
    {"CmnLcdChar", PaintFontSheet},
    {"LedRedBlue", PaintLed},
    {"CmnLedBlue", PaintLed},
    {"Vornex_Led", PaintLed},
    {"CmnHFaderTop", PaintFader},
    {"CmnVuMeter", PaintMeter},
    {"KinetraCloseBoxMain", PaintButton},
    {"Kinetra", PaintKinetraBackground},
    {"VQ6_VirtualPatch_", PaintSilk},
    {"Silk", PaintSilk},
    {"Button", PaintButton},
    {"VQ6_ButtonTemplate", PaintButton},
    {"GlobalButtonCloseLarge", PaintButton},
    {"SwitchMonoSquare", PaintButton},
    {"SwitchScrollBarArrowWrite", PaintButton},
    {"Fx200", PaintFx200Switch},
};

}  // namespace

// Compares only the first strlen(prefix) characters, so any name that begins with a prefix matches
// it. For example, "KinetraCloseBoxMain" reaches PaintButton only because its row comes before
// "Kinetra". A null name, or a name that no row matches, gets a null painter.
FramePainter FindPainter(const char* name)
{
    if (!name)
        return nullptr;
    for (const PainterRow& row : kPainters)
        if (std::strncmp(name, row.prefix, std::strlen(row.prefix)) == 0)
            return row.painter;
    return nullptr;
}

// Draws nothing and answers false when no painter matches the name. Otherwise every frame is
// painted and the result is true.
bool DrawPicture(cairo_t* cr, const ArtImage& image)
{
    const FramePainter painter = FindPainter(image.name);
    if (!painter)
        return false;
    SetStableFontOptions(cr);
    // Each frame gets its own cell of the strip. With a frame width of 40, frame 2 of a horizontal
    // strip starts at x = 80, and frame 2 of a vertical strip starts at y = 2 × frameHeight. Any
    // other layout draws every frame at the origin.
    for (int f = 0; f < image.frames; ++f)
    {
        // The save and restore keep one frame's translation and clip from carrying into the next
        // frame's cell.
        cairo_save(cr);
        const double x = image.layout == ArtLayout::Horizontal ? f * image.frameWidth : 0;
        const double y = image.layout == ArtLayout::Vertical ? f * image.frameHeight : 0;
        cairo_translate(cr, x, y);
        // The clip keeps a painter's strokes inside its own frame, so they never spill into a
        // neighbouring frame.
        cairo_rectangle(cr, 0, 0, image.frameWidth, image.frameHeight);
        cairo_clip(cr);
        cairo_new_path(cr);
        // Painters draw in frame-local coordinates and receive the frame index to choose what that
        // frame shows.
        painter(cr, image, f);
        cairo_restore(cr);
    }
    return true;
}

}  // namespace brevilon::art

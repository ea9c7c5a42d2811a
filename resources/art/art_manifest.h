// The list of every picture the editors load: the synthesizer's skin set (in
// image-id order), the program browser's set and the effect editor's shared
// images. One row per picture gives its resource name, the set it belongs to,
// the size of one frame in page units (pixels of the double-resolution art),
// the number of frames and how the frames are laid out in the strip.
//
// The art generator (tools/make_skin_art) draws exactly these pictures at these
// sizes, and the tests decode every embedded picture against this list, so the
// art and the code that reads it cannot drift apart. A name that appears in two
// sets (FontGeneva9, ButtonKeyLock, ButtonSpeaker) is one picture and has the
// same row in both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brevilon::art {

enum class ArtSet : uint8_t
{
    Skin,     // the synthesizer editor's skin set, ids 0 to 54
    Browser,  // the program browser's set
    Effect,   // the effect editor's shared images
};

enum class ArtLayout : uint8_t
{
    Single,      // one frame
    Vertical,    // frame i at y = i x frame height
    Horizontal,  // frame i at x = i x frame width
};

struct ArtImage
{
    const char* name;
    ArtSet set;
    int16_t frameWidth;
    int16_t frameHeight;
    int16_t frames;
    ArtLayout layout;

    constexpr int32_t StripWidth() const { return layout == ArtLayout::Horizontal ? frameWidth * frames : frameWidth; }
    constexpr int32_t StripHeight() const { return layout == ArtLayout::Vertical ? frameHeight * frames : frameHeight; }
};

// The suffix of the double-resolution resource of a picture; the art is only
// embedded at that resolution.
inline constexpr const char* kDoubleResolutionSuffix = "_2x";

// Knob pictures: frame 0 points at the start of the framework knob's arc and
// the last frame at its end, so that a click in absolute-circular mode lands
// where the pointer is drawn. Degrees counter-clockwise from the positive x
// axis; a negative sweep turns clockwise.
inline constexpr double kKnobArcStartDeg = 246.0;
inline constexpr double kKnobArcSweepDeg = -312.0;
inline constexpr int kKnobFrames = 99;

// Stepped selectors: position i of n points at start + sweep x i / (n - 1).
inline constexpr double kSelectorArcStartDeg = 135.0;
inline constexpr double kSelectorArcSweepDeg = -90.0;

using S = ArtSet;
using L = ArtLayout;

// The skin set, in id order (the id of a picture is its row).
inline constexpr ArtImage kSkinImages[] = {
    {"VQ6_Main_Background", S::Skin, 1854, 1216, 1, L::Single},
    {"VQ6_Global_Background", S::Skin, 1854, 868, 1, L::Single},
    {"BackLayerAbout", S::Skin, 1000, 750, 1, L::Single},
    {"VQ6_Effect1_Common_Background2", S::Skin, 876, 176, 1, L::Single},
    {"VQ6_Effect2_Common_Background2", S::Skin, 876, 176, 1, L::Single},
    {"ControllerKeyboard", S::Skin, 1560, 150, 8, L::Vertical},
    {"VQ6_Wheel", S::Skin, 40, 120, 128, L::Vertical},
    {"ChordMemoryKeyboard", S::Skin, 458, 76, 1, L::Single},
    {"VQ6_Large_White_Knob", S::Skin, 100, 100, kKnobFrames, L::Vertical},
    {"VQ6_Large_Beige_Knob", S::Skin, 100, 100, kKnobFrames, L::Vertical},
    {"VQ6_Small_Beige_Knob", S::Skin, 72, 72, kKnobFrames, L::Vertical},
    {"SelectKnobBeige4", S::Skin, 100, 100, 4, L::Vertical},
    {"SelectKnobGray5", S::Skin, 100, 100, 5, L::Vertical},
    {"SwitchBeige", S::Skin, 56, 90, 4, L::Vertical},
    {"SwitchLightGray", S::Skin, 56, 90, 4, L::Vertical},
    {"SwitchYellow", S::Skin, 56, 90, 4, L::Vertical},
    {"SlideSwitch2", S::Skin, 48, 76, 2, L::Vertical},
    {"SlideSwitch3", S::Skin, 48, 76, 3, L::Vertical},
    {"SlideSwitch4", S::Skin, 48, 100, 4, L::Vertical},
    {"ButtonBrowser", S::Skin, 88, 72, 4, L::Vertical},
    {"ButtonArrowRight", S::Skin, 32, 30, 4, L::Vertical},
    {"ButtonArrowLeft", S::Skin, 32, 30, 4, L::Vertical},
    {"ButtonBlack", S::Skin, 80, 72, 4, L::Vertical},
    {"ButtonBlackLed", S::Skin, 80, 72, 4, L::Vertical},
    {"ButtonWhite", S::Skin, 80, 72, 4, L::Vertical},
    {"ButtonWhiteLed", S::Skin, 80, 72, 4, L::Vertical},
    {"ButtonRed", S::Skin, 80, 72, 4, L::Vertical},
    {"ButtonUtility", S::Skin, 90, 30, 4, L::Vertical},
    {"ButtonLoad", S::Skin, 124, 52, 4, L::Vertical},
    {"ButtonSave", S::Skin, 124, 52, 4, L::Vertical},
    {"ButtonCancel", S::Skin, 124, 52, 4, L::Vertical},
    {"ButtonOKSmall", S::Skin, 90, 40, 4, L::Vertical},
    {"ButtonCancelSmall", S::Skin, 90, 40, 4, L::Vertical},
    {"ButtonChordMemoryEdit", S::Skin, 50, 30, 4, L::Vertical},
    {"ButtonPlus", S::Skin, 34, 34, 4, L::Vertical},
    {"ButtonMinus", S::Skin, 34, 34, 4, L::Vertical},
    {"ButtonCategory", S::Skin, 352, 30, 4, L::Vertical},
    {"ButtonKeyLock", S::Skin, 40, 36, 4, L::Vertical},
    {"ButtonSpeaker", S::Skin, 40, 36, 4, L::Vertical},
    {"FontW5H7Black", S::Skin, 12, 18, 128, L::Vertical},
    {"FontW5H7White", S::Skin, 12, 18, 128, L::Vertical},
    {"FontW5H7WhiteAlpha", S::Skin, 12, 18, 128, L::Vertical},
    {"FontW5H7Blue", S::Skin, 12, 18, 128, L::Vertical},
    {"FontW5H7LightBlue", S::Skin, 12, 18, 128, L::Vertical},
    {"FontGeneva9", S::Skin, 14, 22, 128, L::Vertical},
    {"FontHelvB11", S::Skin, 18, 20, 128, L::Vertical},
    {"FontCC", S::Skin, 16, 24, 11, L::Vertical},
    {"LedRedBlue2", S::Skin, 38, 20, 4, L::Vertical},
    {"LedRedBlue8", S::Skin, 24, 24, 16, L::Vertical},
    {"VQ6_VirtualPatch_1234", S::Skin, 30, 108, 1, L::Single},
    {"VQ6_VirtualPatch_5678", S::Skin, 30, 108, 1, L::Single},
    {"SilkKnobScaleTimes", S::Skin, 48, 26, 1, L::Single},
    {"SilkDisabledHold", S::Skin, 120, 24, 1, L::Single},
    {"ButtonProgramInfoEdit", S::Skin, 50, 30, 4, L::Vertical},
    {"ButtonFilter", S::Skin, 64, 30, 4, L::Vertical},
};
inline constexpr std::size_t kSkinImageCount = sizeof kSkinImages / sizeof kSkinImages[0];
static_assert(kSkinImageCount == 55);

// The program browser's set, in its index order.
inline constexpr ArtImage kBrowserImages[] = {
    {"CmnLcdCharGray", S::Browser, 16, 30, 128, L::Vertical},
    {"ButtonMonochrome", S::Browser, 80, 36, 4, L::Vertical},
    {"SwitchMonoSquare", S::Browser, 36, 36, 4, L::Vertical},
    {"FontGeneva9", S::Skin, 14, 22, 128, L::Vertical},
    {"ButtonMonochrome2", S::Browser, 80, 36, 4, L::Vertical},
    {"ButtonSpeaker", S::Skin, 40, 36, 4, L::Vertical},
    {"ButtonMonochromeWrite", S::Browser, 80, 36, 4, L::Vertical},
    {"SwitchScrollBarArrowWrite", S::Browser, 20, 20, 4, L::Vertical},
    {"ButtonKeyLock", S::Skin, 40, 36, 4, L::Vertical},
    {"GlobalButtonCloseLarge", S::Browser, 160, 56, 2, L::Vertical},
    {"ButtonRiffArrow", S::Browser, 28, 28, 4, L::Vertical},
};
inline constexpr std::size_t kBrowserImageCount = sizeof kBrowserImages / sizeof kBrowserImages[0];
static_assert(kBrowserImageCount == 11);

// The effect editor's pictures, each once (its 64-slot table, which names
// several of them twice and leaves some slots empty, is in
// effects_editor/fx_shared_images.h).
inline constexpr int16_t kFxPanelWidth = 876;
inline constexpr int16_t kFxPanelHeight = 176;
inline constexpr ArtImage kEffectImages[] = {
    {"VQ6_Effect_Background_DynamicCompressor", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_OverdriveHighGain", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_4BandEQ", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_ExciterEnhancer", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_TalkingModulator", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_Decimator", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_MultiTapChorus", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_Flanger", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_Phaser", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_StereoCrossDelay", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_LCRBPMDelay", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_Reverb", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_MultibandLimiter", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_DravinEnsemble", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_Compressor", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_MasteringLimiter", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_Distortion", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    {"VQ6_Effect_Background_FbReverb", S::Effect, kFxPanelWidth, kFxPanelHeight, 1, L::Single},
    // Compressor switches: two frames (normal, pressed) per state.
    {"Fx200EnvSrcMainLeft", S::Effect, 56, 48, 8, L::Vertical},
    {"Fx200EnvDetMainLeft", S::Effect, 56, 48, 4, L::Vertical},
    {"Fx200SidechainMainLeft", S::Effect, 56, 48, 8, L::Vertical},
    {"CmnHFaderTop", S::Effect, 46, 24, 1, L::Single},
    {"CmnVuMeter", S::Effect, 160, 2, 1, L::Single},
    {"CmnVuMeterOff", S::Effect, 160, 2, 1, L::Single},
    {"VQ6_ButtonTemplate", S::Effect, 32, 30, 2, L::Vertical},
    {"VQ6_Effect_Knob", S::Effect, 64, 64, kKnobFrames, L::Vertical},
    {"Vornex_SlideSwitchLedRed1", S::Effect, 84, 60, 2, L::Vertical},
    {"Vornex_SlideSwitchLedRed2", S::Effect, 60, 48, 2, L::Horizontal},
    {"CmnLcdCharBlack", S::Effect, 12, 22, 128, L::Vertical},
    {"CmnLcdCharBlackInvert", S::Effect, 12, 22, 128, L::Vertical},
    {"CmnLedBlue", S::Effect, 32, 32, 2, L::Vertical},
    {"Vornex_LedRed", S::Effect, 130, 32, 2, L::Vertical},
    {"Vornex_LedRedInvert", S::Effect, 110, 32, 2, L::Vertical},
    {"KinetraBackVq6Left", S::Effect, 200, 182, 1, L::Single},
    {"KinetraBackVq6Right", S::Effect, 200, 182, 1, L::Single},
    {"KinetraNoAmtBackVq6Left", S::Effect, 200, 182, 1, L::Single},
    {"KinetraNoAmtBackVq6Right", S::Effect, 200, 182, 1, L::Single},
    {"KinetraCloseBoxMain", S::Effect, 24, 24, 2, L::Vertical},
};
inline constexpr std::size_t kEffectImageCount = sizeof kEffectImages / sizeof kEffectImages[0];

// The row of a name in any of the three lists (ASCII case-insensitive, as
// resource names are), or null.
constexpr const ArtImage* FindArtImage(std::string_view name)
{
    auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            char x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z')
                x = char(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z')
                y = char(y - 'A' + 'a');
            if (x != y)
                return false;
        }
        return true;
    };
    for (const ArtImage& i : kSkinImages)
        if (same(i.name, name))
            return &i;
    for (const ArtImage& i : kBrowserImages)
        if (same(i.name, name))
            return &i;
    for (const ArtImage& i : kEffectImages)
        if (same(i.name, name))
            return &i;
    return nullptr;
}

}  // namespace brevilon::art

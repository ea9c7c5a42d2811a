// The slot table of the effect editor's shared pictures.

#include "effects_editor/fx_shared_images.h"

#include <string_view>

#include "resources/art/art_manifest.h"

namespace {

// Indexed by slot number, 0 to 63. An empty string marks a slot with no picture. Consecutive pairs
// name the same picture: the first slot of each pair owns the bitmap and the second borrows it
// through FxSharedImageSlot.
constexpr const char* kSlots[kFxSharedImageCount] = {
    "",
    "",
    "VQ6_Effect_Background_DynamicCompressor",
    "VQ6_Effect_Background_DynamicCompressor",
    "VQ6_Effect_Background_OverdriveHighGain",
    "VQ6_Effect_Background_OverdriveHighGain",
    "VQ6_Effect_Background_4BandEQ",
    "VQ6_Effect_Background_4BandEQ",
    "VQ6_Effect_Background_ExciterEnhancer",
    "VQ6_Effect_Background_ExciterEnhancer",
    "VQ6_Effect_Background_TalkingModulator",
    "VQ6_Effect_Background_TalkingModulator",
    "VQ6_Effect_Background_Decimator",
    "VQ6_Effect_Background_Decimator",
    "VQ6_Effect_Background_MultiTapChorus",
    "VQ6_Effect_Background_MultiTapChorus",
    "VQ6_Effect_Background_Flanger",
    "VQ6_Effect_Background_Flanger",
    "VQ6_Effect_Background_Phaser",
    "VQ6_Effect_Background_Phaser",
    "VQ6_Effect_Background_StereoCrossDelay",
    "VQ6_Effect_Background_StereoCrossDelay",
    "VQ6_Effect_Background_LCRBPMDelay",
    "VQ6_Effect_Background_LCRBPMDelay",
    "VQ6_Effect_Background_Reverb",
    "VQ6_Effect_Background_Reverb",
    "VQ6_Effect_Background_MultibandLimiter",
    "VQ6_Effect_Background_MultibandLimiter",
    "VQ6_Effect_Background_DravinEnsemble",
    "VQ6_Effect_Background_DravinEnsemble",
    "VQ6_Effect_Background_Compressor",
    "VQ6_Effect_Background_Compressor",
    "Fx200EnvSrcMainLeft",
    "Fx200EnvSrcMainLeft",
    "Fx200EnvDetMainLeft",
    "Fx200EnvDetMainLeft",
    "Fx200SidechainMainLeft",
    "Fx200SidechainMainLeft",
    "VQ6_Effect_Background_MasteringLimiter",
    "VQ6_Effect_Background_MasteringLimiter",
    "CmnHFaderTop",
    "CmnVuMeter",
    "CmnVuMeterOff",
    "VQ6_ButtonTemplate",
    "VQ6_Effect_Knob",
    "VQ6_Effect_Knob",
    "",
    "Vornex_SlideSwitchLedRed1",
    "Vornex_SlideSwitchLedRed2",
    "",
    "CmnLcdCharBlack",
    "CmnLcdCharBlackInvert",
    "CmnLedBlue",
    "Vornex_LedRed",
    "Vornex_LedRedInvert",
    "KinetraBackVq6Left",
    "KinetraBackVq6Right",
    "KinetraNoAmtBackVq6Left",
    "KinetraNoAmtBackVq6Right",
    "KinetraCloseBoxMain",
    "VQ6_Effect_Background_Distortion",
    "VQ6_Effect_Background_Distortion",
    "VQ6_Effect_Background_FbReverb",
    "VQ6_Effect_Background_FbReverb",
};

// Every named slot is a picture of the art list's effect rows.
constexpr bool SlotsAreEffectArt()
{
    // Checks each slot name against the art list at compile time, so a misspelt name fails the
    // build instead of leaving a slot without a picture at run time.
    for (const char* name : kSlots)
    {
        // Slots without a picture have no art entry to match, so they are skipped rather than
        // failing the check.
        if (std::string_view(name).empty())
            continue;
        bool found = false;
        // Linear search over every effect image; it runs only in the constant evaluation behind
        // the static_assert.
        for (const brevilon::art::ArtImage& image : brevilon::art::kEffectImages)
            found = found || std::string_view(image.name) == name;
        if (!found)
            return false;
    }
    return true;
}
static_assert(SlotsAreEffectArt(), "an effect slot names a picture the art list does not have");

}  // namespace

// Returns the table entry directly. Callers must tell the empty string (a slot with no picture)
// apart from null (an index outside 0..63).
const char* FxSharedImageName(int32_t slot)
{
    if (slot < 0 || slot >= kFxSharedImageCount)
        return nullptr;
    return kSlots[slot];
}

int32_t FxSharedImageSlot(int32_t slot)
{
    if (slot < 0 || slot >= kFxSharedImageCount)
        return -1;
    const std::string_view name = kSlots[slot];
    // Empty slots map to themselves. Without this, slot 1 would map to slot 0, since both are
    // empty, and empty slots would look like shared pairs.
    if (name.empty())
        return slot;
    // Returns the lowest slot with the same name. For example, slot 3 repeats slot 2 and returns
    // 2, slot 45 returns 44, and slot 2 returns itself because no earlier slot matches.
    for (int32_t first = 0; first < slot; ++first)
        if (name == kSlots[first])
            return first;
    return slot;
}

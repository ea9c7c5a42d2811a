// The effect editor's 64 shared pictures: the slot table the panels index
// (backgrounds by effect type and layout variant, knob, fader, meter, LCD
// font, LED and switch strips, the modulation popup's backgrounds), and the
// set that loads them by the skin rule. Slots 0, 1, 46 and 49 have no
// picture; pairs of slots that serve the two layout variants name the same
// picture.
#pragma once

#include <cstdint>

#include "editor/skin_bitmap_set.h"

inline constexpr int32_t kFxSharedImageCount = 64;

// Slot numbers the common panel and the popup use by name.
enum FxSharedImage : int32_t
{
    kFxImageFaderKnob = 40,
    kFxImageVuMeter = 41,
    kFxImageVuMeterOff = 42,
    kFxImageButtonTemplate = 43,
    kFxImageKnob = 44,
    kFxImageSlideSwitchVertical = 47,
    kFxImageSlideSwitchHorizontal = 48,
    kFxImageLcdFont = 50,
    kFxImageLcdFontInvert = 51,
    kFxImageLedBlue = 52,
    kFxImageLed = 53,
    kFxImageLedInvert = 54,
    kFxImageKinetraLeft = 55,
    kFxImageKinetraRight = 56,
    kFxImageKinetraNoAmountLeft = 57,
    kFxImageKinetraNoAmountRight = 58,
    kFxImageKinetraCloseBox = 59,
};

// The name of slot i ("" for a slot without a picture), or null outside 0..63.
const char* FxSharedImageName(int32_t slot);

// The slot that holds slot i's picture: the first slot naming the same
// picture (i itself for a first or empty slot; -1 outside 0..63).
int32_t FxSharedImageSlot(int32_t slot);

// Each picture is decoded once, into the first slot that names it; the other
// slots of a pair load nothing and share that slot's bitmap
// (FxSharedImageSlot).
class CZ7163FxSharedImages : public CZ7163Resource
{
public:
    int32_t GetCount() const override { return kFxSharedImageCount; }
    const char* GetName(int32_t index) const override
    {
        return FxSharedImageSlot(index) == index ? FxSharedImageName(index) : "";
    }
    // Slot i's picture, shared between the slots of a pair.
    CTgxBmp* GetSlotBitmap(int32_t slot) const { return GetBitmap(FxSharedImageSlot(slot)); }
};

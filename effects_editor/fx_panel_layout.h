// Where the controls of the effect panels sit, in panel units (pixels of the
// double-resolution art; a panel is 876 x 176): the common part every panel
// shares (on/off lamp, program button, the type display, dry/wet knob, gain
// faders and meters) and, per panel background, the type's own controls with
// the word printed above each. The panels build their controls at these
// places and the art generator prints each background from the same rows.
#pragma once

#include <cstdint>

namespace fxlayout {

// Packs a four-letter literal into a 32-bit kind, with the first letter in the top byte; "knob"
// gives 0x6B6E6F62. The parameter accepts only a literal of exactly four characters plus its
// terminator, so a wrong length fails to compile. The uint8_t casts keep letters above 0x7F from
// sign-extending.
constexpr uint32_t Kind(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

// Shorter words are padded with a space to four letters, as in "led " and "lcd ".
inline constexpr uint32_t kKnob = Kind("knob");
inline constexpr uint32_t kAmountKnob = Kind("akno");
inline constexpr uint32_t kLed = Kind("led ");
inline constexpr uint32_t kSwitch = Kind("swit");
inline constexpr uint32_t kSlideSwitch = Kind("slsw");        // vertical, 84 wide
inline constexpr uint32_t kSlideSwitchH = Kind("hsls");       // horizontal (a 'slsw' of the modulation panels)
inline constexpr uint32_t kEqGraph = Kind("eqgr");
inline constexpr uint32_t kMultiTap = Kind("mtap");
inline constexpr uint32_t kLcd = Kind("lcd ");

// Sizes the pictures give: the knob frame, the amount knob's block (the knob
// drawn 2 units in), the fader knob and its travel.
inline constexpr int16_t kKnobSize = 64;
// 68 is the knob's 64 plus the 2-unit inset on each side.
inline constexpr int16_t kAmountKnobSize = 68;
inline constexpr int16_t kFaderKnobWidth = 46;
inline constexpr int16_t kFaderKnobHeight = 24;
inline constexpr int16_t kFaderTravel = 156;

struct Place
{
    uint32_t kind;
    int16_t x, y;
    int16_t w, h;      // 0: the picture's size
    const char* silk;  // the word printed above (or, for LEDs, beside) the control
};

// The common part.
inline constexpr Place kCommonOnOffLed = {kLed, 0, 0, 110, 32, "ON"};
// The program button ends at x 304 (272 + 32), as does the type display (20 + 284). The whole
// common part therefore stays left of kTypeAreaLeft (326).
inline constexpr Place kCommonProgramButton = {Kind("cbtn"), 272, 0, 32, 30, nullptr};
inline constexpr Place kCommonTypeDisplay = {kLcd, 20, 34, 284, 40, nullptr};
inline constexpr Place kCommonDryWetKnob = {kAmountKnob, 25, 98, kAmountKnobSize, kAmountKnobSize, "DRY/WET"};
// IN and OUT share x 136 and are 50 units apart vertically.
inline constexpr Place kCommonFaders[2] = {
    {Kind("chfd"), 136, 98, kFaderKnobWidth, kFaderKnobHeight, "IN"},
    {Kind("chfd"), 136, 148, kFaderKnobWidth, kFaderKnobHeight, "OUT"},
};
// Two touching rows, each 2 units high, sit above each fader: y 86 and 88 above IN at 98, and y
// 136 and 138 above OUT at 148. Each row is 160 wide from x 132, so it ends at 292.
inline constexpr Place kCommonMeters[4] = {
    {Kind("cvmt"), 132, 86, 160, 2, nullptr},
    {Kind("cvmt"), 132, 88, 160, 2, nullptr},
    {Kind("cvmt"), 132, 136, 160, 2, nullptr},
    {Kind("cvmt"), 132, 138, 160, 2, nullptr},
};
// Where the type's own controls begin.
inline constexpr int16_t kTypeAreaLeft = 326;

// One panel background: its picture, its title, and the type's Place array with its length.
struct PanelLayout
{
    const char* background;  // the picture's name
    const char* title;       // printed at the panel's top right
    const Place* places;
    int32_t count;
};

// Knob tops at y 24 and 104 form the two usual rows; 104 + 64 = 168 fits inside the panel's 176
// height. Every x in these arrays is at or right of kTypeAreaLeft; the smallest is 332.
inline constexpr Place kDynamicCompressor[] = {
    {kKnob, 386, 104, 0, 0, "TRIM"},
    {kKnob, 490, 24, 0, 0, "HIGH"},
    {kKnob, 490, 104, 0, 0, "LOW"},
    {kKnob, 594, 104, 0, 0, "ATTACK"},
    {kKnob, 698, 104, 0, 0, "SENS"},
    {kAmountKnob, 798, 100, 0, 0, "OUTPUT"},
    {kLed, 710, 36, 36, 32, "L/R LINK"},
};
// Switches take their size from the picture (w and h 0), while each LED gives its own width and
// height.
inline constexpr Place kCompressor[] = {
    {kKnob, 478, 104, 0, 0, "SC FREQ"},
    {kKnob, 560, 104, 0, 0, "SC Q"},
    {kKnob, 638, 24, 0, 0, "THRESH"},
    {kKnob, 638, 104, 0, 0, "RATIO"},
    {kKnob, 720, 24, 0, 0, "ATTACK"},
    {kKnob, 720, 104, 0, 0, "RELEASE"},
    {kKnob, 800, 24, 0, 0, "KNEE"},
    {kKnob, 800, 104, 0, 0, "GAIN"},
    {kLed, 344, 92, 36, 32, "SC"},
    {kLed, 490, 16, 116, 32, "LOOKAHEAD"},
    {kLed, 490, 50, 130, 32, "MONITOR"},
    {kSwitch, 342, 26, 0, 0, "SOURCE"},
    {kSwitch, 411, 26, 0, 0, "DETECT"},
    {kSwitch, 377, 122, 0, 0, "SC TYPE"},
};
// An amount knob at x 798 puts its knob at 800 (798 + 2), in line with the knobs at x 800 on other
// panels.
inline constexpr Place kMultibandLimiter[] = {
    {kKnob, 396, 26, 0, 0, "RATIO"},
    {kKnob, 396, 104, 0, 0, "THRESH"},
    {kKnob, 478, 26, 0, 0, "ATTACK"},
    {kKnob, 478, 104, 0, 0, "RELEASE"},
    {kKnob, 558, 104, 0, 0, "LOW"},
    {kKnob, 640, 104, 0, 0, "MID"},
    {kKnob, 720, 104, 0, 0, "HIGH"},
    {kAmountKnob, 798, 100, 0, 0, "GAIN"},
};
// A single row of knobs at y 66, between the usual rows at 24 and 104.
inline constexpr Place kMasteringLimiter[] = {
    {kKnob, 490, 66, 0, 0, "THRESHOLD"},
    {kKnob, 594, 66, 0, 0, "CEILING"},
    {kKnob, 698, 66, 0, 0, "RELEASE"},
};
// The EQ graph prints no word (nullptr). The slide switch gives its 84 width explicitly, and the
// picture sets nothing for it.
inline constexpr Place kOverdrive[] = {
    {kKnob, 366, 104, 0, 0, "LOW CUT"},
    {kKnob, 536, 104, 0, 0, "DRIVE"},
    {kKnob, 800, 104, 0, 0, "DIRECT"},
    {kAmountKnob, 364, 22, 0, 0, "OUTPUT"},
    {kAmountKnob, 452, 100, 0, 0, "WAH RANGE"},
    {kSlideSwitch, 514, 22, 84, 60, "MODE"},
    {kLed, 468, 56, 36, 32, "WAH"},
    {kLed, 812, 20, 36, 32, "CAB"},
    {kEqGraph, 614, 28, 168, 106, nullptr},
};
// The four LEDs carry 1 to 4 as their words; LED words are printed beside the control, not above
// it.
inline constexpr Place kFourBandEq[] = {
    {kKnob, 594, 24, 0, 0, "TRIM"},
    {kKnob, 594, 104, 0, 0, "FREQ"},
    {kKnob, 696, 104, 0, 0, "Q"},
    {kKnob, 800, 104, 0, 0, "GAIN"},
    {kSlideSwitch, 780, 22, 84, 60, "TYPE"},
    {kLed, 372, 142, 32, 32, "1"},
    {kLed, 424, 142, 32, 32, "2"},
    {kLed, 478, 142, 32, 32, "3"},
    {kLed, 530, 142, 32, 32, "4"},
    {kEqGraph, 332, 28, 246, 108, nullptr},
};
// The four LEDs below the tap editor are 48 wide and start 50 apart; the last ends at 774, inside
// the editor's span of 560 to 786.
inline constexpr Place kMultiTapChorus[] = {
    {kKnob, 398, 24, 0, 0, "DEPTH"},
    {kKnob, 398, 104, 0, 0, "DELAY"},
    {kKnob, 478, 24, 0, 0, "PAN"},
    {kKnob, 478, 104, 0, 0, "LEVEL"},
    {kKnob, 800, 24, 0, 0, "LFO"},
    {kAmountKnob, 798, 100, 0, 0, "FEEDBACK"},
    {kLed, 576, 126, 48, 32, "1"},
    {kLed, 626, 126, 48, 32, "2"},
    {kLed, 676, 126, 48, 32, "3"},
    {kLed, 726, 126, 48, 32, "4"},
    {kMultiTap, 560, 10, 226, 120, nullptr},
};
// BLEND and POINT share x 592, one above the other.
inline constexpr Place kExciterEnhancer[] = {
    {kKnob, 386, 104, 0, 0, "TRIM"},
    {kKnob, 490, 104, 0, 0, "LOW"},
    {kKnob, 490, 24, 0, 0, "HIGH"},
    {kKnob, 696, 24, 0, 0, "DELAY L"},
    {kKnob, 696, 104, 0, 0, "DELAY R"},
    {kAmountKnob, 592, 100, 0, 0, "BLEND"},
    {kAmountKnob, 592, 20, 0, 0, "POINT"},
    {kAmountKnob, 798, 100, 0, 0, "DEPTH"},
};
inline constexpr Place kDecimator[] = {
    {kKnob, 386, 104, 0, 0, "HIGH DAMP"},
    {kKnob, 524, 104, 0, 0, "RESOLUTION"},
    {kAmountKnob, 524, 20, 0, 0, "FS"},
    {kAmountKnob, 798, 100, 0, 0, "OUTPUT"},
    {kAmountKnob, 660, 100, 0, 0, "LFO FREQ"},
    {kAmountKnob, 660, 20, 0, 0, "LFO DEPTH"},
    {kLed, 398, 38, 36, 32, "PRE LPF"},
};
// The three LEDs carry roman numerals as their words.
inline constexpr Place kDistortion[] = {
    {kKnob, 594, 66, 0, 0, "DRIVE"},
    {kKnob, 696, 62, 0, 0, "TONE"},
    {kKnob, 798, 62, 0, 0, "MIX"},
    {kLed, 368, 83, 32, 32, "I"},
    {kLed, 431, 83, 32, 32, "II"},
    {kLed, 492, 83, 32, 32, "III"},
};
// The LCD at (344, 126) prints no word; the SYNC LED sits beside it at x 430.
inline constexpr Place kTalkingModulator[] = {
    {kKnob, 800, 104, 0, 0, "TOP"},
    {kKnob, 696, 104, 0, 0, "CENTER"},
    {kKnob, 594, 104, 0, 0, "BOTTOM"},
    {kKnob, 696, 24, 0, 0, "FORMANT"},
    {kKnob, 800, 24, 0, 0, "RESONANCE"},
    {kAmountKnob, 590, 22, 0, 0, "VOICE"},
    {kAmountKnob, 488, 100, 0, 0, "LFO"},
    {kSlideSwitchH, 368, 38, 60, 48, "SWEEP"},
    {kLed, 430, 128, 36, 32, "SYNC"},
    {kLcd, 344, 126, 60, 16, nullptr},
};
// The switch (368, 38, 60 x 36), the SYNC LED at (502, 126) and the LCD at (500, 42) recur exactly
// in kPhaser.
inline constexpr Place kFlanger[] = {
    {kKnob, 386, 104, 0, 0, "SHAPE"},
    {kKnob, 594, 24, 0, 0, "L-R PHASE"},
    {kKnob, 696, 24, 0, 0, "DELAY"},
    {kKnob, 696, 104, 0, 0, "DEPTH"},
    {kKnob, 800, 24, 0, 0, "FEEDBACK"},
    {kKnob, 800, 104, 0, 0, "HIGH DAMP"},
    {kAmountKnob, 592, 100, 0, 0, "LFO"},
    {kSlideSwitchH, 368, 38, 60, 36, "WAVE"},
    {kLed, 502, 126, 36, 32, "SYNC"},
    {kLcd, 500, 42, 60, 16, nullptr},
};
inline constexpr Place kPhaser[] = {
    {kKnob, 386, 104, 0, 0, "SHAPE"},
    {kKnob, 594, 24, 0, 0, "L-R PHASE"},
    {kKnob, 696, 24, 0, 0, "MANUAL"},
    {kKnob, 800, 24, 0, 0, "RESONANCE"},
    {kKnob, 800, 104, 0, 0, "HIGH DAMP"},
    {kAmountKnob, 592, 100, 0, 0, "LFO"},
    {kAmountKnob, 694, 100, 0, 0, "DEPTH"},
    {kSlideSwitchH, 368, 38, 60, 36, "WAVE"},
    {kLed, 502, 126, 36, 32, "SYNC"},
    {kLcd, 500, 42, 60, 16, nullptr},
};
inline constexpr Place kEnsemble[] = {
    {kKnob, 490, 66, 0, 0, "HIGH DAMP"},
    {kKnob, 594, 66, 0, 0, "STEREO"},
    {kAmountKnob, 696, 62, 0, 0, "INTENSITY"},
};
// The LCD place (344, 126, 60 x 16) is the Talking Modulator's; here SYNC sits at y 126, not 128.
inline constexpr Place kStereoCrossDelay[] = {
    {kKnob, 490, 104, 0, 0, "TIME L"},
    {kKnob, 594, 104, 0, 0, "TIME R"},
    {kKnob, 800, 26, 0, 0, "HIGH DAMP"},
    {kKnob, 696, 26, 0, 0, "LOW DAMP"},
    {kKnob, 800, 104, 0, 0, "SPREAD"},
    {kAmountKnob, 486, 22, 0, 0, "FB L"},
    {kAmountKnob, 590, 22, 0, 0, "FB R"},
    {kAmountKnob, 694, 100, 0, 0, "TRIM"},
    {kSlideSwitchH, 368, 38, 60, 36, "ST/CROSS"},
    {kLed, 430, 126, 36, 32, "SYNC"},
    {kLcd, 344, 126, 60, 16, nullptr},
};
// The LCDs come in pairs. The upper one at y 30 carries L, C or R, and the lower one at y 66 has
// no word. The pairs start 81 units apart: 480, 561, 642.
inline constexpr Place kLcrDelay[] = {
    {kKnob, 478, 104, 0, 0, "L LEVEL"},
    {kKnob, 558, 104, 0, 0, "C LEVEL"},
    {kKnob, 640, 104, 0, 0, "R LEVEL"},
    {kKnob, 720, 104, 0, 0, "SPREAD"},
    {kKnob, 800, 24, 0, 0, "HIGH DAMP"},
    {kKnob, 800, 104, 0, 0, "LOW DAMP"},
    {kAmountKnob, 366, 100, 0, 0, "TRIM"},
    {kAmountKnob, 718, 20, 0, 0, "FEEDBACK"},
    {kLcd, 480, 30, 48, 16, "L"},
    {kLcd, 480, 66, 48, 16, nullptr},
    {kLcd, 561, 30, 48, 16, "C"},
    {kLcd, 561, 66, 48, 16, nullptr},
    {kLcd, 642, 30, 48, 16, "R"},
    {kLcd, 642, 66, 48, 16, nullptr},
};
inline constexpr Place kReverb[] = {
    {kKnob, 386, 104, 0, 0, "PRE DELAY"},
    {kKnob, 386, 24, 0, 0, "PRE THRU"},
    {kKnob, 524, 104, 0, 0, "EQ TRIM"},
    {kKnob, 662, 24, 0, 0, "EQ HIGH"},
    {kKnob, 662, 104, 0, 0, "EQ LOW"},
    {kKnob, 800, 24, 0, 0, "HIGH DAMP"},
    {kKnob, 800, 104, 0, 0, "TIME"},
};
// Four LEDs in a 2 x 2 grid: x 388 and 473, y 30 and 96.
inline constexpr Place kFeedbackReverb[] = {
    {kKnob, 696, 66, 0, 0, "TIME"},
    {kKnob, 594, 66, 0, 0, "TONE"},
    {kKnob, 800, 66, 0, 0, "LEVEL"},
    {kLed, 388, 30, 32, 32, "SPACE"},
    {kLed, 473, 30, 32, 32, "RISER"},
    {kLed, 388, 96, 32, 32, "SUBMARINE"},
    {kLed, 473, 96, 32, 32, "HORROR"},
};

// Builds a PanelLayout and counts the places with sizeof, which needs a true array: a pointer
// argument would give a wrong count.
#define FXLAYOUT_PANEL(name, title, places) {name, title, places, int32_t(sizeof places / sizeof places[0])}
// One entry per background picture. This order is its own and does not follow the order in which
// the type arrays above are declared.
inline constexpr PanelLayout kPanels[] = {
    FXLAYOUT_PANEL("VQ6_Effect_Background_DynamicCompressor", "DYNAMIC COMPRESSOR", kDynamicCompressor),
    FXLAYOUT_PANEL("VQ6_Effect_Background_OverdriveHighGain", "OVERDRIVE / WAH", kOverdrive),
    FXLAYOUT_PANEL("VQ6_Effect_Background_4BandEQ", "4 BAND EQ", kFourBandEq),
    FXLAYOUT_PANEL("VQ6_Effect_Background_ExciterEnhancer", "EXCITER / ENHANCER", kExciterEnhancer),
    FXLAYOUT_PANEL("VQ6_Effect_Background_TalkingModulator", "TALKING MODULATOR", kTalkingModulator),
    FXLAYOUT_PANEL("VQ6_Effect_Background_Decimator", "DECIMATOR", kDecimator),
    FXLAYOUT_PANEL("VQ6_Effect_Background_MultiTapChorus", "MULTITAP CHORUS / DELAY", kMultiTapChorus),
    FXLAYOUT_PANEL("VQ6_Effect_Background_Flanger", "FLANGER", kFlanger),
    FXLAYOUT_PANEL("VQ6_Effect_Background_Phaser", "PHASER", kPhaser),
    FXLAYOUT_PANEL("VQ6_Effect_Background_StereoCrossDelay", "STEREO / CROSS DELAY", kStereoCrossDelay),
    FXLAYOUT_PANEL("VQ6_Effect_Background_LCRBPMDelay", "L/C/R BPM DELAY", kLcrDelay),
    FXLAYOUT_PANEL("VQ6_Effect_Background_Reverb", "REVERB", kReverb),
    FXLAYOUT_PANEL("VQ6_Effect_Background_MultibandLimiter", "MULTI BAND LIMITER", kMultibandLimiter),
    FXLAYOUT_PANEL("VQ6_Effect_Background_DravinEnsemble", "ENSEMBLE", kEnsemble),
    FXLAYOUT_PANEL("VQ6_Effect_Background_Compressor", "COMPRESSOR", kCompressor),
    FXLAYOUT_PANEL("VQ6_Effect_Background_MasteringLimiter", "MASTERING LIMITER", kMasteringLimiter),
    FXLAYOUT_PANEL("VQ6_Effect_Background_Distortion", "DISTORTION", kDistortion),
    FXLAYOUT_PANEL("VQ6_Effect_Background_FbReverb", "FEEDBACK REVERB", kFeedbackReverb),
};
#undef FXLAYOUT_PANEL

}  // namespace fxlayout

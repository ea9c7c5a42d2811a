// Where every control of the edit page sits, in page units (pixels of the
// double-resolution art; the page is 1854 x 1216), with the skin picture it
// shows and the word printed on the panel beside it. One row per control, in
// the row order of the page's control tables of each kind.
//
// The edit page builds its controls at these places, and the art generator
// draws the panel's section frames and printed labels from the same rows, so
// the printing always lines up with the controls.
#pragma once

#include <cstdint>

#include "editor/skin_bitmap_set.h"

namespace VQ6 {

struct PanelPlace
{
    int16_t x;
    int16_t y;
    int16_t skin;   // picture id, -1 when the control has none
    int16_t width;  // LEDs: the width shown (0 = the picture's); edit texts: columns; otherwise 0
    const char* silk;  // the label printed on the panel, or null
};

// 'knob': 43 rows.
inline constexpr PanelPlace kEditKnobPlaces[] = {
    {824, 48, kSkinLargeBeigeKnob, 0, "TUNE"},
    {1070, 48, kSkinLargeBeigeKnob, 0, "SEMITONE"},
    {1190, 48, kSkinLargeBeigeKnob, 0, "LEVEL"},
    {824, 212, kSkinLargeBeigeKnob, 0, "TUNE"},
    {1070, 212, kSkinLargeBeigeKnob, 0, "SEMITONE"},
    {1190, 212, kSkinLargeBeigeKnob, 0, "LEVEL"},
    {824, 380, kSkinLargeBeigeKnob, 0, "TUNE"},
    {1070, 380, kSkinLargeBeigeKnob, 0, "SEMITONE"},
    {1190, 380, kSkinLargeBeigeKnob, 0, "LEVEL"},
    {824, 544, kSkinLargeBeigeKnob, 0, "TUNE"},
    {1070, 544, kSkinLargeBeigeKnob, 0, "SEMITONE"},
    {1190, 544, kSkinLargeBeigeKnob, 0, "LEVEL"},
    {698, 380, kSkinLargeWhiteKnob, 0, "TRANSPOSE"},
    {698, 48, kSkinLargeWhiteKnob, 0, "PORTAMENTO"},
    {698, 212, kSkinLargeWhiteKnob, 0, "DETUNE"},
    {450, 48, kSkinLargeWhiteKnob, 0, "INTENSITY"},
    {574, 48, kSkinLargeWhiteKnob, 0, "WIDTH"},
    {1316, 544, kSkinLargeWhiteKnob, 0, "NOISE"},
    {1316, 48, kSkinLargeWhiteKnob, 0, "CUTOFF"},
    {1440, 48, kSkinLargeWhiteKnob, 0, "RESONANCE"},
    {1564, 48, kSkinLargeWhiteKnob, 0, "EG INT"},
    {1688, 48, kSkinLargeWhiteKnob, 0, "KBD TRACK"},
    {1316, 212, kSkinLargeWhiteKnob, 0, "ATTACK"},
    {1440, 212, kSkinLargeWhiteKnob, 0, "DECAY"},
    {1564, 212, kSkinLargeWhiteKnob, 0, "SUSTAIN"},
    {1688, 212, kSkinLargeWhiteKnob, 0, "RELEASE"},
    {1316, 380, kSkinLargeWhiteKnob, 0, "ATTACK"},
    {1440, 380, kSkinLargeWhiteKnob, 0, "DECAY"},
    {1564, 380, kSkinLargeWhiteKnob, 0, "SUSTAIN"},
    {1688, 380, kSkinLargeWhiteKnob, 0, "RELEASE"},
    {326, 212, kSkinLargeWhiteKnob, 0, "X-MOD INT"},
    {450, 212, kSkinLargeWhiteKnob, 0, "FM INT"},
    {80, 212, kSkinLargeWhiteKnob, 0, "FREQUENCY"},
    {204, 212, kSkinLargeWhiteKnob, 0, "FREQUENCY"},
    {80, 212, kSkinLargeWhiteKnob, 0, nullptr},  // MG 1 Times, in the frequency knob's place
    {204, 212, kSkinLargeWhiteKnob, 0, nullptr},  // MG 2 Times
    {1440, 544, kSkinLargeWhiteKnob, 0, "BEND RANGE"},
    {1448, 888, kSkinSmallBeigeKnob, 0, "DETUNE"},
    {1522, 888, kSkinSmallBeigeKnob, 0, "SPREAD"},
    {1596, 888, kSkinSmallBeigeKnob, 0, "ANALOG"},
    {1564, 544, kSkinLargeWhiteKnob, 0, "PAN"},
    {1688, 544, kSkinLargeWhiteKnob, 0, "VOLUME"},
    {1688, 892, kSkinLargeWhiteKnob, 0, "MASTER"},
};

// 'slkb': 6 rows. Icons of the waveforms are printed at the positions.
inline constexpr PanelPlace kEditSelectKnobPlaces[] = {
    {946, 48, kSkinSelectKnobBeige4, 0, nullptr},
    {946, 212, kSkinSelectKnobBeige4, 0, nullptr},
    {946, 380, kSkinSelectKnobBeige4, 0, nullptr},
    {946, 544, kSkinSelectKnobBeige4, 0, nullptr},
    {80, 380, kSkinSelectKnobGray5, 0, nullptr},
    {204, 380, kSkinSelectKnobGray5, 0, nullptr},
};

// 'swtc': 8 rows.
inline constexpr PanelPlace kEditSwitchPlaces[] = {
    {354, 386, kSkinSwitchYellow, 0, "VCO MOD"},
    {86, 550, kSkinSwitchYellow, 0, "ON"},
    {154, 550, kSkinSwitchBeige, 0, "LATCH"},
    {1010, 904, kSkinSwitchLightGray, 0, "CHORD"},
    {1078, 904, kSkinSwitchLightGray, 0, "UNISON"},
    {1146, 904, kSkinSwitchLightGray, 0, "ORIG POLY"},
    {1212, 904, kSkinSwitchLightGray, 0, "POLY"},
    {946, 904, kSkinSwitchBeige, 0, "HOLD"},
};

// 'slsw': 5 rows; the positions' names are printed beside the lever, the
// highest value at the top.
inline constexpr PanelPlace kEditSlideSwitchPlaces[] = {
    {446, 384, kSkinSlideSwitch3, 0, "TYPE"},
    {570, 386, kSkinSlideSwitch2, 0, "MODE"},
    {570, 218, kSkinSlideSwitch2, 0, nullptr},
    {328, 74, kSkinSlideSwitch3, 0, "SOURCE"},
    {1292, 902, kSkinSlideSwitch2, 0, "TRIGGER"},
};

// The names of the slide switches' positions, value 0 first.
inline constexpr const char* kEditSlideSwitchPositions[][3] = {
    {"X-MOD", "SYNC+X", "SYNC"},
    {"DOUBLE", "SINGLE", nullptr},
    {"MG 1", "VCF EG", nullptr},
    {"MG 2", "MG 1", "VCF EG"},
    {"MULTI", "SINGLE", nullptr},
};

// 'txsw': the category display.
inline constexpr PanelPlace kEditTextSwitchPlace = {259, 917, kSkinButtonCategory, 21, nullptr};

// 'led ': 14 rows.
inline constexpr PanelPlace kEditLedPlaces[] = {
    {978, 150, kSkinLedRedBlue2, 0, nullptr},
    {978, 316, kSkinLedRedBlue2, 0, nullptr},
    {978, 482, kSkinLedRedBlue2, 0, nullptr},
    {978, 648, kSkinLedRedBlue2, 0, nullptr},
    {120, 322, kSkinLedRedBlue8, 0, nullptr},
    {242, 322, kSkinLedRedBlue8, 0, nullptr},
    {78, 76, kSkinLedRedBlue2, 31, "KEY"},
    {138, 76, kSkinLedRedBlue2, 31, "BPM"},
    {202, 76, kSkinLedRedBlue2, 31, "KEY"},
    {262, 76, kSkinLedRedBlue2, 31, "BPM"},
    {340, 652, kSkinLedRedBlue2, 34, "A"},  // below the fourth routing's fields
    {394, 652, kSkinLedRedBlue2, 34, "B"},
    {338, 38, kSkinLedRedBlue2, 38, "BIPOLAR"},
    {576, 186, kSkinLedRedBlue2, 38, "BIPOLAR"},
};

// 'bttn': 23 rows. Buttons whose picture carries its own word have no silk.
inline constexpr PanelPlace kEditButtonPlaces[] = {
    {758, 958, kSkinButtonWhiteLed, 0, "EDIT"},
    {844, 958, kSkinButtonWhiteLed, 0, "GLOBAL"},
    {96, 920, kSkinButtonBrowser, 0, nullptr},
    {674, 874, kSkinButtonBlackLed, 0, "COMPARE"},
    {674, 958, kSkinButtonBlackLed, 0, "AUDITION"},
    {758, 874, kSkinButtonBlackLed, 0, "FILE"},
    {846, 874, kSkinButtonRed, 0, "WRITE"},
    {521, 884, kSkinButtonUtility, 0, nullptr},
    {259, 998, kSkinButtonLoad, 0, nullptr},
    {391, 998, kSkinButtonSave, 0, nullptr},
    {522, 998, kSkinButtonCancel, 0, nullptr},
    {225, 950, kSkinButtonArrowRight, 0, nullptr},
    {191, 950, kSkinButtonArrowLeft, 0, nullptr},
    {225, 950, kSkinButtonArrowRight, 0, nullptr},
    {191, 950, kSkinButtonArrowLeft, 0, nullptr},
    {620, 917, kSkinButtonChordMemoryEdit, 0, nullptr},
    {553, 999, kSkinButtonOkSmall, 0, nullptr},
    {452, 999, kSkinButtonCancelSmall, 0, nullptr},
    {521, 884, kSkinButtonUtility, 0, nullptr},
    {306, 999, kSkinButtonPlus, 0, nullptr},
    {270, 999, kSkinButtonMinus, 0, nullptr},
    {620, 950, kSkinButtonProgramInfoEdit, 0, nullptr},
    {191, 917, kSkinButtonFilter, 0, nullptr},
};

// 'edtx': 37 rows; width = columns, skin = the font sheet.
inline constexpr PanelPlace kEditTextPlaces[] = {
    {122, 134, kSkinFontLightBlue, 5, nullptr},
    {244, 134, kSkinFontLightBlue, 5, nullptr},
    {353, 543, kSkinFontLightBlue, 14, "SOURCE"},
    {521, 543, kSkinFontLightBlue, 13, "DESTINATION"},
    {710, 543, kSkinFontLightBlue, 6, "INTENSITY"},
    {353, 571, kSkinFontLightBlue, 14, nullptr},
    {521, 571, kSkinFontLightBlue, 13, nullptr},
    {710, 571, kSkinFontLightBlue, 6, nullptr},
    {353, 599, kSkinFontLightBlue, 14, nullptr},
    {521, 599, kSkinFontLightBlue, 13, nullptr},
    {710, 599, kSkinFontLightBlue, 6, nullptr},
    {353, 627, kSkinFontLightBlue, 14, nullptr},
    {521, 627, kSkinFontLightBlue, 13, nullptr},
    {710, 627, kSkinFontLightBlue, 6, nullptr},
    {353, 543, kSkinFontLightBlue, 14, nullptr},
    {521, 543, kSkinFontLightBlue, 13, nullptr},
    {710, 543, kSkinFontLightBlue, 6, nullptr},
    {353, 571, kSkinFontLightBlue, 14, nullptr},
    {521, 571, kSkinFontLightBlue, 13, nullptr},
    {710, 571, kSkinFontLightBlue, 6, nullptr},
    {353, 599, kSkinFontLightBlue, 14, nullptr},
    {521, 599, kSkinFontLightBlue, 13, nullptr},
    {710, 599, kSkinFontLightBlue, 6, nullptr},
    {353, 627, kSkinFontLightBlue, 14, nullptr},
    {521, 627, kSkinFontLightBlue, 13, nullptr},
    {710, 627, kSkinFontLightBlue, 6, nullptr},
    {234, 601, kSkinFontLightBlue, 5, "RANGE"},
    {234, 535, kSkinFontLightBlue, 5, "MODE"},
    {1396, 885, kSkinFontLightBlue, 3, "VOICES"},
    {1396, 949, kSkinFontLightBlue, 2, "UNISON"},
    {280, 953, kSkinFontHelvB11, 17, nullptr},
    {591, 953, kSkinFontHelvB11, 1, nullptr},
    {280, 985, kSkinFontBlue, 24, nullptr},
    {280, 1009, kSkinFontBlue, 24, nullptr},
    {358, 985, kSkinFontBlue, 14, nullptr},
    {358, 1010, kSkinFontBlue, 3, nullptr},
    {344, 1004, kSkinFontBlue, 8, nullptr},
};

// Glyph cell of the 5 x 7 font sheets and of the program name's font.
inline constexpr int16_t kEditTextGlyphHeight = 16;

// 'ghst': the two logo areas (x, y, w, h) that open the about page.
struct PanelArea
{
    int16_t x, y, w, h;
};
inline constexpr PanelArea kEditPanelLogoArea = {64, 29, 240, 40};
inline constexpr PanelArea kEditMakerLogoArea = {53, 1126, 93, 33};

// 'whel', 'kbd ', 'cdmr'.
inline constexpr PanelPlace kEditWheelPlaces[] = {
    {171, 1090, kSkinWheel, 0, "PITCH"},
    {229, 1090, kSkinWheel, 0, "MOD"},
};
inline constexpr PanelPlace kEditKeyboardPlace = {272, 1060, kSkinControllerKeyboard, 0, nullptr};
inline constexpr PanelPlace kEditChordKeyboardPlace = {191, 919, kSkinChordMemoryKeyboard, 0, nullptr};

// Pictures the page paints itself.
inline constexpr PanelPlace kEditEffect1Place = {58, 686, kSkinEffect1Background, 0, nullptr};
inline constexpr PanelPlace kEditEffect2Place = {932, 686, kSkinEffect2Background, 0, nullptr};
inline constexpr PanelPlace kEditScaleTimesPlaces[] = {
    {72, 137, kSkinSilkKnobScaleTimes, 0, nullptr},
    {195, 137, kSkinSilkKnobScaleTimes, 0, nullptr},
};
inline constexpr PanelPlace kEditVirtualPatchNumbersPlace = {320, 538, kSkinVirtualPatch1234, 0, nullptr};
// The note that Hold is off while the arpeggiator runs: under the Hold switch,
// below the key-assign section.
inline constexpr PanelPlace kEditDisabledHoldPlace = {940, 1012, kSkinSilkDisabledHold, 0, nullptr};

// The program display: the dark window behind the program name, info texts,
// category field and chord keyboard.
inline constexpr PanelArea kEditProgramDisplayArea = {188, 906, 484, 150};

// The parts of the panel a control may lie in: the framed sections the art
// prints, and the unframed strips and wells (logos, the MG lamp row, the
// program display, the console of mode buttons, the keyboard bed). Every
// control of the page lies wholly inside one of them.
struct PanelSection
{
    PanelArea area;
    const char* name;
};
inline constexpr PanelSection kEditPanelSections[] = {
    {{56, 24, 256, 46}, "panel logo"},
    {{64, 70, 256, 34}, "MG lamps"},
    {{64, 104, 256, 386}, "MG"},
    {{64, 504, 256, 170}, "ARPEGGIATOR"},
    {{322, 20, 362, 156}, "PWM"},
    {{322, 184, 362, 306}, "VCO MOD"},
    {{320, 504, 478, 170}, "VIRTUAL PATCH"},
    {{690, 20, 118, 470}, "PITCH"},
    {{816, 20, 484, 156}, "VCO 1"},
    {{816, 184, 484, 156}, "VCO 2"},
    {{816, 352, 484, 156}, "VCO 3"},
    {{816, 516, 484, 156}, "VCO 4"},
    {{1308, 20, 490, 156}, "VCF"},
    {{1308, 184, 490, 160}, "VCF EG"},
    {{1308, 352, 490, 160}, "VCA EG"},
    {{1308, 516, 490, 160}, "NOISE / PITCH BEND / OUTPUT"},
    {{90, 876, 582, 180}, "program display"},
    {{670, 868, 264, 168}, "console"},
    {{938, 876, 452, 132}, "KEY ASSIGN"},
    {{1392, 876, 288, 132}, "VOICES"},
    {{1684, 876, 114, 132}, "MASTER"},
    {{160, 1052, 1680, 160}, "keyboard"},
    {{44, 1110, 112, 64}, "maker logo"},
};

static_assert(sizeof kEditKnobPlaces / sizeof kEditKnobPlaces[0] == 43);
static_assert(sizeof kEditSelectKnobPlaces / sizeof kEditSelectKnobPlaces[0] == 6);
static_assert(sizeof kEditSwitchPlaces / sizeof kEditSwitchPlaces[0] == 8);
static_assert(sizeof kEditSlideSwitchPlaces / sizeof kEditSlideSwitchPlaces[0] == 5);
static_assert(sizeof kEditLedPlaces / sizeof kEditLedPlaces[0] == 14);
static_assert(sizeof kEditButtonPlaces / sizeof kEditButtonPlaces[0] == 23);
static_assert(sizeof kEditTextPlaces / sizeof kEditTextPlaces[0] == 37);

}  // namespace VQ6

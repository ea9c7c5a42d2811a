// Where every control of the global page sits (page units; the page is
// 1854 x 868 at the editor's top-left), with the word printed beside it. The
// global page builds its controls at these places and the art generator
// prints the page's sections and labels from the same rows.
#pragma once

#include "editor/edit_page_layout.h"

namespace VQ6 {

// 'edtx': 37 rows; width = columns, skin = the font sheet.
inline constexpr PanelPlace kGlobalTextPlaces[] = {
    {798, 110, kSkinFontBlack, 4, nullptr},
    {916, 110, kSkinFontBlack, 2, nullptr},
    {840, 110, kSkinFontBlack, 6, nullptr},
    {680, 240, kSkinFontBlack, 20, "SCALE TYPE"},
    {1132, 240, kSkinFontBlack, 2, "KEY"},
    {696, 424, kSkinFontBlack, 3, "C"},
    {726, 376, kSkinFontBlack, 3, "C#"},
    {768, 424, kSkinFontBlack, 3, "D"},
    {812, 376, kSkinFontBlack, 3, "D#"},
    {840, 424, kSkinFontBlack, 3, "E"},
    {912, 424, kSkinFontBlack, 3, "F"},
    {938, 376, kSkinFontBlack, 3, "F#"},
    {984, 424, kSkinFontBlack, 3, "G"},
    {1024, 376, kSkinFontBlack, 3, "G#"},
    {1056, 424, kSkinFontBlack, 3, "A"},
    {1110, 376, kSkinFontBlack, 3, "A#"},
    {1128, 424, kSkinFontBlack, 3, "B"},
    {116, 112, kSkinFontBlack, 20, "MIDI 1"},
    {116, 240, kSkinFontBlack, 20, "MIDI 2"},
    {116, 366, kSkinFontBlack, 20, "MIDI 3"},
    {116, 494, kSkinFontBlack, 20, "MIDI 4"},
    {1276, 316, kSkinFontBlack, 16, "1"},
    {1276, 386, kSkinFontBlack, 16, "2"},
    {1276, 454, kSkinFontBlack, 16, "3"},
    {1276, 522, kSkinFontBlack, 16, "4"},
    {1276, 590, kSkinFontBlack, 16, "5"},
    {1276, 658, kSkinFontBlack, 16, "6"},
    {1276, 726, kSkinFontBlack, 16, "7"},
    {1276, 794, kSkinFontBlack, 16, "8"},
    {1556, 316, kSkinFontBlack, 16, "9"},
    {1556, 386, kSkinFontBlack, 16, "10"},
    {1556, 454, kSkinFontBlack, 16, "11"},
    {1556, 522, kSkinFontBlack, 16, "12"},
    {1556, 590, kSkinFontBlack, 16, "13"},
    {1556, 658, kSkinFontBlack, 16, "14"},
    {1556, 726, kSkinFontBlack, 16, "15"},
    {1556, 794, kSkinFontBlack, 16, "16"},
};

// 'slsw': 15 rows.
inline constexpr PanelPlace kGlobalSlideSwitchPlaces[] = {
    {544, 88, kSkinSlideSwitch2, 0, "POLARITY"},
    {544, 218, kSkinSlideSwitch2, 0, "POLARITY"},
    {544, 342, kSkinSlideSwitch2, 0, "POLARITY"},
    {544, 470, kSkinSlideSwitch2, 0, "POLARITY"},
    {108, 686, kSkinSlideSwitch2, 0, "CONTROL CHANGE"},
    {236, 686, kSkinSlideSwitch2, 0, "PROGRAM CHANGE"},
    {364, 686, kSkinSlideSwitch2, 0, "AFTER TOUCH"},
    {492, 686, kSkinSlideSwitch2, 0, "CC TO AUTOMATION"},
    {1398, 86, kSkinSlideSwitch2, 0, "CTRL ASSIGN"},
    {1272, 86, kSkinSlideSwitch2, 0, "KEY FOCUS"},
    {1526, 86, kSkinSlideSwitch2, 0, "TOOL TIP"},
    {1654, 86, kSkinSlideSwitch2, 0, "TIP FADE-OUT"},
    {708, 592, kSkinSlideSwitch2, 0, "EFFECT 1"},
    {910, 592, kSkinSlideSwitch2, 0, "EFFECT 2"},
    {1112, 560, kSkinSlideSwitch4, 0, "OUTPUT GAIN"},
};

// The names of the slide switches' positions, value 0 first: the polarity
// switches, the on/off switches, the output gain.
inline constexpr const char* kGlobalPolarityPositions[] = {"+", "+-"};
inline constexpr const char* kGlobalOnOffPositions[] = {"OFF", "ON"};
inline constexpr const char* kGlobalOutputGainPositions[] = {"-12dB", "-6dB", "0dB", "+6dB"};

static_assert(sizeof kGlobalTextPlaces / sizeof kGlobalTextPlaces[0] == 37);
static_assert(sizeof kGlobalSlideSwitchPlaces / sizeof kGlobalSlideSwitchPlaces[0] == 15);

}  // namespace VQ6

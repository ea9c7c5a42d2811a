// The stereo/cross delay panel: the two delay-time knobs (or times counts
// while Tempo Sync is on), high and low damping, spread; the two feedback
// knobs and the input trim; the stereo/cross switch, the Tempo Sync lamp and
// the base-note display.
#include "effects_editor/panels/fx_panel_delay.h"

namespace trov::z7163 {

namespace {

constexpr FxRow kRows[] = {
    FxKnob(0, 33, 490, 104, 1360),
    FxKnob(1, 34, 594, 104, 1360),
    FxKnob(2, 37, 800, 26).Log(20.0f, 20001.0f),
    FxKnob(3, 38, 696, 26).Log(1.0f, 5300.0f),
    FxKnob(4, 40, 800, 104),
    FxAmountKnob(0, 35, 486, 22).Ring(16, 486, kFxPopupRight),
    FxAmountKnob(1, 36, 590, 22).Ring(20, 590, kFxPopupRight),
    FxAmountKnob(2, 39, 694, 100).Ring(24, 694, kFxPopupLeft),
    FxLedRow(0, 41, 430, 126, 36),
};
constexpr FxHintOffset kHints[] = {{32, 0, -9}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4}, {36, 0, -4},
                                   {37, 0, -4}, {38, 0, -4}, {39, 0, -4}, {40, 0, -4}, {41, 0, -9},
                                   {42, 0, -4}, {43, 0, -9}, {44, 0, -4}, {45, 0, -4}, {46, 0, -4}};
constexpr FxSyncRow kSync[] = {
    {fxlayout::kKnob, 0, 41, 44, 1361, false},
    {fxlayout::kKnob, 1, 41, 45, 1361, false},
};
constexpr FxHSlideRow kSlide = {32, 368, 38, 36, true};
// The display is as tall as the other four-character displays.
constexpr FxTempoLcdRow kLcds[] = {{0, 43, 344, 126, 60, 16, false}};

}  // namespace

const FxPanelTable kFx044PanelTable = {"CFx044ControlLayer", 20, kRows, FxCount(kRows),
                                     {kHints, kHints}, {FxCount(kHints), FxCount(kHints)}};
const FxTempoTable kFx044TempoTable = {kSync, 2, &kSlide, kLcds, 1};

}  // namespace trov::z7163

// The phaser panel: LFO shape and L-R phase, manual, resonance and high
// damping; the LFO knob with its Tempo Sync lamp and base-note display; the
// depth knob; the waveform switch.
#include "effects_editor/panels/fx_panel_modulation.h"

namespace trov::z7163 {

namespace {

constexpr FxRow kRows[] = {
    FxKnob(0, 33, 386, 104),
    FxKnob(1, 34, 594, 24, 1800),
    FxKnob(2, 40, 696, 24),
    FxKnob(3, 42, 800, 24),
    FxKnob(4, 43, 800, 104).Log(20.0f, 20001.0f),
    FxAmountKnob(0, 35, 592, 100).Ring(16, 592, kFxPopupRight),
    FxAmountKnob(1, 41, 694, 100).Ring(20, 694, kFxPopupLeft),
    FxLedRow(0, 36, 502, 126, 36),
};
constexpr FxHintOffset kHints[] = {{32, 0, -7}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4}, {36, 0, -9}, {37, 0, -4},
                                   {38, 0, -9}, {39, 0, -4}, {40, 0, -4}, {41, 0, -4}, {42, 0, -4}, {43, 0, -4}};
constexpr FxSyncRow kSync[] = {{fxlayout::kAmountKnob, 0, 36, 39, 1001, true}};
constexpr FxHSlideRow kSlide = {32, 368, 38, 36, true};
constexpr FxTempoLcdRow kLcds[] = {{0, 38, 500, 42, 60, 16, false}};

}  // namespace

const FxPanelTable kFx023PanelTable = {"CFx023ControlLayer", 18, kRows, FxCount(kRows),
                                     {kHints, kHints}, {FxCount(kHints), FxCount(kHints)}};
const FxTempoTable kFx023TempoTable = {kSync, 1, &kSlide, kLcds, 1};

}  // namespace trov::z7163

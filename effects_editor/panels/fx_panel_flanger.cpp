// The flanger panel: LFO shape and L-R phase, delay time, depth, feedback
// and high damping; the LFO knob with its Tempo Sync lamp and base-note
// display; the waveform switch.
#include "effects_editor/panels/fx_panel_modulation.h"

namespace trov::z7163 {

namespace {

constexpr FxRow kRows[] = {
    FxKnob(0, 34, 386, 104),
    FxKnob(1, 35, 594, 24, 1800),
    FxKnob(2, 32, 696, 24),
    FxKnob(3, 41, 696, 104),
    FxKnob(4, 42, 800, 24),
    FxKnob(5, 43, 800, 104).Log(20.0f, 20001.0f),
    FxAmountKnob(0, 36, 592, 100).Ring(16, 592, kFxPopupRight),
    FxLedRow(0, 37, 502, 126, 36),
};
constexpr FxHintOffset kHints[] = {{32, 0, -4}, {33, 0, -7}, {34, 0, -4}, {35, 0, -4}, {36, 0, -4}, {37, 0, -9},
                                   {38, 0, -4}, {39, 0, -9}, {40, 0, -4}, {41, 0, -4}, {42, 0, -4}, {43, 0, -4}};
constexpr FxSyncRow kSync[] = {{fxlayout::kAmountKnob, 0, 37, 40, 1001, true}};
constexpr FxHSlideRow kSlide = {33, 368, 38, 36, true};
constexpr FxTempoLcdRow kLcds[] = {{0, 39, 500, 42, 60, 16, false}};

}  // namespace

const FxPanelTable kFx020PanelTable = {"CFx020ControlLayer", 16, kRows, FxCount(kRows),
                                     {kHints, kHints}, {FxCount(kHints), FxCount(kHints)}};
const FxTempoTable kFx020TempoTable = {kSync, 1, &kSlide, kLcds, 1};

}  // namespace trov::z7163

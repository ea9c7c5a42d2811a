// The L/C/R BPM delay panel: the three delays' levels and spread, high and
// low damping, the input trim and the centre feedback, and six displays:
// each delay's base note and times count.
#include "effects_editor/panels/fx_panel_delay.h"

namespace trov::z7163 {

namespace {

constexpr FxRow kRows[] = {
    FxKnob(0, 36, 478, 104),
    FxKnob(1, 39, 558, 104),
    FxKnob(2, 42, 640, 104),
    FxKnob(3, 47, 720, 104),
    FxKnob(4, 44, 800, 24).Log(20.0f, 20001.0f),
    FxKnob(5, 45, 800, 104).Log(1.0f, 5300.0f),
    FxAmountKnob(0, 46, 366, 100).Ring(20, 366, kFxPopupRight),
    FxAmountKnob(1, 43, 718, 20).Ring(16, 718, kFxPopupLeft),
};
constexpr FxHintOffset kHints[] = {{33, 0, -4}, {34, 0, -9}, {35, 0, -9}, {36, 0, -4}, {37, 0, -9},
                                   {38, 0, -9}, {39, 0, -4}, {40, 0, -9}, {41, 0, -9}, {42, 0, -4},
                                   {43, 0, -4}, {44, 0, -4}, {45, 0, -4}, {46, 0, -4}, {47, 0, -4}};
constexpr FxTempoLcdRow kLcds[] = {
    {0, 34, 480, 30, 48, 16, false}, {1, 35, 480, 66, 48, 16, true}, {2, 37, 561, 30, 48, 16, false},
    {3, 38, 561, 66, 48, 16, true},  {4, 40, 642, 30, 48, 16, false}, {5, 41, 642, 66, 48, 16, true},
};

}  // namespace

const FxPanelTable kFx049PanelTable = {"CFx049ControlLayer", 22, kRows, FxCount(kRows),
                                     {kHints, kHints}, {FxCount(kHints), FxCount(kHints)}};
const FxTempoTable kFx049TempoTable = {nullptr, 0, nullptr, kLcds, 6};

}  // namespace trov::z7163

// The ensemble panel: high damping, stereo width and the intensity knob.
#include "effects_editor/panels/fx_panel_modulation.h"

namespace trov::z7163 {

namespace {

constexpr FxRow kRows[] = {
    FxKnob(0, 32, 490, 66).Log(20.0f, 20001.0f),
    FxKnob(1, 33, 594, 66),
    FxAmountKnob(0, 34, 696, 62).Ring(20, 696, kFxPopupLeft),
};
constexpr FxHintOffset kLeftHints[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}};
constexpr FxHintOffset kRightHints[] = {{32, -4, 0}, {33, -4, 0}, {34, 0, -4}};

}  // namespace

const FxPanelTable kFx999PanelTable = {"CFx999ControlLayer", 28, kRows, FxCount(kRows),
                                     {kLeftHints, kRightHints}, {FxCount(kLeftHints), FxCount(kRightHints)}};

}  // namespace trov::z7163

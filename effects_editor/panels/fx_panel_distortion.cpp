// The exciter/enhancer, decimator and distortion panels.
#include "effects_editor/panels/fx_panel_distortion.h"

#include "effects/unit/fx_vst.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

// ---- "Exciter/Enhancer"
constexpr FxRow kFx011Rows[] = {
    FxKnob(0, 37, 386, 104, 1200),
    FxKnob(1, 38, 490, 104, 1500),
    FxKnob(2, 39, 490, 24, 1500),
    FxKnob(3, 34, 696, 24),
    FxKnob(4, 35, 696, 104),
    FxAmountKnob(0, 32, 592, 100).Ring(16, 592, kFxPopupRight),
    FxAmountKnob(1, 33, 592, 20).Ring(20, 592, kFxPopupRight),
    FxAmountKnob(2, 36, 798, 100).Ring(24, 798, kFxPopupLeft),
};
// Each entry pairs one of the parameters 32 to 39 shown by the rows above with an offset, here (0,
// -4) for all of them.
constexpr FxHintOffset kFx011Hints[] = {{32, 0, -4}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                        {36, 0, -4}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4}};

// ---- "Decimator"
constexpr FxRow kFx014Rows[] = {
    FxKnob(0, 34, 386, 104).Log(20.0f, 20001.0f),
    FxKnob(1, 35, 524, 104),
    FxAmountKnob(0, 33, 524, 20).Log(1000.0f, 48010.0f).Ring(16, 524, kFxPopupRight),
    FxAmountKnob(1, 36, 798, 100).Ring(20, 798, kFxPopupLeft),
    FxAmountKnob(2, 37, 660, 100).Ring(24, 660, kFxPopupLeft),
    FxAmountKnob(3, 38, 660, 20).Ring(28, 660, kFxPopupLeft),
    FxLedRow(0, 32, 398, 38, 36),
};
// The LED row's parameter 32 is set further from its control (-9) than the knobs' parameters (-4).
constexpr FxHintOffset kFx014Hints[] = {{32, 0, -9}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4},
                                        {36, 0, -4}, {37, 0, -4}, {38, 0, -4}};
// Index into kFx014Rows of the sample-rate amount knob (parameter 33, log scale 1000 to 48010);
// WriteRow and SampleRateValue find that row through it, so it must follow any reordering of the
// rows.
constexpr int32_t kFx014SampleRateRow = 2;

// ---- "Distortion"
constexpr FxRow kFx998Rows[] = {
    FxKnob(0, 33, 594, 66),
    FxKnob(1, 34, 696, 62),
    FxKnob(2, 35, 798, 62),
    FxLedRow(0, 32, 368, 83, 32).Map(FxMap::Own).NotFocusable(),
    FxLedRow(1, 32, 431, 83, 32).Map(FxMap::Own).NotFocusable(),
    FxLedRow(2, 32, 492, 83, 32).Map(FxMap::Own).NotFocusable(),
};
constexpr FxHintOffset kFx998Hints[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0}};

}  // namespace

// Each of these tables passes the same hint table for both layout variants, so hint placement does
// not change with the variant.
const FxPanelTable kFx011PanelTable = {"CFx011ControlLayer", 8, kFx011Rows, FxCount(kFx011Rows),
                                     {kFx011Hints, kFx011Hints}, {FxCount(kFx011Hints), FxCount(kFx011Hints)}};
const FxPanelTable kFx014PanelTable = {"CFx014ControlLayer", 12, kFx014Rows, FxCount(kFx014Rows),
                                     {kFx014Hints, kFx014Hints}, {FxCount(kFx014Hints), FxCount(kFx014Hints)}};
const FxPanelTable kFx998PanelTable = {"CFx998ControlLayer", 60, kFx998Rows, FxCount(kFx998Rows),
                                     {kFx998Hints, kFx998Hints}, {FxCount(kFx998Hints), FxCount(kFx998Hints)}};

// ---------------------------------------------------------------- decimator

float CFx014ControlLayer::SampleRateValue(int32_t position)
{
    const float x = PositionToValue(kFx014Rows[kFx014SampleRateRow], position);
    // Positions whose mapped value lies above 0.96 write exactly 1.0, the top of the range: 0.97
    // becomes 1.0, while 0.96 passes unchanged.
    return x > 0.96f ? 1.0f : x;
}

bool CFx014ControlLayer::WriteRow(int32_t row, int32_t value)
{
    // Any other row, and any row while no unit is attached, takes the base write.
    if (row != kFx014SampleRateRow || !m_pUnit)
        return CZ7163FxTypePanel::WriteRow(row, value);
    // Written through setParameterAutomated, so the host records the snapped value rather than the
    // raw one; true tells the caller the row was handled.
    m_pUnit->setParameterAutomated(RowParameter(row), SampleRateValue(value));
    return true;
}

// ---------------------------------------------------------------- distortion

void CFx998ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    // Parameter 32 is the type shared by the three LED rows, which all map it themselves, so it is
    // handled here and never reaches the base.
    if (index == 32)
    {
        // Quantize turns the value into one of three steps; the LED of that step is lit and the
        // other two are cleared.
        const int32_t type = Quantize(value, 3, 0);
        for (int32_t i = 0; i < 3; ++i)
            if (CTgxControl* led = GetControl(fxlayout::kLed, i))
                led->SetValue(i == type ? 1 : 0, redraw);
        return;
    }
    CZ7163FxTypePanel::OnParameterChanged(index, value, redraw);
}

void CFx998ControlLayer::OnValueChanged(CTgxControl* control, int32_t value)
{
    // An LED's index is the type it stands for, turned back into a normalized value over three
    // steps before it is written to parameter 32.
    if (control && uint32_t(control->m_iKind) == fxlayout::kLed && m_pUnit)
    {
        // Press and release alike choose the LED's type.
        m_pUnit->setParameterAutomated(32, StepToNormalized(control->m_iIndex, 3, 0));
        // The panel is redrawn and the hint anchored on the LED here, in place of the base
        // handler, which this branch skips.
        RequestRedraw(false);
        PostHintAnchor(control->m_iKind, control->m_iIndex);
        return;
    }
    CZ7163FxTypePanel::OnValueChanged(control, value);
}

}  // namespace trov::z7163

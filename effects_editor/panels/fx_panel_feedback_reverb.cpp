// The feedback reverb panel: time, tone and level knobs and four lamps that
// choose the kind of reverb (space, riser, submarine, horror).
#include "effects/unit/fx_vst.h"
#include "effects_editor/panels/fx_panel_reverb.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

constexpr FxRow kRows[] = {
    FxKnob(0, 33, 696, 66),
    FxKnob(1, 34, 594, 66),
    FxKnob(2, 35, 800, 66),
    FxLedRow(0, 32, 388, 30, 32).Map(FxMap::Own).NotFocusable().Margin(0).Bracket(0, 0, 0, 0, 0),
    FxLedRow(1, 32, 473, 30, 32).Map(FxMap::Own).NotFocusable().Margin(0).Bracket(0, 0, 0, 0, 0),
    FxLedRow(2, 32, 388, 96, 32).Map(FxMap::Own).NotFocusable().Margin(0).Bracket(0, 0, 0, 0, 0),
    FxLedRow(3, 32, 473, 96, 32).Map(FxMap::Own).NotFocusable().Margin(0).Bracket(0, 0, 0, 0, 0),
};
constexpr FxHintOffset kHints[] = {{32, -4, 0}, {33, -4, 0}, {34, -4, 0}, {35, -4, 0}};

}  // namespace

const FxPanelTable kFx997PanelTable = {"CFx997ControlLayer", 62, kRows, FxCount(kRows),
                                     {kHints, kHints}, {FxCount(kHints), FxCount(kHints)}};

void CFx997ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    if (index == 32)
    {
        const int32_t kind = Quantize(value, 4, 0);
        for (int32_t i = 0; i < 4; ++i)
            if (CTgxControl* led = GetControl(fxlayout::kLed, i))
                led->SetValue(i == kind ? 1 : 0, redraw);
        return;
    }
    CZ7163FxTypePanel::OnParameterChanged(index, value, redraw);
}

void CFx997ControlLayer::OnValueChanged(CTgxControl* control, int32_t value)
{
    if (control && uint32_t(control->m_iKind) == fxlayout::kLed && m_pUnit)
    {
        // Press and release alike write the lamp's kind; the whole panel
        // shows it at the next idle.
        m_pUnit->setParameterAutomated(32, StepToNormalized(control->m_iIndex, 4, 0));
        RequestRedraw(false);
        PostHintAnchor(control->m_iKind, control->m_iIndex);
        return;
    }
    CZ7163FxTypePanel::OnValueChanged(control, value);
}

void CFx997ControlLayer::GetHintAnchor(int32_t kind, int32_t index, TgxPoint* point)
{
    CZ7163FxTypePanel::GetHintAnchor(kind, uint32_t(kind) == fxlayout::kLed ? 0 : index, point);
}

}  // namespace trov::z7163

// The talking modulator panel: the three voice knobs, formant shift and
// resonance; the manual voice control; the sweep LFO's knob with its Tempo
// Sync lamp and base-note display; the sweep-mode switch.
#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_panel_controls.h"
#include "effects_editor/fx_vst_editor.h"
#include "effects_editor/panels/fx_panel_modulation.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

// kRows[5], the first amount knob (parameter 33), is the manual voice control that kManualRow
// names, so kManualRow must follow any reordering here.
constexpr FxRow kRows[] = {
    FxKnob(0, 39, 800, 104).Keys(250, 250),
    FxKnob(1, 40, 696, 104).Keys(250, 250),
    FxKnob(2, 41, 594, 104).Keys(250, 250),
    FxKnob(3, 42, 696, 24).Keys(5, 1),
    FxKnob(4, 43, 800, 24).Keys(10, 1),
    FxAmountKnob(0, 33, 590, 22).Ring(16, 590, kFxPopupRight),
    FxAmountKnob(1, 34, 488, 100).Ring(20, 488, kFxPopupRight),
    FxLedRow(0, 35, 430, 128, 36),
};
constexpr int32_t kManualRow = 5;
constexpr FxHintOffset kHints[] = {{32, 0, -11}, {33, 0, -4}, {34, 0, -4}, {35, 0, -9}, {36, 0, -4}, {37, 0, -9},
                                   {38, 0, -4},  {39, 0, -4}, {40, 0, -4}, {41, 0, -4}, {42, 0, -4}, {43, 0, -4}};
// While parameter 35 is on, the second amount knob (row 6) edits parameter 38 over 1001 positions,
// reversed; its ring stays on parameter 34.
constexpr FxSyncRow kSync[] = {{fxlayout::kAmountKnob, 1, 35, 38, 1001, true}};
constexpr FxHSlideRow kSlide = {32, 368, 38, 48, false};
constexpr FxTempoLcdRow kLcds[] = {{0, 37, 344, 126, 60, 16, false}};

}  // namespace

const FxPanelTable kFx013PanelTable = {"CFx013ControlLayer", 10, kRows, FxCount(kRows),
                                     {kHints, kHints}, {FxCount(kHints), FxCount(kHints)}};
const FxTempoTable kFx013TempoTable = {kSync, 1, &kSlide, kLcds, 1};

// Rows other than the manual one take the tempo panel's ring. The manual knob's ring comes from
// parameters 16 and 18 alone, with the centre always at 0.
void CFx013ControlLayer::UpdateAmountRing(int32_t row, bool redraw)
{
    if (row != kManualRow)
    {
        CZ7163FxTempoPanel::UpdateAmountRing(row, redraw);
        return;
    }
    CTgxControl* knob = GetRowControl(row);
    if (!knob || !m_pUnit)
        return;
    // No amount: a set source spans the whole range and shows its value.
    const float d = m_pUnit->getParameter(16) != 0.0f ? 1.0f : 0.0f;
    // With a source set (d = 1) and parameter 18 at 0.4, the marker lands at Quantize(0.4, 1001,
    // 0), about 400. With no source, d = 0 puts every point at 0.
    const int32_t ring[4][2] = {
        {0, Quantize(0.0f - d, 1001, 0)},
        {2, Quantize(d, 1001, 0)},
        {1, Quantize(0.0f, 1001, 0)},
        {3, Quantize(d * m_pUnit->getParameter(18), 1001, 0)},
    };
    for (const auto& item : ring)
        knob->SetText(item, redraw);
}

// Double-clicking the manual knob opens the modulation editor for source 16 with no second slot
// (−1) and parameter 18, beside the knob at x 590.
bool CFx013ControlLayer::OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    if (control && control == GetRowControl(kManualRow))
    {
        if (m_pEditor)
        {
            m_pEditor->SetupKinetra(16, -1, 18);
            m_pEditor->OpenKinetra(590, 4, kFxPopupRight);
        }
        // The click is consumed even when there is no editor, so the tempo panel's handler never
        // runs for this knob.
        return true;
    }
    // Displays and the other amount knobs fall through to the tempo panel, which handles the
    // displays and then the base panel's amount-knob editor.
    return CZ7163FxTempoPanel::OnDoubleClickHook(control, x, y, modifiers);
}

}  // namespace trov::z7163

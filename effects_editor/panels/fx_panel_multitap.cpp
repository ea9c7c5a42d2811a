// The multi-tap chorus/delay panel.
#include "effects_editor/panels/fx_panel_multitap.h"

#include <cstdio>

#include "effects/unit/fx_vst.h"
#include "framework/TgxInput.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

// Knobs 0-3 follow the chosen tap: depth 34 + 4t, delay 33 + 4t, pan 36 + 4t, level 35 + 4t.
constexpr int32_t kTapKnobBase[4] = {34, 33, 36, 35};
// Rows 0-3 carry tap 0's parameters here, but RowParameter moves them to whichever tap is
// selected. The four LEDs have no parameter (-1) and are mapped by the panel itself, so only the
// code below turns a press into a tap choice.
constexpr FxRow kFx018Rows[] = {
    FxKnob(0, 34, 398, 24, 1500),
    FxKnob(1, 33, 398, 104, 1400),
    FxKnob(2, 36, 478, 24, 1200),
    FxKnob(3, 35, 478, 104, 1500),
    FxKnob(4, 32, 800, 24),
    FxAmountKnob(0, 49, 798, 100).Ring(16, 798, kFxPopupLeft),
    FxLedRow(0, -1, 576, 126, 48).Map(FxMap::Own).NotFocusable(),
    FxLedRow(1, -1, 626, 126, 48).Map(FxMap::Own).NotFocusable(),
    FxLedRow(2, -1, 676, 126, 48).Map(FxMap::Own).NotFocusable(),
    FxLedRow(3, -1, 726, 126, 48).Map(FxMap::Own).NotFocusable(),
};
constexpr FxHintOffset kFx018Hints[] = {
    {32, 0, -4}, {33, 0, -4}, {34, 0, -4}, {35, 0, -4}, {36, 0, -4}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4}, {40, 0, -4},
    {41, 0, -4}, {42, 0, -4}, {43, 0, -4}, {44, 0, -4}, {45, 0, -4}, {46, 0, -4}, {47, 0, -4}, {48, 0, -4}, {49, 0, -4}};
// Used both as the tap editor's position and as its background offset, so the editor draws the
// panel background under itself.
constexpr TgxPoint kTapsAt{560, 10};

// Every LED on this panel is one of the four tap LEDs, so any LED control counts as a tap LED.
bool IsTapLed(const CTgxControl* c)
{
    return c && uint32_t(c->m_iKind) == fxlayout::kLed;
}

}  // namespace

const FxPanelTable kFx018PanelTable = {"CFx018ControlLayer", 14, kFx018Rows, FxCount(kFx018Rows),
                                     {kFx018Hints, kFx018Hints}, {FxCount(kFx018Hints), FxCount(kFx018Hints)}};

CFx018ControlLayer::CFx018ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
    : CZ7163FxTypePanel(unit, typeCode, images, kFx018PanelTable)
{
}

// Rows 0-3 become the chosen tap's parameter, base + 4 × tap; e.g. tap 2, row 1 (delay) gives 33 +
// 8 = 41.
int32_t CFx018ControlLayer::RowParameter(int32_t row) const
{
    if (row >= 0 && row < 4)
        return kTapKnobBase[row] + 4 * m_iTap;
    return CZ7163FxTypePanel::RowParameter(row);
}

// On failure the half-made editor is deleted and m_pTaps is left null, which every later use
// checks.
bool CFx018ControlLayer::CreateExtraControls()
{
    FxMTapParam p;
    p.tap.x = kTapsAt.x;
    p.tap.y = kTapsAt.y;
    p.tap.w = 226;
    p.tap.h = 120;
    p.tap.background = GetBackground(GetLayoutVariant());
    p.tap.bgX = kTapsAt.x;
    p.tap.bgY = kTapsAt.y;
    p.tap.tapCount = 4;
    p.tap.centreX = 106.0f;
    p.tap.centreY = 102.0f;
    p.tap.innerRadius = 34.0f;
    p.tap.outerRadius = 76.0f;
    p.tap.tapSize = 5.0f;
    p.tap.pickRadius = 8.0f;
    p.tap.selectedFill = 0xFFAFEDFCu;
    p.tap.selectedPen = 0xFFC82C1Fu;
    p.tap.reserved1 = 1.5f;
    p.tap.fill = 0x00000000u;
    p.tap.pen = 0xFFD6EBFFu;
    p.tap.penWidth = 1.0f;
    m_pTaps = new (std::nothrow) CZ7163FxCtrlMTap;
    if (!m_pTaps || !m_pTaps->Create(&p, kFxKindMultiTap, 0))
    {
        TraceCreate(m_pTaps ? "Failed to create a MTap." : "Out of memory for a MTap.");
        delete m_pTaps;
        m_pTaps = nullptr;
        return false;
    }
    AddControl(m_pTaps, false);
    // Key focus on click stays off until ShowKeyFocus turns it on.
    m_pTaps->m_bKeyFocusOnClick = 0;
    m_pTaps->m_focusFrameColour = 0;
    m_pTaps->Show(false);
    m_pTaps->m_pListener = this;
    if (m_pUnit)
        for (int32_t t = 0; t < 4; ++t)
        {
            // Kind 2 carries tap t's pan (36 + 4t) then its delay (33 + 4t), the same order
            // OnDataChanged reads them back in.
            const TgxValueData tap{2, t, {m_pUnit->getParameter(36 + 4 * t), m_pUnit->getParameter(33 + 4 * t)}};
            m_pTaps->SetText(&tap, false);
        }
    // Kind 3 marks the selected tap in the editor.
    const TgxValueData select{3, m_iTap, {}};
    m_pTaps->SetText(&select, false);
    return true;
}

void CFx018ControlLayer::DestroyExtraControls()
{
    if (!m_pTaps)
        return;
    // Any open edit is closed before the editor goes. The null check makes a second call do
    // nothing.
    CloseEdit(m_pTaps);
    RemoveControl(m_pTaps);
    m_pTaps->Destroy();
    delete m_pTaps;
    m_pTaps = nullptr;
}

void CFx018ControlLayer::SelectTap(int32_t tap, bool force)
{
    // Out-of-range taps are ignored. Reselecting the current tap does nothing unless forced, which
    // RedrawAll uses to push the LEDs and editor again.
    if (tap < 0 || tap >= 4 || (tap == m_iTap && !force))
        return;
    m_iTap = tap;
    for (int32_t i = 0; i < 4; ++i)
        if (CTgxControl* led = GetControl(fxlayout::kLed, i))
            led->SetValue(i == tap ? 1 : 0, true);
    if (m_pTaps)
    {
        const TgxValueData select{3, tap, {}};
        m_pTaps->SetText(&select, true);
    }
}

void CFx018ControlLayer::RedrawAll()
{
    // The base redraw runs first; the forced selection afterwards puts the LEDs and the editor's
    // marked tap back in step with m_iTap.
    CZ7163FxTypePanel::RedrawAll();
    SelectTap(m_iTap, true);
    for (CTgxControl* c : m_controls)
        if (c)
            c->Refresh(true, false);
    if (m_pTaps)
        m_pTaps->Refresh(true, false);
}

void CFx018ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    CZ7163FxTypePanel::OnParameterChanged(index, value, redraw);
    // Only 33-48 are tap parameters. E.g. index 44: t = 2, which = 3, tap 2's pan.
    if (index < 33 || index > 48 || !m_pTaps)
        return;
    const int32_t t = (index - 33) / 4;
    const int32_t which = (index - 33) % 4;
    // Delay (which 0) sets a tap's distance and pan (which 3) its angle. Depth and level (1, 2) do
    // not move the taps.
    if (which == 0)
    {
        const TgxValueData radius{1, t, {value}};
        m_pTaps->SetText(&radius, true);
    }
    else if (which == 3)
    {
        const TgxValueData angle{0, t, {value}};
        m_pTaps->SetText(&angle, true);
    }
}

void CFx018ControlLayer::ShowKeyFocus()
{
    CZ7163FxTypePanel::ShowKeyFocus();
    if (m_pTaps)
        m_pTaps->m_bKeyFocusOnClick = 1;
}

void CFx018ControlLayer::HideKeyFocus()
{
    CZ7163FxTypePanel::HideKeyFocus();
    if (m_pTaps)
        m_pTaps->m_bKeyFocusOnClick = 0;
}

void CFx018ControlLayer::OnValueChanged(CTgxControl* control, int32_t value)
{
    if (IsTapLed(control))
    {
        // Only the press selects. A release just posts the hint anchor.
        if ((value & kTgxPressBit) != 0)
        {
            SelectTap(control->m_iIndex, false);
            RequestRedraw(false);
        }
        PostHintAnchor(control->m_iKind, control->m_iIndex);
        return;
    }
    CZ7163FxTypePanel::OnValueChanged(control, value);
}

void CFx018ControlLayer::OnDataChanged(CTgxControl* control, const void* data)
{
    // Other controls, missing data and a missing unit fall through to the base class.
    if (!control || control != m_pTaps || !data || !m_pUnit)
    {
        CZ7163FxTypePanel::OnDataChanged(control, data);
        return;
    }
    const auto* d = static_cast<const TgxValueData*>(data);
    const int32_t t = d->index;
    if (t < 0 || t >= 4)
        return;
    // Tells the host a drag is under way; OnMouseUpHook clears it on every release.
    m_pUnit->hostVendorSpecific(kFxHostDragging, 1, nullptr, 0.0f);
    SelectTap(t, false);
    // Only a kind-2 change writes. Both edits are opened before the writes so the host sees each
    // change inside an edit that the release closes. Other kinds only choose the tap.
    if (d->kind == 2)
    {
        OpenEdit(m_pTaps, 36 + 4 * t);
        OpenEdit(m_pTaps, 33 + 4 * t);
        m_pUnit->setParameterAutomated(36 + 4 * t, SanitizeNormalized(d->value[0]));
        m_pUnit->setParameterAutomated(33 + 4 * t, SanitizeNormalized(d->value[1]));
    }
}

bool CFx018ControlLayer::OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    if (control && control == m_pTaps)
    {
        CloseEdit(m_pTaps);  // a drag whose release never came
        if ((modifiers & kTgxModCtrl) != 0)
            return true;  // the editor has no parameter of its own
        // Returning false lets the editor itself handle the press.
        RequestRedraw(false);
        return false;
    }
    return CZ7163FxTypePanel::OnMouseDownHook(control, x, y, modifiers);
}

bool CFx018ControlLayer::OnMouseUpHook(CTgxControl* control, int32_t, int32_t, int32_t)
{
    // Sent on every release, on any control, so a drag flag never outlives the button.
    if (m_pUnit)
        m_pUnit->hostVendorSpecific(kFxHostDragging, 0, nullptr, 0.0f);
    if (control && control == m_pTaps)
        CloseEdit(m_pTaps);
    return false;
}

bool CFx018ControlLayer::OnMouseMoveHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    if (IsTapLed(control))
    {
        if (!IsMenuTracked())
            SetCursor(kFxCursorHand);
        return false;
    }
    if (!control || control != m_pTaps)
        return CZ7163FxTypePanel::OnMouseMoveHook(control, x, y, modifiers);
    if (IsMenuTracked())
        return false;
    // The tap being dragged wins. Otherwise the nearest tap to the pointer is used, with x
    // unscaled to the editor's coordinates and y taken as is.
    int32_t t = m_pTaps->GetPickedTap();
    if (t < 0)
        t = m_pTaps->NearestTap(float(m_pTaps->Unscale(x)), float(y));
    SetCursor(t >= 0 ? kFxCursorHand : kFxCursorArrow);
    if (t < 0)
    {
        ShowParameterHint(-1);
        return false;
    }
    // Zeroed buffers keep the texts empty when there is no unit.
    char title[32], delay[64] = {}, unit[64] = {}, pan[64] = {}, text[200];
    // Taps are shown from 1, so t = 2 gives "Tap3 Delay / Pan".
    std::snprintf(title, sizeof title, "Tap%d Delay / Pan", static_cast<int>(t + 1));
    if (m_pUnit)
    {
        m_pUnit->getParameterDisplay(33 + 4 * t, delay);
        m_pUnit->getParameterLabel(33 + 4 * t, unit);
        m_pUnit->getParameterDisplay(36 + 4 * t, pan);
    }
    std::snprintf(text, sizeof text, "%s%s / %7s", delay, unit, pan);
    // Marks the tap's delay as hinted, then replaces the hint texts with the joined delay and pan.
    ShowParameterHint(33 + 4 * t);
    ShowHintTexts(title, text);
    return false;
}

}  // namespace trov::z7163

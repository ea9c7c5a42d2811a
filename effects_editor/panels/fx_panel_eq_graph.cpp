// The overdrive and four-band EQ panels with their response graphs.
#include "effects_editor/panels/fx_panel_eq_graph.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_vst_editor.h"
#include "framework/TgxInput.h"
#include "framework/TgxUtil.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

// Ranges used to convert between the unit's normalized band parameters and the Hz, dB and Q values
// the graph works in, through Denormalize when showing and Normalize when writing back.
constexpr float kBandMinHz = 20.0f, kBandMaxHz = 20000.0f;
constexpr float kBandMinDb = -18.0f, kBandMaxDb = 18.0f;
constexpr float kMinQ = 0.5f, kMaxQ = 10.0f;

// Builds a graph's layout: the background is drawn from the control's own corner, and the view (16
// to 24000.1 Hz, -20 to 20 dB) is wider than the band range (20 to 20000.1 Hz, -18 to 18 dB), so a
// handle at a band limit still lies inside the plot; only the position, size, band count and
// handle colours differ per panel, and the background image is added in CreateExtraControls.
constexpr TgxEqGraphParam GraphBlock(int32_t x, int32_t y, int32_t w, int32_t h, int32_t bands, uint32_t selectedFill,
                                     uint32_t selectedPen, uint32_t fill, uint32_t pen)
{
    TgxEqGraphParam p;
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    p.bgX = x;
    p.bgY = y;
    p.bandCount = bands;
    p.viewMinHz = 16.0f;
    p.viewMaxHz = 24000.1f;
    p.bandMinHz = 20.0f;
    p.bandMaxHz = 20000.1f;
    p.viewMinDb = -20.0f;
    p.viewMaxDb = 20.0f;
    p.bandMinDb = -18.0f;
    p.bandMaxDb = 18.0f;
    p.curveColour = 0xFFD6EBFFu;
    p.selectedFill = selectedFill;
    p.selectedOutline = selectedPen;
    p.handleFill = fill;
    p.handleOutline = pen;
    return p;
}

// ---- "Overdrive/Hi.G+Wah"
constexpr int32_t kWahRow = 4;
// Row 4 is the wah amount knob that kWahRow names; its Map(FxMap::Own) leaves writing and showing
// it to WriteRow and ShowRowValue of this panel.
constexpr FxRow kFx006Rows[] = {
    FxKnob(0, 37, 366, 104, 1800),
    FxKnob(1, 36, 536, 104, 990),
    FxKnob(2, 47, 800, 104),
    FxAmountKnob(0, 38, 364, 22).Ring(24, 364, kFxPopupRight),
    FxAmountKnob(1, 34, 452, 100).Map(FxMap::Own),  // the wah sweep: its own mapping and ring
    FxSlideRow(0, 35, 514, 22),
    FxLedRow(0, 32, 468, 56, 36),
    FxLedRow(1, 48, 812, 20, 36).Margin(4).Bracket(12, -1, -4, -1, 2),
};
constexpr FxHintOffset kFx006Hints[] = {
    {32, 0, -9}, {33, 0, -4}, {34, 0, -4}, {35, 0, -9}, {36, 0, -4}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4},
    {40, 0, -4}, {41, 0, -4}, {42, 0, -4}, {43, 0, -4}, {44, 0, -4}, {45, 0, -4}, {46, 0, -4}, {47, 0, -4},
    {48, 0, -9}};
// Three bands: frequency parameters 39, 41, 44, gain 40, 43, 46 and Q -1, 42, 45, where -1 marks
// band 0 as having no Q; the fourth slot of each list is unused.
const FxEqGraphTable kFx006Graph = {
    GraphBlock(614, 28, 168, 106, 3, 0xFF000000u, 0xFFC82C1Fu, 0xFF486ABEu, 0xFFC82C1Fu),
    {39, 41, 44, -1},
    {40, 43, 46, -1},
    {-1, 42, 45, -1},
};

// ---- "4 Band EQ"
constexpr int32_t kEqFreqRow = 1, kEqQRow = 2, kEqGainRow = 3, kEqSwitchRow = 4;
// Rows 1 to 4 name band 1's parameters (35, 36, 37) and its type switch (33); RowParameter
// redirects them to whichever band is chosen, and the four LED rows with no parameter choose that
// band.
constexpr FxRow kFx007Rows[] = {
    FxKnob(0, 32, 594, 24, 1200),
    FxKnob(1, 35, 594, 104).Log(20.0f, 20000.0f),
    FxKnob(2, 36, 696, 104),
    FxKnob(3, 37, 800, 104, 1800),
    FxSlideRow(0, 33, 780, 22),
    FxLedRow(0, -1, 372, 142, 32).Map(FxMap::Own).NotFocusable(),
    FxLedRow(1, -1, 424, 142, 32).Map(FxMap::Own).NotFocusable(),
    FxLedRow(2, -1, 478, 142, 32).Map(FxMap::Own).NotFocusable(),
    FxLedRow(3, -1, 530, 142, 32).Map(FxMap::Own).NotFocusable(),
};
constexpr FxHintOffset kFx007Hints[] = {
    {32, 0, -4}, {33, 0, -9}, {34, 0, -9}, {35, 0, -4}, {36, 0, -4}, {37, 0, -4}, {38, 0, -4}, {39, 0, -4},
    {40, 0, -4}, {41, 0, -4}, {42, 0, -4}, {43, 0, -4}, {44, 0, -4}, {45, 0, -4}, {46, 0, -4}};
// Each band's three parameters are consecutive from 35 as frequency, Q, gain, which is the layout
// OnParameterChanged decodes with (index - 35) / 3 and % 3.
const FxEqGraphTable kFx007Graph = {
    GraphBlock(332, 28, 246, 108, 4, 0xFFC82C1Fu, 0xFFC82C1Fu, 0xFFD6EBFFu, 0xFFD6EBFFu),
    {35, 38, 41, 44},
    {37, 40, 43, 46},
    {36, 39, 42, 45},
};

}  // namespace

const FxPanelTable kFx006PanelTable = {"CFx006ControlLayer", 4, kFx006Rows, FxCount(kFx006Rows),
                                     {kFx006Hints, kFx006Hints}, {FxCount(kFx006Hints), FxCount(kFx006Hints)}};
const FxPanelTable kFx007PanelTable = {"CFx007ControlLayer", 6, kFx007Rows, FxCount(kFx007Rows),
                                     {kFx007Hints, kFx007Hints}, {FxCount(kFx007Hints), FxCount(kFx007Hints)}};

// ---------------------------------------------------------------- the graph panels

CZ7163FxEqGraphPanel::CZ7163FxEqGraphPanel(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images,
                                           const FxPanelTable& table, const FxEqGraphTable& graph)
    : CZ7163FxTypePanel(unit, typeCode, images, table), m_graph(graph)
{
}

// The graph is the panel's only extra control, at index 0.
CTgxControl* CZ7163FxEqGraphPanel::GetExtraControl(int32_t i) const
{
    return i == 0 ? m_pGraph : nullptr;
}

bool CZ7163FxEqGraphPanel::CreateExtraControls()
{
    TgxEqGraphParam p = m_graph.block;
    p.background = GetBackground(GetLayoutVariant());
    // Either the nothrow allocation or Create can fail; the trace names which, and the pointer is
    // cleared so the other methods see no graph.
    m_pGraph = new (std::nothrow) CTgxCtrlEqGraph;
    if (!m_pGraph || !m_pGraph->Create(&p, kFxKindEqGraph, 0))
    {
        TraceCreate(m_pGraph ? "Failed to create a EQ graph." : "Out of memory for a EQ graph.");
        delete m_pGraph;
        m_pGraph = nullptr;
        return false;
    }
    // Once added, the graph starts hidden, takes no key focus on click and draws no focus frame;
    // the panel becomes its listener so its drags reach OnDataChanged.
    AddControl(m_pGraph, false);
    m_pGraph->m_bKeyFocusOnClick = 0;
    m_pGraph->m_focusFrameColour = 0;
    m_pGraph->Show(false);
    m_pGraph->m_pListener = this;
    // The graph evaluates the curve at the rate the DSP runs at from the start.
    if (m_pUnit)
    {
        // Kind 4 carries the sample rate.
        const TgxValueData rate{4, 0, {m_pUnit->getSampleRate()}};
        m_pGraph->SetText(&rate, false);
    }
    // Pushes the unit's current band settings into the new graph and computes its curve once.
    LoadGraph();
    return true;
}

void CZ7163FxEqGraphPanel::DestroyExtraControls()
{
    if (!m_pGraph)
        return;
    // Any edit still open on the graph is closed before it goes, so the host is not left inside an
    // unfinished gesture.
    CloseEdit(m_pGraph);
    RemoveControl(m_pGraph);
    m_pGraph->Destroy();
    delete m_pGraph;
    m_pGraph = nullptr;
}

void CZ7163FxEqGraphPanel::LoadGraph()
{
    if (!m_pUnit || !m_pGraph)
        return;
    // Frequency and gain are set without a refresh and Q only where the band has one, so the
    // coefficients are computed once after the loop rather than once per setting.
    for (int32_t b = 0; b < m_graph.block.bandCount; ++b)
    {
        SetGraphBandFrequency(b, m_pUnit->getParameter(m_graph.freq[b]), false);
        SetGraphBandGain(b, m_pUnit->getParameter(m_graph.gain[b]), false);
        if (m_graph.q[b] >= 0)
            SetGraphBandQ(b, m_pUnit->getParameter(m_graph.q[b]), false);
    }
    RefreshBandCoefficients();
}

void CZ7163FxEqGraphPanel::RefreshBandCoefficients()
{
    if (!m_pGraph)
        return;
    BiquadCoefficients bands[CZ7163FxVst::kMaxShownBands];
    // When the unit cannot supply the bands, the graph keeps the coefficients it had.
    if (!GetShownBands(bands))
        return;
    for (int32_t b = 0; b < m_graph.block.bandCount; ++b)
    {
        const BiquadCoefficients& c = bands[b];
        // Kind 3 sends a band's biquad coefficients with the two feedback terms negated.
        const TgxValueData data{3, b, {c.b0, c.b1, c.b2, -c.a1, -c.a2}};
        m_pGraph->SetText(&data, true);
    }
}

bool CZ7163FxEqGraphPanel::GetShownBands(BiquadCoefficients* bands) const
{
    // Fails with no unit or with more bands than kMaxShownBands, the size of the caller's array.
    return m_pUnit && m_graph.block.bandCount <= CZ7163FxVst::kMaxShownBands &&
           m_pUnit->ReadShownBands(GetTypeCode(), bands, m_graph.block.bandCount);
}

void CZ7163FxEqGraphPanel::SetGraphBandFrequency(int32_t band, float x, bool refresh)
{
    if (!m_pGraph)
        return;
    // Kind 0 carries the frequency in Hz; callers that set several values pass refresh false and
    // refresh once at the end.
    const TgxValueData data{0, band, {Denormalize(x, kBandMinHz, kBandMaxHz)}};
    m_pGraph->SetText(&data, true);
    if (refresh)
        RefreshBandCoefficients();
}

void CZ7163FxEqGraphPanel::SetGraphBandGain(int32_t band, float x, bool refresh)
{
    if (!m_pGraph)
        return;
    // Kind 2 carries the gain in dB.
    const TgxValueData data{2, band, {Denormalize(x, kBandMinDb, kBandMaxDb)}};
    m_pGraph->SetText(&data, true);
    if (refresh)
        RefreshBandCoefficients();
}

void CZ7163FxEqGraphPanel::SetGraphBandQ(int32_t band, float x, bool refresh)
{
    if (!m_pGraph)
        return;
    // Kind 1 passes the normalized Q unchanged, unlike frequency and gain, which are converted
    // first.
    const TgxValueData data{1, band, {x}};
    m_pGraph->SetText(&data, true);
    if (refresh)
        RefreshBandCoefficients();
}

// The argument is ignored; the rate is read back from the unit, sent to the graph and the curve
// recomputed.
void CZ7163FxEqGraphPanel::SetSampleRate(float)
{
    if (!m_pGraph || !m_pUnit)
        return;
    const TgxValueData rate{4, 0, {m_pUnit->getSampleRate()}};
    m_pGraph->SetText(&rate, true);
    RefreshBandCoefficients();
}

void CZ7163FxEqGraphPanel::RedrawAll()
{
    CZ7163FxTypePanel::RedrawAll();
    RefreshBandCoefficients();
    // The coefficients are refreshed before the repaint so the curve matches the current
    // parameters.
    if (m_pGraph)
        m_pGraph->Refresh(true, false);
}

void CZ7163FxEqGraphPanel::ShowKeyFocus()
{
    CZ7163FxTypePanel::ShowKeyFocus();
    // The graph takes key focus on click only while key focus is shown; HideKeyFocus turns it off
    // again.
    if (m_pGraph)
        m_pGraph->m_bKeyFocusOnClick = 1;
}

void CZ7163FxEqGraphPanel::HideKeyFocus()
{
    CZ7163FxTypePanel::HideKeyFocus();
    if (m_pGraph)
        m_pGraph->m_bKeyFocusOnClick = 0;
}

bool CZ7163FxEqGraphPanel::OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    // A drag whose release never came ends before the next one.
    if (control && control == m_pGraph)
        CloseEdit(m_pGraph);
    return CZ7163FxTypePanel::OnMouseDownHook(control, x, y, modifiers);
}

bool CZ7163FxEqGraphPanel::OnMouseUpHook(CTgxControl* control, int32_t, int32_t, int32_t)
{
    // Tells the host the drag that OnDataChanged announced with 1 has ended, then closes the
    // graph's edit.
    if (m_pUnit)
        m_pUnit->hostVendorSpecific(kFxHostDragging, 0, nullptr, 0.0f);
    if (control && control == m_pGraph)
        CloseEdit(m_pGraph);
    return false;
}

bool CZ7163FxEqGraphPanel::OnMouseMoveHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    if (!control || control != m_pGraph)
        return CZ7163FxTypePanel::OnMouseMoveHook(control, x, y, modifiers);
    // While a menu is being tracked, hovering changes neither the cursor nor the hint.
    if (IsMenuTracked())
        return false;
    // A band being dragged takes priority over the one under the pointer; -1 from both gives the
    // arrow cursor and clears the hint.
    int32_t band = m_pGraph->GetPickedBand();
    if (band < 0)
        band = m_pGraph->BandAt(x, y);
    SetCursor(band >= 0 ? kFxCursorHand : kFxCursorArrow);
    ShowBandHint(band, (modifiers & kTgxModAlt) != 0);
    return false;
}

void CZ7163FxEqGraphPanel::ValueText(int32_t p, char* text, size_t size)
{
    // With no unit both parts stay empty; snprintf cuts the joined text to size.
    char display[64] = {}, label[64] = {};
    if (m_pUnit)
    {
        m_pUnit->getParameterDisplay(p, display);
        m_pUnit->getParameterLabel(p, label);
    }
    std::snprintf(text, size, "%s%s", display, label);
}

void CZ7163FxEqGraphPanel::ShowFreqGainHint(int32_t band)
{
    char title[64], freq[96], gain[96], text[200];
    // The band number is shown one-based: band 0 appears as "Band 1".
    std::snprintf(title, sizeof title, "Band %d Freq/Gain    ", static_cast<int>(band + 1));
    ValueText(m_graph.freq[band], freq, sizeof freq);
    ValueText(m_graph.gain[band], gain, sizeof gain);
    // Frequency is right-aligned in 11 characters and gain in 8, so the two line up across bands.
    std::snprintf(text, sizeof text, "%11s/%8s", freq, gain);
    ShowParameterHint(0);
    ShowHintTexts(title, text);
}

void CZ7163FxEqGraphPanel::ShowParameterTexts(int32_t p)
{
    // While LCD 1 is being edited, the hint is left untouched.
    if (GetLcd(1) && GetLcd(1)->IsEditing())
        return;
    char name[64] = {}, text[96];
    if (m_pUnit)
        m_pUnit->getParameterName(p, name);
    ValueText(p, text, sizeof text);
    ShowParameterHint(p);
    ShowHintTexts(name, text);
}

// ---------------------------------------------------------------- overdrive

CFx006ControlLayer::CFx006ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
    : CZ7163FxEqGraphPanel(unit, typeCode, images, kFx006PanelTable, kFx006Graph)
{
}

float CFx006ControlLayer::WahValue(int32_t position)
{
    // Halves and reverses the knob's normalized step: a normalized 0 writes 0.5 and a normalized 1
    // writes 0, so the parameter only takes values from 0 to 0.5.
    return 0.5f - 0.5f * StepToNormalized(position, 1001, 0);
}

int32_t CFx006ControlLayer::WahPosition(float x)
{
    // The inverse of WahValue: values above 0.5 clamp to 0.5 and give position 0, and x = 0.25
    // gives 1 - 0.5 = 0.5 before quantizing into 1001 steps.
    return Quantize(1.0f - 2.0f * std::min(x, 0.5f), 1001, 0);
}

bool CFx006ControlLayer::WriteRow(int32_t row, int32_t value)
{
    if (row != kWahRow || !m_pUnit)
        return CZ7163FxEqGraphPanel::WriteRow(row, value);
    // Parameter 34 is written directly with the reversed mapping; every other row, and any row
    // with no unit, goes through the base.
    m_pUnit->setParameterAutomated(34, WahValue(value));
    return true;
}

void CFx006ControlLayer::ShowRowValue(int32_t row, float value, bool redraw)
{
    if (row != kWahRow)
    {
        CZ7163FxEqGraphPanel::ShowRowValue(row, value, redraw);
        return;
    }
    // The knob is always redrawn here, whatever redraw says.
    if (CTgxControl* c = GetRowControl(row))
        c->SetValue(WahPosition(value), true);
}

void CFx006ControlLayer::UpdateWahRing(bool redraw)
{
    auto* knob = dynamic_cast<CTgxCtrlAmtKnob*>(GetRowControl(kWahRow));
    if (!knob || !m_pUnit)
        return;
    // The wah ring shows two depths: f from parameter 34 as (0.5 - x) * 2, e.g. 0.25 gives 0.5,
    // zeroed when parameter 20 quantizes to 0 among 13 steps; and w * f, where w maps parameter 22
    // from 0..1 to -1..1 and is zeroed when parameter 20 is exactly 0.
    const float s = m_pUnit->getParameter(20);
    float w = m_pUnit->getParameter(22) * 2.0f - 1.0f;
    if (s == 0.0f)
        w = 0.0f;
    const float f = Quantize(s, 13, 0) != 0 ? (0.5f - m_pUnit->getParameter(34)) * 2.0f : 0.0f;
    const int32_t ring[4][2] = {{0, 0}, {2, Quantize(f, 1001, 0)}, {1, 0}, {3, Quantize(w * f, 1001, 0)}};
    for (const auto& item : ring)
        knob->SetText(item, redraw);
}

void CFx006ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    // The base handles every parameter first; the cases below add the wah ring and the graph.
    CZ7163FxEqGraphPanel::OnParameterChanged(index, value, redraw);
    switch (index)
    {
    case 20:
    case 22:
        UpdateWahRing(redraw);
        break;
    case 34:
        ShowRowValue(kWahRow, value, true);
        UpdateWahRing(true);
        break;
    case 39:
    case 41:
    case 44:
        SetGraphBandFrequency(index == 39 ? 0 : (index == 41 ? 1 : 2), value, true);
        break;
    case 40:
    case 43:
    case 46:
        SetGraphBandGain(index == 40 ? 0 : (index == 43 ? 1 : 2), value, true);
        break;
    case 42:
    case 45:
        // Q parameters 42 and 45 belong to bands 1 and 2; band 0 has no Q.
        SetGraphBandQ(index == 42 ? 1 : 2, value, true);
        break;
    default:
        break;
    }
}

void CFx006ControlLayer::OnDataChanged(CTgxControl* control, const void* data)
{
    if (!control || control != m_pGraph || !data || !m_pUnit)
    {
        CZ7163FxEqGraphPanel::OnDataChanged(control, data);
        return;
    }
    const auto* d = static_cast<const TgxValueData*>(data);
    const int32_t b = d->index;
    // Only bands 0 to 2 exist on this graph; other indices are dropped.
    if (b < 0 || b >= 3)
        return;
    if (d->kind == 0)
    {
        // Kind 0 is a handle drag: the host is told a drag began and both edits are opened before
        // the new frequency and gain are written, so each write falls inside its edit.
        m_pUnit->hostVendorSpecific(kFxHostDragging, 1, nullptr, 0.0f);
        OpenEdit(m_pGraph, m_graph.freq[b]);
        OpenEdit(m_pGraph, m_graph.gain[b]);
        m_pUnit->setParameterAutomated(m_graph.freq[b], Normalize(d->value[0], kBandMinHz, kBandMaxHz));
        m_pUnit->setParameterAutomated(m_graph.gain[b], Normalize(d->value[1], kBandMinDb, kBandMaxDb));
    }
    else if (d->kind == 1)
    {
        if (m_graph.q[b] < 0)
            return;  // the Low band has no Q
        OpenEdit(m_pGraph, m_graph.q[b]);
        m_pUnit->setParameterAutomated(m_graph.q[b], Normalize(d->value[0], kMinQ, kMaxQ));
    }
    else
    {
        return;
    }
    // The dragged band becomes the chosen one; a redraw is requested only when it changes.
    if (b != m_iBand)
    {
        m_iBand = b;
        RequestRedraw(false);
    }
}

bool CFx006ControlLayer::OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    if (control && control == GetRowControl(kWahRow))
    {
        // Slot 1 sweeps the wah; it has no amount of its own.
        if (m_pEditor)
        {
            // Opens the popup for parameters 20 and 22 at the knob's x position; true consumes the
            // double-click so the base does not handle it.
            m_pEditor->SetupKinetra(20, -1, 22);
            m_pEditor->OpenKinetra(452, 4, kFxPopupRight);
        }
        return true;
    }
    return CZ7163FxEqGraphPanel::OnDoubleClickHook(control, x, y, modifiers);
}

void CFx006ControlLayer::ShowBandHint(int32_t band, bool alt)
{
    if (band < 0 || band >= 3)
    {
        ShowParameterHint(-1);
        return;
    }
    // Alt shows the Q of bands 1 and 2; band 0 has no Q and shows frequency and gain with or
    // without Alt.
    if (alt && band > 0)
    {
        ShowParameterTexts(m_graph.q[band]);
        return;
    }
    ShowFreqGainHint(band);
}

// ---------------------------------------------------------------- four-band EQ

CFx007ControlLayer::CFx007ControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
    : CZ7163FxEqGraphPanel(unit, typeCode, images, kFx007PanelTable, kFx007Graph)
{
}

bool CFx007ControlLayer::OnCreate()
{
    // Band 0 is chosen before the base creates the controls, and the graph is told of it by the
    // kind 5 selection afterwards.
    m_iBand = 0;
    const bool ok = CZ7163FxEqGraphPanel::OnCreate();
    if (m_pGraph)
    {
        const TgxValueData select{5, 0, {}};
        m_pGraph->SetText(&select, false);
    }
    return ok;
}

int32_t CFx007ControlLayer::RowParameter(int32_t row) const
{
    switch (row)
    {
    case kEqFreqRow:
        // Each band's parameters are three apart: band 2 gives frequency 41, Q 42 and gain 43.
        return 35 + 3 * m_iBand;
    case kEqQRow:
        return 36 + 3 * m_iBand;
    case kEqGainRow:
        return 37 + 3 * m_iBand;
    case kEqSwitchRow:
        // Band 3 uses switch parameter 34; bands 0, 1 and 2 all return 33.
        return m_iBand == 3 ? 34 : 33;
    default:
        return CZ7163FxEqGraphPanel::RowParameter(row);
    }
}

void CFx007ControlLayer::SelectBand(int32_t band)
{
    // Out-of-range bands and the band already chosen are ignored; otherwise the graph is told of
    // the selection (kind 5) and the redraw shows the new band through RowParameter.
    if (band < 0 || band >= 4 || band == m_iBand)
        return;
    m_iBand = band;
    if (m_pGraph)
    {
        const TgxValueData select{5, band, {}};
        m_pGraph->SetText(&select, false);
    }
    RequestRedraw(false);
}

void CFx007ControlLayer::UpdateTypeSwitch()
{
    CTgxControl* sw = GetRowControl(kEqSwitchRow);
    if (!sw)
        return;
    // Only bands 0 and 3 have a type switch: it is enabled and shows parameter 33 or 34; for bands
    // 1 and 2 it is disabled and held at position 1.
    if (m_iBand == 0 || m_iBand == 3)
    {
        if (!sw->IsEnabled())
            sw->Enable(false);
        if (m_pUnit)
            sw->SetValue(ValueToPosition(m_table.rows[kEqSwitchRow], m_pUnit->getParameter(RowParameter(kEqSwitchRow))),
                         false);
    }
    else
    {
        if (sw->IsEnabled())
            sw->Disable(false);
        sw->SetValue(1, false);
    }
}

void CFx007ControlLayer::RedrawAll()
{
    CZ7163FxEqGraphPanel::RedrawAll();
    UpdateTypeSwitch();
    // Only the chosen band's LED is lit, then every control is refreshed.
    for (int32_t i = 0; i < 4; ++i)
        if (CTgxControl* led = GetControl(fxlayout::kLed, i))
            led->SetValue(i == m_iBand ? 1 : 0, false);
    for (CTgxControl* c : m_controls)
        if (c)
            c->Refresh(true, false);
}

void CFx007ControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    // Parameters up to and including 32 go to the base; those above 46 are ignored.
    if (index < 32)
    {
        CZ7163FxEqGraphPanel::OnParameterChanged(index, value, redraw);
        return;
    }
    if (index == 32)
    {
        CZ7163FxEqGraphPanel::OnParameterChanged(index, value, redraw);
        return;
    }
    if (index == 33 || index == 34)
    {
        // The switch shows the type of band 1 or 4 only while that band is chosen.
        if ((index == 33 && m_iBand == 0) || (index == 34 && m_iBand == 3))
            ShowRowValue(kEqSwitchRow, value, redraw);
        // A band type change alters the response, so the curve is recomputed even when the switch
        // shows another band.
        RefreshBandCoefficients();
        return;
    }
    if (index >= 35 && index <= 46)
    {
        // Decodes the band and setting: index 41 gives band 2 and which 0, its frequency; the knob
        // moves only for the chosen band, the graph for any band.
        const int32_t band = (index - 35) / 3;
        const int32_t which = (index - 35) % 3;
        if (which == 0)
        {
            if (band == m_iBand)
                ShowRowValue(kEqFreqRow, value, true);
            SetGraphBandFrequency(band, value, true);
        }
        else if (which == 1)
        {
            if (band == m_iBand)
                ShowRowValue(kEqQRow, value, true);
            SetGraphBandQ(band, value, true);
        }
        else
        {
            if (band == m_iBand)
                ShowRowValue(kEqGainRow, value, true);
            SetGraphBandGain(band, value, true);
        }
    }
}

void CFx007ControlLayer::OnValueChanged(CTgxControl* control, int32_t value)
{
    // Band LEDs other than the on/off LED select a band on press only; press and release both
    // anchor the hint, and the base never sees them.
    if (control && uint32_t(control->m_iKind) == fxlayout::kLed && control != GetOnOffLed())
    {
        if ((value & kTgxPressBit) != 0)
            SelectBand(control->m_iIndex);
        PostHintAnchor(control->m_iKind, control->m_iIndex);
        return;
    }
    CZ7163FxEqGraphPanel::OnValueChanged(control, value);
}

void CFx007ControlLayer::OnDataChanged(CTgxControl* control, const void* data)
{
    if (!control || control != m_pGraph || !data || !m_pUnit)
    {
        CZ7163FxEqGraphPanel::OnDataChanged(control, data);
        return;
    }
    const auto* d = static_cast<const TgxValueData*>(data);
    const int32_t b = d->index;
    if (b < 0 || b >= 4)
        return;
    // Unlike the overdrive, no edit is opened here; the drag is announced and the band chosen, so
    // the knobs and hint follow the dragged handle.
    if (d->kind == 0)
    {
        m_pUnit->hostVendorSpecific(kFxHostDragging, 1, nullptr, 0.0f);
        m_pUnit->setParameterAutomated(m_graph.freq[b], Normalize(d->value[0], kBandMinHz, kBandMaxHz));
        m_pUnit->setParameterAutomated(m_graph.gain[b], Normalize(d->value[1], kBandMinDb, kBandMaxDb));
        SelectBand(b);
        ShowBandHint(b, false);
    }
    else if (d->kind == 1)
    {
        m_pUnit->setParameterAutomated(m_graph.q[b], Normalize(d->value[0], kMinQ, kMaxQ));
        SelectBand(b);
        // After SelectBand, 36 + 3 * m_iBand is band b's Q parameter, the one just written.
        ShowParameterTexts(36 + 3 * m_iBand);
    }
}

bool CFx007ControlLayer::OnMouseMoveHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    if (control && uint32_t(control->m_iKind) == fxlayout::kLed && control != GetOnOffLed())
    {
        // Band LEDs show the hand cursor unless a menu is being tracked.
        if (!IsMenuTracked())
            SetCursor(kFxCursorHand);
        return false;
    }
    return CZ7163FxEqGraphPanel::OnMouseMoveHook(control, x, y, modifiers);
}

void CFx007ControlLayer::ShowBandHint(int32_t band, bool alt)
{
    if (band < 0 || band >= 4)
    {
        ShowParameterHint(-1);
        return;
    }
    // Every band of this EQ has a Q, so Alt shows the Q hint for any band.
    if (alt)
    {
        ShowParameterHint(36 + 3 * band);
        return;
    }
    ShowFreqGainHint(band);
}

}  // namespace trov::z7163

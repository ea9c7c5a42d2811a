// The table-driven part of the effect types' own panels.
#include "effects_editor/panels/fx_type_panel.h"

#include <algorithm>
#include <cmath>

#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_shared_images.h"
#include "effects_editor/fx_vst_editor.h"
#include "framework/TgxInput.h"
#include "framework/TgxUtil.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

// Shared with the tempo panel's extra controls, so all focus frames look alike.
constexpr uint32_t kFocusColour = 0xCFFFFFFFu;

// The row's own strip wins; otherwise each kind has its shared image. Kinds not listed here get
// −1.
int32_t DefaultStrip(uint32_t kind)
{
    if (kind == fxlayout::kKnob || kind == fxlayout::kAmountKnob)
        return kFxImageKnob;
    if (kind == fxlayout::kLed)
        return kFxImageLed;
    if (kind == fxlayout::kSlideSwitch)
        return kFxImageSlideSwitchVertical;
    return -1;
}

// Non-positive bounds give 0 instead of −inf or NaN, so a lower bound of 0 is treated like 1.
double SafeLog10(float v)
{
    return v > 0.0f ? std::log10(double(v)) : 0.0;
}

// A row's knob: 99 frames over 0..max, 10 units a pixel of drag.
void SetKnobRange(TgxKnobParam& p, const FxRow& r)
{
    p.frames = 99;
    p.min = 0;
    p.max = r.max;
    p.step = 10;
}

// Places a row's control at the row's point over the same region of the
// panel's background and creates it; `made` is what was allocated (null when
// memory ran out), which the caller deletes when this returns false.
template <class Control, class Param>
bool MakeRowControl(Param& p, const FxRow& r, CTgxBmp* strip, CTgxBmp* background, CTgxControl*& made)
{
    // The control is drawn over the same region of the background, so it paints on its matching
    // patch.
    p.x = r.x;
    p.y = r.y;
    p.strip = strip;
    p.background = background;
    p.bgX = r.x;
    p.bgY = r.y;
    auto* c = new (std::nothrow) Control;
    // made is set before Create, so the caller can delete a control that failed to create.
    made = c;
    return c && c->Create(&p, int32_t(r.kind), r.index);
}

}  // namespace

CZ7163FxTypePanel::CZ7163FxTypePanel(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images,
                                     const FxPanelTable& table)
    : CZ7163FxControlLayer(unit, typeCode, images), m_table(table), m_controls(size_t(table.rowCount), nullptr)
{
    // The layout variant's low bit picks the hint table, the same bit that GetBackground uses.
    const int32_t variant = GetLayoutVariant() & 1;
    AddHintRows(table.hints[variant], table.hintCounts[variant]);
    m_logLo.resize(size_t(table.rowCount), 0.0f);
    m_logHi.resize(size_t(table.rowCount), 0.0f);
    // The log10 bounds are cached per row; rows that are not Log keep 0.
    for (int32_t i = 0; i < table.rowCount; ++i)
        if (table.rows[i].map == FxMap::Log)
        {
            m_logLo[size_t(i)] = float(SafeLog10(table.rows[i].lo));
            m_logHi[size_t(i)] = float(SafeLog10(table.rows[i].hi));
        }
}

CZ7163FxTypePanel::~CZ7163FxTypePanel() = default;

// ---------------------------------------------------------------- mappings

float CZ7163FxTypePanel::PositionToValue(const FxRow& row, int32_t v)
{
    // Linear takes v over max + 1 steps. Log takes v over 1001 steps, raises 10 to the
    // interpolated log: on 0.1..10, position 500 gives 10^0 = 1, which is then normalized into the
    // bounds. Cycle clamps to 0..max − 1, so position 2 of 4 is Normalize(2, 0, 3). SlideInverted
    // flips the lowest bit, so position 0 gives 1.0. Own gives 0.
    switch (row.map)
    {
    case FxMap::Linear:
        return StepToNormalized(v, row.max + 1, 0);
    case FxMap::Log:
    {
        const double n = StepToNormalized(v, 1001, 0);
        const double lo = SafeLog10(row.lo), hi = SafeLog10(row.hi);
        const double r = std::pow(10.0, lo + n * (hi - lo));
        return SanitizeNormalized(Normalize(float(r), row.lo, row.hi));
    }
    case FxMap::Cycle:
        return Normalize(float(std::clamp(v, 0, std::max(row.max - 1, 0))), 0.0f, float(std::max(row.max - 1, 1)));
    case FxMap::SlideInverted:
        return float((v & 1) ^ 1);
    case FxMap::Toggle:
    case FxMap::ToggleInverted:
        return v != 0 ? 1.0f : 0.0f;
    case FxMap::Own:
        break;
    }
    return 0.0f;
}

// Inverse of PositionToValue. Log returns 0 for a non-positive value or equal bounds instead of
// dividing by zero. Cycle floors, so a value between steps shows the lower step. ToggleInverted
// shows 1 for off.
int32_t CZ7163FxTypePanel::ValueToPosition(const FxRow& row, float x)
{
    switch (row.map)
    {
    case FxMap::Linear:
        return Quantize(x, row.max + 1, 0);
    case FxMap::Log:
    {
        const float r = Denormalize(SanitizeNormalized(x), row.lo, row.hi);
        const double lo = SafeLog10(row.lo), hi = SafeLog10(row.hi);
        if (!(r > 0.0f) || hi == lo)
            return 0;
        return Quantize(float((std::log10(double(r)) - lo) / (hi - lo)), 1001, 0);
    }
    case FxMap::Cycle:
        return QuantizeFloor(x, row.max, 0);
    case FxMap::SlideInverted:
        return (IsOn(x) ? 1 : 0) ^ 1;
    case FxMap::Toggle:
        return IsOn(x) ? 1 : 0;
    case FxMap::ToggleInverted:
        return IsOn(x) ? 0 : 1;
    case FxMap::Own:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- life

void CZ7163FxTypePanel::TraceCreate(const char* text)
{
    // Traces carry the panel's class name from the table.
    TgxTrace("%s::OnCreate() - %s", m_table.className, text);
}

// Click focus needs both the row's flag and a host other than Ravelcore. Every control class takes
// the row's bracket; knobs and amount knobs also take its coarse and fine key steps.
void CZ7163FxTypePanel::ApplyFocusRow(int32_t row, CTgxControl* c)
{
    const FxRow& r = m_table.rows[row];
    c->m_bKeyFocusOnClick = r.focusable && !IsRavelcoreHost();
    c->SetMargin(r.margin);
    c->m_focusFrameColour = kFocusColour;
    auto knobLook = [&r](auto* knob) {
        knob->m_bracket = r.bracket;
        knob->m_iKeyStepCoarse = r.keyCoarse;
        knob->m_iKeyStepFine = r.keyFine;
    };
    if (auto* knob = dynamic_cast<CZ7163FxCtrlKnob*>(c))
        knobLook(knob);
    else if (auto* amount = dynamic_cast<CZ7163FxCtrlAmtKnob*>(c))
        knobLook(amount);
    else if (auto* led = dynamic_cast<CZ7163FxCtrlLed*>(c))
        led->m_bracket = r.bracket;
    else if (auto* sw = dynamic_cast<CZ7163FxCtrlSwitch*>(c))
        sw->m_bracket = r.bracket;
    else if (auto* slide = dynamic_cast<CZ7163FxCtrlSlideSwitch*>(c))
        slide->m_bracket = r.bracket;
}

// If the base layer fails, everything is torn down and false is returned. Otherwise each row gets
// a control for its kind, while a row of any other kind or one that fails stays null. A failure
// among the extra controls is only traced, and the panel still reports success.
bool CZ7163FxTypePanel::OnCreate()
{
    if (!CZ7163FxControlLayer::OnCreate())
    {
        TraceCreate("Failed to call CZ7163FxControlLayer::OnCreate().");
        OnDestroy();
        return false;
    }
    CTgxBmp* background = GetBackground(GetLayoutVariant());
    for (int32_t i = 0; i < m_table.rowCount; ++i)
    {
        const FxRow& r = m_table.rows[i];
        CTgxBmp* strip = GetImage(r.strip >= 0 ? r.strip : DefaultStrip(r.kind));
        CTgxControl* made = nullptr;
        bool ok = false;
        if (r.kind == fxlayout::kKnob)
        {
            TgxKnobParam p;
            SetKnobRange(p, r);
            ok = MakeRowControl<CZ7163FxCtrlKnob>(p, r, strip, background, made);
        }
        else if (r.kind == fxlayout::kAmountKnob)
        {
            TgxAmtKnobParam p;
            SetKnobRange(p, r);
            p.insetX = 2;
            p.insetY = 2;
            ok = MakeRowControl<CZ7163FxCtrlAmtKnob>(p, r, strip, background, made);
        }
        else if (r.kind == fxlayout::kLed)
        {
            TgxLedParam p;
            p.w = r.w;
            p.colour = 0;
            p.frames = 2;
            ok = MakeRowControl<CZ7163FxCtrlLed>(p, r, strip, background, made);
        }
        else if (r.kind == fxlayout::kSwitch)
        {
            TgxSwitchParam p;
            // At least one state, even when the row's max is 0.
            p.states = std::max(r.max, 1);
            ok = MakeRowControl<CZ7163FxCtrlSwitch>(p, r, strip, background, made);
        }
        else if (r.kind == fxlayout::kSlideSwitch)
        {
            TgxSlideSwitchParam p;
            p.w = r.w;
            p.positions = std::max(r.max, 1);
            ok = MakeRowControl<CZ7163FxCtrlSlideSwitch>(p, r, strip, background, made);
        }
        if (!ok)
        {
            // A control whose picture is missing is left out; the panel shows the rest.
            TraceCreate(made ? "Failed to create a control." : "Out of memory for a control.");
            delete made;
            continue;
        }
        // Stored at the row's own index, so GetRowControl(row) follows the table order.
        m_controls[size_t(i)] = made;
        AddControl(made, false);
        ApplyFocusRow(i, made);
        made->Show(false);
        made->m_pListener = this;
    }
    if (!CreateExtraControls())
        TraceCreate("Failed to create a control.");
    return true;
}

// Open edits are closed first, so the host gets endEdit for each beginEdit before the controls go.
// Extra controls go before the rows, and the base layer goes last.
bool CZ7163FxTypePanel::OnDestroy()
{
    CloseAllEdits();
    DestroyExtraControls();
    for (CTgxControl*& c : m_controls)
        if (c)
        {
            RemoveControl(c);
            FxDestroyAndDelete(c);
        }
    return CZ7163FxControlLayer::OnDestroy();
}

// ---------------------------------------------------------------- tables

int32_t CZ7163FxTypePanel::RowOf(uint32_t kind, int32_t index) const
{
    // The first row with that kind and index; −1 when none matches, which GetRowControl turns into
    // null.
    for (int32_t i = 0; i < m_table.rowCount; ++i)
        if (m_table.rows[i].kind == kind && m_table.rows[i].index == index)
            return i;
    return -1;
}

CTgxControl* CZ7163FxTypePanel::GetControl(uint32_t kind, int32_t index) const
{
    return GetRowControl(RowOf(kind, index));
}

CTgxControl* CZ7163FxTypePanel::GetRowControl(int32_t row) const
{
    return row >= 0 && row < int32_t(m_controls.size()) ? m_controls[size_t(row)] : nullptr;
}

int32_t CZ7163FxTypePanel::RowParameter(int32_t row) const
{
    return m_table.rows[row].parameter;
}

// Controls outside the table, such as the dry/wet control, fall back to the base layer.
int32_t CZ7163FxTypePanel::ParameterOfControl(int32_t kind, int32_t index)
{
    const int32_t row = RowOf(uint32_t(kind), index);
    if (row >= 0)
        return RowParameter(row);
    return CZ7163FxControlLayer::ParameterOfControl(kind, index);
}

void CZ7163FxTypePanel::GetControlPosition(int32_t kind, int32_t index, TgxPoint* point)
{
    const int32_t row = RowOf(uint32_t(kind), index);
    if (row >= 0 && point)
    {
        *point = TgxPoint{m_table.rows[row].x, m_table.rows[row].y};
        return;
    }
    CZ7163FxControlLayer::GetControlPosition(kind, index, point);
}

CTgxBmp* CZ7163FxTypePanel::GetBackground(int32_t variant)
{
    // Background slot 24 gives images 24 and 25 for the two variants.
    return GetImage(m_table.backgroundSlot + (variant & 1));
}

CTgxBmp* CZ7163FxTypePanel::GetDefaultBackground()
{
    return GetImage(m_table.backgroundSlot);
}

// ---------------------------------------------------------------- showing values

void CZ7163FxTypePanel::ShowRowValue(int32_t row, float x, bool redraw)
{
    CTgxControl* c = GetRowControl(row);
    if (!c)
        return;
    const FxRow& r = m_table.rows[row];
    const bool knob = r.kind == fxlayout::kKnob || r.kind == fxlayout::kAmountKnob;
    // Knobs always redraw; the other controls follow the caller's redraw flag.
    c->SetValue(ValueToPosition(r, x), knob ? true : redraw);
}

// Builds the same four ring items as the tempo panel's SendRing, but around RowParameter. A source
// parameter of 0 gives a ring with no spread.
void CZ7163FxTypePanel::UpdateAmountRing(int32_t row, bool redraw)
{
    const FxRow& r = m_table.rows[row];
    auto* knob = dynamic_cast<CZ7163FxCtrlAmtKnob*>(GetRowControl(row));
    if (!knob || !m_pUnit || r.slot < 0)
        return;
    const int32_t p = RowParameter(row);
    const float b = p >= 0 ? m_pUnit->getParameter(p) : 0.0f;
    float f = m_pUnit->getParameter(r.slot + 1) * 2.0f - 1.0f;
    const float m = m_pUnit->getParameter(r.slot + 2) * 2.0f - 1.0f;
    if (m_pUnit->getParameter(r.slot) == 0.0f)
        f = 0.0f;
    const double af = std::fabs(double(f));
    // A log-scaled knob's ring lies on its own scale, so it meets the pointer.
    auto at = [&](double v) {
        // Log rows clamp each point to 0..1 and pass it through ValueToPosition; linear rows
        // quantize over 1001 positions.
        return r.map == FxMap::Log ? ValueToPosition(r, float(std::clamp(v, 0.0, 1.0))) : Quantize(float(v), 1001, 0);
    };
    const int32_t ring[4][2] = {
        {0, at(double(b) - af)},
        {2, at(double(b) + af)},
        {1, at(double(b))},
        {3, at(double(m * f + b))},
    };
    for (const auto& item : ring)
        knob->SetText(item, redraw);
}

void CZ7163FxTypePanel::OnParameterChanged(int32_t index, float value, bool redraw)
{
    // Indices below 32 also go to the base layer.
    if (index < 32)
        CZ7163FxControlLayer::OnParameterChanged(index, value, redraw);
    for (int32_t row = 0; row < m_table.rowCount; ++row)
    {
        const FxRow& r = m_table.rows[row];
        // Rows with the Own map are skipped here. Amount knobs always redraw their ring after
        // their value changes.
        if (index >= 32 && RowParameter(row) == index && r.map != FxMap::Own)
        {
            ShowRowValue(row, value, redraw);
            if (r.kind == fxlayout::kAmountKnob)
                UpdateAmountRing(row, true);
        }
        else if (r.kind == fxlayout::kAmountKnob && r.slot >= 0 && index >= r.slot && index <= r.slot + 2)
        {
            UpdateAmountRing(row, redraw);
        }
    }
}

void CZ7163FxTypePanel::RedrawAll()
{
    CZ7163FxControlLayer::RedrawAll();
    ForEachOwnControl([](CTgxControl* c) { c->Refresh(true, false); });
}

void CZ7163FxTypePanel::Tick(int32_t elapsedMs)
{
    CZ7163FxControlLayer::Tick(elapsedMs);
    ForEachOwnControl([elapsedMs](CTgxControl* c) { c->Tick(elapsedMs); });
}

// Only rows marked focusable change; the Ravelcore host check from ApplyFocusRow is not repeated
// here.
void CZ7163FxTypePanel::SetRowsKeyFocusOnClick(uint8_t on)
{
    for (int32_t i = 0; i < m_table.rowCount; ++i)
        if (CTgxControl* c = m_controls[size_t(i)]; c && m_table.rows[i].focusable)
            c->m_bKeyFocusOnClick = on;
}

void CZ7163FxTypePanel::ShowKeyFocus()
{
    CZ7163FxControlLayer::ShowKeyFocus();
    SetRowsKeyFocusOnClick(1);
}

void CZ7163FxTypePanel::HideKeyFocus()
{
    CZ7163FxControlLayer::HideKeyFocus();
    SetRowsKeyFocusOnClick(0);
}

// ---------------------------------------------------------------- gestures

bool CZ7163FxTypePanel::WriteRow(int32_t row, int32_t value)
{
    // Linear, Log and SlideInverted write on every value. Toggle and Cycle act only on the press.
    // Toggle flips the current state, so on writes 0.
    const FxRow& r = m_table.rows[row];
    const int32_t p = RowParameter(row);
    if (p < 0 || !m_pUnit)
        return false;
    const bool press = (value & kTgxPressBit) != 0;
    switch (r.map)
    {
    case FxMap::Linear:
    case FxMap::Log:
    case FxMap::SlideInverted:
        m_pUnit->setParameterAutomated(p, PositionToValue(r, value));
        return true;
    case FxMap::Toggle:
    case FxMap::ToggleInverted:
        if (!press)
            return false;
        m_pUnit->setParameterAutomated(p, IsOn(m_pUnit->getParameter(p)) ? 0.0f : 1.0f);
        return true;
    case FxMap::Cycle:
    {
        if (!press)
        {
            // The release writes nothing but asks for a redraw, and returns false so no hint is
            // shown.
            if (CTgxControl* c = GetRowControl(row))
                c->SetNeedsDraw(true);
            return false;
        }
        const int32_t n = std::max(r.max, 1);
        // With three states and the current one at step 2, (2 + 1) % 3 wraps to step 0.
        const int32_t s = (QuantizeFloor(m_pUnit->getParameter(p), n, 0) + 1) % n;
        m_pUnit->setParameterAutomated(p, PositionToValue(r, s));
        return true;
    }
    case FxMap::Own:
        break;
    }
    return false;
}

bool CZ7163FxTypePanel::BeginKeyEdit(CTgxControl* control)
{
    // A value that comes without a mouse gesture (a key step) is an edit of
    // its own; during a gesture the gesture's edit is open already.
    if (!control || CTgxMouse::IsCaptureTarget(control))
        return false;
    // No second edit is opened for a control that already has one open.
    for (const OpenEditEntry& e : m_openEdits)
        if (e.control == control)
            return false;
    const int32_t kind = control->m_iKind;
    const bool valueControl = RowOf(uint32_t(kind), control->m_iIndex) >= 0 || kind == kFxKindDryWet ||
                              kind == kFxKindFader || kind == kFxKindOnOff;
    if (!valueControl)
        return false;
    OpenEdit(control, ParameterOfControl(kind, control->m_iIndex));
    return true;
}

void CZ7163FxTypePanel::OnValueChanged(CTgxControl* control, int32_t value)
{
    if (!control)
        return;
    // An edit opened here for a key step is closed right after the write, making one edit per
    // step.
    const bool keyEdit = BeginKeyEdit(control);
    const int32_t row = RowOf(uint32_t(control->m_iKind), control->m_iIndex);
    if (row < 0)
    {
        CZ7163FxControlLayer::OnValueChanged(control, value);
    }
    else
    {
        // The hint is shown only when WriteRow actually wrote.
        if (WriteRow(row, value))
            ShowParameterHint(RowParameter(row));
        PostHintAnchor(control->m_iKind, control->m_iIndex);
    }
    if (keyEdit)
        CloseEdit(control);
}

void CZ7163FxTypePanel::OnDataChanged(CTgxControl* control, const void* data)
{
    if (!control || !data)
        return;
    const int32_t row = RowOf(uint32_t(control->m_iKind), control->m_iIndex);
    if (row < 0)
    {
        CZ7163FxControlLayer::OnDataChanged(control, data);
        return;
    }
    // A switch stepped by a key reports its new state.
    const FxRow& r = m_table.rows[row];
    const int32_t p = RowParameter(row);
    // The data is the switch's new state as an int32. Cycle rows map it through PositionToValue;
    // others write 0 or 1.
    if (r.kind == fxlayout::kSwitch && p >= 0 && m_pUnit)
    {
        const bool keyEdit = BeginKeyEdit(control);
        const int32_t s = *static_cast<const int32_t*>(data);
        m_pUnit->setParameterAutomated(p, r.map == FxMap::Cycle ? PositionToValue(r, s) : (s != 0 ? 1.0f : 0.0f));
        ShowParameterHint(p);
        if (keyEdit)
            CloseEdit(control);
    }
    // The anchor is posted for any row, even when nothing was written.
    PostHintAnchor(control->m_iKind, control->m_iIndex);
}

void CZ7163FxTypePanel::OpenEdit(CTgxControl* control, int32_t p)
{
    // Only when the host takes edits and the parameter exists. A (control, parameter) pair already
    // open is not opened twice, so each beginEdit has exactly one entry to end it.
    if (!SendsEdits() || !m_pUnit || p < 0 || p >= m_pUnit->GetNumParameters())
        return;
    for (const OpenEditEntry& e : m_openEdits)
        if (e.control == control && e.parameter == p)
            return;
    m_openEdits.push_back({control, p});
    m_pUnit->beginEdit(p);
}

void CZ7163FxTypePanel::CloseEdit(CTgxControl* control)
{
    // Ends every entry of the control; the index advances only past entries that are kept, since
    // erasing shifts the rest down.
    for (size_t i = 0; i < m_openEdits.size();)
    {
        if (m_openEdits[i].control == control)
        {
            const int32_t p = m_openEdits[i].parameter;
            m_openEdits.erase(m_openEdits.begin() + std::ptrdiff_t(i));
            if (m_pUnit)
                m_pUnit->endEdit(p);
        }
        else
        {
            ++i;
        }
    }
}

void CZ7163FxTypePanel::CloseAllEdits()
{
    // Each call removes at least the front entry, so the loop ends.
    while (!m_openEdits.empty())
        CloseEdit(m_openEdits.front().control);
}

// Parameters in opening order; the same parameter can appear twice when two controls edit it.
std::vector<int32_t> CZ7163FxTypePanel::GetOpenEdits() const
{
    std::vector<int32_t> out;
    for (const OpenEditEntry& e : m_openEdits)
        out.push_back(e.parameter);
    return out;
}

void CZ7163FxTypePanel::OnBeginEdit(CTgxControl* control)
{
    // While a row is synced, ParameterOfControl gives the synced parameter, so the edit is on that
    // parameter.
    if (control)
        OpenEdit(control, ParameterOfControl(control->m_iKind, control->m_iIndex));
}

void CZ7163FxTypePanel::OnEndEdit(CTgxControl* control)
{
    CloseEdit(control);
}

// The revert is bracketed by begin and end when the host takes edits; the hint is shown either
// way.
void CZ7163FxTypePanel::RevertWithEdit(int32_t p)
{
    if (!m_pUnit || p < 0 || p >= m_pUnit->GetNumParameters())
        return;
    if (SendsEdits())
        m_pUnit->beginEdit(p);
    m_pUnit->RevertParameter(p);
    if (SendsEdits())
        m_pUnit->endEdit(p);
    ShowParameterHint(p);
}

bool CZ7163FxTypePanel::OnMouseDownHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    if (!control)
        return false;
    // Without Ctrl, or on an LCD, the base layer handles the press.
    if ((modifiers & kTgxModCtrl) == 0 || control->m_iKind == kFxKindLcd)
        return CZ7163FxControlLayer::OnMouseDownHook(control, x, y, modifiers);
    // Ctrl-click: the stored program's value, for any control with a
    // parameter (the LCDs keep their own clicks).
    RevertWithEdit(ParameterOfControl(control->m_iKind, control->m_iIndex));
    // Consumes the click so the control does not also start a gesture.
    return true;
}

bool CZ7163FxTypePanel::OnMouseUpHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    return CZ7163FxControlLayer::OnMouseUpHook(control, x, y, modifiers);
}

bool CZ7163FxTypePanel::OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    if (control)
    {
        const int32_t row = RowOf(uint32_t(control->m_iKind), control->m_iIndex);
        // Only amount knobs with popupX ≥ 0 open the modulation editor, for slots slot, slot + 1
        // and slot + 2. The double-click is consumed even without an editor.
        if (row >= 0 && m_table.rows[row].kind == fxlayout::kAmountKnob && m_table.rows[row].popupX >= 0)
        {
            const FxRow& r = m_table.rows[row];
            if (m_pEditor)
            {
                m_pEditor->SetupKinetra(r.slot, r.slot + 1, r.slot + 2);
                m_pEditor->OpenKinetra(r.popupX, 4, r.popupSide);
            }
            return true;
        }
    }
    return CZ7163FxControlLayer::OnDoubleClickHook(control, x, y, modifiers);
}

bool CZ7163FxTypePanel::IsMenuTracked() const
{
    return m_pEditor && m_pEditor->IsMenuTracked();
}

}  // namespace trov::z7163

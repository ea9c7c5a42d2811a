// The common effect panel: its controls, the gesture-to-parameter path, the
// hint machinery and the redraw and meter ticks.
#include "effects_editor/fx_control_layer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_shared_images.h"
#include "effects_editor/fx_vst_editor.h"
#include "effects_editor/panels/fx_panel_delay.h"
#include "effects_editor/panels/fx_panel_distortion.h"
#include "effects_editor/panels/fx_panel_dynamics.h"
#include "effects_editor/panels/fx_panel_eq_graph.h"
#include "effects_editor/panels/fx_panel_modulation.h"
#include "effects_editor/panels/fx_panel_multitap.h"
#include "effects_editor/panels/fx_panel_reverb.h"
#include "framework/TgxCtrlButton.h"
#include "framework/TgxCtrlWheel.h"
#include "framework/TgxDraw.h"
#include "framework/TgxInput.h"
#include "framework/TgxUtf8.h"
#include "framework/TgxUtil.h"
#include "framework/TgxWindow.h"
#include "values/param_value.h"

namespace trov::z7163 {

// One row per common parameter: its number, then the x and y offsets added to its control's panel
// position to place its hint. Parameter 15 belongs to the type LCD, whose position stays at (0,
// 0), so its anchor is just the offset (2, -12).
const FxHintOffset kFxCommonHintOffsets[5] = {{0, 0, -33}, {1, 31, -4}, {2, 80, -10}, {3, 80, -10}, {15, 2, -12}};

namespace {

constexpr uint32_t kFocusColour = 0xCFFFFFFFu;
constexpr uint32_t kLcdTextColour = 0xFFC7DAEEu;

// Block positions of the common controls (panel-local).
constexpr TgxPoint kKnobAt{25, 98};
// Index 0 is the input fader (parameter 2) and index 1 the output fader (parameter 3);
// GetControlPosition picks between them with index & 1.
constexpr TgxPoint kFaderAt[2] = {{136, 98}, {136, 148}};
constexpr TgxPoint kLedAt{0, 0};
constexpr TgxPoint kButtonAt{272, 0};

}  // namespace

// The editor is found by dynamic_cast, so m_pEditor is null without a unit or when the unit's
// editor is of another type; each use of it below checks for null first.
CZ7163FxControlLayer::CZ7163FxControlLayer(CZ7163FxVst* unit, int32_t typeCode, CTgxBmp** images)
    : m_pUnit(unit),
      m_pEditor(unit ? dynamic_cast<CZ7163FxVstEditor*>(unit->getEditor()) : nullptr),
      m_ppImages(images),
      m_iTypeCode(typeCode)
{
    // The common rows go in at construction, so they are present before a type's panel adds rows
    // of its own through AddHintRows.
    AddHintRows(kFxCommonHintOffsets, 5);
}

CZ7163FxControlLayer::~CZ7163FxControlLayer() = default;

// Each row's parameter number keys its offset in m_hintMap; count must not exceed the rows the
// pointer holds.
void CZ7163FxControlLayer::AddHintRows(const FxHintOffset* rows, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        m_hintMap.emplace(rows[i].parameter, TgxPoint{rows[i].dx, rows[i].dy});
}

// Writes *offset only on a hit. Parameter -1, which ParameterOfControl returns for controls
// without a parameter, has no common row, so those controls get no offset here.
bool CZ7163FxControlLayer::HintOffsetOf(int32_t parameter, TgxPoint* offset) const
{
    const auto it = m_hintMap.find(parameter);
    if (it == m_hintMap.end())
        return false;
    *offset = it->second;
    return true;
}

// The variant is parameter 13 quantized to two steps, the parameter whose display text the unit
// leaves as the caller has it; without a unit the variant is 0.
int32_t CZ7163FxControlLayer::GetLayoutVariant() const
{
    return m_pUnit ? Quantize(m_pUnit->getParameter(13), 2, 0) : 0;
}

// Gives null for a missing table or an index outside 0..kFxSharedImageCount-1 rather than reading
// past the table.
CTgxBmp* CZ7163FxControlLayer::GetImage(int32_t index) const
{
    if (!m_ppImages || index < 0 || index >= kFxSharedImageCount)
        return nullptr;
    return m_ppImages[index];
}

bool CZ7163FxControlLayer::IsRavelcoreHost() const
{
    return m_pUnit && m_pUnit->IsRavelcoreHost();
}

// Only the low bit of the variant counts: variant 0 uses image 0, and variant 1, like any odd
// variant, uses image 1.
CTgxBmp* CZ7163FxControlLayer::GetBackground(int32_t variant)
{
    return GetImage(variant & 1);
}

CTgxBmp* CZ7163FxControlLayer::GetDefaultBackground()
{
    return GetImage(0);
}

void CZ7163FxControlLayer::Trace(const char* text)
{
    TgxTrace("CZ7163FxControlLayer::OnCreate() - %s", text);
}

// The layer takes the editor's position when there is an editor, else (0, 0), and always the fixed
// editor size.
bool CZ7163FxControlLayer::Open(CTgxWindow* window)
{
    int32_t x = 0, y = 0;
    if (m_pEditor)
        m_pEditor->GetPosition(&x, &y);
    return Create(x, y, kFxEditorWidth, kFxEditorHeight, window);
}

// Controls are added in the order knob, faders, LED, meters, LCDs, button; ParameterAt walks that
// list backwards, so where rectangles overlap the later control wins. Any creation failure returns
// false at once, with the controls made so far left in their members for OnDestroy.
bool CZ7163FxControlLayer::OnCreate()
{
    const int32_t variant = GetLayoutVariant();
    CTgxBmp* background = GetBackground(variant);
    // Under the Ravelcore host a click gives the knob, faders and LED no key focus; ShowKeyFocus
    // and HideKeyFocus later set the same flag from a MIDI setting instead.
    const bool focusable = !IsRavelcoreHost();

    // Dry/wet knob.
    {
        TgxAmtKnobParam p;
        p.x = kKnobAt.x;
        p.y = kKnobAt.y;
        p.strip = GetImage(kFxImageKnob);
        p.background = background;
        p.bgX = p.x;
        p.bgY = p.y;
        p.frames = 99;
        // 0..1000 is the 1001-step scale that OnParameterChanged quantizes to and OnValueChanged
        // converts back from with StepToNormalized.
        p.min = 0;
        p.max = 1000;
        p.step = 10;
        p.insetX = 2;
        p.insetY = 2;
        // A nothrow new yields null when allocation fails, which the check below treats like a
        // failed Create.
        m_pKnob = new (std::nothrow) CZ7163FxCtrlAmtKnob;
        if (!m_pKnob || !m_pKnob->Create(&p, kFxKindDryWet, 0))
        {
            Trace("Failed to create a knob.");
            return false;
        }
        AddControl(m_pKnob, false);
        m_pKnob->m_bKeyFocusOnClick = focusable;
        m_pKnob->SetMargin(3);
        m_pKnob->m_bracket = {12, -2, -2, 1, 0};
        m_pKnob->m_focusFrameColour = kFocusColour;
        m_pKnob->m_iKeyStepCoarse = 10;
        m_pKnob->m_iKeyStepFine = 10;
        m_pKnob->Show(false);
        // With the listener set, the knob's value changes, edits and mouse hooks come to this
        // layer.
        m_pKnob->m_pListener = this;
    }
    // Input and output faders.
    for (int32_t i = 0; i < 2; ++i)
    {
        TgxHorizontalFaderParam p;
        p.x = kFaderAt[i].x;
        p.y = kFaderAt[i].y;
        p.extraW = 156;
        p.extraH = 20;
        p.knob = GetImage(kFxImageFaderKnob);
        p.background = background;
        p.bgX = 136;
        p.bgY = i == 0 ? 100 : 152;
        p.knobW = 46;
        p.knobH = 24;
        p.travel = 156;
        p.min = 0;
        // 0..16383 is the 16384-step scale used both ways, as 1001 steps are for the knob; 8192 is
        // the first step above the middle (16383 / 2 = 8191.5).
        p.max = 16383;
        p.initial = 8192;
        p.step = 148;
        p.fineStep = 32;
        m_pFaders[i] = new (std::nothrow) CZ7163FxCtrlHorizontalFader;
        if (!m_pFaders[i] || !m_pFaders[i]->Create(&p, kFxKindFader, i))
        {
            Trace("Failed to create a horizontal fader.");
            return false;
        }
        CZ7163FxCtrlHorizontalFader* f = m_pFaders[i];
        AddControl(f, false);
        f->m_bKeyFocusOnClick = focusable;
        f->SetMargin(0);
        f->m_bracket = {8, 0, 0, -4, -4};
        f->m_focusFrameColour = kFocusColour;
        f->m_focusFillColour = 0x13FFFFFFu;
        f->m_iKeyStepCoarse = 297;
        f->m_iKeyStepFine = 297;
        f->Show(false);
        f->m_pListener = this;
    }
    // On/off LED.
    {
        TgxLedParam p;
        p.x = kLedAt.x;
        p.y = kLedAt.y;
        p.w = 110;
        p.strip = GetImage(kFxImageLedInvert);
        p.background = background;
        p.bgX = p.x;
        p.bgY = p.y;
        p.colour = 0;
        p.frames = 2;
        m_pLed = new (std::nothrow) CZ7163FxCtrlLed;
        if (!m_pLed || !m_pLed->Create(&p, kFxKindOnOff, 0))
        {
            Trace("Failed to create a LED.");
            return false;
        }
        AddControl(m_pLed, false);
        m_pLed->m_bKeyFocusOnClick = focusable;
        m_pLed->SetMargin(4);
        m_pLed->m_bracket = {12, 0, 0, 4, -4};
        m_pLed->m_focusFrameColour = kFocusColour;
        m_pLed->m_fDisabledOpacity = 0.55f;
        m_pLed->Show(false);
        m_pLed->m_pListener = this;
        // With a unit that is not active the LED starts disabled and is drawn at 0.55 opacity, and
        // ParameterAt skips it; without a unit it is enabled.
        if (m_pUnit && !m_pUnit->IsActive())
            m_pLed->Disable(false);
        else
            m_pLed->Enable(false);
    }
    // Meters: input left, input right, output left, output right.
    static constexpr TgxPoint kMeterAt[4] = {{132, 86}, {132, 88}, {132, 136}, {132, 138}};
    // Meter i shows ReadShownPeak(i) in Tick, so this order has to match the order of the unit's
    // peaks.
    for (int32_t i = 0; i < 4; ++i)
    {
        TgxVuMeterParam p;
        p.x = kMeterAt[i].x;
        p.y = kMeterAt[i].y;
        p.h = 2;
        p.meter = GetImage(kFxImageVuMeter);
        p.background = GetImage(kFxImageVuMeterOff);
        p.minDb = -40.0f;
        p.maxDb = 0.0f;
        p.inputIsDb = 0.0f;
        p.decayDbPerSecond = 60.0f;
        p.holdMs = 3000;
        m_pMeters[i] = new (std::nothrow) CTgxCtrlHorizontalVuMeter;
        if (!m_pMeters[i] || !m_pMeters[i]->Create(&p, kFxKindMeter, i))
        {
            Trace("Failed to create a VU meter.");
            return false;
        }
        AddControl(m_pMeters[i], false);
        m_pMeters[i]->m_fValue = p.minDb;  // dark until the first level
        m_pMeters[i]->m_focusFrameColour = 0;
        m_pMeters[i]->Show(false);
        m_pMeters[i]->m_pListener = this;
    }
    // LCDs: program number, program name, effect type.
    struct LcdRow
    {
        int32_t x, y, w, h, glyphW, glyphH, columns;
    };
    // For the first two rows the width is glyph width times columns (12 × 4 = 48, 12 × 16 = 192),
    // and ShowHintTexts pads to 4, 16 and 21 columns to match. The type row's 284 × 40 rectangle
    // at (20, 34) covers both other rows, and being added last it wins hit tests there.
    static constexpr LcdRow kLcds[3] = {
        {20, 38, 48, 22, 12, 22, 4}, {68, 38, 192, 22, 12, 22, 16}, {20, 34, 284, 40, 12, 17, 21}};
    for (int32_t i = 0; i < 3; ++i)
    {
        TgxCharEditTextParam p;
        p.x = kLcds[i].x;
        p.y = kLcds[i].y;
        p.w = kLcds[i].w;
        p.h = kLcds[i].h;
        p.pBmpChar = GetImage(kFxImageLcdFont);
        p.pBackground = background;
        p.bgX = p.x;
        p.bgY = p.y;
        p.glyphW = kLcds[i].glyphW;
        p.glyphH = kLcds[i].glyphH;
        p.lines = 1;
        p.columns = kLcds[i].columns;
        p.selectionColour = 0xFF3F3F3Fu;
        p.backgroundColour = 0;
        p.caretColour = 0xFFA1D1F7u;
        p.dragSensitivity = 1.0f;
        p.fineDragSensitivity = 0.1f;
        p.user3 = 1;
        m_pLcds[i] = new (std::nothrow) CTgxCtrlCharEditText;
        if (!m_pLcds[i] || !m_pLcds[i]->CreateFixed(&p, kFxKindLcd, i))
        {
            Trace("Failed to create a edit text.");
            return false;
        }
        CTgxCtrlCharEditText* lcd = m_pLcds[i];
        AddControl(lcd, false);
        lcd->m_fontName = "Arial";
        lcd->m_textColour = kLcdTextColour;
        lcd->m_focusFrameColour = 0;
        lcd->SetMargin(0);
        // Only the program name row is editable; what is typed there reaches OnDataChanged.
        lcd->m_bEditable = i == 1;
        lcd->Show(false);
        lcd->m_pListener = this;
    }
    // Program button.
    {
        TgxButtonParam p;
        p.x = kButtonAt.x;
        p.y = kButtonAt.y;
        p.strip = GetImage(kFxImageButtonTemplate);
        p.background = background;
        p.bgX = 274;
        p.bgY = 2;
        p.states = 2;
        m_pButton = new (std::nothrow) CTgxCtrlButton;
        if (!m_pButton || !m_pButton->Create(&p, kFxKindProgramButton, 0))
        {
            Trace("Failed to create a button.");
            return false;
        }
        AddControl(m_pButton, false);
        m_pButton->m_focusFrameColour = 0;
        m_pButton->Show(false);
        m_pButton->m_pListener = this;
    }
    return true;
}

// Open name edits are cancelled before any control leaves the layer; the controls are then
// destroyed in the reverse of their creation order.
bool CZ7163FxControlLayer::OnDestroy()
{
    for (CTgxCtrlCharEditText* lcd : m_pLcds)
        if (lcd)
            lcd->CancelEdit();
    RemoveAllControls();
    FxDestroyAndDelete(m_pButton);
    for (auto*& c : m_pLcds)
        FxDestroyAndDelete(c);
    for (auto*& c : m_pMeters)
        FxDestroyAndDelete(c);
    FxDestroyAndDelete(m_pLed);
    for (auto*& c : m_pFaders)
        FxDestroyAndDelete(c);
    FxDestroyAndDelete(m_pKnob);
    return true;
}

// Example: at (100, 50) both the name LCD and the type LCD hold the point; the type LCD, added
// later, is met first in the backward walk, so the result is 15 when it is visible and enabled.
// Where no visible, enabled control holds the point the result is -1.
int32_t CZ7163FxControlLayer::ParameterAt(int32_t x, int32_t y)
{
    for (auto it = GetControls().rbegin(); it != GetControls().rend(); ++it)
    {
        CTgxControl* c = *it;
        if (c->IsVisible() && c->IsEnabled() && c->m_rect.Holds(x, y))
            return ParameterOfControl(c->m_iKind, c->m_iIndex);
    }
    return -1;
}

// Controls map to unit parameters as follows: knob 1, faders 2 and 3, LED 0, name LCD 10, type LCD
// 15, the effect type parameter. The number LCD, the meters and the button give -1.
int32_t CZ7163FxControlLayer::ParameterOfControl(int32_t kind, int32_t index)
{
    if (kind == kFxKindDryWet && index == 0)
        return 1;
    if (kind == kFxKindFader && (index == 0 || index == 1))
        return 2 + index;
    if (kind == kFxKindOnOff && index == 0)
        return 0;
    if (kind == kFxKindLcd)
        return index == 1 ? 10 : (index == 2 ? 15 : -1);
    return -1;
}

// Meters and LCDs have no position here and leave *point as the caller set it.
void CZ7163FxControlLayer::GetControlPosition(int32_t kind, int32_t index, TgxPoint* point)
{
    if (!point)
        return;
    if (kind == kFxKindDryWet)
        *point = kKnobAt;
    else if (kind == kFxKindFader)
        *point = kFaderAt[index & 1];
    else if (kind == kFxKindOnOff)
        *point = kLedAt;
    else if (kind == kFxKindProgramButton)
        *point = kButtonAt;
}

// Adds to *point rather than replacing it, and only when the parameter has a hint row. Example:
// the output fader is parameter 3 at (136, 148) with offset (80, -10), so from (0, 0) the anchor
// is (216, 138); the knob gives (25 + 31, 98 - 4) = (56, 94).
void CZ7163FxControlLayer::GetHintAnchor(int32_t kind, int32_t index, TgxPoint* point)
{
    if (!point)
        return;
    const int32_t p = ParameterOfControl(kind, index);
    TgxPoint pos{0, 0};
    GetControlPosition(kind, index, &pos);
    TgxPoint offset;
    if (HintOffsetOf(p, &offset))
    {
        point->x += pos.x + offset.x;
        point->y += pos.y + offset.y;
    }
}

// The host gets the parameter, which is -1 for the button, and the anchor as an x, y pair.
void CZ7163FxControlLayer::PostHintAnchor(int32_t kind, int32_t index)
{
    const int32_t p = ParameterOfControl(kind, index);
    TgxPoint anchor{0, 0};
    GetHintAnchor(kind, index, &anchor);
    int32_t xy[2] = {anchor.x, anchor.y};
    if (m_pUnit)
        m_pUnit->hostVendorSpecific(kFxHostParameterHint, p, xy, 0.0f);
}

void CZ7163FxControlLayer::SetCursor(int32_t index)
{
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->SetCursor(index);
}

// Nothing changes while the name LCD is being edited. A parameter in 0..63 is only recorded, and
// Idle uses the record to clear the hint once the cursor leaves the layer. Any other index clears
// the record and restores the LCD texts, but only if a parameter was recorded.
void CZ7163FxControlLayer::ShowParameterHint(int32_t index)
{
    if (m_pLcds[1] && m_pLcds[1]->IsEditing())
        return;
    if (index >= 0 && index <= 63)
    {
        m_iHintedParameter = index;
        return;
    }
    if (m_iHintedParameter != -1)
    {
        m_iHintedParameter = -1;
        UpdateProgramLcds(true);
        UpdateTypeLcd(true);
    }
}

// A null name or text restores the normal LCD texts instead. The name is split: LCD 0 gets it
// padded to at least 4 bytes, LCD 1 the part from byte 4 on padded to 16, or 16 spaces when the
// name has fewer than 5 bytes; for "ab" that is "ab  " and a blank row.
void CZ7163FxControlLayer::ShowHintTexts(const char* name, const char* text)
{
    if (m_pLcds[1] && m_pLcds[1]->IsEditing())
        return;
    if (!name || !text)
    {
        UpdateProgramLcds(true);
        UpdateTypeLcd(true);
        return;
    }
    char buffer[64];
    if (m_pLcds[0])
    {
        std::snprintf(buffer, sizeof buffer, "%-4s", name);
        m_pLcds[0]->SetText(buffer, true);
    }
    if (m_pLcds[1])
    {
        std::snprintf(buffer, sizeof buffer, "%-16s", std::strlen(name) >= 5 ? name + 4 : "");
        m_pLcds[1]->SetText(buffer, true);
    }
    if (m_pLcds[2])
    {
        // Right-aligned in 21 columns: a 7-byte text gets 14 leading spaces.
        std::snprintf(buffer, sizeof buffer, "%21s", text);
        m_pLcds[2]->SetText(buffer, true);
    }
}

// Shows the two-digit type index, a colon and the full name padded to 16 bytes, 19 bytes in all
// within 21 columns; for type 3 the text starts "03:". An unknown code gives index -1 and an empty
// name, because GetEffectFullName then writes nothing into the zeroed buffer.
void CZ7163FxControlLayer::UpdateTypeLcd(bool redraw)
{
    if (!m_pUnit || !m_pLcds[2])
        return;
    const int32_t code = m_pUnit->GetEffectType();
    char name[64] = {};
    CZ7163FxVst::GetEffectFullName(code, name);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%02d:%-16s", static_cast<int>(CZ7163FxVst::EffectCodeToType(code)), name);
    m_pLcds[2]->SetText(buffer, redraw);
}

// Program 7 shows as "007:", four bytes for the four-column LCD.
void CZ7163FxControlLayer::UpdateProgramLcds(bool redraw)
{
    if (!m_pUnit)
        return;
    char buffer[64];
    if (m_pLcds[0])
    {
        std::snprintf(buffer, sizeof buffer, "%03d:", static_cast<int>(m_pUnit->getProgram()));
        m_pLcds[0]->SetText(buffer, redraw);
    }
    if (m_pLcds[1])
    {
        // The buffer is zeroed and longer than the program name length, and its size is passed to
        // the unit.
        char name[kVstMaxProgNameLen + 8] = {};
        m_pUnit->GetCurrentProgramName(name, sizeof name);
        m_pLcds[1]->SetText(name, redraw);
    }
}

// Sets four ring marks as (mark, step) pairs on the 1001-step scale: marks 0 and 2 at dry/wet
// minus and plus |f|, mark 1 at dry/wet, mark 3 at v·f plus dry/wet. f and v are parameters 5 and
// 6 mapped from 0..1 to -1..1, and f is 0 when parameter 4 is exactly 0. Example: dry/wet 0.5,
// parameter 5 at 0.75 (f 0.5) and parameter 6 at 1 (v 1) give 0.0, 1.0, 0.5 and 1.0 before
// quantizing.
void CZ7163FxControlLayer::UpdateDryWetRing(bool redraw)
{
    if (!m_pUnit || !m_pKnob)
        return;
    const float b = m_pUnit->getParameter(1);
    float f = m_pUnit->getParameter(5) * 2.0f - 1.0f;
    const float v = m_pUnit->getParameter(6) * 2.0f - 1.0f;
    if (m_pUnit->getParameter(4) == 0.0f)
        f = 0.0f;
    const double af = std::fabs(static_cast<double>(f));
    const int32_t ring[4][2] = {
        {0, Quantize(static_cast<float>(double(b) - af), 1001, 0)},
        {2, Quantize(static_cast<float>(double(b) + af), 1001, 0)},
        {1, Quantize(b, 1001, 0)},
        {3, Quantize(v * f + b, 1001, 0)},
    };
    for (const auto& item : ring)
        m_pKnob->SetText(item, redraw);
}

// Only parameters 0..6 affect this layer; 4 to 6 only move the ring, and any other parameter is
// ignored.
void CZ7163FxControlLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    switch (index)
    {
    case 0:
        if (m_pLed)
            m_pLed->SetValue(IsOn(value) ? 1 : 0, true);
        break;
    case 1:
        if (m_pKnob)
            m_pKnob->SetValue(Quantize(value, 1001, 0), true);
        UpdateDryWetRing(true);
        break;
    case 2:
    case 3:
        // Fader i shows parameter 2 + i.
        if (m_pFaders[index - 2])
            m_pFaders[index - 2]->SetValue(Quantize(value, 16384, 0), true);
        break;
    case 4:
    case 5:
    case 6:
        UpdateDryWetRing(redraw);
        break;
    default:
        break;
    }
}

void CZ7163FxControlLayer::OnProgramNameChanged(const char* name, bool redraw)
{
    if (m_pLcds[1] && name)
        m_pLcds[1]->SetText(name, redraw);
}

// Sets the flag to true even under the Ravelcore host, where OnCreate left it false.
void CZ7163FxControlLayer::ShowKeyFocus()
{
    const bool focusable = true;
    if (m_pKnob)
        m_pKnob->m_bKeyFocusOnClick = focusable;
    for (auto* f : m_pFaders)
        if (f)
            f->m_bKeyFocusOnClick = focusable;
    if (m_pLed)
        m_pLed->m_bKeyFocusOnClick = focusable;
}

void CZ7163FxControlLayer::HideKeyFocus()
{
    if (m_pKnob)
        m_pKnob->m_bKeyFocusOnClick = 0;
    for (auto* f : m_pFaders)
        if (f)
            f->m_bKeyFocusOnClick = 0;
    if (m_pLed)
        m_pLed->m_bKeyFocusOnClick = 0;
}

// The host is told of every request. With now set, the whole panel is rebuilt and drawn at once;
// otherwise the flag makes the next Idle do it.
void CZ7163FxControlLayer::RequestRedraw(bool now)
{
    if (m_pUnit)
        m_pUnit->hostVendorSpecific(kFxHostRedrawing, 0, nullptr, 0.0f);
    if (now)
    {
        m_bRedrawRequested = false;
        RedrawAll();
        Redraw(false);
    }
    else
    {
        m_bRedrawRequested = true;
    }
}

// Clears the layer image and draws the current variant's background. It then replays every
// parameter through OnParameterChanged without redraw, rewrites the LCD texts, sets key focus from
// MIDI setting 8 and finally refreshes every control that exists.
void CZ7163FxControlLayer::RedrawAll()
{
    if (m_pLcds[0])
        m_pLcds[0]->Hide(false);
    if (m_pLcds[1])
        m_pLcds[1]->Hide(false);
    if (CTgxOffscreenContext* image = CTgxWindowLayer::GetImage())
    {
        image->ClearRect(0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
        if (CTgxBmp* background = GetBackground(GetLayoutVariant()); background && background->HasPixels())
            image->DrawBitmap(TgxRect{0, 0, GetWidth(), GetHeight()}, background, 0, 0);
    }
    // The 64 parameters replayed here match the 0..63 range that ShowParameterHint accepts.
    if (m_pUnit)
        for (int32_t i = 0; i < 64; ++i)
            OnParameterChanged(i, m_pUnit->getParameter(i), false);
    UpdateProgramLcds(false);
    UpdateTypeLcd(false);
    if (m_pUnit && m_pUnit->GetMidiSetting(8) != 0)
        ShowKeyFocus();
    else
        HideKeyFocus();
    CTgxControl* all[] = {m_pKnob,      m_pFaders[0], m_pFaders[1], m_pLed,      m_pMeters[0], m_pMeters[1],
                          m_pMeters[2], m_pMeters[3], m_pLcds[0],   m_pLcds[1],  m_pLcds[2],   m_pButton};
    for (CTgxControl* c : all)
        if (c)
            c->Refresh(true, false);
}

// Meter i takes the unit's peak i; then every control that exists ticks with the elapsed time.
void CZ7163FxControlLayer::Tick(int32_t elapsedMs)
{
    if (m_pUnit)
    {
        // The peaks the unit published: atomics of its own, no lock here.
        for (int32_t i = 0; i < 4; ++i)
        {
            const float level = m_pUnit->ReadShownPeak(i);
            if (m_pMeters[i])
                m_pMeters[i]->SetLevel(level, true);
        }
    }
    CTgxControl* all[] = {m_pKnob,      m_pFaders[0], m_pFaders[1], m_pLed,      m_pMeters[0], m_pMeters[1],
                          m_pMeters[2], m_pMeters[3], m_pLcds[0],   m_pLcds[1],  m_pLcds[2],   m_pButton};
    for (CTgxControl* c : all)
        if (c)
            c->Tick(elapsedMs);
}

// A recorded hint is cleared, and the arrow cursor set, only when nothing holds the mouse capture
// and the cursor, moved into layer coordinates, lies outside 0..width-1 or 0..height-1. A pending
// redraw runs before the controls tick.
void CZ7163FxControlLayer::Idle(int32_t elapsedMs)
{
    if (m_iHintedParameter != -1)
    {
        CTgxMouse* mouse = CTgxMouse::Instance();
        if (mouse && !mouse->GetCaptureTarget())
        {
            TgxPoint p;
            if (mouse->GetCursorPos(&p) && ScreenToLayer(p) &&
                (p.x < 0 || p.y < 0 || p.x >= GetWidth() || p.y >= GetHeight()))
            {
                ShowParameterHint(-1);
                SetCursor(kFxCursorArrow);
            }
        }
    }
    if (m_bRedrawRequested)
    {
        m_bRedrawRequested = false;
        RedrawAll();
        Redraw(false);
    }
    Tick(elapsedMs);
}

// ---------------------------------------------------------------- listener

void CZ7163FxControlLayer::OnValueChanged(CTgxControl* control, int32_t value)
{
    // Every change ends with a hint anchor sent to the host, for the button and meters too, with
    // parameter -1.
    if (!control || !m_pUnit)
        return;
    const int32_t kind = control->m_iKind;
    const int32_t index = control->m_iIndex;
    if (kind == kFxKindProgramButton)
    {
        // The program menu opens at the button's own position (272, 0).
        if (m_pEditor)
            m_pEditor->ShowProgramMenu(kButtonAt.x, kButtonAt.y);
    }
    else if (kind == kFxKindOnOff && index == 0)
    {
        // The LED acts only on the press and toggles from the unit's stored value: an on value
        // becomes 0 and an off value 1.
        if ((value & kTgxPressBit) != 0)
        {
            m_pUnit->setParameterAutomated(0, IsOn(m_pUnit->getParameter(0)) ? 0.0f : 1.0f);
            ShowParameterHint(0);
        }
    }
    else if (kind == kFxKindDryWet && index == 0)
    {
        // The knob step goes back to 0..1 on the same 1001-step scale it was set from; the faders
        // use 16384 steps.
        m_pUnit->setParameterAutomated(1, StepToNormalized(value, 1001, 0));
        ShowParameterHint(1);
    }
    else if (kind == kFxKindFader && (index == 0 || index == 1))
    {
        m_pUnit->setParameterAutomated(2 + index, StepToNormalized(value, 16384, 0));
        ShowParameterHint(2 + index);
    }
    PostHintAnchor(kind, index);
}

void CZ7163FxControlLayer::OnDataChanged(CTgxControl* control, const void* data)
{
    if (!control || !m_pUnit || !data || control->m_iKind != kFxKindLcd || control->m_iIndex != 1)
        return;
    // A typed name keeps 16 bytes, cut where a character begins.
    const std::string name(TgxUtf8Prefix(static_cast<const char*>(data), 16, INT32_MAX));
    m_pUnit->DoSetProgramName(name.c_str());
    m_pUnit->MarkDisplayChanged(true);
}

// beginEdit and endEdit go out only for controls whose parameter is below the unit's count; the
// number LCD, meters and button send neither.
void CZ7163FxControlLayer::OnBeginEdit(CTgxControl* control)
{
    const int32_t p = control ? ParameterOfControl(control->m_iKind, control->m_iIndex) : -1;
    if (m_pUnit && p >= 0 && p < m_pUnit->GetNumParameters())
        m_pUnit->beginEdit(p);
}

void CZ7163FxControlLayer::OnEndEdit(CTgxControl* control)
{
    const int32_t p = control ? ParameterOfControl(control->m_iKind, control->m_iIndex) : -1;
    if (m_pUnit && p >= 0 && p < m_pUnit->GetNumParameters())
        m_pUnit->endEdit(p);
}

// Without Ctrl only the type LCD takes the press, opening the type menu at its top-left corner.
// With Ctrl the knob and faders revert their parameter (1, 2 or 3) instead. True consumes the
// press; false leaves it to the control.
bool CZ7163FxControlLayer::OnMouseDownHook(CTgxControl* control, int32_t, int32_t, int32_t modifiers)
{
    if (!control)
        return false;
    const int32_t kind = control->m_iKind;
    const int32_t index = control->m_iIndex;
    if ((modifiers & kTgxModCtrl) == 0)
    {
        if (kind == kFxKindLcd && index == 2)
        {
            if (m_pEditor)
                m_pEditor->ShowTypeMenu(control->m_rect.left, control->m_rect.top);
            return true;
        }
        return false;
    }
    if ((kind == kFxKindDryWet && index == 0) || (kind == kFxKindFader && (index == 0 || index == 1)))
    {
        if (m_pUnit)
            m_pUnit->RevertParameter(kind == kFxKindDryWet ? 1 : 2 + index);
        return true;
    }
    return false;
}

// A double click on the knob opens the Kinetra view for parameters 4, 5 and 6, the same three that
// shape the dry/wet ring.
bool CZ7163FxControlLayer::OnDoubleClickHook(CTgxControl* control, int32_t, int32_t, int32_t)
{
    if (control && control->m_iKind == kFxKindDryWet && control->m_iIndex == 0)
    {
        if (m_pEditor)
        {
            m_pEditor->SetupKinetra(4, 5, 6);
            m_pEditor->OpenKinetra(57, 4, 1);
        }
        return true;
    }
    return false;
}

// Right-clicking the number or name LCD opens the program menu at (20, 38), the top-left corner of
// the number LCD.
bool CZ7163FxControlLayer::OnRightDownHook(CTgxControl* control, int32_t, int32_t, int32_t)
{
    if (control && control->m_iKind == kFxKindLcd && (control->m_iIndex == 0 || control->m_iIndex == 1))
    {
        if (m_pEditor)
            m_pEditor->ShowProgramMenu(20, 38);
        return true;
    }
    return false;
}

// Only the number LCD reaches the LCD branch below, since the name and type LCDs map to parameters
// 10 and 15. Returning false leaves the move to the control as well.
bool CZ7163FxControlLayer::OnMouseMoveHook(CTgxControl* control, int32_t, int32_t, int32_t)
{
    if (!control)
        return false;
    const int32_t kind = control->m_iKind;
    const int32_t p = ParameterOfControl(kind, control->m_iIndex);
    TgxPoint anchor{0, 0};
    GetHintAnchor(kind, control->m_iIndex, &anchor);
    // An LCD that stands for a parameter keeps the hand while it is edited.
    bool hand = kind == kFxKindProgramButton || kind == static_cast<int32_t>(fxlayout::Kind("cswi")) || p >= 0;
    if (!hand && kind == kFxKindLcd)
    {
        auto* lcd = dynamic_cast<CTgxCtrlCharEditText*>(control);
        hand = !(lcd && lcd->IsEditing());
    }
    SetCursor(hand ? kFxCursorHand : kFxCursorArrow);
    ShowParameterHint(p);
    int32_t xy[2] = {anchor.x, anchor.y};
    if (m_pUnit)
        m_pUnit->hostVendorSpecific(kFxHostParameterHint, p, xy, 0.0f);
    return false;
}

// A left press tells the host -1 for key focus. If the editor shows key focus, it hides it and
// tells the host 0. It then drops any control's key focus and captures the mouse for the layer. A
// release frees the capture only if this layer holds it.
bool CZ7163FxControlLayer::OnLocalMouse(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t, int32_t,
                                        int32_t)
{
    switch (event)
    {
    case TgxMouseEvent::LButtonDown:
        if (m_pUnit)
            m_pUnit->hostVendorSpecific(kFxHostKeyFocus, 0, nullptr, -1.0f);
        if (m_pEditor && m_pEditor->IsKeyFocusShown())
        {
            m_pEditor->SetKeyFocusShown(false);
            if (m_pUnit)
                m_pUnit->hostVendorSpecific(kFxHostKeyFocus, 0, nullptr, 0.0f);
        }
        ReleaseKeyFocus(nullptr);
        if (mouse)
            mouse->SetCapture(this, GetWindow());
        return true;
    case TgxMouseEvent::LButtonDblClk:
        if (mouse)
            mouse->SetCapture(this, GetWindow());
        return true;
    case TgxMouseEvent::LButtonUp:
        if (mouse && CTgxMouse::IsCaptureTarget(this))
        {
            mouse->ReleaseCapture();
            return true;
        }
        return false;
    case TgxMouseEvent::Move:
        // A control under the point that passed the move on (an LCD does)
        // has set its cursor and hint already.
        for (const CTgxControl* c : GetControls())
            if (c->m_bVisible && c->m_bEnabled && c->m_rect.Holds(x, y))
                return true;
        // With no control under the point, the arrow returns and the hint is cleared both here and
        // at the host, as parameter -1.
        SetCursor(kFxCursorArrow);
        ShowParameterHint(-1);
        if (m_pUnit)
            m_pUnit->hostVendorSpecific(kFxHostParameterHint, -1, nullptr, 0.0f);
        return true;
    default:
        return false;
    }
}

// This panel consumes a double click on the knob without opening anything; every other double
// click goes to the common handling.
bool CFx000ControlLayer::OnDoubleClickHook(CTgxControl* control, int32_t x, int32_t y, int32_t modifiers)
{
    if (control && control->m_iKind == kFxKindDryWet && control->m_iIndex == 0)
        return true;
    return CZ7163FxControlLayer::OnDoubleClickHook(control, x, y, modifiers);
}

// ---------------------------------------------------------------- panels by type

int32_t FxBackgroundSlotOf(int32_t code)
{
    struct Row
    {
        const char* code;
        int32_t slot;
    };
    // Background slots by type code; several codes share a slot, as "rvh1", "rvh2", "rvp1" and
    // "rvp2" all give 24. A code that is not listed gives 0.
    static constexpr Row kRows[] = {
        {"dc1 ", 2},  {"odw1", 4},  {"eq1 ", 6},  {"ex1 ", 8},  {"tm1 ", 10}, {"dm1 ", 12}, {"mtd1", 14},
        {"fl1 ", 16}, {"ps1 ", 18}, {"cd1 ", 20}, {"bd1 ", 22}, {"rvh1", 24}, {"rvh2", 24}, {"rvp1", 24},
        {"rvp2", 24}, {"mlt1", 26}, {"dren", 28}, {"cp1 ", 30}, {"ml1 ", 38}, {"wzds", 60}, {"jfrv", 62},
    };
    for (const Row& r : kRows)
    {
        const char* s = r.code;
        // Each code is exactly four characters, a trailing space included, copied into a
        // terminated array for fxlayout::Kind.
        const char text[5] = {s[0], s[1], s[2], s[3], 0};
        if (static_cast<int32_t>(fxlayout::Kind(text)) == code)
            return r.slot;
    }
    return 0;
}

CZ7163FxControlLayer* CreateFxPanel(CZ7163FxVst* unit, int32_t code, CTgxBmp** images)
{
    using Factory = CZ7163FxControlLayer* (*)(CZ7163FxVst*, int32_t, CTgxBmp**);
    struct Row
    {
        const char* code;
        Factory make;
    };
    // The types' own panels, one row each.
    static constexpr Row kPanels[] = {
        {"dc1 ", &NewFxPanel<CFx002ControlLayer>},
        {"cp1 ", &NewFxPanel<CFx200ControlLayer>},
        {"mlt1", &NewFxPanel<CFx091ControlLayer>},
        {"ml1 ", &NewFxPanel<CFx201ControlLayer>},
        {"ex1 ", &NewFxPanel<CFx011ControlLayer>},
        {"dm1 ", &NewFxPanel<CFx014ControlLayer>},
        {"wzds", &NewFxPanel<CFx998ControlLayer>},
        {"odw1", &NewFxPanel<CFx006ControlLayer>},
        {"eq1 ", &NewFxPanel<CFx007ControlLayer>},
        {"mtd1", &NewFxPanel<CFx018ControlLayer>},
        {"tm1 ", &NewFxPanel<CFx013ControlLayer>},
        {"fl1 ", &NewFxPanel<CFx020ControlLayer>},
        {"ps1 ", &NewFxPanel<CFx023ControlLayer>},
        {"dren", &NewFxPanel<CFx999ControlLayer>},
        {"cd1 ", &NewFxPanel<CFx044ControlLayer>},
        {"bd1 ", &NewFxPanel<CFx049ControlLayer>},
        {"rvh1", &NewFxPanel<CFx052ControlLayer>},
        {"rvh2", &NewFxPanel<CFx053ControlLayer>},
        {"rvp1", &NewFxPanel<CFx054ControlLayer>},
        {"rvp2", &NewFxPanel<CFx055ControlLayer>},
        {"jfrv", &NewFxPanel<CFx997ControlLayer>},
    };
    // The first row whose code matches makes the panel. A code without a row falls back to its
    // background slot: slot 0 gives the generic CFx000 panel, and any other slot gives the common
    // controls over that background. The nothrow news return null when allocation fails.
    for (const Row& r : kPanels)
    {
        const char text[5] = {r.code[0], r.code[1], r.code[2], r.code[3], 0};
        if (static_cast<int32_t>(fxlayout::Kind(text)) == code)
            return r.make(unit, code, images);
    }
    const int32_t slot = FxBackgroundSlotOf(code);
    if (slot == 0)
        return new (std::nothrow) CFx000ControlLayer(unit, code, images);
    // A type without a panel of its own shows the common controls over its background.
    return new (std::nothrow) CZ7163FxCommonOnlyLayer(unit, code, images, slot);
}

}  // namespace trov::z7163

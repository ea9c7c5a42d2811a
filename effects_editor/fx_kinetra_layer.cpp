// The modulation popup: its three controls, the slot's parameters shown and
// written, the source menu.
#include "effects_editor/fx_kinetra_layer.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "editor/text_controls.h"
#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_control_layer.h"
#include "effects_editor/fx_panel_layout.h"
#include "effects_editor/fx_shared_images.h"
#include "effects_editor/fx_vst_editor.h"
#include "framework/TgxCtrlButton.h"
#include "framework/TgxCtrlCharLcd.h"
#include "framework/TgxDraw.h"
#include "framework/TgxInput.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxUtil.h"
#include "values/param_value.h"

namespace trov::z7163 {

namespace {

// Four-character kind codes that name the popup's controls. The listener hooks compare them with
// each control's m_iKind; kKindKnob belongs to no control created here and only counts in the
// cursor check.
const int32_t kKindAmount = static_cast<int32_t>(fxlayout::Kind("edtx"));
const int32_t kKindSource = static_cast<int32_t>(fxlayout::Kind("clcd"));
const int32_t kKindClose = static_cast<int32_t>(fxlayout::Kind("butt"));
const int32_t kKindKnob = static_cast<int32_t>(fxlayout::Kind("knob"));

// Each message carries the OnCreate prefix, since only OnCreate's failure paths call this.
void Trace(const char* text)
{
    TgxTrace("CZ7163FxKinetraLayer::OnCreate() - %s", text);
}

}  // namespace

// The type code is ignored. The editor comes from a dynamic_cast of the unit's editor, so it is
// null without a unit or with another editor type, and every use of m_pEditor checks it first.
CZ7163FxKinetraLayer::CZ7163FxKinetraLayer(CZ7163FxVst* unit, int32_t, CTgxBmp** images)
    : m_pUnit(unit),
      m_pEditor(unit ? dynamic_cast<CZ7163FxVstEditor*>(unit->getEditor()) : nullptr),
      m_ppImages(images)
{
}

CZ7163FxKinetraLayer::~CZ7163FxKinetraLayer() = default;

int32_t CZ7163FxKinetraLayer::GetLayoutVariant() const
{
    // Parameter 13, passed through Quantize(value, 2, 0), gives the variant that is added to a
    // first image slot; without a unit the variant is 0.
    return m_pUnit ? Quantize(m_pUnit->getParameter(13), 2, 0) : 0;
}

CTgxBmp* CZ7163FxKinetraLayer::GetImage(int32_t index) const
{
    // A missing table or an index outside the shared-image range gives null, so callers must check
    // the result.
    if (!m_ppImages || index < 0 || index >= kFxSharedImageCount)
        return nullptr;
    return m_ppImages[index];
}

CTgxBmp* CZ7163FxKinetraLayer::GetBackground() const
{
    // The popup has two background families: one for a slot with an amount parameter and one for a
    // slot without (m_iAmount < 0).
    const int32_t first = m_iAmount >= 0 ? kFxImageKinetraLeft : kFxImageKinetraNoAmountLeft;
    return GetImage(first + GetLayoutVariant());
}

void CZ7163FxKinetraLayer::Setup(int32_t source, int32_t amount, int32_t value)
{
    // A negative amount index means the slot has no amount parameter, so the edit text is hidden.
    // The layer redraw is deferred to the next Idle.
    m_iSource = source;
    m_iAmount = amount;
    m_iValue = value;
    if (m_pAmount)
    {
        if (amount < 0)
        {
            m_pAmount->Hide(false);
        }
        else
        {
            // The edit text is only shown when an amount exists, so its background always comes
            // from the amount family.
            m_pAmount->m_pBackground = GetImage(kFxImageKinetraLeft + GetLayoutVariant());
            m_pAmount->SetNeedsDraw(true);
            m_pAmount->Show(false);
        }
    }
    RequestRedraw(false);
}

bool CZ7163FxKinetraLayer::Open(int32_t x, int32_t y, CTgxWindow* window)
{
    return Create(x, y, kFxKinetraWidth, kFxKinetraHeight, window);
}

bool CZ7163FxKinetraLayer::OnCreate()
{
    // The background is taken once here and handed to every control, so the controls match the
    // amount state at creation time.
    CTgxBmp* background = GetBackground();
    // Click-to-focus on the amount edit is turned off under the Ravelcore host.
    const bool focusable = !(m_pUnit && m_pUnit->IsRavelcoreHost());
    {
        TgxCharEditTextParam p;
        p.x = 14;
        p.y = 148;
        p.w = 170;
        p.h = 24;
        p.pBmpChar = GetImage(kFxImageLcdFont);
        p.pBackground = background;
        p.bgX = 14;
        p.bgY = 148;
        p.lines = 1;
        p.columns = 13;
        p.min = 0;
        p.max = 100;
        p.selectionColour = 0xBFFFFFFFu;
        p.backgroundColour = 0;
        p.caretColour = 0xFFFFFFFFu;
        p.dragSensitivity = 1.0f;
        p.fineDragSensitivity = 0.1f;
        p.user3 = 1;
        p.textColour = 0xFF000000u;
        // Every failure returns false at once, which leaves any controls already added in place.
        m_pAmount = new (std::nothrow) CVQ6CtrlEditText;
        if (!m_pAmount)
        {
            Trace("Out of memory for a edit text.");
            return false;
        }
        if (!m_pAmount->Create(&p, kKindAmount, 0))
        {
            Trace("Failed to create a char edit text.");
            return false;
        }
        AddControl(m_pAmount, false);
        // Input is limited to characters a number can contain, because OnDataChanged parses the
        // text with strtod.
        m_pAmount->GetEngine()->SetAllowedChars(" 0123456789+-.");
        m_pAmount->m_textColour = 0xFFFFFFFFu;
        m_pAmount->m_iCursor = kFxCursorHand;
        m_pAmount->m_bKeyFocusOnClick = focusable;
        m_pAmount->SetMargin(3);
        m_pAmount->m_iCornerUnits = 4;
        m_pAmount->m_iFrameLeft = -3;
        m_pAmount->m_iFrameTop = -2;
        m_pAmount->m_iFrameRight = 2;
        m_pAmount->m_iFrameBottom = 0;
        m_pAmount->m_iFrameStyle = 1;
        m_pAmount->m_focusFrameColour = 0xCFFFFFFFu;
        m_pAmount->m_bEditable = true;
        // Visibility follows the amount state at creation; Setup changes it later.
        if (m_iAmount < 0)
            m_pAmount->Hide(false);
        else
            m_pAmount->Show(false);
        // With the listener set, this control's edits reach OnValueChanged and OnDataChanged
        // below.
        m_pAmount->m_pListener = this;
    }
    {
        TgxCharLcdParam p;
        p.x = 16;
        p.y = 84;
        p.w = 150;
        p.h = 20;
        p.pStrip = GetImage(kFxImageLcdFont);
        p.pBackground = background;
        p.bgX = 16;
        p.bgY = 84;
        p.charsPerLine = 13;
        p.lines = 1;
        p.min = 0;
        p.max = 1000;
        p.floatMin = 0.0f;
        p.floatMax = 1.0f;
        m_pSource = new (std::nothrow) CTgxCtrlCharLcd;
        if (!m_pSource)
        {
            Trace("Out of memory for a char LCD.");
            return false;
        }
        if (!m_pSource->Create(&p, kKindSource, 0))
            return false;
        AddControl(m_pSource, false);
        static_cast<CTgxControl*>(m_pSource)->m_iCursor = kFxCursorHand;
        m_pSource->m_focusFrameColour = 0;
        m_pSource->Show(false);
        m_pSource->m_pListener = this;
    }
    {
        TgxButtonParam p;
        p.x = 4;
        p.y = 4;
        p.strip = GetImage(kFxImageKinetraCloseBox);
        p.background = background;
        p.bgX = 82;
        p.bgY = 3;
        p.states = 1;
        m_pClose = new (std::nothrow) CTgxCtrlButton;
        if (!m_pClose)
        {
            Trace("Out of memory for a button.");
            return false;
        }
        if (!m_pClose->Create(&p, kKindClose, 0))
        {
            Trace("Failed to create a button.");
            return false;
        }
        AddControl(m_pClose, false);
        m_pClose->m_focusFrameColour = 0;
        m_pClose->Show(false);
        m_pClose->m_pListener = this;
    }
    return true;
}

bool CZ7163FxKinetraLayer::OnDestroy()
{
    // Controls are detached from the layer first and then destroyed in reverse creation order.
    RemoveAllControls();
    FxDestroyAndDelete(m_pClose);
    FxDestroyAndDelete(m_pSource);
    FxDestroyAndDelete(m_pAmount);
    return true;
}

int32_t CZ7163FxKinetraLayer::ParameterOfControl(int32_t kind, int32_t index)
{
    // Only index 0 maps to a parameter: the source LCD to the source slot and the edit to the
    // amount slot, which may itself be -1. The close button gives -1.
    if (index != 0)
        return -1;
    if (kind == kKindSource)
        return m_iSource;
    if (kind == kKindAmount)
        return m_iAmount;
    return -1;
}

void CZ7163FxKinetraLayer::Idle(int32_t elapsedMs)
{
    // A deferred redraw runs at most once per idle pass, and every pass ticks the controls.
    if (m_bRedrawRequested)
    {
        m_bRedrawRequested = false;
        RedrawAll();
        Redraw(false);
    }
    Tick(elapsedMs);
}

void CZ7163FxKinetraLayer::RequestRedraw(bool now)
{
    // An immediate redraw also cancels any pending request, so the next Idle does not draw again.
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

void CZ7163FxKinetraLayer::Tick(int32_t elapsedMs)
{
    // Controls that were never created are skipped.
    CTgxControl* all[] = {m_pAmount, m_pSource, m_pClose};
    for (CTgxControl* c : all)
        if (c)
            c->Tick(elapsedMs);
}

void CZ7163FxKinetraLayer::DrawPointer(CTgxDrawContext* image) const
{
    // Side 0 draws at the right edge and side 1 at the left; any other value draws nothing.
    if (m_iPointerSide != 0 && m_iPointerSide != 1)
        return;
    // A solid arrowhead at the edge that faces the knob, tip outwards, at the
    // height of the panels' knob rows (the popup's top is the panel's).
    constexpr int32_t kHalf = 8;
    constexpr int32_t kCentreY = 100;
    const bool right = m_iPointerSide == 0;
    image->SetFillColour(kPointerColour);
    for (int32_t dy = -kHalf; dy <= kHalf; ++dy)
    {
        // Row length is 9 - |dy|: 9 pixels at dy = 0, down to 1 pixel at dy = ±8, which gives 17
        // rows centred on y = 100. On the right side each row ends at column width - 2; on the
        // left each row starts at column 1.
        const int32_t length = kHalf + 1 - (dy < 0 ? -dy : dy);
        const int32_t x = right ? GetWidth() - 1 - length : 1;
        image->FillRect(x, kCentreY + dy, length, 1);
    }
}

void CZ7163FxKinetraLayer::RedrawAll()
{
    if (CTgxOffscreenContext* image = CTgxWindowLayer::GetImage())
    {
        // The order is clear, then the background (only if it has pixels), then the pointer drawn
        // over it; the controls are refreshed last.
        image->ClearRect(0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
        if (CTgxBmp* background = GetBackground(); background && background->HasPixels())
            image->DrawBitmap(TgxRect{0, 0, GetWidth(), GetHeight()}, background, 0, 0);
        DrawPointer(image);
    }
    if (m_pUnit)
    {
        // The controls are refilled from the unit's current values. The source must be >= 0, but
        // amount and value must be > 0. The value slot has no control here, so OnParameterChanged
        // ignores it unless it equals the source or amount index.
        if (m_iSource >= 0)
            OnParameterChanged(m_iSource, m_pUnit->getParameter(m_iSource), false);
        if (m_iAmount > 0)
            OnParameterChanged(m_iAmount, m_pUnit->getParameter(m_iAmount), false);
        if (m_iValue > 0)
            OnParameterChanged(m_iValue, m_pUnit->getParameter(m_iValue), false);
        // MIDI setting 8 decides whether the key-focus frame is shown.
        if (m_pUnit->GetMidiSetting(8) != 0)
            ShowKeyFocus();
        else
            HideKeyFocus();
    }
    CTgxControl* all[] = {m_pAmount, m_pSource, m_pClose};
    for (CTgxControl* c : all)
        if (c)
            c->Refresh(true, false);
}

void CZ7163FxKinetraLayer::OnParameterChanged(int32_t index, float value, bool redraw)
{
    if (index < 0 || !m_pUnit)
        return;
    if (index == m_iSource)
    {
        char name[64] = {};
        // The name buffer starts zeroed, so the LCD shows blanks if the unit writes nothing. The
        // name is left-aligned and padded to 16 characters, and it is redrawn whatever the redraw
        // argument says.
        m_pUnit->GetKinetraSourceName(Quantize(value, 13, 0), name);
        char text[80];
        std::snprintf(text, sizeof text, "%-16s", name);
        if (m_pSource)
            m_pSource->SetText(text, true);
    }
    else if (index == m_iAmount)
    {
        char text[32];
        // The value is rounded to the nearest hundredth for the control's 0..100 range. For
        // example, 0.5 shows "0.50" and sets (0.505 * 100) = 50; 0.257 shows "0.26" and sets 26.
        std::snprintf(text, sizeof text, "%4.2f", static_cast<double>(value));
        if (m_pAmount)
        {
            m_pAmount->SetText(text, redraw);
            m_pAmount->SetValue(static_cast<int32_t>((value + 0.005f) * 100.0f), redraw);
        }
    }
}

void CZ7163FxKinetraLayer::OnValueChanged(CTgxControl* control, int32_t value)
{
    if (!control || !m_pUnit)
        return;
    // The editor closes the popup.
    if (control->m_iKind == kKindClose && control->m_iIndex == 0)
    {
        if (m_pEditor)
            m_pEditor->CloseKinetra();
    }
    else if (control->m_iKind == kKindSource && control->m_iIndex == 0)
    {
        // Only a press opens the menu. The current source is checked in the menu, the host's
        // parameter hint is cleared with -1, and key focus is released before the menu is tracked.
        if ((value & kTgxPressBit) == 0 || m_iSource < 0 || !m_pEditor)
            return;
        CTgxPopupMenu* menu = m_pEditor->GetSourceMenu();
        if (!menu)
            return;
        menu->CheckAllItems(false);
        menu->CheckItem(Quantize(m_pUnit->getParameter(m_iSource), 13, 0), true);
        m_pEditor->SetActivePopupMenu(menu);
        m_pUnit->hostVendorSpecific(kFxHostParameterHint, -1, nullptr, 0.0f);
        ReleaseKeyFocus(nullptr);
        // The menu opens at the LCD's corner (16, 84) from the layer's origin, scaled from layout
        // units to window pixels by the view scale.
        const float scale = m_pEditor->m_fViewScale;
        const TgxRect& r = GetRect();
        const int32_t choice = menu->TrackIndex(static_cast<int32_t>(float(r.left + 16) * scale),
                                                static_cast<int32_t>(float(r.top + 84) * scale), GetWindow());
        m_pEditor->ClearActivePopupMenu();
        // A negative choice means no selection, and nothing is written. A chosen step is converted
        // to a normalized value and nudged up by 0.00002.
        if (choice >= 0)
            m_pUnit->DoSetParameter(m_iSource, StepToNormalized(choice, 13, 0) + 0.00002f, 0);
    }
    else if (control->m_iKind == kKindAmount && control->m_iIndex == 0)
    {
        // Without an amount parameter the value is only stored in the control. Otherwise it is
        // written in hundredths, so 37 becomes 0.37.
        if (m_iAmount < 0)
            control->SetValue(value, true);
        else
            m_pUnit->setParameterAutomated(m_iAmount, static_cast<float>(value) * 0.01f);
    }
}

void CZ7163FxKinetraLayer::OnDataChanged(CTgxControl* control, const void* data)
{
    if (!control || !data || !m_pUnit || control->m_iKind != kKindAmount || control->m_iIndex != 0)
        return;
    if (m_iAmount < 0)
    {
        // Without an amount parameter the typed text is only kept in the control.
        control->SetText(data, true);
        return;
    }
    // The typed text is parsed as a number, so "0.75" writes 0.75; text that does not parse gives
    // 0. The value is not clamped here.
    m_pUnit->setParameterAutomated(m_iAmount, static_cast<float>(std::strtod(static_cast<const char*>(data), nullptr)));
}

bool CZ7163FxKinetraLayer::OnMouseDownHook(CTgxControl* control, int32_t, int32_t, int32_t modifiers)
{
    // Without Ctrl the click goes on to the control. A Ctrl-click reverts the control's parameter,
    // if it has one, and is always consumed.
    if ((modifiers & kTgxModCtrl) == 0)
        return false;
    const int32_t p = control ? ParameterOfControl(control->m_iKind, control->m_iIndex) : -1;
    if (p >= 0 && m_pUnit)
        m_pUnit->RevertParameter(p);
    return true;
}

bool CZ7163FxKinetraLayer::OnMouseMoveHook(CTgxControl* control, int32_t, int32_t, int32_t)
{
    // A hand cursor over the clickable kinds and an arrow elsewhere. Returning false lets the
    // control go on handling the move.
    const int32_t kind = control ? control->m_iKind : 0;
    const bool hand = kind == kKindClose || kind == kKindSource || kind == kKindAmount || kind == kKindKnob;
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->SetCursor(hand ? kFxCursorHand : kFxCursorArrow);
    return false;
}

bool CZ7163FxKinetraLayer::OnLocalMouse(TgxMouseEvent event, CTgxMouse* mouse, int32_t, int32_t, int32_t, int32_t,
                                        int32_t)
{
    // Button events on the background are consumed so they don't reach what lies under the popup.
    // A move resets the cursor to the arrow; every other event is left unhandled.
    switch (event)
    {
    case TgxMouseEvent::LButtonDown:
    case TgxMouseEvent::LButtonDblClk:
    case TgxMouseEvent::LButtonUp:
    case TgxMouseEvent::RButtonDown:
    case TgxMouseEvent::RButtonDblClk:
    case TgxMouseEvent::RButtonUp:
        return true;
    case TgxMouseEvent::Move:
        if (mouse)
            mouse->SetCursor(kFxCursorArrow);
        return true;
    default:
        return false;
    }
}

}  // namespace trov::z7163

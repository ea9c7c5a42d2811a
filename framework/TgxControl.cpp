/*
 * Implements the base control's lifecycle, geometry, drawing and input forwarding. Create fixes
 * the rectangle and flags, Move and Resize go through SetRect, and SetRect re-derives the outer
 * rectangle through SetMargin. Refresh draws or erases into the layer's image, then asks the layer
 * to recompose GetRedrawRect. Key focus events reach the listener's hook before the control's own
 * virtual handlers. Destroy and the destructor both hold a CTgxUiLock while TakeDown gives up
 * focus and capture and leaves the layer.
 */
#include "framework/TgxControl.h"

#include <algorithm>

#include "framework/TgxDraw.h"
#include "framework/TgxLocks.h"
#include "framework/TgxUtil.h"
#include "framework/TgxWindow.h"
#include "framework/TgxWindowLayer.h"

CTgxControl::CTgxControl() = default;

CTgxControl::~CTgxControl()
{
    CTgxUiLock guard;
    // A control never created and never put in a layer skips TakeDown.
    if (m_bCreated || m_pLayer)
        TakeDown();
    // Nobody may keep pointing at a control that is gone.
    TgxForgetInputListener(this, this);
}

TgxPoint CTgxControl::ScreenToControl(int32_t x, int32_t y) const
{
    TgxPoint p{x, y};
    if (m_pLayer)
        m_pLayer->ScreenToLayer(p);
    // Layer point minus the rectangle's origin: with no layer offset, screen (110, 45) and a rect
    // at (100, 40) give (10, 5).
    p.Set(p.x - m_rect.left, p.y - m_rect.top);
    return p;
}

bool CTgxControl::OnScreenMouse(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis,
                                int32_t delta, int32_t modifiers)
{
    // Only the left button and moves are forwarded. A disabled control drops button events but
    // still sees moves.
    switch (event)
    {
    case TgxMouseEvent::LButtonDown:
    case TgxMouseEvent::LButtonDblClk:
    case TgxMouseEvent::LButtonUp:
        if (!m_bEnabled)
            return false;
        break;
    case TgxMouseEvent::Move:  // also while disabled
        break;
    default:
        return false;
    }
    const TgxPoint p = ScreenToControl(x, y);
    return TgxCallLocalMouse(this, event, mouse, p.x, p.y, axis, delta, modifiers);
}

bool CTgxControl::Create(int32_t x, int32_t y, int32_t w, int32_t h, int32_t kind)
{
    // Width and height are not checked. The outer rect equals the rect here even when m_iMargin is
    // set, until SetMargin or SetRect runs again.
    m_rect.Set(x, y, x + w, y + h);
    m_outerRect = m_rect;
    m_iKind = kind;
    m_bCreated = 1;
    m_bNeedsDraw = 1;
    return true;
}

void CTgxControl::TakeDown()
{
    // KillKeyFocus returns early without a created control in a layer, so it is called only then.
    // Key and capture are given up in every case.
    if (m_bCreated && m_pLayer)
    {
        KillKeyFocus(this);
    }
    TgxGiveUpKeyAndCapture(this, this);
    if (m_pLayer)
        m_pLayer->RemoveControl(this);
    // Only the rectangles and the created flag are reset; visible, enabled and the value fields
    // keep their state.
    m_rect = TgxRect{};
    m_outerRect = TgxRect{};
    m_bCreated = 0;
}

void CTgxControl::Destroy()
{
    CTgxUiLock guard;
    TakeDown();
}

bool CTgxControl::Move(int32_t x, int32_t y, bool redraw)
{
    // Keeps width and height. The answer is false when not created or not in a layer, although a
    // created control still takes the new rect.
    return m_bCreated && SetRect(TgxRect{x, y, x + m_rect.Width(), y + m_rect.Height()}, redraw);
}

bool CTgxControl::Resize(int32_t w, int32_t h, bool redraw)
{
    return m_bCreated && SetRect(TgxRect{m_rect.left, m_rect.top, m_rect.left + w, m_rect.top + h}, redraw);
}

// The new rectangle holds even without a layer; only in one is the control redrawn.
bool CTgxControl::SetRect(const TgxRect& rect, bool redraw)
{
    m_rect = rect;
    // Re-derives m_outerRect from the new rect with the current margin.
    SetMargin(m_iMargin);
    if (!m_pLayer)
        return false;
    if (redraw)
        SetNeedsDraw(true);
    return true;
}

void CTgxControl::Draw(CTgxDrawContext* ctx)
{
    if (ctx && m_bVisible)
        ctx->ClearRect(static_cast<float>(m_rect.left), static_cast<float>(m_rect.top),
                       static_cast<float>(m_rect.Width()), static_cast<float>(m_rect.Height()));
}

void CTgxControl::DrawFocusFrame(CTgxDrawContext* ctx)
{
    if (!ctx || !m_bCreated || !m_bVisible || m_focusFrameColour == 0)
        return;
    const TgxRect& r = m_rect;
    if (m_iMargin > 0)
    {
        // From the inside out, each outline one step more opaque; the outermost
        // has the colour's own alpha. A flat frame keeps the control's bottom line.
        const uint32_t rgb = m_focusFrameColour & 0x00FFFFFFu;
        const float a = static_cast<float>(m_focusFrameColour >> 24);
        const int32_t g = m_bFlatFocusFrame ? 1 : 2;
        ctx->SetPenWidth(1.0f);
        for (int32_t i = 0; i < m_iMargin; ++i)
        {
            // Outline i gets alpha a·(i+1)/margin, truncated: with margin 3 and alpha 255 the
            // outlines get 85, 170 and 255.
            const auto alpha = static_cast<uint32_t>(a * (1.0f / 255.0f) * static_cast<float>(i + 1) *
                                                     (1.0f / static_cast<float>(m_iMargin)) * 255.0f);
            ctx->SetPenColour((alpha << 24) | rgb);
            // Outline i starts i+1 pixels outside the top-left corner, so each outline sits one
            // pixel outside the previous one.
            ctx->DrawRect(r.left - i - 1, r.top - i - 1, r.Width() + 2 * (i + 1), r.Height() + (i + 1) * g);
        }
        return;
    }
    // Corner marks: a 12 x 4 bar and a 4 x 8 bar at each corner.
    ctx->SetFillColour(m_focusFrameColour);
    ctx->FillRect(r.left, r.top, 12, 4);
    ctx->FillRect(r.left, r.top + 4, 4, 8);
    ctx->FillRect(r.right - 16, r.top, 12, 4);
    ctx->FillRect(r.right - 8, r.top + 4, 4, 8);
    ctx->FillRect(r.left, r.bottom - 4, 12, 4);
    ctx->FillRect(r.left, r.bottom - 12, 4, 8);
    ctx->FillRect(r.right - 16, r.bottom - 4, 12, 4);
    ctx->FillRect(r.right - 8, r.bottom - 12, 4, 8);
}

void CTgxControl::Refresh(bool force, bool updateNow)
{
    CTgxUiLock guard;
    if (!m_pLayer)
        return;
    // force only matters for a visible control. A hidden one is erased only once per Hide that set
    // m_bNeedsErase.
    if (m_bVisible)
    {
        if (!m_bNeedsDraw && !force)
            return;
        // The flag is cleared before Draw, so a Draw that asks for another repaint keeps its
        // request for the next Refresh.
        m_bNeedsDraw = 0;
        Draw(m_pLayer->GetImage());
    }
    else
    {
        if (!m_bNeedsErase)
            return;
        m_bNeedsErase = 0;
        Erase(m_pLayer->GetImage());
    }
    // The drawing may have taken the control out of its layer.
    if (m_pLayer)
        m_pLayer->RedrawControl(GetRedrawRect(), updateNow);
}

void CTgxControl::Show(bool redraw)
{
    if (!m_bCreated)
        return;
    // Nothing is drawn here; a later Refresh does the drawing.
    m_bVisible = 1;
    if (redraw)
        SetNeedsDraw(true);
}

void CTgxControl::Hide(bool redraw)
{
    if (!m_bCreated)
        return;
    // m_bNeedsErase is set only on a real change, so hiding twice erases once. A hidden control
    // with needs-draw set still takes the erase branch in Refresh.
    if (m_bVisible)
    {
        m_bVisible = 0;
        m_bNeedsErase = 1;
    }
    if (redraw)
        SetNeedsDraw(true);
}

// ---------------------------------------------------------------- key focus face

void CTgxControl::OnKeyFocusGained(CTgxKeyFocus*, intptr_t, intptr_t)
{
    SetNeedsDraw(true);
    if (m_pListener)
        m_pListener->OnKeyFocusGained(this);
    OnKeyFocusGained();
}

void CTgxControl::OnKeyFocusLost(CTgxKeyFocus*, intptr_t, intptr_t)
{
    // The index is cleared before the listener hears, so it already sees -1.
    m_iKeyFocusIndex = -1;
    SetNeedsDraw(true);
    if (m_pListener)
        m_pListener->OnKeyFocusLost(this);
    OnKeyFocusLost();
}

bool CTgxControl::OnKeyFocusKeyDown(CTgxKeyFocus*, int32_t key, int32_t, int32_t modifiers)
{
    // The reserved argument always reaches the hook and the control's own handler as 0.
    if (m_pListener && m_pListener->OnKeyDownHook(this, key, 0, modifiers))
        return true;
    return OnKeyDown(key, 0, modifiers);
}

bool CTgxControl::OnKeyFocusKeyRepeat(CTgxKeyFocus*, int32_t key, int32_t, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnKeyRepeatHook(this, key, 0, modifiers))
        return true;
    return OnKeyRepeat(key, 0, modifiers);
}

bool CTgxControl::OnKeyFocusKeyUp(CTgxKeyFocus*, int32_t key, int32_t, int32_t modifiers)
{
    if (m_pListener && m_pListener->OnKeyUpHook(this, key, 0, modifiers))
        return true;
    return OnKeyUp(key, 0, modifiers);
}

bool CTgxControl::OnKeyFocusChar(CTgxKeyFocus*, int32_t character, intptr_t lParam)
{
    if (m_pListener && m_pListener->OnCharHook(this, character, lParam))
        return true;
    return OnChar(character);
}

bool CTgxControl::HitTest(void*, int32_t x, int32_t y)
{
    TgxPoint p{x, y};
    if (m_pLayer)
        m_pLayer->ScreenToLayer(p);
    // The test uses m_rect, so the margin around the control does not count as a hit.
    return m_rect.Holds(p.x, p.y);
}

// ---------------------------------------------------------------- state

void CTgxControl::Enable(bool redraw)
{
    // Runs only on a real change, so OnEnable is not called twice in a row.
    if (m_bCreated && !m_bEnabled)
        SetEnabled(true, redraw);
}

void CTgxControl::Disable(bool redraw)
{
    if (m_bCreated && m_bEnabled)
        SetEnabled(false, redraw);
}

void CTgxControl::SetEnabled(bool enabled, bool redraw)
{
    m_bEnabled = enabled ? 1 : 0;
    if (enabled)
        OnEnable();
    else
        OnDisable();
    if (redraw)
        SetNeedsDraw(true);
}

void CTgxControl::SetMargin(int32_t px)
{
    // A negative margin counts as 0, which makes the outer rect equal to the rect.
    m_iMargin = std::max(px, 0);
    m_outerRect.Set(m_rect.left - m_iMargin, m_rect.top - m_iMargin, m_rect.right + m_iMargin,
                    m_rect.bottom + m_iMargin);
}

void CTgxControl::SetKeyFocus(int32_t index)
{
    CTgxUiLock guard;
    if (!m_bCreated || !m_pLayer)
        return;
    if (index == -1)
        m_pLayer->ReleaseKeyFocus(this);
    else
        m_pLayer->SetKeyFocus(this);
    // The index is stored as given, -1 included, after the layer has taken or released focus.
    m_iKeyFocusIndex = index;
    SetNeedsDraw(true);
}

void CTgxControl::KillKeyFocus(const CTgxKeyFocusListener* holder)
{
    CTgxUiLock guard;
    if (!m_bCreated || !m_pLayer)
        return;
    m_pLayer->ReleaseKeyFocus(holder);
    m_iKeyFocusIndex = -1;
    SetNeedsDraw(true);
}

void CTgxControl::ReleaseKeyFocus()
{
    KillKeyFocus(this);
}

bool CTgxControl::HasKeyFocus() const
{
    const CTgxWindow* window = m_pLayer ? m_pLayer->GetWindow() : nullptr;
    const CTgxKeyFocus* focus = window ? window->GetKeyFocus() : nullptr;
    // True only when this control is the listener of a focus that is currently focused.
    return focus && focus->IsFocused() && focus->GetListener() == static_cast<const CTgxKeyFocusListener*>(this);
}

bool CTgxControl::LocalToScreen(TgxPoint& p) const
{
    // The inverse of ScreenToControl: rect origin first, then layer to screen. It always answers
    // true.
    p.Set(p.x + m_rect.left, p.y + m_rect.top);
    if (m_pLayer)
        m_pLayer->LayerToScreen(p);
    return true;
}

void CTgxControl::ApplyCursor() const
{
    // A negative cursor leaves the mouse cursor as it is.
    if (m_iCursor >= 0)
        if (CTgxMouse* mouse = CTgxMouse::Instance())
            mouse->SetCursor(m_iCursor);
}

float CTgxControl::GetDragSpeedFactor()
{
    const uint32_t now = TgxGetTickCount();
    const uint32_t elapsed = now - m_lastMoveTime;
    // Every call restarts the interval, so the factor always measures the pause since the previous
    // call.
    m_lastMoveTime = now;
    // Times compare by unsigned difference, as the clock wraps; a clock that
    // went back counts as no pause.
    if (elapsed > 100 && elapsed < 0x80000000u)
        return 50.0f / static_cast<float>(std::min<uint32_t>(1600, elapsed));
    return 1.0f;
}

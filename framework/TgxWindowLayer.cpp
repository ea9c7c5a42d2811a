/*
 * Implements a window layer: an offscreen image placed at a rectangle in its window's client area,
 * plus an ordered list of controls it points to but does not own. Create builds the image and
 * joins the window's layer stack. Destroy and the destructor share TearDown, after GiveUpInput has
 * released focus and capture. Resize, Move and SetVisible update m_rect and ask the window to
 * recompose the affected client area. Mouse and drag events arrive in screen coordinates, are made
 * layer-local by ScreenToLocal and are offered to the controls in list order before the layer's
 * own handlers, with most entry points taking the UI lock first.
 */
#include "framework/TgxWindowLayer.h"

#include <algorithm>
#include <utility>

#include "framework/TgxControl.h"
#include "framework/TgxDraw.h"
#include "framework/TgxLocks.h"
#include "framework/TgxWindow.h"

CTgxWindowLayer::CTgxWindowLayer() = default;

CTgxWindowLayer::~CTgxWindowLayer()
{
    // OnDestroy is not asked here, so a deleted layer is always torn down; virtual calls made from
    // the destructor, such as Hide inside TearDown, resolve to this class's versions.
    CTgxUiLock guard;
    GiveUpInput();
    TearDown();
    // Nobody may keep pointing at a layer that is gone.
    TgxForgetInputListener(this, this);
}

bool CTgxWindowLayer::Create(int32_t x, int32_t y, int32_t w, int32_t h, CTgxWindow* window)
{
    CTgxUiLock guard;
    // The new image is built and checked before anything else changes, so a failed Create leaves
    // any earlier image, rect and window as they were.
    auto* image = new CTgxOffscreenContext(w, h);
    // Fails when the image did not take the requested size or when w or h is negative; a 0 x 0
    // request passes if the image reports 0 x 0.
    if (image->GetWidth() != std::max(w, 0) || image->GetHeight() != std::max(h, 0) || w < 0 || h < 0)
    {
        delete image;
        return false;
    }
    delete m_pImage;
    m_pImage = image;
    m_rect.Set(x, y, x + w, y + h);
    // Only a move to a different window leaves the old stack; when the window is the same, no
    // removal happens before AddLayer below.
    if (m_pWindow && m_pWindow != window && m_pWindow->FindLayer(this) >= 0)
        m_pWindow->RemoveLayer(this, false);  // created again for another window
    m_pWindow = window;
    m_bCreated = true;
    if (window)
        window->AddLayer(this, false);
    // The result is OnCreate's answer; on false the layer stays created and in the stack.
    return OnCreate();
}

void CTgxWindowLayer::GiveUpInput()
{
    // The window's key focus is released for this layer, then the framework-wide key focus and
    // mouse capture entries naming it.
    if (m_pWindow)
        m_pWindow->ReleaseKeyFocus(this);
    TgxGiveUpKeyAndCapture(this, this);
}

bool CTgxWindowLayer::Destroy()
{
    CTgxUiLock guard;
    if (!m_bCreated)
        return false;
    // Input is given up before OnDestroy is asked, so a refused Destroy leaves the layer created
    // but without focus or capture.
    GiveUpInput();
    if (!OnDestroy())
        return false;
    TearDown();
    return true;
}

void CTgxWindowLayer::TearDown()
{
    // SetVisible returns early when not created, so this check only skips a call that would do
    // nothing.
    if (m_bCreated)
        Hide(false);  // the area becomes dirty in the window
    // Controls are detached while the layer is still in its window and m_pWindow is still set.
    RemoveAllControls();
    if (m_pWindow && m_pWindow->FindLayer(this) >= 0)
        m_pWindow->RemoveLayer(this, false);
    // The member is nulled before the delete, so GetWidth and GetHeight report 0 afterwards and a
    // second TearDown deletes nothing.
    delete std::exchange(m_pImage, nullptr);
    m_pWindow = nullptr;
    m_rect = TgxRect{};
    m_bCreated = false;
    m_bVisible = false;
}

bool CTgxWindowLayer::Resize(int32_t w, int32_t h, bool redraw)
{
    CTgxUiLock guard;
    if (!m_pImage)
        return false;
    // The old size is taken before OnResizing, which may change w and h.
    const int32_t w0 = m_pImage->GetWidth();
    const int32_t h0 = m_pImage->GetHeight();
    OnResizing(&w, &h, redraw);
    if (!m_pImage->Resize(w, h))
    {
        // Restoring w0 x h0 keeps the image the same size as m_rect, which is left unchanged on
        // this path.
        m_pImage->Resize(w0, h0);  // the image keeps the size of the rectangle
        return false;
    }
    // The top-left corner stays put; only right and bottom follow the new size.
    m_rect.right = m_rect.left + w;
    m_rect.bottom = m_rect.top + h;
    OnResized(w, h);
    // The area redrawn takes the larger size on each axis: 100x40 at (10,10) resized to 60x80
    // redraws (10,10)-(110,90), covering both the uncovered and the grown parts, visible or not.
    if (redraw && m_pWindow)
        m_pWindow->Redraw(TgxRect{m_rect.left, m_rect.top, m_rect.left + std::max(w0, w),
                                  m_rect.top + std::max(h0, h)},
                          true);
    return true;
}

void CTgxWindowLayer::Move(int32_t x, int32_t y, bool redraw)
{
    CTgxUiLock guard;
    if (!m_bCreated)
        return;
    // The old rectangle is kept so the union below also recomposes the area the layer left.
    TgxRect area = m_rect;
    OnMoving(&x, &y, redraw);
    // The size comes from the image, so a layer without one becomes 0 x 0 at the new point.
    m_rect.Set(x, y, x + GetWidth(), y + GetHeight());
    OnMoved(x, y);
    if (m_pWindow && m_bVisible)
    {
        // Example: a 50x20 layer moved from (0,0) to (30,0) recomposes (0,0)-(80,20).
        area.Union(m_rect);
        m_pWindow->Redraw(area, redraw);
    }
}

bool CTgxWindowLayer::SetVisible(bool visible, bool redraw)
{
    CTgxUiLock guard;
    if (!m_bCreated)
        return false;
    // The flag is set and the area redrawn even when visibility does not change.
    m_bVisible = visible;
    if (m_pWindow)
        m_pWindow->Redraw(m_rect, redraw);
    return true;
}

bool CTgxWindowLayer::Show(bool redraw)
{
    return SetVisible(true, redraw);
}

bool CTgxWindowLayer::Hide(bool redraw)
{
    return SetVisible(false, redraw);
}

bool CTgxWindowLayer::AddControl(CTgxControl* control, bool redraw)
{
    CTgxUiLock guard;
    // Duplicates are refused before any other state changes.
    if (!control || std::find(m_controls.begin(), m_controls.end(), control) != m_controls.end())
        return false;
    if (control->m_pLayer && control->m_pLayer != this)
        control->m_pLayer->RemoveControl(control);
    control->m_pLayer = this;
    m_controls.push_back(control);
    // Marked before the optional refresh, so the next compose draws it even without redraw.
    control->SetNeedsDraw(true);
    if (redraw)
        control->Refresh(true, true);
    return true;
}

bool CTgxWindowLayer::RemoveControl(CTgxControl* control)
{
    CTgxUiLock guard;
    // Only controls in this list are detached; others are left alone.
    if (std::find(m_controls.begin(), m_controls.end(), control) == m_controls.end())
        return false;
    DetachControl(control);
    return true;
}

void CTgxWindowLayer::RemoveAllControls()
{
    CTgxUiLock guard;
    // Detaches from the back until empty rather than iterating, since DetachControl's hooks may
    // alter the list.
    while (!m_controls.empty())
        DetachControl(m_controls.back());
}

void CTgxWindowLayer::DetachControl(CTgxControl* control)
{
    // Focus goes first, and DetachFromLayer still sees m_pLayer pointing here; the pointer is
    // cleared only afterwards.
    control->ReleaseKeyFocus();
    control->DetachFromLayer(this);
    control->m_pLayer = nullptr;
    // The hooks may have changed the list.
    const auto it = std::find(m_controls.begin(), m_controls.end(), control);
    // Searched again rather than reusing a position taken before the hooks ran.
    if (it != m_controls.end())
        m_controls.erase(it);
}

void CTgxWindowLayer::Invalidate()
{
    CTgxUiLock guard;
    // m_rect is already in client coordinates, so it is passed as is; this only marks the area
    // dirty.
    if (m_bCreated && m_pWindow)
        m_pWindow->InvalidateRect(&m_rect);
}

void CTgxWindowLayer::InvalidateRect(const TgxRect& local)
{
    CTgxUiLock guard;
    if (!m_bCreated || !m_pWindow)
        return;
    // Example: a layer at (20,30) turns local (0,0,10,10) into client (20,30,30,40).
    const TgxRect r = LayerToClient(local);
    m_pWindow->InvalidateRect(&r);
}

void CTgxWindowLayer::OnDetach(CTgxWindow*)
{
    if (m_pWindow)
        m_pWindow->ReleaseKeyFocus(nullptr);
    // Only the window pointer is dropped; m_bCreated and the image stay.
    m_pWindow = nullptr;
}

// ---------------------------------------------------------------- mouse dispatch

bool CTgxWindowLayer::Dispatch(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis,
                               int32_t delta, int32_t modifiers)
{
    CTgxUiLock guard;
    // While this layer holds the mouse capture, controls are skipped and every event goes to the
    // layer's own handler.
    if (!CTgxMouse::IsCaptureTarget(this))
    {
        // In list order. A handler may change the list: the index is checked on every step.
        for (size_t i = 0; i < m_controls.size(); ++i)
        {
            CTgxControl* c = m_controls[i];
            if (!c->m_bVisible || !c->m_bEnabled || !c->m_rect.Holds(x, y))
                continue;
            // Coordinates become control-local: a control at (40,10) gets the point (45,12) as
            // (5,2); the first control that takes the event ends the dispatch.
            if (TgxCallLocalMouse(c, event, mouse, x - c->m_rect.left, y - c->m_rect.top, axis, delta, modifiers))
                return true;
        }
    }
    // Reached under capture, or when no control under the point took the event.
    return TgxCallLocalMouse(this, event, mouse, x, y, axis, delta, modifiers);
}

TgxPoint CTgxWindowLayer::ScreenToLocal(int32_t x, int32_t y) const
{
    TgxPoint p{x, y};
    // An uncreated layer hands the screen point back unchanged.
    if (m_bCreated)
        ScreenToLayer(p);
    return p;
}

bool CTgxWindowLayer::OnScreenMouse(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis,
                                    int32_t delta, int32_t modifiers)
{
    CTgxUiLock guard;
    const TgxPoint p = ScreenToLocal(x, y);
    return Dispatch(event, mouse, p.x, p.y, axis, delta, modifiers);
}

// ---------------------------------------------------------------- drag routing

bool CTgxWindowLayer::OnScreenDragEnter(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                                        int32_t* effect)
{
    CTgxUiLock guard;
    const TgxPoint p = ScreenToLocal(x, y);
    for (size_t i = 0; i < m_controls.size(); ++i)
    {
        CTgxControl* c = m_controls[i];
        if (!c->m_bVisible || !c->m_rect.Holds(p.x, p.y))
            continue;
        // Marked before it is asked, so a control that declines the enter still receives a leave
        // later.
        c->m_bDraggedOver = 1;
        if (c->OnDragEnter(token, data, p.x - c->m_rect.left, p.y - c->m_rect.top, modifiers, effect))
            return true;
    }
    return OnDragEnter(token, data, p.x, p.y, modifiers, effect);
}

// Controls the drag left are told so; the first control under the point
// decides whether the event is taken (entered when it was not marked yet).
bool CTgxWindowLayer::OnScreenDragOver(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                                       int32_t* effect)
{
    CTgxUiLock guard;
    const TgxPoint p = ScreenToLocal(x, y);
    bool decided = false;
    bool taken = false;
    for (size_t i = 0; i < m_controls.size(); ++i)
    {
        CTgxControl* c = m_controls[i];
        if (!c->m_bVisible)
            continue;
        // Hidden controls are skipped entirely, for leaving as well.
        const bool inside = c->m_rect.Holds(p.x, p.y);
        if (!inside)
        {
            if (c->m_bDraggedOver)
            {
                c->OnDragLeave(token);
                c->m_bDraggedOver = 0;
            }
            continue;
        }
        // Later controls under the point are not asked, and their marks stay as they are.
        if (decided)
            continue;
        decided = true;
        const int32_t cx = p.x - c->m_rect.left;
        const int32_t cy = p.y - c->m_rect.top;
        if (c->m_bDraggedOver)
        {
            // An already marked control gets an over; an unmarked one is marked and gets an enter
            // instead.
            taken = c->OnDragOver(token, data, cx, cy, modifiers, effect);
        }
        else
        {
            c->m_bDraggedOver = 1;
            taken = c->OnDragEnter(token, data, cx, cy, modifiers, effect);
        }
    }
    // The layer's own handler runs only when no control under the point took the event.
    return taken || OnDragOver(token, data, p.x, p.y, modifiers, effect);
}

bool CTgxWindowLayer::OnScreenDragLeave(void* token)
{
    CTgxUiLock guard;
    // Only visible marked controls hear the leave, yet all marks are cleared below, hidden ones
    // included.
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i]->m_bVisible && m_controls[i]->m_bDraggedOver)
            m_controls[i]->OnDragLeave(token);
    for (CTgxControl* c : m_controls)
        c->m_bDraggedOver = 0;
    return OnDragLeave(token);
}

bool CTgxWindowLayer::OnScreenDrop(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                                   int32_t* effect)
{
    CTgxUiLock guard;
    const TgxPoint p = ScreenToLocal(x, y);
    bool taken = false;
    // Stops at the first control under the point that takes the drop.
    for (size_t i = 0; i < m_controls.size() && !taken; ++i)
    {
        CTgxControl* c = m_controls[i];
        if (!c->m_bVisible || !c->m_rect.Holds(p.x, p.y))
            continue;
        taken = c->OnDrop(token, data, p.x - c->m_rect.left, p.y - c->m_rect.top, modifiers, effect);
        if (taken)
            c->m_bDraggedOver = 0;
    }
    // Every control still marked, whether it declined the drop or lay elsewhere, is unmarked and
    // then told the drag left.
    for (size_t i = 0; i < m_controls.size(); ++i)
    {
        CTgxControl* c = m_controls[i];
        if (!c->m_bDraggedOver)
            continue;
        c->m_bDraggedOver = 0;
        c->OnDragLeave(token);
    }
    return taken || OnDrop(token, data, p.x, p.y, modifiers, effect);
}

// ---------------------------------------------------------------- helpers

void CTgxWindowLayer::Redraw(bool now)
{
    CTgxUiLock guard;
    if (m_bCreated && m_pWindow)
        m_pWindow->Redraw(m_rect, now);
}

void CTgxWindowLayer::RedrawRect(int32_t x, int32_t y, int32_t w, int32_t h, bool now)
{
    // Width and height become a local rectangle: (5,5,10,10) gives (5,5)-(15,15).
    RedrawControl(TgxRect{x, y, x + w, y + h}, now);
}

void CTgxWindowLayer::RedrawControl(const TgxRect& local, bool now)
{
    CTgxUiLock guard;
    // Unlike Redraw, this does not check m_bCreated.
    if (!m_pWindow)
        return;
    m_pWindow->Redraw(LayerToClient(local), now);
}

TgxRect CTgxWindowLayer::LayerToClient(const TgxRect& local) const
{
    return TgxRect{local.left + m_rect.left, local.top + m_rect.top, local.right + m_rect.left,
                   local.bottom + m_rect.top};
}

CTgxControl* CTgxWindowLayer::GetControlAt(int32_t x, int32_t y, bool visibleOnly) const
{
    // Searched from the back, so the last added control wins, the reverse of the order Dispatch
    // and the drag routing use.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if ((*it)->m_rect.Holds(x, y) && (!visibleOnly || (*it)->m_bVisible))
            return *it;
    return nullptr;
}

int32_t CTgxWindowLayer::GetWidth() const
{
    return m_pImage ? m_pImage->GetWidth() : 0;
}

int32_t CTgxWindowLayer::GetHeight() const
{
    return m_pImage ? m_pImage->GetHeight() : 0;
}

bool CTgxWindowLayer::ScreenToLayer(TgxPoint& p) const
{
    if (!m_bCreated)
        return false;
    // Without a window the screen point is taken as a client point.
    if (m_pWindow)
        m_pWindow->ScreenToClient(p);
    p.Set(p.x - m_rect.left, p.y - m_rect.top);
    return true;
}

bool CTgxWindowLayer::LayerToScreen(TgxPoint& p) const
{
    if (!m_bCreated)
        return false;
    // The reverse of ScreenToLayer: layer offset first, then client to screen.
    p.Set(p.x + m_rect.left, p.y + m_rect.top);
    if (m_pWindow)
        m_pWindow->ClientToScreen(p);
    return true;
}

void CTgxWindowLayer::SetKeyFocus(CTgxKeyFocusListener* listener)
{
    // Without a window this does nothing.
    if (m_pWindow)
        m_pWindow->SetKeyFocus(listener);
}

void CTgxWindowLayer::ReleaseKeyFocus(const CTgxKeyFocusListener* listener)
{
    if (m_pWindow)
        m_pWindow->ReleaseKeyFocus(listener);
}

bool CTgxWindowLayer::SetWindow(CTgxWindow* window)
{
    CTgxUiLock guard;
    if (!window)
        return false;
    // The layer leaves the old window's stack but is not added to the new one's; only the pointer
    // changes.
    if (m_pWindow && m_pWindow != window && m_pWindow->FindLayer(this) >= 0)
        m_pWindow->RemoveLayer(this, false);
    m_pWindow = window;
    return true;
}

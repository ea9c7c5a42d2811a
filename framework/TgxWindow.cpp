/*
 * Implements the layered window: every native message enters HandleMessage under the UI lock, keys
 * detour through the keyboard focus router and come back through OwnFocus into WindowProc, and
 * WindowProc splits the rest into the On...Message handlers and the overridable hooks. Drawing has
 * two stages: Redraw or FlushDirtyRects composes the stacked layers' images into the root layer's
 * image and invalidates the area, and the later paint message copies that root image onto the
 * native surface. Mouse input is turned into screen points for the capture target or this window
 * and comes back through OnScreenMouse to the layers from the top down, while drag events walk the
 * stack from the bottom up. The native window pointer, handed over by SetNativeWindow, gates every
 * platform call, and the layer stack, root layer and dirty union are shared by drawing and
 * routing.
 */
#include "framework/TgxWindow.h"

#include <algorithm>
#include <utility>

#include "framework/TgxDraw.h"
#include "framework/TgxLocks.h"
#include "framework/TgxScale.h"
#include "framework/TgxUtil.h"
#include "framework/TgxWindowLayer.h"
#include "framework/TgxXdndTarget.h"

using brevilon::window::KeyKind;
using brevilon::window::KeyMessage;
using brevilon::window::Message;
using brevilon::window::MessageKind;
using brevilon::window::MouseKind;
using brevilon::window::MouseMessage;
using brevilon::window::NativeWindow;
using brevilon::window::Point;
using brevilon::window::Rect;
using brevilon::window::SizeKind;
using brevilon::window::SizingEdge;

namespace {

// Field-for-field copy from the framework's rectangle to the platform's, used only when
// invalidating.
Rect ToNative(const TgxRect& r)
{
    return Rect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

// The key focus object is created with the window and deleted only by the destructor, so
// GetKeyFocus never returns null while the window lives.
CTgxWindow::CTgxWindow() : m_pKeyFocus(new CTgxKeyFocus)
{
}

CTgxWindow::~CTgxWindow()
{
    // The stack is emptied from the top, but the layers are not deleted: only a layer whose window
    // pointer still names this window has it cleared, since a layer moved elsewhere already points
    // at its new window.
    CTgxUiLock guard;
    // Layers that were never taken out of the stack forget this window.
    while (!m_layers.empty())
    {
        CTgxWindowLayer* layer = m_layers.back();
        m_layers.pop_back();
        if (layer->m_pWindow == this)
            layer->m_pWindow = nullptr;
    }
    // The root layer, unlike the stacked ones, is owned here; exchange clears the member before
    // the delete, so nothing reached during the delete sees a root pointer that is being freed.
    if (CTgxWindowLayer* root = std::exchange(m_pRootLayer, nullptr))
    {
        root->m_pWindow = nullptr;
        delete root;
    }
    // The mouse singleton may hold this window both as the listener it routes to and as the window
    // it recorded, so both are forgotten.
    if (CTgxMouse* mouse = CTgxMouse::Instance())
    {
        mouse->ForgetListener(this);
        mouse->ForgetWindow(this);
    }
    delete m_pKeyFocus;
    m_pKeyFocus = nullptr;
}

// Setting the same window twice does nothing; replacing or clearing it first ends everything bound
// to the old one, and only then is the pointer swapped and the own focus told.
void CTgxWindow::SetNativeWindow(NativeWindow* window)
{
    CTgxUiLock guard;
    if (window == m_pNative)
        return;
    if (m_pNative)
    {
        // What the old window's children and capture would do when it goes.
        m_ownFocus.Detach();
        m_pKeyFocus->DestroyEditWindow();
        CTgxMouse* mouse = CTgxMouse::Instance();
        if (mouse && mouse->GetCaptureWindow() == this)
            mouse->OnCaptureChanged();
        // The drop target is released without SetAcceptsDrops(false) on the old window, and it is
        // not registered again on the new one: RegisterDropTarget has to be called after the
        // handover.
        m_bDropTarget = false;
        m_pDropTarget.reset();
    }
    m_pNative = window;
    m_ownFocus.SetNativeWindow(window);
}

// Key messages never reach WindowProc directly here; they return only through
// OwnFocus::OnKeyMessage when the router decides this window's own focus should get them.
int64_t CTgxWindow::HandleMessage(const Message& message)
{
    CTgxUiLock guard;
    switch (message.kind)
    {
    case MessageKind::Key:
        return TgxRouteKeyMessage(message.key, &m_ownFocus);
    // The focus router is told first, then the message still falls through to WindowProc and so to
    // OnKillFocusMessage.
    case MessageKind::KillFocus:
        TgxNativeFocusLost(m_pNative);
        break;
    default:
        break;
    }
    return WindowProc(message);
}

// Rewraps the key as a full message so WindowProc's Key case splits it into key-down, key-up and
// character handlers.
int64_t CTgxWindow::OwnFocus::OnKeyMessage(const KeyMessage& message)
{
    return m_pWindow->WindowProc(Message::Key(message));
}

// ---------------------------------------------------------------- layer stack

bool CTgxWindow::AddLayer(CTgxWindowLayer* layer, bool redraw)
{
    CTgxUiLock guard;
    // FindLayer also guards against double insertion, so a layer appears at most once in the
    // stack.
    if (!layer || FindLayer(layer) >= 0)
        return false;
    CTgxWindow* previous = layer->GetWindow();
    // The old window drops the layer without redrawing; only this window's redraw (when asked)
    // recomposes the root image.
    if (previous && previous != this)
        previous->RemoveLayer(layer, false);
    m_layers.push_back(layer);
    layer->SetWindow(this);
    if (redraw)
        RedrawAll(true);
    return true;
}

bool CTgxWindow::RemoveLayer(CTgxWindowLayer* layer, bool redraw)
{
    CTgxUiLock guard;
    if (FindLayer(layer) < 0)
        return false;
    // The hook runs while the layer is still in the stack. The result is true even when the hook
    // already took the layer out, because it was in the stack when the call began.
    layer->OnDetach(this);
    // The detach hook may have changed the stack: look the layer up again.
    const int32_t index = FindLayer(layer);
    if (index >= 0)
        m_layers.erase(m_layers.begin() + index);
    if (redraw)
        RedrawAll(true);
    return true;
}

void CTgxWindow::RemoveAllLayers(bool redraw)
{
    CTgxUiLock guard;
    // Each layer goes through RemoveLayer so that it receives OnDetach; the redraw is done once at
    // the end instead of per layer.
    while (!m_layers.empty())
        RemoveLayer(m_layers.back(), false);
    if (redraw)
        RedrawAll(true);
}

bool CTgxWindow::ReorderLayer(CTgxWindowLayer* layer, int32_t mode, bool redraw)
{
    CTgxUiLock guard;
    const int32_t index = FindLayer(layer);
    if (index < 0)
    {
        TgxTrace("CTgxWindow::ReorderLayer() - Layer is not found.");
        return false;
    }
    // Example with the stack [A, B, C, D] and B at index 1: mode 0 rotates B to the end, giving
    // [A, C, D, B]; mode 1 rotates it to the front, giving [B, A, C, D]; mode 2 swaps it with C
    // and mode 3 with A.
    const auto at = m_layers.begin() + index;
    const int32_t top = GetLayerCount() - 1;
    switch (mode)
    {
    case 0:
        std::rotate(at, at + 1, m_layers.end());
        break;
    case 1:
        std::rotate(m_layers.begin(), at, at + 1);
        break;
    case 2:
        // The top layer cannot move further up and the bottom one (below) further down; those
        // cases and unknown modes still return true and still redraw.
        if (index < top)
            std::iter_swap(at, at + 1);
        break;
    case 3:
        if (index > 0)
            std::iter_swap(at, at - 1);
        break;
    default:
        break;
    }
    if (redraw)
        RedrawAll(true);
    return true;
}

int32_t CTgxWindow::FindLayer(const CTgxWindowLayer* layer) const
{
    // Linear search by pointer; -1 for a layer not in the stack, including null.
    const auto it = std::find(m_layers.begin(), m_layers.end(), layer);
    return it == m_layers.end() ? -1 : static_cast<int32_t>(it - m_layers.begin());
}

CTgxWindowLayer* CTgxWindow::GetLayer(int32_t index) const
{
    // Out-of-range indexes, negative included, give null instead of reading past the vector.
    return index >= 0 && index < GetLayerCount() ? m_layers[index] : nullptr;
}

// ---------------------------------------------------------------- drawing

bool CTgxWindow::IsShown(const CTgxWindowLayer* layer) const
{
    // A layer without an image has nothing to blend or to hit-test, so it is skipped as if hidden.
    return layer && layer != m_pRootLayer && layer->IsVisible() && layer->GetImage();
}

// Clears the root image under the rectangle and blends every shown layer over
// it, bottom first. Only the right and bottom edges are left to the image
// operations to clip.
void CTgxWindow::Compose(const TgxRect& rect)
{
    CTgxOffscreenContext* target = m_pRootLayer->GetImage();
    if (!target)
        return;
    const TgxRect& root = m_pRootLayer->GetRect();
    // Example with the root at the origin and a layer at left 100, top 50: rect {120, 60, 220,
    // 160} gives l 120, t 60, w 100, h 100, cleared at (120, 60) and drawn from the layer's (20,
    // 10). A rect starting at left -10 gives l 0 and w equal to its right edge.
    const int32_t l = std::max(0, rect.left);
    const int32_t t = std::max(0, rect.top);
    const int32_t w = rect.right - l;
    const int32_t h = rect.bottom - t;
    target->ClearRect(l - root.left, t - root.top, w, h);
    // Index 0 is drawn first, so higher layers blend over lower ones.
    for (size_t i = 0; i < m_layers.size(); ++i)
    {
        const CTgxWindowLayer* layer = m_layers[i];
        if (!IsShown(layer))
            continue;
        const TgxRect& r = layer->GetRect();
        layer->GetImage()->DrawTo(target, l - root.left, t - root.top, w, h, l - r.left, t - r.top);
    }
}

void CTgxWindow::Redraw(const TgxRect& rect, bool now)
{
    CTgxUiLock guard;
    if (!m_pRootLayer)
        return;
    // A deferred request only grows the dirty union; FlushDirtyRects later composes it in one
    // pass.
    if (!now)
    {
        AddDirtyRect(&rect);
        return;
    }
    // Compose must come first: the paint that the invalidation triggers copies whatever the root
    // image then holds.
    Compose(rect);
    InvalidateRect(&rect);
}

void CTgxWindow::RedrawAll(bool now)
{
    CTgxUiLock guard;
    if (!m_pRootLayer)
        return;
    // The rectangle is the root image's own size, which CreateRootLayer made the client size times
    // the scale.
    Redraw(TgxRect{0, 0, m_pRootLayer->GetWidth(), m_pRootLayer->GetHeight()}, now);
}

void CTgxWindow::InvalidateRect(const TgxRect* rect)
{
    CTgxUiLock guard;
    if (!m_pNative)
        return;
    // A null rectangle is passed on as null, which asks the native window to repaint everything.
    if (rect)
    {
        const Rect r = ToNative(*rect);
        m_pNative->Invalidate(&r);
    }
    else
    {
        m_pNative->Invalidate(nullptr);
    }
}

void CTgxWindow::AddDirtyRect(const TgxRect* rect)
{
    CTgxUiLock guard;
    TgxRect r;
    if (rect)
        r = *rect;
    else
        GetClientRect(&r);
    // Only the width tells whether the union holds anything.
    if (m_dirty.Width() > 0)
        m_dirty.Union(r);
    else
        m_dirty = r;
}

// The union is emptied before drawing, so requests made while drawing start a new union instead of
// being lost by a later reset.
void CTgxWindow::FlushDirtyRects()
{
    CTgxUiLock guard;
    const TgxRect dirty = std::exchange(m_dirty, TgxRect{});
    // A union with no width or no height, such as the default empty rectangle, draws nothing.
    if (dirty.Width() > 0 && dirty.Height() > 0)
        Redraw(dirty, true);
}

void CTgxWindow::GetWindowRect(TgxRect* out) const
{
    // Without a native window the output is left as it was, unlike GetClientRect, which writes an
    // empty rectangle.
    if (!out || !m_pNative)
        return;
    const Rect r = m_pNative->GetScreenRect();
    out->Set(r.left, r.top, r.right, r.bottom);
}

void CTgxWindow::GetClientRect(TgxRect* out) const
{
    if (!out)
        return;
    const brevilon::window::Size size = m_pNative ? m_pNative->GetClientSize() : brevilon::window::Size{};
    out->Set(0, 0, size.width, size.height);
}

bool CTgxWindow::SetClientSize(int32_t w, int32_t h)
{
    CTgxUiLock guard;
    return m_pNative && m_pNative->SetClientSize(w, h);
}

bool CTgxWindow::CreateRootLayer()
{
    TgxRect client;
    GetClientRect(&client);
    // The scale is cast to a whole number before multiplying; with a scale of 2 and a 400 x 300
    // client the root is 800 x 600.
    const auto s = static_cast<int32_t>(GetScale());
    return CreateRootLayerOfSize(s * client.Width(), s * client.Height());
}

bool CTgxWindow::CreateRootLayerOfSize(int32_t w, int32_t h)
{
    CTgxUiLock guard;
    if (m_pRootLayer)
        return false;
    auto* root = new CTgxWindowLayer;
    // The member is set before Create runs, so during Create GetRootLayer already returns the new
    // root; on failure it is cleared again before the delete.
    m_pRootLayer = root;
    if (!root->Create(0, 0, w, h, this))
    {
        m_pRootLayer = nullptr;
        delete root;
        return false;
    }
    return true;
}

void CTgxWindow::DestroyLayers()
{
    CTgxUiLock guard;
    // Same emptying as RemoveAllLayers without a redraw; then the root is destroyed before it is
    // deleted, and the drop target goes with the layers.
    while (!m_layers.empty())
        RemoveLayer(m_layers.back(), false);
    if (CTgxWindowLayer* root = m_pRootLayer)
    {
        root->Destroy();
        m_pRootLayer = nullptr;
        delete root;
    }
    RevokeDropTarget();
}

// For owners that end the window through a virtual call instead of deleting it themselves; nothing
// may touch the object after this returns.
void CTgxWindow::DeleteThis()
{
    delete this;
}

// PaintRoot serves the native paint and DrawRootInto other drawing contexts; both copy the same
// root image, so they can be overridden separately.
void CTgxWindow::PaintRoot(CTgxDrawContext* ctx, const TgxRect& rect)
{
    CopyRoot(ctx, rect);
}

void CTgxWindow::DrawRootInto(CTgxDrawContext* ctx, const TgxRect& rect)
{
    CopyRoot(ctx, rect);
}

void CTgxWindow::CopyRoot(CTgxDrawContext* ctx, const TgxRect& rect)
{
    CTgxUiLock guard;
    if (!m_pRootLayer || !m_pRootLayer->GetImage() || !ctx)
        return;
    const TgxRect& root = m_pRootLayer->GetRect();
    // Example with the root at the origin: rect {10, 20, 110, 70} copies a 100 x 50 block from the
    // root image's (10, 20) to the context's (10, 20).
    const int32_t l = std::max(rect.left, root.left);
    const int32_t t = std::max(rect.top, root.top);
    m_pRootLayer->GetImage()->DrawTo(ctx, l, t, rect.right - l, rect.bottom - t, l - root.left, t - root.top);
}

// ---------------------------------------------------------------- message dispatch

int32_t CTgxWindow::FilterMessage(const Message&)
{
    return 1;
}

int64_t CTgxWindow::WindowProc(const Message& message)
{
    CTgxUiLock guard;
    // A zero answer bypasses every handler below, including the layer teardown on Destroy.
    if (FilterMessage(message) == 0)
        return DefWindowProc(message);
    switch (message.kind)
    {
    case MessageKind::Create:
        return OnCreateMessage(message);
    case MessageKind::Destroy:
        return OnDestroyMessage(message);
    case MessageKind::Move:
        return OnMoveMessage(message);
    case MessageKind::Size:
        return OnSizeMessage(message);
    case MessageKind::Activate:
        return OnActivateMessage(message);
    case MessageKind::SetFocus:
        return OnSetFocusMessage(message);
    case MessageKind::KillFocus:
        return OnKillFocusMessage(message);
    case MessageKind::Paint:
        return OnPaintMessage(message);
    case MessageKind::Close:
        return OnCloseMessage(message);
    case MessageKind::Key:
        switch (message.key.kind)
        {
        // Key-down returns its handler's value and skips the platform default; key-up and
        // characters get both the handler and the default.
        case KeyKind::Down:
            return OnKeyDownMessage(message.key);
        case KeyKind::Up:
            OnKeyUpMessage(message.key);
            return DefWindowProc(message);
        case KeyKind::Char:
            OnCharMessage(message.key);
            return DefWindowProc(message);
        }
        break;
    case MessageKind::Mouse:
        return OnMouseMessage(message.mouse);
    case MessageKind::Sizing:
        return OnSizingMessage(message);
    case MessageKind::Moving:
        return OnMovingMessage(message);
    case MessageKind::CaptureChanged:
        return OnCaptureChangedMessage(message);
    }
    return DefWindowProc(message);
}

int64_t CTgxWindow::DefWindowProc(const Message& message)
{
    return m_pNative ? m_pNative->DefaultProc(message) : 0;
}

int64_t CTgxWindow::OnCreateMessage(const Message&)
{
    // A root layer that cannot be made is reported to the platform as -1.
    return CreateRootLayer() ? 0 : -1;
}

int64_t CTgxWindow::OnDestroyMessage(const Message&)
{
    DestroyLayers();
    return 0;
}

int64_t CTgxWindow::OnMoveMessage(const Message& message)
{
    OnMove(message.point.x, message.point.y);
    return 0;
}

int64_t CTgxWindow::OnSizeMessage(const Message& message)
{
    // Other size kinds, such as a minimized window, do not reach OnSize, but the default handling
    // still runs.
    switch (message.sizeKind)
    {
    case SizeKind::Restored:
    case SizeKind::Maximized:
    case SizeKind::MaxShow:
        OnSize(message.size.width, message.size.height);
        break;
    default:
        break;
    }
    return DefWindowProc(message);
}

int64_t CTgxWindow::OnActivateMessage(const Message& message)
{
    if (message.active)
        OnActivate();
    else
        OnDeactivate();
    return DefWindowProc(message);
}

int64_t CTgxWindow::OnSetFocusMessage(const Message& message)
{
    return DefWindowProc(message);
}

int64_t CTgxWindow::OnKillFocusMessage(const Message& message)
{
    return DefWindowProc(message);
}

int64_t CTgxWindow::OnPaintMessage(const Message& message)
{
    const TgxRect rect{message.rect.left, message.rect.top, message.rect.right, message.rect.bottom};
    // An empty rectangle and a missing native window both skip painting, and the message is still
    // answered 0 without the default handling.
    if (m_pNative && rect.Width() > 0 && rect.Height() > 0)
    {
        CTgxDrawContext ctx(m_pNative->GetSurface());
        PaintRoot(&ctx, rect);
    }
    return 0;
}

int64_t CTgxWindow::OnCloseMessage(const Message& message)
{
    // OnClose returning true lets the platform's default handling close the window.
    return OnClose() ? DefWindowProc(message) : 0;
}

namespace {

// Keys whose key-down the window's dispatch hands to the global key focus as
// a character: Backspace, Enter, Esc, the arrows and Delete.
bool IsSpecialKey(int32_t code)
{
    // Only key-down codes that match one of these constants are forwarded; all other key-downs are
    // left to the character message.
    switch (code)
    {
    case brevilon::window::kVkBack:
    case brevilon::window::kVkReturn:
    case brevilon::window::kVkEscape:
    case brevilon::window::kVkLeft:
    case brevilon::window::kVkUp:
    case brevilon::window::kVkRight:
    case brevilon::window::kVkDown:
    case brevilon::window::kVkDelete:
        return true;
    default:
        return false;
    }
}

CTgxKey* KeyOrComplain()
{
    // A missing key singleton is shown to the user in a message box on every key message, and the
    // caller gets null and forwards nothing.
    CTgxKey* key = CTgxKey::Instance();
    if (!key)
        TgxMessageBox("Key=0", "error", kTgxMbOk, kTgxMbIconNone);
    return key;
}

}  // namespace

int64_t CTgxWindow::OnKeyDownMessage(const KeyMessage& message)
{
    // The key code itself is passed as the character, with 0 as the second argument.
    if (CTgxKey* key = KeyOrComplain(); key && IsSpecialKey(message.code))
        key->OnChar(message.code, 0);
    return 0;
}

int64_t CTgxWindow::OnKeyUpMessage(const KeyMessage&)
{
    return 0;
}

// The characters that the key-down already sent (Backspace, Enter, Esc) are
// not sent again; every other character is, '%', '&', ''', '(' and '.'
// included.
int64_t CTgxWindow::OnCharMessage(const KeyMessage& message)
{
    if (CTgxKey* key = KeyOrComplain())
        switch (message.code)
        {
        case brevilon::window::kVkBack:
        case brevilon::window::kVkReturn:
        case brevilon::window::kVkEscape:
            break;
        default:
            key->OnChar(message.code, 0);
            break;
        }
    return 0;
}

int64_t CTgxWindow::OnMouseMessage(const MouseMessage& message)
{
    CTgxMouse* mouse = CTgxMouse::Instance();
    if (!mouse)
    {
        // Without the mouse singleton nothing is routed; middle-button release, middle
        // double-click and wheel are dropped silently, every other kind raises the error box.
        switch (message.kind)
        {
        case MouseKind::MButtonUp:
        case MouseKind::MButtonDblClk:
        case MouseKind::Wheel:
            break;
        default:
            TgxMessageBox("Mouse=0", "error", kTgxMbOk, kTgxMbIconNone);
            break;
        }
        return 0;
    }
    TgxPoint p{message.x, message.y};
    // Routing works in screen points so that a capture target in another window receives
    // coordinates it can convert itself.
    ClientToScreen(p);
    // A right or middle press outside a capture, or a middle double-click, gives the window its
    // own keyboard focus before the event is routed.
    const bool pressWithoutCapture = (message.kind == MouseKind::RButtonDown || message.kind == MouseKind::MButtonDown)
                                     && !mouse->GetCaptureTarget();
    if (pressWithoutCapture || message.kind == MouseKind::MButtonDblClk)
        TgxSetFocus(&m_ownFocus);
    // While a capture is held, every mouse event goes to the capture target instead of this
    // window.
    CTgxMouseListener* receiver = mouse->GetCaptureTarget();
    if (!receiver)
        receiver = this;
    // The vertical wheel is axis 1, as the editors report it.
    TgxCallScreenMouse(receiver, message.kind, mouse, p.x, p.y, 1, message.wheelDelta, message.modifiers);
    return 0;
}

// The outer rectangle follows the client size the hook settles on; the edge
// being dragged moves, the opposite one stays.
int64_t CTgxWindow::OnSizingMessage(const Message& message)
{
    Rect* r = message.geometry;
    if (!r)
        return 1;
    // Without a native window the frame is taken as zero, so the client size equals the proposed
    // outer size.
    const brevilon::window::Size frame = m_pNative ? m_pNative->GetFrameSize() : brevilon::window::Size{};
    // Example: frame 16 x 39 and proposal {100, 100, 516, 439} give a 400 x 300 client; if
    // OnSizing returns 320, dragging the right edge sets right to 100 + 16 + 320 = 436, dragging
    // the left edge sets left to 516 - 16 - 320 = 180.
    int32_t cw = r->Width() - frame.width;
    int32_t ch = r->Height() - frame.height;
    OnSizing(&cw, &ch);
    switch (message.edge)
    {
    case SizingEdge::Left:
    case SizingEdge::TopLeft:
    case SizingEdge::BottomLeft:
        r->left = r->right - frame.width - cw;
        break;
    case SizingEdge::Right:
    case SizingEdge::TopRight:
    case SizingEdge::BottomRight:
        r->right = r->left + frame.width + cw;
        break;
    default:
        break;
    }
    switch (message.edge)
    {
    case SizingEdge::Bottom:
    case SizingEdge::BottomLeft:
    case SizingEdge::BottomRight:
        r->bottom = r->top + frame.height + ch;
        break;
    case SizingEdge::Top:
    case SizingEdge::TopLeft:
    case SizingEdge::TopRight:
        r->top = r->bottom - frame.height - ch;
        break;
    default:
        break;
    }
    // The answer is 1 whether or not the rectangle was changed.
    return 1;
}

int64_t CTgxWindow::OnMovingMessage(const Message& message)
{
    Rect* r = message.geometry;
    if (!r)
        return 1;
    // Without an owner the corner stays in screen coordinates and the hook sees screen points.
    TgxPoint corner{r->left, r->top};
    if (m_pOwner)
        m_pOwner->ScreenToClient(corner);
    int32_t x = corner.x;
    int32_t y = corner.y;
    OnMoving(&x, &y);
    // The right and bottom edges move by the hook's change, so the outer size is kept. Example:
    // the owner's client origin at screen (100, 80) and the corner at (500, 300) give (400, 220);
    // a hook moving it to (400, 200) lowers bottom by 20 and sets top back to 280 on screen.
    r->right += x - corner.x;
    r->bottom += y - corner.y;
    TgxPoint moved{x, y};
    if (m_pOwner)
        m_pOwner->ClientToScreen(moved);
    r->left = moved.x;
    r->top = moved.y;
    return 1;
}

int64_t CTgxWindow::OnCaptureChangedMessage(const Message&)
{
    if (CTgxMouse* mouse = CTgxMouse::Instance())
        mouse->OnCaptureChanged();
    return 0;
}

// ---------------------------------------------------------------- coordinates and focus

bool CTgxWindow::ScreenToClient(TgxPoint& p) const
{
    // Both conversions share ConvertPoint, differing only in the member function of the native
    // window they call.
    return ConvertPoint(p, &NativeWindow::ScreenToClient);
}

bool CTgxWindow::ClientToScreen(TgxPoint& p) const
{
    return ConvertPoint(p, &NativeWindow::ClientToScreen);
}

bool CTgxWindow::ConvertPoint(TgxPoint& p, NativeConversion convert) const
{
    if (!m_pNative)
        return false;
    Point q{p.x, p.y};
    (m_pNative->*convert)(q);
    p.Set(q.x, q.y);
    return true;
}

void CTgxWindow::SetKeyFocus(CTgxKeyFocusListener* listener)
{
    CTgxUiLock guard;
    // Without a native window the request is ignored and the previous focus stays.
    if (m_pNative)
        m_pKeyFocus->SetFocus(listener, m_pNative);
}

void CTgxWindow::ReleaseKeyFocus(const CTgxKeyFocusListener* listener)
{
    CTgxUiLock guard;
    // A null listener clears unconditionally; any other listener clears only when it is the
    // holder, so a stale release cannot take the focus from a newer one.
    if (!listener || m_pKeyFocus->GetListener() == listener)
        m_pKeyFocus->ClearFocus();
}

void CTgxWindow::RegisterDropTarget()
{
    CTgxUiLock guard;
    if (!m_pNative)
        return;
    // Calling this again is harmless: the platform flag is set each time, but the target object is
    // created only once.
    m_pNative->SetAcceptsDrops(true);
    if (!m_pDropTarget)
        m_pDropTarget = TgxCreateDropTarget(m_pNative, this);
    m_bDropTarget = true;
}

void CTgxWindow::RevokeDropTarget()
{
    CTgxUiLock guard;
    m_pDropTarget.reset();
    // The platform flag is cleared only when registration was recorded, so revoking an
    // unregistered window makes no native call.
    if (m_bDropTarget && m_pNative)
        m_pNative->SetAcceptsDrops(false);
    m_bDropTarget = false;
}

void CTgxWindow::RecordMouseEvent(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers)
{
    if (!mouse)
        return;
    TgxPoint client{x, y};
    // Without a native window the conversion fails and the client point stays equal to the screen
    // point.
    ScreenToClient(client);
    mouse->RecordEvent(this, TgxPoint{x, y}, client, modifiers);
}

// ---------------------------------------------------------------- mouse routing

bool CTgxWindow::OnLocalMouse(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis,
                              int32_t delta, int32_t modifiers)
{
    CTgxUiLock guard;
    // From the top down. A handler may change the stack: the index is kept
    // within it on every step.
    for (int32_t i = GetLayerCount() - 1; i >= 0; i = std::min(i, GetLayerCount()) - 1)
    {
        CTgxWindowLayer* layer = m_layers[i];
        if (!IsShown(layer))
            continue;
        const TgxRect& r = layer->GetRect();
        // Hit-testing uses each layer's rectangle in the same client coordinates as the point; the
        // layer receives the point relative to its own top-left corner.
        if (!r.Holds(x, y))
            continue;
        if (layer->Dispatch(event, mouse, x - r.left, y - r.top, axis, delta, modifiers))
            return true;
    }
    return false;
}

// The wheel is not recorded in the mouse singleton.
bool CTgxWindow::OnScreenMouse(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis,
                               int32_t delta, int32_t modifiers)
{
    CTgxUiLock guard;
    if (event != TgxMouseEvent::Wheel)
        RecordMouseEvent(mouse, x, y, modifiers);
    TgxPoint p{x, y};
    ScreenToClient(p);
    // Routed back through TgxCallLocalMouse with this window, which leads to the top-down walk of
    // OnLocalMouse.
    return TgxCallLocalMouse(this, event, mouse, p.x, p.y, axis, delta, modifiers);
}

// ---------------------------------------------------------------- drag routing

bool CTgxWindow::RouteDrag(DragEvent event, void* token, CTgxDropData* data, int32_t x, int32_t y,
                           int32_t modifiers, int32_t* effect)
{
    CTgxUiLock guard;
    // From the bottom up, in screen coordinates.
    for (size_t i = 0; i < m_layers.size(); ++i)
    {
        CTgxWindowLayer* layer = m_layers[i];
        if (!IsShown(layer))
            continue;
        bool taken = false;
        switch (event)
        {
        case DragEvent::Enter:
            taken = layer->OnScreenDragEnter(token, data, x, y, modifiers, effect);
            break;
        case DragEvent::Over:
            taken = layer->OnScreenDragOver(token, data, x, y, modifiers, effect);
            break;
        case DragEvent::Drop:
            taken = layer->OnScreenDrop(token, data, x, y, modifiers, effect);
            break;
        }
        if (taken)
            return true;
    }
    TgxPoint p{x, y};
    ScreenToClient(p);
    switch (event)
    {
    case DragEvent::Enter:
        return OnDragEnter(token, data, p.x, p.y, modifiers, effect);
    case DragEvent::Over:
        return OnDragOver(token, data, p.x, p.y, modifiers, effect);
    case DragEvent::Drop:
        return OnDrop(token, data, p.x, p.y, modifiers, effect);
    }
    return false;
}

bool CTgxWindow::OnScreenDragEnter(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                                   int32_t* effect)
{
    return RouteDrag(DragEvent::Enter, token, data, x, y, modifiers, effect);
}

bool CTgxWindow::OnScreenDragOver(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                                  int32_t* effect)
{
    return RouteDrag(DragEvent::Over, token, data, x, y, modifiers, effect);
}

bool CTgxWindow::OnScreenDrop(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                              int32_t* effect)
{
    return RouteDrag(DragEvent::Drop, token, data, x, y, modifiers, effect);
}

bool CTgxWindow::OnScreenDragLeave(void* token)
{
    CTgxUiLock guard;
    // Leave follows the same bottom-up order as the other drag events, and the window's own
    // OnDragLeave runs only when no shown layer takes it.
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (IsShown(m_layers[i]) && m_layers[i]->OnScreenDragLeave(token))
            return true;
    return OnDragLeave(token);
}

/*
 * Routes keyboard and mouse input from native windows to framework listeners. One process-wide
 * pointer, `g_pFocus`, names the `CTgxFocusSink` that holds the keyboard focus; `TgxSetFocus`
 * moves it, and `TgxRouteKeyMessage` hands each key message to that sink. `CTgxKeyFocus` embeds an
 * `EditSink` whose messages come back to it, are mapped to framework key codes and go to one
 * `CTgxKeyFocusListener`. `CTgxMouse` and `CTgxKey` are reference-counted singletons, created by
 * the first `Create` and deleted by the matching last `Release`; they own the mouse capture and
 * the global key listener. Operations that change focus, capture or the singletons hold
 * `CTgxUiLock`.
 */
#include "framework/TgxInput.h"

#include "framework/TgxLocks.h"
#include "framework/TgxUtil.h"
#include "framework/TgxWindow.h"

using brevilon::window::CursorShape;
using brevilon::window::KeyKind;
using brevilon::window::KeyMessage;
using brevilon::window::NativeWindow;
using brevilon::window::Point;

// Only the four arrows and Delete are remapped, e.g. `kVkLeft` becomes 28 (`kTgxKeyLeft`); every
// other code is returned unchanged.
int32_t TgxKeyFocusCode(int32_t virtualKey)
{
    switch (virtualKey)
    {
    case brevilon::window::kVkLeft:
        return kTgxKeyLeft;
    case brevilon::window::kVkRight:
        return kTgxKeyRight;
    case brevilon::window::kVkUp:
        return kTgxKeyUp;
    case brevilon::window::kVkDown:
        return kTgxKeyDown;
    case brevilon::window::kVkDelete:
        return kTgxKeyDelete;
    default:
        return virtualKey;
    }
}

// Picks the local-coordinate handler for event; axis and delta reach only the wheel handler. The
// listener is dereferenced unchecked, so callers must pass a non-null one; an event value outside
// the switch answers false.
bool TgxCallLocalMouse(CTgxMouseListener* l, TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y,
                       int32_t axis, int32_t delta, int32_t modifiers)
{
    switch (event)
    {
    case TgxMouseEvent::LButtonDown:
        return l->OnLButtonDown(mouse, x, y, modifiers);
    case TgxMouseEvent::LButtonDblClk:
        return l->OnLButtonDblClk(mouse, x, y, modifiers);
    case TgxMouseEvent::LButtonUp:
        return l->OnLButtonUp(mouse, x, y, modifiers);
    case TgxMouseEvent::RButtonDown:
        return l->OnRButtonDown(mouse, x, y, modifiers);
    case TgxMouseEvent::RButtonDblClk:
        return l->OnRButtonDblClk(mouse, x, y, modifiers);
    case TgxMouseEvent::RButtonUp:
        return l->OnRButtonUp(mouse, x, y, modifiers);
    case TgxMouseEvent::MButtonDown:
        return l->OnMButtonDown(mouse, x, y, modifiers);
    case TgxMouseEvent::MButtonDblClk:
        return l->OnMButtonDblClk(mouse, x, y, modifiers);
    case TgxMouseEvent::MButtonUp:
        return l->OnMButtonUp(mouse, x, y, modifiers);
    case TgxMouseEvent::Move:
        return l->OnMouseMove(mouse, x, y, modifiers);
    case TgxMouseEvent::Wheel:
        return l->OnMouseWheel(mouse, x, y, axis, delta, modifiers);
    }
    return false;
}

// Same dispatch as `TgxCallLocalMouse` but onto the screen-coordinate handlers, again with no null
// check on the listener.
bool TgxCallScreenMouse(CTgxMouseListener* l, TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y,
                        int32_t axis, int32_t delta, int32_t modifiers)
{
    switch (event)
    {
    case TgxMouseEvent::LButtonDown:
        return l->OnScreenLButtonDown(mouse, x, y, modifiers);
    case TgxMouseEvent::LButtonDblClk:
        return l->OnScreenLButtonDblClk(mouse, x, y, modifiers);
    case TgxMouseEvent::LButtonUp:
        return l->OnScreenLButtonUp(mouse, x, y, modifiers);
    case TgxMouseEvent::RButtonDown:
        return l->OnScreenRButtonDown(mouse, x, y, modifiers);
    case TgxMouseEvent::RButtonDblClk:
        return l->OnScreenRButtonDblClk(mouse, x, y, modifiers);
    case TgxMouseEvent::RButtonUp:
        return l->OnScreenRButtonUp(mouse, x, y, modifiers);
    case TgxMouseEvent::MButtonDown:
        return l->OnScreenMButtonDown(mouse, x, y, modifiers);
    case TgxMouseEvent::MButtonDblClk:
        return l->OnScreenMButtonDblClk(mouse, x, y, modifiers);
    case TgxMouseEvent::MButtonUp:
        return l->OnScreenMButtonUp(mouse, x, y, modifiers);
    case TgxMouseEvent::Move:
        return l->OnScreenMouseMove(mouse, x, y, modifiers);
    case TgxMouseEvent::Wheel:
        return l->OnScreenMouseWheel(mouse, x, y, axis, delta, modifiers);
    }
    return false;
}

// ---------------------------------------------------------------- mouse router

bool CTgxMouseRouter::OnLButtonDown(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    // Each local form funnels into `OnLocalMouse` with its event tag and axis and delta 0, so a
    // subclass overrides one method instead of eleven.
    return OnLocalMouse(TgxMouseEvent::LButtonDown, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnLButtonDblClk(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnLocalMouse(TgxMouseEvent::LButtonDblClk, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnLButtonUp(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnLocalMouse(TgxMouseEvent::LButtonUp, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnRButtonDown(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnLocalMouse(TgxMouseEvent::RButtonDown, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnRButtonDblClk(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnLocalMouse(TgxMouseEvent::RButtonDblClk, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnRButtonUp(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnLocalMouse(TgxMouseEvent::RButtonUp, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnMButtonDown(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnLocalMouse(TgxMouseEvent::MButtonDown, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnMButtonDblClk(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnLocalMouse(TgxMouseEvent::MButtonDblClk, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnMButtonUp(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnLocalMouse(TgxMouseEvent::MButtonUp, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnMouseMove(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnLocalMouse(TgxMouseEvent::Move, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnMouseWheel(CTgxMouse* m, int32_t x, int32_t y, int32_t axis, int32_t delta, int32_t k)
{
    return OnLocalMouse(TgxMouseEvent::Wheel, m, x, y, axis, delta, k);
}

// The screen forms funnel the same way into `OnScreenMouse`; only the wheel passes real axis and
// delta.
bool CTgxMouseRouter::OnScreenLButtonDown(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnScreenMouse(TgxMouseEvent::LButtonDown, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnScreenLButtonDblClk(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnScreenMouse(TgxMouseEvent::LButtonDblClk, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnScreenLButtonUp(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnScreenMouse(TgxMouseEvent::LButtonUp, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnScreenRButtonDown(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnScreenMouse(TgxMouseEvent::RButtonDown, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnScreenRButtonDblClk(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnScreenMouse(TgxMouseEvent::RButtonDblClk, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnScreenRButtonUp(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnScreenMouse(TgxMouseEvent::RButtonUp, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnScreenMButtonDown(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnScreenMouse(TgxMouseEvent::MButtonDown, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnScreenMButtonDblClk(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnScreenMouse(TgxMouseEvent::MButtonDblClk, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnScreenMButtonUp(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnScreenMouse(TgxMouseEvent::MButtonUp, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnScreenMouseMove(CTgxMouse* m, int32_t x, int32_t y, int32_t k)
{
    return OnScreenMouse(TgxMouseEvent::Move, m, x, y, 0, 0, k);
}
bool CTgxMouseRouter::OnScreenMouseWheel(CTgxMouse* m, int32_t x, int32_t y, int32_t axis, int32_t delta, int32_t k)
{
    return OnScreenMouse(TgxMouseEvent::Wheel, m, x, y, axis, delta, k);
}

// ---------------------------------------------------------------- keyboard focus

namespace {

// Null means no sink holds the keyboard focus. `HasFocus` and `TgxGetFocus` read it without taking
// the lock.
CTgxFocusSink* g_pFocus = nullptr;

// Only a sink that wants keys and has a native window can have taken the platform focus, so only
// then is it handed back.
void ReleaseNativeFocus(const CTgxFocusSink* sink)
{
    if (sink && sink->WantsKeys() && sink->GetNativeWindow())
        sink->GetNativeWindow()->ReleaseKeyFocus();
}

}  // namespace

// Clears the pointer without calling `OnFocusLost` or releasing the platform focus, so a destroyed
// sink is never left as the focus holder.
CTgxFocusSink::~CTgxFocusSink()
{
    if (g_pFocus == this)
        g_pFocus = nullptr;
}

bool CTgxFocusSink::HasFocus() const
{
    return g_pFocus == this;
}

// The pointer is cleared before `OnFocusLost`, so `HasFocus` already answers false inside the
// callback. A sink without the focus returns at once.
void CTgxFocusSink::Detach()
{
    CTgxUiLock guard;
    if (g_pFocus != this)
        return;
    g_pFocus = nullptr;
    ReleaseNativeFocus(this);
    OnFocusLost();
}

// Order matters: the old sink is unset before its `OnFocusLost`, then the new one is set. If the
// new sink wants keys and has a native window, that window takes the platform focus. Otherwise the
// old sink's native focus is released, e.g. when moving to a bookkeeping-only sink or to null.
// `OnFocusGained` comes last, when `g_pFocus` already names the new sink.
void TgxSetFocus(CTgxFocusSink* sink)
{
    CTgxUiLock guard;
    if (sink == g_pFocus)
        return;
    CTgxFocusSink* old = g_pFocus;
    g_pFocus = nullptr;
    if (old)
        old->OnFocusLost();
    g_pFocus = sink;
    NativeWindow* wanted = sink && sink->WantsKeys() ? sink->GetNativeWindow() : nullptr;
    if (wanted)
        wanted->TakeKeyFocus();
    else
        ReleaseNativeFocus(old);
    if (sink)
        sink->OnFocusGained();
}

CTgxFocusSink* TgxGetFocus()
{
    return g_pFocus;
}

// The focused sink wins over fallback; with neither, -1 is returned and the message is dropped.
int64_t TgxRouteKeyMessage(const KeyMessage& message, CTgxFocusSink* fallback)
{
    CTgxUiLock guard;
    CTgxFocusSink* sink = g_pFocus ? g_pFocus : fallback;
    return sink ? sink->OnKeyMessage(message) : -1;
}

// Acts only when the focused sink belongs to that window. The platform focus is already gone, so
// nothing is released; the sink is only unset and told.
void TgxNativeFocusLost(const NativeWindow* window)
{
    CTgxUiLock guard;
    CTgxFocusSink* old = g_pFocus;
    if (!old || !window || old->GetNativeWindow() != window)
        return;
    g_pFocus = nullptr;
    old->OnFocusLost();
}

// ---------------------------------------------------------------- singletons

namespace {

// The reference-counted singletons: the first reference makes the object.
template <class T, class Make>
bool AddReference(T*& instance, int& refs, Make make)
{
    // The factory runs only while instance is null, but the count grows on every call, so each
    // `Create` needs its own `Release`. The result is always true.
    CTgxUiLock guard;
    if (!instance)
        instance = make();
    ++refs;
    return true;
}

// The last reference deletes it; false when there was none.
template <class T>
bool DropReference(T*& instance, int& refs)
{
    // An unbalanced `Release` with the count at 0 answers false and changes nothing. The object is
    // deleted only when the count reaches exactly 0.
    CTgxUiLock guard;
    if (refs <= 0)
        return false;
    if (--refs == 0)
    {
        delete instance;
        instance = nullptr;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- mouse

namespace {

// The mouse singleton and its reference count, changed only through `AddReference` and
// `DropReference`.
CTgxMouse* g_pMouse = nullptr;
int g_iMouseRefs = 0;

// The cursor table: what each of the 18 entries shows.
constexpr CursorShape kCursorTable[CTgxMouse::kCursorCount] = {
    CursorShape::Arrow, CursorShape::Arrow, CursorShape::Arrow,  CursorShape::Arrow, CursorShape::IBeam,
    CursorShape::Cross, CursorShape::Arrow, CursorShape::Wait,   CursorShape::Arrow, CursorShape::Arrow,
    CursorShape::Hand,  CursorShape::Wait,  CursorShape::Wait,   CursorShape::Wait,  CursorShape::Wait,
    CursorShape::SizeWE, CursorShape::SizeWE, CursorShape::SizeWE,
};

// Null-safe step from a framework window to its native window, used by every capture and cursor
// path.
NativeWindow* NativeOf(const CTgxWindow* window)
{
    return window ? window->GetNativeWindow() : nullptr;
}

}  // namespace

bool CTgxMouse::Create()
{
    return AddReference(g_pMouse, g_iMouseRefs, [] { return new CTgxMouse; });
}

bool CTgxMouse::Release()
{
    return DropReference(g_pMouse, g_iMouseRefs);
}

CTgxMouse* CTgxMouse::Instance()
{
    return g_pMouse;
}

bool CTgxMouse::IsCaptureTarget(const CTgxMouseListener* listener)
{
    // A null listener never matches, even when there is no capture target.
    return g_pMouse && listener && g_pMouse->m_pCaptureTarget == listener;
}

CursorShape CTgxMouse::CursorShapeOf(int32_t index)
{
    // Bounds-checked lookup, e.g. index 4 gives `IBeam`, while 18 or -1 give `Arrow`.
    return index >= 0 && index < kCursorCount ? kCursorTable[index] : CursorShape::Arrow;
}

// Called after the platform ended the capture, so nothing is released here. The target is cleared
// before `OnCaptureLost` so `IsCaptureTarget` is false inside it.
void CTgxMouse::OnCaptureChanged()
{
    CTgxUiLock guard;
    m_pCaptureWindow = nullptr;
    if (CTgxMouseListener* target = m_pCaptureTarget)
    {
        m_pCaptureTarget = nullptr;
        target->OnCaptureLost(this);
    }
}

// The native part runs only for a window with a native window. A different earlier capture window
// loses its platform capture first, and `SetCapture` is skipped when the window already holds it.
// With a null window the recorded capture window stays as it was. The new target is stored before
// the previous one is told.
void CTgxMouse::SetCapture(CTgxMouseListener* listener, const CTgxWindow* window)
{
    CTgxUiLock guard;
    if (NativeWindow* native = NativeOf(window))
    {
        if (m_pCaptureWindow && m_pCaptureWindow != window)
            if (NativeWindow* previous = NativeOf(m_pCaptureWindow))
                previous->ReleaseCapture();
        if (!native->HasCapture())
            native->SetCapture();
        m_pCaptureWindow = window;
    }
    CTgxMouseListener* previous = m_pCaptureTarget;
    m_pCaptureTarget = listener;
    if (previous)
        previous->OnCaptureLost(this);
}

// With no capture window, released stays true. A target's `OnCaptureLost` answer replaces the
// platform's result.
bool CTgxMouse::ReleaseCapture()
{
    CTgxUiLock guard;
    bool released = true;
    if (NativeWindow* native = NativeOf(m_pCaptureWindow))
        released = native->ReleaseCapture();
    m_pCaptureWindow = nullptr;
    if (CTgxMouseListener* target = m_pCaptureTarget)
    {
        m_pCaptureTarget = nullptr;
        return target->OnCaptureLost(this);
    }
    return released;
}

// Prefers the window that last recorded a mouse event and falls back to the capture window. With
// neither, or an index outside 0-17, nothing changes.
void CTgxMouse::SetCursor(int32_t index)
{
    CTgxUiLock guard;
    if (index < 0 || index >= kCursorCount)
        return;
    NativeWindow* native = NativeOf(m_pLastWindow);
    if (!native)
        native = NativeOf(m_pCaptureWindow);
    if (native)
        native->SetCursor(kCursorTable[index]);
}

// Uses only the last event's window, not the capture window; p is left untouched on failure.
bool CTgxMouse::GetCursorPos(TgxPoint* p) const
{
    NativeWindow* native = NativeOf(m_pLastWindow);
    Point screen;
    if (!p || !native || !native->GetPointerPosition(&screen))
        return false;
    p->Set(screen.x, screen.y);
    return true;
}

// Overwrites the whole record without taking the lock; `SetCursor` and `GetCursorPos` later read
// the window stored here.
void CTgxMouse::RecordEvent(CTgxWindow* window, const TgxPoint& screen, const TgxPoint& client, int32_t modifiers)
{
    m_pLastWindow = window;
    m_lastScreen = screen;
    m_lastClient = client;
    m_iLastModifiers = modifiers;
}

// Only drops pointers: no platform capture is released and the capture target is not told.
void CTgxMouse::ForgetWindow(const CTgxWindow* window)
{
    if (m_pLastWindow == window)
        m_pLastWindow = nullptr;
    if (m_pCaptureWindow == window)
        m_pCaptureWindow = nullptr;
}

void CTgxMouse::ForgetListener(const CTgxMouseListener* listener)
{
    if (m_pCaptureTarget == listener)
        m_pCaptureTarget = nullptr;
}

// ---------------------------------------------------------------- global key focus

namespace {

// The key singleton and its reference count, handled like the mouse pair.
CTgxKey* g_pKey = nullptr;
int g_iKeyRefs = 0;

}  // namespace

bool CTgxKey::Create()
{
    return AddReference(g_pKey, g_iKeyRefs, [] { return new CTgxKey; });
}

bool CTgxKey::Release()
{
    return DropReference(g_pKey, g_iKeyRefs);
}

CTgxKey* CTgxKey::Instance()
{
    return g_pKey;
}

bool CTgxKey::HasFocus(const CTgxKeyListener* listener)
{
    return g_pKey && listener && g_pKey->m_pFocus == listener;
}

// Each key call answers false with no focused listener, otherwise the listener's own answer.
bool CTgxKey::OnKeyDown(int32_t code, int32_t flags)
{
    CTgxUiLock guard;
    return m_pFocus && m_pFocus->OnKeyDown(this, code, flags);
}

bool CTgxKey::OnKeyUp(int32_t code, int32_t flags)
{
    CTgxUiLock guard;
    return m_pFocus && m_pFocus->OnKeyUp(this, code, flags);
}

bool CTgxKey::OnChar(int32_t code, int32_t flags)
{
    CTgxUiLock guard;
    return m_pFocus && m_pFocus->OnChar(this, code, flags);
}

// Both arguments are ignored. The listener is cleared before `OnKillFocus` so `HasFocus` is
// already false inside it.
void CTgxKey::OnKillFocus(intptr_t, intptr_t)
{
    CTgxUiLock guard;
    if (CTgxKeyListener* listener = m_pFocus)
    {
        m_pFocus = nullptr;
        listener->OnKillFocus(this);
    }
}

// The keyboard focus is taken from whichever sink holds it only when some listener held the global
// focus; the old listener gets no `OnKillFocus`. With no earlier listener and a null sink, the
// keyboard focus stays where it was.
void CTgxKey::SetFocus(CTgxKeyListener* listener, CTgxFocusSink* sink)
{
    CTgxUiLock guard;
    if (listener == m_pFocus)
        return;
    if (m_pFocus)
        TgxSetFocus(nullptr);
    m_pFocus = listener;
    if (sink)
        TgxSetFocus(sink);
    if (listener)
        listener->OnSetFocus(this);
}

// Clears the process keyboard focus whoever holds it, not only a sink tied to this listener; the
// listener is not told.
void CTgxKey::ClearFocus()
{
    CTgxUiLock guard;
    TgxSetFocus(nullptr);
    m_pFocus = nullptr;
}

void CTgxKey::ForgetListener(const CTgxKeyListener* listener)
{
    if (m_pFocus == listener)
        m_pFocus = nullptr;
}

// The globals are dereferenced directly because `HasFocus` and `IsCaptureTarget` have already
// proved them non-null.
void TgxGiveUpKeyAndCapture(const CTgxKeyListener* keyListener, const CTgxMouseListener* mouseListener)
{
    if (CTgxKey::HasFocus(keyListener))
        g_pKey->ClearFocus();
    if (CTgxMouse::IsCaptureTarget(mouseListener))
        g_pMouse->ReleaseCapture();
}

// Either singleton may be absent, so each is checked before it is told to forget.
void TgxForgetInputListener(const CTgxMouseListener* mouseListener, const CTgxKeyListener* keyListener)
{
    if (g_pMouse)
        g_pMouse->ForgetListener(mouseListener);
    if (g_pKey)
        g_pKey->ForgetListener(keyListener);
}

// ---------------------------------------------------------------- a window's key focus

void CTgxKeyFocus::EditSink::OnFocusGained()
{
    // The sink only forwards its focus changes to its owning `CTgxKeyFocus`.
    m_pOwner->OnSetFocus();
}

void CTgxKeyFocus::EditSink::OnFocusLost()
{
    m_pOwner->OnKillFocus();
}

// Splits by message kind; a kind outside the three answers -1, the same as "not taken".
int64_t CTgxKeyFocus::EditSink::OnKeyMessage(const KeyMessage& message)
{
    CTgxUiLock guard;
    switch (message.kind)
    {
    case KeyKind::Down:
        return m_pOwner->OnKeyDown(message);
    case KeyKind::Up:
        return m_pOwner->OnKeyUp(message);
    case KeyKind::Char:
        return m_pOwner->OnChar(message);
    }
    return -1;
}

// Takes and drops the lock; no state is set here.
CTgxKeyFocus::CTgxKeyFocus()
{
    CTgxUiLock guard;
}

// The listener is cleared first, so `Detach` inside `DestroyEditWindow`, if the sink still has the
// focus, reaches `OnKillFocus` with no listener to tell.
CTgxKeyFocus::~CTgxKeyFocus()
{
    CTgxUiLock guard;
    m_pListener = nullptr;
    DestroyEditWindow();
}

// The flag tracks the sink's focus for `IsFocused`; the listener gets 0 for both extra arguments.
void CTgxKeyFocus::OnSetFocus()
{
    m_bFocused = true;
    if (m_pListener)
        m_pListener->OnKeyFocusGained(this, 0, 0);
}

void CTgxKeyFocus::OnKillFocus()
{
    m_bFocused = false;
    if (m_pListener)
        m_pListener->OnKeyFocusLost(this, 0, 0);
}

namespace {

bool IsShiftOrCtrl(int32_t code)
{
    return code == brevilon::window::kVkShift || code == brevilon::window::kVkControl;
}

}  // namespace

// Shift and Ctrl are dropped before mapping. The repeat flag chooses the handler, e.g. a held Left
// arrow calls `OnKeyFocusKeyRepeat(this, 28, 0, modifiers)`, which unless overridden calls the
// key-down handler.
int64_t CTgxKeyFocus::OnKeyDown(const KeyMessage& message)
{
    if (!m_pListener)
        return -1;
    // Shift and Ctrl alone are no key presses; held, they repeat nothing either.
    if (IsShiftOrCtrl(message.code))
        return -1;
    const int32_t code = TgxKeyFocusCode(message.code);
    const bool taken = message.repeat ? m_pListener->OnKeyFocusKeyRepeat(this, code, 0, message.modifiers)
                                      : m_pListener->OnKeyFocusKeyDown(this, code, 0, message.modifiers);
    return taken ? 0 : -1;
}

// Unlike key-down, Shift and Ctrl key-ups are not filtered and do reach the listener.
int64_t CTgxKeyFocus::OnKeyUp(const KeyMessage& message)
{
    if (!m_pListener)
        return -1;
    return m_pListener->OnKeyFocusKeyUp(this, TgxKeyFocusCode(message.code), 0, message.modifiers) ? 0 : -1;
}

// Only codes 32 to 127 inclusive pass, e.g. 'A' (65) reaches the listener while 13 or 200 answer
// -1.
int64_t CTgxKeyFocus::OnChar(const KeyMessage& message)
{
    if (!m_pListener || message.code < 32 || message.code > 127)
        return -1;
    return m_pListener->OnKeyFocusChar(this, message.code, 0) ? 0 : -1;
}

bool CTgxKeyFocus::SetFocus(CTgxKeyFocusListener* listener, NativeWindow* parent)
{
    CTgxUiLock guard;
    if (!listener || !parent)
        return false;
    // A repeated call for the same listener keeps the existing sink and only gives it the keyboard
    // focus again.
    if (listener == m_pListener)
    {
        FocusEditWindow();
        return true;
    }
    // Taking the keyboard focus away tells the old listener, while it is still set.
    TgxSetFocus(nullptr);
    // With the listener already unset, tearing down the old sink reports nothing more to the old
    // listener.
    m_pListener = nullptr;
    DestroyEditWindow();
    m_pListener = listener;
    if (!CreateEditWindow(parent))
        return false;
    FocusEditWindow();
    return true;
}

// The listener is told before it is unset, and `DestroyEditWindow` then finds it null, so
// `OnKeyFocusLost` runs once.
void CTgxKeyFocus::ClearFocus()
{
    CTgxUiLock guard;
    if (!m_pListener || m_bHold)
        return;
    CTgxKeyFocusListener* listener = m_pListener;
    listener->OnKeyFocusLost(this, 0, 0);
    m_pListener = nullptr;
    DestroyEditWindow();
}

// Without a created sink this does nothing; otherwise `TgxSetFocus` notifies the previous holder
// before the sink gains the focus.
void CTgxKeyFocus::FocusEditWindow()
{
    CTgxUiLock guard;
    if (m_bEditCreated && !m_edit.HasFocus())
        TgxSetFocus(&m_edit);
}

// Takes no lock of its own. Either failure traces and destroys the sink, so calling it while a
// sink exists tears that sink down. Success only ties the sink to parent; no native child window
// is made.
bool CTgxKeyFocus::CreateEditWindow(NativeWindow* parent)
{
    const char* failure = nullptr;
    if (m_bEditCreated)
        failure = "Edit text is already created.";
    else if (!parent)
        failure = "System window (HWND) is invalid.";
    if (failure)
    {
        TgxTrace("CTgxKeyFocus::CreateEditWindow() - %s", failure);
        DestroyEditWindow();
        return false;
    }
    m_edit.SetNativeWindow(parent);
    m_bEditCreated = true;
    return true;
}

// `Detach` runs while the native window is still set, so `ReleaseNativeFocus` can hand the
// platform focus back. The flags are reset even when the sink never held the focus.
void CTgxKeyFocus::DestroyEditWindow()
{
    CTgxUiLock guard;
    m_edit.Detach();
    m_edit.SetNativeWindow(nullptr);
    m_bEditCreated = false;
    m_bFocused = false;
}

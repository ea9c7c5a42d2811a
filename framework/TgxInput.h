// Input of the framework: the four event interfaces about mouse, keys, the
// key focus and drag and drop, and the objects that deliver keyboard and
// mouse input to them:
// - CTgxMouse, a process-wide singleton: the mouse capture, the record of the
//   last mouse event and the cursor table;
// - CTgxKey, a process-wide singleton: the global key focus, one key listener
//   that gets key events forwarded from whatever window received them;
// - CTgxKeyFocus, one per window: the window's key focus, which hands key
//   messages, mapped to framework key codes, to one key-focus listener.
// Which of them gets the keys is decided by the keyboard focus of the process,
// held by one CTgxFocusSink at a time, as a native child window would hold it.
//
// Everything here runs on the GUI side; the operations that change focus or
// capture hold the UI lock.
#pragma once

#include <cstdint>

#include "framework/TgxRect.h"
#include "platform/window/native_window.h"

class CTgxMouse;
class CTgxKey;
class CTgxKeyFocus;
class CTgxWindow;
class CTgxDropData;

// Modifier bits of every mouse and key event.
enum : int32_t
{
    kTgxModShift = brevilon::window::kModShift,
    kTgxModCtrl = brevilon::window::kModCtrl,
    kTgxModAlt = brevilon::window::kModAlt,
};

// Key codes that a window's key focus hands on (the others are the virtual-key
// codes unchanged; characters are 32 to 127).
enum : int32_t
{
    kTgxKeyBackspace = 8,
    kTgxKeyEnter = 13,
    kTgxKeyEscape = 27,
    kTgxKeyLeft = 28,
    kTgxKeyRight = 29,
    kTgxKeyUp = 30,
    kTgxKeyDown = 31,
    kTgxKeyDelete = 127,
};

// The framework code of a virtual-key code: the arrows and Delete move to
// 28-31 and 127, everything else stays.
int32_t TgxKeyFocusCode(int32_t virtualKey);

// Mouse events, in the order of the interface.
using TgxMouseEvent = brevilon::window::MouseKind;

// Every operation answers false, or does nothing, unless a class overrides it;
// a true answer means the event was handled.
class CTgxMouseListener
{
public:
    virtual ~CTgxMouseListener() = default;

    // Local point: relative to the receiver's origin.
    virtual bool OnLButtonDown(CTgxMouse*, int32_t /*x*/, int32_t /*y*/, int32_t /*modifiers*/) { return false; }
    virtual bool OnLButtonDblClk(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnRButtonDown(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnRButtonDblClk(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnRButtonUp(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnMButtonDown(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnMButtonDblClk(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnMButtonUp(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnMouseMove(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }

    // Screen point: what reaches a capture target; windows and layers make it
    // local and route it.
    virtual bool OnScreenLButtonDown(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnScreenLButtonDblClk(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnScreenLButtonUp(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnScreenRButtonDown(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnScreenRButtonDblClk(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnScreenRButtonUp(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnScreenMButtonDown(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnScreenMButtonDblClk(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnScreenMButtonUp(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnScreenMouseMove(CTgxMouse*, int32_t, int32_t, int32_t) { return false; }

    // axis 1 is the vertical wheel; delta is 120 per notch, positive away from the user.
    virtual bool OnMouseWheel(CTgxMouse*, int32_t /*x*/, int32_t /*y*/, int32_t /*axis*/, int32_t /*delta*/,
                              int32_t /*modifiers*/)
    {
        return false;
    }
    virtual bool OnScreenMouseWheel(CTgxMouse*, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }
    // The receiver has stopped being the capture target.
    virtual bool OnCaptureLost(CTgxMouse*) { return false; }
};

// Calls the local or the screen form of event on listener (axis and delta
// only reach the wheel).
bool TgxCallLocalMouse(CTgxMouseListener* listener, TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y,
                       int32_t axis, int32_t delta, int32_t modifiers);
bool TgxCallScreenMouse(CTgxMouseListener* listener, TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y,
                        int32_t axis, int32_t delta, int32_t modifiers);

// A mouse listener that handles each form through one operation: the eleven
// local forms call OnLocalMouse and the eleven screen forms OnScreenMouse with
// their event (axis and delta are 0 but for the wheel). Both answer false
// unless a class overrides them, as the plain listener does.
class CTgxMouseRouter : public CTgxMouseListener
{
public:
    bool OnLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnRButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnMouseWheel(CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                      int32_t modifiers) override;

    bool OnScreenLButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnScreenLButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnScreenLButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnScreenRButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnScreenRButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnScreenRButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnScreenMButtonDown(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnScreenMButtonDblClk(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnScreenMButtonUp(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnScreenMouseMove(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers) override;
    bool OnScreenMouseWheel(CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                            int32_t modifiers) override;

protected:
    virtual bool OnLocalMouse(TgxMouseEvent /*event*/, CTgxMouse*, int32_t /*x*/, int32_t /*y*/, int32_t /*axis*/,
                              int32_t /*delta*/, int32_t /*modifiers*/)
    {
        return false;
    }
    virtual bool OnScreenMouse(TgxMouseEvent /*event*/, CTgxMouse*, int32_t /*x*/, int32_t /*y*/, int32_t /*axis*/,
                               int32_t /*delta*/, int32_t /*modifiers*/)
    {
        return false;
    }
};

// The global key focus's listener. code and flags are what the sender passed:
// a virtual-key code or a character, and flags 0.
class CTgxKeyListener
{
public:
    virtual ~CTgxKeyListener() = default;
    virtual bool OnKeyDown(CTgxKey*, int32_t /*code*/, int32_t /*flags*/) { return false; }
    virtual bool OnKeyUp(CTgxKey*, int32_t, int32_t) { return false; }
    virtual bool OnChar(CTgxKey*, int32_t, int32_t) { return false; }
    virtual bool OnSetFocus(CTgxKey*) { return false; }
    virtual bool OnKillFocus(CTgxKey*) { return false; }
};

// A window key focus's listener: framework key codes, modifier bits.
class CTgxKeyFocusListener
{
public:
    virtual ~CTgxKeyFocusListener() = default;
    virtual void OnKeyFocusGained(CTgxKeyFocus*, intptr_t /*wParam*/, intptr_t /*lParam*/) {}
    virtual void OnKeyFocusLost(CTgxKeyFocus*, intptr_t /*wParam*/, intptr_t /*lParam*/) {}
    virtual bool OnKeyFocusKeyDown(CTgxKeyFocus*, int32_t /*key*/, int32_t /*reserved*/, int32_t /*modifiers*/)
    {
        return false;
    }
    // A key held down; unless overridden it counts as another key-down.
    virtual bool OnKeyFocusKeyRepeat(CTgxKeyFocus* focus, int32_t key, int32_t reserved, int32_t modifiers)
    {
        return OnKeyFocusKeyDown(focus, key, reserved, modifiers);
    }
    virtual bool OnKeyFocusKeyUp(CTgxKeyFocus*, int32_t, int32_t, int32_t) { return false; }
    virtual bool OnKeyFocusChar(CTgxKeyFocus*, int32_t /*character*/, intptr_t /*lParam*/) { return false; }
    // Whether the screen point lies on the listener (the framework never asks).
    virtual bool HitTest(void* /*reserved*/, int32_t /*x*/, int32_t /*y*/) { return false; }
};

// Drag and drop: the local forms (receiver's coordinates) and the screen
// forms, which windows and layers route. The drag token, the drop data and the
// effect values belong to the drop target.
class CTgxDragListener
{
public:
    virtual ~CTgxDragListener() = default;
    virtual bool OnDragEnter(void* /*token*/, CTgxDropData*, int32_t /*x*/, int32_t /*y*/, int32_t /*modifiers*/,
                             int32_t* /*effect*/)
    {
        return false;
    }
    virtual bool OnDragOver(void*, CTgxDropData*, int32_t, int32_t, int32_t, int32_t*) { return false; }
    virtual bool OnDragLeave(void* /*token*/) { return false; }
    virtual bool OnDrop(void*, CTgxDropData*, int32_t, int32_t, int32_t, int32_t*) { return false; }
    virtual bool OnScreenDragEnter(void*, CTgxDropData*, int32_t, int32_t, int32_t, int32_t*) { return false; }
    virtual bool OnScreenDragOver(void*, CTgxDropData*, int32_t, int32_t, int32_t, int32_t*) { return false; }
    virtual bool OnScreenDragLeave(void*) { return false; }
    virtual bool OnScreenDrop(void*, CTgxDropData*, int32_t, int32_t, int32_t, int32_t*) { return false; }
};

// Something that can hold the keyboard focus of the process, as a native
// window would: a window itself, a window's key focus, a text control's
// editor. Giving the focus to one sink takes it from the one that had it, in
// that order: the old sink is told it lost the focus, then the new one that it
// gained it. A sink that wants keys asks its native window for the platform's
// keyboard focus; key messages that arrive at a framework window go to the
// sink that holds the focus.
class CTgxFocusSink
{
public:
    CTgxFocusSink() = default;
    // Gives the focus up without being told (the owner detaches first).
    virtual ~CTgxFocusSink();

    CTgxFocusSink(const CTgxFocusSink&) = delete;
    CTgxFocusSink& operator=(const CTgxFocusSink&) = delete;

    void SetNativeWindow(brevilon::window::NativeWindow* window) { m_pNative = window; }
    brevilon::window::NativeWindow* GetNativeWindow() const { return m_pNative; }
    bool HasFocus() const;
    // What a native window's destruction does to it: when it holds the focus,
    // the focus goes nowhere and the sink is told it lost it.
    void Detach();

    virtual void OnFocusGained() {}
    virtual void OnFocusLost() {}
    virtual int64_t OnKeyMessage(const brevilon::window::KeyMessage&) { return -1; }
    // False for a sink that holds the focus for bookkeeping only: the
    // platform's keyboard focus then goes back to the host.
    virtual bool WantsKeys() const { return true; }

private:
    brevilon::window::NativeWindow* m_pNative = nullptr;
};

// Gives the keyboard focus to sink (null: to nobody). Nothing when sink has it.
void TgxSetFocus(CTgxFocusSink* sink);
CTgxFocusSink* TgxGetFocus();
// A key message that arrived at a window: the sink with the focus gets it, or
// fallback when none has it.
int64_t TgxRouteKeyMessage(const brevilon::window::KeyMessage& message, CTgxFocusSink* fallback);
// The native window lost the platform's keyboard focus to something outside:
// a sink of that window that holds the focus loses it.
void TgxNativeFocusLost(const brevilon::window::NativeWindow* window);

class CTgxMouse
{
public:
    static constexpr int32_t kCursorCount = 18;

    // The first call creates the singleton and its cursor table; every call
    // adds a reference. True when the singleton exists.
    static bool Create();
    // Drops a reference; the last one deletes the singleton.
    static bool Release();
    // The singleton, or null.
    static CTgxMouse* Instance();
    // True when the singleton exists and listener is its capture target.
    static bool IsCaptureTarget(const CTgxMouseListener* listener);
    // The platform cursor of a table entry (Arrow for an index outside it).
    static brevilon::window::CursorShape CursorShapeOf(int32_t index);

    virtual ~CTgxMouse() = default;

    CTgxMouse(const CTgxMouse&) = delete;
    CTgxMouse& operator=(const CTgxMouse&) = delete;

    // The window lost the mouse capture: the capture target is told and forgotten.
    virtual void OnCaptureChanged();

    // listener becomes the capture target (window, when given, gets the
    // platform capture unless it has it already); then the previous target is
    // told it lost the capture, even when it is the same listener.
    void SetCapture(CTgxMouseListener* listener, const CTgxWindow* window);
    // Releases the platform capture; the target, if any, is told and forgotten
    // and its answer returned; otherwise the platform's answer.
    bool ReleaseCapture();
    CTgxMouseListener* GetCaptureTarget() const { return m_pCaptureTarget; }
    const CTgxWindow* GetCaptureWindow() const { return m_pCaptureWindow; }

    // Sets the cursor of the window under the mouse to a table entry; an index
    // outside 0-17 is ignored.
    void SetCursor(int32_t index);
    // The pointer in screen coordinates; false when no window is known.
    bool GetCursorPos(TgxPoint* p) const;

    // The last mouse event a window recorded.
    void RecordEvent(CTgxWindow* window, const TgxPoint& screen, const TgxPoint& client, int32_t modifiers);
    CTgxWindow* GetLastWindow() const { return m_pLastWindow; }
    TgxPoint GetLastScreenPoint() const { return m_lastScreen; }
    TgxPoint GetLastClientPoint() const { return m_lastClient; }
    int32_t GetLastModifiers() const { return m_iLastModifiers; }

    // A window that goes away is forgotten (its capture ends without telling).
    void ForgetWindow(const CTgxWindow* window);
    // A listener that goes away is forgotten as capture target, untold.
    void ForgetListener(const CTgxMouseListener* listener);

private:
    CTgxMouse() = default;

    CTgxMouseListener* m_pCaptureTarget = nullptr;
    const CTgxWindow* m_pCaptureWindow = nullptr;
    CTgxWindow* m_pLastWindow = nullptr;
    TgxPoint m_lastScreen;
    TgxPoint m_lastClient;
    int32_t m_iLastModifiers = 0;
};

class CTgxKey
{
public:
    static bool Create();
    static bool Release();
    static CTgxKey* Instance();
    // True when the singleton exists and listener holds the global key focus.
    static bool HasFocus(const CTgxKeyListener* listener);

    virtual ~CTgxKey() = default;

    CTgxKey(const CTgxKey&) = delete;
    CTgxKey& operator=(const CTgxKey&) = delete;

    // Forwarded to the focused listener (false without one).
    virtual bool OnKeyDown(int32_t code, int32_t flags);
    virtual bool OnKeyUp(int32_t code, int32_t flags);
    virtual bool OnChar(int32_t code, int32_t flags);
    // The focused listener is told and forgotten.
    virtual void OnKillFocus(intptr_t wParam, intptr_t lParam);

    // Nothing when listener has the focus. Otherwise the keyboard focus is
    // first taken from whoever has it when another listener had the global
    // focus; listener becomes the focused listener, the keyboard focus goes to
    // sink (when given), and listener is told OnSetFocus.
    void SetFocus(CTgxKeyListener* listener, CTgxFocusSink* sink);
    // Takes the keyboard focus away and forgets the listener, untold.
    void ClearFocus();
    CTgxKeyListener* GetFocus() const { return m_pFocus; }
    // A listener that goes away is forgotten, untold.
    void ForgetListener(const CTgxKeyListener* listener);

private:
    CTgxKey() = default;

    CTgxKeyListener* m_pFocus = nullptr;
};

// What a listener of both singletons gives up when it is taken down: the
// global key focus it holds (and with it the keyboard focus) and the mouse
// capture, whose target is told it lost it.
void TgxGiveUpKeyAndCapture(const CTgxKeyListener* keyListener, const CTgxMouseListener* mouseListener);
// A listener of both singletons that goes away is forgotten by them, untold.
void TgxForgetInputListener(const CTgxMouseListener* mouseListener, const CTgxKeyListener* keyListener);

// A window's key focus. While a listener holds it, a focus sink of the window
// (what a hidden edit field was on the original platform) takes the keyboard
// focus and hands key messages on, mapped to framework key codes: the arrows
// and Delete become 28-31 and 127, Shift and Ctrl alone report no key-down,
// held keys report repeats, characters 32-127 reach OnKeyFocusChar.
class CTgxKeyFocus
{
public:
    CTgxKeyFocus();
    // Forgets the listener, untold, and destroys the sink.
    virtual ~CTgxKeyFocus();

    CTgxKeyFocus(const CTgxKeyFocus&) = delete;
    CTgxKeyFocus& operator=(const CTgxKeyFocus&) = delete;

    // The sink's focus and key messages. Key handlers answer 0 when the
    // listener took the key, -1 otherwise.
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    virtual int64_t OnKeyDown(const brevilon::window::KeyMessage& message);
    virtual int64_t OnKeyUp(const brevilon::window::KeyMessage& message);
    virtual int64_t OnChar(const brevilon::window::KeyMessage& message);

    // False for a null listener or window. The listener that has it keeps it
    // and gets the keyboard focus back; another one is set after the keyboard
    // focus was taken from whoever had it (the old listener is told it lost
    // it, then the new one that it gained it). The result is whether the sink
    // could be made.
    bool SetFocus(CTgxKeyFocusListener* listener, brevilon::window::NativeWindow* parent);
    // Nothing without a listener or while hold is set; otherwise the listener
    // is told it lost the focus, forgotten, and the sink destroyed.
    void ClearFocus();
    // Gives the keyboard focus to the sink unless it has it.
    void FocusEditWindow();
    bool CreateEditWindow(brevilon::window::NativeWindow* parent);
    void DestroyEditWindow();

    CTgxKeyFocusListener* GetListener() const { return m_pListener; }
    // Whether the sink has the keyboard focus.
    bool IsFocused() const { return m_bFocused; }
    bool HasEditWindow() const { return m_bEditCreated; }
    CTgxFocusSink* GetSink() { return &m_edit; }

    // While set, ClearFocus does nothing (page layers set it around their own focus handling).
    bool m_bHold = false;

private:
    class EditSink : public CTgxFocusSink
    {
    public:
        explicit EditSink(CTgxKeyFocus* owner) : m_pOwner(owner) {}
        void OnFocusGained() override;
        void OnFocusLost() override;
        int64_t OnKeyMessage(const brevilon::window::KeyMessage& message) override;

    private:
        CTgxKeyFocus* m_pOwner;
    };

    CTgxKeyFocusListener* m_pListener = nullptr;
    bool m_bFocused = false;
    bool m_bEditCreated = false;
    EditSink m_edit{this};
};

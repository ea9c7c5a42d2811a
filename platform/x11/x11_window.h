// A native window on X11 behind a framework window: the editors' child window
// inside the host's window, and (with other parameters) the top-level
// windows of menus and dialogs. It turns the window's X events into the
// framework's messages (mouse with double clicks and the wheel, keys with
// their characters and repeats, paints, focus, size), presents frames on the
// paint connection, and follows the window's life: once the X window is gone
// (the host destroyed its parent under us) every request is skipped.
//
// Keyboard focus: the window asks for key events and the X focus only while
// the framework gives it the key focus (TakeKeyFocus), so keys the editor does
// not want stay with the host; ReleaseKeyFocus hands the X focus back to the
// host's top-level window.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// X.h names a constant CursorShape, which the window interface uses as a type.
#undef CursorShape

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/window_surface.h"
#include "platform/window/native_window.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_input.h"

namespace brevilon::x11 {

class SharedImage;

struct WindowParams
{
    ::Window parent = 0;  // 0: the root window
    brevilon::window::Rect rect;  // in the parent's coordinates
    bool overrideRedirect = false;  // menus and pop-ups: no window manager frame
    bool map = true;
};

class X11Window : public brevilon::window::NativeWindow, public EventTarget, private brevilon::gfx::WindowSurface
{
public:
    // Makes the window, hands it to client (SetNativeWindow, then Create) and
    // maps it. Null when there is no display, the parent does not exist, or
    // Create answers -1.
    static std::unique_ptr<X11Window> Create(const WindowParams& params,
                                             brevilon::window::NativeWindowClient* client);
    ~X11Window() override;

    ::Window XWindow() const { return m_window; }
    Display* GetDisplay() const { return m_display; }
    // False once the X window is gone (destroyed by us or under us).
    bool IsAlive() const { return m_alive; }
    // A window of its own on the screen (menus, boxes, dialogs), not a child
    // in the host's window.
    bool IsTopLevel() const { return m_parent == m_display->Root(); }

    // NativeWindow
    brevilon::window::Size GetClientSize() const override { return m_size; }
    brevilon::window::Rect GetScreenRect() const override;
    brevilon::window::Size GetFrameSize() const override { return {}; }
    void ClientToScreen(brevilon::window::Point& p) const override;
    void ScreenToClient(brevilon::window::Point& p) const override;
    bool SetClientSize(int32_t w, int32_t h) override;
    void Invalidate(const brevilon::window::Rect* rect) override;
    brevilon::gfx::WindowSurface* GetSurface() override;
    bool Present(const brevilon::window::PresentRegion& region) override;
    bool SetCapture() override;
    bool ReleaseCapture() override;
    bool HasCapture() const override { return m_capture; }
    void TakeKeyFocus() override;
    void ReleaseKeyFocus() override;
    void SetCursor(brevilon::window::CursorShape shape) override;
    bool GetPointerPosition(brevilon::window::Point* screen) const override;
    void SetAcceptsDrops(bool accept) override;
    uintptr_t GetSystemHandle() const override { return m_alive ? static_cast<uintptr_t>(m_window) : 0; }
    int64_t DefaultProc(const brevilon::window::Message& message) override;

    // EventTarget
    void HandleEvent(XEvent& event) override;
    void FlushPaint() override;

    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

private:
    X11Window(Display* display, brevilon::window::NativeWindowClient* client);
    bool Make(const WindowParams& params);
    void DestroyNow();
    void Send(const brevilon::window::Message& message);
    void OnButton(const XButtonEvent& e, bool press);
    void OnKey(XKeyEvent& e, bool press);
    void OnFocus(const XFocusChangeEvent& e, bool in);
    void NoteOrigin(int x, int y, int xRoot, int yRoot);
    unsigned long BaseEventMask() const;
    // Puts w x h opaque pixels (rows of `stride` bytes) at (x, y) on the paint connection.
    bool PutPixels(const uint32_t* pixels, int32_t stride, int32_t x, int32_t y, int32_t w, int32_t h);
    // Memory shared with the server for a w x h frame (rows of
    // m_shared->Stride() bytes); null when frames go by XPutImage.
    uint32_t* SharedFrame(int32_t w, int32_t h);

    // WindowSurface: what a Paint message draws into.
    bool BeginDraw(brevilon::gfx::Surface* out) override;
    void EndDraw(const brevilon::gfx::Box& changed) override;

    Display* m_display;
    brevilon::window::NativeWindowClient* m_client;
    bool m_clientAttached = false;
    // Expires with the object: handlers that send more than one message check it.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    ::Window m_window = 0;
    ::Window m_parent = 0;
    bool m_alive = false;
    brevilon::window::Size m_size;
    unsigned long m_resizeSerial = 0;
    mutable bool m_originKnown = false;
    mutable brevilon::window::Point m_origin;
    brevilon::window::Rect m_invalid;
    bool m_capture = false;
    bool m_keyFocus = false;
    bool m_acceptsDrops = false;
    DoubleClickDetector m_doubleClick;
    std::bitset<256> m_heldKeys;
    Cursor m_cursors[6] = {};

    // Presenting, on the paint connection.
    GC m_paintGc = nullptr;
    Visual* m_paintVisual = nullptr;
    int m_depth = 0;
    bool m_fastPixels = false;  // 32 bits per pixel, 8 bits per colour, R G B from high to low
    std::vector<uint32_t> m_frame;
    std::vector<uint32_t> m_scratch;
    std::unique_ptr<SharedImage> m_shared;
    // The window surface: the client area's pixels as the framework drew them.
    std::vector<uint32_t> m_surfacePixels;
};

}  // namespace brevilon::x11

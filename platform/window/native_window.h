// The native window behind a framework window (CTgxWindow): the few things the
// framework asks of the platform's windowing system. The X11 layer implements
// it; tests use a double in memory. Everything here runs on the thread that
// handles the GUI, with the framework's UI lock held.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/window/window_messages.h"

namespace brevilon::gfx {
class WindowSurface;
}

namespace brevilon::window {

enum class CursorShape : int32_t
{
    Arrow,
    IBeam,
    Cross,
    Wait,
    Hand,
    SizeWE,  // a horizontal double arrow
};

// A region of an image to show in the window at once: top-down rows of B, G,
// R, A words (alpha is not shown), stretched by numerator / denominator onto
// `target` in window pixels.
struct PresentRegion
{
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // bytes from one row to the next
    Rect target;
    int32_t numerator = 1;
    int32_t denominator = 1;
};

class NativeWindow;

// The framework's side of a native window.
class NativeWindowClient
{
public:
    virtual ~NativeWindowClient() = default;
    // The window the client now belongs to; null once the window is gone.
    virtual void SetNativeWindow(NativeWindow* window) = 0;
    // One message; the answer matters only where the message says so.
    virtual int64_t HandleMessage(const Message& message) = 0;
};

class NativeWindow
{
public:
    // Destroying the object destroys the window: the client gets Destroy, then
    // SetNativeWindow (null).
    virtual ~NativeWindow() = default;

    virtual Size GetClientSize() const = 0;
    // The outer window rectangle in screen coordinates.
    virtual Rect GetScreenRect() const = 0;
    // Outer size minus client size (0 x 0 for a child window, which has no frame).
    virtual Size GetFrameSize() const = 0;
    // Screen coordinates from client coordinates and back.
    virtual void ClientToScreen(Point& p) const = 0;
    virtual void ScreenToClient(Point& p) const = 0;
    // Resizes the window so that its client area is w x h, keeping its position.
    virtual bool SetClientSize(int32_t w, int32_t h) = 0;

    // Asks for a Paint message of the rectangle (null: the whole client area),
    // merged with other requests, on a later turn of the event loop.
    virtual void Invalidate(const Rect* rect) = 0;
    // What a Paint message draws into (null when the window cannot be drawn now).
    virtual gfx::WindowSurface* GetSurface() = 0;
    // Shows the region now, from whichever thread presents.
    virtual bool Present(const PresentRegion& region) = 0;

    // Mouse capture: while it lasts every pointer event comes to this window.
    virtual bool SetCapture() = 0;
    virtual bool ReleaseCapture() = 0;
    virtual bool HasCapture() const = 0;
    // The keyboard focus: key messages come to this window from TakeKeyFocus
    // until ReleaseKeyFocus (which hands the focus back to the host's window)
    // or a KillFocus message.
    virtual void TakeKeyFocus() = 0;
    virtual void ReleaseKeyFocus() = 0;
    virtual void SetCursor(CursorShape shape) = 0;
    // The pointer in screen coordinates.
    virtual bool GetPointerPosition(Point* screen) const = 0;
    // Whether files dropped on the window are reported.
    virtual void SetAcceptsDrops(bool accept) = 0;
    // The windowing system's id of the window (the X11 window id on X11), for
    // the services that speak to the system about it (drag and drop); 0 when
    // there is none, as for a window in memory.
    virtual uintptr_t GetSystemHandle() const { return 0; }

    // What the platform does with a message the framework leaves to it: Close
    // destroys the window as deleting the object would (the object stays with
    // its owner and does nothing more); every other message answers 0.
    virtual int64_t DefaultProc(const Message& message) = 0;
};

class NativeWindowFactory
{
public:
    virtual ~NativeWindowFactory() = default;
    // A visible child window at rect (in the parent's client coordinates) in
    // the host's window `parent` (an X11 window id for the X11 layer). The
    // client gets SetNativeWindow and then Create; when Create answers -1, or
    // the window cannot be made, the result is null.
    virtual std::unique_ptr<NativeWindow> CreateChild(uintptr_t parent, const Rect& rect,
                                                      NativeWindowClient* client) = 0;
};

}  // namespace brevilon::window

// A native window in memory for the window tests: it records what the
// framework asks of it, draws paints into a surface in memory, and counts
// every call that arrives without the UI lock held.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "framework/TgxLocks.h"
#include "platform/window/native_window.h"
#include "tests/framework/memory_surface.h"

namespace brevilon::test {

// Implements the native window by recording each request in public fields that tests read
// afterwards, with geometry taken from size_, origin_ and frame. Each method that changes state,
// draws, presents or defers to default handling calls Check first, so lockMisses counts those
// calls made outside the UI lock. The size and geometry getters, HasCapture, GetPointerPosition
// and SetAcceptsDrops do not check.
class FakeNativeWindow : public brevilon::window::NativeWindow
{
public:
    using Message = brevilon::window::Message;
    using Point = brevilon::window::Point;
    using Rect = brevilon::window::Rect;
    using Size = brevilon::window::Size;

    // A client area of w x h whose origin lies at `origin` on the screen.
    FakeNativeWindow(brevilon::window::NativeWindowClient* client, int w, int h, Point origin = {100, 50})
        : surface(w, h), client_(client), size_(Size{w, h}), origin_(origin)
    {
        // Registering with the client here lets the client reach this window from construction on;
        // the destructor undoes it.
        client_->SetNativeWindow(this);
    }
    ~FakeNativeWindow() override
    {
        // The client gets Destroy while it is still attached, and is detached only after handling
        // it.
        client_->HandleMessage(Message::Of(brevilon::window::MessageKind::Destroy));
        client_->SetNativeWindow(nullptr);
    }
    FakeNativeWindow(const FakeNativeWindow&) = delete;
    FakeNativeWindow& operator=(const FakeNativeWindow&) = delete;

    // What the platform's event loop does with an event.
    int64_t Send(const Message& message) { return client_->HandleMessage(message); }
    // Builds a MouseMessage from client coordinates, modifiers and wheel delta, with its last
    // field 0, and hands it straight to the client; the return value is the client's result.
    int64_t Mouse(brevilon::window::MouseKind kind, int x, int y, int modifiers = 0, int wheelDelta = 0)
    {
        return Send(Message::Mouse(brevilon::window::MouseMessage{kind, x, y, modifiers, wheelDelta, 0}));
    }
    int64_t Key(brevilon::window::KeyKind kind, int code, int modifiers = 0, bool repeat = false)
    {
        return Send(Message::Key(brevilon::window::KeyMessage{kind, code, modifiers, repeat, 0}));
    }

    Size GetClientSize() const override { return size_; }
    // The client area sits at origin_, with half the frame width on each side and the whole frame
    // height above. Example: origin (100, 50), size 400 x 300, frame 8 x 30 gives {96, 20, 504,
    // 350}.
    Rect GetScreenRect() const override
    {
        return Rect{origin_.x - frame.width / 2, origin_.y - frame.height, origin_.x + size_.width + frame.width / 2,
                    origin_.y + size_.height};
    }
    Size GetFrameSize() const override { return frame; }
    // Both conversions shift by origin_ only; the frame plays no part.
    void ClientToScreen(Point& p) const override { p = Point{p.x + origin_.x, p.y + origin_.y}; }
    void ScreenToClient(Point& p) const override { p = Point{p.x - origin_.x, p.y - origin_.y}; }
    bool SetClientSize(int32_t w, int32_t h) override
    {
        Check();
        size_ = Size{w, h};
        return true;
    }
    void Invalidate(const Rect* rect) override
    {
        Check();
        // A null rect is stored as nullopt, so tests can tell it apart from any given rectangle.
        invalidated.push_back(rect ? std::optional<Rect>(*rect) : std::nullopt);
    }
    brevilon::gfx::WindowSurface* GetSurface() override
    {
        Check();
        return &surface;
    }
    bool Present(const brevilon::window::PresentRegion& region) override
    {
        Check();
        // Only the region's target rectangle is kept.
        presented.push_back(region.target);
        return true;
    }
    bool SetCapture() override
    {
        Check();
        // The counters are kept apart from the flag so that tests can see repeated or unbalanced
        // calls.
        ++captureSets;
        capture = true;
        return true;
    }
    bool ReleaseCapture() override
    {
        Check();
        ++captureReleases;
        capture = false;
        return true;
    }
    bool HasCapture() const override { return capture; }
    void TakeKeyFocus() override
    {
        Check();
        ++focusTakes;
        keyFocus = true;
    }
    void ReleaseKeyFocus() override
    {
        Check();
        ++focusReleases;
        keyFocus = false;
    }
    void SetCursor(brevilon::window::CursorShape shape) override
    {
        Check();
        cursors.push_back(shape);
    }
    bool GetPointerPosition(Point* screen) const override
    {
        *screen = pointer;
        return true;
    }
    void SetAcceptsDrops(bool accept) override { acceptsDrops = accept; }
    int64_t DefaultProc(const Message& message) override
    {
        Check();
        // Only the message kind is recorded; the answer is always 0.
        defaulted.push_back(message.kind);
        return 0;
    }

    MemorySurface surface;
    Size frame;
    Point pointer;
    std::vector<std::optional<Rect>> invalidated;
    std::vector<Rect> presented;
    std::vector<brevilon::window::MessageKind> defaulted;
    std::vector<brevilon::window::CursorShape> cursors;
    bool capture = false;
    int captureSets = 0;
    int captureReleases = 0;
    bool keyFocus = false;
    int focusTakes = 0;
    int focusReleases = 0;
    bool acceptsDrops = false;
    // Calls that arrived without the UI lock.
    mutable int lockMisses = 0;

private:
    void Check() const
    {
        // Const so that the const overrides could call it too, which is why lockMisses is mutable.
        if (!CTgxUiLock::IsHeldByCurrentThread())
            ++lockMisses;
    }

    brevilon::window::NativeWindowClient* client_;
    Size size_;
    Point origin_;
};

}  // namespace brevilon::test

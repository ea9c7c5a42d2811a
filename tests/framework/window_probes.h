// Layers, controls and listeners for the window tests that write what reaches
// them into one shared event log ("B:LDown 10,20 k1"), answer as told, and
// count every call that arrives without the UI lock held.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "framework/TgxControl.h"
#include "framework/TgxDraw.h"
#include "framework/TgxLocks.h"
#include "framework/TgxWindow.h"
#include "framework/TgxWindowLayer.h"
#include "tests/framework/bitmap_util.h"

// Lets googletest print a TgxRect as {left, top, right, bottom} in SCOPED_TRACE labels and failure
// messages.
inline void PrintTo(const TgxRect& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace brevilon::window {
// The same printing for the native Rect, declared in Rect's own namespace where googletest's
// lookup finds it.
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
}  // namespace brevilon::window

namespace brevilon::test {

// What a native window was asked to invalidate, as a list to compare with.
inline std::vector<std::optional<brevilon::window::Rect>> Rects(std::initializer_list<TgxRect> rects)
{
    // Each TgxRect becomes an engaged optional Rect with the same edges, which matches the element
    // type of the native invalidation list; an empty list compares equal to no invalidations.
    std::vector<std::optional<brevilon::window::Rect>> out;
    for (const TgxRect& r : rects)
        out.emplace_back(brevilon::window::Rect{r.left, r.top, r.right, r.bottom});
    return out;
}

// One log is shared by every probe of a test, so the order of events across layers, controls and
// windows can be compared.
struct EventLog
{
    std::vector<std::string> events;
    // Counts events added by a thread that did not hold the UI lock at that moment.
    int lockMisses = 0;

    void Add(const std::string& event)
    {
        events.push_back(event);
        if (!CTgxUiLock::IsHeldByCurrentThread())
            ++lockMisses;
    }
    // The events so far, and a fresh start.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
};

inline std::string Point(int32_t x, int32_t y)
{
    // No space after the comma, as in "W:Move -4,7".
    return std::to_string(x) + "," + std::to_string(y);
}

// The local mouse and drag forms of Base, recorded under `name`; each answers `answer`.
template <class Base>
class Recording : public Base
{
public:
    // The log is not owned and must outlive the probe.
    Recording(EventLog* log, std::string name) : log_(log), name_(std::move(name)) {}

    // answer is returned by every mouse hook and dragAnswer by every drag hook; both start false.
    bool answer = false;
    bool dragAnswer = false;

    bool OnLButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t k) override { return Note("LDown", x, y, k); }
    bool OnLButtonDblClk(CTgxMouse*, int32_t x, int32_t y, int32_t k) override { return Note("LDbl", x, y, k); }
    bool OnLButtonUp(CTgxMouse*, int32_t x, int32_t y, int32_t k) override { return Note("LUp", x, y, k); }
    bool OnRButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t k) override { return Note("RDown", x, y, k); }
    bool OnRButtonDblClk(CTgxMouse*, int32_t x, int32_t y, int32_t k) override { return Note("RDbl", x, y, k); }
    bool OnRButtonUp(CTgxMouse*, int32_t x, int32_t y, int32_t k) override { return Note("RUp", x, y, k); }
    bool OnMButtonDown(CTgxMouse*, int32_t x, int32_t y, int32_t k) override { return Note("MDown", x, y, k); }
    bool OnMButtonDblClk(CTgxMouse*, int32_t x, int32_t y, int32_t k) override { return Note("MDbl", x, y, k); }
    bool OnMButtonUp(CTgxMouse*, int32_t x, int32_t y, int32_t k) override { return Note("MUp", x, y, k); }
    bool OnMouseMove(CTgxMouse*, int32_t x, int32_t y, int32_t k) override { return Note("Move", x, y, k); }
    bool OnMouseWheel(CTgxMouse*, int32_t x, int32_t y, int32_t axis, int32_t delta, int32_t k) override
    {
        // The axis and delta go into the event name, so a wheel event logs as Wheel, the axis, a
        // colon and the delta.
        return Note("Wheel" + std::to_string(axis) + ":" + std::to_string(delta), x, y, k);
    }
    bool OnCaptureLost(CTgxMouse*) override
    {
        log_->Add(name_ + ":CaptureLost");
        // Answers true whatever answer holds.
        return true;
    }

    bool OnDragEnter(void*, CTgxDropData*, int32_t x, int32_t y, int32_t, int32_t*) override
    {
        return Drag("Enter " + Point(x, y));
    }
    bool OnDragOver(void*, CTgxDropData*, int32_t x, int32_t y, int32_t, int32_t*) override
    {
        return Drag("Over " + Point(x, y));
    }
    bool OnDragLeave(void*) override { return Drag("Leave"); }
    bool OnDrop(void*, CTgxDropData*, int32_t x, int32_t y, int32_t, int32_t*) override
    {
        return Drag("Drop " + Point(x, y));
    }

    const std::string& Name() const { return name_; }

protected:
    // Every mouse hook goes through here, so all of them return the same answer.
    bool Note(const std::string& event, int32_t x, int32_t y, int32_t k)
    {
        log_->Add(name_ + ":" + event + " " + Point(x, y) + " k" + std::to_string(k));
        return answer;
    }
    bool Drag(const std::string& event)
    {
        log_->Add(name_ + ":" + event);
        return dragAnswer;
    }

    EventLog* log_;
    std::string name_;
};

// A layer with an image of one colour.
class ProbeLayer : public Recording<CTgxWindowLayer>
{
public:
    using Recording::Recording;

    // Returned by OnCreate and OnDestroy; a false from either leaves the layer created, as the
    // lifetime tests expect.
    bool createAnswer = true;
    bool destroyAnswer = true;

    bool OnCreate() override
    {
        log_->Add(name_ + ":OnCreate");
        return createAnswer;
    }
    bool OnDestroy() override
    {
        log_->Add(name_ + ":OnDestroy");
        return destroyAnswer;
    }
    void OnDetach(CTgxWindow* window) override
    {
        log_->Add(name_ + ":OnDetach");
        // Passes on to the base class after logging, so the base's own detaching still happens.
        CTgxWindowLayer::OnDetach(window);
    }
    // Both hooks only log and leave the proposed position and size as they are.
    void OnMoving(int32_t*, int32_t*, bool) override { log_->Add(name_ + ":OnMoving"); }
    void OnResizing(int32_t*, int32_t*, bool) override { log_->Add(name_ + ":OnResizing"); }

    // Create, then fill the image with argb.
    bool CreateFilled(int32_t x, int32_t y, int32_t w, int32_t h, CTgxWindow* window, uint32_t argb)
    {
        // The image is filled only after Create succeeds; a false from Create returns at once with
        // nothing filled.
        if (!Create(x, y, w, h, window))
            return false;
        FillPixels(*GetImage()->GetBitmap(), argb);
        return true;
    }
};

// A control that records its events and its drawing, and fills its rectangle
// with `colour` when drawn.
class ProbeControl : public Recording<CTgxControl>
{
public:
    using Recording::Recording;

    // Opaque blue in ARGB; draws and erases count the calls to Draw and Erase.
    uint32_t colour = 0xFF0000FFu;
    int draws = 0;
    int erases = 0;

    // Created, enabled and shown in layer.
    void Place(CTgxWindowLayer* layer, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        // The control is created and enabled, added to the layer, and only then shown, so it is in
        // the layer before it becomes visible.
        Create(x, y, w, h, 0);
        Enable(false);
        layer->AddControl(this, false);
        Show(false);
    }
    void Draw(CTgxDrawContext* ctx) override
    {
        ++draws;
        log_->Add(name_ + ":Draw");
        ctx->SetFillColour(colour);
        // Fills the control's own rectangle m_rect, in the coordinates the context is given.
        ctx->FillRect(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    }
    void Erase(CTgxDrawContext*) override
    {
        // Erase only counts and logs; it draws nothing.
        ++erases;
        log_->Add(name_ + ":Erase");
    }
    bool OnKeyDown(int32_t key, int32_t, int32_t k) override { return Key("KeyDown", key, k); }
    bool OnKeyRepeat(int32_t key, int32_t, int32_t k) override { return Key("KeyRepeat", key, k); }
    bool OnKeyUp(int32_t key, int32_t, int32_t k) override { return Key("KeyUp", key, k); }
    bool OnChar(int32_t character) override { return Key("Char", character, 0); }
    void OnKeyFocusGained() override { log_->Add(name_ + ":Gained"); }
    void OnKeyFocusLost() override { log_->Add(name_ + ":Lost"); }

private:
    bool Key(const std::string& event, int32_t code, int32_t k)
    {
        // Key events log their code and key state; characters log 0 as the state.
        log_->Add(name_ + ":" + event + " " + std::to_string(code) + " k" + std::to_string(k));
        return answer;
    }
};

// A window whose hooks and own drag forms write into the log.
class ProbeWindow : public CTgxWindow
{
public:
    ProbeWindow(EventLog* log, std::string name) : log_(log), name_(std::move(name)) {}

    bool closeAnswer = true;
    int32_t keepClientWidth = -1;  // OnSizing keeps this client width when not -1
    // FilterMessage returns this for every message; the dispatch test shows that 0 hands each
    // message to the default handling without reaching any hook.
    int32_t filterAnswer = 1;

    void OnActivate() override { log_->Add(name_ + ":Activate"); }
    void OnDeactivate() override { log_->Add(name_ + ":Deactivate"); }
    void OnSize(int32_t w, int32_t h) override { log_->Add(name_ + ":Size " + Point(w, h)); }
    void OnMove(int32_t x, int32_t y) override { log_->Add(name_ + ":Move " + Point(x, y)); }
    void OnSizing(int32_t* w, int32_t*) override
    {
        // Only the width is set; the proposed height stays as it is.
        if (keepClientWidth >= 0)
            *w = keepClientWidth;
    }
    // Keeps the window's corner inside the owner's client area.
    void OnMoving(int32_t* x, int32_t* y) override
    {
        log_->Add(name_ + ":Moving " + Point(*x, *y));
        *x = std::max(*x, 0);
        *y = std::max(*y, 0);
    }
    bool OnClose() override
    {
        log_->Add(name_ + ":Close");
        // Returning false keeps the platform from closing the window.
        return closeAnswer;
    }
    int32_t FilterMessage(const brevilon::window::Message&) override { return filterAnswer; }

    bool OnDragEnter(void*, CTgxDropData*, int32_t x, int32_t y, int32_t, int32_t*) override
    {
        log_->Add(name_ + ":Enter " + Point(x, y));
        // The window's own drag hooks log and always return false.
        return false;
    }
    bool OnDragLeave(void*) override
    {
        log_->Add(name_ + ":Leave");
        return false;
    }
    bool OnDrop(void*, CTgxDropData*, int32_t x, int32_t y, int32_t, int32_t*) override
    {
        log_->Add(name_ + ":Drop " + Point(x, y));
        return false;
    }

private:
    EventLog* log_;
    std::string name_;
};

// The global key focus's listener, recording what CTgxKey hands on.
class KeyProbe : public CTgxKeyListener
{
public:
    KeyProbe(EventLog* log, std::string name) : log_(log), name_(std::move(name)) {}
    // Every hook logs and returns true.
    bool OnKeyDown(CTgxKey*, int32_t code, int32_t) override { return Note("KeyDown " + std::to_string(code)); }
    bool OnKeyUp(CTgxKey*, int32_t code, int32_t) override { return Note("KeyUp " + std::to_string(code)); }
    bool OnChar(CTgxKey*, int32_t code, int32_t) override { return Note("Char " + std::to_string(code)); }
    bool OnSetFocus(CTgxKey*) override { return Note("SetFocus"); }
    bool OnKillFocus(CTgxKey*) override { return Note("KillFocus"); }

private:
    bool Note(const std::string& event)
    {
        log_->Add(name_ + ":" + event);
        return true;
    }
    EventLog* log_;
    std::string name_;
};

// A window's key-focus listener that records gains and losses.
class FocusProbe : public CTgxKeyFocusListener
{
public:
    FocusProbe(EventLog* log, std::string name) : log_(log), name_(std::move(name)) {}
    // Focus changes log only the gain or loss; key events log their code and state like the other
    // probes.
    void OnKeyFocusGained(CTgxKeyFocus*, intptr_t, intptr_t) override { log_->Add(name_ + ":Gained"); }
    void OnKeyFocusLost(CTgxKeyFocus*, intptr_t, intptr_t) override { log_->Add(name_ + ":Lost"); }
    bool OnKeyFocusKeyDown(CTgxKeyFocus*, int32_t key, int32_t, int32_t k) override
    {
        return Key("KeyDown", key, k);
    }
    bool OnKeyFocusKeyUp(CTgxKeyFocus*, int32_t key, int32_t, int32_t k) override { return Key("KeyUp", key, k); }
    bool OnKeyFocusChar(CTgxKeyFocus*, int32_t character, intptr_t) override { return Key("Char", character, 0); }

private:
    bool Key(const std::string& event, int32_t code, int32_t k)
    {
        log_->Add(name_ + ":" + event + " " + std::to_string(code) + " k" + std::to_string(k));
        return true;
    }
    EventLog* log_;
    std::string name_;
};

// The input singletons for one test.
struct InputSingletons
{
    // Creates both singletons for the scope of one test; without them key and mouse input is
    // dropped with a message box.
    InputSingletons()
    {
        CTgxMouse::Create();
        CTgxKey::Create();
    }
    ~InputSingletons()
    {
        // Released in the reverse order of creation.
        CTgxKey::Release();
        CTgxMouse::Release();
    }
    // Not copyable, so each pair of singletons is released exactly once.
    InputSingletons(const InputSingletons&) = delete;
    InputSingletons& operator=(const InputSingletons&) = delete;
};

}  // namespace brevilon::test

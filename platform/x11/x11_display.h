// The process's connection to the X server, shared by every window of the
// plugin library: an event connection, on which windows are made and events
// read (only on the host's GUI thread, inside the editors' idle calls), and a
// paint connection, on which finished frames are put on screen from whichever
// thread presents. Both are opened by the first user and closed by the last.
//
// Events go to the EventTarget registered for their window. Filters see every
// event first: selections, drag and drop and modal loops (menus, message
// boxes, dialogs) hook in there. A modal loop pumps the same connection on
// the same thread with WaitForEvent and DispatchPending.
//
// X errors on our own connections (a window the host destroyed under us, for
// one) are counted and otherwise ignored; errors of other connections in the
// process go to the handler that was installed before ours.
#pragma once

#include <X11/Xlib.h>
// X.h names a constant CursorShape, which the window interface uses as a type.
#undef CursorShape

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace brevilon::x11 {

class EventTarget
{
public:
    virtual ~EventTarget() = default;
    // One event of the registered window.
    virtual void HandleEvent(XEvent& event) = 0;
    // Delivers the paint the target asked for with Display::RequestPaint.
    virtual void FlushPaint() {}
};

class EventFilter
{
public:
    virtual ~EventFilter() = default;
    // Every event before its window's target; true consumes it.
    virtual bool FilterEvent(XEvent& event) = 0;
};

class Display
{
public:
    // Adds a user; the first one opens both connections. Null (and no user
    // added) when there is no X server to talk to.
    static Display* Acquire();
    // Drops a user; the last one closes the connections.
    static void Release();
    // The open connection, or null.
    static Display* Current();
    // Users right now (for tests).
    static int UserCount();

    ::Display* Events() const { return m_events; }
    ::Display* Paint() const { return m_paint; }
    ::Window Root() const { return DefaultRootWindow(m_events); }
    // An unmapped window that never shows: owner of selections, address of
    // messages that belong to no window.
    ::Window ServiceWindow() const { return m_service; }
    Atom Intern(const char* name);

    void Register(::Window window, EventTarget* target);
    void Unregister(::Window window);
    EventTarget* TargetOf(::Window window) const;
    void AddFilter(EventFilter* filter);
    void RemoveFilter(EventFilter* filter);

    // Delivers every event waiting on the event connection, then the paints
    // asked for. The caller holds the UI lock.
    void Pump();
    // One event through the filters to its window's target.
    void Dispatch(XEvent& event);
    // The thread that pumped last: the GUI's thread (no thread before the first Pump).
    std::thread::id EventThread() const { return m_eventThread.load(std::memory_order_relaxed); }
    // Waits until an event is readable or timeoutMs passes (-1: no limit);
    // true when events wait.
    bool WaitForEvent(int timeoutMs);

    // The target's FlushPaint runs at the end of the next Pump.
    void RequestPaint(EventTarget* target);

    // Errors raised on the event connection so far; compare two readings around
    // a request (after XSync) to see whether it failed.
    uint64_t ErrorCount() const { return s_errors.load(std::memory_order_relaxed); }
    int LastErrorCode() const { return s_lastError.load(std::memory_order_relaxed); }
    // The same for the paint connection (after XSync on it).
    uint64_t PaintErrorCount() const { return s_paintErrors.load(std::memory_order_relaxed); }
    // XSync on the event connection; true when no error arrived since `since`.
    bool SyncSince(uint64_t since);

    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

private:
    Display() = default;
    ~Display();
    bool Open();
    static int OnError(::Display* display, XErrorEvent* error);

    ::Display* m_events = nullptr;
    ::Display* m_paint = nullptr;
    ::Window m_service = 0;
    mutable std::recursive_mutex m_mutex;
    std::unordered_map<::Window, EventTarget*> m_targets;
    std::vector<EventFilter*> m_filters;
    std::vector<EventTarget*> m_paintRequests;
    std::atomic<std::thread::id> m_eventThread{};

    static std::atomic<uint64_t> s_errors;
    static std::atomic<uint64_t> s_paintErrors;
    static std::atomic<int> s_lastError;
};

// Holds a user of the display for its lifetime.
class DisplayRef
{
public:
    DisplayRef() : m_display(Display::Acquire()) {}
    ~DisplayRef()
    {
        if (m_display)
            Display::Release();
    }
    DisplayRef(const DisplayRef&) = delete;
    DisplayRef& operator=(const DisplayRef&) = delete;
    Display* get() const { return m_display; }
    Display* operator->() const { return m_display; }
    explicit operator bool() const { return m_display != nullptr; }

private:
    Display* m_display;
};

}  // namespace brevilon::x11

/*
 * Keeps one reference-counted pair of X connections for the whole process, guarded by a global
 * mutex: Acquire opens both for the first user and Release deletes the instance when the count
 * drops to zero. An Xlib error handler, installed once and chained to the one before it, counts
 * errors from either connection in atomics. Callers compare those counts around an XSync. Windows
 * register targets and filters under the instance's recursive mutex. Pump drains the event
 * connection through Dispatch, which offers each live filter the event before the window's target,
 * then delivers queued paint requests in the order they were asked.
 */
#include "platform/x11/x11_display.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

namespace brevilon::x11 {

// The counters are statics because OnError runs as a plain Xlib callback with no object. Nothing
// here resets them across a close and reopen, so readings are only meaningful as differences.
std::atomic<uint64_t> Display::s_errors{0};
std::atomic<uint64_t> Display::s_paintErrors{0};
std::atomic<int> Display::s_lastError{0};

namespace {

std::mutex g_mutex;  // the instance and the user count
Display* g_instance = nullptr;
// Changed only under g_mutex. Release ignores calls once it is zero, so the count never goes
// negative.
int g_users = 0;

// What the error handler needs without taking a lock.
std::atomic<::Display*> g_eventsConnection{nullptr};
std::atomic<::Display*> g_paintConnection{nullptr};
std::atomic<XErrorHandler> g_previousHandler{nullptr};
// Written only inside Open, which runs under g_mutex from Acquire. It is read again by the
// restorer at static destruction.
bool g_handlerInstalled = false;
XErrorHandler g_ownHandler = nullptr;

// Hosts unload plugin libraries: when this code goes, the handler it
// installed must not stay behind in Xlib. The previous one comes back unless
// another handler was installed over ours (it keeps its place then).
struct ErrorHandlerRestorer
{
    ~ErrorHandlerRestorer()
    {
        if (!g_handlerInstalled)
            return;
        // XSetErrorHandler returns the handler it replaces. If that handler is not ours, another
        // one was installed over ours, so it is put back and keeps its place.
        const XErrorHandler current = XSetErrorHandler(g_previousHandler.load());
        if (current != g_ownHandler)
            XSetErrorHandler(current);
    }
};
// A namespace-scope object, so its destructor runs when the library's statics are destroyed.
ErrorHandlerRestorer g_restorer;

}  // namespace

int Display::OnError(::Display* display, XErrorEvent* error)
{
    // Errors are claimed only for the two connections this instance opened. A null display falls
    // through to the previous handler.
    if (display && (display == g_eventsConnection.load() || display == g_paintConnection.load()))
    {
        if (display == g_eventsConnection.load())
            s_errors.fetch_add(1, std::memory_order_relaxed);
        else
            s_paintErrors.fetch_add(1, std::memory_order_relaxed);
        // Only the code of the most recent error survives. Each new error overwrites it.
        s_lastError.store(error->error_code, std::memory_order_relaxed);
        // Returning here swallows the error, so it never reaches Xlib's default handler, which
        // would end the process.
        return 0;
    }
    // Errors from other connections in the process are chained on. With no earlier handler they
    // are dropped.
    if (XErrorHandler previous = g_previousHandler.load())
        return previous(display, error);
    return 0;
}

Display* Display::Acquire()
{
    // The whole open happens under the lock, so a second caller waits for the first pair instead
    // of opening its own.
    std::lock_guard lock(g_mutex);
    if (!g_instance)
    {
        auto* display = new Display;
        if (!display->Open())
        {
            delete display;
            // A failed open counts no user, so the caller must not call Release for it.
            return nullptr;
        }
        g_instance = display;
    }
    ++g_users;
    return g_instance;
}

void Display::Release()
{
    // The instance is detached under the lock but deleted after the lock is released. This keeps
    // the destructor's XSync and XCloseDisplay calls outside g_mutex.
    Display* closing = nullptr;
    {
        std::lock_guard lock(g_mutex);
        if (g_users <= 0)
            return;
        if (--g_users == 0)
            closing = std::exchange(g_instance, nullptr);
    }
    delete closing;
}

Display* Display::Current()
{
    std::lock_guard lock(g_mutex);
    return g_instance;
}

int Display::UserCount()
{
    std::lock_guard lock(g_mutex);
    return g_users;
}

namespace {

// A server busy with other clients can turn a connection away for a moment
// (its queue of new connections is full): a few more tries before giving up.
::Display* OpenConnection()
{
    // Five tries at most. The waits between them are 10, 20, 40 and 80 ms (10 << attempt), and the
    // fifth failure returns without sleeping. Only EAGAIN and ECONNRESET count as transient.
    for (int attempt = 0;; ++attempt)
    {
        if (::Display* display = XOpenDisplay(nullptr))
            return display;
        if (attempt == 4 || (errno != EAGAIN && errno != ECONNRESET))
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10 << attempt));
    }
}

}  // namespace

bool Display::Open()
{
    // errno is cleared first so that the retry decision rests on this XOpenDisplay alone. A
    // failure that leaves errno at 0 is not retried.
    errno = 0;
    m_events = OpenConnection();
    if (!m_events)
        return false;
    errno = 0;
    m_paint = OpenConnection();
    if (!m_paint)
    {
        // Undoes the first connection so that the object Acquire then deletes holds nothing.
        XCloseDisplay(m_events);
        m_events = nullptr;
        return false;
    }
    // The connections are published before the handler is installed, so errors from every request
    // after this point are counted.
    g_eventsConnection.store(m_events);
    g_paintConnection.store(m_paint);
    if (!g_handlerInstalled)
    {
        // Chain to whatever the host installed; the handler stays while this
        // library is loaded (another handler may have chained to ours).
        g_ownHandler = &Display::OnError;
        // The handler's own address is remembered so the restorer can tell whether it is still the
        // active one.
        g_previousHandler.store(XSetErrorHandler(g_ownHandler));
        g_handlerInstalled = true;
    }
    // Held keys repeat as presses only, without releases in between.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(m_events, True, &supported);

    XSetWindowAttributes attributes{};
    // Property changes on the service window arrive as PropertyNotify events on the event
    // connection.
    attributes.event_mask = PropertyChangeMask;
    // A 1 x 1 InputOnly window placed off screen and never mapped. InputOnly requires depth 0 and
    // border width 0, which is what is passed here.
    m_service = XCreateWindow(m_events, Root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask,
                              &attributes);
    // Nothing reads from the connection right after this, so the flush pushes the creation to the
    // server.
    XFlush(m_events);
    return true;
}

// Each connection is synced before it is closed, so errors from its last requests still arrive
// while it is registered for counting. The globals are cleared only after both are closed.
Display::~Display()
{
    if (m_service)
        XDestroyWindow(m_events, m_service);
    if (m_events)
    {
        XSync(m_events, False);
        XCloseDisplay(m_events);
    }
    if (m_paint)
    {
        XSync(m_paint, False);
        XCloseDisplay(m_paint);
    }
    g_eventsConnection.store(nullptr);
    g_paintConnection.store(nullptr);
}

Atom Display::Intern(const char* name)
{
    return XInternAtom(m_events, name, False);
}

// A second Register for the same window replaces the earlier target.
void Display::Register(::Window window, EventTarget* target)
{
    std::lock_guard lock(m_mutex);
    m_targets[window] = target;
}

void Display::Unregister(::Window window)
{
    std::lock_guard lock(m_mutex);
    auto it = m_targets.find(window);
    if (it == m_targets.end())
        return;
    EventTarget* target = it->second;
    m_targets.erase(it);
    // Pending paint requests of the removed target are dropped too, so Pump never calls FlushPaint
    // on it afterwards.
    std::erase(m_paintRequests, target);
}

EventTarget* Display::TargetOf(::Window window) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_targets.find(window);
    return it == m_targets.end() ? nullptr : it->second;
}

void Display::AddFilter(EventFilter* filter)
{
    std::lock_guard lock(m_mutex);
    // Duplicates are ignored, so each filter is offered each event at most once.
    if (std::find(m_filters.begin(), m_filters.end(), filter) == m_filters.end())
        m_filters.push_back(filter);
}

void Display::RemoveFilter(EventFilter* filter)
{
    std::lock_guard lock(m_mutex);
    std::erase(m_filters, filter);
}

void Display::RequestPaint(EventTarget* target)
{
    std::lock_guard lock(m_mutex);
    // One entry per target, so several requests before a Pump give a single FlushPaint.
    if (std::find(m_paintRequests.begin(), m_paintRequests.end(), target) == m_paintRequests.end())
        m_paintRequests.push_back(target);
}

void Display::Dispatch(XEvent& event)
{
    std::unique_lock lock(m_mutex);
    // A filter may remove itself (or others) while it runs.
    const std::vector<EventFilter*> filters = m_filters;
    lock.unlock();
    for (EventFilter* filter : filters)
    {
        lock.lock();
        // A filter removed by an earlier filter while this event is being dispatched is skipped.
        // Filters added meanwhile first see the next event.
        const bool present = std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end();
        lock.unlock();
        // The first filter that returns true ends dispatch, and the target never sees the event.
        if (present && filter->FilterEvent(event))
            return;
    }
    // Events for windows with no registered target are dropped.
    if (EventTarget* target = TargetOf(event.xany.window))
        target->HandleEvent(event);
}

void Display::Pump()
{
    // Updated on every call, so EventThread reports the latest pumping thread.
    m_eventThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // XPending also reads from the socket, so events that arrive during dispatch are delivered in
    // the same Pump.
    while (XPending(m_events) > 0)
    {
        XEvent event;
        XNextEvent(m_events, &event);
        // Only the last of a run of pointer motions over one window counts.
        if (event.type == MotionNotify && XEventsQueued(m_events, QueuedAlready) > 0)
        {
            XEvent next;
            XPeekEvent(m_events, &next);
            if (next.type == MotionNotify && next.xmotion.window == event.xmotion.window &&
                next.xmotion.state == event.xmotion.state)
                continue;
        }
        Dispatch(event);
    }
    // Requests are taken one at a time under the lock. A FlushPaint may call RequestPaint or
    // Unregister without invalidating an iterator, and requests are served in the order they were
    // made.
    for (;;)
    {
        EventTarget* target = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_paintRequests.empty())
                break;
            target = m_paintRequests.front();
            m_paintRequests.erase(m_paintRequests.begin());
        }
        target->FlushPaint();
    }
}

bool Display::WaitForEvent(int timeoutMs)
{
    // Events already queued return at once without touching the socket.
    if (XPending(m_events) > 0)
        return true;
    pollfd fd{ConnectionNumber(m_events), POLLIN, 0};
    // A timeout or a failed poll both count as nothing arriving.
    if (poll(&fd, 1, timeoutMs) <= 0)
        return false;
    // Readable bytes may hold only replies or errors, so the answer comes from XPending again.
    return XPending(m_events) > 0;
}

bool Display::SyncSince(uint64_t since)
{
    // XSync waits until the server has processed every request sent so far, so any error they
    // caused has already been counted. For example, a reading of 7 taken before a request followed
    // by SyncSince(7) gives true only if the count is still 7.
    XSync(m_events, False);
    return ErrorCount() == since;
}

}  // namespace brevilon::x11

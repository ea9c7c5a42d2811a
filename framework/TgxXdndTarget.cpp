/*
 * Receives X11 drag-and-drop for one window through the Xdnd client messages and turns them into
 * calls on a CTgxDragListener. The constructor interns the atoms and marks the window as
 * drop-aware; FilterEvent is then fed each event and returns true for the drag messages it
 * consumes. An enter records the source and whether it offers a URI list. The first position
 * fetches that list through the selection with a bounded wait, and each position and the drop
 * build drop data from it, call the listener under the UI lock and answer with a status or
 * finished message. TgxCreateDropTarget makes the variant tied to the shared connection, which
 * installs itself as an event filter and releases the connection when deleted.
 */
#include "framework/TgxXdndTarget.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "framework/TgxLocks.h"

namespace {

// The property read below takes its length in 32-bit units, hence this byte limit divided by 4.
constexpr long kMaxUriList = 1L << 20;

int64_t NowMs()
{
    // A steady clock keeps the fetch deadline unaffected by wall-clock changes.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

CTgxXdndTarget::CTgxXdndTarget(::Display* display, ::Window window, CTgxDragListener* listener)
    : m_display(display), m_window(window), m_listener(listener)
{
    m_enter = XInternAtom(display, "XdndEnter", False);
    m_position = XInternAtom(display, "XdndPosition", False);
    m_status = XInternAtom(display, "XdndStatus", False);
    m_leave = XInternAtom(display, "XdndLeave", False);
    m_drop = XInternAtom(display, "XdndDrop", False);
    m_finished = XInternAtom(display, "XdndFinished", False);
    m_selection = XInternAtom(display, "XdndSelection", False);
    m_typeList = XInternAtom(display, "XdndTypeList", False);
    m_uriList = XInternAtom(display, "text/uri-list", False);
    m_copy = XInternAtom(display, "XdndActionCopy", False);
    m_move = XInternAtom(display, "XdndActionMove", False);
    m_link = XInternAtom(display, "XdndActionLink", False);
    m_property = XInternAtom(display, "BREVILON_XDND", False);
    // Xlib expects format 32 property data as an array of long in memory, so the version is stored
    // in a long.
    const long version = 5;
    XChangeProperty(display, window, XInternAtom(display, "XdndAware", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    TgxDropInitialize();
}

CTgxXdndTarget::~CTgxXdndTarget()
{
    TgxDropUninitialize();
}

Atom CTgxXdndTarget::ActionOf(int32_t effect) const
{
    // Effects other than move, copy and link map to 0, which the replies treat as refusal.
    switch (TgxDropEffectOf(effect))
    {
    case kTgxDropEffectMove:
        return m_move;
    case kTgxDropEffectCopy:
        return m_copy;
    case kTgxDropEffectLink:
        return m_link;
    default:
        return 0;
    }
}

int32_t CTgxXdndTarget::Modifiers() const
{
    ::Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // XQueryPointer fails when the pointer is on another screen; no modifiers are reported then.
    if (!XQueryPointer(m_display, m_window, &root, &child, &rx, &ry, &wx, &wy, &mask))
        return 0;
    return TgxDropModifiersOfState(mask);
}

void CTgxXdndTarget::SendStatus(int32_t effect)
{
    // Value-initialised, so the message words not set below stay zero.
    XClientMessageEvent message{};
    message.type = ClientMessage;
    message.window = m_source;
    message.message_type = m_status;
    message.format = 32;
    message.data.l[0] = static_cast<long>(m_window);
    const Atom action = ActionOf(effect);
    // Accepting, and positions wanted everywhere (the listener decides per point).
    message.data.l[1] = (action ? 1 : 0) | 2;
    // The chosen action goes in the fifth word; with no action the accept bit above is clear.
    message.data.l[4] = static_cast<long>(action);
    XSendEvent(m_display, m_source, False, NoEventMask, reinterpret_cast<XEvent*>(&message));
    XFlush(m_display);
}

void CTgxXdndTarget::SendFinished(int32_t effect)
{
    XClientMessageEvent message{};
    message.type = ClientMessage;
    message.window = m_source;
    message.message_type = m_finished;
    message.format = 32;
    message.data.l[0] = static_cast<long>(m_window);
    const Atom action = ActionOf(effect);
    // Success is reported only when an action was chosen.
    message.data.l[1] = action ? 1 : 0;
    message.data.l[2] = static_cast<long>(action);
    XSendEvent(m_display, m_source, False, NoEventMask, reinterpret_cast<XEvent*>(&message));
    XFlush(m_display);
}

void CTgxXdndTarget::FetchFiles(Time time)
{
    if (m_fetched)
        return;
    // Set before any early return, so each drag fetches at most once even after a refusal or a
    // timeout.
    m_fetched = true;
    m_uris.clear();
    if (!m_offersUris)
        return;
    // The property is deleted first so leftover data from an earlier drag is not read as the
    // answer.
    XDeleteProperty(m_display, m_window, m_property);
    XConvertSelection(m_display, m_selection, m_uriList, m_property, m_window, time);
    const int64_t deadline = NowMs() + m_timeoutMs;
    XEvent event;
    for (;;)
    {
        XFlush(m_display);
        if (XCheckTypedWindowEvent(m_display, m_window, SelectionNotify, &event))
            break;
        const int64_t left = deadline - NowMs();
        // On timeout m_uris stays empty and the drag goes on without files.
        if (left <= 0)
            return;
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        // Waits at most 50 ms per round, then reads whatever arrived so the next check can find
        // SelectionNotify.
        poll(&fd, 1, static_cast<int>(std::min<int64_t>(left, 50)));
        XEventsQueued(m_display, QueuedAfterReading);
    }
    // A property of 0 means the owner refused the conversion.
    if (event.xselection.property == 0)
        return;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The True argument deletes the property once it has been read.
    if (XGetWindowProperty(m_display, m_window, m_property, 0, kMaxUriList / 4, True, AnyPropertyType, &type, &format,
                           &items, &after, &data) != Success)
        return;
    // A list cut by our limit could end in a cut path: take none of it.
    if (format == 8 && after == 0 && data)
        m_uris.assign(reinterpret_cast<const char*>(data), items);
    if (data)
        XFree(data);
}

bool CTgxXdndTarget::FilterEvent(XEvent& event)
{
    // Only format 32 client messages sent to this window are considered.
    if (event.type != ClientMessage || event.xclient.window != m_window || event.xclient.format != 32)
        return false;
    const XClientMessageEvent& m = event.xclient;
    const auto source = static_cast<::Window>(m.data.l[0]);
    if (m.message_type == m_enter)
    {
        // The version sits in the top byte of the second word: 0x05000001 gives version 5 with bit
        // 0 set.
        const long version = (m.data.l[1] >> 24) & 0xFF;
        m_source = source;
        m_fetched = false;
        m_uris.clear();
        m_effect = 0;
        m_offersUris = false;
        // Older versions are refused by clearing the source, so that drag's later messages fall
        // into the ignore branch below.
        if (version < 3)
        {
            m_source = 0;
            return true;
        }
        // Bit 0 means the types are in the source's type list property rather than in the message.
        if (m.data.l[1] & 1)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            // Up to 1024 atoms are read; format 32 data comes back as an array of long.
            if (XGetWindowProperty(m_display, source, m_typeList, 0, 1024, False, XA_ATOM, &type, &format, &items,
                                   &after, &data) == Success &&
                data && format == 32)
            {
                const auto* atoms = reinterpret_cast<const long*>(data);
                for (unsigned long i = 0; i < items; ++i)
                    m_offersUris |= static_cast<Atom>(atoms[i]) == m_uriList;
            }
            if (data)
                XFree(data);
        }
        else
        {
            // Otherwise up to three types sit in words 2 to 4.
            for (int i = 2; i < 5; ++i)
                m_offersUris |= static_cast<Atom>(m.data.l[i]) == m_uriList;
        }
        return true;
    }
    // Messages of another drag than the one that entered are ignored.
    if (!m_source || source != m_source)
        return m.message_type == m_position || m.message_type == m_leave || m.message_type == m_drop;
    // Without a token the listener is not called, but a status is still sent.
    void* token = TgxDropToken();
    if (m.message_type == m_position)
    {
        // FetchFiles sets m_fetched, so the first position of each drag becomes an enter and later
        // ones become overs.
        const bool first = !m_fetched;
        // Root coordinates are packed x high and y low; casting to int16_t keeps the sign, so
        // 0x00640032 gives (100,50).
        m_x = static_cast<int16_t>((m.data.l[2] >> 16) & 0xFFFF);
        m_y = static_cast<int16_t>(m.data.l[2] & 0xFFFF);
        FetchFiles(static_cast<Time>(m.data.l[3]));
        CTgxDropData data(false);
        TgxAddUriList(m_uris.data(), m_uris.size(), &data);
        int32_t effect = 0;
        if (m_listener && token)
        {
            CTgxUiLock guard;
            if (first)
                m_listener->OnScreenDragEnter(token, &data, m_x, m_y, Modifiers(), &effect);
            else
                m_listener->OnScreenDragOver(token, &data, m_x, m_y, Modifiers(), &effect);
        }
        // The stored effect gates the drop: the listener hears it only if the last status
        // accepted.
        m_effect = TgxDropEffectOf(effect);
        SendStatus(m_effect);
        return true;
    }
    if (m.message_type == m_leave)
    {
        // A leave reaches the listener only after a position has been handled for this drag.
        if (m_listener && token && m_fetched)
        {
            CTgxUiLock guard;
            m_listener->OnScreenDragLeave(token);
        }
        m_source = 0;
        return true;
    }
    if (m.message_type == m_drop)
    {
        // The drop's timestamp is in the third word; the fetch does nothing if the list was
        // already fetched.
        FetchFiles(static_cast<Time>(m.data.l[2]));
        CTgxDropData data(true);
        TgxAddUriList(m_uris.data(), m_uris.size(), &data);
        int32_t effect = 0;
        if (m_listener && token && m_effect)
        {
            CTgxUiLock guard;
            m_listener->OnScreenDrop(token, &data, m_x, m_y, Modifiers(), &effect);
        }
        // Finished is always sent; when the listener was not called the effect is 0 and the drop
        // is refused.
        SendFinished(TgxDropEffectOf(effect));
        m_source = 0;
        return true;
    }
    return false;
}

namespace {

// A target installed on the shared connection: it holds the connection open
// and leaves its filters when it goes.
class CTgxSharedXdndTarget : public CTgxXdndTarget
{
public:
    CTgxSharedXdndTarget(brevilon::x11::Display* display, ::Window window, CTgxDragListener* listener)
        : CTgxXdndTarget(display->Events(), window, listener), m_display(display)
    {
        m_display->AddFilter(this);
    }
    ~CTgxSharedXdndTarget() override
    {
        m_display->RemoveFilter(this);
        // Pairs with the Acquire in TgxCreateDropTarget.
        brevilon::x11::Display::Release();
    }

private:
    brevilon::x11::Display* m_display;
};

}  // namespace

std::unique_ptr<CTgxXdndTarget> TgxCreateDropTarget(const brevilon::window::NativeWindow* window,
                                                    CTgxDragListener* listener)
{
    // A null window or a zero handle yields no target.
    const uintptr_t handle = window ? window->GetSystemHandle() : 0;
    if (!handle || !brevilon::x11::Display::Current())
        return nullptr;
    brevilon::x11::Display* display = brevilon::x11::Display::Acquire();
    if (!display)
        return nullptr;
    // The acquired connection is released on each path that returns null after Acquire; otherwise
    // the new target keeps it.
    if (display->TargetOf(static_cast<::Window>(handle)) == nullptr)
    {
        // Not one of the shared connection's windows.
        brevilon::x11::Display::Release();
        return nullptr;
    }
    return std::make_unique<CTgxSharedXdndTarget>(display, static_cast<::Window>(handle), listener);
}

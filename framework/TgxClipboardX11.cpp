/*
 * CTgxX11Clipboard is a clipboard back end on the X11 CLIPBOARD selection. Copying gathers blocks
 * in m_pending between Empty and Close; Close claims the selection with a server timestamp and
 * moves them to m_owned, which Serve hands to other clients' SelectionRequests arriving through
 * FilterEvent. Pasting from another owner goes through Request, which converts the selection into
 * a property on our window and waits for the notice, with ReceiveIncrements collecting INCR
 * transfers; while we own the selection, reads come straight from m_owned. Large outgoing blocks
 * travel in pieces tracked in m_outgoing, advanced by the requestor's deletions.
 * TgxAttachDesktopClipboard reference-counts one instance installed as the process's back end.
 */
#include "framework/TgxClipboardX11.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Largest piece of a block we send in increments (bytes).
constexpr long kMaxIncrement = 256L << 10;
// Transfers in increments we send at once; more requests are refused.
constexpr size_t kMaxOutgoing = 8;

// Lowers ASCII letters only, the same rule the memory clipboard uses, so format names compare
// without case.
std::string Lower(const char* name)
{
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return key;
}

// Each UTF-8 sequence becomes one byte. C3 A9 decodes to (0x03 << 6) | 0x29 = 0xE9; C4 80 gives
// 0x100 and becomes '?'. Three- and four-byte sequences, stray or truncated bytes, and a two-byte
// lead without a continuation byte also become '?'.
std::vector<uint8_t> Utf8ToLatin1(const std::vector<uint8_t>& in)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < in.size();)
    {
        const uint8_t c = in[i];
        if (c < 0x80)
        {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        if (i + len > in.size())
            len = 1;
        uint32_t cp = 0xFFFF;
        if (len == 2 && (in[i + 1] & 0xC0) == 0x80)
            cp = ((c & 0x1Fu) << 6) | (in[i + 1] & 0x3Fu);
        out.push_back(cp <= 0xFF ? static_cast<uint8_t>(cp) : '?');
        i += len;
    }
    return out;
}

// 0xE9 becomes 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
std::vector<uint8_t> Latin1ToUtf8(const std::vector<uint8_t>& in)
{
    std::vector<uint8_t> out;
    for (const uint8_t c : in)
    {
        if (c < 0x80)
            out.push_back(c);
        else
        {
            out.push_back(static_cast<uint8_t>(0xC0 | (c >> 6)));
            out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

int64_t NowMs()
{
    // A steady clock, so deadlines are not moved by changes to the wall clock.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits for an event matching pred on display for at most timeoutMs.
template <typename Pred>
bool WaitForMatching(::Display* display, XEvent* event, int timeoutMs, Pred pred)
{
    // XCheckIfEvent removes only the matching event, so others stay queued for the normal loop.
    // Each poll lasts at most 50 ms so the deadline is checked again; the flush first sends our
    // pending requests.
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;)
    {
        XFlush(display);
        if (XCheckIfEvent(
                display, event,
                [](::Display*, XEvent* e, XPointer arg) -> Bool { return (*reinterpret_cast<Pred*>(arg))(*e); },
                reinterpret_cast<XPointer>(&pred)))
            return true;
        const int64_t left = deadline - NowMs();
        if (left <= 0)
            return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::min<int64_t>(left, 50)));
        // Reads what arrived into the queue without blocking.
        XEventsQueued(display, QueuedAfterReading);
    }
}

}  // namespace

CTgxX11Clipboard::CTgxX11Clipboard(::Display* display, ::Window window) : m_display(display), m_window(window)
{
    m_clipboard = XInternAtom(display, "CLIPBOARD", False);
    m_targets = XInternAtom(display, "TARGETS", False);
    m_utf8 = XInternAtom(display, "UTF8_STRING", False);
    m_string = XA_STRING;
    m_incr = XInternAtom(display, "INCR", False);
    // Conversions land in this property; BREVILON_TIME serves only to obtain timestamps.
    m_property = XInternAtom(display, "BREVILON_CLIPBOARD", False);
    m_timeProperty = XInternAtom(display, "BREVILON_TIME", False);
    m_timestamp = XInternAtom(display, "TIMESTAMP", False);
    m_atomType = XA_ATOM;
    // Our window must see property changes for the server time.
    XWindowAttributes attributes{};
    // The existing mask is kept and only PropertyChangeMask is added.
    if (XGetWindowAttributes(display, window, &attributes) && !(attributes.your_event_mask & PropertyChangeMask))
        XSelectInput(display, window, attributes.your_event_mask | PropertyChangeMask);
}

// Ends each outgoing transfer, last first, restoring the requestors' event masks, then gives up
// ownership under the time it was taken.
CTgxX11Clipboard::~CTgxX11Clipboard()
{
    while (!m_outgoing.empty())
        FinishIncrements(m_outgoing.size() - 1);
    // Someone else's paste must not find a dead owner.
    if (OwnsSelection())
    {
        XSetSelectionOwner(m_display, m_clipboard, None, m_ownedSince);
        XFlush(m_display);
    }
}

bool CTgxX11Clipboard::Open(const CTgxWindow* owner)
{
    (void)owner;
    std::lock_guard lock(m_mutex);
    if (m_bOpen)
        return false;
    m_bOpen = true;
    m_bEmptied = false;
    return true;
}

bool CTgxX11Clipboard::Close()
{
    std::lock_guard lock(m_mutex);
    if (!m_bOpen)
        return false;
    m_bOpen = false;
    // A Close without Empty changes nothing and still answers true.
    if (!m_bEmptied)
        return true;
    m_bEmptied = false;
    // Even an Empty with no SetData claims the selection, with no formats to offer. The moved-from
    // map is cleared because its contents are unspecified after the move.
    m_owned = std::move(m_pending);
    m_pending.clear();
    // A real server time lets Serve refuse requests older than this ownership; when ServerTime
    // times out it gives CurrentTime (0), and then every request counts as current.
    const Time time = ServerTime();
    XSetSelectionOwner(m_display, m_clipboard, m_window, time);
    m_ownedSince = time;
    // Read back from the server: when another client holds the selection after our claim, the
    // blocks are dropped and Close answers false.
    m_bOwner = XGetSelectionOwner(m_display, m_clipboard) == m_window;
    if (!m_bOwner)
        m_owned.clear();
    return m_bOwner;
}

bool CTgxX11Clipboard::Empty()
{
    std::lock_guard lock(m_mutex);
    if (!m_bOpen)
        return false;
    m_pending.clear();
    m_bEmptied = true;
    return true;
}

uint32_t CTgxX11Clipboard::RegisterFormat(const char* name)
{
    std::lock_guard lock(m_mutex);
    const std::string key = Lower(name);
    auto it = m_formats.find(key);
    if (it != m_formats.end())
        return it->second;
    const uint32_t id = kTgxClipboardFirstRegistered + static_cast<uint32_t>(m_formats.size());
    m_formats.emplace(key, id);
    // The upper-cased key forms the atom name, so "bank" becomes BREVILON_BANK; a paste needs the
    // same name registered on this side for TargetOf to find its atom.
    std::string atomName = "BREVILON_";
    for (const char c : key)
        atomName += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    m_formatAtoms[id] = XInternAtom(m_display, atomName.c_str(), False);
    return id;
}

Atom CTgxX11Clipboard::TargetOf(uint32_t format)
{
    // Text is asked for as UTF8_STRING; GetData falls back to STRING.
    if (format == kTgxClipboardText)
        return m_utf8;
    const auto it = m_formatAtoms.find(format);
    return it == m_formatAtoms.end() ? None : it->second;
}

bool CTgxX11Clipboard::OwnsSelection() const
{
    // Asks the server on each call instead of trusting m_bOwner, at the cost of a round trip.
    return XGetSelectionOwner(m_display, m_clipboard) == m_window;
}

bool CTgxX11Clipboard::IsFormatAvailable(uint32_t format)
{
    std::lock_guard lock(m_mutex);
    // Our own data is answered locally, without a round trip and without Open.
    if (OwnsSelection())
        return m_owned.count(format) != 0;
    const Atom target = TargetOf(format);
    if (target == None)
        return false;
    std::vector<uint8_t> list;
    Atom type = None;
    int bits = 0;
    if (!Request(m_targets, &list, &type, &bits) || bits != 32)
        return false;
    // Xlib hands 32-bit items as longs, so the count is bytes / sizeof(long).
    const size_t count = list.size() / sizeof(long);
    for (size_t i = 0; i < count; ++i)
    {
        long atom = 0;
        std::memcpy(&atom, list.data() + i * sizeof(long), sizeof(long));
        const auto a = static_cast<Atom>(atom);
        if (a == target || (format == kTgxClipboardText && a == m_string))
            return true;
    }
    return false;
}

bool CTgxX11Clipboard::SetData(uint32_t format, const void* data, uint32_t bytes)
{
    std::lock_guard lock(m_mutex);
    // Unlike the memory clipboard, unregistered formats are refused, since they have no target to
    // offer.
    if (!m_bOpen || !m_bEmptied || (format != kTgxClipboardText && !m_formatAtoms.count(format)))
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    m_pending[format].assign(p, p + bytes);
    return true;
}

bool CTgxX11Clipboard::GetData(uint32_t format, std::vector<uint8_t>* out)
{
    std::lock_guard lock(m_mutex);
    if (!m_bOpen)
        return false;
    if (OwnsSelection())
    {
        const auto it = m_owned.find(format);
        if (it == m_owned.end())
            return false;
        *out = it->second;
        return true;
    }
    const Atom target = TargetOf(format);
    if (target == None)
        return false;
    Atom type = None;
    int bits = 0;
    std::vector<uint8_t> bytes;
    // The answer must be 8-bit and typed exactly as the target; anything else counts as no data.
    if (Request(target, &bytes, &type, &bits) && bits == 8 && type == target)
    {
        *out = std::move(bytes);
        return true;
    }
    if (format != kTgxClipboardText)
        return false;
    if (!Request(m_string, &bytes, &type, &bits) || bits != 8 || type != m_string)
        return false;
    *out = Latin1ToUtf8(bytes);
    return true;
}

// The PropertyNotify for our own write carries the server's time; without one in m_timeoutMs the
// answer is CurrentTime.
Time CTgxX11Clipboard::ServerTime()
{
    // A zero-length append changes nothing but reports the server's time.
    XChangeProperty(m_display, m_window, m_timeProperty, m_atomType, 32, PropModeAppend, nullptr, 0);
    XEvent event;
    const ::Window window = m_window;
    const Atom property = m_timeProperty;
    if (WaitForMatching(m_display, &event, m_timeoutMs, [window, property](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property;
        }))
        return event.xproperty.time;
    return CurrentTime;
}

bool CTgxX11Clipboard::Request(Atom target, std::vector<uint8_t>* out, Atom* type, int* formatBits)
{
    // Deleted first so leftover contents are not mistaken for the reply.
    XDeleteProperty(m_display, m_window, m_property);
    XConvertSelection(m_display, m_clipboard, target, m_property, m_window, CurrentTime);
    XEvent event;
    const ::Window window = m_window;
    const Atom clipboard = m_clipboard;
    if (!WaitForMatching(m_display, &event, m_timeoutMs, [window, clipboard](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == window && e.xselection.selection == clipboard;
        }))
        return false;
    // None means the owner refused the target, or no one owns the selection.
    if (event.xselection.property == None)
        return false;
    // The owner's writes so far are answered by this notice: a piece is
    // announced only by a write after it.
    const Atom property = m_property;
    // Draining these notices leaves only notices of later writes for ReceiveIncrements to wait on.
    std::pair<::Window, Atom> key{window, property};
    while (XCheckIfEvent(
        m_display, &event,
        [](::Display*, XEvent* e, XPointer arg) -> Bool {
            const auto* k = reinterpret_cast<const std::pair<::Window, Atom>*>(arg);
            return e->type == PropertyNotify && e->xproperty.window == k->first && e->xproperty.atom == k->second;
        },
        reinterpret_cast<XPointer>(&key)))
    {
    }
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so at most m_maxTransfer bytes are read; a larger value
    // leaves after non-zero and is refused. The property is not deleted here, because for INCR its
    // deletion asks for the first piece.
    if (XGetWindowProperty(m_display, m_window, m_property, 0, m_maxTransfer / 4, False, AnyPropertyType, &actualType,
                           &actualFormat, &items, &after, &data) != Success)
        return false;
    if (actualType == m_incr)
    {
        long announced = 0;
        // The announced size is one 32-bit item; a missing or malformed one counts as 0.
        if (actualFormat == 32 && items >= 1 && data)
            std::memcpy(&announced, data, sizeof announced);
        XFree(data);
        return ReceiveIncrements(announced, out, type, formatBits);
    }
    bool ok = after == 0 && (actualFormat == 8 || actualFormat == 16 || actualFormat == 32);
    if (ok)
    {
        // Xlib hands 32-bit items as longs.
        const size_t unit = actualFormat == 8 ? 1 : actualFormat == 16 ? sizeof(short) : sizeof(long);
        out->assign(data, data + items * unit);
        *type = actualType;
        *formatBits = actualFormat;
    }
    if (data)
        XFree(data);
    // Deleted whether or not the read succeeded.
    XDeleteProperty(m_display, m_window, m_property);
    return ok;
}

bool CTgxX11Clipboard::ReceiveIncrements(long announced, std::vector<uint8_t>* out, Atom* type, int* formatBits)
{
    // A size said in advance is a lower bound: over the limit is refused at once.
    if (announced < 0 || announced > m_maxTransfer)
    {
        // AbandonProperty runs without a deletion here, so the announcement is not answered with a
        // first piece.
        AbandonProperty();
        return false;
    }
    std::vector<uint8_t> bytes;
    Atom pieceType = None;
    int pieceFormat = 0;
    // Deleting the announcement asks for the first piece.
    XDeleteProperty(m_display, m_window, m_property);
    for (;;)
    {
        XEvent event;
        const ::Window window = m_window;
        const Atom property = m_property;
        // Each piece must arrive within m_timeoutMs of the one before; the whole transfer has no
        // overall limit.
        if (!WaitForMatching(m_display, &event, m_timeoutMs, [window, property](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property &&
                       e.xproperty.state == PropertyNewValue;
            }))
        {
            AbandonProperty();
            return false;
        }
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // room is what m_maxTransfer still allows. Reading room / 4 + 1 units fetches up to room +
        // 4 bytes, so a larger piece shows up through after or length and is refused. The True
        // deletes the property as it is read, which asks the owner for the next piece.
        const long room = m_maxTransfer - static_cast<long>(bytes.size());
        if (XGetWindowProperty(m_display, m_window, m_property, 0, room / 4 + 1, True, AnyPropertyType, &actualType,
                               &actualFormat, &items, &after, &data) != Success)
        {
            AbandonProperty();
            return false;
        }
        // The property is already gone, so there is no piece.
        if (actualType == None)
        {
            // Gone before we read it: no piece.
            if (data)
                XFree(data);
            continue;
        }
        const size_t unit = actualFormat == 8 ? 1 : actualFormat == 16 ? sizeof(short) : sizeof(long);
        // Every piece must have the type and format of the first.
        const bool valid = (actualFormat == 8 || actualFormat == 16 || actualFormat == 32) &&
                           (pieceType == None || (actualType == pieceType && actualFormat == pieceFormat));
        const size_t length = items * unit;
        const bool fits = after == 0 && static_cast<long>(length) <= room;
        if (!valid || !fits)
        {
            if (data)
                XFree(data);
            AbandonProperty();
            return false;
        }
        // A zero-length piece ends the transfer.
        if (items == 0)
        {
            if (data)
                XFree(data);
            break;
        }
        pieceType = actualType;
        pieceFormat = actualFormat;
        bytes.insert(bytes.end(), data, data + length);
        XFree(data);
    }
    if (pieceType == None)
        return false;  // nothing but the end
    *out = std::move(bytes);
    *type = pieceType;
    *formatBits = pieceFormat;
    return true;
}

// A failed transfer's owner may keep writing into the old property; moving to a fresh name
// (BREVILON_CLIPBOARD_1, then _2) keeps its late pieces out of the next Request.
void CTgxX11Clipboard::AbandonProperty()
{
    const std::string name = "BREVILON_CLIPBOARD_" + std::to_string(++m_abandoned);
    m_property = XInternAtom(m_display, name.c_str(), False);
}

void CTgxX11Clipboard::Serve(const XSelectionRequestEvent& request)
{
    // A SelectionNotify goes back for every request; property None tells the requestor it was
    // refused.
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = m_display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Obsolete clients name no property: the target is the property then.
    const Atom property = request.property != None ? request.property : request.target;
    // A request stamped before our ownership began is refused, since it was meant for the previous
    // owner.
    const bool current = request.time == CurrentTime || request.time >= m_ownedSince;

    // m_bOwner is cleared on SelectionClear, so nothing is served after losing the selection.
    if (request.selection == m_clipboard && m_bOwner && current)
    {
        if (request.target == m_targets)
        {
            // TARGETS and TIMESTAMP always come first; text is offered both as UTF8_STRING and as
            // STRING.
            std::vector<long> atoms{static_cast<long>(m_targets), static_cast<long>(m_timestamp)};
            for (const auto& [format, block] : m_owned)
            {
                if (format == kTgxClipboardText)
                {
                    atoms.push_back(static_cast<long>(m_utf8));
                    atoms.push_back(static_cast<long>(m_string));
                }
                else if (const Atom a = TargetOf(format); a != None)
                    atoms.push_back(static_cast<long>(a));
            }
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
            reply.property = property;
        }
        else if (request.target == m_timestamp)
        {
            // The ownership time, sent as one 32-bit INTEGER.
            const long time = static_cast<long>(m_ownedSince);
            XChangeProperty(m_display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&time), 1);
            reply.property = property;
        }
        else
        {
            const std::vector<uint8_t>* block = nullptr;
            // latin1 lives until the end of this block, so block may point at it until the data is
            // sent.
            std::vector<uint8_t> latin1;
            if (request.target == m_utf8 || request.target == m_string)
            {
                const auto it = m_owned.find(kTgxClipboardText);
                if (it != m_owned.end())
                {
                    if (request.target == m_string)
                    {
                        latin1 = Utf8ToLatin1(it->second);
                        block = &latin1;
                    }
                    else
                        block = &it->second;
                }
            }
            else
            {
                for (const auto& [format, atom] : m_formatAtoms)
                    if (atom == request.target && m_owned.count(format))
                        block = &m_owned[format];
            }
            // Blocks larger than one request go in pieces, as the requestor takes them.
            if (block && static_cast<long>(block->size()) > IncrementSize())
            {
                // The piece size is the limit; a block of exactly IncrementSize bytes still goes
                // in one property.
                if (StartIncrements(request.requestor, property, request.target, *block))
                    reply.property = property;
            }
            else if (block)
            {
                XChangeProperty(m_display, request.requestor, property, request.target, 8, PropModeReplace,
                                block->data(), static_cast<int>(block->size()));
                reply.property = property;
            }
        }
    }
    XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(m_display);
}

// m_incrementSize overrides when positive. XMaxRequestSize counts 4-byte units: 65535 units gives
// 262140 - 256 = 261884 bytes, just under the 262144 cap.
long CTgxX11Clipboard::IncrementSize() const
{
    if (m_incrementSize > 0)
        return m_incrementSize;
    // What one request carries without the big-requests extension, less its header.
    return std::min(kMaxIncrement, XMaxRequestSize(m_display) * 4 - 256);
}

size_t CTgxX11Clipboard::SendingCount() const
{
    // const_cast because this member is const; m_mutex is a recursive mutex.
    std::lock_guard lock(const_cast<std::recursive_mutex&>(m_mutex));
    return m_outgoing.size();
}

bool CTgxX11Clipboard::StartIncrements(::Window requestor, Atom property, Atom type, std::vector<uint8_t> bytes)
{
    // Stale transfers go first so they do not count against kMaxOutgoing.
    DropStaleIncrements();
    // One transfer per requestor's property: a new request replaces the old.
    for (size_t i = 0; i < m_outgoing.size(); ++i)
        if (m_outgoing[i].requestor == requestor && m_outgoing[i].property == property)
        {
            FinishIncrements(i);
            break;
        }
    // Refused with 8 transfers under way, or when the requestor's window is gone.
    if (m_outgoing.size() >= kMaxOutgoing)
        return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, requestor, &attributes))
        return false;
    Outgoing out;
    out.requestor = requestor;
    out.property = property;
    out.type = type;
    out.bytes = std::move(bytes);
    // your_event_mask is this client's own selection on that window. When another transfer to the
    // same window exists, its saved mask is taken, because the current one already includes our
    // PropertyChangeMask.
    out.restoreMask = attributes.your_event_mask;
    for (const Outgoing& other : m_outgoing)
        if (other.requestor == requestor)
            out.restoreMask = other.restoreMask;
    out.lastMs = NowMs();
    // We hear the requestor delete each piece.
    XSelectInput(m_display, requestor, attributes.your_event_mask | PropertyChangeMask);
    // The INCR property announces the total size as one 32-bit item; the requestor answers by
    // deleting it.
    const long size = static_cast<long>(out.bytes.size());
    XChangeProperty(m_display, requestor, property, m_incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    m_outgoing.push_back(std::move(out));
    return true;
}

bool CTgxX11Clipboard::ContinueIncrements(const XPropertyEvent& event)
{
    // Only a deletion by the requestor asks for the next piece.
    if (event.state != PropertyDelete)
        return false;
    for (size_t i = 0; i < m_outgoing.size(); ++i)
    {
        Outgoing& out = m_outgoing[i];
        if (out.requestor != event.window || out.property != event.atom)
            continue;
        const size_t left = out.bytes.size() - out.sent;
        // 600000 bytes in 261884-byte pieces go as 261884, 261884 and 76232, then an empty piece
        // when left is 0.
        const size_t piece = std::min(left, static_cast<size_t>(IncrementSize()));
        XChangeProperty(m_display, out.requestor, out.property, out.type, 8, PropModeReplace,
                        out.bytes.data() + out.sent, static_cast<int>(piece));
        XFlush(m_display);
        // lastMs is the start of the wait for the requestor, which DropStaleIncrements measures
        // against.
        out.sent += piece;
        out.lastMs = NowMs();
        // The empty piece that ends the transfer has gone.
        if (piece == 0)
            FinishIncrements(i);
        return true;
    }
    return false;
}

void CTgxX11Clipboard::DropStaleIncrements()
{
    const int64_t now = NowMs();
    // Walks backwards so erasing an entry does not skip the next one.
    for (size_t i = m_outgoing.size(); i-- > 0;)
        if (now - m_outgoing[i].lastMs > m_timeoutMs)
            FinishIncrements(i);
}

void CTgxX11Clipboard::FinishIncrements(size_t index)
{
    const Outgoing& out = m_outgoing[index];
    bool stillHeard = false;
    // The mask is restored only when no other transfer to that window still needs its deletions.
    for (size_t i = 0; i < m_outgoing.size(); ++i)
        stillHeard |= i != index && m_outgoing[i].requestor == out.requestor;
    if (!stillHeard)
        XSelectInput(m_display, out.requestor, out.restoreMask);
    XFlush(m_display);
    m_outgoing.erase(m_outgoing.begin() + static_cast<ptrdiff_t>(index));
}

bool CTgxX11Clipboard::FilterEvent(XEvent& event)
{
    if (event.type == PropertyNotify)
    {
        std::lock_guard lock(m_mutex);
        // Returning true consumes the event; notices that belong to no transfer pass on.
        if (!m_outgoing.empty() && ContinueIncrements(event.xproperty))
            return true;
        DropStaleIncrements();
    }
    // Only requests addressed to our window are served here.
    if (event.type == SelectionRequest && event.xselectionrequest.owner == m_window)
    {
        std::lock_guard lock(m_mutex);
        Serve(event.xselectionrequest);
        return true;
    }
    // Another client took the selection: our blocks are forgotten and Serve refuses from now on.
    if (event.type == SelectionClear && event.xselectionclear.window == m_window &&
        event.xselectionclear.selection == m_clipboard)
    {
        std::lock_guard lock(m_mutex);
        m_bOwner = false;
        m_owned.clear();
        return true;
    }
    return false;
}

namespace {

// These globals change only under g_attachMutex.
std::mutex g_attachMutex;
int g_attachCount = 0;
CTgxX11Clipboard* g_desktopClipboard = nullptr;
ITgxClipboardBackend* g_previousBackend = nullptr;

}  // namespace

void TgxAttachDesktopClipboard()
{
    std::lock_guard lock(g_attachMutex);
    // Attaching is counted; only the first call creates the clipboard.
    if (g_attachCount++ > 0)
        return;
    brevilon::x11::Display* display = brevilon::x11::Display::Acquire();
    // Without a display the count still rises, nothing is installed, and the back end stays as it
    // was.
    if (!display)
        return;
    g_desktopClipboard = new CTgxX11Clipboard(display->Events(), display->ServiceWindow());
    display->AddFilter(g_desktopClipboard);
    // The previous back end is kept so the last detach can put it back.
    g_previousBackend = TgxSetClipboardBackend(g_desktopClipboard);
}

void TgxDetachDesktopClipboard()
{
    std::lock_guard lock(g_attachMutex);
    // A detach without a matching attach is ignored.
    if (g_attachCount == 0 || --g_attachCount > 0)
        return;
    if (!g_desktopClipboard)
        return;
    // The back end is switched back before the filter is removed and the object deleted.
    TgxSetClipboardBackend(g_previousBackend);
    g_previousBackend = nullptr;
    if (brevilon::x11::Display* display = brevilon::x11::Display::Current())
        display->RemoveFilter(g_desktopClipboard);
    delete g_desktopClipboard;
    g_desktopClipboard = nullptr;
    brevilon::x11::Display::Release();
}

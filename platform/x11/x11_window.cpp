/*
 * Implements native windows on X11 for a NativeWindowClient. Create acquires the shared Display.
 * Make builds the X window on the events connection, registers it with the Display, and looks up
 * its visual on the separate paint connection. Then the client is attached and sent Create.
 * HandleEvent turns X events into client messages while keeping cached size, screen origin, held
 * keys and the invalid rectangle. Invalidate and exposes gather one invalid rectangle and request
 * a paint, and FlushPaint sends it as a Paint message. Frames reach the screen through shared
 * memory when the visual is 32-bit RGB, else through XPutImage, converted pixel by pixel for other
 * visuals.
 */
#include "platform/x11/x11_window.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#undef CursorShape

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "platform/gfx/stretch.h"
#include "platform/x11/x11_shared_image.h"

using namespace brevilon::window;

namespace brevilon::x11 {

namespace {

// An empty or inverted rectangle counts as nothing. For example, {} with {10,10,20,20} gives
// {10,10,20,20}.
Rect Union(const Rect& a, const Rect& b)
{
    if (a.Width() <= 0 || a.Height() <= 0)
        return b;
    if (b.Width() <= 0 || b.Height() <= 0)
        return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Gives the empty Rect{} instead of an inverted one when the two do not overlap, so callers can
// test Width() > 0.
Rect Intersect(const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.Width() <= 0 || r.Height() <= 0)
        return Rect{};
    return r;
}

// Counts the zero bits below a visual's channel mask: 0xFF00 gives 8, and a zero mask gives 0.
int MaskShift(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Counts the contiguous one bits above that shift: 0xF800 gives 5, 0x3FF00000 gives 10.
int MaskBits(unsigned long mask)
{
    mask >>= MaskShift(mask);
    int bits = 0;
    while (mask & 1)
    {
        mask >>= 1;
        ++bits;
    }
    return bits;
}

// Scales an 8-bit value to the channel's width and places it under the mask. For red 0xF800, 200
// becomes 200>>3 = 25, shifted left 11. For a 10-bit channel, 200 becomes 800.
unsigned long Channel(uint32_t value8, unsigned long mask)
{
    const int bits = MaskBits(mask);
    if (bits == 0)
        return 0;
    const unsigned long scaled = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
    return (scaled << MaskShift(mask)) & mask;
}

// Indexed by the CursorShape value. SetCursor bounds the index by m_cursors, so this array and
// m_cursors must have the same length and the shapes' order.
constexpr unsigned int kCursorGlyphs[] = {XC_left_ptr, XC_xterm, XC_crosshair, XC_watch, XC_hand2,
                                          XC_sb_h_double_arrow};

}  // namespace

X11Window::X11Window(Display* display, NativeWindowClient* client) : m_display(display), m_client(client)
{
}

// Order: Make, attach the client, send Create, then map. If the client answers -1 to Create, the
// returned null drops the window, whose destructor sends Destroy and frees it. Mapping is skipped
// if handling Create already destroyed the window.
std::unique_ptr<X11Window> X11Window::Create(const WindowParams& params, NativeWindowClient* client)
{
    if (!client)
        return nullptr;
    // Each window holds one reference on the shared Display, given back in the destructor even
    // when Make fails.
    Display* display = Display::Acquire();
    if (!display)
        return nullptr;
    std::unique_ptr<X11Window> window(new X11Window(display, client));
    if (!window->Make(params))
        return nullptr;
    window->m_clientAttached = true;
    client->SetNativeWindow(window.get());
    if (client->HandleMessage(Message::Of(MessageKind::Create)) == -1)
        return nullptr;
    if (params.map && window->m_alive)
    {
        XMapWindow(display->Events(), window->m_window);
        XFlush(display->Events());
    }
    return window;
}

unsigned long X11Window::BaseEventMask() const
{
    // Key events are left out here; TakeKeyFocus adds them only while the window has key focus.
    return ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
           LeaveWindowMask | FocusChangeMask | StructureNotifyMask;
}

bool X11Window::Make(const WindowParams& params)
{
    ::Display* x = m_display->Events();
    // Counting errors from here lets SyncSince tell whether the parent query or the create failed,
    // for example for a parent window that no longer exists.
    const uint64_t errors = m_display->ErrorCount();
    m_parent = params.parent ? params.parent : m_display->Root();
    XWindowAttributes parent{};
    if (!XGetWindowAttributes(x, m_parent, &parent) || !m_display->SyncSince(errors))
        return false;

    XSetWindowAttributes a{};
    // With no background pixmap the server does not clear exposed areas. North-west bit gravity
    // keeps the contents anchored at the top left on resize until the next frame.
    a.background_pixmap = None;
    a.event_mask = static_cast<long>(BaseEventMask());
    a.override_redirect = params.overrideRedirect ? True : False;
    a.bit_gravity = NorthWestGravity;
    // X does not accept zero-size windows, so the window is at least 1x1.
    const int w = std::max(params.rect.Width(), 1);
    const int h = std::max(params.rect.Height(), 1);
    const ::Window window =
        XCreateWindow(x, m_parent, params.rect.left, params.rect.top, static_cast<unsigned>(w),
                      static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixmap | CWEventMask | CWOverrideRedirect | CWBitGravity, &a);
    if (!window || !m_display->SyncSince(errors))
        return false;
    m_window = window;
    m_alive = true;
    m_size = Size{w, h};
    m_display->Register(m_window, this);

    // Only managed top-level windows ask for WM_DELETE_WINDOW, which HandleEvent turns into a
    // Close message.
    if (m_parent == m_display->Root() && !params.overrideRedirect)
    {
        Atom deleteWindow = m_display->Intern("WM_DELETE_WINDOW");
        XSetWMProtocols(x, m_window, &deleteWindow, 1);
    }

    // The paint connection's view of the window's visual.
    ::Display* p = m_display->Paint();
    // The visual is looked up by its ID on the paint connection, because the Visual from the
    // events connection belongs to that connection's Xlib structures.
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(parent.visual);
    int count = 0;
    if (XVisualInfo* info = XGetVisualInfo(p, VisualIDMask, &wanted, &count))
    {
        if (count > 0)
        {
            m_paintVisual = info[0].visual;
            m_depth = info[0].depth;
            // The fast path needs red, green and blue in bytes 2, 1 and 0, the layout of the
            // surface's 32-bit words, so frames can go out unconverted.
            m_fastPixels = m_depth >= 24 && info[0].red_mask == 0xFF0000 && info[0].green_mask == 0xFF00 &&
                           info[0].blue_mask == 0xFF;
        }
        XFree(info);
    }
    if (!m_paintVisual)
    {
        // When the ID is not found, the paint connection's default visual is used and m_fastPixels
        // stays false.
        m_paintVisual = DefaultVisual(p, DefaultScreen(p));
        m_depth = DefaultDepth(p, DefaultScreen(p));
    }
    m_paintGc = XCreateGC(p, m_window, 0, nullptr);
    if (m_fastPixels)
        m_shared = std::make_unique<SharedImage>();
    XSync(p, False);
    return true;
}

// Destroy reaches the client here only if DefaultProc has not already sent it on Close.
X11Window::~X11Window()
{
    if (m_clientAttached)
    {
        m_clientAttached = false;
        m_client->HandleMessage(Message::Of(MessageKind::Destroy));
        m_client->SetNativeWindow(nullptr);
    }
    DestroyNow();
    Display::Release();
}

// May run twice, from DefaultProc and from the destructor: each resource is zeroed after it is
// freed. When the server already destroyed the window (m_alive false), no request names it.
void X11Window::DestroyNow()
{
    ::Display* x = m_display->Events();
    if (m_window)
    {
        // Unregistered first, so no further event is routed to this object.
        m_display->Unregister(m_window);
        if (m_alive)
        {
            if (m_capture)
                XUngrabPointer(x, CurrentTime);
            if (m_keyFocus)
                ReleaseKeyFocus();
            XDestroyWindow(x, m_window);
        }
        m_window = 0;
    }
    m_alive = false;
    m_capture = false;
    m_keyFocus = false;
    for (Cursor& cursor : m_cursors)
        if (cursor)
        {
            XFreeCursor(x, cursor);
            cursor = 0;
        }
    // Shared memory is detached here, while the paint connection is still open, as Release
    // requires.
    if (m_shared)
        m_shared->Release(m_display);
    if (m_paintGc)
    {
        XFreeGC(m_display->Paint(), m_paintGc);
        m_paintGc = nullptr;
        XSync(m_display->Paint(), False);
    }
    // Errors about a window already gone arrive here, while our handler runs.
    XSync(x, False);
}

void X11Window::Send(const Message& message)
{
    if (m_clientAttached)
        m_client->HandleMessage(message);
}

// ---------------------------------------------------------------- geometry

Rect X11Window::GetScreenRect() const
{
    Point origin{0, 0};
    ClientToScreen(origin);
    return Rect{origin.x, origin.y, origin.x + m_size.width, origin.y + m_size.height};
}

void X11Window::ClientToScreen(Point& p) const
{
    // The origin is cached. Pointer and crossing events refresh it from their root coordinates,
    // and ConfigureNotify clears it, so the next call asks the server. If the query fails, the
    // last known origin (0,0 at first) is used.
    if (!m_originKnown && m_alive)
    {
        int x = 0;
        int y = 0;
        ::Window child = 0;
        if (XTranslateCoordinates(m_display->Events(), m_window, m_display->Root(), 0, 0, &x, &y, &child))
        {
            m_origin = Point{x, y};
            m_originKnown = true;
        }
    }
    p = Point{p.x + m_origin.x, p.y + m_origin.y};
}

void X11Window::ScreenToClient(Point& p) const
{
    Point origin{0, 0};
    ClientToScreen(origin);
    p = Point{p.x - origin.x, p.y - origin.y};
}

void X11Window::NoteOrigin(int x, int y, int xRoot, int yRoot)
{
    // A press at (10,5) with root (110,205) puts the client origin at (100,200).
    m_origin = Point{xRoot - x, yRoot - y};
    m_originKnown = true;
}

bool X11Window::SetClientSize(int32_t w, int32_t h)
{
    if (!m_alive || w < 1 || h < 1)
        return false;
    if (m_size == Size{w, h})
        return true;
    m_size = Size{w, h};
    // Size reports the server made before this request are out of date.
    m_resizeSerial = NextRequest(m_display->Events());
    XResizeWindow(m_display->Events(), m_window, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFlush(m_display->Events());
    return true;
}

// ---------------------------------------------------------------- painting

void X11Window::Invalidate(const Rect* rect)
{
    if (!m_alive)
        return;
    // A null rect means the whole client area. The result is one bounding box, so two small areas
    // far apart repaint everything between them.
    m_invalid = Union(m_invalid, rect ? *rect : Rect{0, 0, m_size.width, m_size.height});
    m_display->RequestPaint(this);
}

void X11Window::FlushPaint()
{
    // Clipped to the current size, since the window may have shrunk after the rectangles were
    // added.
    const Rect r = Intersect(m_invalid, Rect{0, 0, m_size.width, m_size.height});
    m_invalid = Rect{};
    if (m_alive && r.Width() > 0)
        Send(Message::Paint(r));
}

brevilon::gfx::WindowSurface* X11Window::GetSurface()
{
    return m_alive ? this : nullptr;
}

bool X11Window::BeginDraw(brevilon::gfx::Surface* out)
{
    if (!m_alive || m_size.width <= 0 || m_size.height <= 0)
        return false;
    const size_t count = static_cast<size_t>(m_size.width) * static_cast<size_t>(m_size.height);
    // Reallocated and zeroed only when the pixel count changes. The stride is width times 4 bytes.
    if (m_surfacePixels.size() != count)
        m_surfacePixels.assign(count, 0);
    *out = brevilon::gfx::Surface{m_surfacePixels.data(), m_size.width, m_size.height, m_size.width * 4};
    return true;
}

void X11Window::EndDraw(const brevilon::gfx::Box& changed)
{
    const Rect r = Intersect(Rect{changed.x, changed.y, changed.x + changed.w, changed.y + changed.h},
                             Rect{0, 0, m_size.width, m_size.height});
    // Nothing is put while the buffer is smaller than the window, for example after a resize
    // before the next BeginDraw.
    if (r.Width() <= 0 || m_surfacePixels.size() < static_cast<size_t>(m_size.width) * m_size.height)
        return;
    // Points at the changed rectangle's top left; its rows keep the full window stride.
    const uint32_t* first = m_surfacePixels.data() + static_cast<size_t>(r.top) * m_size.width + r.left;
    const brevilon::gfx::StretchSource source{first, r.Width(), r.Height(), m_size.width * 4};
    if (uint32_t* shared = SharedFrame(r.Width(), r.Height()))
    {
        // Scale 1/1 copies the rectangle, made opaque, into the shared frame's top left corner,
        // which Put then places at r.left, r.top.
        if (brevilon::gfx::StretchToOpaque(source, 1, 1, r.Width(), r.Height(), shared, m_shared->Stride(),
                                           m_scratch))
            m_shared->Put(m_display, m_window, m_paintGc, r.left, r.top, r.Width(), r.Height());
        return;
    }
    m_frame.resize(static_cast<size_t>(r.Width()) * r.Height());
    if (brevilon::gfx::StretchToOpaque(source, 1, 1, r.Width(), r.Height(), m_frame.data(), r.Width() * 4,
                                       m_scratch))
        PutPixels(m_frame.data(), r.Width() * 4, r.left, r.top, r.Width(), r.Height());
}

bool X11Window::Present(const PresentRegion& region)
{
    if (!m_alive)
        return false;
    const Rect& t = region.target;
    // For example, a 250-wide target at x=100 in a 300-wide window is cut to 200. A negative left
    // or top is not clipped here.
    int32_t w = t.Width();
    int32_t h = t.Height();
    // The aligned region may reach past the window: nothing there to compute.
    if (t.left >= 0)
        w = std::min(w, m_size.width - t.left);
    if (t.top >= 0)
        h = std::min(h, m_size.height - t.top);
    if (w <= 0 || h <= 0)
        return true;
    const brevilon::gfx::StretchSource source{region.pixels, region.width, region.height, region.stride};
    // Straight into the memory the server reads where it can, else through
    // a frame of our own and the socket.
    if (uint32_t* shared = SharedFrame(w, h))
    {
        if (!brevilon::gfx::StretchToOpaque(source, region.numerator, region.denominator, w, h, shared,
                                            m_shared->Stride(), m_scratch))
            return false;
        m_shared->Put(m_display, m_window, m_paintGc, t.left, t.top, w, h);
        return true;
    }
    m_frame.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (!brevilon::gfx::StretchToOpaque(source, region.numerator, region.denominator, w, h, m_frame.data(), w * 4,
                                        m_scratch))
        return false;
    return PutPixels(m_frame.data(), w * 4, t.left, t.top, w, h);
}

uint32_t* X11Window::SharedFrame(int32_t w, int32_t h)
{
    // Null without the fast visual, or once Reserve has given up on shared memory. Callers then
    // fall back to PutPixels.
    if (!m_alive || !m_paintGc || !m_fastPixels || !m_shared)
        return nullptr;
    return m_shared->Reserve(m_display, m_paintVisual, m_depth, w, h);
}

bool X11Window::PutPixels(const uint32_t* pixels, int32_t stride, int32_t x, int32_t y, int32_t w, int32_t h)
{
    ::Display* p = m_display->Paint();
    if (!m_alive || !m_paintGc || w <= 0 || h <= 0)
        return false;
    XImage* image = nullptr;
    if (m_fastPixels)
    {
        // The image wraps the caller's pixels without copying them. data is cleared before
        // XDestroyImage so Xlib does not free memory it does not own.
        image = XCreateImage(p, m_paintVisual, static_cast<unsigned>(m_depth), ZPixmap, 0,
                             reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), static_cast<unsigned>(w),
                             static_cast<unsigned>(h), 32, stride);
        // If the server keeps this depth at other than 32 bits per pixel, the fast path is turned
        // off for the window's life and the conversion below is used.
        if (image && image->bits_per_pixel != 32)
        {
            image->data = nullptr;
            XDestroyImage(image);
            image = nullptr;
            m_fastPixels = false;
        }
        if (image)
        {
            image->byte_order = LSBFirst;  // our words are B, G, R, X in memory
            XPutImage(p, m_window, m_paintGc, image, 0, 0, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
            image->data = nullptr;  // ours, not Xlib's
            XDestroyImage(image);
            // Waits until the server has read the pixels, since the caller may rewrite its buffer
            // as soon as this returns.
            XSync(p, False);
            return true;
        }
    }
    // Any other visual: pixel by pixel through the visual's masks.
    image = XCreateImage(p, m_paintVisual, static_cast<unsigned>(m_depth), ZPixmap, 0, nullptr,
                         static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (!image)
        return false;
    // This buffer belongs to the image: XDestroyImage frees it with the image.
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * h));
    if (!image->data)
    {
        XDestroyImage(image);
        return false;
    }
    for (int32_t row = 0; row < h; ++row)
    {
        const auto* in = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                           static_cast<ptrdiff_t>(row) * stride);
        for (int32_t col = 0; col < w; ++col)
        {
            const uint32_t v = in[col];
            // Splits each 0xRRGGBB word into bytes and rebuilds it under the visual's masks. On a
            // 565 visual, white becomes 0xF800|0x07E0|0x001F = 0xFFFF.
            const unsigned long pixel = Channel((v >> 16) & 0xFF, m_paintVisual->red_mask) |
                                        Channel((v >> 8) & 0xFF, m_paintVisual->green_mask) |
                                        Channel(v & 0xFF, m_paintVisual->blue_mask);
            XPutPixel(image, col, row, pixel);
        }
    }
    XPutImage(p, m_window, m_paintGc, image, 0, 0, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XDestroyImage(image);
    XSync(p, False);
    return true;
}

// ---------------------------------------------------------------- capture, focus, cursor

bool X11Window::SetCapture()
{
    if (!m_alive)
        return false;
    // With owner events off, every selected pointer event goes to this window, in its coordinates,
    // until ReleaseCapture.
    const int result = XGrabPointer(m_display->Events(), m_window, False,
                                    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                                        LeaveWindowMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    // When another grab is active, the window records no capture and returns false.
    m_capture = result == GrabSuccess;
    return m_capture;
}

bool X11Window::ReleaseCapture()
{
    if (m_capture && m_alive)
    {
        XUngrabPointer(m_display->Events(), CurrentTime);
        XFlush(m_display->Events());
    }
    m_capture = false;
    return true;
}

void X11Window::TakeKeyFocus()
{
    if (!m_alive)
        return;
    ::Display* x = m_display->Events();
    m_keyFocus = true;
    // Key events are selected only from now on. ReleaseKeyFocus and losing focus select the base
    // mask again.
    XSelectInput(x, m_window, static_cast<long>(BaseEventMask() | KeyPressMask | KeyReleaseMask));
    // RevertToParent: if this window becomes unviewable, focus falls to its parent.
    XSetInputFocus(x, m_window, RevertToParent, CurrentTime);
    XFlush(x);
}

void X11Window::ReleaseKeyFocus()
{
    m_keyFocus = false;
    if (!m_alive)
        return;
    ::Display* x = m_display->Events();
    XSelectInput(x, m_window, static_cast<long>(BaseEventMask()));
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    // Focus is handed back only while this window still holds it, so focus that another window
    // took in the meantime stays there.
    if (focus == m_window)
    {
        // Back to the host's top-level window: the last ancestor below the root.
        ::Window top = m_window;
        for (;;)
        {
            ::Window root = 0;
            ::Window parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(x, top, &root, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            if (!parent || parent == root)
                break;
            top = parent;
        }
        // A top-level window has no ancestor to return to, so focus goes to PointerRoot, where
        // keys follow the pointer.
        if (top == m_window)
            XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
        else
            XSetInputFocus(x, top, RevertToPointerRoot, CurrentTime);
    }
    XFlush(x);
}

void X11Window::SetCursor(CursorShape shape)
{
    const auto index = static_cast<size_t>(shape);
    if (!m_alive || index >= std::size(m_cursors))
        return;
    ::Display* x = m_display->Events();
    // Each shape's cursor is made on first use and kept until DestroyNow frees it.
    if (!m_cursors[index])
        m_cursors[index] = XCreateFontCursor(x, kCursorGlyphs[index]);
    XDefineCursor(x, m_window, m_cursors[index]);
    XFlush(x);
}

bool X11Window::GetPointerPosition(Point* screen) const
{
    if (!screen)
        return false;
    ::Window root = 0;
    ::Window child = 0;
    int rx = 0;
    int ry = 0;
    int wx = 0;
    int wy = 0;
    unsigned int mask = 0;
    // Queried on the root, so the position is in screen coordinates. It is false when the pointer
    // is on another screen.
    if (!XQueryPointer(m_display->Events(), m_display->Root(), &root, &child, &rx, &ry, &wx, &wy, &mask))
        return false;
    *screen = Point{rx, ry};
    return true;
}

void X11Window::SetAcceptsDrops(bool accept)
{
    m_acceptsDrops = accept;
    if (!m_alive)
        return;
    ::Display* x = m_display->Events();
    const Atom aware = m_display->Intern("XdndAware");
    if (accept)
    {
        // Advertises drag-and-drop protocol version 5 as an atom-typed property. Deleting the
        // property withdraws the window as a drop target.
        const long version = 5;
        XChangeProperty(x, m_window, aware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
    }
    else
    {
        XDeleteProperty(x, m_window, aware);
    }
    XFlush(x);
}

int64_t X11Window::DefaultProc(const Message& message)
{
    // Close is the only message with default handling. The client gets Destroy and is detached
    // before the X window goes, so the destructor does not send Destroy a second time.
    if (message.kind == MessageKind::Close && m_clientAttached)
    {
        m_clientAttached = false;
        m_client->HandleMessage(Message::Of(MessageKind::Destroy));
        m_client->SetNativeWindow(nullptr);
        DestroyNow();
    }
    return 0;
}

// ---------------------------------------------------------------- events

void X11Window::HandleEvent(XEvent& event)
{
    switch (event.type)
    {
    case Expose:
        // Exposed rectangles join m_invalid and request a paint, just as Invalidate does.
        m_invalid = Union(m_invalid, Rect{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                          event.xexpose.y + event.xexpose.height});
        m_display->RequestPaint(this);
        break;
    case ConfigureNotify:
    {
        const XConfigureEvent& e = event.xconfigure;
        if (e.window != m_window)
            break;
        // Any configure may have moved the window, so the cached origin is dropped even for a
        // stale event.
        m_originKnown = false;
        if (e.serial < m_resizeSerial)
            break;  // from before our own last resize
        if (e.width != m_size.width || e.height != m_size.height)
        {
            m_size = Size{e.width, e.height};
            Message m = Message::Of(MessageKind::Size);
            m.size = m_size;
            Send(m);
        }
        break;
    }
    case DestroyNotify:
        if (event.xdestroywindow.window == m_window)
        {
            // Gone under us (the host destroyed its window): nothing more to ask of X.
            m_alive = false;
            m_capture = false;
            m_keyFocus = false;
        }
        break;
    case ButtonPress:
    case ButtonRelease:
        OnButton(event.xbutton, event.type == ButtonPress);
        break;
    case MotionNotify:
    {
        const XMotionEvent& e = event.xmotion;
        NoteOrigin(e.x, e.y, e.x_root, e.y_root);
        Send(Message::Mouse(MouseMessage{MouseKind::Move, e.x, e.y, ModifiersOf(e.state), 0,
                                         static_cast<uint32_t>(e.time)}));
        break;
    }
    case EnterNotify:
    case LeaveNotify:
        NoteOrigin(event.xcrossing.x, event.xcrossing.y, event.xcrossing.x_root, event.xcrossing.y_root);
        break;
    case KeyPress:
    case KeyRelease:
        OnKey(event.xkey, event.type == KeyPress);
        break;
    case FocusIn:
    case FocusOut:
        OnFocus(event.xfocus, event.type == FocusIn);
        break;
    case ClientMessage:
        // Only WM_DELETE_WINDOW becomes Close; other protocol messages are ignored.
        if (event.xclient.message_type == m_display->Intern("WM_PROTOCOLS") &&
            static_cast<Atom>(event.xclient.data.l[0]) == m_display->Intern("WM_DELETE_WINDOW"))
            Send(Message::Of(MessageKind::Close));
        break;
    default:
        break;
    }
}

void X11Window::OnButton(const XButtonEvent& e, bool press)
{
    NoteOrigin(e.x, e.y, e.x_root, e.y_root);
    const int32_t modifiers = ModifiersOf(e.state);
    const auto time = static_cast<uint32_t>(e.time);
    // Buttons that WheelDeltaOf maps to a delta send one Wheel message on press; their release is
    // dropped.
    if (const int32_t delta = WheelDeltaOf(e.button))
    {
        if (press)
            Send(Message::Mouse(MouseMessage{MouseKind::Wheel, e.x, e.y, modifiers, delta, time}));
        return;
    }
    // Only presses of the first three buttons are checked for a double click against the previous
    // press's button, time and position.
    const bool doubleClick = press && e.button <= Button3 && m_doubleClick.Press(e.button, time, e.x, e.y);
    MouseKind kind;
    if (ButtonKind(e.button, press, doubleClick, &kind))
        Send(Message::Mouse(MouseMessage{kind, e.x, e.y, modifiers, 0, time}));
}

void X11Window::OnKey(XKeyEvent& e, bool press)
{
    // Masked to 0 to 255, the range used to index m_heldKeys.
    const unsigned int keycode = e.keycode & 0xFF;
    if (!press)
    {
        // Without detectable auto-repeat a held key sends a release and a
        // press with the same time: the release is no real one.
        ::Display* x = m_display->Events();
        // QueuedAfterReading also takes in what the server has already sent, without blocking, so
        // a following press that has arrived is seen.
        if (XEventsQueued(x, QueuedAfterReading) > 0)
        {
            XEvent next;
            XPeekEvent(x, &next);
            if (next.type == KeyPress && next.xkey.keycode == e.keycode && next.xkey.time == e.time)
                return;
        }
    }
    char text[8] = {};
    KeySym keysym = NoSymbol;
    const int length = XLookupString(&e, text, sizeof text, &keysym, nullptr);
    // A press of a key already held is an auto-repeat. A skipped fake release leaves the bit set,
    // so the next press counts as a repeat.
    const bool repeat = press && m_heldKeys.test(keycode);
    if (press)
        m_heldKeys.set(keycode);
    else
        m_heldKeys.reset(keycode);
    // Keys that IsHostMenuKey claims are not delivered, though their held state is still tracked.
    if (IsHostMenuKey(keysym, e.state))
        return;
    const int32_t modifiers = ModifiersOf(e.state);
    const auto time = static_cast<uint32_t>(e.time);
    // A handler may destroy this window: stop once it is gone.
    const std::weak_ptr<int> alive = m_lifetime;
    if (const int32_t code = VirtualKeyOf(keysym))
        Send(Message::Key(KeyMessage{press ? KeyKind::Down : KeyKind::Up, code, modifiers, repeat, time}));
    // Char follows Down only for presses, and only if handling Down left this window alive.
    if (!press || alive.expired() || !m_alive)
        return;
    if (const int32_t c = CharacterOf(keysym, text, length))
        Send(Message::Key(KeyMessage{KeyKind::Char, c, modifiers, repeat, time}));
}

void X11Window::OnFocus(const XFocusChangeEvent& e, bool in)
{
    // Focus changes caused by grabs, the pointer, or moves to a child window are not real gains or
    // losses, so they are skipped.
    if (e.mode == NotifyGrab || e.mode == NotifyUngrab || e.detail == NotifyPointer ||
        e.detail == NotifyInferior)
        return;
    if (in)
    {
        Send(Message::Of(MessageKind::SetFocus));
        return;
    }
    // A loss reaches the client only if this window had taken key focus. Held keys are forgotten,
    // since their releases will go elsewhere.
    if (!m_keyFocus)
        return;
    m_keyFocus = false;
    m_heldKeys.reset();
    if (m_alive)
        XSelectInput(m_display->Events(), m_window, static_cast<long>(BaseEventMask()));
    Send(Message::Of(MessageKind::KillFocus));
}

}  // namespace brevilon::x11

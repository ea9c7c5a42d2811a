/*
 * Shows static text in a child of another program's window over a private Xlib connection. Open
 * first checks, with errors ignored, that the parent exists, then creates a mapped white child
 * window that listens for exposes and structure changes. Draw clears the window and writes the
 * text one line per newline in the GC's default core font. Pump drains pending events and redraws
 * once per series of exposes. The destructor destroys the window with errors ignored, since the
 * parent may already be gone, then closes the connection.
 */
#include "platform/x11/x11_notice_panel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sstream>
#include <vector>

namespace brevilon::x11 {

namespace {

// Swallows every X error while installed, so a missing window becomes a failed call instead of the
// default handler ending the process.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

std::unique_ptr<NoticePanel> NoticePanel::Open(uintptr_t parent, int width, int height, const std::string& text)
{
    if (parent == 0 || width <= 0 || height <= 0)
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    // A parent that is gone must not end the host: errors of this
    // connection are looked at, not fatal.
    XSync(display, False);
    // The handler is installed only around the one query and then restored, so the rest of the
    // process keeps its own.
    auto* previous = XSetErrorHandler(IgnoreErrors);
    XWindowAttributes attributes{};
    // XGetWindowAttributes waits for the reply, so its error has arrived before the handler is
    // restored.
    const bool parentExists = XGetWindowAttributes(display, static_cast<::Window>(parent), &attributes) != 0;
    XSetErrorHandler(previous);
    if (!parentExists)
    {
        XCloseDisplay(display);
        return nullptr;
    }
    const int screen = DefaultScreen(display);
    const ::Window window =
        XCreateSimpleWindow(display, static_cast<::Window>(parent), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, BlackPixel(display, screen), WhitePixel(display, screen));
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    XMapWindow(display, window);
    // The constructor is private, hence new instead of make_unique.
    std::unique_ptr<NoticePanel> panel(new NoticePanel);
    panel->display_ = display;
    panel->window_ = window;
    panel->text_ = text;
    panel->Draw();
    XFlush(display);
    return panel;
}

NoticePanel::~NoticePanel()
{
    auto* display = static_cast<Display*>(display_);
    if (!display)
        return;
    auto* previous = XSetErrorHandler(IgnoreErrors);
    XDestroyWindow(display, static_cast<::Window>(window_));
    // The sync makes any error from the destroy arrive while IgnoreErrors is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
}

void NoticePanel::Pump()
{
    auto* display = static_cast<Display*>(display_);
    bool exposed = false;
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        // count 0 marks the last expose of a series, so several uncovered rectangles cause a
        // single redraw.
        if (event.type == Expose && event.xexpose.count == 0)
            exposed = true;
    }
    if (exposed)
        Draw();
}

void NoticePanel::Draw()
{
    auto* display = static_cast<Display*>(display_);
    const auto window = static_cast<::Window>(window_);
    const int screen = DefaultScreen(display);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, BlackPixel(display, screen));
    XClearWindow(display, window);
    XFontStruct* font = XQueryFont(display, XGContextFromGC(gc));
    // Ascent plus descent plus 4 pixels of spacing, or 16 if the font cannot be queried. With
    // ascent 11 and descent 3, the baselines are at 27, 45, 63.
    const int lineHeight = font ? font->ascent + font->descent + 4 : 16;
    int y = 16 + (font ? font->ascent : 12);
    std::istringstream lines(text_);
    for (std::string line; std::getline(lines, line); y += lineHeight)
        XDrawString(display, window, gc, 16, y, line.c_str(), static_cast<int>(line.size()));
    if (font)
        XFreeFontInfo(nullptr, font, 1);  // with its character and property tables
    XFreeGC(display, gc);
    XFlush(display);
}

}  // namespace brevilon::x11

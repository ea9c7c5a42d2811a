// Modal top-level windows on X11: an X11Window on the root window with the
// window manager's title and a transient-for hint towards the owner's
// top-level window, and a modal loop with a filter that drops input meant
// for the editors' windows.

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#undef CursorShape

#include <algorithm>

#include "platform/window/modal_window.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_modal_loop.h"
#include "platform/x11/x11_window.h"

namespace brevilon::x11 {

namespace {

// The owner's top-level window: its last ancestor below the root.
::Window TopLevelOf(::Display* x, ::Window window)
{
    ::Window top = window;
    for (int depth = 0; depth < 64; ++depth)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, top, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (!parent || parent == root)
            return top;
        top = parent;
    }
    return top;
}

// Drops pointer and key input of the editors' windows in the hosts' windows;
// top-level windows (the modal one, and the menus and boxes it opens) keep theirs.
class InputHoldOff : public EventFilter
{
public:
    explicit InputHoldOff(Display* display) : m_display(display) {}
    bool FilterEvent(XEvent& event) override
    {
        switch (event.type)
        {
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
        case KeyPress:
        case KeyRelease:
        case EnterNotify:
        case LeaveNotify:
        {
            const auto* window = dynamic_cast<const X11Window*>(m_display->TargetOf(event.xany.window));
            return window && !window->IsTopLevel();
        }
        default:
            return false;
        }
    }

private:
    Display* m_display;
};

}  // namespace

}  // namespace brevilon::x11

namespace brevilon::window {

bool CanRunModal()
{
    brevilon::x11::DisplayRef display;
    return display && brevilon::x11::IsGuiThread(display.get());
}

std::unique_ptr<NativeWindow> CreateModalWindow(const NativeWindow* owner, Size size, const std::string& title,
                                                NativeWindowClient* client)
{
    using namespace brevilon::x11;
    DisplayRef display;
    if (!display || size.width < 1 || size.height < 1)
        return nullptr;
    ::Display* x = display->Events();
    const int screen = DefaultScreen(x);
    const Rect screenRect{0, 0, DisplayWidth(x, screen), DisplayHeight(x, screen)};
    const Rect over = owner ? owner->GetScreenRect() : screenRect;
    Point at{(over.left + over.right - size.width) / 2, (over.top + over.bottom - size.height) / 2};
    at.x = std::max(0, std::min(at.x, screenRect.right - size.width));
    at.y = std::max(0, std::min(at.y, screenRect.bottom - size.height));

    WindowParams params;
    params.rect = Rect{at.x, at.y, at.x + size.width, at.y + size.height};
    params.map = false;
    std::unique_ptr<X11Window> window = X11Window::Create(params, client);
    if (!window)
        return nullptr;
    const ::Window w = window->XWindow();
    XStoreName(x, w, title.c_str());
    XChangeProperty(x, w, display->Intern("_NET_WM_NAME"), display->Intern("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    if (const uintptr_t ownerWindow = owner ? owner->GetSystemHandle() : 0)
        if (const ::Window top = TopLevelOf(x, static_cast<::Window>(ownerWindow)))
            XSetTransientForHint(x, w, top);
    // Placed where we asked, at a fixed size.
    XSizeHints hints{};
    hints.flags = PPosition | USPosition | PMinSize | PMaxSize;
    hints.x = at.x;
    hints.y = at.y;
    hints.min_width = hints.max_width = size.width;
    hints.min_height = hints.max_height = size.height;
    XSetWMNormalHints(x, w, &hints);
    XMapRaised(x, w);
    // Focus can go to a viewable window only: wait for the map.
    XEvent event;
    for (int i = 0; i < 200; ++i)
    {
        XSync(x, False);
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(x, w, &attributes) && attributes.map_state == IsViewable)
            break;
        if (XCheckTypedWindowEvent(x, w, MapNotify, &event))
            break;
        struct timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);
    }
    window->TakeKeyFocus();
    return window;
}

bool RunModal(NativeWindow* window, const std::function<bool()>& done)
{
    using namespace brevilon::x11;
    DisplayRef display;
    if (!display || !IsGuiThread(display.get()) || !window)
        return false;
    InputHoldOff filter(display.get());
    display->AddFilter(&filter);
    RunModalLoop(display.get(), done);
    display->RemoveFilter(&filter);
    return true;
}

}  // namespace brevilon::window

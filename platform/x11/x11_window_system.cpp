// The X11 windowing system behind brevilon::window::GetWindowSystem: child
// windows in the host's window, events pumped from the shared connection.

#include <atomic>

#include "platform/window/window_system.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window.h"

namespace brevilon::x11 {

namespace {

class X11WindowSystem : public brevilon::window::WindowSystem
{
public:
    std::unique_ptr<brevilon::window::NativeWindow> CreateChild(uintptr_t parent, const brevilon::window::Rect& rect,
                                                                brevilon::window::NativeWindowClient* client) override
    {
        if (!parent)
            return nullptr;
        WindowParams params;
        params.parent = static_cast<::Window>(parent);
        params.rect = rect;
        return X11Window::Create(params, client);
    }

    void PumpEvents() override
    {
        // Only windows hold the connection open: without one there is nothing to pump.
        if (Display* display = Display::Current())
            display->Pump();
    }

    bool IsAvailable() override
    {
        DisplayRef display;
        return static_cast<bool>(display);
    }
};

}  // namespace

}  // namespace brevilon::x11

namespace brevilon::window {

namespace {
std::atomic<WindowSystem*> g_installed{nullptr};
}

WindowSystem* GetWindowSystem()
{
    static brevilon::x11::X11WindowSystem x11;
    WindowSystem* installed = g_installed.load();
    return installed ? installed : &x11;
}

WindowSystem* SetWindowSystem(WindowSystem* system)
{
    return g_installed.exchange(system);
}

}  // namespace brevilon::window

// The process's windowing system as the framework sees it: it makes native
// child windows and delivers their pending events. The X11 layer is the one
// in use; tests install a double.
#pragma once

#include "platform/window/native_window.h"

namespace brevilon::window {

class WindowSystem : public NativeWindowFactory
{
public:
    // Delivers every pending event of the process's windows on the calling
    // thread (the host's GUI thread), as NativeWindowClient::HandleMessage
    // calls, and any paints they asked for. The caller holds the UI lock.
    virtual void PumpEvents() = 0;
    // Whether windows can be made at all (false: no display).
    virtual bool IsAvailable() = 0;
};

// The windowing system in use: the one installed, else the platform's own.
WindowSystem* GetWindowSystem();
// Installs a windowing system (null: the platform's own again); returns the
// previous one.
WindowSystem* SetWindowSystem(WindowSystem* system);

}  // namespace brevilon::window

// What the modal loops of menus and message boxes share: the loop itself,
// which pumps the shared event connection on the GUI's thread until its end
// condition holds, the wake-up other threads use to make it look at its flags
// now, and the rule of which thread may run one.
#pragma once

#include <functional>

#include "platform/x11/x11_display.h"

namespace brevilon::x11 {

// Pumps the display's events (delivering paints as well) until done answers
// true. Between events it sleeps until the server sends something or another
// thread calls WakeModalLoops.
void RunModalLoop(Display* display, const std::function<bool()>& done);

// Whether the calling thread may run a modal loop on the display: the thread
// that pumps its events, or, before anything was pumped, the process's main
// thread.
bool IsGuiThread(const Display* display);

// Tries to grab the pointer (and, with keyboard, the keyboard) for the window
// for a while, as a button another client holds keeps its grab until released.
// False when the server refuses throughout.
bool GrabInput(Display* display, ::Window window, bool ownerEvents, unsigned int pointerMask, bool keyboard);
void UngrabInput(Display* display);

}  // namespace brevilon::x11

// Modal windows of our own (file dialogs): a top-level window with a title,
// centred over its owner (or the screen) and kept above it, and the loop that
// runs while it is open. The loop delivers every event of the process's
// windows, so they keep painting, but holds off the pointer and key input of
// the windows inside the hosts' windows (the editors); top-level windows of
// our own (the modal one, its menus and boxes) keep theirs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/window/native_window.h"

namespace brevilon::window {

// Whether a modal window can be shown now: there is a display, and the
// caller is the thread that pumps the GUI's events (before any pumping, the
// process's main thread).
bool CanRunModal();

// Whether the calling thread is inside a modal loop of ours now (a menu, a
// message box, a modal window). Work that waits for the editors' idle waits
// until it ends.
bool IsInModalLoop();

// A mapped top-level window whose client area is size, titled, over owner
// (null: the middle of the screen), with the keyboard focus. The client gets
// SetNativeWindow and Create as for a child window; null when it cannot be made.
std::unique_ptr<NativeWindow> CreateModalWindow(const NativeWindow* owner, Size size, const std::string& title,
                                                NativeWindowClient* client);

// Pumps the GUI's events until done answers true (asked after every turn,
// and at least every quarter of a second); the editors' input is dropped
// meanwhile. False (nothing run) when CanRunModal is false.
bool RunModal(NativeWindow* window, const std::function<bool()>& done);

}  // namespace brevilon::window

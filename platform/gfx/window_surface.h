// What a window drawing context draws into: the pixels of a native window's
// client area, which the window layer shows on screen.
#pragma once

#include "platform/gfx/gfx.h"

namespace brevilon::gfx {

class WindowSurface
{
public:
    virtual ~WindowSurface() = default;

    // Gives the pixels of the client area for one drawing operation (B, G, R,
    // A words; the alpha byte is not shown). False when the window has no
    // pixels now; the operation then draws nothing.
    virtual bool BeginDraw(Surface* out) = 0;
    // Ends the operation that BeginDraw started. `changed` is the part of the
    // surface that it may have changed (empty when nothing); the window shows
    // it on screen now or when the paint ends.
    virtual void EndDraw(const Box& changed) = 0;
};

}  // namespace brevilon::gfx

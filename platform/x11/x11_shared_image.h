// Frames put on screen through memory shared with the X server (the MIT-SHM
// extension): the presenter writes the pixels straight into a segment the
// server reads, instead of sending every frame down the socket. Used when the
// server offers the extension and can attach our segment (it runs on this
// machine, in reach of our shared memory); otherwise Reserve says no once and
// for good, and the window puts its frames with XPutImage.
// BREVILON_X11_NO_SHM=1 in the environment turns it off.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#undef CursorShape

#include <cstdint>

namespace brevilon::x11 {

class Display;

class SharedImage
{
public:
    SharedImage() = default;
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    // Pixels for a frame of at least w x h (rows of Stride() bytes), made or
    // grown as needed, for a visual of 32 bits per pixel in the machine's byte
    // order; null when shared memory cannot be used.
    uint32_t* Reserve(Display* display, Visual* visual, int depth, int32_t w, int32_t h);
    int32_t Stride() const;
    // Puts the frame's top left w x h pixels at (x, y) of the drawable and
    // waits until the server has read them, so the next frame may be written.
    void Put(Display* display, Drawable drawable, GC gc, int32_t x, int32_t y, int32_t w, int32_t h);
    // Detaches and frees the segment; the paint connection must still be open.
    void Release(Display* display);

private:
    bool Make(Display* display, Visual* visual, int depth, int32_t w, int32_t h);

    XImage* m_image = nullptr;
    XShmSegmentInfo m_segment{};
    bool m_attached = false;
    bool m_unusable = false;
};

}  // namespace brevilon::x11

#include "platform/x11/x11_shared_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/x11/x11_display.h"

namespace brevilon::x11 {

namespace {

bool TurnedOff()
{
    const char* value = std::getenv("BREVILON_X11_NO_SHM");
    return value && value[0] && std::strcmp(value, "0") != 0;
}

}  // namespace

SharedImage::~SharedImage()
{
    // Release normally ran while the connection was open; what is left is
    // only our side of the segment (the server lets go of its side when the
    // connection closes).
    if (m_image)
    {
        m_image->data = nullptr;
        XDestroyImage(m_image);
        m_image = nullptr;
    }
    if (m_segment.shmaddr)
        shmdt(m_segment.shmaddr);
    m_segment = XShmSegmentInfo{};
}

uint32_t* SharedImage::Reserve(Display* display, Visual* visual, int depth, int32_t w, int32_t h)
{
    if (m_unusable || !display || w <= 0 || h <= 0)
        return nullptr;
    if (m_image && m_image->width >= w && m_image->height >= h)
        return reinterpret_cast<uint32_t*>(m_image->data);
    // Grown a little beyond the frame, so that a window widened step by step
    // does not make a new segment at every step.
    const int32_t width = m_image ? std::max(w, m_image->width + m_image->width / 4) : w;
    const int32_t height = m_image ? std::max(h, m_image->height + m_image->height / 4) : h;
    Release(display);
    if (!Make(display, visual, depth, width, height))
    {
        Release(display);
        m_unusable = true;
        return nullptr;
    }
    return reinterpret_cast<uint32_t*>(m_image->data);
}

bool SharedImage::Make(Display* display, Visual* visual, int depth, int32_t w, int32_t h)
{
    ::Display* p = display->Paint();
    if (TurnedOff() || !XShmQueryExtension(p) || ImageByteOrder(p) != LSBFirst)
        return false;
    m_image = XShmCreateImage(p, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &m_segment,
                              static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!m_image)
        return false;
    if (m_image->bits_per_pixel != 32 || m_image->bytes_per_line < w * 4)
        return false;
    const size_t bytes = static_cast<size_t>(m_image->bytes_per_line) * static_cast<size_t>(h);
    m_segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (m_segment.shmid < 0)
        return false;
    void* address = shmat(m_segment.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1))
    {
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
        m_segment.shmid = -1;
        return false;
    }
    m_segment.shmaddr = static_cast<char*>(address);
    m_image->data = m_segment.shmaddr;
    m_segment.readOnly = True;
    const uint64_t errors = display->PaintErrorCount();
    m_attached = XShmAttach(p, &m_segment) != 0;
    XSync(p, False);
    // Marked for removal now: the segment goes with the last detach, even
    // if the process ends without one.
    shmctl(m_segment.shmid, IPC_RMID, nullptr);
    if (display->PaintErrorCount() != errors)
        m_attached = false;  // the server could not reach the segment
    return m_attached;
}

int32_t SharedImage::Stride() const
{
    return m_image ? m_image->bytes_per_line : 0;
}

void SharedImage::Put(Display* display, Drawable drawable, GC gc, int32_t x, int32_t y, int32_t w, int32_t h)
{
    ::Display* p = display->Paint();
    XShmPutImage(p, drawable, gc, m_image, 0, 0, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), False);
    XSync(p, False);
}

void SharedImage::Release(Display* display)
{
    if (m_attached && display)
    {
        XShmDetach(display->Paint(), &m_segment);
        XSync(display->Paint(), False);
    }
    m_attached = false;
    if (m_image)
    {
        m_image->data = nullptr;  // the segment's, not Xlib's
        XDestroyImage(m_image);
        m_image = nullptr;
    }
    if (m_segment.shmaddr)
        shmdt(m_segment.shmaddr);
    m_segment = XShmSegmentInfo{};
}

}  // namespace brevilon::x11

/*
 * Runs the modal loops of menus and message boxes. RunModalLoop counts its nesting per thread,
 * pumps the display, and sleeps in poll on the X connection and a process-wide wake pipe until
 * done holds. WakeModalLoops writes a byte to that pipe from any thread, so a sleeping loop checks
 * done at once. GrabInput retries the pointer and keyboard grabs while another client holds them.
 */
#include "platform/x11/x11_modal_loop.h"

#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "platform/window/popup_menu.h"

namespace brevilon::x11 {

namespace {

// A pipe that stays open for the life of the process: a byte written wakes a
// loop sleeping in poll; the loop drains it.
int g_wake[2] = {-1, -1};
std::once_flag g_wakeOnce;

void OpenWakePipe()
{
    // call_once opens the pipe once even when a loop and WakeModalLoops race. If pipe2 fails, both
    // ends stay -1 and loops wake only on X input or the poll limit.
    std::call_once(g_wakeOnce, [] {
        if (pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0)
            g_wake[0] = g_wake[1] = -1;
    });
}

void DrainWakePipe()
{
    char buffer[64];
    // Reads until the nonblocking pipe is empty, so several wakes collapse into one pass.
    while (g_wake[0] >= 0 && read(g_wake[0], buffer, sizeof buffer) > 0)
    {
    }
}

}  // namespace

// Per thread, so IsInModalLoop answers for the calling thread only. Nested loops raise it above 1.
thread_local int g_modalDepth = 0;

void RunModalLoop(Display* display, const std::function<bool()>& done)
{
    // The guard lowers the depth on every exit, including an exception from done or Pump.
    struct Depth
    {
        Depth() { ++g_modalDepth; }
        ~Depth() { --g_modalDepth; }
    } depth;
    OpenWakePipe();
    ::Display* x = display->Events();
    while (!done())
    {
        display->Pump();
        if (done())
            break;
        XFlush(x);
        // Events Xlib has already read into its queue would not wake poll on the socket, so they
        // are pumped first.
        if (XPending(x) > 0)
            continue;
        pollfd fds[2] = {{ConnectionNumber(x), POLLIN, 0}, {g_wake[0], POLLIN, 0}};
        // The limit only bounds how long a lost wake-up could delay a flag.
        poll(fds, g_wake[0] >= 0 ? 2 : 1, 250);
        DrainWakePipe();
    }
}

bool IsGuiThread(const Display* display)
{
    const std::thread::id pumping = display ? display->EventThread() : std::thread::id{};
    if (pumping != std::thread::id{})
        return pumping == std::this_thread::get_id();
    // Before anything is pumped, the main thread is the one whose thread id equals the process id.
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

bool GrabInput(Display* display, ::Window window, bool ownerEvents, unsigned int pointerMask, bool keyboard)
{
    ::Display* x = display->Events();
    bool pointer = false;
    bool keys = !keyboard;
    // Up to 100 attempts 5 ms apart. A grab that succeeds is kept while the other is retried. keys
    // starts true without keyboard, so then only the pointer counts.
    for (int attempt = 0; attempt < 100 && !(pointer && keys); ++attempt)
    {
        if (!pointer)
            pointer = XGrabPointer(x, window, ownerEvents ? True : False, pointerMask, GrabModeAsync, GrabModeAsync,
                                   None, None, CurrentTime)
                      == GrabSuccess;
        if (!keys)
            keys = XGrabKeyboard(x, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (!(pointer && keys))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XFlush(x);
    return pointer && keys;
}

void UngrabInput(Display* display)
{
    ::Display* x = display->Events();
    XUngrabPointer(x, CurrentTime);
    XUngrabKeyboard(x, CurrentTime);
    XFlush(x);
}

}  // namespace brevilon::x11

namespace brevilon::window {

bool IsInModalLoop()
{
    return brevilon::x11::g_modalDepth > 0;
}

void WakeModalLoops()
{
    brevilon::x11::OpenWakePipe();
    if (brevilon::x11::g_wake[1] >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(brevilon::x11::g_wake[1], &byte, 1);
    }
}

}  // namespace brevilon::window

// A test script's hands and eyes on the X server, on a connection of its own
// (usually driven from a thread of its own while the code under test runs a
// modal loop): the pointer and keyboard through XTest, and the screen read
// back. Every wait is bounded.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "tests/x11/x11_screen.h"

namespace brevilon::test {

class XTestHands
{
public:
    // Takes over the connection (null when none could be opened).
    explicit XTestHands(Display* display) : d(display) {}
    ~XTestHands()
    {
        if (d)
            XCloseDisplay(d);
    }
    XTestHands(const XTestHands&) = delete;
    XTestHands& operator=(const XTestHands&) = delete;

    // Polls until pred holds; false after a limit far beyond any loaded machine.
    bool WaitFor(const std::function<bool()>& pred)
    {
        for (int i = 0; i < 6000; ++i)
        {
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pred();
    }

    void Move(int x, int y)
    {
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XSync(d, False);
    }
    void Button(unsigned int button, bool down)
    {
        XTestFakeButtonEvent(d, button, down ? True : False, CurrentTime);
        XSync(d, False);
    }
    // One click, or a double click with times 2 (sent at once, so that a
    // busy machine cannot stretch it beyond the double-click time).
    void Click(int x, int y, int times = 1)
    {
        Move(x, y);
        for (int i = 0; i < times; ++i)
        {
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
        }
        XSync(d, False);
    }
    void Key(KeySym keysym, bool shift = false)
    {
        const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
        const KeyCode code = XKeysymToKeycode(d, keysym);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
        XSync(d, False);
    }

    std::vector<uint32_t> GrabScreen(int x, int y, int w, int h) { return brevilon::test::GrabScreen(d, x, y, w, h); }
    int ScreenWidth() const { return DisplayWidth(d, DefaultScreen(d)); }
    int ScreenHeight() const { return DisplayHeight(d, DefaultScreen(d)); }

    Display* d;
};

}  // namespace brevilon::test

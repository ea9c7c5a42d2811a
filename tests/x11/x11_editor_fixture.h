// An editor on a real X server (Xvfb in the test run): the test makes the
// host's window on a connection of its own, opens the editor into it, drives
// pointer and keyboard with XTest, and reads the screen back with XGetImage.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#undef CursorShape

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/TgxDraw.h"
#include "framework/TgxLocks.h"
#include "framework/TgxVstEditor.h"
#include "framework/TgxWindowLayer.h"
#include "tests/framework/window_probes.h"
#include "tests/x11/x11_screen.h"

namespace brevilon::test {

class HostEffect : public AudioEffectX
{
public:
    HostEffect() : AudioEffectX(&HostEffect::Callback, 1, 1) {}
    void processReplacing(float**, float**, VstInt32) override {}

private:
    static VstIntPtr Callback(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }
};

// An editor with one layer over its whole logical area, painted with a
// pattern that shows scaling: colour bands, a grid of 1-pixel lines and text.
class PatternEditor : public CTgxVstEditor
{
public:
    PatternEditor(AudioEffect* effect, EventLog* log, int w, int h)
        : CTgxVstEditor(effect), layer(log, "L"), w_(w), h_(h)
    {
        SetSize(w, h, 1.0f);
    }
    ~PatternEditor() override { close(); }

    bool CreateRootLayer() override
    {
        if (!CTgxVstEditor::CreateRootLayer() || !layer.Create(0, 0, w_, h_, this))
            return false;
        Paint();
        layer.Show(false);
        return true;
    }
    void DestroyLayers() override
    {
        layer.Destroy();
        CTgxVstEditor::DestroyLayers();
    }
    // As the product's editors do: deferred redraws are composed and shown.
    void OnIdle() override
    {
        ++idles;
        FlushDirtyRects();
    }

    // Left half kLeft, right half kRight, a grid and a caption.
    void Paint()
    {
        CTgxOffscreenContext* ctx = layer.GetImage();
        ctx->SetFillColour(kLeft);
        ctx->FillRect(0, 0, w_ / 2, h_);
        ctx->SetFillColour(kRight);
        ctx->FillRect(w_ / 2, 0, w_ - w_ / 2, h_);
        ctx->SetPenColour(0xFFFFFFFFu);
        for (int x = 40; x < w_; x += 40)
        {
            ctx->MoveTo(x, h_ / 2);
            ctx->LineTo(x, h_ - 1);
        }
        for (int y = h_ / 2; y < h_; y += 40)
        {
            ctx->MoveTo(0, y);
            ctx->LineTo(w_ - 1, y);
        }
        ctx->DrawTextAt(20.0f, 20.0f, "Brevilon editor", "Arial", 30.0f, 0xFFFFFFFFu);
    }

    static constexpr uint32_t kLeft = 0xFFCC2211u;
    static constexpr uint32_t kRight = 0xFF1122CCu;
    ProbeLayer layer;
    std::atomic<int> idles{0};

private:
    int w_;
    int h_;
};

// The test's own connection to the X server and the top-level windows it
// makes for the host, destroyed again at the end of the test.
class X11HostScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr) << "the X11 tests need a display (scripts/test runs them under Xvfb)";
    }
    void TearDown() override
    {
        if (!dpy)
            return;
        for (::Window w : hostWindows)
            XDestroyWindow(dpy, w);
        XSync(dpy, False);
        XCloseDisplay(dpy);
    }

    // A mapped top-level window standing for the host's.
    ::Window MakeHostWindow(int x, int y, int w, int h)
    {
        const ::Window window =
            XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(w),
                                static_cast<unsigned>(h), 0, 0, 0x808080);
        XSelectInput(dpy, window, StructureNotifyMask);
        XMapRaised(dpy, window);
        XEvent event;
        do
            XWindowEvent(dpy, window, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        hostWindows.push_back(window);
        return window;
    }

    std::vector<::Window> Children(::Window window)
    {
        ::Window root = 0;
        ::Window up = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        std::vector<::Window> out;
        if (XQueryTree(dpy, window, &root, &up, &children, &count))
        {
            out.assign(children, children + count);
            if (children)
                XFree(children);
        }
        return out;
    }

    // The window's pixels as 0xRRGGBB words.
    std::vector<uint32_t> Grab(::Window window, int w, int h)
    {
        XSync(dpy, False);
        return GrabPixels(dpy, window, 0, 0, w, h);
    }

    // The screen point of a point of the window.
    void ToScreen(::Window window, int x, int y, int* sx, int* sy)
    {
        ::Window child = 0;
        XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), x, y, sx, sy, &child);
    }

    Display* dpy = nullptr;
    ::Window parent = 0;
    std::vector<::Window> hostWindows;
};

// The screen with one host window for a test editor.
class X11Fixture : public X11HostScreen
{
protected:
    void SetUp() override
    {
        X11HostScreen::SetUp();
        if (HasFatalFailure())
            return;
        parent = MakeHostWindow(20, 20, 900, 700);
    }

    // Calls the host's idle until pred holds; false after a generous limit.
    template <class Pred>
    bool IdleUntil(CTgxVstEditor& editor, Pred pred)
    {
        for (int i = 0; i < 10000; ++i)
        {
            editor.idle();
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }

    HostEffect effect;
    EventLog log;
};

}  // namespace brevilon::test

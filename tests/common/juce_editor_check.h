// The instrument's editor in JUCE's own window on the X server, read back
// from the screen and clicked with XTest, for the tests of JUCE's VST 2.4
// and VST3 hosting.
#pragma once

// JUCE before Xlib, whose macros (None, Bool, Status) JUCE's names would trip over.
#include "tests/common/juce_host_kit.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/x11/x11_screen.h"

namespace brevilon::test {

inline int IgnoreXErrorsOfJuce(Display*, XErrorEvent*)
{
    return 0;
}

// The test's own connection to the X server, ready for JUCE's windows: the
// atoms a window manager would have made exist, since JUCE only looks them up.
inline Display* OpenDisplayForJuce()
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return nullptr;
    XSetErrorHandler(IgnoreXErrorsOfJuce);
    for (const char* name : {"WM_STATE", "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_STATE"})
        XInternAtom(dpy, name, False);
    XSync(dpy, False);
    return dpy;
}

inline int Brightness(uint32_t rgb)
{
    return static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF));
}

// Opens the plugin's editor in a JUCE window and checks that it has the
// panel's size and paints it once JUCE's run loop has idled it a while.
// With a path for aboutShot, an XTest click on the panel's logo then opens
// the about page (written there as a screenshot), a second click closes it. Closing
// JUCE's window at the end closes the editor.
inline void CheckEditorInJucesWindow(Display* dpy, juce::AudioPluginInstance& plugin,
                                     const std::filesystem::path& aboutShot)
{
    juce::DocumentWindow window("Brevilon", juce::Colours::grey, 0, true);
    window.setUsingNativeTitleBar(false);
    window.setTitleBarHeight(0);
    juce::AudioProcessorEditor* editor = plugin.createEditorIfNeeded();
    ASSERT_NE(editor, nullptr);
    window.setContentOwned(editor, true);
    window.setTopLeftPosition(30, 30);
    window.setVisible(true);
    PumpJuce(50);
    const int w = editor->getWidth();
    const int h = editor->getHeight();
    EXPECT_EQ(w, 927);
    EXPECT_EQ(h, 608);

    const auto grab = [&] {
        const juce::Point<int> origin = editor->getScreenPosition();
        return GrabScreen(dpy, origin.x, origin.y, w, h);
    };
    std::vector<uint32_t> panel;
    for (int i = 0; i < 200; ++i)
    {
        PumpJuce(20);
        panel = grab();
        if (Colours(panel) > 20)
            break;
    }
    ASSERT_EQ(panel.size(), static_cast<size_t>(w) * h);
    ASSERT_GT(Colours(panel), 20u) << "the editor painted its panel";

    if (!aboutShot.empty())
    {
        const auto at = [&](const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y) * w + x]; };
        const auto click = [&](int x, int y) {
            const juce::Point<int> origin = editor->getScreenPosition();
            XTestFakeMotionEvent(dpy, -1, origin.x + x, origin.y + y, 0);
            XTestFakeButtonEvent(dpy, 1, True, 0);
            XTestFakeButtonEvent(dpy, 1, False, 0);
            XSync(dpy, False);
        };
        // The logo sits at logical 184, 49; the panel shows at half scale.
        const auto darkened = [&](const std::vector<uint32_t>& p) {
            return Brightness(at(p, 20, 580)) < Brightness(at(panel, 20, 580)) * 3 / 4;
        };
        std::vector<uint32_t> about;
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            click(92, 24);
            for (int i = 0; i < 100; ++i)
            {
                PumpJuce(20);
                about = grab();
                if (darkened(about))
                    break;
            }
            if (darkened(about))
                break;  // else the busy server lost the click: give it again
        }
        EXPECT_LT(Brightness(at(about, 20, 580)), Brightness(at(panel, 20, 580)) * 3 / 4)
            << "the about page darkens the panel";
        WriteScreenshotTo(aboutShot, w, h, about);

        click(460, 300);
        std::vector<uint32_t> back;
        for (int i = 0; i < 200; ++i)
        {
            PumpJuce(20);
            back = grab();
            if (at(back, 20, 580) == at(panel, 20, 580))
                break;
        }
        EXPECT_EQ(at(back, 20, 580), at(panel, 20, 580)) << "the second click closed the about page";
    }

    // Closing JUCE's window removes the view and closes the editor.
    window.clearContentComponent();
    PumpJuce(50);
    EXPECT_EQ(plugin.getActiveEditor(), nullptr);
}

}  // namespace brevilon::test

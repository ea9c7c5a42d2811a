// The instrument's editor through the bridge inside JUCE's VST3 hosting:
// JUCE embeds the bridge's view in its own window on the X server and drives
// its idle calls from its run loop; the panel paints, an XTest click on the
// panel's logo opens the about page, a second click closes it, and closing
// JUCE's window closes the editor, after which it opens again.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "tests/common/temp_home.h"
#include "tests/framework/png_writer.h"

namespace {

// The screen's pixels of a rectangle, as 0xRRGGBB.
std::vector<uint32_t> GrabScreen(Display* dpy, int x, int y, int w, int h)
{
    XSync(dpy, False);
    std::vector<uint32_t> out;
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (!image)
        return out;
    out.resize(static_cast<size_t>(w) * h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out[static_cast<size_t>(j) * w + i] = static_cast<uint32_t>(XGetPixel(image, i, j)) & 0xFFFFFFu;
    XDestroyImage(image);
    return out;
}

size_t Colours(std::vector<uint32_t> pixels)
{
    std::sort(pixels.begin(), pixels.end());
    return static_cast<size_t>(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
}

int Brightness(uint32_t rgb)
{
    return static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF));
}

int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

void Pump(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

TEST(JuceVst3Editor, OpensInJucesWindowTakesClicksAndClosesWithIt)
{
    brevilon::test::TempHome home;
    setenv("BREVILON_PLUGIN_DIR", BREVILON_PLUGIN_FOLDER, 1);
    juce::ScopedJuceInitialiser_GUI juce;
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr) << "needs a display (scripts/test runs the tests under Xvfb)";
    XSetErrorHandler(IgnoreXErrors);
    for (const char* name : {"WM_STATE", "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_STATE"})
        XInternAtom(dpy, name, False);
    XSync(dpy, False);

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, BREVILON_VST3_BUNDLE);
    ASSERT_EQ(found.size(), 1);
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> plugin =
        format.createInstanceFromDescription(*found[0], 48000.0, 256, error);
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_TRUE(plugin->hasEditor());

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        juce::DocumentWindow window("Brevilon", juce::Colours::grey, 0, true);
        window.setUsingNativeTitleBar(false);
        window.setTitleBarHeight(0);
        juce::AudioProcessorEditor* editor = plugin->createEditorIfNeeded();
        ASSERT_NE(editor, nullptr);
        window.setContentOwned(editor, true);
        window.setTopLeftPosition(30, 30);
        window.setVisible(true);
        Pump(50);
        const int w = editor->getWidth();
        const int h = editor->getHeight();
        EXPECT_EQ(w, 927);
        EXPECT_EQ(h, 608);

        // The panel paints once the run loop has idled the editor a while.
        auto origin = [&] { return editor->getScreenPosition(); };
        std::vector<uint32_t> panel;
        for (int i = 0; i < 200; ++i)
        {
            Pump(20);
            panel = GrabScreen(dpy, origin().x, origin().y, w, h);
            if (Colours(panel) > 20)
                break;
        }
        ASSERT_EQ(panel.size(), static_cast<size_t>(w) * h);
        ASSERT_GT(Colours(panel), 20u) << "the editor painted its panel";
        if (round > 0)
            break;  // opened again: enough
        const auto at = [&](const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y) * w + x]; };

        // A click on the logo (logical 184, 49 at half scale) opens the about page.
        auto click = [&](int x, int y) {
            XTestFakeMotionEvent(dpy, -1, origin().x + x, origin().y + y, 0);
            XTestFakeButtonEvent(dpy, 1, True, 0);
            XTestFakeButtonEvent(dpy, 1, False, 0);
            XSync(dpy, False);
        };
        std::vector<uint32_t> about;
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            click(92, 24);
            for (int i = 0; i < 100; ++i)
            {
                Pump(20);
                about = GrabScreen(dpy, origin().x, origin().y, w, h);
                if (Brightness(at(about, 20, 580)) < Brightness(at(panel, 20, 580)) * 3 / 4)
                    break;
            }
            if (Brightness(at(about, 20, 580)) < Brightness(at(panel, 20, 580)) * 3 / 4)
                break;  // else the busy server lost the click: give it again
        }
        EXPECT_LT(Brightness(at(about, 20, 580)), Brightness(at(panel, 20, 580)) * 3 / 4)
            << "the about page darkens the panel";
        mkdir(BREVILON_SCREENSHOT_DIR, 0755);
        std::vector<uint32_t> argb(about);
        for (uint32_t& p : argb)
            p |= 0xFF000000u;
        const std::vector<uint8_t> png = brevilon::test::EncodeRgbaPng(w, h, argb);
        std::ofstream(std::string(BREVILON_SCREENSHOT_DIR) + "/juce_vst3_editor_about.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

        click(460, 300);
        std::vector<uint32_t> back;
        for (int i = 0; i < 200; ++i)
        {
            Pump(20);
            back = GrabScreen(dpy, origin().x, origin().y, w, h);
            if (at(back, 20, 580) == at(panel, 20, 580))
                break;
        }
        EXPECT_EQ(at(back, 20, 580), at(panel, 20, 580)) << "the second click closed the about page";

        // Closing JUCE's window removes the view and closes the editor.
        window.clearContentComponent();
        Pump(50);
        EXPECT_EQ(plugin->getActiveEditor(), nullptr);
    }
    plugin.reset();
    XCloseDisplay(dpy);
    unsetenv("BREVILON_PLUGIN_DIR");
}

}  // namespace

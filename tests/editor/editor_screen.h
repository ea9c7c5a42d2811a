// The synthesizer's editor on the X server: a host window made by the test on
// a connection of its own, the plugin in the test host with an editor whose
// edit page records what reaches it, and the X helpers of the tests (grab,
// screenshots, XTest clicks at logical points).
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#undef CursorShape
#undef None
#undef Bool
#undef Status

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/VQ6LayerEdit.h"
#include "editor/VQ6VstEditor.h"
#include "editor/skin_parts.h"
#include "framework/TgxLocks.h"
#include "tests/framework/png_writer.h"
#include "tests/plugin/plugin_test_kit.h"

namespace VQ6::test {

// An edit page that writes down the program values delivered to it, and
// then shows them as the edit page does.
class SpyEditPage : public CVQ6LayerEdit
{
public:
    void OnProgramParamChanged(int32_t type, int32_t index, int32_t step, bool redraw) override
    {
        Record("P%d:%d=%d", type, index, step);
        CVQ6LayerEdit::OnProgramParamChanged(type, index, step, redraw);
    }
    void OnGlobalParamChanged(int32_t type, int32_t index, int32_t step, bool) override
    {
        Record("G%d:%d=%d", type, index, step);
    }
    void OnProgramNameChanged(const char* text, bool) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.emplace_back(std::string("Name=") + text);
    }
    void OnNoteOn(int32_t note, int32_t velocity) override { Record("N%d=%d", note, velocity, 0); }
    void OnNoteOff(int32_t note) override { Record("N%d=%d", note, 0, 0); }
    void Record(const char* format, int a, int b, int c)
    {
        char text[64];
        std::snprintf(text, sizeof text, format, a, b, c);
        std::lock_guard<std::mutex> lock(mutex);
        events.emplace_back(text);
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::mutex mutex;
    std::vector<std::string> events;
};

class SpyEditor : public CVQ6VstEditor
{
public:
    using CVQ6VstEditor::CVQ6VstEditor;
    SpyEditPage* Spy() const { return static_cast<SpyEditPage*>(GetEditPage()); }

protected:
    CVQ6LayerEdit* NewEditPage() override { return new SpyEditPage; }
};

// Every plugin made in this process gets the spying editor and the skins.
inline void InstallSpyEditor()
{
    static const bool installed = [] {
        VQ6EditorParts parts;
        parts.createEditor = [](CVQ6Vst* plugin) -> AEffEditor* {
            auto* editor = new SpyEditor(plugin);
            editor->Initialize();
            return editor;
        };
        ProvideSkinParts(&parts);
        SetVQ6EditorParts(&parts);
        return true;
    }();
    (void)installed;
}

inline bool Contains(const std::vector<std::string>& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

class EditorScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallSpyEditor();
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr) << "the editor tests need a display (scripts/test runs them under Xvfb)";
        parent = MakeHostWindow(10, 10, 1600, 1040);
        plugin = std::make_unique<PluginInHost>();
        editor = dynamic_cast<SpyEditor*>(plugin->Plugin().getEditor());
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override
    {
        plugin.reset();
        if (!dpy)
            return;
        for (::Window w : hostWindows)
            XDestroyWindow(dpy, w);
        XSync(dpy, 0);
        XCloseDisplay(dpy);
    }

    ::Window MakeHostWindow(int x, int y, int w, int h)
    {
        const ::Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(w),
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

    // Opens the editor through the host's dispatcher; the child window.
    ::Window OpenEditor(bool idleThread = false)
    {
        editor->SetUseIdleThread(idleThread);
        EXPECT_EQ(plugin->host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
        const std::vector<::Window> children = Children(parent);
        EXPECT_EQ(children.size(), 1u);
        return children.empty() ? 0 : children[0];
    }
    void Idle(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            plugin->host.Dispatch(effEditIdle);
    }
    template <class Pred>
    bool IdleUntil(Pred pred)
    {
        for (int i = 0; i < 5000; ++i)
        {
            Idle();
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }

    std::vector<uint32_t> Grab(::Window window, int w, int h)
    {
        XSync(dpy, 0);
        std::vector<uint32_t> out;
        XImage* image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                                  ZPixmap);
        if (!image)
            return out;
        out.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
        XDestroyImage(image);
        return out;
    }
    static void WriteScreenshot(const std::string& name, int w, int h, const std::vector<uint32_t>& rgb)
    {
        mkdir(BREVILON_SCREENSHOT_DIR, 0755);
        std::vector<uint32_t> argb(rgb.size());
        std::transform(rgb.begin(), rgb.end(), argb.begin(), [](uint32_t p) { return p | 0xFF000000u; });
        const std::vector<uint8_t> png = brevilon::test::EncodeRgbaPng(w, h, argb);
        std::ofstream(std::string(BREVILON_SCREENSHOT_DIR) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    // The window's size as the editor gives it.
    void WindowSize(int* w, int* h)
    {
        ERect* rect = nullptr;
        plugin->host.Dispatch(effEditGetRect, 0, 0, &rect);
        *w = rect ? rect->right - rect->left : 0;
        *h = rect ? rect->bottom - rect->top : 0;
    }
    // A click (button 1 or 3) at a logical point of the editor.
    void Click(::Window child, int lx, int ly, int button = 1)
    {
        // Windows of other programs on the shared server stay below ours.
        XRaiseWindow(dpy, parent);
        const float scale = editor->GetViewScale();
        int sx = 0;
        int sy = 0;
        ::Window unused = 0;
        XTranslateCoordinates(dpy, child, DefaultRootWindow(dpy), static_cast<int>(static_cast<float>(lx) * scale),
                              static_cast<int>(static_cast<float>(ly) * scale), &sx, &sy, &unused);
        XTestFakeMotionEvent(dpy, -1, sx, sy, 0);
        XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), 1, 0);
        XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), 0, 0);
        XSync(dpy, 0);
    }

    brevilon::test::TempHome home;
    Display* dpy = nullptr;
    ::Window parent = 0;
    std::vector<::Window> hostWindows;
    std::unique_ptr<PluginInHost> plugin;
    SpyEditor* editor = nullptr;
};

}  // namespace VQ6::test

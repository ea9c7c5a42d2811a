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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/VQ6LayerEdit.h"
#include "editor/VQ6VstEditor.h"
#include "editor/skin_parts.h"
#include "framework/TgxLocks.h"
#include "tests/plugin/plugin_test_kit.h"
#include "tests/x11/x11_editor_fixture.h"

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
    using CVQ6VstEditor::IdleWakeWanted;
    using CVQ6VstEditor::IsIdleCalm;
    using CVQ6VstEditor::IsIdleSleeping;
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

#ifdef BREVILON_SCREENSHOT_DIR
using brevilon::test::WriteScreenshot;
#endif

// The plugin in the test host with its editor (of class Editor) and a host
// window for it on the test's own connection; the X helpers of the editor
// tests (idle ticks, clicks at logical points).
template <class Editor>
class EditorOnScreen : public brevilon::test::X11HostScreen
{
protected:
    void SetUp() override
    {
        X11HostScreen::SetUp();
        if (HasFatalFailure())
            return;
        parent = MakeHostWindow(10, 10, 1600, 1040);
        plugin = std::make_unique<PluginInHost>();
        editor = dynamic_cast<Editor*>(plugin->Plugin().getEditor());
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override
    {
        plugin.reset();
        X11HostScreen::TearDown();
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

    // The window's size as the editor gives it.
    void WindowSize(int* w, int* h)
    {
        ERect* rect = nullptr;
        plugin->host.Dispatch(effEditGetRect, 0, 0, &rect);
        *w = rect ? rect->right - rect->left : 0;
        *h = rect ? rect->bottom - rect->top : 0;
    }
    // The screen point of a logical point of the editor's window, the host's
    // window raised first (windows of other programs on the shared server
    // stay below ours).
    void ToScreenRaised(::Window child, int lx, int ly, int* sx, int* sy)
    {
        XRaiseWindow(dpy, parent);
        const float scale = editor->GetViewScale();
        ToScreen(child, static_cast<int>(static_cast<float>(lx) * scale), static_cast<int>(static_cast<float>(ly) * scale),
                 sx, sy);
    }
    // A click (button 1 or 3) at a logical point of the editor.
    void Click(::Window child, int lx, int ly, int button = 1)
    {
        int sx = 0;
        int sy = 0;
        ToScreenRaised(child, lx, ly, &sx, &sy);
        XTestFakeMotionEvent(dpy, -1, sx, sy, 0);
        XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), 1, 0);
        XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), 0, 0);
        XSync(dpy, 0);
    }

    brevilon::test::TempHome home;
    std::unique_ptr<PluginInHost> plugin;
    Editor* editor = nullptr;
};

// The product's own editor (no spy) opened into the host window: its child
// window and its edit page; closed again at the end of the test.
class OpenedEditorScreen : public EditorOnScreen<CVQ6VstEditor>
{
protected:
    void SetUp() override
    {
        static const bool installed = [] {
            InstallVQ6EditorParts();
            return true;
        }();
        (void)installed;
        EditorOnScreen::SetUp();
        if (HasFatalFailure())
            return;
        child = OpenEditor();
        ASSERT_FALSE(HasFailure());
        Idle(2);
        page = editor->GetEditPage();
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        if (plugin)
            plugin->host.Dispatch(effEditClose);
        EditorOnScreen::TearDown();
    }

    CVQ6Vst& Vst() { return plugin->Plugin(); }
    CTgxControl* Control(int32_t kind, int32_t row) { return page->GetControl(kind, row); }

    ::Window child = 0;
    CVQ6LayerEdit* page = nullptr;
};

// The editor on the screen with the spying edit page.
class EditorScreen : public EditorOnScreen<SpyEditor>
{
protected:
    void SetUp() override
    {
        InstallSpyEditor();
        EditorOnScreen::SetUp();
    }
};

}  // namespace VQ6::test

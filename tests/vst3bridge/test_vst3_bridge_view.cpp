// The bridge's editor view as a VST3 host uses it, over the probe plugin
// library: which views are made, the view's answers, opening the plugin's
// editor in the host's window with its size, resizing through the host's
// frame, idle calls from the frame's run loop, and closing. On the X server
// the probe's editor window becomes a child of the host's window; the
// instrument's own editor shows in a window made by the test.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VST3Wrapper/Vst2HostContext.h"
#include "VST3Wrapper/Vst2To3BridgePlugin.h"
#include "VST3Wrapper/Vst3Editor.h"
#include "tests/common/temp_home.h"
#include "tests/vst3bridge/bridge_test_kit.h"
#include "tests/x11/x11_screen.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using brevilon::test::Bridge;
using brevilon::test::Colours;
using brevilon::test::ProbeLibrary;
using brevilon::test::ScopedEnv;
using brevilon::test::TestFrame;
using trov::vst3wrapper::hostCallback;
using trov::vst3wrapper::Vst3Editor;

// A fixed non-zero handle that is never a real X window. With the probe's "nox" editor the tests
// only check that this same number comes back as the editor's parent and in the host context's
// editorParent.
void* FakeParent()
{
    return reinterpret_cast<void*>(uintptr_t{0x1234});
}

// True only for a rect at the origin with the given size. ViewRect(0, 0, 500, 350) matches 500 x
// 350, but ViewRect(10, 0, 510, 350) does not, even though its width is also 500.
bool SameRect(const ViewRect& a, int32 width, int32 height)
{
    return a.left == 0 && a.top == 0 && a.getWidth() == width && a.getHeight() == height;
}

// Each test gets a temporary home, the probe's folder as the plugin folder, and the probe's editor
// in "nox" mode. A test that needs another mode declares its own ScopedEnv inside its body, after
// these members have been set.
class BridgeView : public ::testing::Test
{
protected:
    brevilon::test::TempHome home_;
    ScopedEnv pluginDir_{"BREVILON_PLUGIN_DIR", BRIDGE_PROBE_DIR};
    ScopedEnv editor_{"BRIDGE_PROBE_EDITOR", "nox"};
};

TEST_F(BridgeView, OnlyAnEditorViewOfAPluginWithAnEditor)
{
    {
        // An empty editor mode makes the probe report no editor, so the bridge refuses even the
        // kEditor view type.
        ScopedEnv none("BRIDGE_PROBE_EDITOR", "");
        Bridge bridge;
        EXPECT_EQ(bridge->createView(ViewType::kEditor), nullptr) << "the plugin has no editor";
    }
    Bridge bridge;
    // Only the exact kEditor type string gives a view. Null, another name or a different letter
    // case all get nullptr.
    EXPECT_EQ(bridge->createView(nullptr), nullptr);
    EXPECT_EQ(bridge->createView("editor2"), nullptr);
    EXPECT_EQ(bridge->createView("Editor"), nullptr);
    IPtr<IPlugView> view(bridge->createView(ViewType::kEditor), false);
    ASSERT_TRUE(view);

    struct Type
    {
        FIDString type;
        tresult result;
    };
    // Only the X11 embed type is taken, and the match is exact: the same name with a trailing
    // space is refused, and so is null.
    for (const Type& t : {Type{kPlatformTypeX11EmbedWindowID, kResultTrue}, Type{kPlatformTypeHWND, kResultFalse},
                          Type{kPlatformTypeNSView, kResultFalse}, Type{kPlatformTypeHIView, kResultFalse},
                          Type{"X11EmbedWindowID ", kResultFalse}, Type{nullptr, kResultFalse}})
        EXPECT_EQ(view->isPlatformTypeSupported(t.type), t.result) << (t.type ? t.type : "null");

    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    // 400 x 300 is the probe editor's size, which the view reports before anything is attached.
    EXPECT_TRUE(SameRect(size, 400, 300));
    EXPECT_EQ(view->getSize(nullptr), kResultFalse);

    // The plugin's editor keeps its own size and scale, and takes its own input.
    EXPECT_EQ(view->canResize(), kResultFalse);
    // Refused in the same way as canResize, because the editor's size comes from the plugin, not
    // from the host.
    EXPECT_EQ(view->checkSizeConstraint(&size), kResultFalse);
    EXPECT_EQ(view->onWheel(1.0f), kResultFalse);
    EXPECT_EQ(view->onKeyDown('a', 0, 0), kResultFalse);
    EXPECT_EQ(view->onKeyUp('a', 0, 0), kResultFalse);
    EXPECT_EQ(view->onFocus(true), kResultFalse);
    FUnknownPtr<IPlugViewContentScaleSupport> scale(view);
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultFalse);
    // attached needs both a non-null parent and the X11 type. Both refusals happen before any
    // editor is opened.
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(view->attached(FakeParent(), kPlatformTypeHWND), kResultFalse);
    ProbeLibrary probe;
    probe.ClearLog();  // counts from here
    EXPECT_EQ(probe.Count(effEditOpen), 0);
}

TEST_F(BridgeView, OpensResizesIdlesAndClosesThePluginsEditor)
{
    Bridge bridge;
    ProbeLibrary probe;
    probe.ClearLog();  // counts from here
    auto* context = bridge->hostContext();
    TestFrame frame;
    IPtr<IPlugView> view(bridge->createView(ViewType::kEditor), false);
    ASSERT_TRUE(view);
    // The frame is set before attached so that, at open, the view can ask the host to resize and
    // can register its idle timer.
    EXPECT_EQ(view->setFrame(&frame), kResultOk);

    ASSERT_EQ(view->attached(FakeParent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(probe.Count(effEditOpen), 1);
    EXPECT_EQ(probe.Editor().parent, 0x1234u);
    // attached opens the editor once, hands it the parent handle unchanged, and idles it once
    // straight away.
    EXPECT_EQ(probe.Count(effEditIdle), 1) << "one idle call when it opens";
    EXPECT_TRUE(context->editorOpen);
    EXPECT_EQ(context->editorParent, 0x1234u);
    // The host's window takes the editor's size.
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_TRUE(SameRect(frame.resizes[0], 400, 300));
    // The host's run loop drives the editor's idle calls.
    ASSERT_EQ(frame.timers.size(), 1u);
    EXPECT_EQ(frame.timers[0].second, Vst3Editor::kIdleIntervalMs);
    for (int i = 0; i < 3; ++i)
        frame.FireTimers();
    // 1 idle at open plus 3 timer fires gives 4.
    EXPECT_EQ(probe.Count(effEditIdle), 4);
    // So do the plugin's own requests for idle.
    AEffect* effect = bridge->vst2Effect();
    // The plugin's own audioMasterIdle idles the open editor once more, so the count becomes 5.
    EXPECT_EQ(hostCallback(effect, audioMasterIdle, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(probe.Count(effEditIdle), 5);

    // One editor at a time.
    EXPECT_EQ(bridge->createView(ViewType::kEditor), nullptr);

    // The editor asks for a new size: the host's frame is asked, confirms
    // with onSize, and the view reports the editor's new size.
    EXPECT_EQ(probe.ResizeEditor(500, 350), 1);
    // The editor's request went to the frame as a second resize. TestFrame::resizeView then calls
    // onSize, which the view answers with the new size.
    ASSERT_EQ(frame.resizes.size(), 2u);
    EXPECT_TRUE(SameRect(frame.resizes[1], 500, 350));
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_TRUE(SameRect(size, 500, 350));
    // A size the host gives is taken without asking the host again.
    ViewRect given(0, 0, 500, 350);
    // onSize called directly does not go back through resizeView, so the frame's record stays at
    // two requests.
    EXPECT_EQ(view->onSize(&given), kResultOk);
    EXPECT_EQ(frame.resizes.size(), 2u);
    // A host that refuses: the editor hears so.
    frame.refuseResize = true;
    // With refuseResize set, the frame still records the request (a third one) but returns false
    // without calling onSize. ResizeEditor therefore sees 0.
    EXPECT_EQ(probe.ResizeEditor(640, 480), 0);
    EXPECT_EQ(hostCallback(effect, audioMasterSizeWindow, 0, 480, nullptr, 0.0f), 0) << "no width";
    frame.refuseResize = false;

    // Removal closes the editor, clears the context's open flag and parent, unregisters the idle
    // timer and releases the run loop the view held.
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(probe.Count(effEditClose), 1);
    EXPECT_FALSE(context->editorOpen);
    EXPECT_EQ(context->editorParent, 0u);
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_EQ(frame.Refs(), 1u) << "the run loop is given back";
    // No timers are left, so firing does nothing and the idle count stays at 5.
    frame.FireTimers();
    EXPECT_EQ(probe.Count(effEditIdle), 5);
    EXPECT_EQ(hostCallback(effect, audioMasterIdle, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(probe.Count(effEditIdle), 5) << "no idle for a closed editor";
    EXPECT_EQ(probe.ResizeEditor(400, 300), 0) << "no window to resize";
    view->setFrame(nullptr);

    // After removal a new view opens the editor again.
    IPtr<IPlugView> again(bridge->createView(ViewType::kEditor), false);
    ASSERT_TRUE(again);
    again->setFrame(&frame);
    // A fresh view opens the editor a second time on the same bridge.
    ASSERT_EQ(again->attached(FakeParent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(probe.Count(effEditOpen), 2);
    // A view made earlier cannot take the open editor over.
    EXPECT_EQ(view->attached(FakeParent(), kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(again->removed(), kResultOk);
    EXPECT_EQ(probe.Count(effEditClose), 2);
    again->setFrame(nullptr);
}

TEST_F(BridgeView, AnEditorThatFailsToOpenIsStillClosed)
{
    // The probe's editor refuses to open, so attached fails. Yet the context still counts the
    // editor as open, which blocks a new view until removed closes it.
    ScopedEnv refuses("BRIDGE_PROBE_EDITOR_REFUSES", "1");
    Bridge bridge;
    ProbeLibrary probe;
    probe.ClearLog();  // counts from here
    TestFrame frame;
    IPtr<IPlugView> view(bridge->createView(ViewType::kEditor), false);
    ASSERT_TRUE(view);
    view->setFrame(&frame);
    EXPECT_EQ(view->attached(FakeParent(), kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_TRUE(bridge->hostContext()->editorOpen);
    // While the failed editor is still counted as open, a second view is refused as well.
    EXPECT_EQ(bridge->createView(ViewType::kEditor), nullptr);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(probe.Count(effEditClose), 1);
    EXPECT_FALSE(bridge->hostContext()->editorOpen);
    IPtr<IPlugView> again(bridge->createView(ViewType::kEditor), false);
    EXPECT_TRUE(again);
    view->setFrame(nullptr);
}

TEST_F(BridgeView, WithoutARunLoopTheEditorIdlesWhenItAsks)
{
    Bridge bridge;
    ProbeLibrary probe;
    probe.ClearLog();  // counts from here
    TestFrame frame;
    // Without the run-loop interface, TestFrame's queryInterface gives no IRunLoop. No timer is
    // registered, so the editor idles only at open and when the plugin asks.
    frame.withRunLoop = false;
    IPtr<IPlugView> view(bridge->createView(ViewType::kEditor), false);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(FakeParent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_EQ(probe.Count(effEditIdle), 1);
    hostCallback(bridge->vst2Effect(), audioMasterIdle, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(probe.Count(effEditIdle), 2);
    view->removed();
    view->setFrame(nullptr);

    // Without any frame the editor opens at its own size.
    IPtr<IPlugView> bare(bridge->createView(ViewType::kEditor), false);
    // With no frame there is nobody to ask, so the editor's resize request is answered with 0.
    ASSERT_EQ(bare->attached(FakeParent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(probe.ResizeEditor(500, 350), 0);
    bare->removed();
}

TEST_F(BridgeView, AViewLetGoWhileAttachedClosesTheEditor)
{
    Bridge bridge;
    ProbeLibrary probe;
    probe.ClearLog();  // counts from here
    TestFrame frame;
    {
        // The only reference to the view is dropped at the end of this block, while the editor is
        // still attached.
        IPtr<IPlugView> view(bridge->createView(ViewType::kEditor), false);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(FakeParent(), kPlatformTypeX11EmbedWindowID), kResultOk);
    }
    EXPECT_EQ(probe.Count(effEditClose), 1);
    EXPECT_FALSE(bridge->hostContext()->editorOpen);
    EXPECT_TRUE(frame.timers.empty());
    // The view held the bridge; letting it go gave it back.
    bridge->addRef();
    // addRef followed by release returning 1 shows that only the Bridge holder's own reference is
    // left.
    EXPECT_EQ(bridge->release(), 1u);
}

// ---------------------------------------------------------------------------
// On the X server

int IgnoreXErrors(Display*, XErrorEvent*)
{
    // Xlib's default error handler ends the process. This handler lets X errors pass instead, for
    // example the failed attribute query on a child window that is already gone.
    return 0;
}

// A host's window on the X server, made by the test.
class HostWindow
{
public:
    // display stays null when no X server can be opened. Each test that needs one checks it first,
    // and the destructor then does nothing.
    HostWindow()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        XSetErrorHandler(IgnoreXErrors);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 20, 20, 1200, 800, 0, 0, 0x202020);
        XMapWindow(display, window);
        // Mapping and syncing ensures the window exists on the server before its id is handed to
        // the plugin as a parent.
        XSync(display, False);
    }
    ~HostWindow()
    {
        if (!display)
            return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    // The X window id itself, carried in the void* parent that kPlatformTypeX11EmbedWindowID
    // expects.
    void* Handle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }

    std::vector<Window> Children() const
    {
        // Syncing first lets requests queued on this connection finish before the tree is read.
        XSync(display, False);
        Window root = 0, parent = 0;
        Window* list = nullptr;
        unsigned count = 0;
        std::vector<Window> out;
        // On failure the result is an empty vector. The list Xlib allocates is freed either way.
        if (XQueryTree(display, window, &root, &parent, &list, &count))
            out.assign(list, list + count);
        if (list)
            XFree(list);
        return out;
    }
    // The size of a window, or 0 x 0 when it is gone.
    std::pair<int, int> SizeOf(Window w) const
    {
        XWindowAttributes attributes{};
        // This fails for a destroyed window. Because of the installed handler the error is
        // ignored, and 0 x 0 is returned.
        if (!XGetWindowAttributes(display, w, &attributes))
            return {0, 0};
        return {attributes.width, attributes.height};
    }
    // The pixels of the window's top left width x height, as 0xRRGGBB.
    std::vector<uint32_t> Grab(int width, int height) const
    {
        XSync(display, False);
        return brevilon::test::GrabPixels(display, window, 0, 0, width, height);
    }

    Display* display = nullptr;
    Window window = 0;
};

TEST_F(BridgeView, ThePluginsEditorWindowLivesInTheHostsWindow)
{
    ScopedEnv x11("BRIDGE_PROBE_EDITOR", "x11");
    HostWindow host;
    ASSERT_NE(host.display, nullptr) << "needs a display (scripts/test runs the tests under Xvfb)";
    Bridge bridge;
    ProbeLibrary probe;
    TestFrame frame;
    IPtr<IPlugView> view(bridge->createView(ViewType::kEditor), false);
    ASSERT_TRUE(view);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(host.Handle(), kPlatformTypeX11EmbedWindowID), kResultOk);

    // The probe records the window it made for its editor. It must be a direct child of the host's
    // window, at the editor's size.
    const Window child = probe.Editor().child;
    ASSERT_NE(child, 0u);
    EXPECT_EQ(host.Children(), std::vector<Window>{child});
    EXPECT_EQ(host.SizeOf(child), std::make_pair(400, 300));
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_TRUE(SameRect(frame.resizes[0], 400, 300));

    EXPECT_EQ(probe.ResizeEditor(520, 330), 1);
    // The editor's resize request changed the real child window, not only the size the frame
    // recorded.
    EXPECT_EQ(host.SizeOf(child), std::make_pair(520, 330));
    ASSERT_EQ(frame.resizes.size(), 2u);
    EXPECT_TRUE(SameRect(frame.resizes[1], 520, 330));

    EXPECT_EQ(view->removed(), kResultOk);
    // After removal the host's window has no children left.
    EXPECT_TRUE(host.Children().empty());
    view->setFrame(nullptr);
}

TEST(BridgeViewWithoutTheLibrary, TheHostLogAndTheViewSayWhyThereIsNoSound)
{
    brevilon::test::TempHome home;
    // The folder exists but is empty, and its name contains spaces, so the log must name it
    // exactly as given.
    const std::string nowhere = (home.Root() / "no library here").string();
    std::filesystem::create_directories(nowhere);
    ScopedEnv dir("BREVILON_PLUGIN_DIR", nowhere);

    // One line in the host's log, naming the folders looked in; a second
    // instance adds none.
    testing::internal::CaptureStderr();
    Bridge bridge;
    const std::string log = testing::internal::GetCapturedStderr();
    // Without the library there is no effect, and the bridge offers no audio output bus.
    ASSERT_EQ(bridge->vst2Effect(), nullptr);
    EXPECT_EQ(bridge->getBusCount(kAudio, kOutput), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    // rfind starting at position 0 can only match at the start, so this checks that the log line
    // begins with the prefix.
    EXPECT_EQ(log.rfind("BrevilonVst3: ", 0), 0u) << log;
    EXPECT_NE(log.find("Brevilon.so was not found"), std::string::npos) << log;
    EXPECT_NE(log.find(nowhere), std::string::npos) << log;
    testing::internal::CaptureStderr();
    {
        Bridge second;
    }
    // A second instance that fails the same way writes nothing more to stderr.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // The editor view shows the same in the host's window.
    HostWindow host;
    ASSERT_NE(host.display, nullptr) << "needs a display (scripts/test runs the tests under Xvfb)";
    TestFrame frame;
    IPtr<IPlugView> view(bridge->createView(ViewType::kEditor), false);
    ASSERT_TRUE(view);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    // The notice panel has its own fixed size, taken from Vst3Editor's constants.
    EXPECT_TRUE(SameRect(size, Vst3Editor::kNoticeWidth, Vst3Editor::kNoticeHeight));
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(host.Handle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    IPtr<IPlugView> second(bridge->createView(ViewType::kEditor), false);
    EXPECT_FALSE(second) << "one view at a time";
    ASSERT_EQ(host.Children().size(), 1u);
    EXPECT_EQ(host.SizeOf(host.Children()[0]),
              std::make_pair(int{Vst3Editor::kNoticeWidth}, int{Vst3Editor::kNoticeHeight}));
    EXPECT_FALSE(frame.timers.empty()) << "the panel redraws from the host's run loop";

    // Dark text on a light panel.
    std::vector<uint32_t> pixels;
    size_t dark = 0;
    // Tries up to 50 times, about 10 ms apart, and stops once more than 200 dark pixels appear.
    // Brightness is judged by the low byte (blue) of each 0xRRGGBB pixel: below 0x40 counts as
    // dark, above 0xC0 as light.
    for (int i = 0; i < 50 && dark < 200; ++i)
    {
        frame.FireTimers();
        usleep(10000);
        pixels = host.Grab(Vst3Editor::kNoticeWidth, Vst3Editor::kNoticeHeight);
        dark = static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFF) < 0x40; }));
    }
    const auto light = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFF) > 0xC0; });
    EXPECT_GT(dark, 200u) << "the text is drawn";
    // More than half of the panel's pixels must be light.
    EXPECT_GT(light, static_cast<long>(pixels.size() / 2));
    if (!pixels.empty())
        brevilon::test::WriteScreenshot("vst3_bridge_no_library.png", Vst3Editor::kNoticeWidth,
                                        Vst3Editor::kNoticeHeight, pixels);

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(host.Children().empty());
    EXPECT_TRUE(frame.timers.empty());
    view->setFrame(nullptr);
}

TEST(BridgeViewOfTheInstrument, ShowsTheInstrumentsEditorInTheHostsWindow)
{
    brevilon::test::TempHome home;
    // This test loads the real instrument rather than the probe, so its editor size is whatever
    // the instrument reports.
    ScopedEnv dir("BREVILON_PLUGIN_DIR", BREVILON_PLUGIN_FOLDER);
    HostWindow host;
    ASSERT_NE(host.display, nullptr) << "needs a display (scripts/test runs the tests under Xvfb)";
    Bridge bridge;
    ASSERT_NE(bridge->vst2Effect(), nullptr);
    TestFrame frame;
    IPtr<IPlugView> view(bridge->createView(ViewType::kEditor), false);
    ASSERT_TRUE(view);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    const int32 w = size.getWidth();
    const int32 h = size.getHeight();
    // Larger than the probe's 400 x 300, which shows the size came from the instrument's own
    // editor.
    EXPECT_GT(w, 400);
    EXPECT_GT(h, 300);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(host.Handle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_FALSE(frame.resizes.empty());
    // The last resize request the host received equals the size the view reported.
    EXPECT_TRUE(SameRect(frame.resizes.back(), w, h));
    ASSERT_EQ(host.Children().size(), 1u) << "the editor's window is the host window's child";
    EXPECT_EQ(host.SizeOf(host.Children()[0]), std::make_pair(static_cast<int>(w), static_cast<int>(h)));

    // The host's run loop drives the editor until its panel shows.
    std::vector<uint32_t> pixels;
    // Up to 500 fires, about 10 ms apart. The window is grabbed only on every tenth pass (i = 9,
    // 19, …), and the loop stops once more than 20 distinct colours show.
    for (int i = 0; i < 500; ++i)
    {
        frame.FireTimers();
        usleep(10000);
        if (i % 10 != 9)
            continue;
        pixels = host.Grab(w, h);
        if (Colours(pixels) > 20)
            break;
    }
    EXPECT_GT(Colours(pixels), 20u) << "the editor painted its panel";
    if (!pixels.empty())
        brevilon::test::WriteScreenshot("vst3_bridge_editor.png", w, h, pixels);

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(host.Children().empty()) << "the editor's window is gone";
    view->setFrame(nullptr);
}

}  // namespace

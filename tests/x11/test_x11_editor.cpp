// The editor as a real X11 child window: it opens into a window the test made
// on its own connection and is its only child; presented frames reach the
// screen; XTest clicks, the wheel and keys reach a layer at logical points;
// double clicks are synthesised; a host window destroyed under the editor
// does not end the process; opening and closing leaks no windows, threads,
// connections or shared memory.

// The fixture first: it includes gtest before Xlib, whose macros (None) gtest
// would trip over.
#include "tests/x11/x11_editor_fixture.h"

#include <dirent.h>
#include <sys/stat.h>

#include <X11/keysym.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window.h"
#include "tests/x11/x11_screen.h"

using namespace brevilon::test;

namespace {

int CountEntries(const char* dir)
{
    int count = 0;
    if (DIR* d = opendir(dir))
    {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                ++count;
        closedir(d);
    }
    return count;
}

// Segments of shared memory the process has attached.
int CountSharedSegments()
{
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        count += line.find("SYSV") != std::string::npos;
    return count;
}

// Turns presenting through shared memory off for the editors opened while it lives.
struct WithoutSharedMemory
{
    WithoutSharedMemory() { setenv("BREVILON_X11_NO_SHM", "1", 1); }
    ~WithoutSharedMemory() { unsetenv("BREVILON_X11_NO_SHM"); }
};

bool Contains(const std::vector<std::string>& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

using X11Editor = X11Fixture;

// Frames reach the screen the same through memory shared with the server
// (when it offers that) and through the socket.
class X11EditorPresents : public X11Fixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(X11EditorPresents, OpensAsTheParentsOnlyChildAndPresentsTheScaledImage)
{
    const bool shared = GetParam();
    std::optional<WithoutSharedMemory> noShm;
    if (!shared)
        noShm.emplace();
    PatternEditor editor(&effect, &log, 800, 600);
    const int segments = CountSharedSegments();
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(parent)));
    const std::vector<::Window> children = Children(parent);
    ASSERT_EQ(children.size(), 1u);
    const ::Window child = children[0];

    struct Case
    {
        float scale;
        int w, h, boundary;  // the window's size and the first column of the right half
    };
    for (const Case& c : {Case{0.5f, 400, 300, 200}, Case{0.8f, 640, 480, 320}})
    {
        ASSERT_TRUE(editor.SetScale(c.scale));
        XWindowAttributes attributes;
        ASSERT_TRUE(IdleUntil(editor, [&] {
            XGetWindowAttributes(dpy, child, &attributes);
            return attributes.width == c.w && attributes.height == c.h;
        }));
        editor.RedrawAll(true);  // composes and presents at once
        int opcode = 0, event = 0, error = 0;
        if (shared && XQueryExtension(dpy, "MIT-SHM", &opcode, &event, &error))
            EXPECT_EQ(CountSharedSegments(), segments + 1);
        else
            EXPECT_EQ(CountSharedSegments(), segments);
        const std::vector<uint32_t> pixels = Grab(child, c.w, c.h);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(c.w) * c.h);
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * c.w + x]; };
        // The bands end exactly at the scaled boundary, in full colour.
        EXPECT_EQ(at(c.boundary - 1, 60), PatternEditor::kLeft & 0xFFFFFFu) << c.scale;
        EXPECT_EQ(at(c.boundary, 60), PatternEditor::kRight & 0xFFFFFFu) << c.scale;
        EXPECT_EQ(at(2, c.h / 3), PatternEditor::kLeft & 0xFFFFFFu);
        EXPECT_EQ(at(c.w - 1, c.h / 3), PatternEditor::kRight & 0xFFFFFFu);
        if (shared)
            WriteScreenshot("x11_editor_scale_" + std::to_string(static_cast<int>(c.scale * 100)) + ".png", c.w,
                            c.h, pixels);
    }
    editor.close();
    EXPECT_EQ(CountSharedSegments(), segments);
}

INSTANTIATE_TEST_SUITE_P(SharedMemoryAndSocket, X11EditorPresents, ::testing::Values(true, false));

TEST_F(X11Editor, TheIdleThreadShowsTheLayersAndRepaintsAnExposedWindow)
{
    PatternEditor editor(&effect, &log, 400, 300);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(parent)));
    const ::Window child = Children(parent).at(0);
    const uint32_t right = PatternEditor::kRight & 0xFFFFFFu;
    auto shown = [&] {
        const std::vector<uint32_t> pixels = Grab(child, 400, 300);
        return !pixels.empty() && pixels[10 * 400 + 390] == right;
    };
    // The shown layer is composed and presented by the idle thread.
    ASSERT_TRUE(IdleUntil(editor, shown));
    EXPECT_TRUE(editor.IsIdleThreadRunning());

    // Someone paints over the window and it is exposed: the next tick repaints.
    GC gc = XCreateGC(dpy, child, 0, nullptr);
    XSetForeground(dpy, gc, 0x00FF00);
    XFillRectangle(dpy, child, gc, 0, 0, 400, 300);
    XFreeGC(dpy, gc);
    XSync(dpy, False);
    ASSERT_FALSE(shown());
    XClearArea(dpy, child, 0, 0, 0, 0, True);
    XFlush(dpy);
    EXPECT_TRUE(IdleUntil(editor, shown));
}

TEST_F(X11Editor, XTestClicksAndTheWheelReachTheLayerAtLogicalPoints)
{
    PatternEditor editor(&effect, &log, 800, 600);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(parent)));
    editor.SetScale(0.5f);
    const ::Window child = Children(parent).at(0);
    editor.idle();
    log.Take();
    int sx = 0;
    int sy = 0;
    ToScreen(child, 30, 20, &sx, &sy);
    XTestFakeMotionEvent(dpy, -1, sx, sy, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XTestFakeButtonEvent(dpy, 4, True, 0);
    XTestFakeButtonEvent(dpy, 4, False, 0);
    XTestFakeButtonEvent(dpy, 5, True, 0);
    XTestFakeButtonEvent(dpy, 5, False, 0);
    XTestFakeButtonEvent(dpy, 3, True, 0);
    XTestFakeButtonEvent(dpy, 3, False, 0);
    XFlush(dpy);
    std::vector<std::string> events;
    ASSERT_TRUE(IdleUntil(editor, [&] {
        for (std::string& e : log.Take())
            events.push_back(std::move(e));
        return Contains(events, "L:RUp 60,40 k0");
    }));
    // Window (30, 20) at 0.5 is logical (60, 40); the wheel is axis 1.
    std::vector<std::string> buttons;
    std::copy_if(events.begin(), events.end(), std::back_inserter(buttons),
                 [](const std::string& e) { return e.rfind("L:Move", 0) != 0; });
    EXPECT_EQ(buttons, (std::vector<std::string>{"L:LDown 60,40 k0", "L:LUp 60,40 k0", "L:Wheel1:120 60,40 k0",
                                                 "L:Wheel1:-120 60,40 k0", "L:RDown 60,40 k0", "L:RUp 60,40 k0"}));
    EXPECT_TRUE(Contains(events, "L:Move 60,40 k0"));
    EXPECT_EQ(log.lockMisses, 0);
}

TEST_F(X11Editor, SecondPressSoonAndNearIsADoubleClick)
{
    PatternEditor editor(&effect, &log, 800, 600);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(parent)));
    const ::Window child = Children(parent).at(0);
    editor.idle();
    log.Take();
    // Events with chosen times, so the rule is tested without the clock.
    auto send = [&](int type, unsigned int button, Time time, int x, int y) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = dpy;
        e.xbutton.window = child;
        e.xbutton.root = DefaultRootWindow(dpy);
        e.xbutton.time = time;
        e.xbutton.x = x;
        e.xbutton.y = y;
        ToScreen(child, x, y, &e.xbutton.x_root, &e.xbutton.y_root);
        e.xbutton.button = button;
        e.xbutton.same_screen = True;
        XSendEvent(dpy, child, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    };
    send(ButtonPress, 1, 5000, 10, 10);
    send(ButtonRelease, 1, 5050, 10, 10);
    send(ButtonPress, 1, 5200, 11, 9);
    send(ButtonRelease, 1, 5250, 11, 9);
    send(ButtonPress, 1, 5300, 11, 9);  // a third press starts over
    send(ButtonRelease, 1, 5310, 11, 9);
    send(ButtonPress, 1, 6000, 11, 9);  // too late for a double click
    send(ButtonPress, 3, 6100, 50, 50);
    send(ButtonPress, 3, 6200, 50, 50);
    XFlush(dpy);
    std::vector<std::string> events;
    ASSERT_TRUE(IdleUntil(editor, [&] {
        for (std::string& e : log.Take())
            events.push_back(std::move(e));
        return events.size() >= 9;
    }));
    EXPECT_EQ(events, (std::vector<std::string>{"L:LDown 10,10 k0", "L:LUp 10,10 k0", "L:LDbl 11,9 k0",
                                                "L:LUp 11,9 k0", "L:LDown 11,9 k0", "L:LUp 11,9 k0",
                                                "L:LDown 11,9 k0", "L:RDown 50,50 k0", "L:RDbl 50,50 k0"}));
}

TEST_F(X11Editor, KeysReachTheListenerThatHoldsTheWindowsKeyFocus)
{
    PatternEditor editor(&effect, &log, 800, 600);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(parent)));
    const ::Window child = Children(parent).at(0);
    FocusProbe focus(&log, "F");
    {
        CTgxUiLock guard;
        editor.SetKeyFocus(&focus);
    }
    // The X focus moves to the editor's window.
    ASSERT_TRUE(IdleUntil(editor, [&] {
        ::Window focused = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focused, &revert);
        return focused == child;
    }));
    log.Take();
    auto tap = [&](KeySym keysym) {
        const KeyCode code = XKeysymToKeycode(dpy, keysym);
        XTestFakeKeyEvent(dpy, code, True, 0);
        XTestFakeKeyEvent(dpy, code, False, 0);
    };
    tap(XK_a);
    tap(XK_Left);
    tap(XK_period);
    const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    XTestFakeKeyEvent(dpy, shift, True, 0);
    tap(XK_b);
    XTestFakeKeyEvent(dpy, shift, False, 0);
    tap(XK_Return);
    XFlush(dpy);
    std::vector<std::string> events;
    ASSERT_TRUE(IdleUntil(editor, [&] {
        for (std::string& e : log.Take())
            events.push_back(std::move(e));
        return Contains(events, "F:KeyUp 13 k0");
    }));
    for (const char* expected : {"F:KeyDown 65 k0", "F:Char 97 k0", "F:KeyUp 65 k0", "F:KeyDown 28 k0",
                                 "F:KeyUp 28 k0", "F:Char 46 k0", "F:KeyDown 66 k1", "F:Char 66 k0",
                                 "F:KeyDown 13 k0"})
        EXPECT_TRUE(Contains(events, expected)) << expected;

    // Releasing the focus hands the keyboard back to the host's window.
    {
        CTgxUiLock guard;
        editor.ReleaseKeyFocus(nullptr);
    }
    ASSERT_TRUE(IdleUntil(editor, [&] {
        ::Window focused = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focused, &revert);
        return focused == parent;
    }));
}

TEST_F(X11Editor, HostWindowDestroyedBeforeCloseDoesNotEndTheProcess)
{
    PatternEditor editor(&effect, &log, 400, 300);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(parent)));
    editor.SetScale(0.5f);
    editor.idle();  // the idle thread runs
    auto* native = dynamic_cast<brevilon::x11::X11Window*>(editor.GetNativeWindow());
    ASSERT_NE(native, nullptr);
    XDestroyWindow(dpy, parent);
    hostWindows.erase(std::remove(hostWindows.begin(), hostWindows.end(), parent), hostWindows.end());
    XSync(dpy, False);
    // Presenting into the dead window before the editor hears of it.
    editor.RedrawAll(true);
    {
        CTgxUiLock guard;
        CTgxMouse::Instance()->SetCapture(&editor.layer, &editor);
        CTgxMouse::Instance()->SetCursor(4);
        CTgxMouse::Instance()->ReleaseCapture();
    }
    ASSERT_TRUE(IdleUntil(editor, [&] { return !native->IsAlive(); }));
    editor.RedrawAll(true);
    editor.close();
    EXPECT_FALSE(editor.isOpen());

    // And the editor opens again in a new host window.
    const ::Window other = MakeHostWindow(40, 40, 500, 400);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(other)));
    EXPECT_EQ(Children(other).size(), 1u);
    editor.close();
    EXPECT_TRUE(Children(other).empty());
}

TEST_F(X11Editor, OpenFailsForAHostWindowThatDoesNotExist)
{
    PatternEditor editor(&effect, &log, 400, 300);
    const ::Window gone = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(dpy, gone);
    XSync(dpy, False);
    EXPECT_FALSE(editor.open(reinterpret_cast<void*>(gone)));
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(brevilon::x11::Display::UserCount(), 0);
}

TEST_F(X11Editor, OpeningAndClosingAHundredTimesLeaksNothing)
{
    // Another editor keeps the connection open throughout, as in a host with
    // two instances.
    const ::Window other = MakeHostWindow(500, 20, 300, 200);
    PatternEditor holder(&effect, &log, 300, 200);
    ASSERT_TRUE(holder.open(reinterpret_cast<void*>(other)));
    holder.idle();
    holder.RedrawAll(true);  // its frame memory is made before the count
    const int users = brevilon::x11::Display::UserCount();
    const int threads = CountEntries("/proc/self/task");
    const int files = CountEntries("/proc/self/fd");
    const int segments = CountSharedSegments();

    PatternEditor editor(&effect, &log, 800, 600);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_TRUE(editor.open(reinterpret_cast<void*>(parent))) << i;
        ASSERT_EQ(Children(parent).size(), 1u);
        editor.SetScale(i % 2 ? 0.5f : 0.8f);
        editor.idle();
        editor.RedrawAll(true);
        editor.close();
        ASSERT_TRUE(Children(parent).empty()) << i;
    }
    EXPECT_EQ(brevilon::x11::Display::UserCount(), users);
    EXPECT_EQ(CountEntries("/proc/self/task"), threads);
    EXPECT_EQ(CountEntries("/proc/self/fd"), files);
    EXPECT_EQ(CountSharedSegments(), segments);
    holder.close();
    EXPECT_EQ(brevilon::x11::Display::UserCount(), 0);
}

}  // namespace

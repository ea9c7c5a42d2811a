// The real program on the X server, as a user starts it: its window appears
// with the product's title and the plugin's editor inside (a screenshot goes
// to build/screenshots/ for review), a second start ends at once and leaves
// the first running, and closing the window ends the program cleanly
// without writing any settings.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include "tests/common/temp_home.h"
#include "tests/standalone/standalone_test_kit.h"

// Last: Xlib's macros (None, Status, Bool) would clash with the others.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace brevilon::test {
namespace {

namespace fs = std::filesystem;

// Generous bounds: they only decide how long a broken program is waited for.
constexpr int kWaitRounds = 3000;
constexpr useconds_t kRound = 20000;

class Program
{
public:
    Program()
    {
        const char* argv[] = {BREVILON_STANDALONE_PROGRAM, nullptr};
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
    }
    ~Program()
    {
        if (pid_ > 0 && !exited_)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t Pid() const { return pid_; }
    bool Running()
    {
        Poll();
        return pid_ > 0 && !exited_;
    }
    // Waits for the end; the exit status, or -1 when it did not end normally
    // in time.
    int WaitForExit()
    {
        for (int i = 0; i < kWaitRounds && Running(); ++i)
            usleep(kRound);
        return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

private:
    void Poll()
    {
        if (pid_ > 0 && !exited_ && waitpid(pid_, &status_, WNOHANG) == pid_)
            exited_ = true;
    }

    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
};

std::string WindowName(Display* dpy, Window w)
{
    // JUCE stores the title as UTF-8, which XFetchName does not return.
    XTextProperty prop = {};
    std::string result;
    if (XGetWMName(dpy, w, &prop) && prop.value)
        result.assign(reinterpret_cast<const char*>(prop.value), prop.nitems);
    if (prop.value)
        XFree(prop.value);
    return result;
}

// The viewable windows named `name` anywhere under the root.
std::vector<Window> FindWindows(Display* dpy, const std::string& name)
{
    std::vector<Window> found;
    std::function<void(Window)> visit = [&](Window w) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable && WindowName(dpy, w) == name)
            found.push_back(w);
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(dpy, w, &root, &parent, &children, &count))
        {
            for (unsigned i = 0; i < count; ++i)
                visit(children[i]);
            if (children)
                XFree(children);
        }
    };
    visit(DefaultRootWindow(dpy));
    return found;
}

Window WaitForWindow(Display* dpy, const std::string& name, Program& program)
{
    for (int i = 0; i < kWaitRounds && program.Running(); ++i)
    {
        const auto windows = FindWindows(dpy, name);
        if (!windows.empty())
            return windows.front();
        usleep(kRound);
    }
    return 0;
}

// Raises the window and writes what the screen shows of it as a PNG.
void WriteScreenshot(Display* dpy, Window w, const fs::path& file)
{
    XRaiseWindow(dpy, w);
    XSync(dpy, False);
    usleep(500000);  // time to repaint after the raise (only the picture depends on it)
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy, w, &a));
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    juce::Image picture(juce::Image::RGB, a.width, a.height, true);
    for (int py = 0; py < a.height; ++py)
        for (int px = 0; px < a.width; ++px)
        {
            const unsigned long p = XGetPixel(image, px, py);
            picture.setPixelAt(px, py, juce::Colour(static_cast<juce::uint8>((p >> 16) & 0xFF),
                                                    static_cast<juce::uint8>((p >> 8) & 0xFF),
                                                    static_cast<juce::uint8>(p & 0xFF)));
        }
    XDestroyImage(image);
    fs::create_directories(file.parent_path());
    juce::File out(file.string());
    out.deleteFile();
    juce::FileOutputStream stream(out);
    ASSERT_TRUE(stream.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, stream));
}

// Requests to windows that have just gone are expected here.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Presses the window's close button, as a window manager reports it.
void SendClose(Display* dpy, Window w)
{
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &e);
    XFlush(dpy);
}

TEST(StandaloneProgram, StartsShowsItsWindowRunsOnceAndQuitsOnClose)
{
    TempHome home;
    PluginFolder plugins(home.Root());
    plugins.LinkLibrary(BREVILON_PLUGIN_LIBRARY);
    juce::ScopedJuceInitialiser_GUI juce;  // for the PNG writer

    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr) << "needs an X server (scripts/test runs the tests under Xvfb)";
    XSetErrorHandler(IgnoreXErrors);

    // A window manager would have made these; JUCE only looks them up.
    XInternAtom(dpy, "WM_PROTOCOLS", False);
    XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSync(dpy, False);

    Program first;
    ASSERT_GT(first.Pid(), 0);
    const Window window = WaitForWindow(dpy, "Brevilon", first);
    ASSERT_NE(window, 0u) << "the program ended or showed no window";
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy, window, &a));
    EXPECT_GE(a.width, 100);
    EXPECT_GE(a.height, 100);
    // Without a sound card the program says so in a box of its own, right
    // after the window; it is moved aside for the picture of the main window.
    // (Only the pictures depend on how long it is looked for.)
    const fs::path screenshots(BREVILON_SCREENSHOT_DIR);
    std::vector<Window> notices;
    for (int i = 0; i < 150 && notices.empty(); ++i, usleep(kRound))
        notices = FindWindows(dpy, "No Audio Output");
    for (Window notice : notices)
    {
        WriteScreenshot(dpy, notice, screenshots / "standalone_no_device_notice.png");
        XMoveWindow(dpy, notice, 0, 0);
    }
    WriteScreenshot(dpy, window, screenshots / "standalone_main_window.png");

    // A second start ends by itself and leaves the first as it was.
    {
        Program second;
        ASSERT_GT(second.Pid(), 0);
        EXPECT_EQ(second.WaitForExit(), 0);
    }
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(FindWindows(dpy, "Brevilon").size(), 1u);

    // The close button ends the program normally. On a loaded machine the
    // first close of a program that has only just started can go unanswered
    // (JUCE is still settling its windows), as a second click of a user
    // would then be needed: it is sent again every second until the program
    // ends.
    SendClose(dpy, window);
    for (int i = 1; i < kWaitRounds && first.Running(); ++i)
    {
        usleep(kRound);
        if (i % 50 == 0)
            SendClose(dpy, window);
    }
    EXPECT_EQ(first.WaitForExit(), 0);
    XCloseDisplay(dpy);

    EXPECT_FALSE(fs::exists(home.ConfigHome() / "Trov" / "Brevilon" / "Brevilon.settings"));
}

}  // namespace
}  // namespace brevilon::test

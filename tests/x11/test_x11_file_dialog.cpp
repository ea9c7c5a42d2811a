// File dialogs on the X server, driven with XTest from a connection and
// thread of their own while the dialog's modal loop runs on the test's
// thread: folders opened and files chosen with the mouse, a name typed and a
// file replaced after the question, the type changed through its menu, and
// Escape and Cancel. Screenshots of an open dialog and of the replace
// question go into the build tree. Every wait is bounded.

// gtest before Xlib, whose macros (None, Bool) gtest would trip over.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/TgxFileDialog.h"
#include "framework/TgxUtil.h"
#include "tests/common/temp_home.h"
#include "tests/x11/x11_screen.h"
#include "tests/x11/xtest_hands.h"

namespace {

namespace fs = std::filesystem;
using brevilon::test::WriteScreenshot;

// The driver asks about windows that may close meanwhile.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}
const XErrorHandler g_previousHandler = XSetErrorHandler(&IgnoreErrors);

// A busy server turns connections away for a moment now and then.
Display* OpenDisplay()
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        if (Display* d = XOpenDisplay(nullptr))
            return d;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

struct Shown
{
    ::Window id = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The script's hands and eyes.
class Driver : public brevilon::test::XTestHands
{
public:
    Driver() : XTestHands(OpenDisplay()) {}

    // The viewable top-level windows named title (override-redirect ones with any name).
    std::vector<Shown> Windows(const std::string& title, bool popups)
    {
        std::vector<Shown> out;
        ::Window root = 0, up = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, DefaultRootWindow(d), &root, &up, &children, &count))
            return out;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.c_class != InputOutput)
                continue;
            bool match = popups && a.override_redirect;
            if (!popups && !a.override_redirect)
            {
                char* name = nullptr;
                if (XFetchName(d, children[i], &name) && name)
                {
                    match = title == name;
                    XFree(name);
                }
            }
            if (match)
                out.push_back(Shown{children[i], a.x, a.y, a.width, a.height});
        }
        if (children)
            XFree(children);
        return out;
    }

    // Dark pixels (text) in a box of the screen.
    int Ink(int x, int y, int w, int h)
    {
        const std::vector<uint32_t> pixels = GrabScreen(x, y, w, h);
        return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
            return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
        }));
    }
};

// Runs the dialog here while the script drives it from a thread. A script
// that fails closes what is open (Escape, then the window's close request)
// until the dialog returns, so a failure never hangs the test.
bool RunScripted(CTgxFileDialog& dialog, const std::function<bool(Driver&, const Shown&)>& script)
{
    std::atomic<bool> scriptOk{false};
    std::atomic<bool> finished{false};
    const std::string title = dialog.GetTitle();
    // Opened here: Xlib is not made for connections opened on two threads at once.
    Driver hands;
    std::thread driver([&] {
        if (!hands.d)
            return;
        Shown window;
        bool ok = hands.WaitFor([&] {
            const std::vector<Shown> found = hands.Windows(title, false);
            if (found.size() != 1)
                return false;
            window = found[0];
            // Painted: the list's white, and the face below the last row of controls.
            const TgxFileDialogLayout& l = TgxGetFileDialogLayout();
            const std::vector<uint32_t> list =
                hands.GrabScreen(window.x + l.list.left + 2, window.y + l.list.bottom - 4, 1, 1);
            const std::vector<uint32_t> face = hands.GrabScreen(window.x + 4, window.y + l.height - 4, 1, 1);
            return !list.empty() && list[0] == 0xFFFFFF && !face.empty() && face[0] == 0xECECEC;
        });
        ok = ok && script(hands, window) && hands.WaitFor([&] { return hands.Windows(title, false).empty(); });
        scriptOk = ok;
        while (!ok && !finished)
        {
            hands.Key(XK_Escape);
            for (const Shown& shown : hands.Windows(title, false))
            {
                XClientMessageEvent close{};
                close.type = ClientMessage;
                close.window = shown.id;
                close.message_type = XInternAtom(hands.d, "WM_PROTOCOLS", False);
                close.format = 32;
                close.data.l[0] = static_cast<long>(XInternAtom(hands.d, "WM_DELETE_WINDOW", False));
                XSendEvent(hands.d, shown.id, False, NoEventMask, reinterpret_cast<XEvent*>(&close));
            }
            XSync(hands.d, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const bool ran = dialog.Run();
    finished = true;
    driver.join();
    EXPECT_TRUE(scriptOk) << "the script failed or the dialog did not close by itself";
    return ran;
}

class Recorder : public CTgxFileDialogListener
{
public:
    std::vector<std::string> calls;
    std::vector<std::string> asked;
    std::string chosen;
    void OnFileDialogResult(CTgxFileDialog* dialog, bool ok, intptr_t user) override
    {
        calls.push_back("Result " + std::to_string(ok) + " " + std::to_string(user));
        char path[CTgxFileDialog::kPathSize];
        if (dialog->GetFilePath(path, sizeof path))
            chosen = path;
    }
    void OnFileDialogClosed(CTgxFileDialog* dialog, intptr_t user) override
    {
        calls.push_back("Closed " + std::to_string(user));
        CTgxFileDialogListener::OnFileDialogClosed(dialog, user);
    }
    // Files named "reject..." are not listed.
    bool FilterFileDialogItem(CTgxFileDialog*, const char* path, bool, intptr_t) override
    {
        asked.push_back(path);
        return std::string(path).find("/reject") == std::string::npos;
    }
};

class X11FileDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Display* d = OpenDisplay();
        ASSERT_NE(d, nullptr) << "the X11 tests need a display (scripts/test runs them under Xvfb)";
        XCloseDisplay(d);
        folder = home.Root() / "Presets";
        fs::create_directories(folder / "sub");
        for (const char* name : {"a.fxp", "b.fxp", "reject.fxp", "notes.txt"})
            std::ofstream(folder / name) << "x";
        std::ofstream(folder / "sub" / "inner.fxp") << "x";
    }
    void Prepare(CTgxFileDialog& dialog, int user)
    {
        dialog.Init(nullptr, &listener, user);
        dialog.AddFilter("Brevilon 1 Program (*.fxp)", "*.fxp");
        dialog.AddFilter("All Files (*.*)", "*.*");
    }
    // The screen point of row `row` of the list of a dialog shown at window.
    static std::pair<int, int> Row(const Shown& window, int row)
    {
        const TgxFileDialogLayout& l = TgxGetFileDialogLayout();
        return {window.x + l.list.left + 60, window.y + l.list.top + row * l.rowHeight + l.rowHeight / 2};
    }
    static std::pair<int, int> Centre(const Shown& window, const TgxRect& r)
    {
        return {window.x + (r.left + r.right) / 2, window.y + (r.top + r.bottom) / 2};
    }

    brevilon::test::TempHome home;
    fs::path folder;
    Recorder listener;
};

TEST_F(X11FileDialogs, FoldersOpenAndFilesAreChosenWithTheMouse)
{
    CTgxOpenFileDialog dialog;
    Prepare(dialog, 3);
    dialog.SetTitle("Load a Brevilon Program Data.");
    dialog.SetInitialDirectory(folder.string());
    const TgxFileDialogLayout& l = TgxGetFileDialogLayout();
    const bool ran = RunScripted(dialog, [&](Driver& hands, const Shown& window) {
        // "..", "sub", "a.fxp", "b.fxp": the rejected file and the other type are not listed.
        if (!hands.WaitFor([&] { return hands.Ink(window.x + l.list.left, window.y + l.list.top + 3 * l.rowHeight,
                                                  l.list.Width(), l.rowHeight) > 0; }))
            return false;
        if (hands.Ink(window.x + l.list.left, window.y + l.list.top + 4 * l.rowHeight, l.list.Width(),
                      l.rowHeight) != 0)
            return false;
        WriteScreenshot("file_dialog_open.png", window.w, window.h, hands.GrabScreen(window.x, window.y, window.w, window.h));
        // A double-click opens "sub": its list is "..", "inner.fxp".
        const auto sub = Row(window, 1);
        hands.Click(sub.first, sub.second, 2);
        if (!hands.WaitFor([&] { return hands.Ink(window.x + l.list.left, window.y + l.list.top + 2 * l.rowHeight,
                                                  l.list.Width(), l.rowHeight) == 0; }))
            return false;
        const auto inner = Row(window, 1);
        hands.Click(inner.first, inner.second, 2);
        return true;
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Result 1 3", "Closed 3"}));
    EXPECT_EQ(listener.chosen, (folder / "sub" / "inner.fxp").string());
    const std::vector<std::string>& asked = listener.asked;
    EXPECT_NE(std::find(asked.begin(), asked.end(), (folder / "reject.fxp").string()), asked.end());
    EXPECT_EQ(std::find(asked.begin(), asked.end(), (folder / "notes.txt").string()), asked.end());
    EXPECT_EQ(dialog.GetFilterIndex(), 0);
}

TEST_F(X11FileDialogs, ATypedNameReplacesAFileOnlyAfterTheQuestion)
{
    TgxUseDrawnMessageBoxes(true);
    CTgxSaveFileDialog dialog;
    Prepare(dialog, 1001);
    dialog.SetTitle("Save a Brevilon Program Data.");
    dialog.SetInitialDirectory(folder.string());
    dialog.SetFileName("new.fxp");
    const bool ran = RunScripted(dialog, [&](Driver& hands, const Shown& window) {
        for (int i = 0; i < 7; ++i)
            hands.Key(XK_BackSpace);
        for (const KeySym key : {XK_a, XK_period, XK_f, XK_x, XK_p, XK_Return})
            hands.Key(key);
        // The question over the dialog; No keeps the dialog open.
        if (!hands.WaitFor([&] { return hands.Windows("", true).size() == 1; }))
            return false;
        const Shown box = hands.Windows("", true)[0];
        if (!hands.WaitFor([&] { return hands.Ink(box.x, box.y, box.w, box.h) > 0; }))
            return false;
        WriteScreenshot("file_dialog_replace.png", window.w, window.h,
                        hands.GrabScreen(window.x, window.y, window.w, window.h));
        if (!hands.WaitFor([&] {
                ::Window focus = 0;
                int revert = 0;
                XGetInputFocus(hands.d, &focus, &revert);
                return focus == box.id;
            }))
            return false;
        hands.Key(XK_n);
        if (!hands.WaitFor([&] { return hands.Windows("", true).empty(); }))
            return false;
        if (hands.Windows("Save a Brevilon Program Data.", false).size() != 1)
            return false;
        // Enter again, and Yes.
        if (!hands.WaitFor([&] {
                ::Window focus = 0;
                int revert = 0;
                XGetInputFocus(hands.d, &focus, &revert);
                return focus == window.id;
            }))
            return false;
        hands.Key(XK_Return);
        if (!hands.WaitFor([&] { return hands.Windows("", true).size() == 1; }))
            return false;
        const Shown again = hands.Windows("", true)[0];
        if (!hands.WaitFor([&] {
                ::Window focus = 0;
                int revert = 0;
                XGetInputFocus(hands.d, &focus, &revert);
                return focus == again.id;
            }))
            return false;
        hands.Key(XK_y);
        return true;
    });
    TgxUseDrawnMessageBoxes(false);
    EXPECT_TRUE(ran);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Result 1 1001", "Closed 1001"}));
    EXPECT_EQ(listener.chosen, (folder / "a.fxp").string());
}

TEST_F(X11FileDialogs, TheTypeMenuRefiltersAndEscapeOrCancelCloseOnly)
{
    CTgxOpenFileDialog dialog;
    Prepare(dialog, 2);
    dialog.SetTitle("Load a Brevilon Program Data.");
    dialog.SetInitialDirectory(folder.string());
    const TgxFileDialogLayout& l = TgxGetFileDialogLayout();
    bool ran = RunScripted(dialog, [&](Driver& hands, const Shown& window) {
        const auto type = Centre(window, l.type);
        hands.Click(type.first, type.second);
        if (!hands.WaitFor([&] { return hands.Windows("", true).size() == 1; }))
            return false;
        // The menu holds the keyboard once it is up: the last type, All Files.
        if (!hands.WaitFor([&] {
                const int r = XGrabKeyboard(hands.d, DefaultRootWindow(hands.d), False, GrabModeAsync, GrabModeAsync,
                                            CurrentTime);
                if (r == GrabSuccess)
                    XUngrabKeyboard(hands.d, CurrentTime);
                XSync(hands.d, False);
                return r == AlreadyGrabbed;
            }))
            return false;
        hands.Key(XK_End);
        hands.Key(XK_Return);
        if (!hands.WaitFor([&] { return hands.Windows("", true).empty(); }))
            return false;
        // Now "notes.txt" is listed too, on the fifth line.
        if (!hands.WaitFor([&] { return hands.Ink(window.x + l.list.left, window.y + l.list.top + 4 * l.rowHeight,
                                                  l.list.Width(), l.rowHeight) > 0; }))
            return false;
        hands.Key(XK_Escape);
        return true;
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Closed 2"}));
    EXPECT_EQ(dialog.GetFilterIndex(), 1);
    const std::vector<std::string>& asked = listener.asked;
    EXPECT_NE(std::find(asked.begin(), asked.end(), (folder / "notes.txt").string()), asked.end());

    listener.calls.clear();
    Prepare(dialog, 2);
    dialog.SetTitle("Load a Brevilon Program Data.");
    ran = RunScripted(dialog, [&](Driver& hands, const Shown& window) {
        const auto cancel = Centre(window, l.cancel);
        hands.Click(cancel.first, cancel.second);
        return true;
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Closed 2"}));
}

}  // namespace

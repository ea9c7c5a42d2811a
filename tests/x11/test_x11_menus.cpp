// Popup menus and message boxes on a real X server: the test tracks a menu
// (or shows a box) on its own thread, as the host's GUI thread would, while a
// script on another thread drives pointer and keys with XTest on a connection
// of its own and looks at the windows that appear. A script that fails, or
// whose menu never closes, cancels the menu (or the box) from its thread: the
// modal loop then ends and the test fails instead of hanging.

// The fixture first: it includes gtest before Xlib, whose macros (None) gtest
// would trip over.
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "framework/TgxLocks.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxUtil.h"
#include "platform/window/message_box.h"
#include "platform/x11/x11_menu.h"
#include "platform/x11/x11_message_box.h"
#include "tests/x11/x11_editor_fixture.h"
#include "tests/x11/x11_screen.h"
#include "tests/x11/xtest_hands.h"

using namespace brevilon::test;
using brevilon::window::MenuModel;

namespace {

// The script's connection asks about windows that may close meanwhile: such
// errors are expected. Installed before the framework's handler, which
// passes errors of other connections on to this one.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}
const XErrorHandler g_previousHandler = XSetErrorHandler(&IgnoreErrors);

// A window of ours above everything: a menu level or a message box.
struct Popup
{
    ::Window id = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
};

// The script's hands and eyes, on a connection of its own.
class Driver : public XTestHands
{
public:
    Driver() : XTestHands(XOpenDisplay(nullptr)) {}

    // The mapped override-redirect windows on the screen, bottom to top.
    std::vector<Popup> Popups()
    {
        std::vector<Popup> out;
        ::Window root = 0;
        ::Window up = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, DefaultRootWindow(d), &root, &up, &children, &count))
            return out;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.override_redirect && a.map_state == IsViewable
                && a.c_class == InputOutput)
                out.push_back(Popup{children[i], a.x, a.y, a.width, a.height});
        }
        if (children)
            XFree(children);
        return out;
    }

    bool WaitForPopups(size_t n)
    {
        return WaitFor([&] { return Popups().size() == n; });
    }

    // A menu is open and holds the pointer and the keyboard.
    bool WaitForMenu()
    {
        return WaitForPopups(1) && WaitFor([&] {
                   const int r =
                       XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
                   if (r == GrabSuccess)
                       XUngrabKeyboard(d, CurrentTime);
                   XSync(d, False);
                   return r == AlreadyGrabbed;
               });
    }
    // A message box is open and has the keyboard focus.
    bool WaitForBox()
    {
        return WaitForPopups(1) && WaitFor([&] {
                   const std::vector<Popup> shown = Popups();
                   ::Window focus = 0;
                   int revert = 0;
                   XGetInputFocus(d, &focus, &revert);
                   return shown.size() == 1 && focus == shown[0].id;
               });
    }
};

// Runs modal() here while script drives on a thread of its own. Unless the
// script succeeds and the popups are gone afterwards, escape() runs until
// modal() returns.
template <class Modal>
auto Scripted(const std::function<bool(Driver&)>& script, const std::function<void()>& escape, Modal modal)
{
    std::atomic<bool> finished{false};
    std::atomic<bool> scriptOk{false};
    std::thread driver([&] {
        Driver hands;
        bool ok = hands.d && script(hands);
        ok = ok && hands.WaitForPopups(0);
        scriptOk = ok;
        while (!ok && !finished)
        {
            escape();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    auto result = modal();
    finished = true;
    driver.join();
    EXPECT_TRUE(scriptOk) << "the script failed or the modal loop did not end by itself";
    return result;
}

// The screen centre of item i of a menu level shown at popup p.
struct Point2
{
    int x;
    int y;
};
Point2 ItemCentre(const MenuModel& model, const Popup& p, int i, int screenHeight)
{
    const brevilon::x11::MenuLayout layout = brevilon::x11::LayoutMenu(model, screenHeight);
    const brevilon::window::Rect& r = layout.items.at(static_cast<size_t>(i));
    return Point2{p.x + (r.left + r.right) / 2, p.y + (r.top + r.bottom) / 2};
}

class X11Menus : public X11Fixture
{
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        editor = std::make_unique<PatternEditor>(&effect, &log, 800, 600);
        ASSERT_TRUE(editor->open(reinterpret_cast<void*>(parent)));
        editor->idle();  // this thread pumps: it is the GUI's thread
        // Items 1 "&One" .. 5 "&Five" (ids 1-5); item 5 "Fi&ve" opens the
        // submenu "&Alpha" (id 11, checked), "Beta" (12, greyed), "&Gamma" (13).
        ASSERT_TRUE(menu.Create());
        const char* texts[] = {"&One", "&Two", "T&hree", "&Four", "Fi&ve"};
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(menu.InsertItem(i, i + 1, texts[i], 0));
        ASSERT_TRUE(sub.Create());
        ASSERT_TRUE(sub.InsertItem(0, 11, "&Alpha", 0));
        ASSERT_TRUE(sub.InsertItem(1, 12, "Beta", CTgxPopupMenu::kItemGrayed));
        ASSERT_TRUE(sub.InsertItem(2, 13, "&Gamma", 0));
        sub.CheckItem(0, true);
        ASSERT_TRUE(menu.SetSubMenu(4, &sub));
    }
    void TearDown() override
    {
        editor.reset();
        X11Fixture::TearDown();
    }

    int32_t TrackScripted(int x, int y, const std::function<bool(Driver&)>& script)
    {
        return Scripted(
            script, [&] { menu.Cancel(); }, [&] { return menu.Track(x, y, editor.get()); });
    }

    // Delivers what the server has for the editor now.
    void PumpAWhile()
    {
        XSync(dpy, False);
        for (int i = 0; i < 20; ++i)
        {
            editor->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The editor's client origin on the screen.
    Point2 EditorOrigin()
    {
        TgxPoint p{0, 0};
        editor->ClientToScreen(p);
        return Point2{p.x, p.y};
    }

    std::unique_ptr<PatternEditor> editor;
    CTgxPopupMenu menu;
    CTgxPopupMenu sub;
};

}  // namespace

TEST_F(X11Menus, OpensAtThePointAsATopLevelWindowAndAClickChooses)
{
    const Point2 origin = EditorOrigin();
    std::vector<Popup> seen;
    const int32_t chosen = TrackScripted(50, 60, [&](Driver& drv) {
        if (!drv.WaitForMenu())
            return false;
        seen = drv.Popups();
        const Point2 item = ItemCentre(*menu.GetMenu(), seen[0], 2, drv.ScreenHeight());
        drv.Click(item.x, item.y);
        return true;
    });
    EXPECT_EQ(chosen, 3);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].x, origin.x + 50);
    EXPECT_EQ(seen[0].y, origin.y + 60);
    // The menu is no child of the host's window: the host still has only the editor.
    EXPECT_EQ(Children(parent).size(), 1u);

    // TrackIndex answers the same choice less one.
    const int32_t index = Scripted(
        [&](Driver& drv) {
            if (!drv.WaitForMenu())
                return false;
            const Point2 item = ItemCentre(*menu.GetMenu(), drv.Popups()[0], 0, drv.ScreenHeight());
            drv.Click(item.x, item.y);
            return true;
        },
        [&] { menu.Cancel(); }, [&] { return menu.TrackIndex(10, 10, editor.get()); });
    EXPECT_EQ(index, 0);
}

TEST_F(X11Menus, EscapeAndAClickOutsideDismissAndTheEditorGetsNoClick)
{
    const int32_t escaped = TrackScripted(50, 60, [&](Driver& drv) {
        if (!drv.WaitForMenu())
            return false;
        drv.Key(XK_Escape);
        return true;
    });
    EXPECT_EQ(escaped, 0);

    log.Take();
    const Point2 origin = EditorOrigin();
    const int32_t outside = TrackScripted(50, 60, [&](Driver& drv) {
        if (!drv.WaitForMenu())
            return false;
        drv.Click(origin.x + 600, origin.y + 500);  // on the editor, away from the menu
        return true;
    });
    EXPECT_EQ(outside, 0);
    // The press that closed the menu was the menu's: the editor's layer saw none.
    PumpAWhile();
    for (const std::string& event : log.Take())
        EXPECT_EQ(event.find("LDown"), std::string::npos) << event;
}

TEST_F(X11Menus, ASubmenuOpensOnHoverBesideItsItemAndGreyedItemsCannotBeChosen)
{
    std::vector<Popup> seen;
    const int32_t chosen = TrackScripted(50, 60, [&](Driver& drv) {
        if (!drv.WaitForMenu())
            return false;
        const Popup top = drv.Popups()[0];
        const Point2 five = ItemCentre(*menu.GetMenu(), top, 4, drv.ScreenHeight());
        drv.Move(five.x, five.y);
        if (!drv.WaitForPopups(2))
            return false;
        seen = drv.Popups();
        // The greyed "Beta" takes no click: the menu stays open.
        const Point2 beta = ItemCentre(*sub.GetMenu(), seen[1], 1, drv.ScreenHeight());
        drv.Click(beta.x, beta.y);
        const Point2 gamma = ItemCentre(*sub.GetMenu(), seen[1], 2, drv.ScreenHeight());
        drv.Move(gamma.x, gamma.y);
        if (drv.Popups().size() != 2)
            return false;
        drv.Click(gamma.x, gamma.y);
        return true;
    });
    EXPECT_EQ(chosen, 13);
    ASSERT_EQ(seen.size(), 2u);
    // Beside the first level, overlapping it by its border, level with item 5.
    EXPECT_NEAR(seen[1].x, seen[0].x + seen[0].w, 4);
    const brevilon::x11::MenuLayout layout = brevilon::x11::LayoutMenu(*menu.GetMenu(), 0);
    EXPECT_EQ(seen[1].y, seen[0].y + layout.items[4].top - brevilon::x11::MenuMetrics::kFrame);

    // Only the greyed item clicked, then Escape twice: nothing chosen.
    const int32_t none = TrackScripted(50, 60, [&](Driver& drv) {
        if (!drv.WaitForMenu())
            return false;
        const Point2 five = ItemCentre(*menu.GetMenu(), drv.Popups()[0], 4, drv.ScreenHeight());
        drv.Move(five.x, five.y);
        if (!drv.WaitForPopups(2))
            return false;
        const Point2 beta = ItemCentre(*sub.GetMenu(), drv.Popups()[1], 1, drv.ScreenHeight());
        drv.Click(beta.x, beta.y);
        drv.Key(XK_Escape);  // closes the submenu
        if (!drv.WaitForMenu())
            return false;
        drv.Key(XK_Escape);
        return true;
    });
    EXPECT_EQ(none, 0);
}

TEST_F(X11Menus, KeysMoveChooseAndFollowMnemonics)
{
    struct Case
    {
        std::vector<KeySym> keys;
        int32_t expected;
    };
    const Case cases[] = {
        {{XK_Down, XK_Down, XK_Return}, 2},         // the first Down highlights the first item
        {{XK_Up, XK_Return}, 0},                    // Up wraps to "Five", whose Enter opens its submenu
        {{XK_h}, 3},                                // "T&hree"
        {{XK_v, XK_Down, XK_Down, XK_Return}, 13},  // "Fi&ve" opens the submenu; Down steps over the greyed "Beta" too
        {{XK_v, XK_g}, 13},                         // mnemonics inside the submenu
        {{XK_Up, XK_Right, XK_Left, XK_Up, XK_Return}, 4},  // Left closes the submenu again
    };
    for (const Case& c : cases)
    {
        const int32_t chosen = TrackScripted(50, 60, [&](Driver& drv) {
            if (!drv.WaitForMenu())
                return false;
            for (KeySym k : c.keys)
                drv.Key(k);
            if (c.expected == 0)
            {
                // "Five" opened its submenu: nothing is chosen until Escape twice.
                if (!drv.WaitForPopups(2))
                    return false;
                drv.Key(XK_Escape);
                drv.Key(XK_Escape);
            }
            return true;
        });
        EXPECT_EQ(chosen, c.expected) << c.keys.size() << " keys";
    }
}

TEST_F(X11Menus, AColumnBreakPlacesItemsInTheNextColumn)
{
    CTgxPopupMenu columns;
    ASSERT_TRUE(columns.Create());
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(columns.InsertItem(i, 100 + i, ("Column item " + std::to_string(i)).c_str(), 0));
    ASSERT_TRUE(columns.SetItemColumnBreak(3, true));
    const brevilon::x11::MenuLayout layout = brevilon::x11::LayoutMenu(*columns.GetMenu(), 0);
    ASSERT_EQ(layout.columns, 2);
    EXPECT_EQ(layout.items[3].top, layout.items[0].top);
    EXPECT_GE(layout.items[3].left, layout.items[0].right);

    std::vector<uint32_t> pixels;
    Popup shown;
    const int32_t clicked = Scripted(
        [&](Driver& drv) {
            if (!drv.WaitForMenu())
                return false;
            shown = drv.Popups()[0];
            // Read once painted: the line between the columns shows on the menu's background.
            const size_t probe = static_cast<size_t>(shown.h / 2) * shown.w + layout.columnLines.at(0);
            if (!drv.WaitFor([&] {
                    pixels = drv.GrabScreen(shown.x, shown.y, shown.w, shown.h);
                    return pixels.size() == static_cast<size_t>(shown.w) * shown.h && pixels[probe - 2] == (brevilon::x11::kMenuBackColour & 0xFFFFFFu);
                }))
                return false;
            const Point2 item = ItemCentre(*columns.GetMenu(), shown, 4, drv.ScreenHeight());
            drv.Click(item.x, item.y);
            return true;
        },
        [&] { columns.Cancel(); }, [&] { return columns.Track(40, 40, editor.get()); });
    EXPECT_EQ(clicked, 104);
    EXPECT_EQ(shown.w, layout.size.width);
    EXPECT_EQ(shown.h, layout.size.height);
    // The line between the columns is drawn.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(shown.w) * shown.h);
    const int lineX = layout.columnLines.at(0);
    EXPECT_NE(pixels[static_cast<size_t>(shown.h / 2) * shown.w + lineX],
              pixels[static_cast<size_t>(shown.h / 2) * shown.w + lineX - 2]);

    // Right moves from the first column to the item level with it in the next.
    const int32_t keyed = Scripted(
        [&](Driver& drv) {
            if (!drv.WaitForMenu())
                return false;
            drv.Key(XK_Down);
            drv.Key(XK_Down);
            drv.Key(XK_Right);
            drv.Key(XK_Return);
            return true;
        },
        [&] { columns.Cancel(); }, [&] { return columns.Track(40, 40, editor.get()); });
    EXPECT_EQ(keyed, 104);
}

TEST_F(X11Menus, StaysOnScreenNearTheEdges)
{
    const Point2 origin = EditorOrigin();
    Driver probe;
    ASSERT_NE(probe.d, nullptr);
    const int sw = probe.ScreenWidth();
    const int sh = probe.ScreenHeight();
    const brevilon::x11::MenuLayout layout = brevilon::x11::LayoutMenu(*menu.GetMenu(), sh);
    struct Case
    {
        int x, y;  // screen point
        int expectX, expectY;
    };
    const Case cases[] = {
        {sw - 5, sh - 5, sw - 5 - layout.size.width, sh - 5 - layout.size.height},  // flipped left and up
        {sw - 5, 10, sw - 5 - layout.size.width, 10},
        {-40, -30, 0, 0},  // pushed back onto the screen
    };
    for (const Case& c : cases)
    {
        std::vector<Popup> seen;
        const int32_t chosen = TrackScripted(c.x - origin.x, c.y - origin.y, [&](Driver& drv) {
            if (!drv.WaitForMenu())
                return false;
            seen = drv.Popups();
            drv.Key(XK_Escape);
            return true;
        });
        EXPECT_EQ(chosen, 0);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].x, c.expectX) << c.x << "," << c.y;
        EXPECT_EQ(seen[0].y, c.expectY) << c.x << "," << c.y;
        EXPECT_GE(seen[0].x, 0);
        EXPECT_LE(seen[0].x + seen[0].w, sw);
        EXPECT_LE(seen[0].y + seen[0].h, sh);
    }
}

TEST_F(X11Menus, CancelFromAnotherThreadClosesTheOpenMenu)
{
    std::atomic<bool> sawMenu{false};
    const int32_t result = Scripted(
        [&](Driver& drv) {
            if (!drv.WaitForMenu())
                return false;
            sawMenu = true;
            menu.Cancel();
            return true;
        },
        [&] { menu.Cancel(); }, [&] { return menu.Track(50, 60, editor.get()); });
    EXPECT_TRUE(sawMenu);
    EXPECT_EQ(result, -1);
    Driver drv;
    EXPECT_TRUE(drv.Popups().empty());
}

TEST_F(X11Menus, ScreenshotsOfAMenuWithASubmenuOverTheEditorAtSmallAndLargeScales)
{
    // The look a person judges: checks, greyed items, separators, a column
    // break, mnemonics and an open submenu, over the editor at 0.3 and 0.8.
    CTgxPopupMenu look;
    ASSERT_TRUE(look.Create());
    const char* texts[] = {"&Copy",
                           "&Paste",
                           "Swap",
                           "-",
                           "Initialize Program",
                           "-",
                           "&Show Controller Assign",
                           "&Hide Audition Riff",
                           "-",
                           "All Sound Off",
                           "Screen Size",
                           "&About Brevilon"};
    for (int i = 0; i < 12; ++i)
    {
        const bool separator = std::string(texts[i]) == "-";
        ASSERT_TRUE(look.InsertItem(i, i + 1, separator ? "" : texts[i],
                                    separator ? uint32_t{CTgxPopupMenu::kItemSeparator} : 0u));
    }
    look.EnableItem(1, false);
    look.CheckItem(7, true);
    CTgxPopupMenu sizes;
    ASSERT_TRUE(sizes.Create());
    const char* scales[] = {"30%", "40%", "50%", "60%", "70%", "80%", "Tom && Jerry", "Greyed"};
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(sizes.InsertItem(i, 50 + i, scales[i], i == 7 ? uint32_t{CTgxPopupMenu::kItemGrayed} : 0u));
    sizes.CheckItem(2, true);
    sizes.SetItemColumnBreak(4, true);
    ASSERT_TRUE(look.SetSubMenu(10, &sizes));

    for (float scale : {0.3f, 0.8f})
    {
        ASSERT_TRUE(editor->SetScale(scale));
        PumpAWhile();
        editor->RedrawAll(true);
        const Point2 origin = EditorOrigin();
        const int32_t result = Scripted(
            [&](Driver& drv) {
                if (!drv.WaitForMenu())
                    return false;
                const Popup top = drv.Popups()[0];
                const Point2 item = ItemCentre(*look.GetMenu(), top, 10, drv.ScreenHeight());
                drv.Move(item.x, item.y);
                if (!drv.WaitForPopups(2))
                    return false;
                const Popup inner = drv.Popups()[1];
                const Point2 hover = ItemCentre(*sizes.GetMenu(), inner, 5, drv.ScreenHeight());
                drv.Move(hover.x, hover.y);
                // Wait for the highlight to show before reading the screen.
                const brevilon::x11::MenuLayout innerLayout =
                    brevilon::x11::LayoutMenu(*sizes.GetMenu(), drv.ScreenHeight());
                const int probeX = inner.x + innerLayout.items[5].left + 2;
                if (!drv.WaitFor([&] {
                        const std::vector<uint32_t> row = drv.GrabScreen(probeX, hover.y, 1, 1);
                        return !row.empty() && row[0] == (brevilon::x11::kMenuHighlightColour & 0xFFFFFFu);
                    }))
                    return false;
                const int x0 = std::max(0, origin.x - 10);
                const int y0 = std::max(0, origin.y - 10);
                const int x1 = std::min(drv.ScreenWidth(), std::max(inner.x + inner.w, top.x + top.w) + 10);
                const int y1 = std::min(
                    drv.ScreenHeight(),
                    std::max({inner.y + inner.h, top.y + top.h, origin.y + static_cast<int>(600 * scale)}) + 10);
                const std::vector<uint32_t> shot = drv.GrabScreen(x0, y0, x1 - x0, y1 - y0);
                if (shot.empty())
                    return false;
                WriteScreenshot("x11_menu_scale_" + std::to_string(static_cast<int>(scale * 100 + 0.5f)) + ".png",
                                x1 - x0, y1 - y0, shot);
                drv.Key(XK_Escape);
                drv.Key(XK_Escape);
                return true;
            },
            [&] { look.Cancel(); }, [&] { return look.Track(static_cast<int>(60 * scale), 40, editor.get()); });
        EXPECT_EQ(result, 0);
    }
}

// ---------------------------------------------------------------- message boxes

class X11MessageBoxes : public X11Menus
{
protected:
    void SetUp() override
    {
        X11Menus::SetUp();
        TgxUseDrawnMessageBoxes(true);
    }
    void TearDown() override
    {
        TgxUseDrawnMessageBoxes(false);
        X11Menus::TearDown();
    }

    int32_t AskScripted(const char* text, int32_t kind, int32_t icon, const std::function<bool(Driver&)>& script)
    {
        return Scripted(
            script, [] { brevilon::window::CancelMessageBoxes(); },
            [&] { return TgxWindowMessageBox(text, "Question", editor.get(), kind, icon); });
    }
};

TEST_F(X11MessageBoxes, KeysAnswerEveryButtonSet)
{
    struct Case
    {
        int32_t kind;
        std::vector<std::pair<KeySym, bool>> keys;  // key, with Shift
        int32_t expected;
    };
    const Case cases[] = {
        {kTgxMbOk, {{XK_Return, false}}, kTgxMbResultOk},
        {kTgxMbOk, {{XK_Escape, false}}, kTgxMbResultOk},  // the only answer there is
        {kTgxMbOkCancel, {{XK_Return, false}}, kTgxMbResultOk},
        {kTgxMbOkCancel, {{XK_Escape, false}}, kTgxMbResultCancel},
        {kTgxMbOkCancel, {{XK_Tab, false}, {XK_Return, false}}, kTgxMbResultCancel},
        {kTgxMbOkCancel, {{XK_Tab, false}, {XK_Tab, false}, {XK_space, false}}, kTgxMbResultOk},
        {kTgxMbOkCancel, {{XK_Tab, true}, {XK_Return, false}}, kTgxMbResultCancel},
        {kTgxMbYesNo, {{XK_Return, false}}, kTgxMbResultOk},
        {kTgxMbYesNo, {{XK_n, false}}, kTgxMbResultCancel},
        {kTgxMbYesNo, {{XK_Tab, false}, {XK_y, false}}, kTgxMbResultOk},
        {kTgxMbYesNo, {{XK_Escape, false}}, kTgxMbResultCancel},
        {7, {{XK_Escape, false}}, kTgxMbResultOk},  // any other kind shows only OK
    };
    for (const Case& c : cases)
    {
        const int32_t answer = AskScripted("Are you sure?", c.kind, kTgxMbIconInformation, [&](Driver& drv) {
            if (!drv.WaitForBox())
                return false;
            for (const auto& [key, shift] : c.keys)
                drv.Key(key, shift);
            return true;
        });
        EXPECT_EQ(answer, c.expected) << "kind " << c.kind << ", " << c.keys.size() << " keys";
    }
}

TEST_F(X11MessageBoxes, TheMouseAnswersAndTheBoxIsModalOverTheEditor)
{
    const Point2 origin = EditorOrigin();
    brevilon::window::MessageBoxContent content;
    content.text = "Are you sure?";
    content.caption = "Question";
    content.buttons = brevilon::window::MessageBoxButtons::YesNo;
    content.icon = brevilon::window::MessageBoxIcon::Warning;
    const brevilon::x11::MessageBoxLayout layout = brevilon::x11::LayoutMessageBox(content);
    log.Take();
    Popup seen;
    const int32_t no = AskScripted("Are you sure?", kTgxMbYesNo, kTgxMbIconWarning, [&](Driver& drv) {
        if (!drv.WaitForBox())
            return false;
        seen = drv.Popups()[0];
        // A click on the editor beside the box goes nowhere; the box stays.
        drv.Click(origin.x + 5, origin.y + 5);
        if (drv.Popups().size() != 1)
            return false;
        // A press on "Yes" released on "No" answers nothing.
        const brevilon::window::Rect& yes = layout.buttons[0];
        const brevilon::window::Rect& noButton = layout.buttons[1];
        drv.Move(seen.x + (yes.left + yes.right) / 2, seen.y + (yes.top + yes.bottom) / 2);
        drv.Button(1, true);
        drv.Move(seen.x + (noButton.left + noButton.right) / 2, seen.y + (noButton.top + noButton.bottom) / 2);
        drv.Button(1, false);
        if (drv.Popups().size() != 1)
            return false;
        drv.Click(seen.x + (noButton.left + noButton.right) / 2, seen.y + (noButton.top + noButton.bottom) / 2);
        return true;
    });
    EXPECT_EQ(no, kTgxMbResultCancel);
    EXPECT_EQ(seen.w, layout.size.width);
    EXPECT_EQ(seen.h, layout.size.height);
    // Centred over the editor's window (800 x 600 at scale 1).
    EXPECT_NEAR(seen.CentreX(), origin.x + 400, 1);
    EXPECT_NEAR(seen.CentreY(), origin.y + 300, 1);
    PumpAWhile();
    for (const std::string& event : log.Take())
        EXPECT_EQ(event.find("LDown"), std::string::npos) << event;

    // The close button gives the safe answer.
    content.buttons = brevilon::window::MessageBoxButtons::OkCancel;
    const brevilon::x11::MessageBoxLayout okCancel = brevilon::x11::LayoutMessageBox(content);
    const int32_t closed = AskScripted("Are you sure?", kTgxMbOkCancel, kTgxMbIconWarning, [&](Driver& drv) {
        if (!drv.WaitForBox())
            return false;
        const Popup box = drv.Popups()[0];
        drv.Click(box.x + (okCancel.close.left + okCancel.close.right) / 2,
                  box.y + (okCancel.close.top + okCancel.close.bottom) / 2);
        return true;
    });
    EXPECT_EQ(closed, kTgxMbResultCancel);
}

// A command chosen from a menu that asks Yes or No: while the box is up, the
// editor shows again what the closed menu covered.
TEST_F(X11MessageBoxes, AMenuClosedBeforeABoxLeavesNothingBehind)
{
    const ::Window window = Children(parent).at(0);
    PumpAWhile();
    const std::vector<uint32_t> before = Grab(window, 800, 600);
    ASSERT_EQ(before.size(), 800u * 600u);
    const Point2 origin = EditorOrigin();
    bool repaired = false;
    const int32_t answer = Scripted(
        [&](Driver& drv) {
            if (!drv.WaitForMenu())
                return false;
            const Popup shown = drv.Popups()[0];
            const Point2 item = ItemCentre(*menu.GetMenu(), shown, 0, drv.ScreenHeight());
            drv.Click(item.x, item.y);
            if (!drv.WaitForBox())
                return false;
            // The part of the editor the menu covered, on the screen.
            const int x0 = shown.x - origin.x;
            const int y0 = shown.y - origin.y;
            repaired = drv.WaitFor([&] {
                const std::vector<uint32_t> now = drv.GrabScreen(shown.x, shown.y, shown.w, shown.h);
                if (now.size() != static_cast<size_t>(shown.w) * shown.h)
                    return false;
                for (int y = 0; y < shown.h; ++y)
                    for (int x = 0; x < shown.w; ++x)
                        if ((now[static_cast<size_t>(y) * shown.w + x] & 0xFFFFFFu) !=
                            (before[static_cast<size_t>(y0 + y) * 800 + x0 + x] & 0xFFFFFFu))
                            return false;
                return true;
            });
            drv.Key(XK_Escape);
            return true;
        },
        [&] {
            menu.Cancel();
            brevilon::window::CancelMessageBoxes();
        },
        [&] {
            // As a control's press handler opens them: under the UI lock.
            CTgxUiLock guard;
            const int32_t chosen = menu.Track(50, 60, editor.get());
            return chosen == 1 ? TgxWindowMessageBox("Are you sure?", "Question", editor.get(), kTgxMbYesNo,
                                                     kTgxMbIconWarning)
                               : -1;
        });
    EXPECT_EQ(answer, kTgxMbResultCancel);
    EXPECT_TRUE(repaired) << "the closed menu stayed on the editor behind the box";
}

TEST_F(X11MessageBoxes, OutsideTheGuiThreadTheBoxIsOnlyLogged)
{
    int32_t answer = 0;
    std::thread other([&] { answer = TgxWindowMessageBox("text", "Error", editor.get(), kTgxMbOk, kTgxMbIconError); });
    other.join();
    EXPECT_EQ(answer, kTgxMbResultCancel);
    Driver drv;
    EXPECT_TRUE(drv.Popups().empty());
}

TEST_F(X11MessageBoxes, ScreenshotsOfEachIcon)
{
    struct Case
    {
        const char* name;
        const char* text;
        int32_t kind;
        int32_t icon;
    };
    const Case cases[] = {
        {"information", "Are you sure?", kTgxMbOkCancel, kTgxMbIconInformation},
        {"warning",
         "The data was saved by another version. Loading it may change some of its values. Do you want to load it "
         "anyway?\nChoose No to keep what you have.",
         kTgxMbYesNo, kTgxMbIconWarning},
        {"error", "Failed to resize own window.", kTgxMbOk, kTgxMbIconError},
    };
    for (const Case& c : cases)
    {
        const int32_t answer = Scripted(
            [&](Driver& drv) {
                if (!drv.WaitForBox())
                    return false;
                const Popup box = drv.Popups()[0];
                // Painted once the body shows its colour (the window starts without a background).
                if (!drv.WaitFor([&] {
                        const std::vector<uint32_t> px = drv.GrabScreen(box.x + box.w / 2, box.y + 40, 1, 1);
                        return !px.empty() && px[0] == (brevilon::x11::kMessageBoxBodyColour & 0xFFFFFFu);
                    }))
                    return false;
                // The body colour may still be the previous box's pixels: give
                // this one time to paint (only the picture depends on it).
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const std::vector<uint32_t> shot = drv.GrabScreen(box.x - 10, box.y - 10, box.w + 20, box.h + 20);
                WriteScreenshot(std::string("x11_message_box_") + c.name + ".png", box.w + 20, box.h + 20, shot);
                drv.Key(XK_Escape);
                return true;
            },
            [] { brevilon::window::CancelMessageBoxes(); },
            [&] { return TgxWindowMessageBox(c.text, "Brevilon", editor.get(), c.kind, c.icon); });
        EXPECT_NE(answer, kTgxMbResultOther) << c.name;
    }
}

TEST(X11MessageBoxNoDisplay, LogsAndAnswersCancel)
{
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    TgxUseDrawnMessageBoxes(true);
    EXPECT_EQ(TgxMessageBox("text", "Error", kTgxMbYesNo, kTgxMbIconError), kTgxMbResultCancel);
    EXPECT_EQ(TgxMessageBox("text", "Error", kTgxMbOk, kTgxMbIconNone), kTgxMbResultCancel);
    TgxUseDrawnMessageBoxes(false);
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
}

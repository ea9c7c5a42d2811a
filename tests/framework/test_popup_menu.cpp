// The popup menu's model and tracking answers, without a display: a scripted
// tracker stands in for the user.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "framework/TgxInput.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxWindow.h"
#include "tests/framework/fake_native_window.h"
#include "tests/framework/scripted_menu_tracker.h"

using brevilon::test::FakeNativeWindow;
using brevilon::test::ScriptedMenuTracker;
using namespace brevilon::window;

namespace {

// A menu of items "&One" .. "&Five" with ids 1 to 5.
void FillFive(CTgxPopupMenu& menu)
{
    const char* texts[] = {"&One", "&Two", "&Three", "&Four", "&Five"};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(menu.InsertItem(i, i + 1, texts[i], 0));
}

class PopupMenuTest : public ::testing::Test
{
protected:
    CTgxWindow window;
    FakeNativeWindow native{&window, 400, 300, Point{100, 50}};
    ScriptedMenuTracker tracker;
};

}  // namespace

TEST(TgxPopupMenu, CreateTwiceDestroysTheMenuAndFails)
{
    CTgxPopupMenu menu;
    EXPECT_EQ(menu.GetMenu(), nullptr);
    EXPECT_FALSE(menu.InsertItem(0, 1, "x", 0));  // nothing without a menu
    EXPECT_FALSE(menu.CheckItem(0, true));
    EXPECT_FALSE(menu.Destroy());
    ASSERT_TRUE(menu.Create());
    ASSERT_TRUE(menu.InsertItem(0, 1, "x", 0));
    EXPECT_FALSE(menu.Create());
    EXPECT_EQ(menu.GetMenu(), nullptr);
    EXPECT_EQ(menu.GetItemCount(), 0);
    ASSERT_TRUE(menu.Create());
    EXPECT_EQ(menu.GetItemCount(), 0);
    EXPECT_TRUE(menu.Destroy());
    EXPECT_FALSE(menu.Destroy());
}

TEST(TgxPopupMenu, ItemsByPositionWithTheirFlags)
{
    CTgxPopupMenu menu;
    ASSERT_TRUE(menu.Create());
    ASSERT_TRUE(menu.InsertItem(0, 10, "B", 0));
    ASSERT_TRUE(menu.InsertItem(0, 11, "A", 0));   // before B
    ASSERT_TRUE(menu.InsertItem(99, 12, "D", 0));  // past the end: appended
    ASSERT_TRUE(menu.InsertItem(-1, 13, "E", 2));  // negative: appended, greyed
    ASSERT_TRUE(menu.InsertItem(2, 0, "", 1));     // a separator between B and D
    ASSERT_TRUE(menu.InsertItem(3, 0, "", 3));     // a greyed separator
    const MenuModel& m = *menu.GetMenu();
    ASSERT_EQ(menu.GetItemCount(), 6);
    const struct
    {
        const char* text;
        int32_t id;
        uint32_t flags;
    } expected[] = {{"A", 11, 0}, {"B", 10, 0},          {"", 0, kMenuSeparator}, {"", 0, kMenuSeparator | kMenuGrayed},
                    {"D", 12, 0}, {"E", 13, kMenuGrayed}};
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(m.items[i].text, expected[i].text) << i;
        EXPECT_EQ(m.items[i].id, expected[i].id) << i;
        EXPECT_EQ(m.items[i].flags, expected[i].flags) << i;
    }

    // Check, enable and break touch only their own bit.
    EXPECT_TRUE(menu.CheckItem(5, true));
    EXPECT_EQ(m.items[5].flags, kMenuGrayed | kMenuChecked);
    EXPECT_TRUE(menu.EnableItem(5, true));
    EXPECT_EQ(m.items[5].flags, kMenuChecked);
    EXPECT_TRUE(menu.EnableItem(0, false));
    EXPECT_TRUE(menu.SetItemColumnBreak(4, true));
    EXPECT_EQ(m.items[4].flags, kMenuColumnBreak);
    EXPECT_TRUE(menu.SetItemColumnBreak(4, false));
    EXPECT_EQ(m.items[4].flags, 0u);
    EXPECT_TRUE(menu.SetItemText(1, "&Bee && Co"));
    EXPECT_EQ(m.items[1].text, "&Bee && Co");
    EXPECT_TRUE(menu.SetItemText(1, nullptr));
    EXPECT_EQ(m.items[1].text, "");

    menu.CheckAllItems(true);
    menu.EnableAllItems(false);
    for (const MenuItem& item : m.items)
        EXPECT_EQ(item.flags & (kMenuChecked | kMenuGrayed), kMenuChecked | kMenuGrayed);
    menu.CheckAllItems(false);
    menu.EnableAllItems(true);
    for (const MenuItem& item : m.items)
        EXPECT_EQ(item.flags & (kMenuChecked | kMenuGrayed), 0u);

    // Positions past the last item fail (the items stay as they are).
    EXPECT_FALSE(menu.EnableItem(6, false));
    EXPECT_FALSE(menu.CheckItem(-1, true));
    EXPECT_FALSE(menu.SetItemText(6, "x"));
    EXPECT_FALSE(menu.SetSubMenu(6, &menu));
    EXPECT_FALSE(menu.SetItemColumnBreak(6, true));
}

TEST(TgxPopupMenu, EnableItemPastTheEndOfTwoItemsFails)
{
    CTgxPopupMenu menu;
    ASSERT_TRUE(menu.Create());
    ASSERT_TRUE(menu.InsertItem(0, 1, "a", 0));
    ASSERT_TRUE(menu.InsertItem(1, 2, "b", 0));
    EXPECT_FALSE(menu.EnableItem(2, false));
    EXPECT_EQ(menu.GetMenu()->items[1].flags, 0u);
}

TEST(TgxPopupMenu, SubmenusAreReferencesThatEndWithTheirMenu)
{
    CTgxPopupMenu menu;
    ASSERT_TRUE(menu.Create());
    ASSERT_TRUE(menu.InsertItem(0, 0, "Sub", 0));
    auto sub = std::make_unique<CTgxPopupMenu>();
    ASSERT_TRUE(sub->Create());
    ASSERT_TRUE(sub->InsertItem(0, 7, "Inner", 0));
    ASSERT_TRUE(menu.SetSubMenu(0, sub.get()));
    EXPECT_EQ(menu.GetMenu()->items[0].submenu.lock().get(), sub->GetMenu());
    // Items added later show in the attached submenu.
    ASSERT_TRUE(sub->InsertItem(1, 8, "Later", 0));
    EXPECT_EQ(menu.GetMenu()->items[0].submenu.lock()->items.size(), 2u);
    ASSERT_TRUE(menu.SetSubMenu(0, nullptr));
    EXPECT_EQ(menu.GetMenu()->items[0].submenu.lock(), nullptr);
    ASSERT_TRUE(menu.SetSubMenu(0, sub.get()));
    // A submenu destroyed (or deleted) leaves the item without one.
    sub.reset();
    EXPECT_EQ(menu.GetMenu()->items[0].submenu.lock(), nullptr);
}

TEST_F(PopupMenuTest, TrackAnswersTheCommandAndTrackIndexTheCommandLessOne)
{
    CTgxPopupMenu menu;
    EXPECT_EQ(menu.Track(1, 1, &window), 0);  // no menu
    EXPECT_EQ(tracker.tracked, 0);
    ASSERT_TRUE(menu.Create());
    FillFive(menu);

    tracker.Dismiss();
    EXPECT_EQ(menu.Track(10, 20, &window), 0);
    EXPECT_EQ(menu.TrackIndex(10, 20, &window), -1);
    tracker.Choose({"Three"});
    EXPECT_EQ(menu.Track(10, 20, &window), 3);
    EXPECT_EQ(menu.TrackIndex(10, 20, &window), 2);
    EXPECT_EQ(tracker.tracked, 4);
    // The point is the window's client point on the screen; the owner is its native window.
    EXPECT_EQ(tracker.lastPoint, (Point{110, 70}));
    EXPECT_EQ(tracker.lastOwner, &native);
    EXPECT_EQ(tracker.shown.items.size(), 5u);

    // A greyed item cannot be chosen.
    menu.EnableItem(2, false);
    EXPECT_EQ(menu.Track(0, 0, &window), 0);
    EXPECT_EQ(menu.TrackIndex(0, 0, &window), -1);

    // Without a window (or its native window) there is nothing to track in.
    EXPECT_EQ(menu.Track(0, 0, nullptr), 0);
    CTgxWindow bare;
    EXPECT_EQ(menu.Track(0, 0, &bare), 0);
    EXPECT_EQ(tracker.tracked, 6);
}

TEST_F(PopupMenuTest, ChoicesInSubmenus)
{
    CTgxPopupMenu menu;
    CTgxPopupMenu sub;
    ASSERT_TRUE(menu.Create());
    ASSERT_TRUE(sub.Create());
    FillFive(menu);
    ASSERT_TRUE(sub.InsertItem(0, 256, "CC 0:Bank Select", 0));
    ASSERT_TRUE(sub.InsertItem(1, 257, "CC 1:Modulation", 0));
    ASSERT_TRUE(menu.SetSubMenu(4, &sub));
    tracker.Choose({"Five", "CC 1:Modulation"});
    EXPECT_EQ(menu.Track(0, 0, &window), 257);
    EXPECT_EQ(menu.TrackIndex(0, 0, &window), 256);
    tracker.Choose({"Five"});  // the item that opens a submenu is no command
    EXPECT_EQ(menu.Track(0, 0, &window), 0);
}

TEST_F(PopupMenuTest, CancelDuringTrackingAnswersMinusOne)
{
    CTgxPopupMenu menu;
    ASSERT_TRUE(menu.Create());
    FillFive(menu);

    // Cancelled from another thread while the menu is open.
    tracker.Script([&](const MenuModel&) {
        std::thread([&] { menu.Cancel(); }).join();
        return 3;
    });
    EXPECT_EQ(menu.Track(0, 0, &window), -1);
    EXPECT_EQ(menu.TrackIndex(0, 0, &window), -1);
    EXPECT_TRUE(menu.IsCancelled());

    // A cancel before tracking is forgotten when the tracking starts.
    tracker.Choose({"Two"});
    menu.Cancel();
    EXPECT_EQ(menu.Track(0, 0, &window), 2);
    EXPECT_FALSE(menu.IsCancelled());
}

TEST_F(PopupMenuTest, TrackingReleasesTheMouseCapture)
{
    ASSERT_TRUE(CTgxMouse::Create());
    struct Target : CTgxMouseListener
    {
        bool OnCaptureLost(CTgxMouse*) override
        {
            ++lost;
            return true;
        }
        int lost = 0;
    } target;
    CTgxMouse::Instance()->SetCapture(&target, &window);
    ASSERT_TRUE(native.capture);
    CTgxPopupMenu menu;
    ASSERT_TRUE(menu.Create());
    FillFive(menu);
    tracker.Dismiss();
    menu.Track(0, 0, &window);
    EXPECT_FALSE(native.capture);
    EXPECT_EQ(target.lost, 1);
    EXPECT_EQ(CTgxMouse::Instance()->GetCaptureTarget(), nullptr);
    CTgxMouse::Release();
}

TEST_F(PopupMenuTest, TheMenuStaysWhileItIsShownEvenWhenItsOwnerDestroysIt)
{
    CTgxPopupMenu menu;
    ASSERT_TRUE(menu.Create());
    FillFive(menu);
    tracker.Script([&](const MenuModel& shown) {
        menu.Destroy();
        return shown.items[1].id;  // still readable
    });
    EXPECT_EQ(menu.Track(0, 0, &window), 2);
    EXPECT_EQ(menu.GetItemCount(), 0);
}

// The program browser page over a fixture library of two banks, without an X
// server: the bank and type lists, the listing of every {bank x type}, the
// "Program Change" view of 128 rows with its empty positions disabled, the
// program menu's model and commands (and no menu where no row is), a chosen
// row loading its sound (and restarting a playing phrase), Enter closing the
// page, scroll bars and wheel kept in step with the program list, the
// preview's phrase menu, play and lock buttons over a player that writes down
// what it is asked, the page's own mouse handling and the name filter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/VQ6LayerBrowser.h"
#include "editor/browser_layer_callback.h"
#include "editor/synth_controls.h"
#include "editor/text_controls.h"
#include "framework/TgxPopupMenu.h"
#include "framework/TgxWindow.h"
#include "plugin/VQ6AuditionPlayer.h"
#include "plugin/VQ6ProgramTags.h"
#include "plugin/VQ6SoundLibrary.h"
#include "tests/framework/control_kit.h"
#include "tests/framework/scripted_menu_tracker.h"

namespace {

using namespace brevilon::test;
using namespace trov::z7163;
using Page = trov::z7163::CZ7163LayerBrowser;

constexpr int kLead = 0;
// Where the test window's client area lies on the screen.
constexpr int kScreenX = 100;
constexpr int kScreenY = 50;
constexpr int kBass = 1;

// Sounds "B<bank>-<n>" over banks "Factory" and "User"; tags cycle Lead, Bass, Pad.
class FixtureLibrary : public SoundDatasource
{
public:
    explicit FixtureLibrary(int count)
    {
        bankNames = {"Factory", "User"};
        for (int i = 0; i < count; ++i)
        {
            SoundItem s;
            s.index = i;
            s.bank = i < count / 2 ? 0 : 1;
            s.tag = i % 3;
            s.name = std::string("B").append(std::to_string(s.bank)).append("-").append(std::to_string(i));
            s.info1 = "info " + std::to_string(i);
            sounds.push_back(s);
            lists[kListAll].Add(i);
        }
        for (int p = 0; p < VQ6::GetProgramTagCount(); ++p)
            tags.push_back(SoundTag{VQ6::GetProgramTagLongName(p), VQ6::GetProgramTagShortName(p), VQ6::GetProgramTagId(p)});
        SetProgramChangeSound(0, 0);
    }
};

// A player that writes down what it is asked and "plays" without a synthesizer.
class SpyPlayer : public AuditionPlayer
{
public:
    std::string GetPhraseFolder() const override { return {}; }
    void SelectPhrase(int32_t phrase, bool lock) override
    {
        if (!IsSuspended())
            selected.push_back(phrase);
        AuditionPlayer::SelectPhrase(phrase, false);
        EXPECT_TRUE(lock);
    }
    void Play(bool lock) override
    {
        playing = true;
        ++plays;
        EXPECT_TRUE(lock);
    }
    void Stop(bool lock) override
    {
        playing = false;
        ++stops;
        EXPECT_TRUE(lock);
    }
    bool IsPlaying() const override { return playing; }

    std::vector<int32_t> selected;
    bool playing = false;
    int plays = 0;
    int stops = 0;
};

class Providers : public QBSoundProvider, public QBSoundListProvider, public QBAuditionPlayerProvider,
                  public VQ6::BrowserLayerCallback
{
public:
    explicit Providers(SoundDatasource* library) : library(library) {}
    int32_t GetCurrentSound() override { return current; }
    void SelectSound(int32_t index) override
    {
        current = index;
        selected.push_back(index);
    }
    SoundDatasource* GetSoundList() override { return library; }
    AuditionPlayer* GetAuditionPlayer() override { return player; }
    void OnBrowserClose() override { ++closes; }
    void OnBrowserTypeChanged() override { ++typeChanges; }
    float GetViewScale() const override { return 0.5f; }

    SoundDatasource* library;
    AuditionPlayer* player = nullptr;
    int32_t current = 4;
    std::vector<int32_t> selected;
    int closes = 0;
    int typeChanges = 0;
};

class BrowserPageTest : public ::testing::Test
{
protected:
    void Open(int count, AuditionPlayer* player = nullptr)
    {
        library = std::make_unique<FixtureLibrary>(count);
        providers = std::make_unique<Providers>(library.get());
        providers->player = player;
        page = std::make_unique<VQ6::CVQ6LayerBrowserProg>();
        ASSERT_TRUE(page->Create(0, 0, &bench.window, providers.get(), providers.get(), providers.get(),
                                 providers.get()));
        page->Update(true);
    }
    CVQ6CtrlList& List(int n) { return *page->GetList(n); }
    std::vector<std::string> Texts(int n)
    {
        std::vector<std::string> out;
        for (int i = 0; i < List(n).GetCount(); ++i)
            out.push_back(List(n).GetItem(i)->text);
        return out;
    }
    // What the list would report for a press on row (the page keeps the flags).
    void Choose(int n, int row)
    {
        List(n).SelectItem(row, 0);
        List(n).NotifySelectionChanged();
        page->Idle(10);
    }

    ControlBench bench;
    std::unique_ptr<FixtureLibrary> library;
    std::unique_ptr<Providers> providers;
    std::unique_ptr<Page> page;
};

TEST_F(BrowserPageTest, BankAndTypeListsHoldTheFixedRowsTheBanksAndTheTags)
{
    Open(12);
    const std::vector<std::string> banks{"All", "Favorite", "Program Change", "--------", "Factory", "User"};
    EXPECT_EQ(Texts(Page::kBankList), banks);
    EXPECT_FALSE(List(Page::kBankList).GetItem(3)->visible);
    EXPECT_FALSE(List(Page::kBankList).GetItem(3)->enabled);
    const std::vector<std::string> types = Texts(Page::kTypeList);
    ASSERT_EQ(types.size(), 14u);
    EXPECT_EQ(types[0], "All");
    EXPECT_EQ(types[1], "Lead");
    EXPECT_EQ(types[13], "Drum/Perc");
    for (const std::string& t : types)
        EXPECT_NE(t, "No tag");
    EXPECT_EQ(List(Page::kBankList).GetFirstSelected(), 0);
    EXPECT_EQ(List(Page::kTypeList).GetFirstSelected(), 0);
    // The current sound's row is selected.
    EXPECT_EQ(List(Page::kProgramList).GetFirstSelected(), 4);
}

TEST_F(BrowserPageTest, ProgramListingForEveryBankAndType)
{
    Open(12);
    struct Case
    {
        int bankRow;
        int typeRow;  // 0 All, 1 Lead, 2 Bass, 3 Pad
        std::vector<int> sounds;
    };
    library->lists[SoundDatasource::kListFavorites].Add(7);
    library->lists[SoundDatasource::kListFavorites].Add(1);
    library->lists[SoundDatasource::kListFavorites].Add(3);
    const Case cases[] = {
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {0, 2, {1, 4, 7, 10}},
        {1, 0, {7, 1, 3}},
        {1, 2, {7, 1}},
        {4, 0, {0, 1, 2, 3, 4, 5}},
        {5, 3, {8, 11}},
        {4, 1, {0, 3}},
    };
    for (const Case& c : cases)
    {
        Choose(Page::kTypeList, c.typeRow);
        Choose(Page::kBankList, c.bankRow);
        std::vector<int> got;
        for (int i = 0; i < List(Page::kProgramList).GetCount(); ++i)
            got.push_back(static_cast<const SoundItem*>(List(Page::kProgramList).GetItem(i)->userData)->index);
        EXPECT_EQ(got, c.sounds) << "bank row " << c.bankRow << " type row " << c.typeRow;
        // Choosing a bank keeps the type.
        EXPECT_EQ(List(Page::kTypeList).GetFirstSelected(), c.typeRow);
    }
    EXPECT_EQ(library->tagFilter, kLead) << "the library remembers the type";
    EXPECT_GE(providers->typeChanges, 1);
}

TEST_F(BrowserPageTest, ProgramChangeViewHas128RowsWithEmptyPositionsDisabled)
{
    Open(12);
    library->SetProgramChangeSound(5, 9);
    Choose(Page::kTypeList, kBass + 1);  // the type does not apply here
    Choose(Page::kBankList, Page::kBankProgramChange);
    CVQ6CtrlList& list = List(Page::kProgramList);
    ASSERT_EQ(list.GetCount(), 128);
    EXPECT_EQ(list.GetItem(0)->text, "0 : B0-0");
    EXPECT_EQ(list.GetItem(5)->text, "5 : B1-9");
    EXPECT_EQ(list.GetItem(127)->text, "127 : (empty)");
    EXPECT_TRUE(list.GetItem(5)->enabled);
    EXPECT_FALSE(list.GetItem(6)->enabled);
    EXPECT_EQ(static_cast<const SoundItem*>(list.GetItem(6)->userData)->name, "(empty)");
    EXPECT_EQ(page->GetScrollBar(Page::kProgramList)->GetMax(), 128 - 13);
    // An empty position cannot be chosen and shows no menu.
    Choose(Page::kProgramList, 6);
    EXPECT_TRUE(providers->selected.empty());
    EXPECT_TRUE(page->BuildProgramMenu(6).empty());
    const auto menu = page->BuildProgramMenu(5);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].text, "Favorite");
    EXPECT_EQ(menu[1].text, "Remove from Program Change");
    page->RunProgramCommand(5, menu[1].command);
    EXPECT_EQ(library->GetProgramChangeSound(5), -1);
    EXPECT_EQ(List(Page::kProgramList).GetItem(5)->text, "5 : (empty)");
}

TEST_F(BrowserPageTest, ProgramMenuEditsFavouritesAndTheMap)
{
    Open(12);
    // "All": favourite, then the map's 128 positions numbered from 1.
    auto menu = page->BuildProgramMenu(2);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].text, "Favorite");
    EXPECT_TRUE(menu[0].enabled);
    ASSERT_EQ(menu[1].sub.size(), 128u);
    EXPECT_EQ(menu[1].text, "Add to Program Change");
    EXPECT_EQ(menu[1].sub[0].text, "1 B0-0");
    EXPECT_EQ(menu[1].sub[127].text, "128 (empty)");
    page->RunProgramCommand(2, Page::kCmdFavorite);
    page->RunProgramCommand(2, Page::kCmdFavorite);
    EXPECT_EQ(library->lists[SoundDatasource::kListFavorites].Size(), 1);
    menu = page->BuildProgramMenu(2);
    EXPECT_EQ(menu[0].text, "Already favorited");
    EXPECT_FALSE(menu[0].enabled);
    page->RunProgramCommand(2, menu[1].sub[40].command);
    page->RunProgramCommand(3, menu[1].sub[41].command);
    page->RunProgramCommand(2, menu[1].sub[42].command);
    EXPECT_EQ(library->GetProgramChangeSound(40), 2);
    EXPECT_EQ(library->GetProgramChangeSound(41), 3);
    EXPECT_EQ(library->GetProgramChangeSound(42), 2);

    // "Favorite" with the type "Bass": removing one removes exactly that sound.
    library->lists[SoundDatasource::kListFavorites].Add(4);
    library->lists[SoundDatasource::kListFavorites].Add(7);
    Choose(Page::kTypeList, kBass + 1);
    Choose(Page::kBankList, Page::kBankFavorite);
    ASSERT_EQ(List(Page::kProgramList).GetCount(), 2);  // 4 and 7; 2 is a Pad
    menu = page->BuildProgramMenu(1);
    EXPECT_EQ(menu[0].text, "Remove from Favorite");
    page->RunProgramCommand(1, menu[0].command);
    const SoundIndexList& favourites = library->lists[SoundDatasource::kListFavorites];
    EXPECT_EQ(favourites.Size(), 2);
    EXPECT_TRUE(favourites.Contains(2));
    EXPECT_TRUE(favourites.Contains(4));
    EXPECT_EQ(List(Page::kProgramList).GetCount(), 1);

    // A bank view opens no menu.
    Choose(Page::kBankList, Page::kFirstBank);
    EXPECT_TRUE(page->BuildProgramMenu(0).empty());
}

TEST_F(BrowserPageTest, ChoosingARowLoadsItsSoundAndEnterCloses)
{
    Open(12);
    Choose(Page::kProgramList, 9);
    EXPECT_EQ(providers->selected, (std::vector<int32_t>{9}));
    EXPECT_EQ(page->GetCurrentSound(), 9);
    EXPECT_EQ(List(Page::kProgramList).GetFirstSelected(), 9);
    EXPECT_EQ(providers->closes, 0);
    List(Page::kProgramList).OnKeyDown(kTgxKeyEnter, 0, 0);
    EXPECT_EQ(providers->closes, 1);
    EXPECT_EQ(providers->selected.back(), 9);

    // A double-click loads the row's sound, then closes; on an empty map position it does neither.
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(page->GetListRowPoint(Page::kProgramList, 6, &x, &y));
    EXPECT_TRUE(page->Dispatch(brevilon::window::MouseKind::LButtonDblClk, CTgxMouse::Instance(), x, y, 0, 0, 0));
    EXPECT_EQ(providers->selected.back(), 6);
    EXPECT_EQ(providers->closes, 2);
    Choose(Page::kBankList, Page::kBankProgramChange);
    const size_t loads = providers->selected.size();
    ASSERT_TRUE(page->GetListRowPoint(Page::kProgramList, 3, &x, &y));
    page->Dispatch(brevilon::window::MouseKind::LButtonDblClk, CTgxMouse::Instance(), x, y, 0, 0, 0);
    EXPECT_EQ(providers->selected.size(), loads);
    EXPECT_EQ(providers->closes, 2);
}

TEST_F(BrowserPageTest, ScrollBarWheelAndKeysKeepTheProgramListInStep)
{
    Open(100);
    CVQ6CtrlList& list = List(Page::kProgramList);
    CVQ6CtrlScrollBar& bar = *page->GetScrollBar(Page::kProgramList);
    EXPECT_EQ(bar.GetMax(), 87);
    page->OnValueChanged(&bar, 20);
    EXPECT_EQ(list.GetTopLine(), 20);
    EXPECT_EQ(bar.GetValue(), 20);
    page->OnValueChanged(&bar, 200);  // outside the range: ignored
    EXPECT_EQ(list.GetTopLine(), 20);
    page->OnNotify(&list, kTgxListMovedOutOfView, 21, nullptr);  // the wheel
    EXPECT_EQ(list.GetTopLine(), 21);
    EXPECT_EQ(bar.GetValue(), 21);
    page->ScrollListToForTest(0);
    page->OnNotify(&list, kTgxListMovedOutOfView, -1, nullptr);  // wheel at the top
    EXPECT_EQ(list.GetTopLine(), 0);
    // Keys down from the current sound (row 4) past the page: the list follows.
    for (int i = 0; i < 15; ++i)
        list.OnKeyDown(kTgxKeyDown, 0, 0);
    EXPECT_EQ(list.GetFirstSelected(), 19);
    EXPECT_EQ(list.GetTopLine(), 19 - 13 + 1);
    EXPECT_EQ(bar.GetValue(), 7);
    EXPECT_EQ(providers->selected.back(), 19);
    EXPECT_EQ(providers->selected.size(), 15u);
}

TEST_F(BrowserPageTest, ProgramMenuShowsOnlyOverARowAndRunsTheChosenCommand)
{
    Open(12);
    ScriptedMenuTracker tracker;
    CVQ6CtrlList& list = List(Page::kProgramList);
    // Past the last row of "All" there is nothing to act on: no menu.
    TgxPoint below{40, 790};
    page->OnNotify(&list, kTgxListContextMenu, 12, &below);
    page->OnNotify(&list, kTgxListContextMenu, -1, &below);
    EXPECT_EQ(tracker.tracked, 0);

    // Over row 3: the menu, at the point in window pixels, and its command.
    tracker.Choose({"Favorite"});
    TgxPoint at{60, 220};
    page->OnNotify(&list, kTgxListContextMenu, 3, &at);
    ASSERT_EQ(tracker.tracked, 1);
    EXPECT_EQ(tracker.lastPoint.x, kScreenX + 30);
    EXPECT_EQ(tracker.lastPoint.y, kScreenY + 110);
    ASSERT_EQ(tracker.shown.items.size(), 2u);
    EXPECT_TRUE(library->lists[SoundDatasource::kListFavorites].Contains(3));
    EXPECT_FALSE(list.GetItem(3)->highlighted) << "the outline goes with the menu";
    tracker.Choose({"Add to Program Change", "100 (empty)"});
    page->OnNotify(&list, kTgxListContextMenu, 3, &at);
    EXPECT_EQ(library->GetProgramChangeSound(99), 3);
}

TEST_F(BrowserPageTest, PreviewFollowsThePlayerAndItsButtonsDriveIt)
{
    SpyPlayer player;
    Open(12, &player);
    // Places of the preview's controls on the synthesizer's page.
    const struct
    {
        int32_t kind, index, x, y;
    } places[] = {
        {Page::kKindEditText, 0, 1064, 53}, {Page::kKindButton, Page::kButtonPlay, 950, 55},
        {Page::kKindButton, Page::kButtonLock, 994, 55}, {Page::kKindButton, Page::kButtonClose, 1854 - 204, 39},
        {Page::kKindButton, Page::kButtonPhraseMenu, 1330, 58},
    };
    for (const auto& p : places)
    {
        int32_t x = -1;
        int32_t y = -1;
        ASSERT_TRUE(page->GetControlPosition(p.kind, p.index, &x, &y)) << p.kind << " " << p.index;
        EXPECT_EQ(x, p.x);
        EXPECT_EQ(y, p.y);
        EXPECT_EQ(page->FindControl(p.kind, p.index)->m_iCursor, 10);
        EXPECT_TRUE(page->FindControl(p.kind, p.index)->IsVisible());
    }
    EXPECT_FALSE(page->GetControlPosition(Page::kKindButton, 4, nullptr, nullptr));
    for (CTgxControl* control : page->GetControls())
        EXPECT_EQ(control->m_iCursor, 10) << "every control shows the hand";
    CVQ6CtrlEditText& field = *page->GetPhraseField();
    EXPECT_EQ(field.GetShownText(), player.GetPhraseShortName(0));

    // The program's phrase arrives as the extra value: the field names the player's phrase.
    player.SelectPhrase(7, true);
    page->OnParamChanged(Page::kPhraseParamType, Page::kPhraseParamIndex, 7, true);
    EXPECT_EQ(field.GetShownText(), player.GetPhraseShortName(7));
    page->OnParamChanged(Page::kPhraseParamType, 0, 9, true);
    EXPECT_EQ(field.GetShownText(), player.GetPhraseShortName(7));

    // Play toggles; the button shows what the player does.
    CVQ6CtrlButton& play = *page->GetButton(Page::kButtonPlay);
    page->OnValueChanged(&play, play.GetValue());
    EXPECT_EQ(player.plays, 1);
    EXPECT_EQ(play.GetValue(), 1);
    page->OnValueChanged(&play, play.GetValue());
    EXPECT_EQ(player.stops, 1);
    EXPECT_EQ(play.GetValue(), 0);
    page->OnUiStateChanged(Page::kAuditionUiRow, 1, true);
    EXPECT_EQ(play.GetValue(), 1);
    page->OnUiStateChanged(Page::kAuditionUiRow, 0, true);

    // The phrase menu: a category per row, each phrase numbered from 1 through all of them.
    ScriptedMenuTracker tracker;
    page->ShowRiffMenu(page->GetButton(Page::kButtonPhraseMenu));
    ASSERT_EQ(tracker.tracked, 1);
    ASSERT_EQ(static_cast<int32_t>(tracker.shown.items.size()), player.GetCategoryCount());
    EXPECT_EQ(tracker.lastPoint.x, kScreenX + 665);
    EXPECT_EQ(tracker.lastPoint.y, kScreenY + 29);
    int32_t category = -1;
    int32_t index = -1;
    player.GetPhrasePosition(&category, &index);
    const auto& top = tracker.shown.items[static_cast<size_t>(category)];
    EXPECT_NE(top.flags & brevilon::window::kMenuChecked, 0u) << "the current phrase's category is checked";
    const auto sub = top.submenu.lock();
    ASSERT_TRUE(sub);
    EXPECT_NE(sub->items[static_cast<size_t>(index)].flags & brevilon::window::kMenuChecked, 0u);
    EXPECT_EQ(sub->items[static_cast<size_t>(index)].id, 8);

    // Choosing the current phrase changes nothing.
    player.selected.clear();
    tracker.Choose({top.text, sub->items[static_cast<size_t>(index)].text});
    page->ShowRiffMenu(page->GetPhraseField());
    EXPECT_TRUE(player.selected.empty());
    EXPECT_EQ(tracker.lastPoint.x, kScreenX + 532) << "the phrase field's own place";

    // Another while playing and locked: selected through the lock, which stays on, and played again.
    CVQ6CtrlButton& lock = *page->GetButton(Page::kButtonLock);
    page->OnValueChanged(&lock, lock.GetValue());
    EXPECT_TRUE(player.IsSuspended());
    EXPECT_EQ(lock.GetValue(), 1);
    page->OnValueChanged(&play, 0);
    const int playsBefore = player.plays;
    const auto& first = tracker.shown.items[0];
    tracker.Choose({first.text, first.submenu.lock()->items[1].text});
    page->ShowRiffMenu(page->GetButton(Page::kButtonPhraseMenu));
    EXPECT_EQ(player.selected, (std::vector<int32_t>{1}));
    EXPECT_EQ(player.GetPhraseIndex(), 1);
    EXPECT_TRUE(player.IsSuspended());
    EXPECT_EQ(player.plays, playsBefore + 1);
    EXPECT_EQ(field.GetShownText(), player.GetPhraseShortName(1));

    // A program change meanwhile does not move a locked phrase; unlocking brings the program's back.
    player.SelectPhrase(20, true);
    EXPECT_EQ(player.GetPhraseIndex(), 1);
    page->OnParamChanged(Page::kPhraseParamType, Page::kPhraseParamIndex, 20, true);
    page->OnValueChanged(&lock, lock.GetValue());
    EXPECT_FALSE(player.IsSuspended());
    EXPECT_EQ(lock.GetValue(), 0);
    EXPECT_EQ(player.GetPhraseIndex(), 20);
    EXPECT_TRUE(page->IsRefreshPending());
    page->Idle(16);
    EXPECT_EQ(field.GetShownText(), player.GetPhraseShortName(20));

    // The close button asks the editor to close the page.
    page->OnValueChanged(page->GetButton(Page::kButtonClose), 0);
    EXPECT_EQ(providers->closes, 1);
}

TEST_F(BrowserPageTest, PressesOnThePageItselfStopThereAndTakeTheFocusFromItsList)
{
    Open(12);
    using brevilon::window::MouseKind;
    CVQ6CtrlList& list = List(Page::kProgramList);
    CTgxMouse* mouse = CTgxMouse::Instance();
    auto press = [&](int32_t x, int32_t y) {
        EXPECT_TRUE(page->Dispatch(MouseKind::LButtonDown, mouse, x, y, 0, 0, 0));
        EXPECT_TRUE(page->Dispatch(MouseKind::LButtonUp, mouse, x, y, 0, 0, 0));
    };
    // A press on a program row gives the list the key focus (it takes it on a click).
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(page->GetListRowPoint(Page::kProgramList, 2, &x, &y));
    press(x, y);
    EXPECT_EQ(page->GetCurrentSound(), 2);
    EXPECT_EQ(bench.window.GetKeyFocus()->GetListener(), static_cast<CTgxKeyFocusListener*>(&list));
    // A press on the page beside its panels takes it away; the page keeps every event.
    press(30, 600);
    EXPECT_EQ(bench.window.GetKeyFocus()->GetListener(), nullptr);
    EXPECT_TRUE(page->Dispatch(MouseKind::Wheel, mouse, 30, 600, 0, 120, 0));
    EXPECT_TRUE(page->OnRButtonDown(nullptr, 30, 600, 0));
    EXPECT_TRUE(page->OnMouseMove(nullptr, 30, 600, 0));
}

TEST_F(BrowserPageTest, NameFilterKeepsTheMatchingRowsAndAnEmptyTextShowsAllAgain)
{
    Open(12);
    page->FilterProgramsByName(nullptr, "-1");  // B0-1, B1-10, B1-11
    std::vector<std::string> names;
    for (int i = 0; i < List(Page::kProgramList).GetCount(); ++i)
        names.push_back(static_cast<const SoundItem*>(List(Page::kProgramList).GetItem(i)->userData)->name);
    EXPECT_EQ(names, (std::vector<std::string>{"B0-1", "B1-10", "B1-11"}));
    EXPECT_EQ(List(Page::kProgramList).GetFirstSelected(), -1) << "the current sound (4) is filtered out";
    page->FilterProgramsByName(nullptr, "B0-4");
    ASSERT_EQ(List(Page::kProgramList).GetCount(), 1);
    EXPECT_EQ(List(Page::kProgramList).GetFirstSelected(), 0);
    page->FilterProgramsByName(page->GetPhraseField(), "");
    EXPECT_EQ(List(Page::kProgramList).GetCount(), 12);
    EXPECT_EQ(List(Page::kProgramList).GetFirstSelected(), 4);
}

}  // namespace

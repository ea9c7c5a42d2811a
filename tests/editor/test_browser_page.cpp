// The program browser page over a fixture library of two banks, without an X
// server: the bank and type lists, the listing of every {bank x type}, the
// "Program Change" view of 128 rows with its empty positions disabled, the
// program menu's model and commands, a chosen row loading its sound (and
// restarting a playing phrase), Enter closing the page, and scroll bars and
// wheel kept in step with the program list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/VQ6LayerBrowser.h"
#include "editor/browser_layer_callback.h"
#include "plugin/VQ6ProgramTags.h"
#include "plugin/VQ6SoundLibrary.h"
#include "tests/framework/control_kit.h"

namespace {

using namespace brevilon::test;
using namespace trov::z7163;
using Page = trov::z7163::CZ7163LayerBrowser;

constexpr int kLead = 0;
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
    AuditionPlayer* GetAuditionPlayer() override { return nullptr; }
    void OnBrowserClose() override { ++closes; }
    void OnBrowserTypeChanged() override { ++typeChanges; }
    float GetViewScale() const override { return 1.0f; }

    SoundDatasource* library;
    int32_t current = 4;
    std::vector<int32_t> selected;
    int closes = 0;
    int typeChanges = 0;
};

class BrowserPageTest : public ::testing::Test
{
protected:
    void Open(int count)
    {
        library = std::make_unique<FixtureLibrary>(count);
        providers = std::make_unique<Providers>(library.get());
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

}  // namespace

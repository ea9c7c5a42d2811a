// The global page and the controller-map page in an editor a host opened on
// the X server: the master tune typed in, the micro tunes and the key that
// only a scale that uses them enables, the virtual-patch controllers chosen
// from the controller menu (none included, no two sources on one
// controller), the category names, the key-focus switch, and a Ctrl+click
// that changes nothing.
#include "tests/editor/editor_screen.h"

#include <cstring>

#include "editor/VQ6LayerGlobal.h"
#include "editor/synth_controls.h"
#include "editor/text_controls.h"
#include "framework/TgxInput.h"
#include "plugin/VQ6ParamTables.h"
#include "tests/framework/scripted_menu_tracker.h"

using namespace VQ6;
using namespace VQ6::test;
using trov::z7163::CVQ6CtrlEditText;

namespace {

constexpr int kGlobal = kParamGlobal;

class GlobalPageScreen : public EditorScreen
{
protected:
    void SetUp() override
    {
        EditorScreen::SetUp();
        if (HasFatalFailure())
            return;
        child = OpenEditor();
        Idle();
        editor->SetPage(1, false);
        ASSERT_TRUE(IdleUntil([&] { return editor->GetGlobalPage() != nullptr; }));
        Idle(2);
        page = editor->GetGlobalPage();
    }
    void TearDown() override
    {
        if (plugin)
            plugin->host.Dispatch(effEditClose);
        EditorScreen::TearDown();
    }

    CVQ6Vst& Vst() { return plugin->Plugin(); }
    int Step(int type, int index) { return static_cast<int>(Vst().GetGlobalParam(type, index, true)); }
    std::string TextOf(int row)
    {
        CVQ6CtrlEditText* field = page->GetEditText(row);
        return field ? field->GetShownText() : std::string("<none>");
    }
    // A double click opens the field for typing; the characters go in one by
    // one (through the field's filter) and Enter hands the text to the page.
    void Type(int row, const char* text)
    {
        CTgxUiLock guard;
        CVQ6CtrlEditText* field = page->GetEditText(row);
        ASSERT_NE(field, nullptr);
        field->OnLButtonDblClk(CTgxMouse::Instance(), 4, 4, 0);
        ASSERT_TRUE(field->IsEditing()) << "row " << row;
        for (const char* c = text; *c; ++c)
            field->OnChar(static_cast<unsigned char>(*c));
        field->OnKeyDown(kTgxKeyEnter, 0, 0);
        EXPECT_FALSE(field->IsEditing());
    }
    // A press on a control of the page, through the page's routing.
    void Press(const CTgxControl* control, int modifiers)
    {
        CTgxUiLock guard;
        const TgxRect r = control->m_rect;
        const int x = (r.left + r.right) / 2;
        const int y = r.top + (r.bottom - r.top) / 4;
        page->Dispatch(TgxMouseEvent::LButtonDown, CTgxMouse::Instance(), x, y, 0, 0, modifiers);
        page->Dispatch(TgxMouseEvent::LButtonUp, CTgxMouse::Instance(), x, y, 0, 0, modifiers);
    }
    // A click of the X server's pointer on a field; given again should the
    // busy server have lost it.
    bool ClickUntil(int lx, int ly, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            Click(child, lx, ly);
            if (IdleUntil(done))
                return true;
        }
        return false;
    }

    ::Window child = 0;
    CVQ6LayerGlobal* page = nullptr;
};

TEST_F(GlobalPageScreen, TheMasterTuneIsTypedInHertzAndKeptWithinItsRange)
{
    struct Case
    {
        const char* typed;
        int step;
        const char* shown;
    };
    const Case cases[] = {
        {"440.5", 44050, "440.50"}, {"500", 46000, "460.00"}, {"400", 42000, "420.00"},
        {"441.237", 44123, "441.23"}, {" 432", 43200, "432.00"}, {"+-1", 43200, "432.00"},
        {"abc", 43200, "432.00"},  // nothing the field lets through: no change
        {"439.99", 43999, "439.99"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        Type(CVQ6LayerGlobal::kTextMasterTune, c.typed);
        Idle(2);
        EXPECT_EQ(Step(kGlobal, 0), c.step);
        EXPECT_EQ(TextOf(CVQ6LayerGlobal::kTextMasterTune), c.shown);
    }
    // The labels around the number keep their words and the number's value.
    EXPECT_EQ(TextOf(CVQ6LayerGlobal::kTextTuneLabel), "A4= ");
    EXPECT_EQ(TextOf(CVQ6LayerGlobal::kTextTuneUnit), "Hz");
    EXPECT_EQ(page->GetEditText(CVQ6LayerGlobal::kTextTuneUnit)->GetValue(), 43999);

    // A press on a label gives the number the key focus.
    Press(page->GetEditText(CVQ6LayerGlobal::kTextTuneLabel), 0);
    EXPECT_TRUE(page->GetEditText(CVQ6LayerGlobal::kTextMasterTune)->HasKeyFocus());
}

// The category names stand in their section of the page and are typed in
// there; a name set elsewhere shows at the next tick.
TEST_F(GlobalPageScreen, CategoryNamesAreShownAndTypedInTheirSection)
{
    const int first = CVQ6LayerGlobal::kTextCategory;
    EXPECT_EQ(TextOf(first), "Lead");
    EXPECT_EQ(TextOf(first + 15), "User Category 3");
    EXPECT_TRUE(page->GetEditText(first + 3)->IsVisible());
    Type(first + 3, "Soft Pads");
    Idle(2);
    EXPECT_STREQ(Vst().Data().global.categoryNames[3], "Soft Pads");
    EXPECT_EQ(TextOf(first + 3), "Soft Pads");
    // The field holds as many characters as the record keeps.
    Type(first + 4, "A name longer than sixteen");
    Idle(2);
    EXPECT_STREQ(Vst().Data().global.categoryNames[4], "A name longer th");
    Vst().SetCategoryName(15, "Mine");
    Idle(2);
    EXPECT_EQ(TextOf(first + 15), "Mine");
}

TEST_F(GlobalPageScreen, MicroTunesAndTheKeyAreEnabledOnlyForScalesThatUseThem)
{
    struct Case
    {
        int scaleType;
        bool key, microTunes;
    };
    const Case cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, true, false},
                          {4, true, true},   {15, true, true},  {0, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scaleType);
        Vst().SetGlobalParamStep(kGlobal, 1, c.scaleType);
        Idle(2);
        EXPECT_EQ(page->GetEditText(CVQ6LayerGlobal::kTextScaleKey)->IsEnabled(), c.key);
        for (int n = 0; n < 12; ++n)
            EXPECT_EQ(page->GetEditText(CVQ6LayerGlobal::kTextMicroTune + n)->IsEnabled(), c.microTunes) << n;
    }

    // A user scale's micro tune, typed in cents (sign and two digits shown).
    Vst().SetGlobalParamStep(kGlobal, 1, 5);
    Idle(2);
    Type(CVQ6LayerGlobal::kTextMicroTune + 3, "-7");
    Idle(2);
    EXPECT_EQ(Step(kParamMicroTune, 3), -7);
    EXPECT_EQ(TextOf(CVQ6LayerGlobal::kTextMicroTune + 3), "-07");
    Type(CVQ6LayerGlobal::kTextMicroTune + 3, "250");
    Idle(2);
    EXPECT_EQ(Step(kParamMicroTune, 3), 99);
    EXPECT_EQ(TextOf(CVQ6LayerGlobal::kTextMicroTune + 3), "+99");
}

TEST_F(GlobalPageScreen, TheScaleMenusShowTheCurrentValueAndSetTheChosenOne)
{
    brevilon::test::ScriptedMenuTracker menus;
    menus.Choose({"User Scale 2"});
    const GlobalTextRow& type = CVQ6LayerGlobal::TextRow(CVQ6LayerGlobal::kTextScaleType);
    ASSERT_TRUE(ClickUntil(type.x + 20, type.y + 12, [&] { return menus.tracked > 0; }));
    ASSERT_EQ(menus.shown.items.size(), 16u);
    EXPECT_TRUE(menus.shown.items[0].flags & brevilon::window::kMenuChecked);  // "Equal Temperament"
    Idle(2);
    EXPECT_EQ(Step(kGlobal, 1), 5);
    EXPECT_EQ(TextOf(CVQ6LayerGlobal::kTextScaleType), "User Scale 2");
    EXPECT_TRUE(page->GetEditText(CVQ6LayerGlobal::kTextScaleKey)->IsEnabled());

    // The key field holds a key, 0..11, and its menu names twelve.
    CVQ6CtrlEditText* key = page->GetEditText(CVQ6LayerGlobal::kTextScaleKey);
    EXPECT_EQ(key->GetMin(), 0);
    EXPECT_EQ(key->GetMax(), 11);
    menus.Choose({"A "});
    const int before = menus.tracked;
    const GlobalTextRow& keyRow = CVQ6LayerGlobal::TextRow(CVQ6LayerGlobal::kTextScaleKey);
    ASSERT_TRUE(ClickUntil(keyRow.x + 8, keyRow.y + 12, [&] { return menus.tracked > before; }));
    EXPECT_EQ(menus.shown.items.size(), 12u);
    Idle(2);
    EXPECT_EQ(Step(kGlobal, 2), 9);
    EXPECT_EQ(key->GetValue(), 9);
    EXPECT_EQ(TextOf(CVQ6LayerGlobal::kTextScaleKey), "A ");
}

// The controller of a virtual-patch MIDI source: "None" stores -1, which the
// field keeps and shows as "No Assign"; a controller another source had
// leaves that source without one.
TEST_F(GlobalPageScreen, VirtualPatchControllersComeFromTheControllerMenu)
{
    brevilon::test::ScriptedMenuTracker menus;
    const int row1 = CVQ6LayerGlobal::kTextMidiCc;
    const int row2 = CVQ6LayerGlobal::kTextMidiCc + 1;
    EXPECT_EQ(TextOf(row1), "CC 1:Modulation");
    auto choose = [&](int row, std::vector<std::string> path) {
        menus.Choose(std::move(path));
        const int before = menus.tracked;
        const GlobalTextRow& r = CVQ6LayerGlobal::TextRow(row);
        ASSERT_TRUE(ClickUntil(r.x + 30, r.y + 12, [&] { return menus.tracked > before; }));
        Idle(2);
    };

    choose(row1, {"None"});
    // The menu opened beside the field, the current controller checked.
    ASSERT_EQ(menus.shown.items.size(), 97u);
    EXPECT_EQ(menus.shown.items[0].text, "None");
    EXPECT_TRUE(menus.shown.items[2].flags & brevilon::window::kMenuChecked);  // CC 1
    EXPECT_EQ(Step(kGlobal, 6), -1);
    EXPECT_EQ(TextOf(row1), "No Assign");
    EXPECT_EQ(page->GetEditText(row1)->GetValue(), -1);

    // Opened again, "None" carries the check.
    choose(row1, {"CC 7:Volume"});
    EXPECT_TRUE(menus.shown.items[0].flags & brevilon::window::kMenuChecked);
    for (size_t i = 1; i < menus.shown.items.size(); ++i)
        EXPECT_FALSE(menus.shown.items[i].flags & brevilon::window::kMenuChecked) << i;
    EXPECT_EQ(Step(kGlobal, 6), 7);
    EXPECT_EQ(TextOf(row1), "CC 7:Volume");

    // Source 2 takes controller 7: source 1 lets go of it.
    choose(row2, {"CC 7:Volume"});
    EXPECT_EQ(Step(kGlobal, 7), 7);
    EXPECT_EQ(Step(kGlobal, 6), -1);
    EXPECT_EQ(TextOf(row2), "CC 7:Volume");
    EXPECT_EQ(TextOf(row1), "No Assign");
    EXPECT_EQ(page->GetEditText(row1)->GetValue(), -1);

    // The highest controller of the menu, in its third column.
    choose(row1, {"CC95:FX 5 Depth"});
    EXPECT_EQ(Step(kGlobal, 6), 95);
    EXPECT_TRUE(menus.shown.items[65].flags & brevilon::window::kMenuColumnBreak);
}

TEST_F(GlobalPageScreen, ACtrlClickOnAnyControlChangesNothing)
{
    brevilon::test::ScriptedMenuTracker menus;
    menus.Choose({"CC 9"});
    Vst().SetGlobalParamStep(kGlobal, 1, 4);  // a user scale: every field enabled
    Idle(2);
    const GlobalRecord before = Vst().Data().global;
    for (int row = 0; row < CVQ6LayerGlobal::kNumEditTexts; ++row)
        if (page->GetEditText(row)->IsVisible())
            Press(page->GetEditText(row), kTgxModCtrl);
    for (int row = 0; row < CVQ6LayerGlobal::kNumSlideSwitches; ++row)
        Press(page->GetSlideSwitch(row), kTgxModCtrl);
    Idle(2);
    EXPECT_EQ(menus.tracked, 0);
    EXPECT_EQ(std::memcmp(&before, &Vst().Data().global, sizeof before), 0);

    // Without Ctrl the same press moves a switch (its upper half is on).
    Vst().SetGlobalParamStep(kParamSwitch, 1, 0);
    Idle(2);
    Press(page->GetSlideSwitch(CVQ6LayerGlobal::kSwitchEffect1), 0);
    EXPECT_EQ(Step(kParamSwitch, 1), 1);
}

TEST_F(GlobalPageScreen, SwitchingKeyFocusOnGivesThatSwitchTheKeyFocus)
{
    Vst().SetGlobalParamStep(kParamOption, 0, 0);
    Idle(2);
    CVQ6CtrlSlideSwitch* keyFocus = page->GetSlideSwitch(CVQ6LayerGlobal::kSwitchKeyFocus);
    ASSERT_EQ(keyFocus->GetValue(), 0);
    EXPECT_FALSE(keyFocus->m_bKeyFocusOnClick);
    const ControlRow& row = CVQ6LayerGlobal::SlideSwitchRow(CVQ6LayerGlobal::kSwitchKeyFocus);
    ASSERT_TRUE(ClickUntil(row.x + 24, row.y + 14, [&] { return Step(kParamOption, 0) == 1; }));
    EXPECT_TRUE(keyFocus->HasKeyFocus());
    Idle(2);
    EXPECT_EQ(keyFocus->GetValue(), 1);
    EXPECT_TRUE(keyFocus->m_bKeyFocusOnClick);
    EXPECT_TRUE(page->GetEditText(CVQ6LayerGlobal::kTextMasterTune)->m_bKeyFocusOnClick);

    // Off again: the focus goes, and the fields no longer take it.
    ASSERT_TRUE(ClickUntil(row.x + 24, row.y + 62, [&] { return Step(kParamOption, 0) == 0; }));
    EXPECT_FALSE(keyFocus->HasKeyFocus());
    Idle(2);
    EXPECT_FALSE(page->GetEditText(CVQ6LayerGlobal::kTextMasterTune)->m_bKeyFocusOnClick);

    // The page for review, a user scale chosen so that every field shows.
    Vst().SetGlobalParamStep(kGlobal, 1, 4);
    editor->RequestToolTip(-1, -1);
    Idle(3);
    int w = 0;
    int h = 0;
    WindowSize(&w, &h);
    editor->RedrawAll(true);
    WriteScreenshot("editor_global_page.png", w, h, Grab(child, w, h));
}

}  // namespace

// The global page and the controller-map page in an editor a host opened on
// the X server: the master tune typed in, the micro tunes and the key that
// only a scale that uses them enables, the virtual-patch controllers chosen
// from the controller menu (none included, no two sources on one
// controller), the category names, the key-focus switch, and a Ctrl+click
// that changes nothing. The controller map over the edit page: the boxes of
// what the pages beneath show, the lowest controller or "--", learning from
// the next control change.
#include "tests/editor/editor_screen.h"

#include <condition_variable>
#include <fstream>
#include <sstream>
#include <cstring>
#include <mutex>
#include <thread>

#include "editor/VQ6LayerCCMap.h"
#include "editor/VQ6LayerGlobal.h"
#include "editor/VQ6LayerToolTip.h"
#include "editor/keyboard_controls.h"
#include "editor/synth_controls.h"
#include "editor/text_controls.h"
#include "framework/TgxInput.h"
#include "plugin/VQ6ControllerMap.h"
#include "plugin/VQ6ParamTables.h"
#include "plugin/VQ6Records.h"
#include "tests/framework/scripted_menu_tracker.h"

using namespace VQ6;
using namespace VQ6::test;
using trov::z7163::CVQ6CtrlEditText;

namespace {

constexpr int kGlobal = kParamGlobal;

// The editor open from set-up to tear-down in the host's window.
class OpenEditorScreen : public EditorScreen
{
protected:
    void SetUp() override
    {
        EditorScreen::SetUp();
        if (HasFatalFailure())
            return;
        child = OpenEditor();
    }
    void TearDown() override
    {
        if (plugin)
            plugin->host.Dispatch(effEditClose);
        EditorScreen::TearDown();
    }

    CVQ6Vst& Vst() { return plugin->Plugin(); }

    ::Window child = 0;
};

class GlobalPageScreen : public OpenEditorScreen
{
protected:
    void SetUp() override
    {
        OpenEditorScreen::SetUp();
        if (HasFatalFailure())
            return;
        Idle();
        editor->SetPage(1, false);
        ASSERT_TRUE(IdleUntil([&] { return editor->GetGlobalPage() != nullptr; }));
        Idle(2);
        page = editor->GetGlobalPage();
    }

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

// Pointing at a field shows its parameter's tool tip at the row's point;
// pointing at the page between the controls takes it away.
TEST_F(GlobalPageScreen, TheToolTipFollowsThePointer)
{
    auto move = [&](int x, int y) {
        {
            CTgxUiLock guard;
            page->Dispatch(TgxMouseEvent::Move, CTgxMouse::Instance(), x, y, 0, 0, 0);
        }
        Idle(2);
    };
    const GlobalTextRow& scale = CVQ6LayerGlobal::TextRow(CVQ6LayerGlobal::kTextScaleType);
    move(scale.x + 10, scale.y + 10);
    EXPECT_EQ(editor->GetToolTipParamType(), kGlobal);
    EXPECT_EQ(editor->GetToolTipParamIndex(), 1);
    ASSERT_NE(editor->GetToolTip(), nullptr);
    EXPECT_TRUE(editor->GetToolTip()->IsVisible());
    EXPECT_EQ(editor->GetToolTip()->GetRect().top, scale.toolTipY);

    move(20, 840);  // the page's own surface
    EXPECT_EQ(editor->GetToolTipParamType(), -1);

    // With the Tool Tip option off, pointing shows none.
    Vst().SetGlobalParamStep(kParamOption, 1, 0);
    Idle(2);
    move(scale.x + 10, scale.y + 10);
    EXPECT_EQ(editor->GetToolTipParamType(), -1);
}

// ---------------------------------------------------------------- the controller map

namespace {

class CCMapScreen : public OpenEditorScreen
{
protected:
    void SetUp() override
    {
        OpenEditorScreen::SetUp();
        if (HasFatalFailure())
            return;
        Idle(2);
    }

    CVQ6LayerCCMap* Map() { return dynamic_cast<CVQ6LayerCCMap*>(editor->GetCCMapPage()); }
    void OpenMap()
    {
        Vst().SetControllerAssignMode(true);
        ASSERT_TRUE(IdleUntil([&] { return Map() != nullptr; }));
        Idle(2);
        ASSERT_EQ(Map()->GetMode(), 0);
    }
    // The rows whose boxes show.
    std::vector<int> Shown()
    {
        std::vector<int> rows;
        for (int row = 0; row < CVQ6LayerCCMap::kNumBoxes; ++row)
            if (Map()->GetDisplay(row)->IsVisible())
                rows.push_back(row);
        return rows;
    }
    std::string BoxOf(int param)
    {
        const int row = CVQ6LayerCCMap::RowOfParam(param);
        if (!Map() || row < 0)
            return "<none>";
        return static_cast<const char*>(Map()->GetDisplay(row)->GetText());
    }
    // A control change as a host sends it, through an audio block.
    void ControlChange(uint8_t controller, uint8_t value = 64)
    {
        plugin->host.SendMidi({{0, 0xB0, controller, value}});
        plugin->Render(256);
        Idle(2);
    }
    std::vector<CTgxWindowLayer*> Stack()
    {
        std::vector<CTgxWindowLayer*> order;
        for (int i = 0; i < editor->GetLayerCount(); ++i)
            if (editor->GetLayer(i) != editor->GetRootLayer())
                order.push_back(editor->GetLayer(i));
        return order;
    }
};

std::vector<int> RowsFromTo(int first, int last)
{
    std::vector<int> rows;
    for (int row = first; row <= last; ++row)
        rows.push_back(row);
    return rows;
}

TEST_F(CCMapScreen, TheMapShowsTheBoxesOfWhatThePagesBeneathShow)
{
    OpenMap();
    // Every box but those of the virtual-patch bank the edit page hides.
    std::vector<int> expected = RowsFromTo(0, 72);
    for (int row : RowsFromTo(85, 92))
        expected.push_back(row);
    EXPECT_EQ(Shown(), expected);

    // The other bank: its boxes take the place of the first one's.
    Vst().SetParamStep(kParamExtra, 0, 1);
    Idle(3);
    expected = RowsFromTo(0, 60);
    for (int row : RowsFromTo(73, 92))
        expected.push_back(row);
    EXPECT_EQ(Shown(), expected);
    Vst().SetParamStep(kParamExtra, 0, 0);
    Idle(3);

    // The global page opened by the mode (as the GLOBAL button does): it
    // goes under the map, and only the nine boxes below it stay.
    Vst().SetUiState(kUiMode, 1, true);
    ASSERT_TRUE(IdleUntil([&] { return editor->GetGlobalPage() != nullptr; }));
    Idle(2);
    EXPECT_EQ(Shown(), (std::vector<int>{54, 55, 56, 85, 86, 87, 88, 89, 92}));
    const std::vector<CTgxWindowLayer*> stack = {editor->GetEditPage(), editor->GetGlobalPage(), editor->GetCCMapPage(),
                                                 editor->GetToolTip()};
    EXPECT_EQ(Stack(), stack);
    int w = 0;
    int h = 0;
    WindowSize(&w, &h);
    editor->RedrawAll(true);
    WriteScreenshot("editor_ccmap_over_global_page.png", w, h, Grab(child, w, h));

    // Closed again: the map is whole again.
    Vst().SetUiState(kUiMode, 0, true);
    ASSERT_TRUE(IdleUntil([&] { return editor->GetGlobalPage() == nullptr; }));
    Idle(2);
    EXPECT_EQ(Shown().size(), 81u);

    // The assign mode off: the map goes.
    Vst().SetControllerAssignMode(false);
    EXPECT_TRUE(IdleUntil([&] { return editor->GetCCMapPage() == nullptr; }));
}

TEST_F(CCMapScreen, ABoxShowsTheLowestControllerOfItsParameterOrDashes)
{
    OpenMap();
    EXPECT_EQ(BoxOf(24), "74");  // VCF Cutoff in the default map
    EXPECT_EQ(BoxOf(94), "07");  // Output Volume
    EXPECT_EQ(BoxOf(1), "--");   // VCO 1 Waveform: none

    // A map that has two controllers drive one parameter shows the lower.
    ControllerMapRecord record = Vst().Data().global.controllerMap;
    record.map[7] = 30;
    record.map[20] = 30;
    ASSERT_TRUE(Vst().ApplyControllerMapData(&record, sizeof record));
    Idle(2);
    EXPECT_EQ(BoxOf(30), "07");
    EXPECT_EQ(BoxOf(94), "--");
    // Controller 7 goes elsewhere: controller 20 still drives the parameter.
    Vst().AssignController(2, 7);
    Idle(2);
    EXPECT_EQ(BoxOf(30), "20");
    EXPECT_EQ(BoxOf(2), "07");

    // A controller taken by another parameter leaves "--" behind.
    Vst().AssignController(25, 74);
    Idle(2);
    EXPECT_EQ(BoxOf(25), "74");
    EXPECT_EQ(BoxOf(24), "--");

    // The virtual-patch boxes follow the same rule (patch 3's intensity).
    Vst().AssignController(82, 3);
    Idle(2);
    EXPECT_EQ(BoxOf(82), "03");
    EXPECT_EQ(CVQ6LayerCCMap::Row(CVQ6LayerCCMap::RowOfParam(82)).y, 548 + 26 * 2);
}

// A learn from the edit page: the page made for it shows the one box, which
// blinks until a controller 0..95 arrives; that controller is assigned and
// the page closes.
TEST_F(CCMapScreen, LearningAssignsTheNextControllerAndClosesTheLearningPage)
{
    editor->ShowControllerMapFor(25);  // VCF Resonance, controller 71 in the default map
    ASSERT_TRUE(IdleUntil([&] { return Map() != nullptr; }));
    Idle(2);
    CVQ6LayerCCMap* map = Map();
    EXPECT_EQ(map->GetMode(), 1);
    EXPECT_EQ(map->GetSelectedParam(), 25);
    EXPECT_EQ(editor->GetCCMapSelection(), 25);
    const int row = CVQ6LayerCCMap::RowOfParam(25);
    EXPECT_EQ(Shown(), std::vector<int>{row});
    EXPECT_EQ(map->GetDisplay(row)->GetValue(), 1);

    // It blinks: the fill changes with the ticks, every 250 ms.
    std::vector<uint32_t> fills;
    for (int tick = 0; tick < 80 && fills.size() < 3; ++tick)
    {
        Idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const uint32_t fill = map->GetDisplay(row)->GetFill();
        if (fills.empty() || fills.back() != fill)
            fills.push_back(fill);
    }
    EXPECT_GE(fills.size(), 2u);

    // A refresh keeps the blinking box; other controllers than 0..95 are
    // no answer.
    editor->UpdateAllLayers(true);
    ControlChange(96);
    ControlChange(120);
    ASSERT_EQ(Map(), map);
    EXPECT_EQ(map->GetSelectedParam(), 25);
    EXPECT_EQ(map->GetDisplay(row)->GetValue(), 1);
    EXPECT_TRUE(map->GetDisplay(row)->IsVisible());
    EXPECT_EQ(Vst().FindControllerForParam(25), 71);

    ControlChange(30);
    EXPECT_TRUE(IdleUntil([&] { return editor->GetCCMapPage() == nullptr; }));
    EXPECT_EQ(Vst().FindControllerForParam(25), 30);
    EXPECT_EQ(Vst().GetControllerMapEntry(71), kNoParameter);
    EXPECT_EQ(editor->GetCCMapSelection(), -1);

    // Learning again: the editor closed and opened meanwhile, the learn goes
    // on; cancelling it ("Cancel Learn Controller") closes the page too.
    editor->ShowControllerMapFor(40);
    ASSERT_TRUE(IdleUntil([&] { return Map() != nullptr; }));
    plugin->host.Dispatch(effEditClose);
    child = OpenEditor();
    ASSERT_TRUE(IdleUntil([&] { return Map() != nullptr; }));
    EXPECT_EQ(Map()->GetSelectedParam(), 40);
    EXPECT_EQ(Shown(), std::vector<int>{CVQ6LayerCCMap::RowOfParam(40)});
    editor->ShowControllerMapFor(-1);
    EXPECT_TRUE(IdleUntil([&] { return editor->GetCCMapPage() == nullptr; }));
    EXPECT_EQ(Vst().FindControllerForParam(40), -1);
}

TEST_F(CCMapScreen, LearningOnTheMapKeepsItOpenAndTheModulationWheelCanBeLearnt)
{
    OpenMap();
    CVQ6LayerCCMap* map = Map();
    editor->ShowControllerMapFor(26);  // VCF EG Intensity, controller 79
    Idle();
    EXPECT_EQ(map->GetSelectedParam(), 26);
    // Controller 1 through the plugin's own MIDI path, as the edit page's
    // modulation wheel sends it.
    {
        CVQ6Vst::InstanceLock lock(Vst());
        Vst().ProcessMidiMessage(0xB0, 1, 90, 0);
    }
    plugin->Render(256);
    Idle(2);
    ASSERT_EQ(Map(), map);
    EXPECT_EQ(map->GetSelectedParam(), -1);
    EXPECT_EQ(BoxOf(26), "01");
    EXPECT_EQ(Vst().FindControllerForParam(26), 1);
    EXPECT_EQ(map->GetDisplay(CVQ6LayerCCMap::RowOfParam(26))->GetValue(), 0);
    EXPECT_EQ(Shown().size(), 81u);

    // A parameter without a box cannot be selected (Master Panpot).
    map->SelectParam(95);
    EXPECT_EQ(map->GetSelectedParam(), -1);
    ControlChange(12);
    EXPECT_EQ(Vst().GetControllerMapEntry(12), kNoParameter);
}

// A learn never writes the map while another thread holds the plugin's
// lock (as a host's long chunk load does): it goes on waiting, and the
// controller's next change, once the lock is free, assigns it.
TEST_F(CCMapScreen, ALearnThatCannotTakeThePluginsLockGoesOnLearning)
{
    OpenMap();
    CVQ6LayerCCMap* map = Map();
    editor->ShowControllerMapFor(26);  // VCF EG Intensity, controller 79
    Idle();
    ASSERT_EQ(map->GetSelectedParam(), 26);
    const int32_t before = Vst().GetControllerMapEntry(30);

    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    bool release = false;
    bool unchangedWhileHeld = false;
    std::thread holder([&] {
        CVQ6Vst::InstanceLock lock(Vst());
        std::unique_lock<std::mutex> guard(m);
        held = true;
        cv.notify_all();
        cv.wait(guard, [&] { return release; });
        unchangedWhileHeld = Vst().GetControllerMapEntry(30) == before && Vst().FindControllerForParam(26) == 79;
    });
    {
        std::unique_lock<std::mutex> guard(m);
        cv.wait(guard, [&] { return held; });
    }
    {
        CTgxUiLock guard;
        map->OnControlChange(30, 64);
    }
    EXPECT_EQ(map->GetSelectedParam(), 26);
    {
        std::lock_guard<std::mutex> guard(m);
        release = true;
    }
    cv.notify_all();
    holder.join();
    EXPECT_TRUE(unchangedWhileHeld);

    ControlChange(30);
    ASSERT_EQ(Map(), map);
    EXPECT_EQ(map->GetSelectedParam(), -1);
    EXPECT_EQ(Vst().FindControllerForParam(26), 30);
}

TEST_F(CCMapScreen, ALearningPageBecomesTheMapWhenTheAssignModeComesOn)
{
    editor->ShowControllerMapFor(24);
    ASSERT_TRUE(IdleUntil([&] { return Map() != nullptr; }));
    Idle(2);
    EXPECT_EQ(Shown().size(), 1u);
    // The "Controller Assign" switch of the global page does this.
    Vst().SetGlobalParamStep(kParamOption, 3, 1);
    ASSERT_TRUE(IdleUntil([&] { return Map() && Map()->GetMode() == 0; }));
    Idle(2);
    EXPECT_EQ(Shown().size(), 81u);
    EXPECT_EQ(Map()->GetSelectedParam(), 24);  // still learning

    // The map over the edit page, for review: every box sits just under its
    // control.
    Map()->SelectParam(-1);
    Idle(2);
    int w = 0;
    int h = 0;
    WindowSize(&w, &h);
    editor->RedrawAll(true);
    const std::vector<uint32_t> pixels = Grab(child, w, h);
    WriteScreenshot("editor_ccmap_over_edit_page.png", w, h, pixels);
    // The boxes are drawn: their white frames are on screen (that of a
    // virtual patch too, whose place the hidden bank's box shares).
    const float s = editor->GetViewScale();
    for (int param : {24, 64, 80})
    {
        const CCMapRow& box = CVQ6LayerCCMap::Row(CVQ6LayerCCMap::RowOfParam(param));
        int bright = 0;
        for (int x = box.x + 4; x < box.x + 28; x += 2)
            bright += (pixels[static_cast<size_t>(static_cast<int>(box.y * s)) * w + static_cast<int>(x * s)] & 0xFF) >
                              0x80
                          ? 1
                          : 0;
        EXPECT_GE(bright, 8) << "parameter " << param;
    }

    // Clicks reach the edit page through the map: the panel's logo opens the
    // about page.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt)
    {
        Click(child, 64 + 120, 29 + 20);
        opened = IdleUntil([&] { return editor->GetAboutPage() != nullptr; });
    }
    EXPECT_TRUE(opened);
}

// Every box lies at its control on the edit page: beside or just under it
// (the Key Assign Mode box under its row of four switches).
TEST_F(CCMapScreen, EveryBoxLiesAtItsControl)
{
    OpenMap();
    CVQ6LayerEdit* edit = editor->GetEditPage();
    ASSERT_NE(edit, nullptr);
    for (int row = 0; row < CVQ6LayerCCMap::kNumBoxes; ++row)
    {
        const int param = CVQ6LayerCCMap::Row(row).index;
        const int kind = edit->GetControlKindForParam(kParamProgram, param);
        const int index = edit->GetControlIndexForParam(kParamProgram, param);
        const CTgxControl* control = edit->GetControl(kind, index);
        ASSERT_NE(control, nullptr) << "row " << row << " parameter " << param;
        TgxRect at = control->m_rect;
        if (param == 58)
            for (int n = 1; n < 4; ++n)
                at.right = std::max(at.right, edit->GetControl(kind, index + n)->m_rect.right);
        const TgxRect box = Map()->GetDisplay(row)->m_rect;
        const int dx = std::max({0, at.left - box.right, box.left - at.right});
        const int dy = std::max({0, at.top - box.bottom, box.top - at.bottom});
        EXPECT_LE(dx + dy, 64) << "row " << row << " parameter " << param;
    }
}

// The controller-assign menu of a knob on the edit page starts a learn; the
// right click reaches the knob through the map lying over it, and while the
// learn waits the menu offers to cancel it.
TEST_F(CCMapScreen, TheAssignMenuOfAKnobStartsAndCancelsALearn)
{
    brevilon::test::ScriptedMenuTracker menus;
    CVQ6LayerEdit* edit = editor->GetEditPage();
    const CTgxControl* knob = edit->GetControl(edit->GetControlKindForParam(kParamProgram, 24),
                                               edit->GetControlIndexForParam(kParamProgram, 24));
    ASSERT_NE(knob, nullptr);
    const int x = (knob->m_rect.left + knob->m_rect.right) / 2;
    const int y = (knob->m_rect.top + knob->m_rect.bottom) / 2;
    auto rightClick = [&](const char* item) {
        menus.Choose({item});
        const int before = menus.tracked;
        for (int attempt = 0; attempt < 3 && menus.tracked == before; ++attempt)
        {
            Click(child, x, y, 3);
            IdleUntil([&] { return menus.tracked > before; });
        }
        ASSERT_GT(menus.tracked, before);
        Idle(2);
    };
    rightClick("Learn");
    ASSERT_TRUE(IdleUntil([&] { return Map() != nullptr; }));
    Idle(2);
    EXPECT_EQ(Map()->GetSelectedParam(), 24);

    rightClick("Cancel Learn Controller");
    ASSERT_GE(menus.shown.items.size(), 2u);
    EXPECT_EQ(menus.shown.items[1].text, "Cancel Learn Controller");
    EXPECT_TRUE(IdleUntil([&] { return editor->GetCCMapPage() == nullptr; }));
    EXPECT_EQ(Vst().FindControllerForParam(24), 74);
}

}  // namespace

// The controller map's boxes sit clear of the front panel's printing: no box
// meets a label of the art's own table (written beside the panel's picture
// by the art generator, in page units).
TEST(ControllerMapPlaces, NoBoxCoversThePanelsPrinting)
{
    std::ifstream table(std::string(BREVILON_SKIN_ART_FOLDER) + "/VQ6_Main_Background_2x.labels");
    ASSERT_TRUE(table) << "the art generator writes the panel's label table";
    struct Label
    {
        double left, top, right, bottom;
        std::string text;
    };
    std::vector<Label> labels;
    for (std::string line; std::getline(table, line);)
    {
        std::istringstream in(line);
        Label l;
        in >> l.left >> l.top >> l.right >> l.bottom;
        std::getline(in >> std::ws, l.text);
        if (in)
            labels.push_back(l);
    }
    ASSERT_GT(labels.size(), 100u);
    for (int32_t row = 0; row < CVQ6LayerCCMap::kNumBoxes; ++row)
    {
        const CCMapRow& box = CVQ6LayerCCMap::Row(row);
        const double l = box.x, t = box.y, r = l + CVQ6LayerCCMap::kBoxWidth, b = t + CVQ6LayerCCMap::kBoxHeight;
        for (const Label& label : labels)
            EXPECT_FALSE(label.left < r && l < label.right && label.top < b && t < label.bottom)
                << "box " << row << " at (" << box.x << ", " << box.y << ") covers \"" << label.text << "\" ("
                << label.left << ", " << label.top << ")-(" << label.right << ", " << label.bottom << ")";
    }
}

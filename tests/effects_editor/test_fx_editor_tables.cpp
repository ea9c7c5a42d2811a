// The effect editor's tables, without a screen: the menus it builds (texts,
// command ids, checks, columns), the program menu's categories, the bracket
// focus frame's bars, the key-stepping table of every control class, the
// common panel's hint anchors, dry/wet ring and on/off LED, and the
// modulation popup's amount and source behaviour. Panels and the popup are
// created as layers without a window, over the product's effect art.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/text_controls.h"
#include "effects/unit/fx_types.h"
#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_control_layer.h"
#include "effects_editor/fx_kinetra_layer.h"
#include "effects_editor/fx_panel_controls.h"
#include "effects_editor/fx_vst_editor.h"
#include "framework/TgxCtrlCharLcd.h"
#include "framework/TgxPopupMenu.h"
#include "platform/window/popup_menu.h"
#include "tests/effects/unit/fx_unit_kit.h"
#include "tests/framework/control_kit.h"
#include "values/param_value.h"

using namespace brevilon::test;
using namespace trov::z7163;
using namespace trov::z7163::test;
using brevilon::window::kMenuChecked;
using brevilon::window::kMenuColumnBreak;

namespace {

// Builds unit parts whose editor factory makes the real effect editor for the given unit, which is
// the only editor type the cast in SetUp accepts.
FxUnitParts EditorParts()
{
    FxUnitParts parts;
    parts.createEditor = [](CZ7163FxVst* unit) -> AEffEditor* { return new CZ7163FxVstEditor(unit); };
    return parts;
}

// Each test gets a fresh hosted unit and the editor it made, so menus, popup requests and
// parameters never carry over between tests.
class FxEditorTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unit = std::make_unique<UnitInHost>(EditorParts());
        // A null after the cast means the unit's editor is some other type; the fatal assertion in
        // SetUp then skips the test body.
        editor = dynamic_cast<CZ7163FxVstEditor*>(Unit().getEditor());
        ASSERT_NE(editor, nullptr);
    }
    CZ7163FxVst& Unit() { return unit->Unit(); }
    // The common panel of a type, created as a layer without a window.
    std::unique_ptr<CZ7163FxControlLayer> Panel(int32_t type = 0)
    {
        // The panel takes the effect code, not the type index, so the type is converted first;
        // type 0 is the default used by the tests below.
        std::unique_ptr<CZ7163FxControlLayer> panel(
            CreateFxPanel(&Unit(), CZ7163FxVst::EffectTypeToCode(type), CZ7163FxVstEditor::SharedImages()));
        // This is EXPECT rather than ASSERT because a fatal assertion cannot be used in a function
        // that returns a value, so a failed Create is reported and the panel is still handed back.
        EXPECT_TRUE(panel->Create(0, 0, kFxEditorWidth, kFxEditorHeight, nullptr));
        return panel;
    }

    // unit owns the hosted unit; editor is only a pointer to what Unit().getEditor() returned and
    // is not deleted here.
    std::unique_ptr<UnitInHost> unit;
    CZ7163FxVstEditor* editor = nullptr;
};

TEST_F(FxEditorTables, MenusHoldTheTypesSourcesAndControllers)
{
    // The menus hold no items until BuildMenus runs, so it comes before any item is read.
    editor->BuildMenus();
    const auto& types = editor->GetTypeMenu()->GetMenu()->items;
    ASSERT_EQ(types.size(), size_t(kFxNumTypes));
    for (int i = 0; i < kFxNumTypes; ++i)
    {
        char text[64];
        // The expected text is the two-digit index, a colon and a space, then the menu name
        // left-aligned and padded to 16 characters; for i = 3 it starts "03: ".
        std::snprintf(text, sizeof text, "%02d: %-16s", i, FxTypeTable[i].menuName);
        EXPECT_EQ(types[size_t(i)].text, text);
        // Menu ids are one-based, so item i carries id i + 1.
        EXPECT_EQ(types[size_t(i)].id, i + 1);
    }
    EXPECT_EQ(types[0].text.substr(0, 4), "00: ");

    const auto& sources = editor->GetSourceMenu()->GetMenu()->items;
    ASSERT_EQ(sources.size(), 13u);
    for (int i = 0; i < 13; ++i)
    {
        char name[64] = {};
        // The names come from the unit itself, so the menu must match whatever
        // GetKinetraSourceName writes for indices 0 to 12.
        Unit().GetKinetraSourceName(i, name);
        EXPECT_EQ(sources[size_t(i)].text, name);
        EXPECT_EQ(sources[size_t(i)].id, i + 1);
    }
    const auto& controllers = editor->GetControllerMenu()->GetMenu()->items;
    // 97 items are expected: "None" first, then one for each controller number from 0 to 95.
    ASSERT_EQ(controllers.size(), 97u);
    EXPECT_EQ(controllers[0].text, "None");
    EXPECT_EQ(controllers[0].id, 1);
    for (int cc = 0; cc < 96; ++cc)
    {
        char name[64] = {};
        CZ7163FxVst::GetCcName(cc, name, 32);
        const auto& item = controllers[size_t(cc + 1)];
        EXPECT_EQ(item.text, name);
        // Because "None" holds id 1, controller cc has id cc + 2; for example, controller 32 is
        // item 33 with id 34.
        EXPECT_EQ(item.id, cc + 2);
        // Only controllers 32 and 64 start a new column, which splits the 96 controller items into
        // three columns of 32.
        EXPECT_EQ((item.flags & kMenuColumnBreak) != 0, cc == 32 || cc == 64) << "controller " << cc;
    }

    // Controller slots 0-3 are items 9-12, named at the next idle of the
    // attached editor (a bank a host loads on its thread names them while
    // the GUI thread may be taking the menus down); other slots change
    // nothing.
    editor->SetSourceMenuCcName(0, "CC 7:Volume");
    editor->SetSourceMenuCcName(4, "ignored");
    editor->SetSourceMenuCcName(-1, "ignored");
    // Before the editor is attached and has idled, the name is only held back, so item 9 still
    // shows its source name.
    EXPECT_NE(sources[9].text, "CC 7:Volume");
    EventLog log;
    ProbeWindow window{&log, "W"};
    // The probe window gives Attach a root layer; its event log is not checked here.
    ASSERT_TRUE(window.CreateRootLayer());
    editor->Attach(0, 0, nullptr, window.GetRootLayer(), &window);
    // This idle is the step at which the held name for slot 0 reaches item 9.
    editor->Idle();
    EXPECT_EQ(sources[9].text, "CC 7:Volume");
    // No item may pick up the text given for slots 4 and -1.
    for (int i = 0; i < 13; ++i)
        EXPECT_NE(sources[size_t(i)].text, "ignored");
    editor->Detach();
}

TEST_F(FxEditorTables, ProgramMenuHasSixCategoriesAndLeavesOutProgram127)
{
    CTgxPopupMenu menu;
    CTgxPopupMenu subs[6];
    CTgxPopupMenu* submenus[6] = {&subs[0], &subs[1], &subs[2], &subs[3], &subs[4], &subs[5]};
    editor->BuildProgramMenu(&menu, submenus);
    const auto& top = menu.GetMenu()->items;
    const char* names[6] = {"EQ/Filter", "Dynamics", "Distortion", "Modulation", "Delay", "Reverb"};
    // The six counts add up to 127 (25 + 16 + 22 + 24 + 20 + 20), which is one item for each of
    // programs 0 to 126.
    const size_t counts[6] = {25, 16, 22, 24, 20, 20};
    ASSERT_EQ(top.size(), 6u);
    // seen[p] counts how often program p appears across all submenus; it has 128 slots so that
    // program 127 can be checked for absence.
    std::vector<int> seen(128, 0);
    for (int c = 0; c < 6; ++c)
    {
        EXPECT_EQ(top[size_t(c)].text, names[c]);
        EXPECT_EQ(top[size_t(c)].id, c + 1);
        // The top item holds its submenu as a weak pointer, and locking it must give the very menu
        // of the matching CTgxPopupMenu passed in.
        EXPECT_EQ(top[size_t(c)].submenu.lock().get(), subs[c].GetMenu());
        const auto& items = subs[c].GetMenu()->items;
        EXPECT_EQ(items.size(), counts[c]) << names[c];
        for (const auto& item : items)
        {
            ASSERT_GE(item.id, 1);
            // Ids must run from 1 to 128 so that id - 1 is a program index inside seen; the fatal
            // assertions stop before a bad index is used.
            ASSERT_LE(item.id, 128);
            ++seen[size_t(item.id - 1)];
            char name[128] = {};
            // The item text must equal the unit's own name for program id - 1, copied into a
            // zeroed buffer.
            Unit().CopyProgramName(item.id - 1, name, sizeof name, false);
            EXPECT_EQ(item.text, name);
        }
    }
    // Each of programs 0 to 126 appears in exactly one category, once.
    for (int p = 0; p < 127; ++p)
        EXPECT_EQ(seen[size_t(p)], 1) << "program " << p;
    EXPECT_EQ(seen[127], 0);
    // Building the program menu must leave the unit on an effect code that converts to a type
    // index of 0 or more.
    EXPECT_EQ(CZ7163FxVst::EffectCodeToType(Unit().GetEffectType()) >= 0, true);
}

TEST(FxPanelControls, BracketBarsFollowTheArmAndOffsets)
{
    const TgxRect rect{10, 20, 74, 84};  // 64 x 64
    // Each corner gets an L of two bars, 4 thick: a horizontal bar 12 long and a vertical bar
    // covering the other 8 of the 12. Top left, for example, is (8,18)-(20,22) and then
    // (8,22)-(12,30); the right and bottom corners mirror this from R = 71 and B = 80.
    const FxCornerBracket b{12, -2, -2, 1, 0};
    // L = 8, T = 18, R = 74 + 1 - 4 = 71, B = 84 + 0 - 4 = 80.
    const std::array<TgxRect, 8> expected = {
        TgxRect{8, 18, 20, 22},  TgxRect{8, 22, 12, 30},  TgxRect{59, 18, 71, 22}, TgxRect{67, 22, 71, 30},
        TgxRect{8, 80, 20, 84},  TgxRect{8, 72, 12, 80},  TgxRect{59, 80, 71, 84}, TgxRect{67, 72, 71, 80},
    };
    // The bars come in a fixed order: top left, top right, bottom left, bottom right, with the
    // horizontal bar first in each corner. The whole array is compared at once.
    EXPECT_EQ(FxBracketBars(rect, b), expected);
}

// Each class's keys: what a key press reports from value 50 in 0..100.
struct KeyRow
{
    // The key code sent to every control in the row.
    int32_t key;
    // The modifier bits sent with the key; the rows use 0 or shift.
    int32_t modifiers;
    // The reports expected in the log for the knob, fader, LED, slide switch and switch, in the
    // order of the all array.
    std::vector<std::string> knob, fader, led, slide, sw;
    // Whether each class's OnKeyDown returns true; a key can be taken with nothing reported, as
    // escape is on the slide switch.
    bool knobTaken, faderTaken, ledTaken, slideTaken, swTaken;
};

TEST(FxPanelControls, KeyStepsOfEveryClass)
{
    CTgxBmp strip;
    // The strip has 101 frames of 20 x 20, one per value from 0 to 100, so every value the keys
    // can reach has a frame.
    MakeStrip(strip, 20, 20, 101);
    ReportLog log;
    CZ7163FxCtrlKnob knob;
    TgxKnobParam kp;
    kp.strip = &strip;
    kp.frames = 101;
    kp.max = 100;
    ASSERT_TRUE(knob.Create(&kp, 1, 0));
    // Coarse and fine steps of 10 and 1 give the knob 40 or 60 for a plain arrow and 49 for a
    // shifted one.
    knob.m_iKeyStepCoarse = 10;
    knob.m_iKeyStepFine = 1;
    CZ7163FxCtrlHorizontalFader fader;
    TgxHorizontalFaderParam fp;
    fp.knob = &strip;
    fp.travel = 100;
    fp.max = 100;
    ASSERT_TRUE(fader.Create(&fp, 2, 0));
    CZ7163FxCtrlLed led;
    TgxLedParam lp;
    lp.strip = &strip;
    lp.frames = 101;
    ASSERT_TRUE(led.Create(&lp, 3, 0));
    CZ7163FxCtrlSlideSwitch slide;
    TgxSlideSwitchParam sp;
    sp.strip = &strip;
    sp.w = 20;
    sp.h = 20;
    sp.positions = 101;
    ASSERT_TRUE(slide.Create(&sp, 4, 0));
    CZ7163FxCtrlSwitch sw;
    TgxSwitchParam swp;
    swp.strip = &strip;
    swp.states = 101;
    swp.singleFrame = 1;
    ASSERT_TRUE(sw.Create(&swp, 5, 0));
    // The switch reports presses for the table; the data form is checked at the end.
    sw.m_bReportAsData = false;
    CTgxControl* all[] = {&knob, &fader, &led, &slide, &sw};
    for (CTgxControl* c : all)
    {
        c->m_pListener = &log;
        // Every control starts at 50 within 0..100, the starting point that all rows assume.
        c->SetMax(100, false);
        c->SetValue(50, false);
    }
    const int32_t shift = kTgxModShift;
    // How to read the rows: on the knob, left reports 50 - 10 = 40, and shift-left reports 50 - 1
    // = 49. The fader ignores up and down, and the LED ignores left and right. The switch turns
    // every arrow and plus/minus into a press of the neighbouring state. Space presses the LED and
    // switch at 50 but moves the slide switch to 51. Escape is taken silently by the slide switch
    // and switch, and 'a' by nothing.
    const std::vector<KeyRow> rows = {
        {kTgxKeyLeft, 0, {"Value 40"}, {"Value 40"}, {}, {}, {"Press 49"}, true, true, false, false, true},
        {kTgxKeyLeft, shift, {"Value 49"}, {"Value 49"}, {}, {}, {"Press 49"}, true, true, false, false, true},
        {kTgxKeyRight, 0, {"Value 60"}, {"Value 60"}, {}, {}, {"Press 51"}, true, true, false, false, true},
        {kTgxKeyUp, 0, {"Value 60"}, {}, {"Press 51"}, {"Value 51"}, {"Press 51"}, true, false, true, true, true},
        {kTgxKeyDown, 0, {"Value 40"}, {}, {"Press 49"}, {"Value 49"}, {"Press 49"}, true, false, true, true, true},
        {kTgxKeyDown, shift, {"Value 49"}, {}, {"Press 49"}, {"Value 49"}, {"Press 49"}, true, false, true, true, true},
        {kFxKeyNumPlus, 0, {"Value 51"}, {"Value 51"}, {}, {"Value 51"}, {"Press 51"}, true, true, false, true, true},
        {kFxKeyNumMinus, 0, {"Value 49"}, {"Value 49"}, {}, {"Value 49"}, {"Press 49"}, true, true, false, true, true},
        {kFxKeySpace, 0, {}, {}, {"Press 50"}, {"Value 51"}, {"Press 50"}, false, false, false, true, true},
        {kTgxKeyEscape, 0, {}, {}, {}, {}, {}, false, false, false, true, true},
        {'a', 0, {}, {}, {}, {}, {}, false, false, false, false, false},
    };
    for (const KeyRow& r : rows)
    {
        const std::vector<std::string>* want[] = {&r.knob, &r.fader, &r.led, &r.slide, &r.sw};
        const bool taken[] = {r.knobTaken, r.faderTaken, r.ledTaken, r.slideTaken, r.swTaken};
        for (int i = 0; i < 5; ++i)
        {
            // Emptying the log first means each comparison sees only the reports of this one key
            // press.
            log.Take();
            // Every row expects results from 50, so a key press reports to the listener without
            // moving the control's value for the next row.
            EXPECT_EQ(all[i]->OnKeyDown(r.key, 0, r.modifiers), taken[i]) << "key " << r.key << " class " << i;
            EXPECT_EQ(log.Take(), *want[i]) << "key " << r.key << " mods " << r.modifiers << " class " << i;
        }
    }
    // At the minimum a step down reports nothing.
    knob.SetValue(0, false);
    log.Take();
    // At 0 the step down is still taken, but it has nowhere to go, so no report is made.
    EXPECT_TRUE(knob.OnKeyDown(kTgxKeyLeft, 0, 0));
    EXPECT_EQ(log.Take(), std::vector<std::string>{});
    // Held keys repeat on knobs and faders only.
    knob.SetValue(50, false);
    EXPECT_TRUE(knob.OnKeyRepeat(kTgxKeyUp, 0, 0));
    EXPECT_TRUE(fader.OnKeyRepeat(kTgxKeyRight, 0, 0));
    EXPECT_FALSE(led.OnKeyRepeat(kTgxKeyUp, 0, 0));
    // The knob's up repeat and the fader's right repeat each report one coarse step from 50; the
    // LED's refused repeat adds nothing.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Value 60", "Value 60"}));
    // A switch reporting as data gives the new value as an int.
    sw.m_bReportAsData = true;
    // The switch's data report carries an int32_t, which this formatter turns into text for the
    // log.
    log.dataText = [](const void* d) { return std::to_string(*static_cast<const int32_t*>(d)); };
    EXPECT_TRUE(sw.OnKeyDown(kTgxKeyUp, 0, 0));
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Data 51"});
    for (CTgxControl* c : all)
        c->Destroy();
}

TEST(FxPanelControls, TapEditorDrawsAndPicksInItsScaledSpace)
{
    FxMTapParam p;
    p.tap.w = 200;
    p.tap.h = 100;
    p.tap.centreX = 100.0f;
    p.tap.centreY = 95.0f;
    p.tap.innerRadius = 20.0f;
    p.tap.outerRadius = 80.0f;
    p.tap.tapSize = 6.0f;
    p.tap.pickRadius = 6.0f;
    p.tap.tapCount = 2;
    // Only x is scaled, so taps are drawn at half their horizontal distance from the centre while
    // y is left as it is.
    p.scaleX = 0.5f;
    CZ7163FxCtrlMTap taps;
    ASSERT_TRUE(taps.Create(&p, FourCc("mtap"), 0));
    // Tap 0 on the right, tap 1 on the left of the half disc.
    TgxValueData right{2, 0, {0.8f, 0.5f}}, left{2, 1, {0.2f, 0.5f}};
    taps.SetText(&right, false);
    taps.SetText(&left, false);
    float tx = 0, ty = 0, dx = 0, dy = 0;
    taps.GetTapPosition(0, &tx, &ty);
    taps.GetDrawnTapPosition(0, &dx, &dy);
    ASSERT_GT(tx, 120.0f);
    // For example, a tap lying at x = 150 is drawn at 100 + 50 × 0.5 = 125.
    EXPECT_NEAR(dx - 100.0f, (tx - 100.0f) * 0.5f, 1e-4f) << "drawn half as far from the centre";
    EXPECT_EQ(dy, ty);
    // Unscale inverts the scaling about the centre: 100 + (120 - 100) / 0.5 = 140, and the centre
    // 100 maps to itself.
    EXPECT_EQ(taps.Unscale(120), 140);
    EXPECT_EQ(taps.Unscale(100), 100);
    // A press where tap 0 is drawn picks it, not where it lies unscaled.
    ReportLog log;
    taps.m_pListener = &log;
    // Adding 0.5 before the cast rounds the positive drawn coordinates to the nearest pixel.
    taps.OnLButtonDown(nullptr, static_cast<int32_t>(dx + 0.5f), static_cast<int32_t>(dy + 0.5f), 0);
    EXPECT_EQ(taps.GetPickedTap(), 0);
    // The press is ended through OnCaptureLost before the control is destroyed.
    taps.OnCaptureLost(nullptr);
    taps.Destroy();
}

TEST_F(FxEditorTables, HintAnchorsOfTheCommonControls)
{
    auto panel = Panel();
    struct Row
    {
        int32_t kind, index, parameter;
        TgxPoint anchor;
    };
    const Row rows[] = {
        {kFxKindOnOff, 0, 0, {0, -33}},          {kFxKindDryWet, 0, 1, {25 + 31, 98 - 4}},
        {kFxKindFader, 0, 2, {136 + 80, 98 - 10}}, {kFxKindFader, 1, 3, {136 + 80, 148 - 10}},
        {kFxKindLcd, 2, 15, {2, -12}},           {kFxKindLcd, 1, 10, {0, 0}},
        {kFxKindLcd, 0, -1, {0, 0}},             {kFxKindProgramButton, 0, -1, {0, 0}},
        {kFxKindMeter, 0, -1, {0, 0}},
    };
    for (const Row& r : rows)
    {
        // Controls with no parameter, such as LCD 0, the program button and the meter, map to -1.
        EXPECT_EQ(panel->ParameterOfControl(r.kind, r.index), r.parameter);
        TgxPoint p{0, 0};
        // p starts at (0, 0), so the rows that expect (0, 0) also pass if GetHintAnchor leaves p
        // untouched for those controls.
        panel->GetHintAnchor(r.kind, r.index, &p);
        EXPECT_EQ(p, r.anchor) << "parameter " << r.parameter;
    }
    // A point 30 right of and 30 below (25, 98), the base used for the dry/wet anchor, finds
    // parameter 1, while (600, 10) finds none.
    EXPECT_EQ(panel->ParameterAt(25 + 30, 98 + 30), 1);
    EXPECT_EQ(panel->ParameterAt(600, 10), -1);
    panel->Destroy();
}

TEST_F(FxEditorTables, DryWetRingAndOnOffLed)
{
    auto panel = Panel();
    CZ7163FxVst& u = Unit();
    struct Row
    {
        // Normalized values written to parameters 1, 4, 5 and 6, in that order.
        float dryWet, source, amount, value;
        int32_t ring[4];  // low end, start, high end, modulated
    };
    // On a 0..1000 scale the rows fit this rule: with d = 2 × (amount - 0.5), the ends are dryWet
    // ∓ |d| and the modulated point is dryWet + d × (2 × value - 1). For example, dryWet 0.2,
    // amount 0.6 and value 0.75 give d = 0.2, ends at 0 and 400, and a point of 300.
    const Row rows[] = {
        {0.5f, 0.0f, 1.0f, 1.0f, {500, 500, 500, 500}},  // source off: the ring collapses
        {0.5f, 0.5f, 0.75f, 1.0f, {0, 500, 1000, 1000}},
        {0.5f, 0.5f, 0.75f, 0.0f, {0, 500, 1000, 0}},
        {0.2f, 0.5f, 0.6f, 0.75f, {0, 200, 400, 300}},
        {0.2f, 0.5f, 0.4f, 1.0f, {0, 200, 400, 0}},
    };
    for (const Row& r : rows)
    {
        u.setParameter(1, r.dryWet);
        u.setParameter(4, r.source);
        u.setParameter(5, r.amount);
        u.setParameter(6, r.value);
        // Only parameter 1 is announced to the panel, yet the ring also follows 4, 5 and 6, so the
        // panel reads those from the unit when it updates the knob.
        panel->OnParameterChanged(1, u.getParameter(1), false);
        for (int which = 0; which < 4; ++which)
            EXPECT_NEAR(panel->GetDryWetKnob()->GetRingValue(which), r.ring[which], 1)
                << "dry/wet " << r.dryWet << " amount " << r.amount << " item " << which;
    }
    // The LED shows IsOn of parameter 0; a press writes the other state.
    const std::pair<float, int32_t> led[] = {{0.0f, 0}, {0.3f, 0}, {0.5f, 1}, {1.0f, 1}};
    // 0.3 still shows off and 0.5 shows on, so the LED's split lies above 0.3 and at or below 0.5.
    for (const auto& [value, shown] : led)
    {
        panel->OnParameterChanged(0, value, false);
        EXPECT_EQ(panel->GetOnOffLed()->GetValue(), shown) << value;
        u.setParameter(0, value);
        // With the press bit set, the written state is the inverse of IsOn(value); for example,
        // 0.3 writes 1.0 and 1.0 writes 0.0.
        panel->OnValueChanged(panel->GetOnOffLed(), shown | kTgxPressBit);
        EXPECT_EQ(u.getParameter(0), IsOn(value) ? 0.0f : 1.0f) << value;
        // A press also makes parameter 0 the hinted parameter.
        EXPECT_EQ(panel->GetHintedParameter(), 0);
    }
    // A release changes nothing.
    u.setParameter(0, 0.0f);
    panel->OnValueChanged(panel->GetOnOffLed(), 1);
    EXPECT_EQ(u.getParameter(0), 0.0f);
    // A typed program name is cut to 16 bytes, where a character begins.
    panel->OnDataChanged(panel->GetLcd(1), "ABCDEFGHIJKLMNOPQRSTUVWX");
    char name[64] = {};
    u.GetCurrentProgramName(name, sizeof name);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNOP");
    // 15 letters plus a two-byte sequence make 17 bytes, and a cut at 16 would split the sequence,
    // so the whole character is dropped and 15 bytes remain.
    panel->OnDataChanged(panel->GetLcd(1), "ABCDEFGHIJKLMNO\xC3\xA9");
    u.GetCurrentProgramName(name, sizeof name);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNO") << "a lone lead byte was stored";
    // After a full redraw only the type LCD shows.
    panel->RedrawAll();
    EXPECT_FALSE(panel->GetLcd(0)->IsVisible());
    EXPECT_FALSE(panel->GetLcd(1)->IsVisible());
    EXPECT_TRUE(panel->GetLcd(2)->IsVisible());
    char type[96];
    char full[64] = {};
    CZ7163FxVst::GetEffectFullName(u.GetEffectType(), full);
    // Unlike the type menu's "%02d: ", this format has no space after the colon, and it uses the
    // full name instead of the menu name.
    std::snprintf(type, sizeof type, "%02d:%-16s", CZ7163FxVst::EffectCodeToType(u.GetEffectType()), full);
    EXPECT_STREQ(static_cast<const char*>(panel->GetLcd(2)->GetText()), type);
    panel->Destroy();
}

TEST_F(FxEditorTables, HoverPostsTheParameterHint)
{
    auto panel = Panel();
    // Clearing the recorded calls keeps only the hints posted by the two moves below.
    unit->host.calls.clear();
    // Over the type LCD: the hint of parameter 15; over the background: none.
    panel->OnMouseMoveHook(panel->GetLcd(2), 5, 5, 0);
    EXPECT_EQ(panel->GetHintedParameter(), 15);
    panel->OnMouseMove(nullptr, 600, 170, 0);
    EXPECT_EQ(panel->GetHintedParameter(), -1);
    std::vector<VstIntPtr> hinted;
    // Only vendor-specific calls with the hint index count, and their value is the parameter;
    // exactly one post per change is expected, 15 and then -1.
    for (const HostCall& c : unit->HostCalls(audioMasterVendorSpecific))
        if (c.index == kFxHostParameterHint)
            hinted.push_back(c.value);
    EXPECT_EQ(hinted, (std::vector<VstIntPtr>{15, -1}));
    panel->Destroy();
}

TEST_F(FxEditorTables, PopupAmountAndSource)
{
    CZ7163FxKinetraLayer popup(&Unit(), 0, CZ7163FxVstEditor::SharedImages());
    // Binds the popup to three parameters; the checks below show that 4 is the source and 5 is the
    // amount.
    popup.Setup(4, 5, 6);
    ASSERT_TRUE(popup.Create(0, 0, kFxKinetraWidth, kFxKinetraHeight, nullptr));
    CVQ6CtrlEditText* amount = popup.GetAmountField();
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(amount->IsVisible());
    struct Row
    {
        float value;
        const char* text;
        int32_t shown;
    };
    // The text is rounded to two decimals, and the field's value is in hundredths: 0.994 gives
    // "0.99" and 99, while 0.996 gives "1.00" and 100.
    const Row rows[] = {{0.994f, "0.99", 99}, {0.5f, "0.50", 50}, {0.996f, "1.00", 100}, {0.0f, "0.00", 0}};
    for (const Row& r : rows)
    {
        popup.OnParameterChanged(5, r.value, false);
        EXPECT_STREQ(static_cast<const char*>(amount->GetText()), r.text);
        EXPECT_EQ(amount->GetValue(), r.shown);
    }
    // Typed text and a dragged value write the amount.
    popup.OnDataChanged(amount, "0.5");
    EXPECT_FLOAT_EQ(Unit().getParameter(5), 0.5f);
    popup.OnValueChanged(amount, 25);
    EXPECT_FLOAT_EQ(Unit().getParameter(5), 0.25f);
    // Only the characters of a number can be typed.
    EXPECT_EQ(popup.ParameterOfControl(amount->m_iKind, 0), 5);
    EXPECT_EQ(popup.ParameterOfControl(popup.GetSourceDisplay()->m_iKind, 0), 4);
    EXPECT_EQ(popup.ParameterOfControl(popup.GetCloseButton()->m_iKind, 0), -1);
    // The source display names the chosen source.
    for (int c : {0, 5, 12})
    {
        // Step c of the 13 source steps, as a normalized value for parameter 4.
        popup.OnParameterChanged(4, StepToNormalized(c, 13, 0), false);
        char name[64] = {}, padded[80];
        Unit().GetKinetraSourceName(c, name);
        std::snprintf(padded, sizeof padded, "%-16s", name);
        const char* shown = static_cast<const char*>(popup.GetSourceDisplay()->GetText());
        ASSERT_NE(shown, nullptr);
        // Only the start of the shown text is compared, since the display may pad after the name.
        EXPECT_EQ(std::string(shown).substr(0, std::strlen(name)), name);
    }
    // Ctrl-click on the close box is taken and does nothing.
    EXPECT_TRUE(popup.OnMouseDownHook(popup.GetCloseButton(), 1, 1, kTgxModCtrl));
    EXPECT_FALSE(popup.OnMouseDownHook(popup.GetCloseButton(), 1, 1, 0));
    // A slot without an amount hides the field and shows the other background.
    popup.Setup(20, -1, 22);
    EXPECT_FALSE(amount->IsVisible());
    EXPECT_EQ(popup.GetBackground(), CZ7163FxVstEditor::SharedImages()[57]);
    popup.OnDataChanged(amount, "0.7");
    // Parameter 5 keeps the 0.25 written earlier, even though the hidden field still receives
    // text.
    EXPECT_FLOAT_EQ(Unit().getParameter(5), 0.25f) << "no amount parameter: nothing written";
    popup.Destroy();
}

TEST_F(FxEditorTables, PopupRequestsAndPlaces)
{
    // A request is only a flag until the next idle; the sides move it.
    editor->OpenKinetra(57, 4, 1);
    EXPECT_TRUE(editor->IsPopupRequested());
    int32_t x = 0, y = 0;
    editor->GetPopupPosition(&x, &y);
    EXPECT_EQ(x, 57 + 60);
    EXPECT_EQ(y, 4);
    // With 0 the popup goes 196 to the left: 798 - 196 = 602.
    editor->OpenKinetra(798, 4, 0);
    editor->GetPopupPosition(&x, &y);
    EXPECT_EQ(x, 798 - 196);
    editor->OpenKinetra(10, 4, 7);
    editor->GetPopupPosition(&x, &y);
    EXPECT_EQ(x, 10);
    // A type change closes it and marks the panel to build.
    editor->SetEffectType(CZ7163FxVst::EffectTypeToCode(3), false);
    EXPECT_FALSE(editor->IsPopupRequested());
    EXPECT_EQ(editor->GetPendingPanel(), CZ7163FxVst::EffectTypeToCode(3));
    // A menu being tracked is cancelled by a type change.
    CTgxPopupMenu menu;
    menu.Create();
    // The editor is told which menu is being tracked, so that the type change below can cancel it.
    editor->SetActivePopupMenu(&menu);
    editor->SetEffectType(CZ7163FxVst::EffectTypeToCode(4), false);
    EXPECT_TRUE(menu.IsCancelled());
}

}  // namespace

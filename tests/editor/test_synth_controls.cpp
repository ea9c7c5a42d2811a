// The synthesizer's value controls: key tables per class, press and release
// report sequences through real mouse messages, the key focus a press takes
// and Esc drops, the bracket frame's bars, and what each control draws
// (margin, frame of the strip, disabled looks, the button's label) through a
// recording context.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/synth_controls.h"
#include "tests/editor/draw_recorder.h"
#include "tests/framework/control_kit.h"

namespace {

using namespace brevilon::test;
using namespace trov::z7163;
using namespace VQ6;
using Events = std::vector<std::string>;
using brevilon::window::KeyKind;

// Shorthand for the Shift modifier bit, passed as the modifiers argument of the key calls in the
// tables below.
constexpr int32_t kShift = kTgxModShift;

// ---------------------------------------------------------------- keys

struct KeyCase
{
    // Printed through SCOPED_TRACE, so a failing row names itself.
    const char* name;
    // The value set before the key is sent. The control must still hold it afterwards.
    int32_t value;
    int32_t key;
    int32_t modifiers;
    bool handled;
    // The exact listener events the key must produce, in order. Empty means none.
    Events reports;
};

// For each row: sets the row's value, drains the log so only the key's own reports are compared,
// then checks the handled flag and the reports. It also checks that the value is unchanged, since
// changing it is left to the listener.
void RunKeys(CTgxControl& c, ReportLog& log, const std::vector<KeyCase>& cases)
{
    for (const KeyCase& k : cases)
    {
        SCOPED_TRACE(k.name);
        c.SetValue(k.value, false);
        // Discards whatever setting the value left in the log.
        log.Take();
        EXPECT_EQ(c.OnKeyDown(k.key, 0, k.modifiers), k.handled);
        EXPECT_EQ(log.Take(), k.reports);
        EXPECT_EQ(c.GetValue(), k.value) << "a control never steps itself";
    }
}

TEST(VQ6ControlKeys, KnobStepsCoarseFineAndKeypadWithinItsRange)
{
    CTgxBmp strip;
    // A 20 by 20 strip of 11 frames. These key tests only need it so the knob can be created.
    MakeStrip(strip, 20, 20, 11);
    TgxKnobParam p;
    p.strip = &strip;
    p.frames = 11;
    p.min = 0;
    p.max = 100;
    CVQ6CtrlKnob knob;
    ASSERT_TRUE(knob.Create(&p, FourCc("knob"), 0));
    ReportLog log;
    knob.m_pListener = &log;
    // On 0..100 the rows show a coarse step of 10 (50 to 60) and a fine step of 1 (95 to 94).
    // Results are limited to the range, so Up from 95 gives 100 and Left from 5 gives 0. The
    // keypad keys step fine with or without Shift. At the maximum, Up is still handled but reports
    // nothing. Letters and space go unhandled.
    RunKeys(knob, log,
            {
                {"up is limited to the maximum", 95, kTgxKeyUp, 0, true, {"Value 100"}},
                {"right steps coarse", 50, kTgxKeyRight, 0, true, {"Value 60"}},
                {"Shift+down steps fine", 95, kTgxKeyDown, kShift, true, {"Value 94"}},
                {"left steps coarse down", 5, kTgxKeyLeft, 0, true, {"Value 0"}},
                {"numeric plus steps fine", 50, kVQ6KeyNumPlus, 0, true, {"Value 51"}},
                {"numeric minus steps fine", 50, kVQ6KeyNumMinus, kShift, true, {"Value 49"}},
                {"at the maximum nothing changes, nothing is reported", 100, kTgxKeyUp, 0, true, {}},
                {"Esc is taken", 50, kTgxKeyEscape, 0, true, {}},
                {"other keys are not", 50, 'A', 0, false, {}},
                {"space is not", 50, kVQ6KeySpace, 0, false, {}},
            });
    // The coarse step is a public field the page may set: with 25, Up from 50 reports 75.
    knob.m_iKeyStepCoarse = 25;
    RunKeys(knob, log, {{"the page's coarse step", 50, kTgxKeyUp, 0, true, {"Value 75"}}});
    // A held key goes on stepping.
    knob.SetValue(50, false);
    // A repeat follows the same rules as a key down: Shift+Down from 50 reports 49.
    EXPECT_TRUE(knob.OnKeyRepeat(kTgxKeyDown, 0, kShift));
    EXPECT_EQ(log.Take(), (Events{"Value 49"}));
}

TEST(VQ6ControlKeys, SelectKnobStepsOnePosition)
{
    CTgxBmp strip;
    MakeStrip(strip, 20, 20, 5);
    TgxSelectKnobParam p;
    p.strip = &strip;
    p.positions = 5;
    CVQ6CtrlSelectKnob knob;
    ASSERT_TRUE(knob.Create(&p, FourCc("slkb"), 0));
    ReportLog log;
    knob.m_pListener = &log;
    // A select knob steps one position per key, with or without Shift. With 5 positions the range
    // is 0..4, so Right at 4 and keypad minus at 0 are handled but report nothing.
    RunKeys(knob, log,
            {
                {"up", 2, kTgxKeyUp, 0, true, {"Value 3"}},
                {"down with Shift", 2, kTgxKeyDown, kShift, true, {"Value 1"}},
                {"at the top", 4, kTgxKeyRight, 0, true, {}},
                {"at the bottom", 0, kVQ6KeyNumMinus, 0, true, {}},
            });
}

TEST(VQ6ControlKeys, LedReportsPressesOfTheNeighbouringValue)
{
    CTgxBmp strip;
    MakeStrip(strip, 20, 10, 4);
    TgxLedParam p;
    p.strip = &strip;
    p.frames = 4;
    CVQ6CtrlLed led;
    ASSERT_TRUE(led.Create(&p, FourCc("led "), 0));
    ReportLog log;
    led.m_pListener = &log;
    // An LED reports presses, not values: Up from 1 reports "Press 2" and Left reports "Press 0".
    // Space reports a press of the current value yet returns false. The keypad is neither handled
    // nor reported.
    RunKeys(led, log,
            {
                {"up", 1, kTgxKeyUp, 0, true, {"Press 2"}},
                {"left", 1, kTgxKeyLeft, 0, true, {"Press 0"}},
                {"at its maximum up is ignored", 3, kTgxKeyUp, 0, true, {}},
                {"space still reports a press of the value", 3, kVQ6KeySpace, 0, false, {"Press 3"}},
                {"Esc", 1, kTgxKeyEscape, 0, true, {}},
                {"the keypad is not the LED's", 1, kVQ6KeyNumPlus, 0, false, {}},
            });
}

TEST(VQ6ControlKeys, SwitchStepsOnlyWhileEnabled)
{
    CTgxBmp strip;
    MakeStrip(strip, 20, 10, 6);
    TgxSwitchParam p;
    p.strip = &strip;
    p.states = 3;
    CVQ6CtrlSwitch sw;
    ASSERT_TRUE(sw.Create(&p, FourCc("swtc"), 0));
    ReportLog log;
    sw.m_pListener = &log;
    // Like the LED, the switch reports presses of the neighbouring state, limited to 0..2, so
    // keypad plus at 2 reports nothing. Space reports a press of the current state but is left
    // unhandled.
    RunKeys(sw, log,
            {
                {"up", 1, kTgxKeyUp, 0, true, {"Press 2"}},
                {"numeric minus", 1, kVQ6KeyNumMinus, 0, true, {"Press 0"}},
                {"numeric plus at the top", 2, kVQ6KeyNumPlus, 0, true, {}},
                {"space", 1, kVQ6KeySpace, 0, false, {"Press 1"}},
                {"a letter", 1, 'X', 0, false, {}},
            });
    // The character of the space key reports nothing more.
    EXPECT_FALSE(sw.OnChar(' '));
    EXPECT_EQ(log.Take(), Events{});
    // Once disabled, the rows below expect no key to be handled and nothing to be reported.
    sw.Disable(false);
    RunKeys(sw, log, {{"disabled: nothing", 1, kTgxKeyUp, 0, false, {}}, {"disabled space", 1, 32, 0, false, {}}});
}

TEST(VQ6ControlKeys, SlideSwitchReportsPlainValuesUpAndDown)
{
    CTgxBmp strip;
    MakeStrip(strip, 20, 30, 3);
    TgxSlideSwitchParam p;
    p.strip = &strip;
    p.positions = 3;
    CVQ6CtrlSlideSwitch sw;
    ASSERT_TRUE(sw.Create(&p, FourCc("slsw"), 0));
    ReportLog log;
    sw.m_pListener = &log;
    // A slide switch reports plain values, not presses. Up, Down and the keypad step one position
    // within 0..2, while Left goes unhandled.
    RunKeys(sw, log,
            {
                {"up", 1, kTgxKeyUp, 0, true, {"Value 2"}},
                {"numeric plus at the top", 2, kVQ6KeyNumPlus, 0, true, {}},
                {"down", 1, kTgxKeyDown, 0, true, {"Value 0"}},
                {"numeric minus", 2, kVQ6KeyNumMinus, 0, true, {"Value 1"}},
                {"left is not a slide switch's key", 1, kTgxKeyLeft, 0, false, {}},
                {"Esc", 1, kTgxKeyEscape, 0, true, {}},
            });
}

TEST(VQ6ControlKeys, KeysDoNothingWhileTheMouseIsHeld)
{
    ControlBench bench;
    CTgxBmp strip;
    MakeStrip(strip, 20, 20, 11);
    TgxKnobParam p;
    p.strip = &strip;
    p.frames = 11;
    p.max = 100;
    CVQ6CtrlKnob knob;
    ASSERT_TRUE(knob.Create(&p, 0, 0));
    knob.SetValue(50, false);
    bench.Place(&knob);
    // 'D' is a press at control-local (5, 5), sent through the window. The capture stays open
    // until the 'U' below.
    bench.Run(&knob, {{'D', 5, 5}});
    bench.reports.Take();
    // With the mouse held, the knob declines the key (returns false) and reports nothing.
    EXPECT_FALSE(knob.OnKeyDown(kTgxKeyUp, 0, 0));
    EXPECT_EQ(bench.reports.Take(), Events{});
    // Ends the press begun above.
    bench.Run(&knob, {{'U', 5, 5}});
}

// ---------------------------------------------------------------- presses

TEST(VQ6ControlPresses, ReportSequencesThroughTheWindow)
{
    CTgxBmp strip;
    // One 40 by 40 strip of 12 frames serves every control in this test.
    MakeStrip(strip, 40, 40, 12);
    struct Case
    {
        const char* name;
        std::vector<Gesture> steps;
        Events reports;
    };

    {
        SCOPED_TRACE("knob, linear: the value at the press, one step per pixel");
        ControlBench bench;
        TgxKnobParam p;
        p.strip = &strip;
        p.frames = 12;
        p.max = 100;
        CVQ6CtrlKnob knob;
        ASSERT_TRUE(knob.Create(&p, 0, 0));
        knob.SetValue(40, false);
        bench.Place(&knob);
        // A press at the centre, then 3 pixels up. The press reports the value it found (40) and
        // the move reports 43, one step per pixel.
        bench.Run(&knob, {{'D', 20, 20}, {'M', 20, 17}, {'U', 20, 17}});
        EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Value 40", "Value 43", "End"}));
        // When the listener offers a default, a Ctrl press reports that default (64) and nothing
        // else between Begin and End.
        bench.reports.hasDefault = true;
        bench.reports.defaultValue = 64;
        bench.Run(&knob, {{'D', 20, 20, kTgxModCtrl}, {'U', 20, 20}});
        EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Value 64", "End"}));
    }
    {
        SCOPED_TRACE("knob: Alt swaps the linear mode for the circular one for that press");
        ControlBench bench;
        TgxKnobParam p;
        p.strip = &strip;
        p.frames = 12;
        p.max = 100;
        CVQ6CtrlKnob knob;
        ASSERT_TRUE(knob.Create(&p, 0, 0));
        knob.SetValue(10, false);
        bench.Place(&knob);
        // The knob mode is global state. The block assumes mode 2, where a plain press drags
        // linearly, and restores it at the end so later tests see the same mode.
        ASSERT_EQ(TgxGetKnobMode(), 2);
        // Straight above the centre is half way along the knob's arc.
        bench.Run(&knob, {{'D', 20, 2, kTgxModAlt}, {'U', 20, 2}});
        EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Value 50", "End"}));
        // In mode 0, Alt gives the linear drag instead: 2 pixels up from 10 reports 12.
        TgxSetKnobMode(0);
        bench.Run(&knob, {{'D', 20, 2, kTgxModAlt}, {'M', 20, 0}, {'U', 20, 0}});
        EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Value 10", "Value 12", "End"}));
        // Restores the mode asserted at the start of the block.
        TgxSetKnobMode(2);
    }
    {
        SCOPED_TRACE("selector knob, linear: the drag starts half a step into the value's");
        ControlBench bench;
        TgxSelectKnobParam p;
        p.strip = &strip;
        p.positions = 5;
        // Ten pixels per position, and the drag starts half a step in: 2*10+5 = 25. Four pixels up
        // is 29, still position 2. Five up is 30 and reports 3. Six down from the press is 19,
        // which is position 1. Unlike the knob, the press itself reports no value.
        p.pixelsPerStep = 10;
        CVQ6CtrlSelectKnob knob;
        ASSERT_TRUE(knob.Create(&p, 0, 0));
        knob.SetValue(2, false);
        bench.Place(&knob);
        bench.Run(&knob, {{'D', 20, 20}, {'M', 20, 16}, {'M', 20, 15}, {'M', 20, 26}, {'U', 20, 26}});
        EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Value 3", "Value 1", "End"}));
    }
    {
        SCOPED_TRACE("LED: a press and the end of the capture");
        ControlBench bench;
        TgxLedParam p;
        p.strip = &strip;
        p.frames = 2;
        CVQ6CtrlLed led;
        ASSERT_TRUE(led.Create(&p, 0, 0));
        led.SetValue(1, false);
        bench.Place(&led);
        bench.Run(&led, {{'D', 3, 3}, {'U', 3, 3}});
        // The LED reports both a press and a value for the same state between Begin and End.
        EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Press 1", "Value 1", "End"}));
    }
    {
        SCOPED_TRACE("slide switch: the position under the pointer, the top zone highest");
        ControlBench bench;
        TgxSlideSwitchParam p;
        p.strip = &strip;
        p.positions = 3;
        // With h 60 and 3 positions, each zone is 20 pixels: y 5 lies in the top zone (2) and y 30
        // in the middle one (1). The final move to y 59 adds no report.
        p.h = 60;
        CVQ6CtrlSlideSwitch sw;
        ASSERT_TRUE(sw.Create(&p, 0, 0));
        sw.SetValue(0, false);
        bench.Place(&sw);
        bench.Run(&sw, {{'D', 5, 5}, {'M', 5, 30}, {'M', 5, 59}, {'U', 5, 59}});
        EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Value 2", "Value 1", "End"}));
    }
    {
        SCOPED_TRACE("ghost: press with the bit, release with the same value");
        ControlBench bench;
        // x, y, w and h: the rect checked below runs from 30,40 to 30+50, 40+20.
        VQ6GhostParam p{30, 40, 50, 20};
        CVQ6CtrlGhost ghost;
        ASSERT_TRUE(ghost.Create(&p, FourCc("ghst"), 2));
        EXPECT_EQ(ghost.m_rect, (TgxRect{30, 40, 80, 60}));
        ghost.SetValue(3, false);
        ghost.m_pListener = &bench.reports;
        // Added to the layer without Place, so the mouse calls below are made directly, in
        // ghost-local coordinates.
        bench.layer.AddControl(&ghost, false);
        EXPECT_FALSE(ghost.IsVisible()) << "a ghost is never shown";
        // Its owner hands it the mouse events of its area.
        CTgxMouse* mouse = CTgxMouse::Instance();
        EXPECT_TRUE(ghost.OnLButtonDown(mouse, 5, 5, 0));
        EXPECT_TRUE(ghost.IsPressed());
        EXPECT_TRUE(ghost.OnMouseMove(mouse, 7, 7, 0));
        EXPECT_TRUE(ghost.OnLButtonUp(mouse, 7, 7, 0));
        EXPECT_FALSE(ghost.IsPressed());
        // A double click acts as a fresh press, and its release reports the same sequence again.
        EXPECT_TRUE(ghost.OnLButtonDblClk(mouse, 1, 1, 0));
        EXPECT_TRUE(ghost.OnLButtonUp(mouse, 1, 1, 0));
        EXPECT_FALSE(ghost.OnLButtonUp(mouse, 1, 1, 0)) << "no capture to end";
        // A right press reports its local point and needs no release.
        EXPECT_TRUE(ghost.OnRButtonDown(mouse, 2, 3, 0));
        EXPECT_EQ(bench.reports.Take(),
                  (Events{"Begin", "Press 3", "Value 3", "End", "Begin", "Press 3", "Value 3", "End", "Right 2,3"}));
        ghost.Disable(false);
        EXPECT_TRUE(ghost.OnLButtonDown(mouse, 5, 5, 0)) << "a disabled ghost takes the press";
        EXPECT_FALSE(ghost.IsPressed());
        EXPECT_EQ(bench.reports.Take(), Events{});
        ghost.Destroy();
        // After Destroy, the param's width reads 1.
        EXPECT_EQ(ghost.GetParam().w, 1);
        // Typed so the call resolves to the ghost's own Create, which returns false for null.
        VQ6GhostParam* none = nullptr;
        EXPECT_FALSE(ghost.Create(none, 0, 0));
    }
    {
        SCOPED_TRACE("button: the click is reported on a release over it");
        ControlBench bench;
        TgxButtonParam p;
        p.strip = &strip;
        p.states = 2;
        CVQ6CtrlButton button;
        ASSERT_TRUE(button.Create(&p, 0, 0));
        button.SetValue(1, false);
        bench.Place(&button);
        // A button reports only "Value <value>" on a release over it, with no Begin or End. The
        // first press and release reports 1. The second press is released at x 100, outside the
        // 40-pixel-wide button, and reports nothing. While held, it shows as pressed.
        bench.Run(&button, {{'D', 3, 3}});
        EXPECT_TRUE(button.IsPressed());
        bench.Run(&button, {{'U', 3, 3}, {'D', 3, 3}, {'M', 100, 3}, {'U', 100, 3}});
        EXPECT_EQ(bench.reports.Take(), (Events{"Value 1"}));
    }
    {
        SCOPED_TRACE("a hook that takes the press leaves the control alone");
        ControlBench bench;
        // The listener answers the mouse-down hook with true and so takes the press. The knob
        // reports nothing and, though set to take focus on a click, does not get it.
        bench.reports.mouseDownAnswer = true;
        TgxKnobParam p;
        p.strip = &strip;
        p.frames = 12;
        CVQ6CtrlKnob knob;
        ASSERT_TRUE(knob.Create(&p, 0, 0));
        knob.m_bKeyFocusOnClick = 1;
        bench.Place(&knob);
        bench.Run(&knob, {{'D', 3, 3}, {'U', 3, 3}});
        EXPECT_EQ(bench.reports.Take(), Events{});
        EXPECT_FALSE(knob.HasKeyFocus());
    }
}

TEST(VQ6ControlPresses, SwitchValueFromTheOwnerKeepsThePressedLook)
{
    ControlBench bench;
    CTgxBmp strip;
    MakeStrip(strip, 20, 10, 4);
    TgxSwitchParam p;
    p.strip = &strip;
    p.states = 2;
    CVQ6CtrlSwitch sw;
    ASSERT_TRUE(sw.Create(&p, 0, 0));
    bench.Place(&sw);
    bench.Run(&sw, {{'D', 3, 3}});
    // The press reports Begin and a press of the current state, 0.
    EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Press 0"}));
    // The page toggles in answer to the press: the switch stays pressed.
    sw.SetValue(1, true);
    EXPECT_TRUE(sw.IsPressed());
    // Frame 3 is the pressed look of state 1 in this 4-frame strip. After the release the same
    // state draws frame 2.
    EXPECT_EQ(bench.FrameAt(&sw, 5, 5), 3);
    bench.Run(&sw, {{'U', 3, 3}});
    // The release then reports the value the owner set, 1, and ends.
    EXPECT_EQ(bench.reports.Take(), (Events{"Value 1", "End"}));
    EXPECT_EQ(bench.FrameAt(&sw, 5, 5), 2);
    // A value with the press bit is negative: the minimum, and no pressed look.
    sw.SetValue(1 | kTgxPressBit, true);
    EXPECT_EQ(sw.GetValue(), 0);
    EXPECT_FALSE(sw.IsPressed());
}

TEST(VQ6ControlPresses, APressTakesTheKeyFocusOrReleasesItAndEscDropsIt)
{
    ControlBench bench;
    CTgxBmp strip;
    MakeStrip(strip, 40, 40, 12);
    TgxKnobParam kp;
    kp.strip = &strip;
    kp.frames = 12;
    kp.max = 100;
    CVQ6CtrlKnob knob;
    ASSERT_TRUE(knob.Create(&kp, 0, 0));
    // Only the knob takes the key focus on a click. The LED keeps its default, and the button is
    // told to leave the focus alone on a press.
    knob.m_bKeyFocusOnClick = 1;
    TgxLedParam lp;
    // The three controls sit at x 0, 100 and 200, so their 40-pixel areas do not overlap.
    lp.x = 100;
    lp.strip = &strip;
    lp.frames = 2;
    CVQ6CtrlLed led;
    ASSERT_TRUE(led.Create(&lp, 0, 1));
    TgxButtonParam bp;
    bp.x = 200;
    bp.strip = &strip;
    bp.states = 1;
    CVQ6CtrlButton button;
    ASSERT_TRUE(button.Create(&bp, 0, 2));
    button.m_bNoFocusOnPress = true;
    bench.Place(&knob);
    bench.Place(&led);
    bench.Place(&button);

    bench.Run(&knob, {{'D', 5, 5}, {'U', 5, 5}});
    EXPECT_TRUE(knob.HasKeyFocus());
    // The button leaves the focus where it is.
    bench.Run(&button, {{'D', 5, 5}, {'U', 5, 5}});
    EXPECT_TRUE(knob.HasKeyFocus());
    // Keys reach the holder through the window.
    knob.SetValue(50, false);
    bench.reports.Take();
    // A native Up key goes through the window to the focus holder: the coarse step of 10 takes 50
    // to 60.
    bench.native.Key(KeyKind::Down, brevilon::window::kVkUp);
    EXPECT_EQ(bench.reports.Take(), (Events{"Value 60"}));
    // Esc lets it go.
    bench.native.Key(KeyKind::Down, brevilon::window::kVkEscape);
    EXPECT_FALSE(knob.HasKeyFocus());
    // An LED that does not take the focus on a click releases the window's.
    bench.Run(&knob, {{'D', 5, 5}, {'U', 5, 5}});
    ASSERT_TRUE(knob.HasKeyFocus());
    bench.Run(&led, {{'D', 5, 5}, {'U', 5, 5}});
    // A press on the LED, which neither takes the focus on a click nor is told to leave it, clears
    // the knob's focus and leaves it with no one.
    EXPECT_FALSE(knob.HasKeyFocus());
    EXPECT_FALSE(led.HasKeyFocus());
}

// ---------------------------------------------------------------- drawing

TEST(VQ6ControlDrawing, BracketBarsForTheDefaultsAndOffsets)
{
    const TgxRect r{100, 50, 160, 90};  // 60 x 40
    struct Case
    {
        const char* name;
        VQ6CornerBracket bracket;
        std::vector<TgxRect> bars;  // left, top, right, bottom
    };
    // The arm counts units of 4 pixels and the bars are 4 thick. Arm 5 gives horizontal bars 20
    // long, with vertical bars 16 long below or above them. In the second bracket, the offsets
    // move left and top by -3 and right and bottom by +3, so its first bar starts at 97,47 and is
    // 12 long.
    const Case cases[] = {
        {"arm 5 (20 pixels)",
         {5, 0, 0, 0, 0},
         {{100, 50, 120, 54}, {100, 54, 104, 70}, {136, 50, 156, 54}, {152, 54, 156, 70},
          {100, 86, 120, 90}, {100, 70, 104, 86}, {136, 86, 156, 90}, {152, 70, 156, 86}}},
        {"the LED's: arm 3 grown by 3",
         {3, -3, -3, 3, 3},
         {{97, 47, 109, 51}, {97, 51, 101, 59}, {147, 47, 159, 51}, {155, 51, 159, 59},
          {97, 89, 109, 93}, {97, 81, 101, 89}, {147, 89, 159, 93}, {155, 81, 159, 89}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto bars = CornerBracketBars(r, c.bracket);
        // The result is copied into a vector so it can be compared with the row element by
        // element.
        EXPECT_EQ(std::vector<TgxRect>(bars.begin(), bars.end()), c.bars);
    }
    DrawRecorder rec;
    DrawCornerBracket(&rec, r, VQ6CornerBracket{0, 0, 0, 0, 0}, 0xFFBDFF00u);
    DrawCornerBracket(&rec, r, VQ6CornerBracket{-1, 0, 0, 0, 0}, 0xFFBDFF00u);
    EXPECT_EQ(rec.Take(), Events{}) << "an arm of 0 or less draws no frame";
}

TEST(VQ6ControlDrawing, KnobClearsItsMarginDrawsTheFrameAndTheBracketWhileFocused)
{
    ControlBench bench;
    CTgxBmp strip, panel;
    MakeStrip(strip, 40, 40, 11);
    // A one-frame 380 by 270 panel serves as the background the knob clears its margin from.
    MakeStrip(panel, 380, 270, 1);
    TgxKnobParam p;
    p.x = 50;
    p.y = 60;
    p.strip = &strip;
    p.background = &panel;
    p.bgX = 50;
    p.bgY = 60;
    p.frames = 11;
    p.max = 100;
    CVQ6CtrlKnob knob;
    ASSERT_TRUE(knob.Create(&p, 0, 0));
    knob.SetMargin(4);
    knob.m_bKeyFocusOnClick = 1;
    knob.SetValue(50, false);
    bench.Place(&knob);

    DrawRecorder rec;
    knob.Draw(&rec);
    // Margin 4 widens the cleared square to 40+2*4 = 48, starting at 50-4, 60-4. The background is
    // copied from the panel at bgX/bgY moved by the margin. Value 50 of 0..100 on 11 frames draws
    // frame 5, 5*40 = 200 pixels down the strip.
    EXPECT_EQ(rec.Take(), (Events{"Clear 46,56 48x48", "Bitmap 46,56 48x48 from 46,56", "Bitmap 50,60 40x40 from 0,200"}));
    knob.Disable(false);
    knob.Draw(&rec);
    // Disabled, with no other setting, the knob draws its frame at opacity 0.50.
    EXPECT_EQ(rec.Only("BitmapAlpha"), (Events{"BitmapAlpha 50,60 40x40 from 0,200 at 0.50"}));
    rec.Take();
    knob.Enable(false);
    bench.Run(&knob, {{'D', 5, 5}, {'U', 5, 5}});
    ASSERT_TRUE(knob.HasKeyFocus());
    // Arm 2 gives 8-pixel bars, 4 thick, around the 50,60 40x40 rect. No colour is set, so the
    // fills show the knob's default focus colour.
    knob.m_bracket = VQ6CornerBracket{2, 0, 0, 0, 0};
    knob.Draw(&rec);
    EXPECT_EQ(rec.Only("Fill"),
              (Events{"Fill 50,60 8x4 #FFBDFF00", "Fill 50,64 4x4 #FFBDFF00", "Fill 78,60 8x4 #FFBDFF00",
                      "Fill 82,64 4x4 #FFBDFF00", "Fill 50,96 8x4 #FFBDFF00", "Fill 50,92 4x4 #FFBDFF00",
                      "Fill 78,96 8x4 #FFBDFF00", "Fill 82,92 4x4 #FFBDFF00"}));
    rec.Take();
    knob.m_focusFrameColour = 0;
    knob.Draw(&rec);
    EXPECT_EQ(rec.Only("Fill"), Events{}) << "focus colour 0: no frame";
}

TEST(VQ6ControlDrawing, FramesOfEachClassAndTheirDisabledLooks)
{
    CTgxBmp strip;
    // 8 frames of 20 by 10, so frame n is drawn from y 10*n.
    MakeStrip(strip, 20, 10, 8);
    DrawRecorder rec;
    {
        SCOPED_TRACE("switch with a disabled frame: that frame at full opacity");
        TgxSwitchParam p;
        p.strip = &strip;
        p.h = 10;
        p.states = 2;
        // With a disabled frame set, a disabled switch draws a strip frame at full opacity. At
        // value 1 the switch draws y 20 (frame 2) when enabled and y 40 (frame 4) when disabled.
        p.disabledFrame = 1;
        CVQ6CtrlSwitch sw;
        ASSERT_TRUE(sw.CreateEx(&p, 0, 0));
        sw.Show(false);
        sw.SetValue(1, false);
        sw.Draw(&rec);
        EXPECT_EQ(rec.Only("Bitmap"), (Events{"Bitmap 0,0 20x10 from 0,20"}));
        rec.Take();
        sw.Disable(false);
        sw.Draw(&rec);
        EXPECT_EQ(rec.Only("Bitmap"), (Events{"Bitmap 0,0 20x10 from 0,40"}));
        rec.Take();
    }
    {
        SCOPED_TRACE("switch without one: its frame at the disabled opacity");
        TgxSwitchParam p;
        p.strip = &strip;
        p.h = 10;
        p.states = 2;
        CVQ6CtrlSwitch sw;
        ASSERT_TRUE(sw.Create(&p, 0, 0));
        sw.Show(false);
        sw.SetValue(1, false);
        // With no disabled frame, the enabled frame 2 is drawn at the switch's own opacity, 0.30.
        sw.m_fDisabledOpacity = 0.3f;
        sw.Disable(false);
        sw.Draw(&rec);
        EXPECT_EQ(rec.Only("Bitmap"), (Events{"BitmapAlpha 0,0 20x10 from 0,20 at 0.30"}));
        rec.Take();
    }
    {
        SCOPED_TRACE("LED and slide switch: the value limited to the frames");
        TgxLedParam lp;
        lp.strip = &strip;
        lp.frames = 8;
        CVQ6CtrlLed led;
        ASSERT_TRUE(led.Create(&lp, 0, 0));
        led.Show(false);
        // 99 is limited to the last of 8 frames, frame 7 at y 70. The slide switch at position 3
        // of 4 draws frame 3, at y 30.
        led.SetValue(99, false);
        led.Draw(&rec);
        EXPECT_EQ(rec.Only("Bitmap"), (Events{"Bitmap 0,0 20x10 from 0,70"}));
        rec.Take();
        TgxSlideSwitchParam sp;
        sp.strip = &strip;
        sp.positions = 4;
        sp.h = 10;
        CVQ6CtrlSlideSwitch slide;
        ASSERT_TRUE(slide.Create(&sp, 0, 0));
        slide.Show(false);
        slide.SetValue(3, false);
        slide.Draw(&rec);
        EXPECT_EQ(rec.Only("Bitmap"), (Events{"Bitmap 0,0 20x10 from 0,30"}));
        rec.Take();
    }
    {
        SCOPED_TRACE("select knob: the position's frame");
        TgxSelectKnobParam p;
        p.strip = &strip;
        p.positions = 8;
        CVQ6CtrlSelectKnob knob;
        ASSERT_TRUE(knob.Create(&p, 0, 0));
        knob.Show(false);
        // Position 5 of 8 draws frame 5, at y 50.
        knob.SetValue(5, false);
        knob.Draw(&rec);
        EXPECT_EQ(rec.Only("Bitmap"), (Events{"Bitmap 0,0 20x10 from 0,50"}));
        rec.Take();
    }
    {
        SCOPED_TRACE("nothing is drawn while hidden");
        TgxLedParam lp;
        lp.strip = &strip;
        lp.frames = 8;
        CVQ6CtrlLed led;
        ASSERT_TRUE(led.Create(&lp, 0, 0));
        // This LED was never shown, so Draw records nothing. Every other block calls Show first.
        led.Draw(&rec);
        EXPECT_EQ(rec.Take(), Events{});
    }
}

TEST(VQ6ControlDrawing, ButtonLabelIsLeftAlignedInItsOffsetBox)
{
    CTgxBmp strip;
    MakeStrip(strip, 80, 30, 4);
    TgxButtonParam p;
    p.x = 10;
    p.y = 20;
    p.strip = &strip;
    p.states = 2;
    CVQ6CtrlButton button;
    ASSERT_TRUE(button.Create(&p, 0, 0));
    // Shown, so Draw records. With an empty label, only the clear and bitmap calls come.
    button.Show(false);
    DrawRecorder rec;
    button.Draw(&rec);
    EXPECT_EQ(rec.Only("Boxed"), Events{}) << "an empty label draws no text";
    rec.Take();
    button.m_label = "Init";
    button.m_labelColour = 0xFFC7DAEEu;
    // The label box starts at the button's origin plus the offsets, 10+6 and 20+2, and loses the
    // same amounts: 80-6 = 74 and 30-2 = 28. Value 1, with 2 states in 4 frames of 30, draws from
    // y 60.
    button.m_fLabelX = 6.0f;
    button.m_fLabelY = 2.0f;
    button.SetValue(1, false);
    button.Draw(&rec);
    EXPECT_EQ(rec.Take(), (Events{"Clear 10,20 80x30", "Bitmap 10,20 80x30 from 0,60",
                                  "Boxed 'Init' 16,22 74x28 Consolas 15.2 #FFC7DAEE align 1"}));
    button.Disable(false);
    button.Draw(&rec);
    // Disabled, the bitmap is drawn at 0.50 while the frame stays the same.
    EXPECT_EQ(rec.Only("BitmapAlpha"), (Events{"BitmapAlpha 10,20 80x30 from 0,60 at 0.50"}));
}

}  // namespace

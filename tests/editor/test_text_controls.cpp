// The edit text and the text switch of the synthesizer's pages: the edit
// text's keys (every key reports), its value drag with coarse, fine and
// multiplied steps past its bounds, what a press opens, its focus frame per
// style; the text switch's label place and colour, its keys and its frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/synth_controls.h"
#include "editor/text_controls.h"
#include "tests/editor/draw_recorder.h"
#include "tests/framework/control_kit.h"

namespace {

using namespace brevilon::test;
using namespace trov::z7163;
using Events = std::vector<std::string>;

// Also writes down notifications ("Notify 0 12") and answers drag-over hooks.
class PageLog : public ReportLog
{
public:
    // Returned by the double-click hook. True keeps a press from opening the field's text.
    bool doubleClickAnswer = false;
    // Returned by the drag-over hook, which decides what OnDragOver answers.
    bool dragOverAnswer = false;
    // Fields report plain values, negative ones too: no presses.
    bool signedValues = false;
    // With signedValues set, each value is logged as "Value n" directly, bypassing the base
    // class's handling.
    void OnValueChanged(CTgxControl* c, int32_t value) override
    {
        if (signedValues)
            events.push_back("Value " + std::to_string(value));
        else
            ReportLog::OnValueChanged(c, value);
    }
    // Logs the code and index, and always answers true.
    bool OnNotify(CTgxControl*, int32_t code, int32_t index, void*) override
    {
        events.push_back("Notify " + std::to_string(code) + " " + std::to_string(index));
        return true;
    }
    bool OnDoubleClickHook(CTgxControl*, int32_t, int32_t, int32_t) override { return doubleClickAnswer; }
    bool OnDragOverHook(CTgxControl*, void*, CTgxDropData*, int32_t, int32_t, int32_t, int32_t*) override
    {
        return dragOverAnswer;
    }
};

// A field of 60 x 20 at (10, 10) of the bench's layer, range 0..10, value 5.
class EditTextTest : public ::testing::Test
{
protected:
    // The field is 60 by 20 at 10,10 with range 0..10. It drags 1.0 per pixel coarse and 0.5 per
    // pixel fine.
    void SetUp() override
    {
        // The sheet backs the field's character bitmap (pBmpChar).
        sheet.Create(12, 2048);
        param.x = 10;
        param.y = 10;
        param.w = 60;
        param.h = 20;
        param.pBmpChar = &sheet;
        param.columns = 4;
        param.min = 0;
        param.max = 10;
        param.dragSensitivity = 1.0f;
        param.fineDragSensitivity = 0.5f;
        ASSERT_TRUE(field.Create(&param, FourCc("edtx"), 3));
        // The text is set before the listener is attached, so it leaves nothing in this log.
        field.SetText("Init", false);
        field.m_pListener = &log;
        // The field's values are plain numbers, so the log records them as values rather than
        // presses.
        log.signedValues = true;
        // Added to the bench's layer directly, with this fixture's PageLog as listener, so the
        // bench's mouse steps reach the field.
        bench.layer.AddControl(&field, false);
        field.Show(true);
        // Value 5 is the start each test assumes unless it sets its own.
        field.SetValue(5, false);
    }

    // Mouse steps at field-local points, through the window.
    void Run(const std::vector<Gesture>& steps) { bench.Run(&field, steps); }

    ControlBench bench;
    PageLog log;
    CTgxBmp sheet;
    TgxCharEditTextParam param;
    CVQ6CtrlEditText field;
};

TEST_F(EditTextTest, EveryKeyReportsTheSteppedValueWithinTheRange)
{
    struct Case
    {
        const char* name;
        int32_t value, step, key;
        Events reports;
    };
    // Unlike the knob, the field handles every key and always reports. Arrows report the value
    // plus or minus the key step, limited to 0..10, so 9+4 gives 10 and 0-1 gives 0. Any other
    // key, such as Enter or a letter, reports the value unchanged. The field's own value stays, as
    // the last check shows.
    const Case cases[] = {
        {"up adds the key step", 5, 1, kTgxKeyUp, {"Value 6"}},
        {"right too", 5, 3, kTgxKeyRight, {"Value 8"}},
        {"down subtracts", 5, 3, kTgxKeyDown, {"Value 2"}},
        {"left at the minimum stays and still reports", 0, 1, kTgxKeyLeft, {"Value 0"}},
        {"up at the maximum reports the maximum again", 10, 1, kTgxKeyUp, {"Value 10"}},
        {"Enter reports the value", 5, 1, kTgxKeyEnter, {"Value 5"}},
        {"a letter reports the value", 5, 1, 'Q', {"Value 5"}},
        {"a step beyond the range is limited", 9, 4, kTgxKeyUp, {"Value 10"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field.SetValue(c.value, false);
        field.m_iKeyStep = c.step;
        log.Take();
        EXPECT_TRUE(field.OnKeyDown(c.key, 0, 0));
        EXPECT_EQ(log.Take(), c.reports);
        EXPECT_EQ(field.GetValue(), c.value);
    }
    // A held key repeats the same.
    field.SetValue(5, false);
    field.m_iKeyStep = 1;
    log.Take();
    // A repeat of Up from 5 with step 1 reports 6, as a key down would.
    EXPECT_TRUE(field.OnKeyRepeat(kTgxKeyUp, 0, 0));
    EXPECT_EQ(log.Take(), (Events{"Value 6"}));
}

TEST_F(EditTextTest, KeysWhileDraggingOrEditing)
{
    Run({{'D', 5, 5}});
    log.Take();
    // While the mouse is held, Up is still handled (unlike the knob), but nothing is reported.
    EXPECT_TRUE(field.OnKeyDown(kTgxKeyUp, 0, 0));
    EXPECT_EQ(log.Take(), Events{}) << "nothing while the mouse is held";
    Run({{'U', 5, 5}});
    log.Take();
    // Makes the log render a data report's pointer as its C string, so the edited text shows as
    // "Data Init".
    log.dataText = [](const void* d) { return std::string(static_cast<const char*>(d)); };
    // While the text is open, arrow keys move the caret instead of reporting. Enter closes the
    // text and reports it as data.
    ASSERT_TRUE(field.BeginEdit(nullptr));
    EXPECT_TRUE(field.OnKeyDown(kTgxKeyLeft, 0, 0));
    EXPECT_EQ(log.Take(), Events{}) << "the arrows move the caret while editing";
    EXPECT_TRUE(field.OnKeyDown(kTgxKeyEnter, 0, 0));
    EXPECT_FALSE(field.IsEditing());
    EXPECT_EQ(log.Take(), (Events{"Data Init"}));
}

TEST_F(EditTextTest, EscDropsTheFocusTheFieldTookOnItsPress)
{
    Run({{'D', 5, 5}, {'U', 5, 5}});
    ASSERT_TRUE(field.HasKeyFocus());
    log.Take();
    // Esc through the window drops the focus taken on the press and reports the current value, 5,
    // once.
    bench.native.Key(brevilon::window::KeyKind::Down, brevilon::window::kVkEscape);
    EXPECT_FALSE(field.HasKeyFocus());
    EXPECT_EQ(log.Take(), (Events{"Value 5"}));
}

TEST_F(EditTextTest, DragStepsCoarseTimesMultiplierOrFineAndWaitsPastItsBounds)
{
    // Range 0..100, so the rows have room above 10.
    field.SetMax(100, false);
    struct Case
    {
        const char* name;
        uint8_t multiplier;
        int32_t start;
        std::vector<Gesture> steps;
        Events reports;
    };
    // A drag adds vertical pixels times the coarse sensitivity times the multiplier, or with Shift
    // the fine sensitivity alone. Ten pixels up at 1.0 x 2 gives 30+20 = 50; with Shift, 0.5 x 10
    // gives 35. Each move with vertical travel notifies code 0 with the limited value. A Value
    // report comes only when that value changes.
    const Case cases[] = {
        {"coarse 1.0 x 2: 10 pixels up is 20 more", 2, 30,
         {{'D', 5, 10}, {'M', 5, 0}, {'U', 5, 0}}, {"Begin", "Value 50", "Notify 0 50", "End"}},
        {"Shift: fine 0.5, 10 pixels up is 5 more", 2, 30,
         {{'D', 5, 10}, {'M', 5, 0, kTgxModShift}, {'U', 5, 0}}, {"Begin", "Value 35", "Notify 0 35", "End"}},
        {"down lowers the same way", 2, 30,
         {{'D', 5, 0}, {'M', 5, 10}, {'U', 5, 10}}, {"Begin", "Value 10", "Notify 0 10", "End"}},
        {"multiplier 0 counts as 1", 0, 30,
         {{'D', 5, 10}, {'M', 5, 0}, {'U', 5, 0}}, {"Begin", "Value 40", "Notify 0 40", "End"}},
        {"a move along x only reports nothing", 1, 30,
         {{'D', 5, 10}, {'M', 25, 10}, {'U', 25, 10}}, {"Begin", "End"}},
        {"30 past the maximum and back 10 keeps the maximum; each move still notifies", 1, 95,
         {{'D', 5, 10}, {'M', 5, 5}, {'M', 5, -25}, {'M', 5, -15}, {'M', 5, -5}, {'U', 5, -5}},
         {"Begin", "Value 100", "Notify 0 100", "Notify 0 100", "Notify 0 100", "Notify 0 100", "End"}},
        {"and comes off it once the pointer is back far enough", 1, 95,
         {{'D', 5, 10}, {'M', 5, -25}, {'M', 5, 0}, {'M', 5, 6}, {'U', 5, 6}},
         {"Begin", "Value 100", "Notify 0 100", "Notify 0 100", "Value 99", "Notify 0 99", "End"}},
    };
    // The drag tracks the unlimited sum. From 95, 35 pixels up is 130, shown as 100, and at 10 up
    // it is still 105, so 100 is reported. Only at 4 up, 99, does it come off the maximum.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row sets its own multiplier and start. The field's value stays at the start after
        // the drag.
        field.m_uDragMultiplier = c.multiplier;
        field.SetValue(c.start, false);
        log.Take();
        Run(c.steps);
        EXPECT_EQ(log.Take(), c.reports);
        EXPECT_EQ(field.GetValue(), c.start);
    }
}

// The drag steps the pages give their fields: menu fields 0.25 a pixel (0.05
// with Shift), modulation intensities 5 (1), voices and transpose 0.5 (0.1).
// The pointer moves one pixel at a time, as a slow hand does.
TEST_F(EditTextTest, StepRangesOfTheFieldKindsDraggedPixelByPixel)
{
    // At y 200, even the 100-pixel upward drag ends at a positive layer y.
    field.Move(10, 200, false);
    struct Case
    {
        const char* name;
        float coarse, fine;
        int32_t min, max, start;
        int32_t pixelsUp;  // negative: down
        bool shift;
        int32_t expected;
    };
    // The change is the total pixels times the sensitivity, truncated toward zero. So 40 x 0.25 =
    // 10 gives 13, and 20 x 0.05 = 1.0 gives 4, but 19 x 0.05 = 0.95 gives 3. Likewise 3 down x
    // 0.5 = -1.5 gives -1. The result stays in range: 20 down x 5 = -100 stops at -63.
    const Case cases[] = {
        {"menu field: 40 pixels up is 10 more", 0.25f, 0.05f, 0, 15, 3, 40, false, 13},
        {"menu field, Shift: 20 pixels up is exactly 1 more", 0.25f, 0.05f, 0, 15, 3, 20, true, 4},
        {"menu field, Shift: 19 pixels are not yet", 0.25f, 0.05f, 0, 15, 3, 19, true, 3},
        {"menu field: far past the top stays at the top", 0.25f, 0.05f, 0, 15, 3, 100, false, 15},
        {"intensity: 3 pixels up is 15 more", 5.0f, 1.0f, -63, 63, 0, 3, false, 15},
        {"intensity, Shift: 3 pixels up is 3 more", 5.0f, 1.0f, -63, 63, 0, 3, true, 3},
        {"intensity: 20 pixels down is the bottom", 5.0f, 1.0f, -63, 63, 0, -20, false, -63},
        {"voices: 10 pixels up is 5 more", 0.5f, 0.1f, 1, 128, 16, 10, false, 21},
        {"voices, Shift: 10 pixels up is exactly 1 more", 0.5f, 0.1f, 1, 128, 16, 10, true, 17},
        {"voices: 40 pixels down stops at 1", 0.5f, 0.1f, 1, 128, 16, -40, false, 1},
        {"transpose: 10 pixels down is 5 less", 0.5f, 0.1f, -24, 24, 0, -10, false, -5},
        {"transpose: 3 pixels down truncates towards 0", 0.5f, 0.1f, -24, 24, 0, -3, false, -1},
        {"transpose, Shift: 30 pixels down is exactly 3 less", 0.5f, 0.1f, -24, 24, 0, -30, true, -3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field.m_fDragSensitivity = c.coarse;
        field.m_fFineDragSensitivity = c.fine;
        field.SetMin(c.min, false);
        field.SetMax(c.max, false);
        field.SetValue(c.start, false);
        log.Take();
        std::vector<Gesture> steps{{'D', 5, 5}};
        // Up is a smaller y, so dir is -1 for upward rows.
        const int32_t dir = c.pixelsUp >= 0 ? -1 : 1;
        for (int32_t i = 1; i <= std::abs(c.pixelsUp); ++i)
            steps.push_back({'M', 5, 5 + dir * i, c.shift ? kTgxModShift : 0});
        // Released at the last moved point, so the release itself adds no travel.
        steps.push_back({'U', 5, 5 + dir * std::abs(c.pixelsUp)});
        Run(steps);
        // The last value reported is where the drag ended.
        std::string last = "Value " + std::to_string(c.start);
        for (const std::string& e : log.Take())
            if (e.rfind("Value ", 0) == 0)
                last = e;
        EXPECT_EQ(last, "Value " + std::to_string(c.expected));
        // The arrow keys step these fields by one.
        field.SetValue(c.expected, false);
        EXPECT_TRUE(field.OnKeyDown(kTgxKeyUp, 0, 0));
        // The field's default key step is never changed here, and the expectation is one more,
        // limited to the row's max.
        EXPECT_EQ(log.Take(), (Events{"Value " + std::to_string(std::min(c.expected + 1, c.max))}));
    }
}

TEST_F(EditTextTest, WhatAPressOpens)
{
    {
        SCOPED_TRACE("no edit on press: a press only drags, and takes the key focus");
        // The blocks share the fixture's field and log, so each block's settings carry into the
        // next. The double-click block still runs with edit on press enabled.
        Run({{'D', 5, 5}});
        EXPECT_FALSE(field.IsEditing());
        EXPECT_TRUE(field.HasKeyFocus());
        Run({{'U', 5, 5}});
        EXPECT_EQ(log.Take(), (Events{"Begin", "End"}));
    }
    {
        SCOPED_TRACE("edit on press: the same press opens the text, all of it selected");
        field.m_iNoEditOnPress = 0;
        field.m_bEditable = true;
        Run({{'D', 5, 5}});
        EXPECT_TRUE(field.IsEditing());
        // The whole of "Init", characters 0 to 4, is selected.
        EXPECT_EQ(field.GetEngine()->GetSelectionStart(), 0);
        EXPECT_EQ(field.GetEngine()->GetSelectionEnd(), 4);
        Run({{'U', 5, 5}});
        // Closes the edit opened by the press, so the next block starts closed.
        field.CancelEdit();
        log.Take();
    }
    {
        SCOPED_TRACE("the owner's double-click hook keeps the text closed");
        // With the hook answering true, the same press that opened the text in the block above
        // leaves it closed, and only Begin and End are reported.
        log.doubleClickAnswer = true;
        Run({{'D', 5, 5}, {'U', 5, 5}});
        EXPECT_FALSE(field.IsEditing());
        EXPECT_EQ(log.Take(), (Events{"Begin", "End"}));
        log.doubleClickAnswer = false;
    }
    {
        SCOPED_TRACE("the owner's mouse-down hook takes the whole press (the browser's phrase field)");
        log.mouseDownAnswer = true;
        field.SetValue(3, false);
        // Even a 25-pixel drag reports nothing while the hook takes the press.
        Run({{'D', 5, 5}, {'M', 5, -20}, {'U', 5, -20}});
        EXPECT_FALSE(field.IsEditing());
        EXPECT_EQ(log.Take(), Events{});
        log.mouseDownAnswer = false;
    }
    {
        SCOPED_TRACE("a field that does not take the focus on a click releases the window's");
        // Without focus on a click, the press leaves no key focus, not even the one the earlier
        // presses gave the field.
        field.m_bKeyFocusOnClick = 0;
        field.m_iNoEditOnPress = 1;
        Run({{'D', 5, 5}, {'U', 5, 5}});
        EXPECT_FALSE(field.HasKeyFocus());
    }
}

TEST_F(EditTextTest, FocusFramePerStyle)
{
    field.m_focusFrameColour = 0xFFBDFF00u;
    struct Case
    {
        const char* name;
        int32_t style, units, offset;
        Events fills;
    };
    // The field rect runs from 10,10 to 70,30. Units count 4 pixels, so 2 gives 8-pixel bars 4
    // thick: the right bars start at 58 and 62 and the bottom ones at 26. Offsets of 3 move each
    // edge out by 3. Style 1 first fills a 56 by 16 tint. Its upper vertical arms then run 12
    // down, from 14 to 26, which leaves the lower ones 0 high.
    const Case cases[] = {
        {"style -1 draws nothing", -1, 2, 0, {}},
        {"units 0 draw nothing", 0, 0, 0, {}},
        {"style 0, units 2: arms of 8",
         0,
         2,
         0,
         {"Fill 10,10 8x4 #FFBDFF00", "Fill 10,14 4x4 #FFBDFF00", "Fill 58,10 8x4 #FFBDFF00",
          "Fill 62,14 4x4 #FFBDFF00", "Fill 10,26 8x4 #FFBDFF00", "Fill 10,22 4x4 #FFBDFF00",
          "Fill 58,26 8x4 #FFBDFF00", "Fill 62,22 4x4 #FFBDFF00"}},
        {"style 0 grown by the offsets",
         0,
         2,
         3,
         {"Fill 7,7 8x4 #FFBDFF00", "Fill 7,11 4x4 #FFBDFF00", "Fill 61,7 8x4 #FFBDFF00",
          "Fill 65,11 4x4 #FFBDFF00", "Fill 7,29 8x4 #FFBDFF00", "Fill 7,25 4x4 #FFBDFF00",
          "Fill 61,29 8x4 #FFBDFF00", "Fill 65,25 4x4 #FFBDFF00"}},
        {"style 1 on a 20-pixel field: the tint, and vertical arms stopping where they meet",
         1,
         2,
         0,
         {"Fill 10,10 56x16 #13FFFFFF", "Fill 10,10 8x4 #FFBDFF00", "Fill 10,14 4x12 #FFBDFF00",
          "Fill 58,10 8x4 #FFBDFF00", "Fill 62,14 4x12 #FFBDFF00", "Fill 10,26 8x4 #FFBDFF00",
          "Fill 10,26 4x0 #FFBDFF00", "Fill 58,26 8x4 #FFBDFF00", "Fill 62,26 4x0 #FFBDFF00"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field.m_iFrameStyle = c.style;
        field.m_iCornerUnits = c.units;
        // Left and top move outwards with negative values, right and bottom with positive ones.
        field.m_iFrameLeft = field.m_iFrameTop = -c.offset;
        field.m_iFrameRight = field.m_iFrameBottom = c.offset;
        DrawRecorder rec;
        field.DrawFocusFrame(&rec);
        EXPECT_EQ(rec.Take(), c.fills);
    }
    field.m_iFrameStyle = 0;
    field.m_iCornerUnits = 2;
    field.m_focusFrameColour = 0;
    DrawRecorder rec;
    field.DrawFocusFrame(&rec);
    EXPECT_EQ(rec.Take(), Events{}) << "focus colour 0: no frame";
}

TEST_F(EditTextTest, HideErasesAtOnce)
{
    // Refreshes first, so something is pending to erase when the field is hidden.
    field.Refresh(true, false);
    field.Hide(true);
    EXPECT_FALSE(field.IsVisible());
    EXPECT_EQ(field.m_bNeedsErase, 0) << "erased by the hide itself, not at the next tick";
}

// ---------------------------------------------------------------- text switch

class TextSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A 100 by 40 strip of 4 frames, for a two-state switch at 10,20 with both label colours
        // set.
        MakeStrip(strip, 100, 40, 4);
        param.x = 10;
        param.y = 20;
        param.strip = &strip;
        param.states = 2;
        param.label = "ABC";
        param.labelColour = 0xFFC7DAEEu;
        param.highlightColour = 0xFFFFA040u;
    }
    // The label's text call of a switch made from the block.
    std::string LabelCall(const VQ6TextSwitchParam& p, int32_t value = 0)
    {
        // A fresh switch per call, so the rows share no state. Only the last recorded call, the
        // label's text, is returned, or an empty string when nothing was drawn.
        CVQ6CtrlTextSwitch sw;
        EXPECT_TRUE(sw.Create(&p, FourCc("txsw"), 0));
        sw.SetValue(value, false);
        DrawRecorder rec;
        sw.DrawLabel(&rec);
        const Events calls = rec.Take();
        return calls.empty() ? std::string() : calls.back();
    }

    CTgxBmp strip;
    VQ6TextSwitchParam param;
};

TEST_F(TextSwitchTest, LabelPlaceByAlignment)
{
    // The recorder measures "ABC" 30 x 20 in a 100 x 40 switch at (10, 20).
    struct Case
    {
        const char* name;
        int32_t hAlign, xOffset, vAlign, yOffset;
        const char* label;
        int32_t x, y;
    };
    // Centred gives (100-30)/2 = 35 and (40-20)/2 = 10, and the offsets make that 39,8. Right and
    // bottom give 100-30-6 = 64 and 40-20-4 = 16. An unknown alignment places the label at 0,0 and
    // ignores the offsets. The 15-letter label measures 150, and its negative centred x becomes 1.
    const Case cases[] = {
        {"left, top", 0, 5, 0, 3, "ABC", 5, 3},
        {"centred both ways", 1, 0, 1, 0, "ABC", 35, 10},
        {"centred with offsets", 1, 4, 1, -2, "ABC", 39, 8},
        {"right, bottom", 2, 6, 2, 4, "ABC", 64, 16},
        {"an unknown alignment is 0", 7, 9, 9, 9, "ABC", 0, 0},
        {"a centred label wider than the switch starts at 1", 1, 0, 1, 0, "ABCDEFGHIJKLMNO", 1, 10},
        {"a negative y becomes 0", 0, 0, 0, -5, "ABC", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VQ6TextSwitchParam p = param;
        p.hAlign = c.hAlign;
        p.xOffset = c.xOffset;
        p.vAlign = c.vAlign;
        p.yOffset = c.yOffset;
        p.label = c.label;
        // Positions in the expected call are the switch origin, 10,20, plus the local place.
        EXPECT_EQ(LabelCall(p), "Text '" + std::string(c.label) + "' " + std::to_string(10 + c.x) + "," +
                                    std::to_string(20 + c.y) + " Consolas 17 #FFC7DAEE");
    }
}

TEST_F(TextSwitchTest, LabelColourBySwitchState)
{
    ControlBench bench;
    CVQ6CtrlTextSwitch sw;
    ASSERT_TRUE(sw.Create(&param, FourCc("txsw"), 0));
    bench.Place(&sw);
    EXPECT_EQ(sw.LabelColour(), 0xFFC7DAEEu) << "value 0: the label colour";
    sw.SetValue(1, false);
    EXPECT_EQ(sw.LabelColour(), 0xFFFFA040u) << "value 1: the highlight";
    sw.SetValue(0, false);
    bench.Run(&sw, {{'D', 5, 5}});
    EXPECT_EQ(sw.LabelColour(), 0xFFFFA040u) << "pressed: the highlight";
    bench.Run(&sw, {{'U', 5, 5}});
    EXPECT_EQ(sw.LabelColour(), 0xFFC7DAEEu);
    sw.m_fDisabledOpacity = 0.3f;
    sw.Disable(false);
    // 0.3 of alpha 0xFF (255) is 76.5, truncated to 76, which is 0x4C. The colour channels are
    // kept.
    EXPECT_EQ(sw.LabelColour(), 0x4CC7DAEEu) << "disabled: alpha x 0.3, truncated";
    DrawRecorder rec;
    sw.Draw(&rec);
    // The disabled switch draws its frame at the same 0.30.
    EXPECT_EQ(rec.Only("BitmapAlpha"), (Events{"BitmapAlpha 10,20 100x40 from 0,0 at 0.30"}));
    sw.m_fLabelSize = 19.0f;
    sw.m_labelFont = "Arial";
    EXPECT_EQ(sw.LabelDrawSize(), 15);
    VQ6TextSwitchParam* none = nullptr;
    CVQ6CtrlTextSwitch other;
    // Create answers false for a null param.
    EXPECT_FALSE(other.Create(none, 0, 0));
}

TEST_F(TextSwitchTest, KeysAskTheOwnerToStep)
{
    ControlBench bench;
    PageLog log;
    CVQ6CtrlTextSwitch sw;
    ASSERT_TRUE(sw.Create(&param, FourCc("txsw"), 0));
    bench.Place(&sw);
    sw.m_pListener = &log;
    struct Case
    {
        int32_t key;
        bool handled;
        Events reports;
    };
    // Left, Down and keypad minus ask the owner, through notify code 0, to step by -1. The other
    // three arrows and keypad plus ask for +1. The value stays 0, as the switch never steps
    // itself. Esc is taken silently, while letters and Enter go unhandled.
    const Case cases[] = {
        {kTgxKeyLeft, true, {"Notify 0 -1"}},     {kTgxKeyDown, true, {"Notify 0 -1"}},
        {kVQ6KeyNumMinus, true, {"Notify 0 -1"}}, {kTgxKeyRight, true, {"Notify 0 1"}},
        {kTgxKeyUp, true, {"Notify 0 1"}},        {kVQ6KeyNumPlus, true, {"Notify 0 1"}},
        {kTgxKeyEscape, true, {}},                {'A', false, {}},
        {kTgxKeyEnter, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(sw.OnKeyDown(c.key, 0, 0), c.handled);
        EXPECT_EQ(log.Take(), c.reports);
        EXPECT_EQ(sw.GetValue(), 0);
    }
    bench.Run(&sw, {{'D', 5, 5}});
    log.Take();
    EXPECT_FALSE(sw.OnKeyDown(kTgxKeyUp, 0, 0)) << "not while the mouse is held";
    bench.Run(&sw, {{'U', 5, 5}});
    log.Take();
    sw.Disable(false);
    // Esc is included: every row returns false once the switch is disabled.
    for (const Case& c : cases)
        EXPECT_FALSE(sw.OnKeyDown(c.key, 0, 0)) << "a disabled switch ignores every key";
    EXPECT_EQ(log.Take(), Events{});
}

TEST_F(TextSwitchTest, FocusFrameAndDragFace)
{
    CVQ6CtrlTextSwitch sw;
    ASSERT_TRUE(sw.Create(&param, FourCc("txsw"), 0));
    sw.Show(false);
    DrawRecorder rec;
    sw.DrawFocusFrame(&rec);
    EXPECT_EQ(rec.Take(), Events{}) << "no corner units, no frame";
    // Three units, with left moved by -2 and right by +2. The expected bars come from
    // CornerBracketBars with the same units and offsets, top and bottom 0, in the default focus
    // colour.
    sw.m_iCornerUnits = 3;
    sw.m_iFrameLeft = -2;
    sw.m_iFrameRight = 2;
    sw.DrawFocusFrame(&rec);
    Events expected;
    char line[96];
    for (const TgxRect& r : VQ6::CornerBracketBars(sw.m_rect, VQ6CornerBracket{3, -2, 0, 2, 0}))
    {
        std::snprintf(line, sizeof line, "Fill %d,%d %dx%d #FFBDFF00", r.left, r.top, r.Width(), r.Height());
        expected.push_back(line);
    }
    EXPECT_EQ(rec.Take(), expected);

    PageLog log;
    sw.m_pListener = &log;
    int32_t effect = 0;
    // OnDragOver returns the owner's drag-over hook answer: false at first, then true once the log
    // answers true.
    EXPECT_FALSE(sw.OnDragOver(nullptr, nullptr, 1, 1, 0, &effect));
    log.dragOverAnswer = true;
    EXPECT_TRUE(sw.OnDragOver(nullptr, nullptr, 1, 1, 0, &effect));
    // With the answer true, enter, leave and drop each return true, while OnScreenDragOver still
    // returns false.
    EXPECT_TRUE(sw.OnDragEnter(nullptr, nullptr, 1, 1, 0, &effect));
    EXPECT_TRUE(sw.OnDragLeave(nullptr));
    EXPECT_TRUE(sw.OnDrop(nullptr, nullptr, 1, 1, 0, &effect));
    EXPECT_FALSE(sw.OnScreenDragOver(nullptr, nullptr, 1, 1, 0, &effect));
}

}  // namespace

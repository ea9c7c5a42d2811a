// Switches, slide switches, buttons and LEDs: gesture tables of their
// reports, the frame each state shows (pressed, single-frame, disabled), the
// space key, the label of the text switch and the LED's properties.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/TgxCtrlButton.h"
#include "framework/TgxCtrlSwitch.h"
#include "tests/framework/control_kit.h"

namespace {

using namespace brevilon::test;
using Events = std::vector<std::string>;

// Each case builds a fresh bench and switch, so neither reports nor the pressed state carry over
// from one gesture list to the next.
TEST(TgxSwitch, PressReportsTheValueWithThePressBitAndTheReleaseThePlainValue)
{
    CTgxBmp strip;
    // Four frames of 20 x 10 for two states: at rest, value 1 shows frame 2 and the held press
    // frame 3, so each state takes a rest frame followed by a pressed frame.
    MakeStrip(strip, 20, 10, 4);
    TgxSwitchParam p;
    p.x = 5;
    p.y = 5;
    p.strip = &strip;
    p.states = 2;
    struct Case
    {
        const char* name;
        std::vector<Gesture> steps;
        Events reports;
    };
    // In the first case the pointer leaves the 20 x 10 rectangle and is released outside it, yet
    // the reports match a release inside: the switch reports at the press, and the release only
    // closes the edit.
    const Case cases[] = {
        {"press and release", {{'D', 3, 3}, {'M', 30, 30}, {'U', 30, 30}}, {"Begin", "Press 1", "Value 1", "End"}},
        {"a double-click is another press",
         {{'D', 3, 3}, {'U', 3, 3}, {'C', 3, 3}, {'U', 3, 3}},
         {"Begin", "Press 1", "Value 1", "End", "Begin", "Press 1", "Value 1", "End"}},
        {"Ctrl and Shift change nothing", {{'D', 3, 3, kTgxModCtrl | kTgxModShift}, {'U', 3, 3}},
         {"Begin", "Press 1", "Value 1", "End"}},
        {"the wheel is left to the page", {{'W', 3, 3, 0, 120}}, {}},
        {"the right button goes to the hook", {{'R', 1, 2}}, {"Right 1,2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControlBench bench;
        CTgxCtrlSwitch sw;
        ASSERT_TRUE(sw.Create(&p, FourCc("swch"), 1));
        // One frame of the strip at (5, 5): 5 + 20 = 25 wide and 5 + 10 = 15 high.
        EXPECT_EQ(sw.m_rect, (TgxRect{5, 5, 25, 15}));
        // Every case starts from value 1 so the reported "Press 1" and "Value 1" come from the
        // same state.
        sw.SetValue(1, false);
        bench.Place(&sw);
        bench.Run(&sw, c.steps);
        EXPECT_EQ(bench.reports.Take(), c.reports);
        // The gestures never change the value themselves; it stays what the owner last set.
        EXPECT_EQ(sw.GetValue(), 1);
        EXPECT_FALSE(sw.IsPressed());
    }
}

// One bench holds all four switches, placed at x 0, 100, 200 and 300 so their pictures do not
// overlap.
TEST(TgxSwitch, FramesForStatesPressedLooksSingleFramesAndDisabledLooks)
{
    ControlBench bench;
    CTgxBmp strip;
    MakeStrip(strip, 20, 10, 4);
    TgxSwitchParam p;
    p.strip = &strip;
    p.states = 2;
    CTgxCtrlSwitch sw;
    ASSERT_TRUE(sw.Create(&p, 0, 0));
    // Two states times two frames each split the 40-pixel strip into frames 10 high.
    EXPECT_EQ(sw.m_rect.Height(), 10);
    sw.SetValue(1, false);
    bench.Place(&sw);
    EXPECT_EQ(bench.FrameAt(&sw, 5, 5), 2);
    bench.Run(&sw, {{'D', 5, 5}});
    EXPECT_EQ(bench.FrameAt(&sw, 5, 5), 3);  // pressed look while held
    bench.Run(&sw, {{'U', 5, 5}});
    EXPECT_EQ(bench.FrameAt(&sw, 5, 5), 2);
    // The owner's SetValue drives the pressed look: the bit turns it on and
    // the value, negative with it, becomes the minimum.
    sw.SetValue(1 | kTgxPressBit, true);
    EXPECT_TRUE(sw.IsPressed());
    EXPECT_EQ(sw.GetValue(), 0);
    // The press bit makes the value negative, which is clamped to 0, and the pressed look adds
    // one: 0 x 2 + 1 = frame 1.
    EXPECT_EQ(bench.FrameAt(&sw, 5, 5), 1);
    // A value without the press bit clears the pressed look; 5 is above the maximum of 1 and is
    // clamped to it.
    sw.SetValue(5, true);
    EXPECT_FALSE(sw.IsPressed());
    EXPECT_EQ(sw.GetValue(), 1);

    // Single frame per state: frame 1 at rest and pressed.
    CTgxCtrlSwitch single;
    p.x = 100;
    p.singleFrame = 1;
    ASSERT_TRUE(single.CreateEx(&p, 0, 0));
    // With one frame per state the 40-pixel strip of four frames is split in two, 20 pixels each.
    EXPECT_EQ(single.m_rect.Height(), 20);  // two frames of the strip's height each
    CTgxBmp strip2;
    MakeStrip(strip2, 20, 10, 2);
    p.strip = &strip2;
    // The same block created again with a two-frame strip of 20 pixels gives frames 10 high.
    ASSERT_TRUE(single.CreateEx(&p, 0, 0));
    EXPECT_EQ(single.m_rect.Height(), 10);
    single.SetValue(1, false);
    bench.Place(&single);
    EXPECT_EQ(bench.FrameAt(&single, 5, 5), 1);
    single.SetValue(1 | kTgxPressBit, true);
    // Both the owner's pressed look and the mouse press below keep frame 1, since a single-frame
    // switch has no pressed frame.
    single.SetValue(1, true);
    bench.Run(&single, {{'D', 5, 5}});
    EXPECT_EQ(bench.FrameAt(&single, 5, 5), 1);
    bench.Run(&single, {{'U', 5, 5}});

    // Three states with a disabled frame: frame 6 at full opacity.
    CTgxBmp strip8;
    MakeStrip(strip8, 20, 10, 8);
    TgxSwitchParam d;
    d.x = 200;
    d.strip = &strip8;
    d.states = 3;
    d.disabledFrame = 1;
    CTgxCtrlSwitch disabled;
    ASSERT_TRUE(disabled.CreateEx(&d, 0, 0));
    // Three states at two frames each take frames 0 to 5, so the disabled frame is the next one,
    // 6.
    EXPECT_EQ(disabled.GetFrameCount(), 8);
    bench.Place(&disabled);
    disabled.Disable(true);
    EXPECT_EQ(bench.FrameAt(&disabled, 5, 5), 6);
    // The disabled frame is drawn at full opacity: the alpha byte at x 200 + 5 is 0xFF.
    EXPECT_EQ(PixelAt(bench.Image(), 205, 5) >> 24, 0xFFu);
    // Without one: the normal frame at the disabled opacity.
    CTgxCtrlSwitch faded;
    d.x = 300;
    d.disabledFrame = 0;
    ASSERT_TRUE(faded.CreateEx(&d, 0, 0));
    bench.Place(&faded);
    faded.SetValue(2, false);
    faded.Disable(true);
    faded.Refresh(false, false);
    // Without a disabled frame, value 2 shows its normal frame at about half opacity: alpha 127 or
    // 128.
    EXPECT_NEAR(double(AlphaAt(bench.Image(), 305, 5)), 127.5, 0.5);
    // A press on a disabled switch answers false and reports nothing.
    bench.reports.Take();
    // The report queue is emptied first so the check below sees only what this press produced.
    EXPECT_FALSE(faded.OnLButtonDown(nullptr, 5, 5, 0));
    EXPECT_TRUE(bench.reports.Take().empty());
}

TEST(TgxSwitch, SpaceKeyReportsAPressUnlessTheMouseHoldsTheSwitch)
{
    ControlBench bench;
    CTgxBmp strip;
    MakeStrip(strip, 20, 10, 4);
    TgxSwitchParam p;
    p.strip = &strip;
    p.states = 2;
    CTgxCtrlSwitch sw;
    ASSERT_TRUE(sw.Create(&p, 0, 0));
    // Without this flag the click below would not give the switch the key focus.
    sw.m_bKeyFocusOnClick = 1;
    bench.Place(&sw);
    bench.Run(&sw, {{'D', 5, 5}, {'U', 5, 5}});
    EXPECT_TRUE(sw.HasKeyFocus());  // the click gave it the key focus
    bench.reports.Take();
    // Only the space reports; the 'a' adds nothing, and the press carries the current value 0.
    bench.native.Key(brevilon::window::KeyKind::Char, ' ');
    bench.native.Key(brevilon::window::KeyKind::Char, 'a');
    EXPECT_EQ(bench.reports.Take(), (Events{"Press 0"}));
    bench.Run(&sw, {{'D', 5, 5}});
    bench.reports.Take();
    // While the mouse holds the switch the space key is refused and reports nothing.
    EXPECT_FALSE(sw.OnChar(' '));  // held by the mouse: nothing
    EXPECT_TRUE(bench.reports.Take().empty());
    bench.Run(&sw, {{'U', 5, 5}});

    // Creation needs a block, a strip and a state.
    CTgxCtrlSwitch bad;
    // A missing parameter block, zero states and a missing strip each make creation fail.
    EXPECT_FALSE(bad.Create(nullptr, 0, 0));
    p.states = 0;
    EXPECT_FALSE(bad.Create(&p, 0, 0));
    p.states = 1;
    p.strip = nullptr;
    EXPECT_FALSE(bad.CreateEx(&p, 0, 0));
}

TEST(TgxTextSwitch, LabelPlaceFollowsTheAlignmentsAndTakesNewTexts)
{
    CTgxBmp strip;
    MakeStrip(strip, 60, 20, 2);
    CTgxBmp glyphs;
    // 128 glyph frames of 6 x 8, one for each character code the font's width and advance tables
    // cover.
    MakeStrip(glyphs, 6, 8, 128);
    TgxBitmapFont font{};
    font.strip = &glyphs;
    font.glyphHeight = 8;
    font.textHeight = 8;
    // Every glyph advances 5 pixels, so "ABCD" is 4 x 5 = 20 wide and the text 8 high inside the
    // 60 x 20 switch.
    for (int i = 0; i < 128; ++i)
        font.width[i] = font.advance[i] = 5;
    TgxTextSwitchParam p;
    p.strip = &strip;
    p.states = 1;
    p.font = &font;
    p.label = "ABCD";  // 20 pixels wide
    p.labelColour = 0xFFFFFFFFu;
    struct Case
    {
        int32_t hAlign, xOffset, vAlign, yOffset;
        int32_t x, y, width;
    };
    // Alignment 0 puts the label at the offset and shortens the width by it (3 gives width 57); 1
    // centres it, (60 - 20) / 2 = 20 and (20 - 8) / 2 = 6, plus the offset, keeping width 60; 2
    // measures the offset in from the far edge, 60 - 20 - 5 = 35 and 20 - 8 - 1 = 11, with width
    // 60 - 5 = 55; the unknown 7 gives 0, 0, 60; and a centre pulled below zero, 20 - 40 or 0 - 9,
    // is held at 0.
    const Case cases[] = {
        {0, 3, 0, 2, 3, 2, 57},  {1, 0, 1, 0, 20, 6, 60},  {1, 4, 1, -1, 24, 5, 60},
        {2, 5, 2, 1, 35, 11, 55}, {7, 0, 7, 0, 0, 0, 60},   {1, -40, 0, -9, 0, 0, 60},
    };
    // The block is reused: only the alignments and offsets change from case to case.
    for (const Case& c : cases)
    {
        CTgxCtrlTextSwitch sw;
        p.hAlign = c.hAlign;
        p.xOffset = c.xOffset;
        p.vAlign = c.vAlign;
        p.yOffset = c.yOffset;
        ASSERT_TRUE(sw.Create(&p, 0, 0));
        int32_t x = -1, y = -1, width = -1;
        sw.LabelPlace(&x, &y, &width);
        EXPECT_EQ(x, c.x) << c.hAlign << "/" << c.xOffset;
        EXPECT_EQ(y, c.y) << c.vAlign << "/" << c.yOffset;
        EXPECT_EQ(width, c.width);
    }
    CTgxCtrlTextSwitch sw;
    p.hAlign = 0;
    p.xOffset = 0;
    p.vAlign = 0;
    p.yOffset = 0;
    ASSERT_TRUE(sw.Create(&p, 0, 0));
    // A null text leaves the text set before it unchanged.
    sw.SetText("XY", false);
    sw.SetText(nullptr, true);
    EXPECT_STREQ(static_cast<const char*>(sw.GetText()), "XY");
    ControlBench bench;
    bench.Place(&sw);
    // The label's first glyph ('X', tinted white) is drawn over the switch picture.
    EXPECT_EQ(PixelAt(bench.Image(), 1, 1) & 0xFFFFu, ('X' * 255u) >> 8);
    // The pixel under the label's first glyph belongs to no frame of the switch strip, so the
    // glyph was drawn over the picture.
    EXPECT_EQ(FrameOfPixel(PixelAt(bench.Image(), 1, 1)), -1);
    // At (30, 15), past the 10 x 8 label "XY", the switch's own frame 0 shows.
    EXPECT_EQ(bench.FrameAt(&sw, 30, 15), 0);
    p.label = nullptr;
    CTgxCtrlTextSwitch bad;
    // A null label makes creation fail.
    EXPECT_FALSE(bad.Create(&p, 0, 0));
}

TEST(TgxSlideSwitch, PositionFollowsThePointerZonesAndThePictureTheValue)
{
    CTgxBmp strip;
    MakeStrip(strip, 16, 60, 3);
    TgxSlideSwitchParam p;
    p.x = 10;
    p.y = 10;
    p.strip = &strip;
    p.positions = 3;
    ControlBench bench;
    CTgxCtrlSlideSwitch sw;
    ASSERT_TRUE(sw.Create(&p, FourCc("slsw"), 0));
    // The size is one 16 x 60 frame, so the control spans 10..26 across and 10..70 down.
    EXPECT_EQ(sw.m_rect, (TgxRect{10, 10, 26, 70}));
    // The control keeps a scratch bitmap as wide as its picture.
    ASSERT_NE(sw.GetScratch(), nullptr);
    EXPECT_EQ(sw.GetScratch()->GetWidth(), 16);
    struct Zone
    {
        int y, position;
    };
    // Three positions over 60 pixels give zones of 20, with the top zone holding the highest
    // position; points above the switch count as the top zone and points below it as the bottom
    // one.
    for (const Zone z : {Zone{0, 2}, Zone{19, 2}, Zone{20, 1}, Zone{39, 1}, Zone{40, 0}, Zone{59, 0}, Zone{-5, 2},
                         Zone{200, 0}})
        EXPECT_EQ(sw.PositionAt(5, z.y), z.position) << z.y;
    bench.Place(&sw);
    // The press reports the position under it; drags report changes only;
    // the release ends the edit. The value stays the owner's.
    bench.Run(&sw, {{'D', 5, 45}, {'M', 5, 50}, {'M', 5, 25}, {'M', 5, 2}, {'M', 5, -30}, {'U', 5, 2}});
    // The value stays 0 throughout, and the reports follow the zones that differ from it: the
    // press at 45 and the move to 50 are in zone 0 and add nothing, while 25, 2 and -30 give 1, 2
    // and 2.
    EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Value 1", "Value 2", "Value 2", "End"}));
    EXPECT_EQ(sw.GetValue(), 0);
    // The frame shown is the value itself.
    sw.SetValue(2, true);
    EXPECT_EQ(bench.FrameAt(&sw, 5, 5), 2);
    // 9 is above the highest position, 2, and is clamped to it.
    sw.SetValue(9, true);
    EXPECT_EQ(sw.GetValue(), 2);
    sw.Disable(true);
    EXPECT_FALSE(sw.OnLButtonDown(nullptr, 5, 5, 0));
    sw.Refresh(false, false);
    // The disabled look is the picture at about half opacity; (15, 15) is 5 pixels inside the
    // switch at (10, 10).
    EXPECT_NEAR(double(AlphaAt(bench.Image(), 15, 15)), 127.5, 0.5);

    // One pixel a zone at most: a switch smaller than its positions still answers.
    CTgxCtrlSlideSwitch tiny;
    p.h = 2;
    ASSERT_TRUE(tiny.Create(&p, 0, 0));
    // With a height of 2 and three positions each zone is 1 pixel, so y 1 lies in the middle zone.
    EXPECT_EQ(tiny.PositionAt(0, 1), 1);
    CTgxCtrlSlideSwitch bad;
    p.strip = nullptr;
    EXPECT_FALSE(bad.Create(&p, 0, 0));
}

TEST(TgxSlideSwitch, HorizontalSwitchTakesZonesAlongItsWidthAndFramesFromAHorizontalStrip)
{
    CTgxBmp strip;
    // The last argument lays the three 20 x 12 frames side by side instead of one under another.
    MakeStrip(strip, 20, 12, 3, true);
    TgxSlideSwitchParam p;
    p.strip = &strip;
    p.positions = 3;
    ControlBench bench;
    CTgxCtrlHorizontalSlideSwitch sw;
    ASSERT_TRUE(sw.Create(&p, 0, 0));
    EXPECT_EQ(sw.m_rect, (TgxRect{0, 0, 20, 12}));
    // The left zone is the highest position, as the vertical switch's top zone.
    const TgxSlideSwitchParam wide{0, 0, 60, 12, &strip, nullptr, 0, 0, 3};
    // The wide block sets a 60 x 12 size, giving three zones of 20 along the width; y plays no
    // part, so 50 below the switch still counts by x.
    ASSERT_TRUE(sw.Create(&wide, 0, 0));
    EXPECT_EQ(sw.PositionAt(5, 50), 2);
    EXPECT_EQ(sw.PositionAt(25, 0), 1);
    EXPECT_EQ(sw.PositionAt(45, 0), 0);
    CTgxCtrlHorizontalSlideSwitch small;
    ASSERT_TRUE(small.Create(&p, 0, 0));
    bench.Place(&small);
    for (int v = 0; v < 3; ++v)
    {
        // As in the vertical switch, the frame shown is the value.
        small.SetValue(v, true);
        EXPECT_EQ(bench.FrameAt(&small, 10, 6), v);
    }
    // After the loop the value is 2; the press at x 1 lies in the left zone, position 2, and adds
    // nothing, while x 15 lies in the right zone and reports 0.
    bench.Run(&small, {{'D', 1, 1}, {'M', 15, 1}, {'U', 15, 1}});
    EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Value 0", "End"}));
}

TEST(TgxButton, ReportsOnReleaseInsideAndShowsThePressedFrameWhileHeldInside)
{
    CTgxBmp strip;
    MakeStrip(strip, 30, 10, 6);
    TgxButtonParam p;
    p.x = 20;
    p.y = 20;
    p.strip = &strip;
    p.states = 3;
    struct Case
    {
        const char* name;
        std::vector<Gesture> steps;
        Events reports;
    };
    // Inside means the 30 x 10 rectangle, so (29, 9) is its last pixel and a return there still
    // counts as a release inside.
    const Case cases[] = {
        {"a click", {{'D', 5, 5}, {'U', 5, 5}}, {"Value 2"}},
        {"out and released outside: nothing", {{'D', 5, 5}, {'M', 50, 5}, {'U', 50, 5}}, {}},
        {"out and back in: once", {{'D', 5, 5}, {'M', 50, 5}, {'M', 29, 9}, {'U', 29, 9}}, {"Value 2"}},
        {"a double-click is a press", {{'D', 5, 5}, {'U', 5, 5}, {'C', 5, 5}, {'U', 5, 5}}, {"Value 2", "Value 2"}},
        {"Ctrl, Shift and the wheel change nothing",
         {{'W', 5, 5, 0, 120}, {'D', 5, 5, kTgxModCtrl | kTgxModShift}, {'U', 5, 5}},
         {"Value 2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControlBench bench;
        CTgxCtrlButton b;
        ASSERT_TRUE(b.Create(&p, 0, 0));
        b.SetValue(7, false);
        // Three states allow 0 to 2, so 7 is clamped to 2.
        EXPECT_EQ(b.GetValue(), 2);
        bench.Place(&b);
        // Value 2 at rest shows frame 2 x 2 = 4; held inside it shows frame 5.
        EXPECT_EQ(bench.FrameAt(&b, 5, 5), 4);
        bench.Run(&b, c.steps);
        EXPECT_EQ(bench.reports.Take(), c.reports);
        EXPECT_FALSE(b.IsPressed());
    }
    ControlBench bench;
    CTgxCtrlButton b;
    ASSERT_TRUE(b.Create(&p, 0, 0));
    b.SetValue(2, false);
    bench.Place(&b);
    bench.Run(&b, {{'D', 5, 5}});
    EXPECT_EQ(bench.FrameAt(&b, 5, 5), 5);
    bench.Run(&b, {{'M', -1, 5}});
    // Once the pointer leaves the button while held, the rest frame comes back.
    EXPECT_EQ(bench.FrameAt(&b, 5, 5), 4);
    bench.Run(&b, {{'U', -1, 5}});
    // A fill colour under a transparent frame; the disabled look is faded.
    b.SetBackgroundColour(0xFF112233u);
    b.Disable(true);
    b.Refresh(false, false);
    // The background colour fills the button before the frame is drawn, so the disabled fade still
    // leaves an opaque pixel.
    EXPECT_EQ(PixelAt(bench.Image(), 25, 25) >> 24, 0xFFu);
    // A block that leaves the size to a missing strip creates nothing.
    CTgxCtrlButton bad;
    p.strip = nullptr;
    EXPECT_FALSE(bad.Create(&p, 0, 0));
    p.w = 10;
    p.h = 10;
    // With a size of its own the block no longer depends on the strip, and creation succeeds
    // without one.
    EXPECT_TRUE(bad.Create(&p, 0, 0));
}

// Records the fills of the text button.
class FillRecorder : public CTgxOffscreenContext
{
public:
    FillRecorder() : CTgxOffscreenContext(200, 100) {}
    // Notes the fill colour in force at each rounded rectangle, then draws it as usual.
    void FillRoundRect(float x, float y, float w, float h, float r) override
    {
        fills.push_back(GetFillColour());
        CTgxOffscreenContext::FillRoundRect(x, y, w, h, r);
    }
    std::vector<uint32_t> fills;
};

TEST(TgxTextButton, CaptionSizeFillsAndReports)
{
    TgxTextButtonParam p;
    p.x = 10;
    p.y = 10;
    p.w = 80;
    p.h = 24;
    p.cornerRadius = 4.0f;
    p.caption = "OK";
    p.pressedFill = 0xFF0000FFu;
    CTgxCtrlTextButton b;
    ASSERT_TRUE(b.Create(&p, 0, 0));
    // The caption size is derived from the 24-pixel height, as no text size is given in the block.
    EXPECT_FLOAT_EQ(b.CaptionSize(), 16.0f);
    EXPECT_STREQ(static_cast<const char*>(b.GetText()), "OK");
    b.Show(false);
    FillRecorder ctx;
    b.Draw(&ctx);
    b.Disable(false);
    b.Draw(&ctx);
    // The enabled draw fills opaque white; the disabled one fills the same white with alpha 0x7F,
    // half of 0xFF truncated.
    EXPECT_EQ(ctx.fills, (std::vector<uint32_t>{0xFFFFFFFFu, 0x7FFFFFFFu}));
    b.Enable(false);

    ControlBench bench;
    bench.Place(&b);
    bench.Run(&b, {{'D', 5, 5}});
    // While the mouse holds the button its fill is the pressed one from the block.
    EXPECT_EQ(b.CurrentFill(), 0xFF0000FFu);
    bench.Run(&b, {{'U', 5, 5}});
    EXPECT_EQ(bench.reports.Take(), (Events{"Value 0"}));
    b.SetValue(5, false);
    // A text button has values 0 and 1 only, so 5 is clamped to 1.
    EXPECT_EQ(b.GetValue(), 1);
    b.Refresh(true, false);

    CTgxCtrlTextButton bad;
    p.caption = nullptr;
    EXPECT_FALSE(bad.Create(&p, 0, 0));
}

TEST(TgxLed, PressAndReleaseReportLikeASwitchAndPropertiesChangeOnlyTheBlock)
{
    ControlBench bench;
    CTgxBmp strip;
    MakeStrip(strip, 12, 12, 2);
    TgxLedParam p;
    p.x = 40;
    p.y = 40;
    p.strip = &strip;
    p.frames = 2;
    CTgxCtrlLed led;
    ASSERT_TRUE(led.Create(&p, FourCc("led "), 0));
    led.SetValue(1, false);
    bench.Place(&led);
    // Two frames with value 1 show frame 1.
    EXPECT_EQ(bench.FrameAt(&led, 6, 6), 1);
    bench.Run(&led, {{'D', 6, 6}, {'M', 60, 60}, {'U', 60, 60}});
    // As with the switch, the press reports, and leaving the LED before releasing changes nothing.
    EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Press 1", "Value 1", "End"}));
    bench.Run(&led, {{'R', 2, 3}, {'W', 2, 3, 0, -120}});
    // The right button goes to the hook with its point; the wheel reports nothing.
    EXPECT_EQ(bench.reports.Take(), (Events{"Right 2,3"}));

    led.SetValue(5, false);
    EXPECT_EQ(led.GetValue(), 1);
    // Property 2 is stored and read back, while the rectangle below keeps the size of the frame.
    led.SetProperty(2, 40, nullptr);
    EXPECT_EQ(led.GetProperty(2), 40);
    EXPECT_EQ(led.m_rect, (TgxRect{40, 40, 52, 52}));
    // Setting property 9 does not change the maximum.
    led.SetProperty(9, 7, nullptr);
    EXPECT_EQ(led.GetMax(), 1);
    // An unknown property reads as 0.
    EXPECT_EQ(led.GetProperty(42), 0);
    led.SetProperty(4, 0, nullptr);  // no strip: the picture is left out, nothing breaks
    led.m_backgroundColour = 0xFF204060u;
    led.Refresh(true, false);
    // The background colour is drawn where no frame is; (45, 45) is inside the LED at (40, 40).
    EXPECT_EQ(PixelAt(bench.Image(), 45, 45), 0xFF204060u);

    CTgxCtrlLed bad;
    p.strip = nullptr;
    EXPECT_FALSE(bad.Create(&p, 0, 0));
}

// A frame that looks like the one on screen asks for no redraw; another does.
TEST(TgxLed, AFrameThatLooksLikeTheShownOneSendsNothing)
{
    CTgxBmp strip;
    // Four frames of 6 x 4: 0 and 1 alike, 2 differs, 3 like 2.
    std::vector<uint32_t> px(6 * 16);
    // The top 8 rows, frames 0 and 1, share one colour and the bottom 8, frames 2 and 3, another.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 6; ++x)
            px[size_t(y) * 6 + x] = y < 8 ? 0xFF102030u : 0xFFA0B0C0u;
    SetPixels(strip, 6, 16, px);
    // The pixels can be compared only while the strip is locked, as the unlocked case below shows.
    strip.Lock();  // as the skins stay locked
    TgxLedParam p;
    p.strip = &strip;
    p.frames = 4;
    CTgxCtrlLed led;
    ASSERT_TRUE(led.Create(&p, FourCc("led "), 0));
    struct Step
    {
        int32_t value;
        bool redraw;
    };
    // From frame 0, value 1 looks the same and needs no redraw; 2 looks different; 3 looks like 2;
    // and back to 0 looks different again.
    for (const Step& step : {Step{1, false}, Step{2, true}, Step{3, false}, Step{0, true}})
    {
        led.SetNeedsDraw(false);
        led.SetValue(step.value, true);
        EXPECT_EQ(led.GetValue(), step.value);
        EXPECT_EQ(led.NeedsDraw(), step.redraw) << step.value;
    }
    // Without readable pixels (not locked) every change is drawn.
    strip.Unlock();
    led.SetNeedsDraw(false);
    // With the strip unlocked the frames cannot be compared, so a change to a look that matches
    // still asks for a redraw.
    led.SetValue(1, true);
    EXPECT_TRUE(led.NeedsDraw());
}

}  // namespace

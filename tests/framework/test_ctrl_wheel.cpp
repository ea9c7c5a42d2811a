// The wheel, the horizontal fader and the level meter: gesture tables, the
// frame or knob position a value shows, fader travel, meter decay and peak
// hold, and the guards (zero travel, empty ranges, non-finite levels).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/TgxCtrlWheel.h"
#include "tests/framework/control_kit.h"

namespace {

using namespace brevilon::test;
using Events = std::vector<std::string>;

TEST(TgxWheel, GesturesSpringBackAndDefaults)
{
    CTgxBmp strip;
    // 128 frames of 16 x 40, one for each value from 0 to 127 with step 1.
    MakeStrip(strip, 16, 40, 128);
    TgxWheelParam p;
    p.x = 20;
    p.y = 20;
    p.strip = &strip;
    p.frames = 128;
    p.min = 0;
    p.max = 127;
    p.step = 1;
    p.restValue = 64;
    struct Case
    {
        const char* name;
        bool springBack;
        int32_t step;
        bool hasDefault;
        std::vector<Gesture> steps;
        Events reports;
    };
    // A pixel up raises the value by the step, counted from the press point: 20 to 10 gives 64 +
    // 10 = 74 and 12 gives 72; with step 5, 2 pixels give 74, placed down on 70, the Shift pixel
    // adds 1 to 71 and the next adds 5 to 76, placed on 75; -200 and -190 are both far enough to
    // clamp at 127, and the repeat is not reported; the release point is not used; a Ctrl press
    // starts from the default 100; each 120 of wheel movement is one step, so 240 gives 66.
    const Case cases[] = {
        {"a drag up raises the value; springing back reports the rest value last", true, 1, false,
         {{'D', 8, 20}, {'M', 8, 10}, {'M', 8, 12}, {'U', 8, 12}},
         {"Begin", "Value 74", "Value 72", "Value 64", "End"}},
        {"without springing back only the end", false, 1, false,
         {{'D', 8, 20}, {'M', 8, 30}, {'U', 8, 30}},
         {"Begin", "Value 54", "End"}},
        {"steps per pixel, 1 with Shift, snapped back onto the step", false, 5, false,
         {{'D', 8, 20}, {'M', 8, 18}, {'M', 8, 17, kTgxModShift}, {'M', 8, 16}, {'U', 8, 16}},
         {"Begin", "Value 70", "Value 71", "Value 75", "End"}},
        {"beyond the range the value stays at the limit", false, 1, false,
         {{'D', 8, 20}, {'M', 8, -200}, {'M', 8, -190}, {'U', 8, 0}},
         {"Begin", "Value 127", "End"}},
        {"Ctrl+click reports the default", true, 1, true,
         {{'D', 8, 20, kTgxModCtrl}, {'M', 8, 19}, {'U', 8, 19}},
         {"Begin", "Value 100", "Value 101", "Value 64", "End"}},
        {"a double-click is a press", false, 1, false,
         {{'C', 8, 20}, {'U', 8, 20}}, {"Begin", "End"}},
        {"the mouse wheel steps a wheel that stays", false, 1, false,
         {{'W', 8, 20, 0, 240}}, {"Begin", "Value 66", "End"}},
        {"the mouse wheel leaves a wheel that springs back alone", true, 1, false, {{'W', 8, 20, 0, 240}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControlBench bench;
        CTgxCtrlWheel wheel;
        // The block is shared by the cases, so spring-back and step are set again on each pass.
        p.springBack = c.springBack ? 1 : 0;
        p.step = c.step;
        ASSERT_TRUE(wheel.Create(&p, FourCc("whel"), 0));
        // One 16 x 40 frame at (20, 20).
        EXPECT_EQ(wheel.m_rect, (TgxRect{20, 20, 36, 60}));
        bench.reports.hasDefault = c.hasDefault;
        bench.reports.defaultValue = 100;
        wheel.SetValue(64, false);
        bench.Place(&wheel);
        bench.Run(&wheel, c.steps);
        EXPECT_EQ(bench.reports.Take(), c.reports);
    }
}

TEST(TgxWheel, FrameInversionAndVisibleHeight)
{
    ControlBench bench;
    CTgxBmp strip;
    MakeStrip(strip, 16, 40, 128);
    TgxWheelParam p;
    p.strip = &strip;
    p.frames = 128;
    p.max = 1270;  // the edit page's range
    CTgxCtrlWheel wheel;
    ASSERT_TRUE(wheel.Create(&p, 0, 0));
    struct Case
    {
        int32_t value, frame;
    };
    // 128 frames over 0..1270 put ten values on each frame: 640 gives 64, 1270 gives 127, and 9
    // still shows frame 0 while 10 shows frame 1.
    for (const Case c : {Case{0, 0}, Case{640, 64}, Case{1270, 127}, Case{9, 0}, Case{10, 1}})
        EXPECT_EQ(wheel.FrameOf(c.value), c.frame) << c.value;
    wheel.SetValue(1270, false);
    bench.Place(&wheel);
    EXPECT_EQ(bench.FrameAt(&wheel, 8, 39), 127);
    wheel.SetInverted(1);
    // Inverted, the top value shows the first frame: 127 becomes 0.
    EXPECT_EQ(bench.FrameAt(&wheel, 8, 39), 0);
    // Only the top 20 pixels are drawn: below them the layer keeps what it had.
    wheel.SetInverted(0);
    EXPECT_EQ(bench.FrameAt(&wheel, 8, 39), 127);
    wheel.SetValue(0, false);
    // Value 0 is drawn only in the top 20 rows; row 20 still shows frame 127 from the previous
    // drawing.
    wheel.SetVisibleHeight(20);
    EXPECT_EQ(bench.FrameAt(&wheel, 8, 19), 0);
    EXPECT_EQ(bench.FrameAt(&wheel, 8, 20), 127);
    // Guards: a one-frame strip, an empty range.
    CTgxCtrlWheel one;
    // Zero frames and an empty range still create a wheel that shows one frame at 0.
    p.frames = 0;
    p.max = 0;
    ASSERT_TRUE(one.Create(&p, 0, 0));
    EXPECT_EQ(one.FrameOf(0), 0);
    // With a single frame the control is as tall as the whole strip.
    EXPECT_EQ(one.m_rect.Height(), strip.GetHeight());
    CTgxCtrlWheel bad;
    p.strip = nullptr;
    EXPECT_FALSE(bad.Create(&p, 0, 0));
}

// Travel 78, grip 23 wide and 10 high at (5, 2), range 0..48.
struct FaderFixture : ::testing::Test
{
    void SetUp() override
    {
        MakeStrip(knob, 23, 10, 1);
        p.x = 10;
        p.y = 10;
        // The width is the grip's 5-pixel inset on each side around the 78-pixel travel: 88, so
        // the control spans x 10..98.
        p.extraW = 5 + 78 + 5;
        // 14 high, so the control spans y 10..24 and the 10-pixel grip at y 2 ends at 12.
        p.extraH = 14;
        p.knob = &knob;
        p.knobX = 5;
        p.knobY = 2;
        p.travel = 78;
        p.min = 0;
        p.max = 48;
        p.initial = 0;
        p.step = 2;
        p.fineStep = 1;
    }
    CTgxBmp knob;
    TgxHorizontalFaderParam p;
};

TEST_F(FaderFixture, ClicksBesideTheGripJumpAndDragsMoveByTheStep)
{
    struct Case
    {
        const char* name;
        bool hasDefault;
        std::vector<Gesture> steps;
        Events reports;
    };
    // The grip at value 0 covers x 5..27, so a press at 16 or 10 keeps the value; a drag moves 2
    // per pixel along x, 13 - 10 = 3 pixels giving 6, the 2 Shift pixels add 1 each to 8, the
    // vertical move reports 8 again, and -40 clamps to 0; a Ctrl press reports 30 and the move
    // after it adds nothing; y 13 is below the grip's rows 2..11 and begins nothing; each wheel
    // event moves one step whatever its size, 2 and then 1 with Shift.
    const Case cases[] = {
        {"inside the grip keeps the value", false, {{'D', 5 + 11, 5}, {'U', 5 + 11, 5}}, {"Begin", "Value 0", "End"}},
        {"beside it the grip's centre comes under the pointer", false,
         {{'D', 5 + 38, 5}, {'U', 0, 0}}, {"Begin", "Value 23", "End"}},
        {"at the end of the travel the maximum", false, {{'D', 5 + 66, 5}, {'U', 0, 0}}, {"Begin", "Value 48", "End"}},
        {"a drag reports every move, the fine step with Shift, clamped", false,
         {{'D', 10, 5}, {'M', 13, 5}, {'M', 15, 5, kTgxModShift}, {'M', 15, 9}, {'M', -40, 5}, {'U', 0, 0}},
         {"Begin", "Value 0", "Value 6", "Value 8", "Value 8", "Value 0", "End"}},
        {"Ctrl+click reports the default and ends at once", true,
         {{'D', 10, 5, kTgxModCtrl}, {'M', 40, 5}, {'U', 40, 5}}, {"Begin", "Value 30", "End"}},
        {"a press beside the knob's row begins nothing and ends nothing", false,
         {{'D', 10, 13}, {'M', 40, 13}, {'U', 40, 13}}, {}},
        {"the mouse wheel moves by the step", false,
         {{'W', 10, 5, 0, 120}, {'W', 10, 5, kTgxModShift, 360}}, {"Begin", "Value 2", "End", "Begin", "Value 3", "End"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ControlBench bench;
        CTgxCtrlHorizontalFader fader;
        ASSERT_TRUE(fader.Create(&p, FourCc("hfdr"), 0));
        EXPECT_EQ(fader.m_rect, (TgxRect{10, 10, 98, 24}));
        bench.reports.hasDefault = c.hasDefault;
        bench.reports.defaultValue = 30;
        bench.Place(&fader);
        bench.Run(&fader, c.steps);
        EXPECT_EQ(bench.reports.Take(), c.reports);
        // After every gesture list the fader no longer holds the mouse capture.
        EXPECT_FALSE(CTgxMouse::IsCaptureTarget(&fader));
    }
}

TEST_F(FaderFixture, KnobFollowsTheValueAndZeroTravelIsHarmless)
{
    ControlBench bench;
    CTgxCtrlHorizontalFader fader;
    ASSERT_TRUE(fader.Create(&p, 0, 0));
    bench.Place(&fader);
    struct Case
    {
        int32_t value, offset;
    };
    // The range 0..48 maps onto grip offsets 0..54, so 24 lands halfway at 27; 99 and -5 are
    // clamped to the ends.
    for (const Case c : {Case{24, 27}, Case{48, 54}, Case{0, 0}, Case{99, 54}, Case{-5, 0}})
    {
        fader.SetValue(c.value, true);
        EXPECT_EQ(fader.GetKnobOffset(), c.offset) << c.value;
        // The grip's frame lies at its offset inside the 5-pixel inset.
        EXPECT_EQ(bench.FrameAt(&fader, 5 + c.offset, 2), 0);
        // 23 pixels further on, just past the grip, the layer is transparent, so no other copy of
        // the grip is left behind.
        EXPECT_EQ(AlphaAt(bench.Image(), 10 + 5 + c.offset + 23, 12), 0u);  // just past the grip
    }
    // The grip as wide as the travel: nowhere beside it to jump to.
    CTgxCtrlHorizontalFader stuck;
    // With travel 23 the grip fills it entirely, so a press anywhere reports the initial 7
    // unchanged.
    p.travel = 23;
    p.initial = 7;
    p.y = 100;
    ASSERT_TRUE(stuck.Create(&p, 0, 0));
    bench.Place(&stuck);
    bench.Run(&stuck, {{'D', 60, 5}, {'U', 60, 5}});
    EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "Value 7", "End"}));
    // An empty range and a missing knob.
    CTgxCtrlHorizontalFader empty;
    // max -1 is below min 0; the knob still sits at offset 0.
    p.max = -1;
    ASSERT_TRUE(empty.Create(&p, 0, 0));
    EXPECT_EQ(empty.GetKnobOffset(), 0);
    CTgxCtrlHorizontalFader bad;
    p.knob = nullptr;
    EXPECT_FALSE(bad.Create(&p, 0, 0));
    // A null block also makes creation fail.
    EXPECT_FALSE(bad.Create(nullptr, 0, 0));
}

struct MeterFixture : ::testing::Test
{
    void SetUp() override
    {
        // A single 100 x 6 bitmap of lit segments; the meter's size is taken from it.
        MakeStrip(lit, 100, 6, 1);
        p.x = 10;
        p.y = 100;
        p.meter = &lit;
        p.minDb = -40.0f;
        p.maxDb = 0.0f;
        p.decayDbPerSecond = 20.0f;
        p.holdMs = 500;
    }
    CTgxBmp lit;
    TgxVuMeterParam p;
};

TEST_F(MeterFixture, LinearInputRisesAtOnceAndDecaysInTicks)
{
    CTgxCtrlHorizontalVuMeter meter;
    ASSERT_TRUE(meter.Create(&p, 0, 0));
    // The rectangle is the bitmap's 100 x 6 at (10, 100).
    EXPECT_EQ(meter.m_rect, (TgxRect{10, 100, 110, 106}));
    EXPECT_FLOAT_EQ(meter.GetLevel(), -40.0f);
    meter.SetLevel(0.5f, true);
    // Linear input is converted to dB: 20 x log10(0.5) is about -6.0206.
    EXPECT_NEAR(meter.GetLevel(), -6.0206f, 1e-4f);
    meter.SetLevel(1.0f, true);
    EXPECT_FLOAT_EQ(meter.GetLevel(), 0.0f);
    meter.SetLevel(0.0f, true);  // silence: -inf dB never lowers the level
    meter.SetLevel(0.1f, true);  // nor does a lower one
    meter.SetLevel(NAN, true);
    meter.SetLevel(INFINITY, true);  // clamped to the top
    // Silence, 0.1 and NaN leave the 0 dB level; infinity is held at the top, 0 dB.
    EXPECT_FLOAT_EQ(meter.GetLevel(), 0.0f);
    EXPECT_EQ(meter.GetHoldCountdown(), 500);
    // 20 dB a second for 100 ms is 2 dB, from 0 to -2; the hold countdown loses the same 100 ms.
    meter.Tick(100);
    EXPECT_NEAR(meter.GetLevel(), -2.0f, 1e-5f);
    EXPECT_EQ(meter.GetHoldCountdown(), 400);
    EXPECT_FLOAT_EQ(meter.GetPeak(), 0.0f);
    // The last 400 ms of hold run out, and the peak falls to the floor of -40.
    meter.Tick(400);
    EXPECT_EQ(meter.GetHoldCountdown(), 0);
    EXPECT_FLOAT_EQ(meter.GetPeak(), -40.0f);
    meter.Tick(10000);
    // 10 seconds would decay 200 dB; the level stops at minDb.
    EXPECT_FLOAT_EQ(meter.GetLevel(), -40.0f);  // never below the floor

    // dB input, through SetFloatValue as owners drive it.
    CTgxCtrlHorizontalVuMeter db;
    // Any value other than 0 here takes the input as dB, not linear.
    p.inputIsDb = 1.0f;
    ASSERT_TRUE(db.Create(&p, 0, 0));
    db.SetFloatValue(-12.0f, false);
    EXPECT_FLOAT_EQ(db.GetLevel(), -12.0f);
    // As with linear input, a lower level does not lower the meter.
    db.SetFloatValue(-80.0f, false);
    EXPECT_FLOAT_EQ(db.GetLevel(), -12.0f);
}

TEST_F(MeterFixture, PictureLightsTheLevelAndThePeakColumn)
{
    ControlBench bench;
    CTgxCtrlHorizontalVuMeter meter;
    ASSERT_TRUE(meter.Create(&p, 0, 0));
    bench.Place(&meter);
    meter.SetLevel(std::pow(10.0f, -10.0f / 20.0f), true);  // -10 dB: 75 of 100 pixels
    meter.Refresh(false, false);
    // -10 dB in the range -40..0 is 30 / 40 of 100 pixels: columns 0..74 are lit and column 75 is
    // transparent.
    EXPECT_EQ(bench.FrameAt(&meter, 74, 3), 0);
    EXPECT_EQ(AlphaAt(bench.Image(), 10 + 75, 103), 0u);
    meter.Tick(250);  // -15 dB: 62 pixels, the peak column stays at 74
    EXPECT_EQ(bench.FrameAt(&meter, 61, 3), 0);
    EXPECT_EQ(AlphaAt(bench.Image(), 10 + 62, 103), 0u);
    // 250 ms at 20 dB a second is 5 dB, to -15 dB, which is 25 / 40 of 100 = 62.5, so 62 columns;
    // the peak column at 74 stays lit while the hold runs.
    EXPECT_EQ(bench.FrameAt(&meter, 74, 3), 0);
    meter.Tick(250);  // the hold is over: the marker goes
    // 250 + 250 ms uses up the 500 ms hold, and the peak column is cleared.
    EXPECT_EQ(AlphaAt(bench.Image(), 10 + 74, 103), 0u);
    // Press and release frame an edit.
    bench.Run(&meter, {{'D', 3, 3}, {'U', 3, 3}, {'U', 3, 3}});
    // The second release adds nothing, since no edit is open.
    EXPECT_EQ(bench.reports.Take(), (Events{"Begin", "End"}));

    // An inverted range keeps the meter dark; a missing bitmap creates nothing.
    CTgxCtrlHorizontalVuMeter dark;
    // maxDb below minDb gives an inverted range; a full-scale level still yields a number, not
    // NaN.
    p.maxDb = -60.0f;
    ASSERT_TRUE(dark.Create(&p, 0, 0));
    dark.SetLevel(1.0f, true);
    EXPECT_FALSE(std::isnan(dark.GetLevel()));
    CTgxCtrlHorizontalVuMeter bad;
    p.meter = nullptr;
    EXPECT_FALSE(bad.Create(&p, 0, 0));
}

}  // namespace
